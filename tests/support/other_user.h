#pragma once
// Who a test of a file refused to a user outside a folder's group acts as: user
// nobody where the test runs as root (child_process.h), else the user running
// it; with the name of nobody's group and of a group he is not in (daemon).
#include "platform/serial_port_cause.h"
#include "support/child_process.h"

#include <QString>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quelvo::test {

struct UsuarioDePrueba {
    bool root = ::geteuid() == 0;
    QString usuario;     // the user's name
    QString grupo;       // the name of group kNoGroup
    QString grupoAjeno;  // the name of a group the user is not in
    gid_t ajeno = 0;     // its number
    bool ok = false;     // false where this system has no such users or groups

    UsuarioDePrueba()
    {
        const group* g = ::getgrgid(kNoGroup);
        const group* otro = ::getgrnam("daemon");
        const passwd* pw = ::getpwuid(root ? kNobody : ::geteuid());
        if (!g || !otro || !pw)
            return;
        usuario = QString::fromLocal8Bit(pw->pw_name);
        grupo = QString::fromLocal8Bit(g->gr_name);
        grupoAjeno = QString::fromLocal8Bit(otro->gr_name);
        ajeno = otro->gr_gid;
        ok = true;
    }
};

// A settings file in a program folder closed to the user who starts a program,
// as the refusal tests of both programs plant it: whether joining the folder's
// group or logging in again would let him in (`paso`, with the group named in
// the advice), or nothing would.
struct CasoFicheroCerrado {
    const char* nombre;
    bool otroUsuario;  // the file is root's, the program run as user nobody
    gid_t carpeta;     // the folder's group (root's case; else the user's own)
    gid_t fichero;     // the file's group (root's case)
    mode_t modo;
    std::function<bool()> preparar;  // in the program's process, before it starts
    platform::GroupStep paso;        // the advice the user is to be given
    QString grupo;                   // the group it names
};

inline std::vector<CasoFicheroCerrado> CasosFicheroCerrado(const UsuarioDePrueba& quien)
{
    using platform::GroupStep;
    const auto nadie = [] { return becomeNobody(); };
    // User nobody in a login whose only group is the one he is not in.
    const auto nadieEnOtroGrupo = [ajeno = quien.ajeno] {
        return ::setgroups(0, nullptr) == 0 && ::setgid(ajeno) == 0 && ::setuid(kNobody) == 0;
    };
    return {
        {"the group's file, for a user the group does not list", true, quien.ajeno, quien.ajeno, 0660, nadie,
         GroupStep::Join, quien.grupoAjeno},
        {"the group's file, for a user the group lists whose login lacks it", true, kNoGroup, kNoGroup, 0660,
         nadieEnOtroGrupo, GroupStep::LogInAgain, quien.grupo},
        {"a file closed to the group too", true, kNoGroup, kNoGroup, 0600, nadie, GroupStep::None, {}},
        {"a file of another group than the folder's", true, kNoGroup, quien.ajeno, 0660, nadie, GroupStep::None, {}},
        // The one case a user without privileges can make: his own file.
        {"the user's own file closed to him", false, 0, 0, 0, [] { return true; }, GroupStep::None, {}},
    };
}

}  // namespace quelvo::test
