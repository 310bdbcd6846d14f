/*
 * Brings the process from argv to the program's WinMain. Options are parsed first, then the usage
 * request, the data folder, its name and the display are dealt with in turn, each able to end the
 * run with its own exit code. The process-wide folders and command line are set only after all
 * these checks pass, so a refused start changes none of them. WinMain runs last and its result
 * becomes the answer.
 */
#include "platform/kernel/entry.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/codepage.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/system.h"
#include "platform/user/constants.h"

namespace platform {
namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Canonical(const std::string& path)
{
    // With a null buffer realpath allocates the result, which must be freed here. If the path
    // cannot be resolved, it is kept as given.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result = real;
    std::free(real);
    return result;
}

std::string ProgramName(int argc, char** argv)
{
    // argv may be empty, so a fixed name stands in for the messages. Otherwise only the part after
    // the last slash is used: "/opt/bin/game" gives "game".
    if (argc < 1 || argv[0] == nullptr) return "zantorie";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

std::string Synopsis(const std::string& program)
{
    return "usage: " + program + " [--data DIR] [--save-dir DIR] [--cdrom DIR] [ARGS...]\n";
}

void PrintUsage(const std::string& program, const char* defaultDataDir, const char* description)
{
    std::string text = Synopsis(program);
    if (description != nullptr && description[0] != '\0') {
        text += description;
        // Adds the line end only if the description lacks one, so the options heading starts on
        // its own line without a blank line before it.
        if (text.back() != '\n') text += '\n';
    }
    const bool hasDefault = defaultDataDir != nullptr && defaultDataDir[0] != '\0';
    text += "options (each also as --option=DIR, anywhere on the command line):\n"
            "  --data DIR      the data folder (the program is taken to live there); default:\n"
            "                  ";
    text += hasDefault ? std::string(defaultDataDir) + " when it exists, else the current directory\n"
                       : std::string("the current directory\n");
    text += "  --save-dir DIR  where the data folder's \"save\" folder really lives; default:\n"
            "                  $XDG_DATA_HOME/zantorie/<name of the data folder>/save\n"
            "  --cdrom DIR     a folder that stands for the CD-ROM drive (Q:); also $ZANTORIE_CDROM\n"
            "  --help          this text\n"
            "The other arguments are passed on to the program in order.\n";
    std::fputs(text.c_str(), stdout);
}

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return value != nullptr && value[0] != '\0';
}

// SDL would fall back to its offscreen driver and show nothing; a chosen driver (dummy, offscreen
// for the headless runs) is taken as meant.
bool DisplayFound() { return Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

}  // namespace

// Fills options from scratch on each call. On failure error is set and options holds only what
// came before the faulty option; on success error is left untouched. When an option is repeated,
// the last value wins.
bool ParseStartupOptions(int argc, char** argv, StartupOptions& options, std::string& error)
{
    options = StartupOptions{};
    struct Option {
        const char* name;
        std::string* value;
        bool* given;
    };
    bool dataGiven = false;
    bool saveGiven = false;
    const Option known[] = {
        {"--data", &options.dataDir, &dataGiven},
        {"--save-dir", &options.saveDir, &saveGiven},
        {"--cdrom", &options.cdromDir, &options.hasCdrom},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        const Option* matched = nullptr;
        std::string value;
        bool hasValue = false;
        for (const Option& o : known) {
            const size_t n = std::strlen(o.name);
            if (arg == o.name) {
                matched = &o;
                // The next argument is taken as the value whatever it looks like, so "--data
                // --help" names a folder called "--help" and prints no usage. The increment keeps
                // the loop from seeing that argument again.
                if (i + 1 < argc && argv[i + 1] != nullptr) {
                    value = argv[++i];
                    hasValue = true;
                }
            } else if (arg.compare(0, n, o.name) == 0 && arg.size() > n && arg[n] == '=') {
                // The character right after the name must be "=": "--data=/x" gives "/x", while
                // "--database" matches nothing and is passed on to the program.
                matched = &o;
                value = arg.substr(n + 1);
                hasValue = true;
            }
            if (matched) break;
        }
        if (!matched) {
            options.arguments.push_back(arg);
            continue;
        }
        // An empty value, as in "--data=" or an empty next argument, is refused like a missing
        // one. Parsing stops here, so a bad option leads to the error even if "--help" was also
        // given.
        if (!hasValue || value.empty()) {
            error = std::string("option ") + matched->name + " needs a folder";
            return false;
        }
        *matched->value = value;
        *matched->given = true;
    }
    return true;
}

int RunWinMain(int argc, char** argv, WinMainFunction winMain, const char* defaultDataDir, const char* description)
{
    const std::string program = ProgramName(argc, argv);
    StartupOptions options;
    std::string error;
    if (!ParseStartupOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), Synopsis(program).c_str());
        return 2;
    }
    if (options.help) {
        PrintUsage(program, defaultDataDir, description);
        // Flushing here brings out a failed write of the usage, such as on a full disk, which then
        // answers 1 instead of 0.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    std::string data;
    if (!options.dataDir.empty()) {
        if (!IsDirectory(options.dataDir)) {
            std::fprintf(stderr, "%s: the data folder \"%s\" is not an existing folder\n%s", program.c_str(),
                         options.dataDir.c_str(), Synopsis(program).c_str());
            return 2;
        }
        data = options.dataDir;
    } else if (defaultDataDir != nullptr && defaultDataDir[0] != '\0' && IsDirectory(defaultDataDir)) {
        data = defaultDataDir;
    } else {
        data = ".";
    }
    // Makes the path absolute, so that "." becomes a path with a real last component, from which
    // the default save folder takes its name.
    data = Canonical(data);
    std::string dataWindows;
    // Only the success of the conversion matters here; the converted path is not used further. The
    // check comes before the folder is set, so a name without an internal form is reported at
    // once.
    if (!FromHostPath(data, dataWindows)) {
        std::fprintf(stderr, "%s: the data folder \"%s\" has a name that is not valid UTF-8\n", program.c_str(), data.c_str());
        return 2;
    }
    // Checked after the options and the data folder, so the usage and folder errors can be had
    // without a display.
    if (!DisplayFound()) {
        std::fprintf(stderr, "%s: no display found: DISPLAY and WAYLAND_DISPLAY are not set (SDL_VIDEODRIVER=dummy runs without a window)\n",
                     program.c_str());
        return 1;
    }
    SetDataFolder(data);
    SetSaveFolder(options.saveDir);  // empty: the default for this data folder
    // The command line wins over the environment, which is read only when --cdrom was not given.
    if (!options.hasCdrom) {
        const char* fromEnvironment = std::getenv("ZANTORIE_CDROM");
        if (fromEnvironment != nullptr) options.cdromDir = fromEnvironment;
    }
    SetCdRomFolder(options.cdromDir);

    // The system sees a Windows command line in its code page.
    std::vector<std::string> arguments;
    for (const std::string& a : options.arguments) {
        std::string converted;
        // An argument that is not valid UTF-8 is passed on with its bytes unchanged rather than
        // stopping the start.
        arguments.push_back(Utf8ToCodePage(a, converted) ? converted : a);
    }
    SetCommandLine(BuildCommandLine(GetModuleFilePath(), arguments));

    // WinMain gets the command line after the program name and the blanks that follow it.
    LPSTR line = GetCommandLineA();
    // The line is taken to begin with the quoted program name, so the scan starts past the opening
    // quote and stops at the next one. A line of "Z:\a b.exe" in quotes followed by x y leaves x
    // y, and without arguments rest is an empty string, not null. The pointer goes into the buffer
    // that GetCommandLineA returned.
    LPSTR rest = line + 1;
    while (*rest != '\0' && *rest != '"') ++rest;
    if (*rest == '"') ++rest;
    while (*rest == ' ' || *rest == '\t') ++rest;
    return winMain(GetProgramInstance(), nullptr, rest, SW_SHOWNORMAL);
}

}  // namespace platform
