#pragma once
// The simulated meter in a process of its own, for the benchmarks; its first line
// names the port or device. It is started without QProcess, whose pipes and exit
// watch would add three descriptors to the event loop our side waits in (and none
// to libmodbus's select): a program that talks to a meter has no such child.
#include "core/settings.h"

#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quelvo::bench {

struct Medidor {
    pid_t pid = -1;
    QString direccion;  // the device path or the TCP port

    // Starts QUELVO_SIM_METER_APP with these arguments ("pty", "1", "--pace=9600").
    bool arrancar(std::vector<std::string> argumentos)
    {
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
        std::string programa = QUELVO_SIM_METER_APP;
        std::vector<char*> args{programa.data()};
        for (std::string& a : argumentos)
            args.push_back(a.data());
        args.push_back(nullptr);
        const int error = posix_spawn(&pid, programa.c_str(), &acciones, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&acciones);
        ::close(tubo[1]);
        if (error != 0) {
            pid = -1;
            ::close(tubo[0]);
            return false;
        }
        std::string linea;
        pollfd p{tubo[0], POLLIN, 0};
        char c = 0;
        while (c != '\n' && ::poll(&p, 1, 5000) == 1 && ::read(tubo[0], &c, 1) == 1)
            linea += c;
        ::close(tubo[0]);
        direccion = QString::fromStdString(linea).trimmed().section(' ', 1);
        return !direccion.isEmpty();
    }

    ~Medidor()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The simulated meter started on a pseudo-terminal with `argumentos` ("pty", ...),
// its device named as serial port COM `com` in the program's settings file; false,
// said on standard output, when it did not start.
inline bool MedidorEnCom(Medidor& medidor, std::vector<std::string> argumentos, int com)
{
    if (!medidor.arrancar(std::move(argumentos))) {
        std::printf("cannot start the simulated meter\n");
        return false;
    }
    core::EscribirIni(QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(com), medidor.direccion);
    return true;
}

}  // namespace quelvo::bench
