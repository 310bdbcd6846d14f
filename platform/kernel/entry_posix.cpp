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
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Canonical(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result = real;
    std::free(real);
    return result;
}

std::string ProgramName(int argc, char** argv)
{
    if (argc < 1 || argv[0] == nullptr) return "zantorie";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

}  // namespace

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
        const Option* matched = nullptr;
        std::string value;
        bool hasValue = false;
        for (const Option& o : known) {
            const size_t n = std::strlen(o.name);
            if (arg == o.name) {
                matched = &o;
                if (i + 1 < argc && argv[i + 1] != nullptr) {
                    value = argv[++i];
                    hasValue = true;
                }
            } else if (arg.compare(0, n, o.name) == 0 && arg.size() > n && arg[n] == '=') {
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
        if (!hasValue || value.empty()) {
            error = std::string("option ") + matched->name + " needs a folder";
            return false;
        }
        *matched->value = value;
        *matched->given = true;
    }
    return true;
}

int RunWinMain(int argc, char** argv, WinMainFunction winMain, const char* defaultDataDir)
{
    const std::string program = ProgramName(argc, argv);
    StartupOptions options;
    std::string error;
    if (!ParseStartupOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }

    std::string data;
    if (!options.dataDir.empty()) {
        if (!IsDirectory(options.dataDir)) {
            std::fprintf(stderr, "%s: the data folder \"%s\" is not an existing folder\n", program.c_str(), options.dataDir.c_str());
            return 2;
        }
        data = options.dataDir;
    } else if (defaultDataDir != nullptr && defaultDataDir[0] != '\0' && IsDirectory(defaultDataDir)) {
        data = defaultDataDir;
    } else {
        data = ".";
    }
    data = Canonical(data);
    std::string dataWindows;
    if (!FromHostPath(data, dataWindows)) {
        std::fprintf(stderr, "%s: the data folder \"%s\" has a name that is not valid UTF-8\n", program.c_str(), data.c_str());
        return 2;
    }
    SetDataFolder(data);
    SetSaveFolder(options.saveDir);  // empty: the default for this data folder
    if (!options.hasCdrom) {
        const char* fromEnvironment = std::getenv("ZANTORIE_CDROM");
        if (fromEnvironment != nullptr) options.cdromDir = fromEnvironment;
    }
    SetCdRomFolder(options.cdromDir);

    // The system sees a Windows command line in its code page.
    std::vector<std::string> arguments;
    for (const std::string& a : options.arguments) {
        std::string converted;
        arguments.push_back(Utf8ToCodePage(a, converted) ? converted : a);
    }
    SetCommandLine(BuildCommandLine(GetModuleFilePath(), arguments));

    // WinMain gets the command line after the program name and the blanks that follow it.
    LPSTR line = GetCommandLineA();
    LPSTR rest = line + 1;
    while (*rest != '\0' && *rest != '"') ++rest;
    if (*rest == '"') ++rest;
    while (*rest == ' ' || *rest == '\t') ++rest;
    return winMain(GetProgramInstance(), nullptr, rest, SW_SHOWNORMAL);
}

}  // namespace platform
