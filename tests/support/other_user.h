#pragma once
// Who a test of a file refused to a user outside a folder's group acts as: user
// nobody where the test runs as root (child_process.h), else the user running
// it; with the name of nobody's group and of a group he is not in (daemon).
#include "support/child_process.h"

#include <QString>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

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

}  // namespace quelvo::test
