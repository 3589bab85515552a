#pragma once
// Entries that another user of a shared folder may put at the name of a file the
// programs use there, none of them a regular file: a pipe, a link to a file
// outside the folder, a link to nothing, a folder, a socket.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace quelvo::test {

struct EntradaPlantada {
    const char* nombre;
    // Puts the entry at `ruta`; a link leads to `destino` (which the link to a
    // file makes, empty). True when done.
    std::function<bool(const QString& ruta, const QString& destino)> plantar;
};

inline std::vector<EntradaPlantada> EntradasPlantadas()
{
    const auto c = [](const QString& ruta) { return QFile::encodeName(ruta); };
    return {
        {"a pipe", [c](const QString& ruta, const QString&) { return ::mkfifo(c(ruta).constData(), 0666) == 0; }},
        {"a link to a file",
         [c](const QString& ruta, const QString& destino) {
             QFile f(destino);
             return f.open(QIODevice::WriteOnly) && ::symlink(c(destino).constData(), c(ruta).constData()) == 0;
         }},
        {"a link to nothing",
         [c](const QString& ruta, const QString& destino) {
             return ::symlink(c(destino).constData(), c(ruta).constData()) == 0;
         }},
        {"a folder", [c](const QString& ruta, const QString&) { return ::mkdir(c(ruta).constData(), 0777) == 0; }},
        {"a socket",
         [c](const QString& ruta, const QString&) {
             const QByteArray r = c(ruta);
             sockaddr_un direccion {};
             direccion.sun_family = AF_UNIX;
             if (static_cast<std::size_t>(r.size()) >= sizeof(direccion.sun_path))
                 return false;
             std::memcpy(direccion.sun_path, r.constData(), static_cast<std::size_t>(r.size()));
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool hecho = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof(direccion)) == 0;
             if (s >= 0)
                 ::close(s);
             return hecho;
         }},
    };
}

}  // namespace quelvo::test
