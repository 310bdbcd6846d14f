// The process entry: takes the layer's own options off the command line, sets up the folders and
// the Windows command line, and runs the program's WinMain.
//
//   --data DIR      the data folder (the program lives there); must exist. Without it,
//                   defaultDataDir when it exists, else the current directory.
//   --save-dir DIR  where the data folder's "save" folder really is (created on demand).
//                   Default: $XDG_DATA_HOME/zantorie/<base name of the data folder>/save.
//   --cdrom DIR     the folder that stands for the CD-ROM drive (else $ZANTORIE_CDROM; else none).
//   --help          prints the usage on stdout and answers 0 without running WinMain.
// Each also as --opt=DIR, anywhere on the command line. The other arguments are passed on in
// order, so argument 1 stays what the caller gave. A missing value or a --data folder that does not
// exist is reported on stderr with the usage line and answered with exit code 2.
//
// Without a display to open windows on (no DISPLAY or WAYLAND_DISPLAY) and no SDL video driver
// chosen (SDL_VIDEODRIVER, such as dummy for headless runs), the program would run for ever with
// no window: it says so on stderr in one line and answers 1 instead.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

using WinMainFunction = int (*)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// description: the program's own lines of the usage, between the synopsis and the options.
int RunWinMain(int argc, char** argv, WinMainFunction winMain, const char* defaultDataDir,
               const char* description = nullptr);

struct StartupOptions {
    std::string dataDir;   // empty when not given
    std::string saveDir;
    std::string cdromDir;
    bool hasCdrom = false;
    bool help = false;  // --help was given
    std::vector<std::string> arguments;  // the remaining arguments after argv[0]
};

// Takes the options off argv[1..]; false with a message when an option lacks its value.
bool ParseStartupOptions(int argc, char** argv, StartupOptions& options, std::string& error);

}  // namespace platform
