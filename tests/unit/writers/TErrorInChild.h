#pragma once

#include "TKaptorError.h"

#include <csignal>
#include <functional>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The message of the error a save raises, or "" when it raises none; run in this process, or
// in a child whose limits a test changes without touching its own.
class TErrorInChild
{
public:
    static std::string ErrorOf(const std::function<void()>& save)
    {
        try {
            save();
        } catch (const TKaptorError& error) {
            return error.what();
        }
        return "";
    }

#ifndef _WIN32
    // Runs save in a child process after prepare (which changes what the process may do) and
    // gives the message of the error raised there. The child ends by an alarm should the save
    // never end.
    static std::string Run(const std::function<bool()>& prepare, const std::function<void()>& save)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return "pipe failed";
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            alarm(20);
            if (!prepare())
                _exit(3);
            const std::string message = ErrorOf(save);
            const ssize_t ignored = write(fds[1], message.data(), message.size());
            (void)ignored;
            _exit(0);
        }
        close(fds[1]);
        std::string message;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "child failed with status " + std::to_string(status);
        return message;
    }

    // Files may grow to limit bytes; SIGXFSZ is ignored so that a write past the limit fails
    // (EFBIG) rather than killing the process, as in the tool itself.
    static std::string UnderFileSizeLimit(rlim_t limit, const std::function<void()>& save)
    {
        return Run(
            [limit] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit rl{};
                getrlimit(RLIMIT_FSIZE, &rl);
                rl.rlim_cur = limit;
                return setrlimit(RLIMIT_FSIZE, &rl) == 0;
            },
            save);
    }
#endif
};
