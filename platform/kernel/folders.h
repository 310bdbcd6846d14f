// The folders of the layer and the one conversion between internal paths and host paths.
//
// Inside the system paths keep the Windows form. A host (Linux) absolute path appears on drive Z:
// ("/home/u/game" is "Z:\home\u\game"). The data folder is the folder the program lives in; its
// "save" subfolder (any case) is really the save folder, so a read-only data folder still saves.
// The CD-ROM drive (kCdRomDrive) exists only while a CD-ROM folder is set. No other drive exists.
// The layer keeps its own current directory (it never changes the process's), starting at the
// data folder.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// The drive letter under which the CD-ROM folder appears.
inline constexpr char kCdRomDrive = 'Q';

// Host folders: absolute, without a trailing slash (except "/"). The CD-ROM folder is empty when
// there is no CD-ROM drive.
std::string GetDataFolder();
std::string GetSaveFolder();
std::string GetCdRomFolder();
bool HasCdRomDrive();
// The data folder in internal (Z:) form, without a trailing backslash except for "Z:\".
std::string GetDataFolderWindowsPath();

// Setters, used at start-up and by tests. Paths are made absolute against the process's current
// directory. SetDataFolder also moves the layer's current directory to the new data folder and,
// while no save folder was set explicitly, the save folder to the new default. An empty save folder
// restores the default; an empty CD-ROM folder removes the drive.
void SetDataFolder(const std::string& hostPath);
void SetSaveFolder(const std::string& hostPath);
void SetCdRomFolder(const std::string& hostPath);
// $XDG_DATA_HOME/zantorie/<base name of the data folder>/save (~/.local/share when unset).
std::string DefaultSaveFolder(const std::string& dataHostPath);

// Internal path (absolute, or relative to the layer's current directory) to host path. False when
// it lies on no existing drive (another drive letter, the CD-ROM drive without a folder, a network
// path) or cannot be represented on the host. Every file and folder call of the layer goes through
// it.
bool ToHostPath(LPCSTR windowsPath, std::string& hostPath);
// The same, for a call that is about to create something: a path inside the save folder first
// creates the save folder (and its parents) when missing, since it is only made on demand.
bool ToHostPathForWrite(LPCSTR windowsPath, std::string& hostPath);
// Host path (relative ones against the process's current directory) to internal form: the save
// folder appears as the data folder's "save", the CD-ROM folder as the CD-ROM drive, anything else
// on drive Z:. False when the path is not valid UTF-8.
bool FromHostPath(const std::string& hostPath, std::string& windowsPath);

// The Windows full-path rules over the layer's current directory: "/" and "\" both separate,
// "." and ".." are folded (never above the root), a trailing separator is kept, "\x" is on the
// current drive, "X:name" is relative to the current directory when X is the current drive and to
// X's root otherwise. False for an empty path.
bool GetFullWindowsPath(LPCSTR path, std::string& fullPath);

// The position of the last separator ("\" or "/") of an internal path that is not the second byte
// of a double-byte character; npos when there is none.
size_t LastPathSeparator(const std::string& path);

// Creates the save folder with its parents (mode 0700) when missing.
bool EnsureSaveFolder();

// Game data names paths (scripts, tables, archive members, saves), and such a name must never
// reach outside the game's folders. Makes the path full against the current directory (folding
// "." and "..", never above the root) and answers true when it lies inside the data folder (its
// "save" subfolder, which is the save folder, included) or on the CD-ROM drive while it exists;
// absolute names elsewhere, other drives and network paths answer false. fullPath receives the
// folded full path.
bool ConfineGameDataPath(LPCSTR path, std::string& fullPath);
// True when the full internal path is the folder or lies below it, compared as the layer compares
// names (either separator, ASCII case folding, double-byte characters as they are).
bool IsPathInsideFolder(const std::string& fullPath, const std::string& folder);

// Names are matched case-insensitively through cached listings of host folders. A listing is
// checked against its folder's identity and change times at each use and read again when they
// differ (or when the folder changed too recently for its time stamp to tell); the calls of this
// folder that create, rename or remove an entry also drop the listing of the entry's folder at
// once. ForgetFolderListing takes the host path of the entry.
void ForgetFolderListing(const std::string& hostEntryPath);
// The entries of a host folder (UTF-8 names, sorted, without "." and ".."), from the cache. False
// when it cannot be read.
bool ListHostFolder(const std::string& hostFolder, std::vector<std::string>& names);

// Host folders: the per-user ones from the environment (XDG) with their usual defaults, $TMPDIR
// (else /tmp), and /opt as the folder where programs are installed.
enum class KnownFolder { Home, Desktop, Documents, Config, Data, Temp, ProgramFiles };
std::string GetKnownFolder(KnownFolder folder);

}  // namespace platform

// The layer's current directory, in internal form.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES securityAttributes);
// The host's temporary folder ($TMPDIR, else /tmp) in internal form with a trailing backslash.
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// There is no Windows folder on Linux: this answers the layer's per-user folder
// ($XDG_CONFIG_HOME/zantorie, ~/.config/zantorie when unset) in internal form. It is not created.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

namespace platform {
// Copies text into a Win32 string buffer: the length without the terminating zero when it fits,
// else the size needed including the zero (buffer untouched), as the Win32 path calls answer.
DWORD CopyToWin32Buffer(const std::string& text, DWORD bufferLength, LPSTR buffer);
}  // namespace platform
