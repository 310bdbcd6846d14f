// Starting host programs without a shell (posix_spawn, arguments as a vector), for the shell's
// own calls only.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct SpawnRequest {
    std::string program;                 // a path, or a bare name searched in PATH
    std::vector<std::string> arguments;  // argv, argument 0 included
    std::string directory;               // host working directory; empty: the process's
    const std::vector<std::string>* environment = nullptr;  // "NAME=value"; null: the caller's
    bool captureOutput = false;          // standard output into a pipe (RunAndCapture)
    bool discardErrors = false;          // standard error to /dev/null
};

// The child's process id, or -1 with the errno value in error. No descriptor of the caller but
// standard input, output and error reaches the child.
int SpawnProcess(const SpawnRequest& request, int& error, int* outputDescriptor = nullptr);
// Runs the program to its end; its standard output and exit status (-1 when it did not exit
// normally). False when it could not be started.
bool RunAndCapture(const SpawnRequest& request, std::string& output, int& exitStatus);
// Collects the child's exit in the background so that it leaves no zombie.
void ReapInBackground(int pid);
// The first executable regular file of that name in PATH.
bool FindInPath(const std::string& name, std::string& path);

}  // namespace platform
