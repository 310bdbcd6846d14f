#include "platform/kernel/folders.h"

#include "platform/kernel/folders_posix.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"

namespace platform {
namespace {

using Components = std::vector<std::string>;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits an internal path at either slash; the trail byte of a double-byte character is never a
// separator. Empty components are dropped. trailingSeparator tells whether the text ends in one.
Components SplitWindows(std::string_view text, bool* trailingSeparator = nullptr)
{
    Components parts;
    parts.reserve(8);
    size_t start = 0;
    bool lastWasSeparator = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsCodePageLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            ++i;
            lastWasSeparator = false;
        } else if (IsSeparator(c)) {
            if (i > start) parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
            lastWasSeparator = true;
        } else {
            lastWasSeparator = false;
        }
    }
    if (text.size() > start) parts.emplace_back(text.substr(start));
    if (trailingSeparator) *trailingSeparator = lastWasSeparator;
    return parts;
}

// ASCII case folding that leaves double-byte characters alone.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsCodePageLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// An absolute internal path: a root ("Z:" or "\\server\share") and its folded components.
struct WinPath {
    std::string root;
    bool unc = false;
    Components parts;
    bool trailingSeparator = false;

    std::string ToString() const
    {
        size_t length = root.size() + 2;
        for (const std::string& p : parts) length += p.size() + 1;
        std::string s;
        s.reserve(length);
        s = root;
        if (!unc && parts.empty()) return s + "\\";
        for (const std::string& p : parts) {
            s += '\\';
            s += p;
        }
        if (trailingSeparator && !parts.empty()) s += '\\';
        return s;
    }
};

void AppendFolded(WinPath& path, Components&& parts)
{
    for (std::string& p : parts) {
        if (p == ".") continue;
        if (p == "..") {
            if (!path.parts.empty()) path.parts.pop_back();
            continue;
        }
        path.parts.push_back(std::move(p));
    }
}

// Parses an absolute internal path; false for anything that is not one.
bool ParseAbsolute(std::string_view text, WinPath& out)
{
    out = WinPath{};
    if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
        Components parts = SplitWindows(text.substr(2), &out.trailingSeparator);
        if (parts.empty()) return false;
        out.unc = true;
        out.root = "\\\\" + parts[0];
        size_t first = 1;
        if (parts.size() > 1) {
            out.root += "\\" + parts[1];
            first = 2;
        }
        AppendFolded(out, Components(parts.begin() + static_cast<std::ptrdiff_t>(first), parts.end()));
        return true;
    }
    if (text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == ':' && IsSeparator(text[2])) {
        out.root.assign(text.substr(0, 2));
        AppendFolded(out, SplitWindows(text.substr(3), &out.trailingSeparator));
        return true;
    }
    return false;
}

bool FullPathAgainst(std::string_view text, const WinPath& current, WinPath& out)
{
    if (text.empty()) return false;
    if (ParseAbsolute(text, out)) return true;
    if (current.root.empty()) return false;
    WinPath base = current;
    base.trailingSeparator = false;
    std::string_view rest;
    if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':') {
        // Drive-relative: against the current directory on its own drive, else that drive's root.
        if (base.unc || !EqualNoCase(base.root, text.substr(0, 2))) {
            base = WinPath{};
            base.root.assign(text.substr(0, 2));
        }
        rest = text.substr(2);
    } else if (IsSeparator(text[0])) {
        base.parts.clear();  // rooted on the current drive
        rest = text.substr(1);
    } else {
        rest = text;
    }
    bool trailing = false;
    AppendFolded(base, SplitWindows(rest, &trailing));
    base.trailingSeparator = trailing;
    out = std::move(base);
    return true;
}

// Host paths.
Components SplitHost(std::string_view text)
{
    Components parts;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find('/', i);
        const size_t end = j == std::string_view::npos ? text.size() : j;
        if (end > i) parts.emplace_back(text.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

std::string JoinHost(const Components& parts)
{
    if (parts.empty()) return "/";
    std::string s;
    for (const std::string& p : parts) s += "/" + p;
    return s;
}

std::string ProcessCurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Absolute, with "." and ".." folded lexically and repeated slashes removed.
std::string NormalizeHost(const std::string& path)
{
    const std::string absolute = (!path.empty() && path[0] == '/') ? path : ProcessCurrentDirectory() + "/" + path;
    Components folded;
    for (std::string& p : SplitHost(absolute)) {
        if (p == ".") continue;
        if (p == "..") {
            if (!folded.empty()) folded.pop_back();
            continue;
        }
        folded.push_back(std::move(p));
    }
    return JoinHost(folded);
}

// Components of `path` below `base` (both normalised host paths); false when it is not inside.
bool HostRelative(const std::string& path, const std::string& base, Components& rest)
{
    const Components p = SplitHost(path);
    const Components b = SplitHost(base);
    if (p.size() < b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        if (p[i] != b[i]) return false;
    }
    rest.assign(p.begin() + static_cast<std::ptrdiff_t>(b.size()), p.end());
    return true;
}

// The Z: form of a normalised host path, without the save and CD-ROM mappings.
bool HostToDriveZ(const std::string& host, std::string& windows)
{
    std::string converted;
    if (!Utf8ToCodePage(host, converted)) return false;
    windows = "Z:";
    if (converted == "/") {
        windows += "\\";
        return true;
    }
    for (char c : converted) windows += (c == '/') ? '\\' : c;
    return true;
}

std::string EnvironmentFolder(const char* name)
{
    const char* v = std::getenv(name);
    if (v != nullptr && v[0] == '/') return NormalizeHost(v);
    return {};
}

std::string BaseName(const std::string& host)
{
    const Components parts = SplitHost(host);
    return parts.empty() ? std::string() : parts.back();
}

// The folders at one moment. Never changed once made: a change makes a new one, so a lookup takes
// the current one under the lock without copying anything.
struct Folders {
    std::string data;
    std::string save;
    std::string cdrom;
    std::string currentDirectory;  // internal form
    WinPath currentPath;           // currentDirectory parsed
    std::string dataWindows;       // the data folder in internal form
    WinPath dataPath;              // dataWindows parsed

    void Refresh()
    {
        if (!HostToDriveZ(data, dataWindows)) dataWindows = "Z:\\";
        ParseAbsolute(dataWindows, dataPath);
        if (!ParseAbsolute(currentDirectory, currentPath)) currentPath = WinPath{};
    }
};

struct FolderState {
    std::mutex mutex;
    bool initialised = false;
    bool saveExplicit = false;
    std::shared_ptr<const Folders> folders;

    std::shared_ptr<const Folders> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        Initialise();
        return folders;
    }

    // Applies a change to a copy and makes it current.
    template <class Change>
    void Update(Change change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        Initialise();
        auto next = std::make_shared<Folders>(*folders);
        change(*next, saveExplicit);
        next->Refresh();
        folders = std::move(next);
    }

private:
    // Called with the mutex held.
    void Initialise()
    {
        if (initialised) return;
        initialised = true;
        auto first = std::make_shared<Folders>();
        char* real = realpath(".", nullptr);
        first->data = real ? real : ProcessCurrentDirectory();
        std::free(real);
        first->save = DefaultSaveFolder(first->data);
        first->Refresh();
        first->currentDirectory = first->dataWindows;
        first->Refresh();
        folders = std::move(first);
    }
};

FolderState& State()
{
    static FolderState* state = new FolderState;  // never destroyed: used by exit-time code too
    return *state;
}

bool IsInside(const WinPath& path, const WinPath& root)
{
    if (path.unc != root.unc || !EqualNoCase(path.root, root.root) || path.parts.size() < root.parts.size()) return false;
    for (size_t i = 0; i < root.parts.size(); ++i) {
        if (!EqualNoCase(path.parts[i], root.parts[i])) return false;
    }
    return true;
}

enum class Area { Host, Save, CdRom };

// ASCII folding of a UTF-8 name. Every byte of a multibyte UTF-8 character is 0x80 or above, so
// this folds exactly the ASCII letters of the name, as the game's double-byte folding does.
std::string FoldUtf8(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// A listing is trusted again only when its folder's change time lies this far before the moment
// it was read: time stamps come from a coarse clock, so a change in the same tick as the read
// would keep the old time. Two seconds covers the coarsest stamps game data may sit on (FAT's
// two-second, ext3's one-second ones), not only the few milliseconds of local Linux file systems.
constexpr std::int64_t kRacyListingNanoseconds = 2'000'000'000;

std::int64_t RealNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

std::atomic<std::int64_t (*)()> g_ListingClock {&RealNanoseconds};

// More folders than this and the cache starts over (game data has a few dozen).
constexpr size_t kMaxCachedListings = 1024;

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool racy = false;
    std::vector<std::string> names;                           // sorted
    std::unordered_map<std::string, std::string> byFolded;   // folded name -> first such name

    bool Matches(const struct stat& st) const
    {
        return !racy && device == st.st_dev && inode == st.st_ino && modified == Nanoseconds(st.st_mtim) &&
               changed == Nanoseconds(st.st_ctim);
    }
};

class ListingCache {
public:
    static ListingCache& Get()
    {
        static ListingCache* const cache = new ListingCache;  // used by exit-time code too
        return *cache;
    }

    std::shared_ptr<const Listing> Find(const std::string& folder)
    {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            auto it = m_Listings.find(folder);
            if (it != m_Listings.end() && it->second->Matches(st)) return it->second;
        }
        std::shared_ptr<Listing> listing = Read(folder, st);
        if (!listing) return nullptr;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Listings.size() >= kMaxCachedListings) m_Listings.clear();
        m_Listings[folder] = listing;
        return listing;
    }

    // What was last read of the folder, without looking whether it is still current.
    std::shared_ptr<const Listing> Peek(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Listings.find(folder);
        return it == m_Listings.end() ? nullptr : it->second;
    }

    void Forget(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Listings.erase(folder);
    }

private:
    static std::shared_ptr<Listing> Read(const std::string& folder, const struct stat& st)
    {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return nullptr;
        auto listing = std::make_shared<Listing>();
        listing->device = st.st_dev;
        listing->inode = st.st_ino;
        listing->modified = Nanoseconds(st.st_mtim);
        listing->changed = Nanoseconds(st.st_ctim);
        const std::int64_t newest = std::max(listing->modified, listing->changed);
        listing->racy = g_ListingClock.load()() - newest < kRacyListingNanoseconds;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            listing->names.emplace_back(name);
        }
        closedir(dir);
        std::sort(listing->names.begin(), listing->names.end());
        for (const std::string& name : listing->names) listing->byFolded.emplace(FoldUtf8(name), name);
        return listing;
    }

    std::mutex m_Lock;
    std::unordered_map<std::string, std::shared_ptr<const Listing>> m_Listings;
};

std::string HostParent(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return host.substr(0, slash);
}

std::string JoinBelow(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

void AppendBelow(std::string& folder, const std::string& name)
{
    if (folder != "/") folder += '/';
    folder += name;
}

// Turns the components into UTF-8 names; false when one is not valid in the game's code page.
bool HostNames(const Components& parts, std::vector<std::string>& names)
{
    names.clear();
    names.reserve(parts.size());
    for (const std::string& part : parts) {
        std::string name;
        if (!CodePageToUtf8(part, name)) return false;
        names.push_back(std::move(name));
    }
    return true;
}

// The host path of the components below a host folder. Game data made on Windows has mixed case,
// so a name that is not there exactly is looked up, case-insensitively, in the cached listing of
// its folder; from the first name found neither way on, the rest is taken as given (it names
// something that does not exist yet, or not at all). The lookup also tells what exists.
//
// Most lookups of a game miss in the base folder (loose files are looked for before the archives
// that hold them), and most of the rest are there as named. Which way a lookup goes is guessed
// from what was last read of the base folder, and each way costs one look: a name the last
// listing had exactly is looked at as a path, anything else in the base folder's listing, which
// the one look at the folder keeps current. Only those looks decide what is found; the guess
// only orders them.
void ResolveBelow(const std::string& base, const std::vector<std::string>& names, HostLookup& lookup)
{
    lookup.exists = false;
    lookup.folderExists = false;
    std::string current = base;
    size_t i = 0;
    bool folderReadable = true;
    std::shared_ptr<const Listing> baseListing;
    if (!names.empty()) {
        const std::shared_ptr<const Listing> seen = ListingCache::Get().Peek(base);
        if (!seen || !std::binary_search(seen->names.begin(), seen->names.end(), names[0])) {
            baseListing = ListingCache::Get().Find(base);
        }
    }
    if (baseListing) {
        const std::string* first = &names[0];
        if (!std::binary_search(baseListing->names.begin(), baseListing->names.end(), names[0])) {
            auto it = baseListing->byFolded.find(FoldUtf8(names[0]));
            first = it == baseListing->byFolded.end() ? nullptr : &it->second;
        }
        if (first == nullptr) {
            lookup.folderExists = names.size() == 1;
            for (const std::string& name : names) AppendBelow(current, name);
            lookup.host = std::move(current);
            return;
        }
        AppendBelow(current, *first);
        std::string whole = current;
        for (size_t k = 1; k < names.size(); ++k) AppendBelow(whole, names[k]);
        if (lstat(whole.c_str(), &lookup.st) == 0) {
            lookup.host = std::move(whole);
            lookup.exists = lookup.folderExists = true;
            return;
        }
        i = 1;
    } else {
        for (const std::string& name : names) AppendBelow(current, name);
        // Everything there as named, or below a folder that cannot be listed.
        if (lstat(current.c_str(), &lookup.st) == 0) {
            lookup.host = std::move(current);
            lookup.exists = lookup.folderExists = true;
            return;
        }
        current = base;
    }
    for (; i < names.size(); ++i) {
        const std::shared_ptr<const Listing> listing = ListingCache::Get().Find(current);
        if (!listing) {
            // Not a folder we can list: only the exact name can be had.
            struct stat st {};
            folderReadable = false;
            const std::string candidate = JoinBelow(current, names[i]);
            if (lstat(candidate.c_str(), &st) != 0) break;
            current = candidate;
            continue;
        }
        folderReadable = true;
        if (std::binary_search(listing->names.begin(), listing->names.end(), names[i])) {
            current = JoinBelow(current, names[i]);
            continue;
        }
        auto it = listing->byFolded.find(FoldUtf8(names[i]));
        if (it == listing->byFolded.end()) break;
        current = JoinBelow(current, it->second);
    }
    if (i == names.size()) {
        lookup.exists = lstat(current.c_str(), &lookup.st) == 0;
        lookup.folderExists = true;
    } else {
        lookup.folderExists = i + 1 == names.size() && folderReadable;
        for (; i < names.size(); ++i) current = JoinBelow(current, names[i]);
    }
    lookup.host = std::move(current);
}

// The host folder an internal path is taken below, and its components there; no file is looked at.
bool MapToBase(LPCSTR windowsPath, std::string& base, Components& parts, Area& area, std::string* fullPath = nullptr)
{
    if (windowsPath == nullptr || windowsPath[0] == '\0') return false;
    const std::shared_ptr<const Folders> folders = State().Get();
    WinPath full;
    if (!FullPathAgainst(windowsPath, folders->currentPath, full) || full.unc) return false;
    if (fullPath) *fullPath = full.ToString();

    parts = std::move(full.parts);
    area = Area::Host;
    const char drive = FoldAscii(full.root[0]);
    if (drive == 'z') {
        base = "/";
        const WinPath& dataPath = folders->dataPath;
        if (!dataPath.root.empty() && parts.size() >= dataPath.parts.size()) {
            bool inside = true;
            for (size_t i = 0; i < dataPath.parts.size() && inside; ++i) {
                inside = EqualNoCase(parts[i], dataPath.parts[i]);
            }
            if (inside) {
                // The data folder's "save" subfolder, in any case, is the save folder. Names below
                // the data folder are resolved from it, which saves looking at its ancestors.
                const auto below = parts.begin() + static_cast<std::ptrdiff_t>(dataPath.parts.size());
                if (parts.size() > dataPath.parts.size() && EqualNoCase(*below, "save")) {
                    base = folders->save;
                    parts.erase(parts.begin(), below + 1);
                    area = Area::Save;
                } else {
                    base = folders->data;
                    parts.erase(parts.begin(), below);
                }
            }
        }
        return true;
    }
    if (drive == FoldAscii(kCdRomDrive) && !folders->cdrom.empty()) {
        base = folders->cdrom;
        area = Area::CdRom;
        return true;
    }
    return false;
}

// The one conversion from an internal path to a host path.
bool MapToHost(LPCSTR windowsPath, HostLookup& lookup, Area* area, std::string* fullPath = nullptr)
{
    std::string base;
    Components parts;
    Area where = Area::Host;
    std::vector<std::string> names;
    if (!MapToBase(windowsPath, base, parts, where, fullPath) || !HostNames(parts, names)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    ResolveBelow(base, names, lookup);
    lookup.mappedRoot = where != Area::Host && names.empty();
    if (area) *area = where;
    return true;
}

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    default: return ERROR_PATH_NOT_FOUND;
    }
}

}  // namespace

DWORD CopyToWin32Buffer(const std::string& text, DWORD bufferLength, LPSTR buffer)
{
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (buffer == nullptr || bufferLength < needed) return needed;
    std::memcpy(buffer, text.c_str(), needed);
    return needed - 1;
}

std::string GetKnownFolder(KnownFolder folder)
{
    auto home = [] {
        std::string h = EnvironmentFolder("HOME");
        if (!h.empty()) return h;
        passwd entry{};
        passwd* result = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
            result->pw_dir[0] == '/') {
            return NormalizeHost(result->pw_dir);
        }
        return std::string("/");
    };
    auto orHome = [&](const char* variable, const char* below) {
        std::string v = EnvironmentFolder(variable);
        return v.empty() ? NormalizeHost(home() + "/" + below) : v;
    };
    switch (folder) {
    case KnownFolder::Home: return home();
    case KnownFolder::Desktop: return orHome("XDG_DESKTOP_DIR", "Desktop");
    case KnownFolder::Documents: return orHome("XDG_DOCUMENTS_DIR", "Documents");
    case KnownFolder::Config: return orHome("XDG_CONFIG_HOME", ".config");
    case KnownFolder::Data: return orHome("XDG_DATA_HOME", ".local/share");
    case KnownFolder::Temp: {
        std::string t = EnvironmentFolder("TMPDIR");
        return t.empty() ? std::string("/tmp") : t;
    }
    case KnownFolder::ProgramFiles: return "/opt";
    }
    return "/";
}

std::string DefaultSaveFolder(const std::string& dataHostPath)
{
    std::string game = BaseName(NormalizeHost(dataHostPath));
    if (game.empty()) game = "root";  // the data folder is "/"
    return NormalizeHost(GetKnownFolder(KnownFolder::Data) + "/zantorie/" + game + "/save");
}

std::string GetDataFolder() { return State().Get()->data; }

std::string GetSaveFolder() { return State().Get()->save; }

std::string GetCdRomFolder() { return State().Get()->cdrom; }

bool HasCdRomDrive() { return !State().Get()->cdrom.empty(); }

std::string GetDataFolderWindowsPath() { return State().Get()->dataWindows; }

void SetDataFolder(const std::string& hostPath)
{
    const std::string data = NormalizeHost(hostPath);
    State().Update([&](Folders& f, bool& saveExplicit) {
        f.data = data;
        if (!saveExplicit) f.save = DefaultSaveFolder(data);
        f.Refresh();
        f.currentDirectory = f.dataWindows;
    });
}

void SetSaveFolder(const std::string& hostPath)
{
    const bool explicitFolder = !hostPath.empty();
    const std::string save = explicitFolder ? NormalizeHost(hostPath) : std::string();
    State().Update([&](Folders& f, bool& saveExplicit) {
        saveExplicit = explicitFolder;
        f.save = explicitFolder ? save : DefaultSaveFolder(f.data);
    });
}

void SetCdRomFolder(const std::string& hostPath)
{
    const std::string cdrom = hostPath.empty() ? std::string() : NormalizeHost(hostPath);
    State().Update([&](Folders& f, bool&) { f.cdrom = cdrom; });
}

bool ToHostPath(LPCSTR windowsPath, std::string& hostPath)
{
    HostLookup lookup;
    if (!MapToHost(windowsPath, lookup, nullptr)) return false;
    hostPath = std::move(lookup.host);
    return true;
}

bool LookUpHostPath(LPCSTR windowsPath, HostLookup& lookup, std::string* fullPath)
{
    return MapToHost(windowsPath, lookup, nullptr, fullPath);
}

bool ToExactHostPath(LPCSTR windowsPath, std::string& hostPath)
{
    std::string base;
    Components parts;
    Area area = Area::Host;
    std::vector<std::string> names;
    if (!MapToBase(windowsPath, base, parts, area) || !HostNames(parts, names)) return false;
    for (const std::string& name : names) AppendBelow(base, name);
    hostPath = std::move(base);
    return true;
}

bool ToHostPathForWrite(LPCSTR windowsPath, std::string& hostPath)
{
    Area area = Area::Host;
    HostLookup lookup;
    if (!MapToHost(windowsPath, lookup, &area)) return false;
    if (area == Area::Save && !lookup.folderExists) {
        EnsureSaveFolder();
        if (!MapToHost(windowsPath, lookup, &area)) return false;  // the save folder is new: look again
    }
    hostPath = std::move(lookup.host);
    return true;
}

bool FromHostPath(const std::string& hostPath, std::string& windowsPath)
{
    const std::string host = NormalizeHost(hostPath);
    const std::shared_ptr<const Folders> folders = State().Get();
    Components rest;
    std::string prefix;
    if (HostRelative(host, folders->save, rest)) {
        if (!HostToDriveZ(folders->data, prefix)) return false;
        if (prefix.back() != '\\') prefix += "\\";
        prefix += "save";
    } else if (!folders->cdrom.empty() && HostRelative(host, folders->cdrom, rest)) {
        prefix = std::string(1, kCdRomDrive) + ":";
        if (rest.empty()) prefix += "\\";
    } else {
        return HostToDriveZ(host, windowsPath);
    }
    std::string result = prefix;
    for (const std::string& part : rest) {
        std::string converted;
        if (!Utf8ToCodePage(part, converted)) return false;
        result += "\\" + converted;
    }
    windowsPath = std::move(result);
    return true;
}

bool GetFullWindowsPath(LPCSTR path, std::string& fullPath)
{
    if (path == nullptr) return false;
    WinPath full;
    if (!FullPathAgainst(path, State().Get()->currentPath, full)) return false;
    fullPath = full.ToString();
    return true;
}

size_t LastPathSeparator(const std::string& path)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsCodePageLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (IsSeparator(path[i])) {
            last = i;
        }
    }
    return last;
}

bool EnsureSaveFolder()
{
    const std::string save = GetSaveFolder();
    struct stat st {};
    if (stat(save.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    std::string path;
    for (const std::string& part : SplitHost(save)) {
        path += "/" + part;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    ForgetFolderListing(save);
    return stat(save.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPathInsideFolder(const std::string& fullPath, const std::string& folder)
{
    WinPath path, root;
    return ParseAbsolute(fullPath, path) && ParseAbsolute(folder, root) && IsInside(path, root);
}

bool ConfineGameDataPath(LPCSTR path, std::string& fullPath, bool* onCdRom)
{
    if (path == nullptr) return false;
    const std::shared_ptr<const Folders> folders = State().Get();
    WinPath full;
    if (!FullPathAgainst(path, folders->currentPath, full)) return false;
    fullPath = full.ToString();
    const bool cd = !folders->cdrom.empty() && !full.unc && FoldAscii(full.root[0]) == FoldAscii(kCdRomDrive);
    if (onCdRom) *onCdRom = cd;
    return cd || IsInside(full, folders->dataPath);
}

void SetListingClock(std::int64_t (*nowNanoseconds)())
{
    g_ListingClock.store(nowNanoseconds ? nowNanoseconds : &RealNanoseconds);
}

void ForgetFolderListing(const std::string& hostEntryPath)
{
    const std::string entry = NormalizeHost(hostEntryPath);
    ListingCache::Get().Forget(HostParent(entry));
    ListingCache::Get().Forget(entry);
}

bool ListHostFolder(const std::string& hostFolder, std::vector<std::string>& names)
{
    const std::shared_ptr<const Listing> listing = ListingCache::Get().Find(NormalizeHost(hostFolder));
    if (!listing) return false;
    names = listing->names;
    return true;
}

}  // namespace platform

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer)
{
    return platform::CopyToWin32Buffer(platform::State().Get()->currentDirectory, bufferLength, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    std::string full;
    std::string host;
    if (!platform::GetFullWindowsPath(path, full) || !platform::ToHostPath(full.c_str(), host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    platform::WinPath folded;
    platform::ParseAbsolute(full, folded);
    folded.trailingSeparator = false;
    const std::string current = folded.ToString();
    platform::State().Update([&](platform::Folders& f, bool&) { f.currentDirectory = current; });
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    std::string full;
    if (fileName == nullptr || fileName[0] == '\0' || !platform::GetFullWindowsPath(fileName, full)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD result = platform::CopyToWin32Buffer(full, bufferLength, buffer);
    if (filePart != nullptr && result < bufferLength) {
        // The last component, unless the path ends in a separator (a folder) or is a root.
        *filePart = nullptr;
        const size_t last = platform::LastPathSeparator(full);
        if (last != std::string::npos && last + 1 < full.size()) *filePart = buffer + last + 1;
    }
    return result;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string host;
    if (!platform::ToHostPathForWrite(path, host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(host.c_str(), 0777) != 0) {
        SetLastError(platform::ErrorFromErrno(errno));
        return FALSE;
    }
    platform::ForgetFolderListing(host);
    return TRUE;
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    std::string windows;
    if (!platform::FromHostPath(platform::GetKnownFolder(platform::KnownFolder::Temp), windows)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (windows.back() != '\\') windows += '\\';
    return platform::CopyToWin32Buffer(windows, bufferLength, buffer);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    std::string windows;
    if (!platform::FromHostPath(platform::GetKnownFolder(platform::KnownFolder::Config) + "/zantorie", windows)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return platform::CopyToWin32Buffer(windows, size, buffer);
}
