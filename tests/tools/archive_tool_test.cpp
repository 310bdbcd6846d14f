// The archive tool end to end: a folder of mixed-case files with double-byte names goes through
// both .pak kinds and .dat, comes back byte for byte, and every member reads through the game's
// readers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "files/dat_archive.h"
#include "files/file.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/folders.h"
#include "tools/archive/archive_writer.h"

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;  // relative UTF-8 path -> content

// Fills n bytes from a xorshift generator, so the same n and seed give the same content on each
// run and a failure can be repeated. The bytes have little repetition, which gives the packers
// input that hardly shrinks.
std::string Noise(size_t n, unsigned seed)
{
    // Multiplication by an odd constant spreads small seeds over all 32 bits, wrapping modulo
    // 2^32. The added 1 keeps seed 0 from starting at state 0, which the shifts below would map to
    // 0 forever.
    std::string bytes(n, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Keeps the low eight bits of the 32-bit state; the full state carries on to the next
        // byte.
        b = static_cast<char>(x);
    }
    return bytes;
}

// Each test gets its own temporary folder with the same source tree under src. The tests run the
// real tool as a separate process and then compare what it wrote with the tree held in memory.
class ArchiveToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place with the name it created.
        char pattern[] = "/tmp/zt-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The tree mixes the cases that can break a packer: upper and lower case, double-byte
        // folders and names, a long run that compresses well, noise that does not, a file at the
        // top level and one with no bytes. No two names are equal once lowered, which the tool's
        // name lookup and the .dat test rely on.
        source = {
            {"BG/Ev01.BMP", "picture one"},
            {"BG/ev02.bmp", Noise(50000, 2)},
            {"背景/立ち絵A.Bmp", Noise(7000, 3)},
            {"音声/セリフ/Voice01.OGG", std::string(20000, 'v') + Noise(100, 4)},
            {"乗り物/Car.txt", "the second byte of the folder's first character is a backslash"},
            {"Readme.TXT", "readme"},
            {"Empty.txt", ""},
        };
        for (const auto& [name, content] : source) Write(root + "/src/" + name, content);
    }
    void TearDown() override { fs::remove_all(root); }

    // Creates the parent folders first, because an ofstream does not. The temporary stream closes
    // at the end of the statement, so the file is complete on disk before a tool is started on it.
    static void Write(const std::string& path, const std::string& content)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file, so existence
    // has to be tested separately where it matters.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Keys are paths relative to the folder with forward slashes, the same form as source, so two
    // trees compare with ==. Folders themselves are skipped: an empty folder makes no difference
    // to the result. A missing folder makes the iterator throw, which fails the test.
    static Tree ReadTree(const std::string& folder)
    {
        Tree tree;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) tree[fs::relative(entry.path(), folder).string()] = Read(entry.path().string());
        }
        return tree;
    }
    // Runs the tool through the shell with its output dropped and returns the exit code. The tests
    // below expect 0 for success, 1 for an operation that failed and 2 for wrong usage.
    static int Tool(const std::string& arguments)
    {
        const std::string command = std::string("'") + ZT_ARCHIVE_TOOL + "' " + arguments + " >/dev/null 2>&1";
        return WEXITSTATUS(std::system(command.c_str()));
    }
    // The exit code, with what the tool wrote to stdout and stderr.
    int ToolOutput(const std::string& arguments, std::string& out, std::string& err) const
    {
        // Both streams go to fixed files in root, which the shell truncates on each run, so out
        // and err hold the text of this call alone.
        const std::string command = std::string("'") + ZT_ARCHIVE_TOOL + "' " + arguments + " >" + Q(root + "/stdout") +
                                    " 2>" + Q(root + "/stderr");
        const int status = WEXITSTATUS(std::system(command.c_str()));
        out = Read(root + "/stdout");
        err = Read(root + "/stderr");
        return status;
    }
    // Single quotes keep the shell from touching spaces and backslashes. A path that holds a
    // single quote itself would end the quoting, so paths passed here must not have one.
    static std::string Q(const std::string& path) { return "'" + path + "'"; }
    // Turns a UTF-8 path with slashes into the form the game uses: code-page bytes and
    // backslashes. Swapping byte by byte after the conversion is sound because the slash, 0x2F,
    // lies below the range of second bytes in the double-byte Windows code pages. The check is an
    // EXPECT since a fatal assertion cannot be used in a function that returns a value.
    static std::string CodePage(const std::string& utf8)
    {
        std::string text;
        EXPECT_TRUE(platform::Utf8ToCodePage(utf8, text));
        for (char& c : text) c = c == '/' ? '\\' : c;
        return text;
    }
    // What the game reads for a relative name.
    static std::string Load(const std::string& name)
    {
        // The two markers make a failed load and a short read show up as different text in the
        // failure message. Read is asked for one element of the full size, so 1 means that
        // everything arrived; an empty file skips the read and yields an empty string.
        CFile file;
        if (!file.Load(name)) return "<none>";
        std::string text(file.GetSize(), '\0');
        if (!text.empty() && file.Read(text.data(), file.GetSize(), 1) != 1) return "<short>";
        return text;
    }
    // Lowers ASCII letters alone. On UTF-8 text the bytes of other characters are all 0x80 or
    // above and stay as they are, so this must run before CodePage: in a double-byte code page a
    // second byte can fall between A and Z and would be changed into another character.
    static std::string Lower(std::string text)
    {
        for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return text;
    }

    std::string root;
    Tree source;
};

TEST_F(ArchiveToolTest, AMultiFilePakRoundTripsAndLoadsThroughTheFacade)
{
    fs::create_directories(root + "/game");
    ASSERT_EQ(Tool("pack " + Q(root + "/src") + " " + Q(root + "/game/Data.pak")), 0);
    ASSERT_EQ(Tool("extract " + Q(root + "/game/Data.pak") + " " + Q(root + "/out")), 0);
    // Extraction must bring back the stored case of each name as well as the bytes, since the keys
    // are compared too.
    EXPECT_EQ(ReadTree(root + "/out"), source);

    // From here names resolve against the game folder. Their first part, data, stands for Data.pak
    // and the rest names the member; the first lookup keeps the member's case, the second lowers
    // it and puts a forward slash after the pak's name.
    platform::SetDataFolder(root + "/game");
    for (const auto& [name, content] : source) {
        EXPECT_EQ(Load("data\\" + CodePage(name)), content) << name;
        EXPECT_EQ(Load("DATA/" + CodePage(Lower(name))), content) << name;
    }
    // A third argument picks one member. It is asked for in another case and with a slash, yet the
    // file must come out under its stored name, BG/Ev01.BMP.
    ASSERT_EQ(Tool("extract " + Q(root + "/game/Data.pak") + " " + Q(root + "/one") + " " + Q("bg/EV01.bmp")), 0);
    EXPECT_EQ(ReadTree(root + "/one"), (Tree{{"BG/Ev01.BMP", "picture one"}}));
    EXPECT_NE(Tool("extract " + Q(root + "/game/Data.pak") + " " + Q(root + "/one") + " missing.txt"), 0);
}

TEST_F(ArchiveToolTest, SingleFilePaksRoundTripAndLoadThroughTheFacade)
{
    ASSERT_EQ(Tool("pack-single " + Q(root + "/src") + " " + Q(root + "/game")), 0);
    // The .pak's name is the source's stem followed by digits, with the folder kept. The two names
    // pin digits that differ between .BMP and .bmp.
    EXPECT_TRUE(fs::exists(root + "/game/BG/Ev01667780.pak"));
    EXPECT_TRUE(fs::exists(root + "/game/BG/ev0298109112.pak"));
    Tree back;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/game")) {
        if (!entry.is_regular_file()) continue;
        // Each .pak is unpacked into the folder that mirrors its own place. For one at the top
        // level relative gives ".", so out ends in "/.", which is still the same folder.
        const std::string folder = fs::relative(entry.path().parent_path(), root + "/game").string();
        const std::string out = root + "/out/" + folder;
        ASSERT_EQ(Tool("extract " + Q(entry.path().string()) + " " + Q(out)), 0) << entry.path();
    }
    // Normalising drops any "." part so that the keys match the plain paths in source. The file
    // names come from inside the archives, not from the .pak names with their digits.
    for (const auto& [name, content] : ReadTree(root + "/out")) back[fs::path(name).lexically_normal().string()] = content;
    EXPECT_EQ(back, source);

    platform::SetDataFolder(root + "/game");
    // No archive name leads the path this time: the reader has to find the single-file .pak from
    // the member's own name.
    for (const auto& [name, content] : source) EXPECT_EQ(Load(CodePage(name)), content) << name;
}

TEST_F(ArchiveToolTest, DatArchivesAndFilesRoundTripAndLoadThroughTheirReaders)
{
    fs::create_directories(root + "/game");
    ASSERT_EQ(Tool("pack-dat " + Q(root + "/src") + " " + Q(root + "/game/data.dat")), 0);
    ASSERT_EQ(Tool("extract " + Q(root + "/game/data.dat") + " " + Q(root + "/out")), 0);
    Tree lowered;  // a .dat archive stores its names in lower case
    for (const auto& [name, content] : source) lowered[Lower(name)] = content;
    EXPECT_EQ(ReadTree(root + "/out"), lowered);

    // Writes one .dat beside each source name, with the suffix added to the full name: BG/Ev01.BMP
    // becomes BG/Ev01.BMP.dat. Unlike the archive, this kind keeps the case, so the result is
    // compared with source and not with lowered.
    ASSERT_EQ(Tool("pack-dat-single " + Q(root + "/src") + " " + Q(root + "/singles")), 0);
    for (const auto& [name, content] : source) {
        const std::string dat = root + "/singles/" + name + ".dat";
        ASSERT_TRUE(fs::exists(dat)) << dat;
        // The option is needed because this kind is not recognised by content. Only the folder is
        // passed as the destination; the file name comes back without the .dat suffix.
        ASSERT_EQ(Tool("extract --single-dat " + Q(dat) + " " + Q(root + "/back/" + fs::path(name).parent_path().string())), 0);
    }
    EXPECT_EQ(ReadTree(root + "/back"), source);

    platform::SetDataFolder(root + "/game");
    for (const auto& [name, content] : source) {
        CLZSSArchiveFile file;
        // This reader takes a full path with a drive, for example
        // Z:\tmp\...\game\data\BG\Ev01.BMP, where the folder data stands for data.dat. The name
        // goes in with its mixed case although the archive stores lower case, so the lookup must
        // ignore case. Success is exactly 1.
        ASSERT_EQ(file.Open(CodePage("Z:" + root + "/game/data/" + name)), 1) << name;
        std::string text(file.GetSize(), '\0');
        // The count is not looked at: text starts as zero bytes, so the comparison below shows a
        // read that stopped early.
        file.Read(text.data(), 1, file.GetSize());
        EXPECT_EQ(text, content) << name;
    }
    platform::SetDataFolder(root + "/singles");
    for (const auto& [name, content] : source) {
        CLZSSSingleFile file;
        // The path leaves out the .dat suffix; the reader has to add it to find the file on disk.
        ASSERT_EQ(file.Open(CodePage("Z:" + root + "/singles/" + name)), 1) << name;
        std::string text(file.GetSize(), '\0');
        file.Read(text.data(), 1, file.GetSize());
        EXPECT_EQ(text, content) << name;
    }
}

TEST_F(ArchiveToolTest, ExtractionNeverLeavesTheOutputFolder)
{
    // Archives made elsewhere may name anything.
    for (const char* name : {"..\\escape.txt", "a\\..\\..\\escape.txt", "\\abs.txt", "C:\\drive.txt", "a\\\\b.txt",
                             "./dot.txt"}) {
        std::vector<BYTE> bytes;
        std::string error;
        // The archive is built through the writer directly, because pack takes its names from real
        // files and could not produce these.
        ASSERT_TRUE(BuildPakArchive({{name, {'x'}}}, bytes, error)) << error;
        Write(root + "/evil.pak", std::string(bytes.begin(), bytes.end()));
        // The output folder sits two levels below root, so a name that climbs one level, such as
        // ..\escape.txt, would land in out and still be inside the test's folder, where the next
        // checks look for it.
        EXPECT_EQ(Tool("extract " + Q(root + "/evil.pak") + " " + Q(root + "/out/inner")), 1) << name;
        EXPECT_FALSE(fs::exists(root + "/out/escape.txt")) << name;
        EXPECT_FALSE(fs::exists(root + "/escape.txt")) << name;
        EXPECT_FALSE(fs::exists("/abs.txt")) << name;
    }
    // After all six runs not even the output folder exists, so the names must be checked before
    // anything is created.
    EXPECT_FALSE(fs::exists(root + "/out/inner"));
}

TEST_F(ArchiveToolTest, BadInputIsRefused)
{
    EXPECT_EQ(Tool(""), 2);
    EXPECT_EQ(Tool("pack"), 2);
    EXPECT_NE(Tool("pack " + Q(root + "/missing") + " " + Q(root + "/x.pak")), 0);
    Write(root + "/garbage.pak", "TAVOPACK4A\xFF\xFF\xFF\x7F garbage");
    EXPECT_EQ(Tool("list " + Q(root + "/garbage.pak")), 1);
    EXPECT_EQ(Tool("extract " + Q(root + "/garbage.pak") + " " + Q(root + "/out")), 1);
    // Two names that differ in case alone; the host's file system must tell them apart for this
    // case to mean anything.
    Write(root + "/case/a.txt", "a");
    Write(root + "/case/A.txt", "A");
    EXPECT_EQ(Tool("pack " + Q(root + "/case") + " " + Q(root + "/case.pak")), 1);  // the readers could not tell them apart
    // The same file gives 1 without the extra argument, so the argument count must be checked
    // before the file is opened.
    EXPECT_EQ(Tool("list " + Q(root + "/garbage.pak") + " extra"), 2);
}

// A file that is neither a .pak by its header nor a .dat archive with the end entry of its list is
// refused, not listed as an empty archive.
TEST_F(ArchiveToolTest, AFileThatIsNoArchiveIsSaidToBeNone)
{
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty.dat", ""},
        {"short.txt", "hello, not an archive\n"},
        {"entries.dat", std::string(140, 'x')},  // one entry's worth of bytes and no end entry
    };
    for (const auto& c : cases) {
        Write(root + "/" + c.name, c.content);
        std::string out, err;
        EXPECT_EQ(ToolOutput("list " + Q(root + "/" + c.name), out, err), 1) << c.name;
        // The refusal goes to stderr alone, so a script that reads the list from stdout gets
        // nothing it could take for a member.
        EXPECT_EQ(out, "") << c.name;
        EXPECT_NE(err.find("neither a .pak archive"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(ToolOutput("extract " + Q(root + "/" + c.name) + " " + Q(root + "/out"), out, err), 1) << c.name;
        EXPECT_NE(err.find("neither a .pak archive"), std::string::npos) << c.name << ": " << err;
    }
    EXPECT_FALSE(fs::exists(root + "/out"));
    // An empty .dat archive is its end entry alone: it lists nothing, and that is no failure.
    Write(root + "/none.dat", std::string(140, '\0'));
    std::string out, err;
    EXPECT_EQ(ToolOutput("list " + Q(root + "/none.dat"), out, err), 0) << err;
    EXPECT_EQ(out, "");
    // A single .dat file is told by the option, not by its content.
    EXPECT_EQ(ToolOutput("list --single-dat " + Q(root + "/short.txt"), out, err), 1);
    // With the option given the run still fails, but the reason must be a different one: no guess
    // at the archive kind took place.
    EXPECT_EQ(err.find("neither"), std::string::npos) << err;
}

// Names in archives reach the terminal as text: double-byte characters as UTF-8, and a damaged
// name's control bytes escaped, never raw.
TEST_F(ArchiveToolTest, ListedNamesArePrintableText)
{
    // The names are raw code-page bytes, as an archive holds them; the first one must be printed
    // as 你好. All letters are lower case so that the same expectations fit the .dat archive, which
    // lowers its names.
    std::vector<CArchiveMember> members(3);
    members[0].name = "\xC4\xE3\xBA\xC3.txt";
    members[1].name = "bad\x1B]0;title\x07\x1B[0mname.txt";
    members[2].name = "bg\\ev01.bmp";
    for (CArchiveMember& m : members) m.data = {'d', 'a', 't', 'a'};
    for (const bool dat : {false, true}) {
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(dat ? BuildDatArchive(members, bytes, error) : BuildPakArchive(members, bytes, error)) << error;
        const std::string path = root + (dat ? "/names.dat" : "/names.pak");
        Write(path, std::string(bytes.begin(), bytes.end()));
        std::string out, err;
        ASSERT_EQ(ToolOutput("list " + Q(path), out, err), 0) << err;
        // The cast matters: bytes of UTF-8 characters are negative where char is signed and would
        // fail the comparison with 0x20.
        for (char c : out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
        EXPECT_NE(out.find(" 你好.txt\n"), std::string::npos) << out;
        // A name with control bytes is printed in quotes with \x escapes, while the plain names
        // around it stay bare. The leading space and the newline show that the name is the last
        // thing on its line.
        EXPECT_NE(out.find(" \"bad\\x1b]0;title\\x07\\x1b[0mname.txt\"\n"), std::string::npos) << out;
        EXPECT_NE(out.find(" bg\\ev01.bmp\n"), std::string::npos) << out;
    }
}

// Works on the content the build produced, at the path the build passes in, and needs no temporary
// folder. The two loads cover a loose file and a member of an archive through the same CFile
// object.
TEST(DemoDataTest, TheBuildMakesTheDemoContent)
{
    platform::SetDataFolder(ZT_DEMO_DATA_DIR);
    CFile file;
    ASSERT_TRUE(file.Load("readme.txt"));
    EXPECT_GT(file.GetSize(), 0u);
    ASSERT_TRUE(file.Load("text\\hello.txt"));  // a member of text.pak
    EXPECT_GT(file.GetSize(), 0u);
}

}  // namespace
