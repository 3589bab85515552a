#pragma once
// Runs a piece of code in a child process whose files may not grow beyond a size
// limit, as on a full disk: with SIGXFSZ ignored a write past the limit fails with
// EFBIG instead of ending the process. No root needed.
#include "support/child_process.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace quelvo::test {

// The child runs `step` with the limit in force and reports its Boolean result
// (runInChild); a limit that cannot be set counts as a crash.
inline ChildResult runUnderFileSizeLimit(rlim_t limitBytes, const std::function<bool()>& step)
{
    const ChildResult r = runInChild(
        [limitBytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limitBytes, limitBytes};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&step](std::string&) { return step(); });
    return r == ChildResult::Unprepared ? ChildResult::Crashed : r;
}

}  // namespace quelvo::test
