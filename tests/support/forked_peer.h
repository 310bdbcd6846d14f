// A peer process for tests of objects shared between processes: the body runs in a forked child that
// ends with _exit (no exit-time destructors, no test output), and the two sides talk over pipes.
// Fork before the test makes threads or the objects under test, so that the child starts clean.
#pragma once

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class ForkedPeer {
public:
    template <class Body>
    explicit ForkedPeer(Body body)
    {
        if (pipe(m_ToParent) != 0 || pipe(m_ToChild) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            close(m_ToParent[0]);
            close(m_ToChild[1]);
            _exit(body(*this));
        }
        close(m_ToParent[1]);
        close(m_ToChild[0]);
    }

    ~ForkedPeer()
    {
        if (m_Pid > 0 && !m_Joined) Kill();
        if (m_Pid > 0) {
            close(m_ToParent[0]);
            close(m_ToChild[1]);
        }
    }

    bool Started() const { return m_Pid > 0; }

    // Child side.
    void Signal(char c = 'r') { (void)!write(m_ToParent[1], &c, 1); }
    char Await()
    {
        char c = 0;
        while (read(m_ToChild[0], &c, 1) == -1 && errno == EINTR) {
        }
        return c;
    }

    // Parent side: the child's next signal, 0 when it ended or said nothing within the time-out.
    char AwaitSignal(int timeoutMs = 20000)
    {
        pollfd p{m_ToParent[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return 0;
        char c = 0;
        return read(m_ToParent[0], &c, 1) == 1 ? c : 0;
    }
    void Tell(char c = 'g') { (void)!write(m_ToChild[1], &c, 1); }

    // Ends the child at once, without any clean-up of its own.
    void Kill()
    {
        kill(m_Pid, SIGKILL);
        Join();
    }

    // The child's exit code, or -1 when it did not exit normally.
    int Join()
    {
        if (m_Joined) return m_ExitCode;
        int status = 0;
        while (waitpid(m_Pid, &status, 0) == -1 && errno == EINTR) {
        }
        m_Joined = true;
        m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_ExitCode;
    }

    int Pid() const { return m_Pid; }

    ForkedPeer(const ForkedPeer&) = delete;
    ForkedPeer& operator=(const ForkedPeer&) = delete;

private:
    int m_ToParent[2] = {-1, -1};
    int m_ToChild[2] = {-1, -1};
    int m_Pid = -1;
    bool m_Joined = false;
    int m_ExitCode = -1;
};

}  // namespace testing_support
