/*
 * Implements document opening, special folders and folder browsing on top of xdg-open, the dialog
 * tool and the host path mapping. Folders leave these calls as item lists: MakeItemList packs an
 * internal path into one block from the shared allocator, ItemListPath checks and unpacks it, and
 * callers free it through the allocator that SHGetMalloc hands out. ShellExecuteA stands apart: it
 * resolves its target to a URL or host path and starts the opener without waiting. While a browse
 * callback runs, a thread-local pointer links its messages to the dialog being prepared.
 */
#include "platform/shell/shell.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/folders.h"
#include "platform/shell/dialog_tool.h"
#include "platform/shell/spawn.h"

namespace {

// The allocator of item lists: the C heap, with a size header so that GetSize can answer.
class CShellMalloc final : public IMalloc {
public:
    // No reference is added for the returned pointer, because the object is static and its count
    // is constant.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = (iid == IID_IUnknown || iid == IID_IMalloc) ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T size) override
    {
        // The header takes two SIZE_T, though only the first is used, so that the returned address
        // keeps malloc's 16-byte alignment. Alloc(100) takes 116 bytes and returns the address 16
        // bytes in.
        auto* block = static_cast<SIZE_T*>(std::malloc(sizeof(SIZE_T) * 2 + size));
        if (block == nullptr) return nullptr;
        block[0] = size;
        return block + 2;
    }
    void* Realloc(void* block, SIZE_T size) override
    {
        if (block == nullptr) return Alloc(size);
        // The header moves along with the data, so the stored size must be renewed afterwards.
        // When realloc fails, the old block stays valid and still belongs to the caller.
        auto* resized = static_cast<SIZE_T*>(std::realloc(static_cast<SIZE_T*>(block) - 2, sizeof(SIZE_T) * 2 + size));
        if (resized == nullptr) return nullptr;
        resized[0] = size;
        return resized + 2;
    }
    void Free(void* block) override
    {
        if (block != nullptr) std::free(static_cast<SIZE_T*>(block) - 2);
    }
    SIZE_T GetSize(void* block) override { return block ? static_cast<SIZE_T*>(block)[-2] : static_cast<SIZE_T>(-1); }
    int DidAlloc(void*) override { return -1; }  // cannot tell
    void HeapMinimize() override {}
};

CShellMalloc g_malloc;

// An item list of one item: a tag, the internal path and its zero, then the empty terminator.
constexpr char kItemTag[4] = {'Z', 'T', 'P', '1'};

// For "C:\a" the item is 2 + 4 + 4 + 1 = 11 bytes, a size that counts its own field, and the block
// is 13 with the terminator. Null when the item exceeds its 16-bit size field or memory runs out.
LPITEMIDLIST MakeItemList(const std::string& windowsPath)
{
    const size_t itemSize = sizeof(USHORT) + sizeof kItemTag + windowsPath.size() + 1;
    if (itemSize > 0xFFFF) return nullptr;
    auto* bytes = static_cast<BYTE*>(g_malloc.Alloc(itemSize + sizeof(USHORT)));
    if (bytes == nullptr) return nullptr;
    const USHORT cb = static_cast<USHORT>(itemSize);
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, kItemTag, sizeof kItemTag);
    std::memcpy(bytes + sizeof cb + sizeof kItemTag, windowsPath.c_str(), windowsPath.size() + 1);
    const USHORT end = 0;
    // Copied bytewise because the terminator can fall on an odd offset, such as 11.
    std::memcpy(bytes + itemSize, &end, sizeof end);
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

// Accepts lists that carry the layer's tag; otherwise it answers false and leaves windowsPath
// alone.
bool ItemListPath(LPCITEMIDLIST list, std::string& windowsPath)
{
    if (list == nullptr) return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(list);
    USHORT cb = 0;
    std::memcpy(&cb, bytes, sizeof cb);
    if (cb < sizeof(USHORT) + sizeof kItemTag + 1 || std::memcmp(bytes + sizeof cb, kItemTag, sizeof kItemTag) != 0) return false;
    const char* text = reinterpret_cast<const char*>(bytes + sizeof cb + sizeof kItemTag);
    // The reverse of MakeItemList's sum: a size of 11 gives 11 - 2 - 4 - 1 = 4 characters, and the
    // byte after them must be the zero.
    const size_t length = cb - sizeof cb - sizeof kItemTag - 1;
    if (text[length] != '\0') return false;
    windowsPath.assign(text, length);
    return true;
}

bool SpecialFolderHostPath(int folder, std::string& host)
{
    using platform::KnownFolder;
    switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: host = platform::GetKnownFolder(KnownFolder::Desktop); return true;
    case CSIDL_PERSONAL: host = platform::GetKnownFolder(KnownFolder::Documents); return true;
    case CSIDL_APPDATA: host = platform::GetKnownFolder(KnownFolder::Config); return true;
    case CSIDL_LOCAL_APPDATA: host = platform::GetKnownFolder(KnownFolder::Data); return true;
    case CSIDL_PROFILE: host = platform::GetKnownFolder(KnownFolder::Home); return true;
    case CSIDL_PROGRAM_FILES: host = platform::GetKnownFolder(KnownFolder::ProgramFiles); return true;
    case CSIDL_WINDOWS: host = platform::GetKnownFolder(KnownFolder::Config) + "/zantorie"; return true;
    default: return false;
    }
}

// "scheme:..." with a scheme of two or more characters (a drive letter has one).
bool IsUrl(const std::string& text)
{
    const size_t colon = text.find(':');
    // "C:\a" has its colon at 1 and is a path; "mailto:x" has it at 6 and goes on to the character
    // check.
    if (colon == std::string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // The first character must be a letter; digits and the signs count only after it.
        if (!(letter || (i > 0 && other))) return false;
    }
    return true;
}

HINSTANCE ShellResult(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// The folder dialog being set up on this thread, for the callback's BFFM_SETSELECTIONA.
struct BrowseDialog {
    std::string initialFolder;  // internal form
};
// Set only while a callback runs, and per thread, so that dialogs on different threads do not mix.
thread_local BrowseDialog* t_browseDialog = nullptr;

// Only records the folder; SHBrowseForFolderA reads it after the callback returns. A nonzero
// wParam means lParam is a path string, zero means it is an item list.
LRESULT BrowseDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    BrowseDialog* dialog = t_browseDialog;
    // The handle is the dialog's own address, so a message meant for an outer, suspended dialog
    // does not match.
    if (dialog == nullptr || window != reinterpret_cast<HWND>(dialog) || message != BFFM_SETSELECTIONA) return 0;
    if (wParam) {
        const char* path = reinterpret_cast<const char*>(lParam);
        if (path != nullptr) dialog->initialFolder = path;
    } else {
        std::string path;
        if (ItemListPath(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) dialog->initialFolder = path;
    }
    return 0;
}

}  // namespace

void InitCommonControls() {}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int)
{
    if (file == nullptr || file[0] == '\0') return ShellResult(SE_ERR_FNF);
    const std::string action = verb ? verb : "";
    if (!(action.empty() || action == "open" || action == "explore")) return ShellResult(SE_ERR_NOASSOC);
    if (parameters != nullptr && parameters[0] != '\0') return ShellResult(SE_ERR_NOASSOC);

    std::string target;
    if (IsUrl(file)) {
        if (!platform::CodePageToUtf8(file, target)) return ShellResult(SE_ERR_NOASSOC);
    } else {
        // A relative name is taken in the given folder, else in the current directory.
        std::string path = file;
        // A drive prefix also counts as rooted, so "C:x" is not joined to the given folder.
        const bool rooted = file[0] == '\\' || file[0] == '/' || (file[0] != '\0' && file[1] == ':');
        if (!rooted && directory != nullptr && directory[0] != '\0') path = std::string(directory) + "\\" + file;
        struct stat st {};
        if (!platform::ToHostPath(path.c_str(), target) || stat(target.c_str(), &st) != 0) return ShellResult(SE_ERR_FNF);
        if (action == "explore" && !S_ISDIR(st.st_mode)) return ShellResult(SE_ERR_NOASSOC);
    }
    platform::SpawnRequest request;
    request.program = "xdg-open";
    request.arguments = {"xdg-open", target};  // absolute path or URL: never taken as an option
    int error = 0;
    const int pid = platform::SpawnProcess(request, error);
    if (pid < 0) return ShellResult(SE_ERR_NOASSOC);
    platform::ReapInBackground(pid);
    // Any value above 32 means started; the opener's later exit status is not seen here.
    return ShellResult(42);
}

HRESULT SHGetMalloc(LPMALLOC* allocator)
{
    if (allocator == nullptr) return E_INVALIDARG;
    *allocator = &g_malloc;
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list)
{
    if (list == nullptr) return E_INVALIDARG;
    *list = nullptr;
    std::string host;
    std::string windows;
    if (!SpecialFolderHostPath(folder, host)) return E_INVALIDARG;
    if (!platform::FromHostPath(host, windows)) return E_FAIL;
    *list = MakeItemList(windows);
    // A path too long for an item is reported in the same way as a failed allocation.
    return *list ? S_OK : E_OUTOFMEMORY;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path)
{
    if (path == nullptr) return FALSE;
    path[0] = '\0';
    std::string windows;
    // The zero counts towards MAX_PATH, so the longest path that fits has 259 characters.
    if (!ItemListPath(list, windows) || windows.size() + 1 > MAX_PATH) return FALSE;
    std::memcpy(path, windows.c_str(), windows.size() + 1);
    return TRUE;
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info)
{
    if (info == nullptr) return nullptr;
    // The callback sees a dialog handle of its own and may choose the folder shown first.
    BrowseDialog dialog;
    // The local's address serves as a handle that no other live dialog has. It must not be used
    // after this call, so the handler is removed again below.
    const HWND window = reinterpret_cast<HWND>(&dialog);
    BrowseDialog* outer = t_browseDialog;
    // The previous pointer is kept and put back later, so a callback may itself open a folder
    // dialog.
    t_browseDialog = &dialog;
    platform::SetMessageHandler(window, &BrowseDialogMessage);
    // The callback must finish before the options are built, since the folder it picks becomes one
    // of them.
    if (info->lpfn != nullptr) info->lpfn(window, BFFM_INITIALIZED, 0, info->lParam);
    platform::SetMessageHandler(window, nullptr);
    t_browseDialog = outer;

    std::vector<std::string> options = {"--file-selection", "--directory"};
    std::string title;
    if (info->lpszTitle != nullptr && platform::CodePageToUtf8(info->lpszTitle, title) && !title.empty()) {
        options.push_back("--title=" + title);
    }
    std::string initialHost;
    if (!dialog.initialFolder.empty() && platform::ToHostPath(dialog.initialFolder.c_str(), initialHost)) {
        // The slash opens the dialog inside the folder; the root already ends in one.
        options.push_back("--filename=" + (initialHost == "/" ? initialHost : initialHost + "/"));
    }
    std::string chosenHost;
    std::string chosen;
    if (!platform::RunDialogTool(options, chosenHost) || !platform::FromHostPath(chosenHost, chosen)) return nullptr;
    if (info->pszDisplayName != nullptr) {
        const size_t slash = platform::LastPathSeparator(chosen);
        // A root such as "C:\" has nothing after its separator, so the whole path serves as the
        // name.
        std::string name = (slash == std::string::npos || slash + 1 == chosen.size()) ? chosen : chosen.substr(slash + 1);
        if (name.size() + 1 > MAX_PATH) name.clear();
        std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    // The caller owns the list and frees it through the shell's allocator.
    return MakeItemList(chosen);
}
