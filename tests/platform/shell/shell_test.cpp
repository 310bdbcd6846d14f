/*
 * Runs the platform's shell and process calls against real child processes and checks what those
 * children saw. Tests plant small shell scripts under the names the platform code looks for, such
 * as xdg-open and zenity, and each script writes a record of its arguments, folder and environment
 * value before it answers. A test makes the Windows-style call, then compares the return value and
 * the record with host paths under a scratch root. Windows paths are built from the data folder's
 * Windows spelling, so both sides name the same files. PATH and the current directory are
 * process-wide state that the fixture sets up before each test.
 */
#include "platform/shell/shell.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/error.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/shell/create_process.h"
#include "platform/shell/dialogs.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// A scratch data folder, and a folder of fake tools that is all of PATH besides the system's.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name and the process id keep runs at the same time apart; remove_all then
        // clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / (std::string("zt-shell-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                            "-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "game");
        fs::create_directories(root / "bin");
        platform::SetDataFolder((root / "game").string());
        ASSERT_TRUE(platform::FromHostPath((root / "game").string(), dataWindows));
        // Set again before each test, so a test may narrow PATH without putting it back.
        setenv("PATH", ((root / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }

    // A program that records its arguments (one per line), its working directory and $ZT_VALUE,
    // prints answer and exits with status.
    void FakeTool(const std::string& name, const std::string& answer, int status = 0, const fs::path& where = {})
    {
        // Without a folder the tool lands in bin, where a bare name finds it through PATH.
        const fs::path tool = (where.empty() ? root / "bin" : where) / name;
        const std::string record = (root / (name + ".args")).string();
        // The record is written under a temporary name and then renamed, so a waiting test cannot
        // read half of it. mv is called by its full path because the test may have taken /bin out
        // of PATH. The answer sits in single quotes and so must not contain one.
        std::ofstream(tool) << "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf 'cwd=%s\\n' \"$(pwd)\"; "
                            << "printf 'value=%s\\n' \"$ZT_VALUE\"; } > '" << record << ".tmp'\n/bin/mv '" << record << ".tmp' '"
                            << record << "'\nprintf '%s\\n' '" << answer << "'\nexit " << status << "\n";
        // The stream was a temporary and is closed by now, so the script is complete; without the
        // execute bit it could not be started.
        fs::permissions(tool, fs::perms::owner_all);
    }
    std::string Recorded(const std::string& name)
    {
        // A record that does not exist reads as an empty string, which makes the caller's
        // comparison fail instead of throwing.
        std::ifstream in(root / (name + ".args"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // For tools that run on their own: waits (generously) until the record appears.
    std::string WaitForRecord(const std::string& name)
    {
        testing_support::WaitUntil([&] { return fs::exists(root / (name + ".args")); });
        return Recorded(name);
    }

    fs::path root;
    // The Windows spelling of root / "game"; tests append "\\..\\name" to reach its sibling
    // folders.
    std::string dataWindows;
};

// ShellExecute returns a number dressed as a handle: above 32 is success, anything else an error
// code.
INT_PTR Code(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

TEST_F(ShellTest, ShellExecuteOpensFilesFoldersAndUrlsWithXdgOpen)
{
    FakeTool("xdg-open", "");
    std::ofstream(root / "game" / "readme.txt") << "hi";
    EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "missing.txt", nullptr, nullptr, 1)), SE_ERR_FNF);
    // The file exists in these three cases, so the refusal comes from the verb, the parameters, or
    // exploring something that is not a folder.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", "readme.txt", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "readme.txt", "-x", nullptr, 1)), SE_ERR_NOASSOC);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "explore", "readme.txt", nullptr, nullptr, 1)), SE_ERR_NOASSOC);

    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "readme.txt", nullptr, nullptr, 1)), 32);
    // The opener runs on its own after the call returns, hence the wait. Only the first line is
    // compared, the path and its newline, since the folder and value lines follow it.
    EXPECT_EQ(WaitForRecord("xdg-open").substr(0, (root / "game" / "readme.txt").string().size() + 1),
              (root / "game" / "readme.txt").string() + "\n");
    // Otherwise the next wait would find this record at once and check the old call.
    fs::remove(root / "xdg-open.args");

    // A relative name is taken in the given folder.
    fs::create_directories(root / "docs");
    std::ofstream(root / "docs" / "manual.txt") << "hi";
    const std::string docs = dataWindows + "\\..\\docs";
    EXPECT_GT(Code(ShellExecuteA(nullptr, "", "manual.txt", nullptr, docs.c_str(), 1)), 32);
    EXPECT_EQ(WaitForRecord("xdg-open").substr(0, (root / "docs" / "manual.txt").string().size() + 1),
              (root / "docs" / "manual.txt").string() + "\n");
    fs::remove(root / "xdg-open.args");
    EXPECT_GT(Code(ShellExecuteA(nullptr, "explore", "Z:\\", nullptr, nullptr, 1)), 32);
    EXPECT_EQ(WaitForRecord("xdg-open").substr(0, 2), "/\n");
    fs::remove(root / "xdg-open.args");

    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "https://example.org/a b", nullptr, nullptr, 1)), 32);
    // The 23 characters of the address and a newline: the space neither splits the argument nor
    // gets escaped.
    EXPECT_EQ(WaitForRecord("xdg-open").substr(0, 24), "https://example.org/a b\n");
}

TEST_F(ShellTest, ShellExecuteWithoutXdgOpenHasNoAssociation)
{
    // Leaves only the empty bin folder, so an xdg-open installed on the machine cannot be found.
    setenv("PATH", (root / "bin").string().c_str(), 1);
    std::ofstream(root / "game" / "readme.txt") << "hi";
    EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "readme.txt", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
}

TEST_F(ShellTest, CreateProcessSplitsTheLineAndHonoursTheFolderAndEnvironment)
{
    fs::create_directories(root / "game" / "tools");
    fs::create_directories(root / "work");
    FakeTool("tool.sh", "", 3, root / "game" / "tools");
    // After C++ escaping the last argument reads a\\\"b: three backslashes before a quote give one
    // backslash and a literal quote, so the tool must get a\"b. The empty pair of quotes must
    // survive as an empty argument.
    char line[] = "tools\\tool.sh \"two words\" \"\" a\\\\\\\"b";
    // Entries end with a zero byte and the literal's own terminator closes the block. The two
    // bytes of the value must reach the tool as the three UTF-8 bytes expected below.
    char environment[] = "ZT_VALUE=\xD6\xD0\0OTHER=1\0";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::string work = dataWindows + "\\..\\work";
    // The tool lies under game and the child starts in work, so the relative program name is not
    // looked up in the child's folder.
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, environment, work.c_str(), &startup, &info));
    ASSERT_NE(info.hProcess, nullptr);
    // No thread handle is given out, which leaves only the process handle to close.
    EXPECT_EQ(info.hThread, nullptr);
    EXPECT_GT(info.dwProcessId, 0u);
    // The script renames its record before it exits, so once the process has ended the record can
    // be read without polling.
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 3u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(Recorded("tool.sh"), "two words\n\na\\\"b\ncwd=" + (root / "work").string() + "\nvalue=\xE4\xB8\xAD\n");
}

TEST_F(ShellTest, CreateProcessFindsBareNamesInPathAndRunsInTheCurrentDirectory)
{
    FakeTool("recorder", "");
    PROCESS_INFORMATION info{};
    char line[] = "recorder x";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    // With no folder given the child runs in the data folder, and with no environment block
    // ZT_VALUE is empty.
    EXPECT_EQ(Recorded("recorder"), "x\ncwd=" + (root / "game").string() + "\nvalue=\n");

    // The application name wins over argument 0, which is passed on as it is.
    char other[] = "shown-name y";
    const std::string program = dataWindows + "\\..\\bin\\recorder";
    ASSERT_TRUE(CreateProcessA(program.c_str(), other, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    // The second run replaced the record, which began with x before; shown-name is argument 0 and
    // so is not among the recorded arguments.
    EXPECT_EQ(Recorded("recorder").substr(0, 2), "y\n");
}

TEST_F(ShellTest, CreateProcessFailures)
{
    PROCESS_INFORMATION info{};
    char missing[] = "no-such-program";
    EXPECT_FALSE(CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    char otherDrive[] = "C:\\Windows\\notepad.exe";
    EXPECT_FALSE(CreateProcessA(nullptr, otherDrive, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    // The file is there but lacks the execute bit, which must be told apart from a missing
    // program.
    std::ofstream(root / "game" / "data.txt") << "not a program";
    char notProgram[] = "data.txt";
    EXPECT_FALSE(CreateProcessA(nullptr, notProgram, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    FakeTool("recorder", "");
    char line[] = "recorder";
    // The recorder itself can be found, so the error can only come from the working folder.
    EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "missing-folder", nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    char empty[] = "";
    EXPECT_FALSE(CreateProcessA(nullptr, empty, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
}

TEST_F(ShellTest, SpecialFoldersComeAsItemListsFreedByTheShellAllocator)
{
    setenv("XDG_DOCUMENTS_DIR", "/home/p/Dokumente", 1);
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), S_OK);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_STREQ(path, "Z:\\home\\p\\Dokumente");
    LPMALLOC allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    EXPECT_GT(allocator->GetSize(list), 0u);
    allocator->Free(list);
    void* same = nullptr;
    EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, &same), S_OK);
    EXPECT_EQ(same, allocator);
    allocator->Release();

    // An unknown folder number also clears the output, which until here held the pointer freed
    // above.
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7777, &list), E_INVALIDARG);
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));

    // With its slash the path has 301 characters, more than MAX_PATH (260). The item list can
    // still hold it; only the conversion into the fixed buffer fails.
    setenv("XDG_DOCUMENTS_DIR", ("/" + std::string(300, 'd')).c_str(), 1);
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), S_OK);
    EXPECT_FALSE(SHGetPathFromIDListA(list, path));  // does not fit: nothing rather than a cut path
    EXPECT_STREQ(path, "");
    allocator->Free(list);
}

// The browse callback of a caller that wants the dialog to open at its data.
HWND g_dialog = nullptr;
int SelectData(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        g_dialog = window;
        // TRUE says that data is a path string and not an item list; it is the lParam the caller
        // put into BROWSEINFOA.
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

TEST_F(ShellTest, BrowseForFolderStartsAtTheFolderTheCallbackSelects)
{
    fs::create_directories(root / "game" / "start");
    fs::create_directories(root / "game" / "chosen \xE4\xB8\xAD");
    // The tool answers in UTF-8, while the path and display name checked below must come back in
    // the caller's two-byte form.
    FakeTool("zenity", (root / "game" / "chosen \xE4\xB8\xAD").string());
    const std::string start = dataWindows + "\\start";
    char name[MAX_PATH] = "?";
    BROWSEINFOA info{};
    info.pszDisplayName = name;
    info.lpszTitle = "\xD6\xD0";
    info.lpfn = &SelectData;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(g_dialog, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_EQ(std::string(path), dataWindows + "\\chosen \xD6\xD0");
    EXPECT_STREQ(name, "chosen \xD6\xD0");
    LPMALLOC allocator = nullptr;
    SHGetMalloc(&allocator);
    allocator->Free(list);
    // The folder chosen by the callback arrives as --filename, with a closing slash that marks it
    // as a folder. The tool runs in the test process's own host directory. No wait is needed, as
    // the script writes its record before it prints the answer.
    EXPECT_EQ(Recorded("zenity"), "--file-selection\n--directory\n--title=\xE4\xB8\xAD\n--filename=" +
                                      (root / "game" / "start").string() + "/\ncwd=" + fs::current_path().string() + "\nvalue=\n");

    // Cancelled (the tool's status 1), and no tool at all.
    FakeTool("zenity", "", 1);
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
    setenv("PATH", (root / "bin" / "none").string().c_str(), 1);
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
}

TEST_F(ShellTest, FileDialogsFillTheRecordAndMoveTheCurrentDirectory)
{
    fs::create_directories(root / "game" / "pictures");
    // The answer has no extension, so the bmp in the result can only come from lpstrDefExt.
    FakeTool("zenity", (root / "game" / "pictures" / "shot").string());
    char file[MAX_PATH] = "initial.bmp";
    char title[MAX_PATH] = "?";
    OPENFILENAMEA info{};
    info.lStructSize = sizeof info;
    // Pairs of a name and its patterns, each ended by a zero byte, with the literal's terminator
    // closing the list; the semicolon becomes a space in zenity's filter.
    info.lpstrFilter = "Bitmaps\0*.bmp;*.dib\0All files\0*.*\0";
    info.lpstrFile = file;
    info.nMaxFile = sizeof file;
    info.lpstrFileTitle = title;
    info.nMaxFileTitle = sizeof title;
    info.lpstrInitialDir = "pictures";
    info.lpstrDefExt = "bmp";
    info.Flags = OFN_OVERWRITEPROMPT;
    ASSERT_TRUE(GetSaveFileNameA(&info));
    const std::string chosen = dataWindows + "\\pictures\\shot.bmp";
    EXPECT_EQ(std::string(file), chosen);
    // Offsets count from the start of the path: "shot.bmp" is the last 8 characters and "bmp",
    // after the dot, the last 3.
    EXPECT_EQ(info.nFileOffset, chosen.size() - 8);
    EXPECT_EQ(info.nFileExtension, chosen.size() - 3);
    EXPECT_STREQ(title, "shot.bmp");
    EXPECT_EQ(Recorded("zenity").substr(0, Recorded("zenity").find("cwd=")),
              "--file-selection\n--save\n--confirm-overwrite\n--filename=" + (root / "game" / "pictures" / "initial.bmp").string() +
                  "\n--file-filter=Bitmaps | *.bmp *.dib\n--file-filter=All files | *.*\n");
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current), dataWindows + "\\pictures");

    // OFN_NOCHANGEDIR keeps the current directory; an answer that does not fit is no answer.
    SetCurrentDirectoryA(dataWindows.c_str());
    FakeTool("zenity", (root / "game" / "a.txt").string());
    std::strcpy(file, "");
    info.Flags = OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
    info.lpstrDefExt = nullptr;
    info.lpstrInitialDir = nullptr;
    ASSERT_TRUE(GetOpenFileNameA(&info));
    EXPECT_EQ(std::string(file), dataWindows + "\\a.txt");
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current), dataWindows);
    // Far too short for the full path, though a.txt alone would take just 6 bytes with its
    // terminator.
    info.nMaxFile = 5;
    EXPECT_FALSE(GetOpenFileNameA(&info));

    setenv("PATH", (root / "bin" / "none").string().c_str(), 1);
    // Restored so that the missing tool is the only reason left to fail.
    info.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&info));
}

}  // namespace
