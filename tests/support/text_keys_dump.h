#pragma once
// With QUELVO_TEXT_KEYS_DIR set, a test executable that uses the language texts
// writes the numbers of every text it asked for into that folder when its tests
// end (one file per process); a last ctest entry checks them against the
// delivered language files. Called by the test mains.
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quelvo::core {
// Weak: present only when the executable links the language layer.
__attribute__((weak)) bool EscribirTextosPedidos(const QString& ruta);
}  // namespace quelvo::core

namespace quelvo::test {

// False only when the numbers had to be written and could not be.
inline bool EscribirTextosPedidosDeLaPrueba(const char* programa)
{
    const char* carpeta = std::getenv("QUELVO_TEXT_KEYS_DIR");
    if (!carpeta || !*carpeta || !core::EscribirTextosPedidos)
        return true;
    const QDir dir(QString::fromLocal8Bit(carpeta));
    dir.mkpath(QStringLiteral("."));
    const QString nombre = QFileInfo(QString::fromLocal8Bit(programa)).fileName() +
                           QStringLiteral("-%1.txt").arg(::getpid());
    if (core::EscribirTextosPedidos(dir.filePath(nombre)))
        return true;
    std::fprintf(stderr, "cannot write the asked text numbers into %s\n", carpeta);
    return false;
}

// The exit status of a test main: the tests' own, else 1 when the numbers were lost.
inline int TerminarPrueba(int resultado, const char* programa)
{
    const bool escritos = EscribirTextosPedidosDeLaPrueba(programa);
    return resultado != 0 ? resultado : (escritos ? 0 : 1);
}

}  // namespace quelvo::test
