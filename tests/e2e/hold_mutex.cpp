// Test helper: holds the named mutex given as argument 1 until its standard input closes, so that a
// test can play an instance that is already running. Prints "held" once it owns the mutex.
#include <cstdio>
#include <string>

#include "platform/kernel/handle.h"
#include "platform/kernel/mutex.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[1]);
    if (mutex == nullptr) return 1;
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(mutex);
    return 0;
}
