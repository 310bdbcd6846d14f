// zt-archive: builds, lists and extracts the game's archives.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/pak_format.h"
#include "platform/kernel/codepage.h"
#include "runtime/path.h"
#include "runtime/text.h"
#include "tools/archive/archive_reader.h"
#include "tools/archive/archive_writer.h"
#include "tools/archive/host_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage:\n"
    "  zt-archive pack FOLDER ARCHIVE.pak            a multi-file .pak of every file below FOLDER\n"
    "  zt-archive pack-single PATH OUTFOLDER          a single-file .pak for the file PATH, or for every\n"
    "                                                 file below the folder PATH, in the same place below\n"
    "                                                 OUTFOLDER, named as the game looks for it\n"
    "                                                 (ev01.bmp -> ev0198109112.pak)\n"
    "  zt-archive pack-dat FOLDER ARCHIVE.dat         a .dat archive of every file below FOLDER\n"
    "  zt-archive pack-dat-single PATH OUTFOLDER      NAME.dat for the file PATH, or for every file below\n"
    "                                                 the folder PATH, in the same place below OUTFOLDER\n"
    "  zt-archive list [--single-dat] ARCHIVE         the members: stored size, size, name\n"
    "  zt-archive extract [--single-dat] ARCHIVE OUTFOLDER [MEMBER]\n"
    "                                                 every member, or the one named (any case, either\n"
    "                                                 slash), into OUTFOLDER\n"
    "  zt-archive --help                              this text\n"
    "A .pak of either kind is told by its header; any other ARCHIVE is a .dat archive, or with\n"
    "--single-dat a single .dat file. Names on disk are UTF-8; inside archives they are in the game's\n"
    "code page (CP936); a listed name that is not all printable text is shown in double quotes with\n"
    "its other bytes as \\xHH. Exit code 0, 1 on a failure, 2 on a wrong call.\n";

// Returns the exit code so that a command can end with "return Fail(...)". Messages go to stderr,
// which keeps the output of list free of them.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "zt-archive: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Prints its own message on failure, so callers return 1 directly; going through Fail would report
// the error twice.
bool Save(const std::string& path, const std::vector<BYTE>& bytes)
{
    if (WriteHostFile(path, bytes)) return true;
    std::fprintf(stderr, "zt-archive: cannot write %s\n", path.c_str());
    return false;
}

// The members for PATH: every file below a folder, or the one file.
bool Sources(const std::string& path, std::vector<CArchiveMember>& members, std::string& error)
{
    // With an error code the check does not throw. A path that does not exist counts as no folder
    // and is then reported by the failed read below.
    std::error_code ec;
    if (fs::is_directory(path, ec)) return CollectHostFolder(path, members, error);
    CArchiveMember member;
    // Only the last part of the path becomes the name, so a single file is a member without a
    // folder wherever it lies on disk.
    if (!platform::Utf8ToCodePage(fs::path(path).filename().string(), member.name) ||
        !ReadHostFile(path, member.data)) {
        error = "cannot read " + path;
        return false;
    }
    members.push_back(std::move(member));
    return true;
}

// The archive is complete in memory before Save is called, so a member that cannot be packed
// leaves an existing file at that path untouched.
int Pack(const std::string& folder, const std::string& archive, bool dat)
{
    std::vector<CArchiveMember> members;
    std::vector<BYTE> bytes;
    std::string error;
    if (!CollectHostFolder(folder, members, error)) return Fail(error);
    if (!(dat ? BuildDatArchive(members, bytes, error) : BuildPakArchive(members, bytes, error))) return Fail(error);
    return Save(archive, bytes) ? 0 : 1;
}

// Writes one archive per member and stops at the first failure; archives saved before it stay on
// disk.
int PackEach(const std::string& path, const std::string& outFolder, bool dat)
{
    std::vector<CArchiveMember> members;
    std::string error;
    if (!Sources(path, members, error)) return Fail(error);
    for (const CArchiveMember& member : members) {
        // The archive's place: the member's folder below OUTFOLDER, named by the game's rule.
        std::string name = dat ? member.name + ".dat" : PakSingleArchiveName(member.name);
        if (!name.empty() && name[0] == '\\') name.erase(0, 1);  // a member without a folder
        std::string host;
        if (!MemberHostPath(outFolder, name, host, error)) return Fail(error);
        std::vector<BYTE> bytes;
        if (dat) {
            bytes = BuildDatSingle(member.data);
        } else {
            // The folder only decides where the archive goes. Inside it the bare file name is
            // stored, and BuildPakSingle makes the key from that name, so passing the full member
            // name would change both.
            std::string folder, file;
            SplitPath(member.name, folder, file);
            if (!BuildPakSingle(file, member.data, bytes, error)) return Fail(error);
        }
        if (!Save(host, bytes)) return 1;
    }
    return 0;
}

// Shared by list and extract: reads the whole file, finds its kind and lists the members. Since
// ListArchive unpacks every member, one damaged member makes either command fail here, before it
// prints or writes anything.
bool Open(const std::string& archive, bool singleDat, std::vector<BYTE>& bytes, ArchiveKind& kind,
          std::vector<CListedMember>& members, std::string& error)
{
    if (!ReadHostFile(archive, bytes)) {
        error = "cannot read " + archive;
        return false;
    }
    kind = DetectArchiveKind(bytes, singleDat);
    std::string singleName = fs::path(archive).filename().string();
    // Takes off the ending that pack-dat-single adds, so "map.txt.dat" holds "map.txt". The match
    // is exact, in lower case, and a file called just ".dat" keeps its name, as it would otherwise
    // be empty.
    if (singleName.size() > 4 && singleName.compare(singleName.size() - 4, 4, ".dat") == 0) {
        singleName.resize(singleName.size() - 4);
    }
    std::string converted;
    // The name matters only for a single .dat file, so one that the code page cannot hold is used
    // as it is and does not stop the command.
    if (!platform::Utf8ToCodePage(singleName, converted)) converted = singleName;
    return ListArchive(bytes, kind, converted, members, error);
}

// The lookup rule of the readers: letters in any case, either slash, doubled backslashes ignored.
std::string MemberKey(const std::string& name) { return ToLower(RemoveDoubleBackslash(ToBackslash(name))); }

int List(const std::string& archive, bool singleDat)
{
    std::vector<BYTE> bytes;
    ArchiveKind kind;
    std::vector<CListedMember> members;
    std::string error;
    if (!Open(archive, singleDat, bytes, kind, members, error)) return Fail(error);
    for (const CListedMember& m : members) {
        // The stored size comes first, then the unpacked size. DisplayName keeps unprintable bytes
        // in a stored name from reaching the terminal raw.
        std::printf("%10u %10u %s\n", m.storedSize, m.rawSize, DisplayName(m.name).c_str());
    }
    return 0;
}

// A null wanted means every member. Extraction stops at the first failure and leaves the files
// already written.
int Extract(const std::string& archive, const std::string& outFolder, const std::string* wanted, bool singleDat)
{
    std::vector<BYTE> bytes;
    ArchiveKind kind;
    std::vector<CListedMember> members;
    std::string error;
    if (!Open(archive, singleDat, bytes, kind, members, error)) return Fail(error);
    std::string wantedKey;
    if (wanted != nullptr) {
        std::string converted;
        // Stored names are in the game's code page and the argument is UTF-8, so it is converted
        // before the two are compared; one that cannot be converted could match no member.
        if (!platform::Utf8ToCodePage(*wanted, converted)) return Fail("a name the game's code page cannot hold: " + *wanted);
        wantedKey = MemberKey(converted);
    }
    bool found = false;
    for (const CListedMember& m : members) {
        if (wanted != nullptr && MemberKey(m.name) != wantedKey) continue;
        found = true;
        std::vector<BYTE> data;
        std::string host;
        // The member is unpacked and its place on disk worked out before Save, so a failure of
        // either writes no file for it. Both calls fill error.
        if (!ExtractMember(bytes, kind, m, data, error) || !MemberHostPath(outFolder, m.name, host, error)) {
            return Fail(error);
        }
        if (!Save(host, data)) return 1;
        // Only the first match is written, even if a later member has the same key.
        if (wanted != nullptr) break;
    }
    // Needed only for a named member; extracting everything from an archive with no members
    // succeeds.
    if (wanted != nullptr && !found) return Fail("no member " + *wanted);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        // Help wins over any command, wherever it stands among the arguments. Output is buffered,
        // so a full disk may show only at the flush; the exit code is then 1.
        if (arg == "--help") return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    bool singleDat = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--single-dat") {
            singleDat = true;
            // erase returns the position of the next argument, so the loop steps forward only in
            // the other branch. With the option gone, the counts below are the same with or
            // without it: "list --single-dat x.dat" leaves two arguments.
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.empty()) return Usage();
    // A reference into args, so it must be taken after the erasing, which moves the elements.
    const std::string& command = args[0];
    if (command == "pack" && args.size() == 3) return Pack(args[1], args[2], false);
    if (command == "pack-dat" && args.size() == 3) return Pack(args[1], args[2], true);
    if (command == "pack-single" && args.size() == 3) return PackEach(args[1], args[2], false);
    if (command == "pack-dat-single" && args.size() == 3) return PackEach(args[1], args[2], true);
    if (command == "list" && args.size() == 2) return List(args[1], singleDat);
    if (command == "extract" && (args.size() == 3 || args.size() == 4)) {
        // The pointer stays valid for the call because args is not changed any more.
        return Extract(args[1], args[2], args.size() == 4 ? &args[3] : nullptr, singleDat);
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    return Usage();
}
