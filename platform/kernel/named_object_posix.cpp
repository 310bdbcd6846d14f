/*
 * Provides the file side of named objects: a private folder, file names made from object names,
 * and flock used both as a guard and as a sign of presence. A caller holds a CreationGuard, joins
 * with JoinPresence and keeps that file open; to leave, it takes a guard again, asks
 * IsLastPresent, removes the files if so, and closes. Lock files are opened through OpenLockFile,
 * and closing a descriptor is what gives its lock up.
 */
#include "platform/kernel/named_object_posix.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::named {
namespace {

// A peer holds the guard only for a few system calls; one stalled longer than this is not waited for.
constexpr int kGuardTimeoutMs = 5000;
// Bounds the file name length; the prefix is only for reading, and the hash tells names apart.
constexpr std::size_t kReadablePrefixLength = 32;

bool IsPrivateFolder(const std::string& path)
{
    struct stat st{};
    // lstat makes a symbolic link fail the folder test. Any group or other permission is refused:
    // 0750 & 077 leaves 050.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path)
{
    // An existing folder is accepted here, so its owner and mode still have to be checked.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(path);
}

std::string ChooseFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        std::string path = std::string(runtime) + "/zantorie";
        if (MakePrivateFolder(path)) return path;
    }
    std::string path = "/tmp/zantorie-" + std::to_string(static_cast<unsigned long>(geteuid()));
    if (MakePrivateFolder(path)) return path;
    return std::string();
}

// Each step can be undone, so different inputs give different results.
std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

void AppendHex(std::string& out, std::uint64_t value)
{
    static const char digits[] = "0123456789abcdef";
    // Always 16 digits, leading zeros included: 255 ends in "ff" after fourteen zeros.
    for (int shift = 60; shift >= 0; shift -= 4) out.push_back(digits[(value >> shift) & 15]);
}

}  // namespace

const std::string& RuntimeFolder()
{
    // Chosen once per process: every party of a run must agree on it.
    static const std::string folder = ChooseFolder();
    return folder;
}

// "a/b" and "a:b" both start "a_b-" and differ in the 32 hex digits after it. Processes meet
// through this file name, so all of them must compute it alike.
std::string EncodeName(const std::string& name, const char* suffix)
{
    std::string out;
    for (std::size_t i = 0; i < name.size() && i < kReadablePrefixLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out.push_back(safe ? static_cast<char>(c) : '_');
    }
    // Two independent 64-bit hashes of every byte and of the length.
    std::uint64_t a = 0xcbf29ce484222325ULL;
    std::uint64_t b = 0x84222325cbf29ce4ULL ^ name.size();
    for (unsigned char c : name) {
        a = (a ^ c) * 0x100000001b3ULL;
        b = Mix(b + c + 0x9e3779b97f4a7c15ULL);
    }
    out.push_back('-');
    AppendHex(out, Mix(a ^ name.size()));
    AppendHex(out, b);
    out += suffix;
    return out;
}

int OpenLockFile(const std::string& fileName)
{
    const std::string& folder = RuntimeFolder();
    if (folder.empty()) return -1;
    const std::string path = folder + "/" + fileName;
    // O_CLOEXEC matters for the locks: a program started by exec would otherwise inherit the
    // descriptor and keep its flock alive.
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return -1;
    struct stat st{};
    // Tests the opened file rather than its path, which could be replaced in between.
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(file);
        return -1;
    }
    return file;
}

void RemoveLockFile(const std::string& fileName)
{
    const std::string& folder = RuntimeFolder();
    if (!folder.empty()) unlink((folder + "/" + fileName).c_str());
}

CreationGuard::CreationGuard()
{
    const int file = OpenLockFile("guard.lock");
    if (file < 0) return;
    // Up to 5000 sleeps of at least a millisecond each; an interrupted try counts as one more
    // round.
    for (int waited = 0;; ++waited) {
        if (flock(file, LOCK_EX | LOCK_NB) == 0) {
            m_File = file;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kGuardTimeoutMs) break;
        timespec millisecond{0, 1000000L};
        nanosleep(&millisecond, nullptr);
    }
    close(file);
}

CreationGuard::~CreationGuard()
{
    if (m_File >= 0) close(m_File);
}

int JoinPresence(const std::string& fileName, bool& othersPresent)
{
    const int file = OpenLockFile(fileName);
    if (file < 0) return -1;
    // Nobody else holds a shared lock exactly when an exclusive one can be had. Under the guard nobody
    // else takes it exclusively, so turning it into a shared lock cannot be raced.
    othersPresent = flock(file, LOCK_EX | LOCK_NB) != 0;
    if (flock(file, LOCK_SH | LOCK_NB) != 0) {
        close(file);
        return -1;
    }
    return file;
}

// Trying to turn the shared lock into an exclusive one can lose the shared lock when it fails, so
// ask only when about to close.
bool IsLastPresent(int presenceFile) { return flock(presenceFile, LOCK_EX | LOCK_NB) == 0; }

}  // namespace platform::named
