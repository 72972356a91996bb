#pragma once

#include <cerrno>
#include <exception>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a step in a child process that holds no root rights, since root passes every check of a
// folder's or a file's permission bits and a test run as root would prove nothing about them.
// When the tests run as root (as in CI) the child becomes the user and group 65534 ("nobody");
// otherwise it keeps the test's own user. The step must not use gtest's assertions: what it
// throws is handed back to the test, which checks it.
class TUnprivileged
{
public:
    static constexpr uid_t KNobody = 65534;

    // The user and group the step runs as, for the files it is to own.
    static uid_t User() { return geteuid() == 0 ? KNobody : geteuid(); }
    static gid_t Group() { return geteuid() == 0 ? static_cast<gid_t>(KNobody) : getegid(); }

    // Runs step in the child. Gives "" when it returned, the message of what it threw, or a
    // description in angle brackets when the child could not drop root or did not end normally.
    static std::string Run(const std::function<void()>& step)
    {
        int channel[2] = {-1, -1};
        if (pipe(channel) != 0)
            return "<pipe failed>";
        const pid_t child = fork();
        if (child < 0) {
            close(channel[0]);
            close(channel[1]);
            return "<fork failed>";
        }
        if (child == 0) {
            close(channel[0]);
            std::string message;
            int status = 0;
            if (!DropRoot()) {
                message = "<cannot drop root>";
                status = 2;
            } else {
                try {
                    step();
                } catch (const std::exception& error) {
                    message = error.what();
                    status = 1;
                } catch (...) {
                    message = "<unknown exception>";
                    status = 1;
                }
            }
            WriteAll(channel[1], message);
            // No exit handlers: the child shares the test's state and must not tear it down.
            _exit(status);
        }
        close(channel[1]);
        std::string message;
        char buffer[512];
        for (;;) {
            const ssize_t count = read(channel[0], buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            message.append(buffer, static_cast<std::size_t>(count));
        }
        close(channel[0]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status))
            return "<child ended by signal " + std::to_string(WTERMSIG(status)) + ">";
        if (WEXITSTATUS(status) == 0 && !message.empty())
            return "<child returned but wrote " + message + ">";
        return message;
    }

private:
    static bool DropRoot()
    {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(KNobody) != 0 || setuid(KNobody) != 0))
            return false;
        return geteuid() != 0 && getuid() != 0;
    }

    static void WriteAll(int fd, const std::string& text)
    {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t count = write(fd, text.data() + done, text.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            done += static_cast<std::size_t>(count);
        }
    }
};
