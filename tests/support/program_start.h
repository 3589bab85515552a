#pragma once
// The main program started as its main() starts it, on a temporary program folder:
// the program's own start-up hooks with that folder, no XML port and no browser,
// the command line "x" (which keeps the language chooser away), a single-copy lock
// of this test process and the exit codes collected instead of ending the process.
#include "app/program_hooks.h"
#include "core/program_state.h"
#include "core/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QWidget>

namespace quelvo::test {

inline core::StartupHooks HooksProgramaPrueba(const QString& raiz, const QString& candado, QList<int>& salidas)
{
    core::programa() = core::Programa{};
    app::OpcionesPrograma opciones;
    opciones.puertoXml = 0;
    opciones.conNavegador = false;
    core::StartupHooks hooks = app::HooksPrograma({QStringLiteral("quelvo"), QStringLiteral("x")}, opciones);
    hooks.rutaApp = raiz;
    hooks.nombreInstancia = candado + QString::number(QCoreApplication::applicationPid());
    hooks.terminar = [&salidas](int codigo) { salidas << codigo; };
    return hooks;
}

// The top-level window of that object name, or nullptr.
inline QWidget* VentanaSuperior(const QString& nombre)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nombre)
            return w;
    return nullptr;
}

}  // namespace quelvo::test
