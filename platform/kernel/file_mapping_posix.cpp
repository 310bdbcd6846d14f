/*
 * Implements named and private shared-memory blocks on POSIX shared memory, pairing a named block
 * with a presence file that tells whether some process still has it open. Create and open calls
 * look first in the registry of blocks this process has open, and turn to the host, under a
 * creation guard, when the name is not there. Handles and views of one block share a single
 * MappingObject and one user count. When that count reaches zero the block is released, and the
 * last party present removes its name. The registry lock is taken before the creation guard, an
 * order new code has to keep.
 */
#include "platform/kernel/file_mapping.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_object_posix.h"

namespace {

constexpr ULONGLONG kAllocationGranularity = 65536;

class MappingObject;

// The blocks this process has open, by name, and its views. One lock guards both and every count.
struct MappingRegistry {
    std::mutex m_Lock;
    // A second create or open of a name in this process finds its object here, so the name keeps
    // one presence descriptor and one count.
    std::unordered_map<std::string, std::shared_ptr<MappingObject>> m_Open;
    struct View {
        std::shared_ptr<MappingObject> mapping;
        std::size_t length;
    };
    // Keyed by start address, which is what UnmapViewOfFile receives; the stored length is needed
    // for munmap.
    std::map<const void*, View> m_Views;

    static MappingRegistry& Get()
    {
        // Allocated once and not deleted, so a handle closed during static destruction at exit
        // still finds a live registry.
        static MappingRegistry* const registry = new MappingRegistry;
        return *registry;
    }

    void Drop(MappingObject& mapping);  // registry lock held
};

class MappingObject final : public platform::KernelObject {
public:
    MappingObject(std::string name, std::string shmName, std::string presenceFileName, int file, int presence, ULONGLONG size)
        : m_Name(std::move(name)), m_ShmName(std::move(shmName)), m_PresenceFileName(std::move(presenceFileName)),
          m_File(file), m_Presence(presence), m_Size(size)
    {
    }
    ~MappingObject() override { Release(); }

    void OnHandleClosed(bool) override
    {
        // A closed handle gives up one use. Views count as uses too, so a mapped block outlives
        // its last handle.
        MappingRegistry& registry = MappingRegistry::Get();
        std::lock_guard<std::mutex> lock(registry.m_Lock);
        registry.Drop(*this);
    }

    // Gives up the block: the last party present also removes its name.
    void Release()
    {
        // A negative descriptor marks a block already released, so the destructor does nothing
        // after Drop has done the work.
        if (m_File < 0) return;
        close(m_File);
        m_File = -1;
        if (m_Presence >= 0) {
            // The guard stays held until both descriptors are closed, so no process can join
            // between the test for the last party and the removal of the names. If it cannot be
            // had, the names stay behind, and a later OpenNamed that sees nobody present clears
            // them as stale.
            platform::named::CreationGuard guard;
            if (guard.IsHeld() && platform::named::IsLastPresent(m_Presence)) {
                shm_unlink(m_ShmName.c_str());
                platform::named::RemoveLockFile(m_PresenceFileName);
            }
            close(m_Presence);
            m_Presence = -1;
        }
    }

    const std::string m_Name;  // empty for a block of this process alone
    const std::string m_ShmName;
    const std::string m_PresenceFileName;
    int m_File;
    int m_Presence;
    const ULONGLONG m_Size;
    // Starts at 1 for the handle about to be inserted for a new object.
    int m_Users = 1;  // handles and views of this process, guarded by the registry lock
};

void MappingRegistry::Drop(MappingObject& mapping)
{
    // The caller must hold its own reference: erasing the name below may let go of the registry's
    // last one while the object is still in use here.
    if (--mapping.m_Users > 0) return;
    // Private blocks were not entered in m_Open, so there is no name to erase.
    if (!mapping.m_Name.empty()) m_Open.erase(mapping.m_Name);
    mapping.Release();
}

// The block lives in the namespace of its presence files: processes that keep their lock files in
// different runtime folders must never meet under one name, or one that sees nobody present would
// remove the block another is using.
std::string ShmNameFor(const std::string& encoded)
{
    std::uint64_t folder = 0xcbf29ce484222325ULL;
    // Mixes the folder path byte by byte into 64 bits, wrapping on overflow. Two processes with
    // the same folder get the same hash and so the same block name.
    for (unsigned char c : platform::named::RuntimeFolder()) folder = (folder ^ c) * 0x100000001b3ULL;
    // Sixteen hexadecimal digits and the terminating zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(folder));
    return "/zantorie-" + std::to_string(static_cast<unsigned long>(geteuid())) + "-" + hash + "-" + encoded;
}

// A block must be ours and private: another user could have made one under our name first.
bool IsOurs(int file, ULONGLONG& size)
{
    struct stat st{};
    // The mask 077 covers the group and other bits: mode 0600 passes, while 0640 leaves 040 and is
    // refused. The size is written only on success.
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) return false;
    size = static_cast<ULONGLONG>(st.st_size);
    return true;
}

int CreateBlock(const std::string& shmName, ULONGLONG size)
{
    // O_EXCL makes the call fail on an existing name instead of taking over somebody else's block.
    const int file = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return -1;
    // fchmod sets the exact mode whatever the umask took away, which IsOurs relies on in other
    // processes. ftruncate gives the block its size, and the new bytes read as zero.
    if (fchmod(file, 0600) != 0 || ftruncate(file, static_cast<off_t>(size)) != 0) {
        close(file);
        shm_unlink(shmName.c_str());
        return -1;
    }
    return file;
}

HANDLE Insert(std::shared_ptr<MappingObject> mapping, DWORD lastError)
{
    HANDLE handle = platform::InsertHandle(std::move(mapping));
    SetLastError(lastError);
    return handle;
}

// A block of this process alone: made under a unique name that is removed at once.
HANDLE CreateUnnamed(ULONGLONG size)
{
    // The process id separates running processes and the counter separates calls within one, so
    // O_EXCL finds the name free.
    static std::atomic<unsigned> counter{0};
    const std::string shmName = ShmNameFor("private-" + std::to_string(static_cast<long>(getpid())) + "-" +
                                           std::to_string(counter.fetch_add(1)));
    const int file = CreateBlock(shmName, size);
    if (file < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    shm_unlink(shmName.c_str());
    // The empty name keeps the block out of m_Open, and the presence of -1 makes Release close the
    // descriptor without removing names.
    return Insert(std::make_shared<MappingObject>(std::string(), shmName, std::string(), file, -1, size), ERROR_SUCCESS);
}

// Opens (or, when create is set and nobody is present, creates anew) the named block. Registry lock held.
HANDLE OpenNamed(MappingRegistry& registry, const std::string& name, bool create, ULONGLONG size)
{
    // Held to the end of the function, so joining, clearing stale names and creating form one step
    // as seen by other processes.
    platform::named::CreationGuard guard;
    if (!guard.IsHeld()) {
        SetLastError(guard.TimedOut() ? ERROR_TIMEOUT : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string encoded = platform::named::EncodeName(name, "");
    const std::string shmName = ShmNameFor(encoded + ".shm");
    const std::string presenceFileName = encoded + ".shm-open";
    bool othersPresent = false;
    const int presence = platform::named::JoinPresence(presenceFileName, othersPresent);
    if (presence < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto fail = [&](DWORD error) -> HANDLE {
        // The presence file goes only when nobody else is using it, and before the descriptor that
        // marks our own presence is closed.
        if (!othersPresent) platform::named::RemoveLockFile(presenceFileName);
        close(presence);
        SetLastError(error);
        return nullptr;
    };

    int file = -1;
    // Holds the requested size for a new block; for an existing one IsOurs replaces it with the
    // block's own size.
    ULONGLONG actualSize = size;
    if (othersPresent) {
        file = shm_open(shmName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
        // ENOENT is not an error here: the name is missing, and the code below treats that like a
        // block that does not exist.
        if (file < 0 && errno != ENOENT) return fail(ERROR_ACCESS_DENIED);
        if (file >= 0 && !IsOurs(file, actualSize)) {
            close(file);
            return fail(ERROR_ACCESS_DENIED);
        }
    }
    const bool existed = file >= 0;
    if (!existed) {
        if (!create) return fail(ERROR_FILE_NOT_FOUND);
        // Nobody is present: whatever a dead run left under this name is stale.
        shm_unlink(shmName.c_str());
        file = CreateBlock(shmName, size);
        if (file < 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    auto mapping = std::make_shared<MappingObject>(name, shmName, presenceFileName, file, presence, actualSize);
    registry.m_Open.emplace(name, mapping);
    // The last error tells a create call that it got an existing block; an open call reports plain
    // success for the same case.
    return Insert(std::move(mapping), existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name)
{
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // With SEC_COMMIT masked off, 0x08000004 leaves 0x04, which is PAGE_READWRITE, and passes.
    if ((protect & ~SEC_COMMIT) != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A high half of 1 and a low half of 0 give 4294967296 bytes.
    const ULONGLONG size = (static_cast<ULONGLONG>(maximumSizeHigh) << 32) | maximumSizeLow;
    const bool named = name != nullptr && name[0] != '\0';

    MappingRegistry& registry = MappingRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    if (named) {
        auto it = registry.m_Open.find(name);
        if (it != registry.m_Open.end()) {
            // The new handle is a further use of the same object, counted before it is inserted.
            ++it->second->m_Users;
            return Insert(it->second, ERROR_ALREADY_EXISTS);
        }
    }
    // Tested after the registry lookup, so a size of 0 is accepted for a name this process already
    // has open. The upper limit keeps the later cast to off_t from turning negative.
    if (size == 0 || size > static_cast<ULONGLONG>(INT64_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return named ? OpenNamed(registry, name, true, size) : CreateUnnamed(size);
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name)
{
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    MappingRegistry& registry = MappingRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    auto it = registry.m_Open.find(name);
    if (it != registry.m_Open.end()) {
        ++it->second->m_Users;
        return Insert(it->second, ERROR_SUCCESS);
    }
    // The size of 0 is not used: with create false, OpenNamed fails before it would make a block.
    return OpenNamed(registry, name, false, 0);
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto mapping = platform::LookupHandleAs<MappingObject>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const ULONGLONG offset = (static_cast<ULONGLONG>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The offset is tested first, so the subtraction cannot wrap. In a block of 100000 bytes,
    // offset 65536 leaves 34464: a request for 40000 is refused, and one for 0 maps those 34464.
    if (offset >= mapping->m_Size || (bytes != 0 && bytes > mapping->m_Size - offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t length = bytes != 0 ? bytes : static_cast<std::size_t>(mapping->m_Size - offset);
    // FILE_MAP_ALL_ACCESS contains the write bit and gives a writable view; access without that
    // bit gives a read-only one.
    const int protection = (desiredAccess & FILE_MAP_WRITE) != 0 ? PROT_READ | PROT_WRITE : PROT_READ;

    MappingRegistry& registry = MappingRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    // The handle was looked up before the lock was taken, so another thread may have closed the
    // last use and released the block meanwhile.
    if (mapping->m_File < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // MAP_SHARED makes writes through this view visible to the other views and processes.
    void* view = mmap(nullptr, length, protection, MAP_SHARED, mapping->m_File, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The view keeps the block in use until UnmapViewOfFile drops it.
    ++mapping->m_Users;
    registry.m_Views.emplace(view, MappingRegistry::View{mapping, length});
    SetLastError(ERROR_SUCCESS);
    return view;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress)
{
    MappingRegistry& registry = MappingRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    // Only the exact start address of a view is accepted, not an address inside it.
    auto it = registry.m_Views.find(baseAddress);
    if (it == registry.m_Views.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    munmap(const_cast<void*>(baseAddress), it->second.length);
    // Moved out before the erase, which destroys the View; otherwise the object could be gone
    // before Drop uses it.
    std::shared_ptr<MappingObject> mapping = std::move(it->second.mapping);
    registry.m_Views.erase(it);
    registry.Drop(*mapping);
    return TRUE;
}

namespace platform {
ULONGLONG GetFileMappingSize(HANDLE handle)
{
    auto mapping = LookupHandleAs<MappingObject>(handle);
    // The size is const, so it can be read without the registry lock.
    return mapping ? mapping->m_Size : 0;
}
}  // namespace platform
