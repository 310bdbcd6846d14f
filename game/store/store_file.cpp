/*
 * Reads whole files into strings and replaces files by way of a temporary one. Both readers clear
 * the output, open their own kind of file and share ReadWhole. WriteFileSafely runs WriteAll,
 * flush, close and rename in that order and hands a failed create, write or rename to
 * ReportWriteFailure, whose flag limits the message on stderr to one per run.
 */
#include "game/store/store_file.h"

#include <atomic>
#include <cstdio>

#include "files/disk_file.h"
#include "files/file.h"
#include "platform/kernel/file.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/log.h"
#include "runtime/path.h"

namespace store_file {
namespace {

template <class File>
bool ReadWhole(File& file, std::string& content)
{
    const DWORD size = file.GetSize();
    // INVALID_FILE_SIZE is 0xFFFFFFFF; without this test the next line would ask for almost 4 GiB.
    if (size == INVALID_FILE_SIZE) return false;
    content.assign(size, '\0');
    // An empty file succeeds without a read. A short read fails but leaves content at its full
    // size, so callers must go by the result.
    return size == 0 || file.Read(content.data(), 1, size) == size;
}

bool WriteAll(HANDLE file, const std::string& content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        const std::size_t left = content.size() - written;
        // WriteFile takes a 32-bit count, so large content goes out in pieces of at most 1 GiB:
        // 2.5 GiB is asked for as 1, 1 and 0.5.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD done = 0;
        // A call that succeeds but writes nothing also counts as a failure, or the loop would
        // never end.
        if (!WriteFile(file, content.data() + written, chunk, &done, nullptr) || done == 0) return false;
        written += done;
    }
    return true;
}

// The player hears once per run that saving fails (a read-only or missing folder fails every file
// alike); every failure still goes to the diagnostics.
std::atomic<bool> g_SaveFailureReported{false};

void ReportWriteFailure(const std::string& path, const char* step)
{
    LogDiagnostic("store_file::WriteFileSafely() %s: %s failed", path.c_str(), step);
    if (g_SaveFailureReported.exchange(true)) return;
    std::string folder, name;
    SplitPath(path, folder, name);
    std::string host;
    if (folder.empty() || !platform::ToHostPath(folder.c_str(), host)) host = folder.empty() ? path : folder;
    std::fprintf(stderr, "zantorie: cannot save in %s (%s of %s failed); the game goes on without saving there\n",
                 host.c_str(), step, name.c_str());
}

}  // namespace

bool ReadDiskFile(const std::string& path, std::string& content)
{
    content.clear();
    CDiskFile file;
    if (file.Open(path) != 1) return false;
    return ReadWhole(file, content);
}

bool ReadGameFile(const std::string& path, std::string& content)
{
    content.clear();
    CFile file;
    if (!file.Load(path)) return false;
    return ReadWhole(file, content);
}

bool WriteFileSafely(const std::string& path, const std::string& content)
{
    if (path.empty()) return false;
    std::string folder, name;
    SplitPath(path, folder, name);
    if (!folder.empty()) CreateDirectories(folder);

    const std::string temporary = path + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportWriteFailure(path, "creating the temporary file");
        return false;
    }
    // Flushed before the rename, so that the final name does not come to stand for data still in
    // the cache.
    const bool written = WriteAll(file, content) && FlushFileBuffers(file);
    // Closed whatever the write gave, and before the rename, because the handle was opened without
    // sharing.
    const bool closed = CloseHandle(file);
    const bool moved = written && closed &&
                       MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) {
        ReportWriteFailure(path, !written || !closed ? "writing the temporary file" : "replacing the file");
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool KeepDamagedCopy(const std::string& path, const std::string& content)
{
    // For a.dat this writes a.dat.bad by way of a.dat.bad.tmp.
    return WriteFileSafely(path + ".bad", content);
}

}  // namespace store_file
