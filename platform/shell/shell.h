// The shell: common controls, opening documents, special folders and folder browsing.
#pragma once

#include "platform/com/com.h"
#include "platform/types.h"
#include "platform/user/message.h"

// Nothing to register: the layer's controls need no set-up.
void InitCommonControls();

// Opening a file, folder or URL with the user's preferred program (xdg-open, started without a
// shell). The verbs null, "" and "open" (and "explore" for folders) are supported; parameters are
// not. Answers a value above 32 when the program was started, else SE_ERR_FNF for a file that
// does not exist and SE_ERR_NOASSOC for what cannot be opened.
inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_PNF = 3;
inline constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
inline constexpr INT_PTR SE_ERR_OOM = 8;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int showCommand);

// Item lists: the layer's own, one item that holds an internal path.
struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The shell's allocator, through which item lists are freed. It is one process-wide object whose
// reference count never frees it.
inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
class IMalloc : public IUnknown {
public:
    virtual void* Alloc(SIZE_T size) = 0;
    virtual void* Realloc(void* block, SIZE_T size) = 0;
    virtual void Free(void* block) = 0;
    virtual SIZE_T GetSize(void* block) = 0;
    virtual int DidAlloc(void* block) = 0;
    virtual void HeapMinimize() = 0;
};
using LPMALLOC = IMalloc*;
HRESULT SHGetMalloc(LPMALLOC* allocator);

// Special folders, as host folders in internal form: the desktop ($XDG_DESKTOP_DIR, ~/Desktop),
// documents ($XDG_DOCUMENTS_DIR, ~/Documents), application data ($XDG_CONFIG_HOME, ~/.config),
// local application data ($XDG_DATA_HOME, ~/.local/share), the profile ($HOME), the layer's
// Windows folder (GetWindowsDirectoryA) and the programs folder (/opt). Others: E_INVALIDARG.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_PROFILE = 0x0028;
HRESULT SHGetSpecialFolderLocation(HWND window, int folder, LPITEMIDLIST* list);
// path must hold MAX_PATH bytes; FALSE (and an empty path) when the item list's path does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);

// Folder browsing through the dialog tool (zenity) when it is installed; otherwise, or when the
// user cancels, the answer is null. The callback gets BFFM_INITIALIZED first, and may answer it
// with SendMessageA (dialog, BFFM_SETSELECTIONA, TRUE, path) to choose the folder shown first.
using BFFCALLBACK = int (*)(HWND window, UINT message, LPARAM lParam, LPARAM data);
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
inline constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName;  // MAX_PATH bytes: the chosen folder's name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFOA = BROWSEINFOA*;
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info);
