/*
 * Keeps a registry in memory as two trees of nodes, one for each hive, with values and subkeys in
 * case-insensitive maps. A key handle is a heap object that shares ownership of its node and is
 * listed in the store's open set. Calls that work on a key take the store's single mutex, turn the
 * handle into node, hive and rights with Resolve, refuse a deleted node, and then act on the maps.
 * Opening and creating share OpenOrCreate, which walks the path one part at a time.
 */
#include "platform/registry/registry.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/folders.h"

namespace {

// ASCII case-insensitive order that leaves double-byte characters alone.
struct NoCaseLess {
    static unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }
    bool operator()(const std::string& a, const std::string& b) const
    {
        const size_t n = std::min(a.size(), b.size());
        // Set while the next byte is the second half of a double-byte character. That byte may lie
        // in the range of A to Z, and folding it would make two different characters equal. One
        // flag serves both strings because they have matched up to here.
        bool trail = false;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char ca = static_cast<unsigned char>(a[i]);
            const unsigned char cb = static_cast<unsigned char>(b[i]);
            const unsigned char fa = trail ? ca : Fold(ca);
            const unsigned char fb = trail ? cb : Fold(cb);
            if (fa != fb) return fa < fb;
            trail = !trail && platform::IsCodePageLeadByte(ca);
        }
        // With an equal common part the shorter name comes first: "Soft" sorts before "Software".
        return a.size() < b.size();
    }
};

struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Node {
    std::string name;
    // Set by RegDeleteKeyA. Open handles keep the node alive after it has left its parent's map,
    // and this flag is how they learn that the key is gone.
    bool deleted = false;
    std::map<std::string, Value, NoCaseLess> values;
    std::map<std::string, std::shared_ptr<Node>, NoCaseLess> children;
};

// The rights that a read-only hive withholds. KEY_READ shares no bit with them, while KEY_WRITE
// contains two: KEY_SET_VALUE and KEY_CREATE_SUB_KEY.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | KEY_DELETE | 0x00040000 /* WRITE_DAC */ |
                                0x00080000 /* WRITE_OWNER */;

}  // namespace

// An open key: the node it names, the rights it was opened with and the hive it belongs to.
struct HKEY__ {
    std::shared_ptr<Node> node;
    // Fixed when the key is opened; later calls check this and not the rights of the key it was
    // opened from.
    REGSAM access = 0;
    bool machine = false;
};

namespace {

// -1 means that no answer is forced and the process's real user decides.
std::atomic<int> g_testMachineWritable{-1};

struct Store {
    // Guards both trees with all their nodes as well as the open set.
    std::mutex mutex;
    std::shared_ptr<Node> currentUser = std::make_shared<Node>();
    std::shared_ptr<Node> localMachine = std::make_shared<Node>();
    // Handles given out and not yet closed. Membership is tested before a handle is dereferenced,
    // so a closed or made-up one is refused without touching its memory.
    std::set<HKEY> open;

    Store()
    {
        auto set = [](const std::shared_ptr<Node>& root, const char* path, const char* name, const std::string& text) {
            std::shared_ptr<Node> node = root;
            std::string part;
            const std::string p = path;
            // Runs one step past the last character so that the final part, which has no backslash
            // after it, is handled like the others.
            for (size_t i = 0; i <= p.size(); ++i) {
                if (i == p.size() || p[i] == '\\') {
                    auto& child = node->children[part];
                    if (!child) {
                        child = std::make_shared<Node>();
                        child->name = part;
                    }
                    node = child;
                    part.clear();
                } else {
                    part += p[i];
                }
            }
            Value& v = node->values[name];
            v.type = REG_SZ;
            v.data.assign(text.begin(), text.end());
            v.data.push_back(0);
        };
        std::string programFiles;
        // If the folder has no internal form the value is still seeded, as an empty string holding
        // just its terminating zero.
        if (!platform::FromHostPath(platform::GetKnownFolder(platform::KnownFolder::ProgramFiles), programFiles)) programFiles.clear();
        set(localMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", programFiles);
        std::string desktop;
        if (!platform::FromHostPath(platform::GetKnownFolder(platform::KnownFolder::Desktop), desktop)) desktop.clear();
        set(currentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop", desktop);
    }
};

// The first call builds and seeds the store; C++ runs the initialisation of a local static once
// even when several threads arrive together.
Store& TheStore()
{
    static Store* store = new Store;  // never destroyed: keys may be closed during exit
    return *store;
}

// The node, hive and rights behind a handle (root pseudo-handles included); false for an unknown
// handle. Called with the store's mutex held.
bool Resolve(Store& store, HKEY key, std::shared_ptr<Node>& node, bool& machine, REGSAM& access)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        machine = key == HKEY_LOCAL_MACHINE;
        node = machine ? store.localMachine : store.currentUser;
        access = KEY_ALL_ACCESS;
        // Worked out afresh on each call, unlike the rights of an opened key. Taking the write
        // rights from KEY_ALL_ACCESS (0x000F003F) leaves 0x00020019, which is KEY_READ.
        if (machine && !platform::IsRegistryMachineWritable()) access &= ~kWriteRights;
        return true;
    }
    if (store.open.count(key) == 0) return false;
    node = key->node;
    machine = key->machine;
    access = key->access;
    return true;
}

// Empty parts are dropped, so leading, doubled and trailing backslashes do no harm: "\A\\B\" gives
// "A" and "B". A null or empty path gives no parts, which OpenOrCreate takes as the key itself.
std::vector<std::string> SplitKeyPath(LPCSTR path)
{
    std::vector<std::string> parts;
    if (path == nullptr) return parts;
    std::string part;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // The second byte of a double-byte character can have the value of a backslash, so both
        // bytes are copied together. A lead byte at the very end is copied alone, or the loop
        // would step over the terminating zero.
        if (platform::IsCodePageLeadByte(c) && path[i + 1] != '\0') {
            part += path[i];
            part += path[++i];
        } else if (c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// Walks from the key's node down the path, adding missing nodes when create is set, and returns a
// new handle even if the path is empty or the key is already open. *result stays null on failure.
LSTATUS OpenOrCreate(HKEY key, LPCSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition)
{
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::shared_ptr<Node> node;
    bool machine = false;
    REGSAM parentAccess = 0;
    if (!Resolve(store, key, node, machine, parentAccess)) return ERROR_INVALID_HANDLE;
    if (node->deleted) return ERROR_KEY_DELETED;
    const bool writable = !machine || platform::IsRegistryMachineWritable();
    // Asking for any write right on a read-only hive fails at once, even where the key exists and
    // nothing would be created.
    if ((access & kWriteRights) != 0 && !writable) return ERROR_ACCESS_DENIED;

    bool created = false;
    for (const std::string& part : SplitKeyPath(subKey)) {
        auto it = node->children.find(part);
        if (it == node->children.end()) {
            if (!create) return ERROR_FILE_NOT_FOUND;
            if (!writable || (parentAccess & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
            auto child = std::make_shared<Node>();
            child->name = part;
            it = node->children.emplace(part, child).first;
            // One new part is enough to report REG_CREATED_NEW_KEY for the whole path.
            created = true;
        }
        node = it->second;
        parentAccess = KEY_ALL_ACCESS;  // rights below the first level are the caller's own
    }
    HKEY handle = new HKEY__{node, access, machine};
    store.open.insert(handle);
    *result = handle;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

std::string ValueName(LPCSTR name) { return name ? std::string(name) : std::string(); }

}  // namespace

namespace platform {

bool IsRegistryMachineWritable()
{
    const int forced = g_testMachineWritable.load(std::memory_order_relaxed);
    // Zero is a forced "no", so only negative values fall through to the real check.
    if (forced >= 0) return forced != 0;
    return geteuid() == 0;
}

// Reduced to three states: -7 is stored as -1 and 5 as 1.
void SetTestRegistryMachineWritable(int writable) { g_testMachineWritable.store(writable < 0 ? -1 : (writable ? 1 : 0)); }

}  // namespace platform

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, const SECURITY_ATTRIBUTES*,
                        PHKEY result, LPDWORD disposition)
{
    return OpenOrCreate(key, subKey, access, true, result, disposition);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return OpenOrCreate(key, subKey, access, false, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key)
{
    // The two hives are constants that never enter the open set, so closing them succeeds and does
    // nothing.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Taken off the list before it is freed, so closing it again finds nothing and fails. The node
    // itself lives on in its parent's map or in other handles.
    if (store.open.erase(key) == 0) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // Null data with size 0 is accepted and stores an empty value.
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::shared_ptr<Node> node;
    bool machine = false;
    REGSAM access = 0;
    if (!Resolve(store, key, node, machine, access)) return ERROR_INVALID_HANDLE;
    if (node->deleted) return ERROR_KEY_DELETED;
    if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // Creates the value if it is missing, so it has to come after the rights check: a refused call
    // must not leave an empty value behind. An existing value loses its old type and data, and the
    // bytes are kept as given, with no zero added to strings.
    Value& v = node->values[ValueName(name)];
    v.type = type;
    v.data.assign(data, data + size);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::shared_ptr<Node> node;
    bool machine = false;
    REGSAM access = 0;
    if (!Resolve(store, key, node, machine, access)) return ERROR_INVALID_HANDLE;
    if (node->deleted) return ERROR_KEY_DELETED;
    if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    const auto it = node->values.find(ValueName(name));
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    if (type) *type = v.type;
    const DWORD needed = static_cast<DWORD>(v.data.size());
    if (data != nullptr) {
        // With 5 bytes stored and room for 3, the caller gets ERROR_MORE_DATA and a size of 5 and
        // the buffer is left untouched; the type has already been reported.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (needed) std::memcpy(data, v.data.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name)
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::shared_ptr<Node> node;
    bool machine = false;
    REGSAM access = 0;
    if (!Resolve(store, key, node, machine, access)) return ERROR_INVALID_HANDLE;
    if (node->deleted) return ERROR_KEY_DELETED;
    if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return node->values.erase(ValueName(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    const std::vector<std::string> parts = SplitKeyPath(subKey);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;  // never the key itself, nor a hive
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::shared_ptr<Node> node;
    bool machine = false;
    REGSAM access = 0;
    if (!Resolve(store, key, node, machine, access)) return ERROR_INVALID_HANDLE;
    if (node->deleted) return ERROR_KEY_DELETED;
    // Stops one part short, at the parent: for "A\B\C" it walks A and B, and C is then looked up
    // among B's children, since removal needs the parent's map.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto it = node->children.find(parts[i]);
        if (it == node->children.end()) return ERROR_FILE_NOT_FOUND;
        node = it->second;
    }
    const auto it = node->children.find(parts.back());
    if (it == node->children.end()) return ERROR_FILE_NOT_FOUND;
    if (machine && !platform::IsRegistryMachineWritable()) return ERROR_ACCESS_DENIED;
    if (!it->second->children.empty()) return ERROR_ACCESS_DENIED;
    // Marked before the erase, which ends the iterator's validity and may free the node.
    it->second->deleted = true;  // handles still open on it now fail
    node->children.erase(it);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                      FILETIME*)
{
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::shared_ptr<Node> node;
    bool machine = false;
    REGSAM access = 0;
    if (!Resolve(store, key, node, machine, access)) return ERROR_INVALID_HANDLE;
    if (node->deleted) return ERROR_KEY_DELETED;
    if ((access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
    if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->children.begin();
    // The index is a position in the sorted map, not a lasting id: deleting a subkey moves the
    // later ones down by one, so a caller that deletes while counting up would skip some.
    std::advance(it, index);
    const std::string& childName = it->second->name;
    // The terminating zero needs room too: "Run" takes a buffer of 4 and reports a length of 3. If
    // the buffer is too small, *nameSize is left as it was.
    if (childName.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::memcpy(name, childName.c_str(), childName.size() + 1);
    *nameSize = static_cast<DWORD>(childName.size());
    // Key classes are not stored, so the class is reported as an empty string.
    if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = '\0';
    if (classSize != nullptr) *classSize = 0;
    return ERROR_SUCCESS;
}
