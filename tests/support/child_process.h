#pragma once
// Runs a piece of code in a child process set up apart from the test (a limit, a
// user, a mount namespace of its own), so nothing of that set-up reaches the test
// process. The child reports its Boolean result through its exit status and may
// hand back a text (what it saw) for the test's messages; it leaves through _exit,
// so nothing of the parent's state is torn down twice.
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvo::test {

// Unprepared: the set-up could not be made here (no privilege for it).
enum class ChildResult { True, False, Crashed, Unprepared };

// For the tests' messages.
inline void PrintTo(ChildResult r, std::ostream* os)
{
    static const char* const kNombres[] = {"True", "False", "Crashed", "Unprepared"};
    *os << kNombres[static_cast<int>(r)];
}

// User and group nobody, the other user of the tests.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// A `prepare` step: the child becomes user nobody (group nogroup, no other
// groups). False when the test does not run as root, which alone may do so.
inline bool becomeNobody()
{
    return geteuid() == 0 && setgroups(0, nullptr) == 0 && setgid(kNoGroup) == 0 && setuid(kNobody) == 0;
}

// Writes all of `texto` to a file of /proc; false otherwise.
inline bool EscribirEnProc(const char* ruta, const std::string& texto)
{
    const int fd = open(ruta, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool escrito = write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    close(fd);
    return escrito;
}

// A `prepare` step: gives the child a mount namespace of its own: root's, or
// for any other user one inside a user namespace of his own (where the system
// allows those), in which he is root over what he owns and may mount a memory
// file system. False where neither can be had here.
inline bool MontajesPropios()
{
    if (geteuid() == 0)
        return unshare(CLONE_NEWNS) == 0;
    const std::string uid = std::to_string(geteuid());
    const std::string gid = std::to_string(getegid());
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && EscribirEnProc("/proc/self/setgroups", "deny") &&
           EscribirEnProc("/proc/self/uid_map", "0 " + uid + " 1") &&
           EscribirEnProc("/proc/self/gid_map", "0 " + gid + " 1");
}

// `prepare` runs first in the child (false: Unprepared), then `step`, whose text
// `said` receives when given.
inline ChildResult runInChild(const std::function<bool()>& prepare, const std::function<bool(std::string&)>& step,
                              std::string* said = nullptr)
{
    int canal[2];
    if (pipe(canal) != 0)
        return ChildResult::Crashed;
    const pid_t pid = fork();
    if (pid == 0) {
        close(canal[0]);
        if (!prepare())
            _exit(3);
        std::string texto;
        const bool r = step(texto);
        for (std::size_t hecho = 0; hecho < texto.size();) {
            const ssize_t n = write(canal[1], texto.data() + hecho, texto.size() - hecho);
            if (n <= 0)
                break;
            hecho += static_cast<std::size_t>(n);
        }
        _exit(r ? 0 : 1);
    }
    close(canal[1]);
    if (pid < 0) {
        close(canal[0]);
        return ChildResult::Crashed;
    }
    std::string texto;
    char b[256];
    for (ssize_t n; (n = read(canal[0], b, sizeof(b))) != 0;) {
        if (n < 0)
            break;
        texto.append(b, static_cast<std::size_t>(n));
    }
    close(canal[0]);
    if (said)
        *said = texto;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return ChildResult::Crashed;
    switch (WEXITSTATUS(status)) {
    case 0: return ChildResult::True;
    case 1: return ChildResult::False;
    case 3: return ChildResult::Unprepared;
    default: return ChildResult::Crashed;
    }
}

}  // namespace quelvo::test
