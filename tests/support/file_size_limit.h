#pragma once
// Runs a piece of code in a child process whose files may not grow beyond a size
// limit, as on a full disk: with SIGXFSZ ignored a write past the limit fails with
// EFBIG instead of ending the process. No root needed.
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvo::test {

enum class ChildResult { True, False, Crashed };

// The child runs `step` with the limit in force and reports its Boolean result
// through its exit status; it leaves through _exit, so nothing of the parent's
// state is torn down twice.
inline ChildResult runUnderFileSizeLimit(rlim_t limitBytes, const std::function<bool()>& step)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(3);
        _exit(step() ? 0 : 1);
    }
    if (pid < 0)
        return ChildResult::Crashed;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return ChildResult::Crashed;
    switch (WEXITSTATUS(status)) {
    case 0: return ChildResult::True;
    case 1: return ChildResult::False;
    default: return ChildResult::Crashed;
    }
}

}  // namespace quelvo::test
