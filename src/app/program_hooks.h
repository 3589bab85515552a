#pragma once
// The start-up hooks of the main program, filled from the subsystem libraries
// that are part of the build.
#include "core/startup.h"

#include <QStringList>

namespace quelvo::records {
class FrmFichas;
}

namespace quelvo::app {

struct OpcionesPrograma {
    // TCP port of the local XML service (0 picks a free one).
    quint16 puertoXml = 6060;
    // false: the web window runs its service without an embedded browser.
    bool conNavegador = true;
};

// Hooks for core::Main: the command line from the arguments (the first is the
// program), the main window, the web window and the command-line mode.
core::StartupHooks HooksPrograma(const QStringList& argumentos, const OpcionesPrograma& opciones = {});

// Gives the main window its openers of the reading windows (the analysers, the
// energy window and the load-curve windows).
void ConectarVentanasLectura(records::FrmFichas& principal);

// Gives the main window its opener of the configuration window.
void ConectarVentanaConfiguracion(records::FrmFichas& principal);

// To be called first in main(), before the QApplication exists.
void PrepararAplicacion();

}  // namespace quelvo::app
