/*
 * Carries out the Win32 file calls on POSIX descriptors. CreateFileA turns a Windows path into a
 * host path, opens a regular file and wraps its descriptor, with the granted access, in a
 * FileObject behind a handle. The calls that take a handle look that object up, check the access
 * where it matters, and share the descriptor's own file position. Calls that take paths translate
 * them in the same way and, after adding, removing or renaming an entry, have the cached folder
 * listing forgotten so that later lookups see the change. Failures are reported through the last
 * error, with errno values translated by one shared table.
 */
#include "platform/kernel/file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file_posix.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"

namespace platform {
namespace {

// An open file. The descriptor is closed when the last holder lets go, so a read still running on
// another thread never sees it reused.
class FileObject final : public KernelObject {
public:
    // Takes over the descriptor; from here on the destructor closes it.
    FileObject(int fd, bool canRead, bool canWrite) : m_Fd(fd), m_CanRead(canRead), m_CanWrite(canWrite) {}
    ~FileObject() override { close(m_Fd); }

    const int m_Fd;
    // Access is checked against these flags, not left to the host, so a refused read or write
    // gives ERROR_ACCESS_DENIED rather than the ERROR_INVALID_HANDLE that EBADF maps to.
    const bool m_CanRead;
    const bool m_CanWrite;
};

std::shared_ptr<FileObject> LookupFile(HANDLE handle)
{
    // The returned reference keeps the descriptor open for the whole call, even if another thread
    // closes the handle meanwhile.
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

bool IsCreating(DWORD disposition)
{
    // These dispositions may make a file, so their path is resolved for writing. OPEN_EXISTING and
    // TRUNCATE_EXISTING need a file that is already there.
    return disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
}

// The parent folder of a host path is made durable after a rename or creation within it.
void SyncParentFolder(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    // "/data/save/a.dat" gives "/data/save"; "/a.dat" and a name without a slash give "/".
    const std::string parent = (slash == std::string::npos || slash == 0) ? std::string("/") : host.substr(0, slash);
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported: the rename itself has already succeeded.
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

DWORD FileErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    // A path component that is not a folder, or a loop of links, is a fault of the path rather
    // than of the file.
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    // A used-up quota and a file grown past the size limit are reported like a full disk.
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // Codes without an entry come out as ERROR_ACCESS_DENIED, among them EXDEV from a rename
    // across file systems.
    default: return ERROR_ACCESS_DENIED;
    }
}

void FileTimeFromTimespec(const timespec& t, FILETIME& fileTime)
{
    // 1601-01-01 to 1970-01-01 in 100-nanosecond intervals.
    constexpr std::int64_t kEpochDifference = 116444736000000000;
    // One second is 10000000 ticks and one tick is 100 nanoseconds. A time of 1 second and 250
    // nanoseconds gives 10000000 + 2 + 116444736000000000 = 116444736010000002; the odd 50
    // nanoseconds are cut off.
    std::int64_t ticks = static_cast<std::int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100 + kEpochDifference;
    // Times before 1601 cannot be expressed and become 0.
    if (ticks < 0) ticks = 0;
    fileTime.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFF);
    fileTime.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
}

}  // namespace platform

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    using namespace platform;
    // The dispositions are consecutive numbers from CREATE_NEW to TRUNCATE_EXISTING, so one range
    // test rejects unknown values. The share mode, security attributes and template file are
    // ignored.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool canRead = (desiredAccess & GENERIC_READ) != 0;
    const bool canWrite = (desiredAccess & GENERIC_WRITE) != 0;
    // Truncating changes the file, so it needs write access; this is refused before the host is
    // touched.
    if (creationDisposition == TRUNCATE_EXISTING && !canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string host;
    const bool creating = IsCreating(creationDisposition);
    // For a creating call the last part of the path need not exist yet, hence the separate
    // translation.
    if (!(creating ? ToHostPathForWrite(fileName, host) : ToHostPath(fileName, host))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // O_NONBLOCK: opening a pipe must not wait
    // A call that asks for neither access still opens read-only, so sizes and times can be
    // queried, but m_CanRead stays false and ReadFile refuses it.
    flags |= canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // Without O_EXCL an existing file is emptied and kept, not replaced by a new one.
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
    }
    // With O_DSYNC a write returns once its data has reached the device.
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;

    // Stays false for CREATE_NEW, where O_EXCL rules out an existing file, and for the two
    // dispositions that need one, so those report plain success at the end.
    bool existed = false;
    if (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS) {
        struct stat before {};
        // open does not tell whether it made the file, so this is found out beforehand. A failing
        // stat counts as not existing, and open then reports the real error.
        existed = stat(host.c_str(), &before) == 0;
        if (existed && !S_ISREG(before.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    } else if (creationDisposition == TRUNCATE_EXISTING) {
        // Never truncate something that turns out not to be a regular file.
        struct stat before {};
        if (stat(host.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }

    int fd;
    do {
        // An open interrupted by a signal is simply tried again.
        fd = open(host.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, before another call can change errno.
        const int error = errno;
        SetLastError(FileErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // The host opens a folder for reading without complaint, so OPEN_EXISTING on a folder or a
    // device is turned away here. The test is on the descriptor, so it concerns the very file that
    // was opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking mode was wanted for the open alone; the other status flags are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // This and the next line are hints to the host's read-ahead; their result does not matter.
    if (flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (flagsAndAttributes & FILE_FLAG_RANDOM_ACCESS) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    // A cached listing of the folder would not show the new file.
    if (creating && !existed) ForgetFolderListing(host);

    // The FileObject owns the descriptor now, so the failure branch below must not close it a
    // second time.
    HANDLE handle = InsertHandle(std::make_shared<FileObject>(fd, canRead, canWrite));
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    // The handle is valid in both cases; ERROR_ALREADY_EXISTS tells the caller that the file was
    // there before.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    // Cleared first, so calls refused below report 0 bytes.
    if (bytesRead) *bytesRead = 0;
    const auto file = platform::LookupFile(handle);
    if (!file) return FALSE;
    // Asynchronous transfers are not supported. A null buffer is accepted for a transfer of 0
    // bytes.
    if (overlapped != nullptr || (buffer == nullptr && bytesToRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->m_CanRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* out = static_cast<char*>(buffer);
    DWORD done = 0;
    // The host may return less than asked, so reading goes on until the request is filled or the
    // file ends. With 100 bytes left and 4096 asked for, the first read gives 100, the next gives
    // 0, and the call succeeds with 100.
    while (done < bytesToRead) {
        const ssize_t n = read(file->m_Fd, out + done, bytesToRead - done);
        if (n < 0) {
            // Nothing was transferred by the interrupted call, so the same range is asked for
            // again.
            if (errno == EINTR) continue;
            const int error = errno;
            // Bytes read before the error are still reported, since the file position has moved
            // past them.
            if (bytesRead) *bytesRead = done;
            SetLastError(platform::FileErrorFromErrno(error));
            return FALSE;
        }
        if (n == 0) break;  // the end of the file
        done += static_cast<DWORD>(n);
    }
    if (bytesRead) *bytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    // The checks and the reporting of partial counts follow ReadFile.
    if (bytesWritten) *bytesWritten = 0;
    const auto file = platform::LookupFile(handle);
    if (!file) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && bytesToWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->m_CanWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* in = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < bytesToWrite) {
        // A short write continues from the first byte not yet taken.
        const ssize_t n = write(file->m_Fd, in + done, bytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            if (bytesWritten) *bytesWritten = done;
            SetLastError(platform::FileErrorFromErrno(error));
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten) *bytesWritten = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod)
{
    const auto file = platform::LookupFile(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    // Without a high half the distance is a signed 32-bit value, so -10 from FILE_END means ten
    // bytes before the end.
    std::int64_t distance = distanceToMove;
    if (distanceToMoveHigh != nullptr) {
        // Both halves go through DWORD so that the low one is not sign-extended over the high one.
        // High -1 with low -16 gives 0xFFFFFFFFFFFFFFF0, which is -16; high 1 with low 0 gives
        // 4294967296.
        distance = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceToMoveHigh)) << 32) |
                                             static_cast<DWORD>(distanceToMove));
    }
    std::int64_t origin = 0;
    switch (moveMethod) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: origin = lseek(file->m_Fd, 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat st {};
        // -1 marks a failed query, as lseek does in the case above; both are caught after the
        // switch.
        origin = fstat(file->m_Fd, &st) == 0 ? st.st_size : -1;
        break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
    }
    if (origin < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const std::int64_t target = origin + distance;
    // Moving to before the start is an error and leaves the position as it was. Moving past the
    // end is allowed and does not make the file longer.
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high half the result must fit the return value, where 0xFFFFFFFF means failure, so
    // 0xFFFFFFFE is the highest position allowed.
    if (distanceToMoveHigh == nullptr && target >= 0xFFFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file->m_Fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    // Written only after the move succeeded, so a failed call leaves the caller's value alone.
    if (distanceToMoveHigh != nullptr) *distanceToMoveHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
    // With a high half, a low half of 0xFFFFFFFF can be a real position; the cleared last error is
    // how a caller tells it from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFF);
}

BOOL SetEndOfFile(HANDLE handle)
{
    const auto file = platform::LookupFile(handle);
    if (!file) return FALSE;
    if (!file->m_CanWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The end is set where the file position stands: bytes behind it are cut off, and a position
    // past the end extends the file with zeros. The position itself does not move.
    const off_t position = lseek(file->m_Fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->m_Fd, position) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD fileSizeHigh)
{
    const auto file = platform::LookupFile(handle);
    if (!file) return INVALID_FILE_SIZE;
    struct stat st {};
    if (fstat(file->m_Fd, &st) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A file of 5368709120 bytes gives 1 here and 1073741824 as the return value.
    if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    // A low half equal to INVALID_FILE_SIZE can be a real size, so success has to be visible in
    // the last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL FlushFileBuffers(HANDLE handle)
{
    const auto file = platform::LookupFile(handle);
    if (!file) return FALSE;
    // Like the Win32 call, flushing needs write access.
    if (!file->m_CanWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (fsync(file->m_Fd) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information)
{
    const auto file = platform::LookupFile(handle);
    if (!file) return FALSE;
    if (information == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st {};
    if (fstat(file->m_Fd, &st) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return FALSE;
    }
    *information = BY_HANDLE_FILE_INFORMATION{};
    // Read-only follows the owner's write bit alone.
    information->dwFileAttributes = (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;
    // st_ctim, the last status change, is used as the creation time, as in the directory search.
    platform::FileTimeFromTimespec(st.st_ctim, information->ftCreationTime);
    platform::FileTimeFromTimespec(st.st_atim, information->ftLastAccessTime);
    platform::FileTimeFromTimespec(st.st_mtim, information->ftLastWriteTime);
    const auto device = static_cast<std::uint64_t>(st.st_dev);
    // Folds both halves of the device number into 32 bits, so the upper half also counts.
    information->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    // The two halves carry the full inode number. Together with the volume number they let a
    // caller recognise one file opened by two names.
    information->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
    information->nFileIndexLow = static_cast<DWORD>(inode & 0xFFFFFFFF);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    std::string host;
    if (!platform::ToHostPath(fileName, host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st {};
    // lstat does not follow links, so a link to a folder is not refused and unlink removes the
    // link itself. If lstat fails, unlink below reports the error.
    if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(host.c_str()) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return FALSE;
    }
    platform::ForgetFolderListing(host);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
    std::string from, to;
    // The source must exist, while the target is resolved as a name that may still have to be
    // made.
    if (!platform::ToHostPath(existingFileName, from) || !platform::ToHostPathForWrite(newFileName, to)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat source {};
    if (lstat(from.c_str(), &source) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return FALSE;
    }
    struct stat target {};
    const bool targetExists = lstat(to.c_str(), &target) == 0;
    // Device and inode together identify a file. Renaming SAVE.DAT to save.dat lands here: the
    // target resolves to the existing SAVE.DAT, and a plain rename onto it would change nothing.
    if (targetExists && target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
        // The target was matched to the source itself, case-insensitively: a change of case
        // only. The new name is taken as given, in the source's folder.
        std::string given;
        const std::string name = newFileName ? newFileName : "";
        const size_t separator = platform::LastPathSeparator(name);
        // Takes the part behind the last separator, or the whole name when there is none.
        const std::string last = separator == std::string::npos ? name : name.substr(separator + 1);
        std::string lastHost;
        // A name ending in a separator has no last part, and one that cannot be converted has no
        // host spelling.
        if (last.empty() || !platform::CodePageToUtf8(last, lastHost)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const size_t slash = to.find_last_of('/');
        // Keeps the resolved folder and replaces only the last part with the spelling the caller
        // gave.
        to = (slash == std::string::npos ? std::string() : to.substr(0, slash)) + "/" + lastHost;
        // The name already has that spelling, so there is nothing to do.
        if (to == from) return TRUE;
    } else if (targetExists && !(flags & MOVEFILE_REPLACE_EXISTING)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    } else if (targetExists && S_ISDIR(target.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);  // a folder is never replaced
        return FALSE;
    }
    // An existing target that got past the checks is replaced in one step, so other processes see
    // either the old file or the new one.
    if (rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno));
        return FALSE;
    }
    // Source and target may lie in different folders, so both listings are dropped.
    platform::ForgetFolderListing(from);
    platform::ForgetFolderListing(to);
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The target folder goes first, so the new name is forced to disk before the removal of
        // the old one.
        platform::SyncParentFolder(to);
        platform::SyncParentFolder(from);
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName)
{
    std::string host;
    if (!platform::ToHostPath(pathName, host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (rmdir(host.c_str()) != 0) {
        const int error = errno;
        // rmdir gives ENOTDIR when the name is a file, for which this call has its own code
        // instead of the table's ERROR_PATH_NOT_FOUND. A folder that still has entries fails with
        // ERROR_DIR_NOT_EMPTY.
        SetLastError(error == ENOTDIR ? ERROR_DIRECTORY : platform::FileErrorFromErrno(error));
        return FALSE;
    }
    platform::ForgetFolderListing(host);
    return TRUE;
}

namespace {
std::atomic<UINT> g_ErrorMode{0};
}

// The exchange stores the new mode and returns the previous one in one step, so two threads cannot
// both get the same previous value.
UINT SetErrorMode(UINT mode) { return g_ErrorMode.exchange(mode); }
