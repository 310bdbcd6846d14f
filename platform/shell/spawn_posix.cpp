/*
 * Starts child processes with posix_spawn, optionally with standard output in a pipe, and collects
 * their exits. SpawnProcess prepares the descriptors, signals, arguments and environment, then
 * returns the pid and the pipe's read end. A started child still has to be waited for:
 * RunAndCapture does so itself after reading the output, while other callers can pass the pid to
 * ReapInBackground. FindInPath only looks a program up and starts nothing.
 */
#include "platform/shell/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// The pointers borrow the strings' buffers, so the strings must stay alive and unchanged until the
// spawn returns. The closing null marks the end of argv and envp.
std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> p;
    p.reserve(strings.size() + 1);
    for (const std::string& s : strings) p.push_back(const_cast<char*>(s.c_str()));
    p.push_back(nullptr);
    return p;
}

}  // namespace

int SpawnProcess(const SpawnRequest& request, int& error, int* outputDescriptor)
{
    error = 0;
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile; the
    // child's duplicate on standard output does not inherit the flag.
    if (outputDescriptor != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputDescriptor != nullptr) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (request.discardErrors) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!request.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
    // Actions run in the order they were added, so this closing must follow the dup2 that still
    // needs the pipe's write end.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling and an empty mask, whatever this process set.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the two signal sets above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> arguments = request.arguments;
    if (arguments.empty()) arguments.push_back(request.program);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp;
    if (request.environment != nullptr) envp = Pointers(*request.environment);
    char** environment = request.environment != nullptr ? envp.data() : environ;

    pid_t pid = -1;
    const bool bare = request.program.find('/') == std::string::npos;
    const int result = bare ? posix_spawnp(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environment)
                            : posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end open, a reader would never see the end of the output.
    if (outputDescriptor != nullptr) close(pipeEnds[1]);
    // posix_spawn returns the error number instead of setting errno.
    if (result != 0) {
        if (outputDescriptor != nullptr) close(pipeEnds[0]);
        error = result;
        return -1;
    }
    // The read end now belongs to the caller, who must close it.
    if (outputDescriptor != nullptr) *outputDescriptor = pipeEnds[0];
    return pid;
}

bool RunAndCapture(const SpawnRequest& request, std::string& output, int& exitStatus)
{
    output.clear();
    exitStatus = -1;
    int error = 0;
    int descriptor = -1;
    const int pid = SpawnProcess(request, error, request.captureOutput ? &descriptor : nullptr);
    if (pid < 0) return false;
    if (descriptor >= 0) {
        char buffer[4096];
        // The output is drained before the wait, because a child blocked on a full pipe would
        // never exit.
        for (;;) {
            const ssize_t n = read(descriptor, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        close(descriptor);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // The child did start, so the answer is true, with exitStatus still -1.
        if (errno != EINTR) return true;
    }
    if (WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
    return true;
}

void ReapInBackground(int pid)
{
    // The detached thread outlives this call, so it takes the pid by value.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool FindInPath(const std::string& name, std::string& path)
{
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr || name.empty() || name.find('/') != std::string::npos) return false;
    const std::string all = searchPath;
    size_t i = 0;
    // Reaching all.size() lets a trailing empty entry count: "/bin:" is searched as "/bin" and
    // then ".".
    while (i <= all.size()) {
        const size_t end = all.find(':', i);
        std::string folder = all.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (folder.empty()) folder.push_back('.');
        const std::string candidate = folder + "/" + name;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return false;
}

}  // namespace platform
