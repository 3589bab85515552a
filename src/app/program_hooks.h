#pragma once
// The start-up hooks of the main program, filled from the subsystem libraries.
#include "core/startup.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quelvo::records {
class FrmFichas;
}
namespace quelvo::factory {
class FrmFabrica;
}
namespace quelvo::web {
class CurvasLeidas;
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
// energy window and the load-curve windows). The load-curve windows report their
// lists to `curvasLeidas`, which the web window's order 6 reads (nullptr: to
// their own).
void ConectarVentanasLectura(records::FrmFichas& principal,
                             std::shared_ptr<web::CurvasLeidas> curvasLeidas = nullptr);

// Gives the main window its opener of the configuration window. `copiarTablasFabrica`,
// when set, receives the weekday tables each accept of its day-table editor hands
// over to the factory window.
void ConectarVentanaConfiguracion(
    records::FrmFichas& principal,
    std::function<void(const QStringList& verano, const QStringList& invierno)> copiarTablasFabrica = {});

// Gives the main window its opener of the factory window (loaded at its first
// showing, unloaded when it closes). Returns what loads it, hidden, when it is not
// loaded, so the configuration window's day-table editor can hand its tables over.
std::function<factory::FrmFabrica&()> ConectarVentanaFabrica(records::FrmFichas& principal);

// Gives the main window its opener of the automatic-reading window.
void ConectarVentanaAutomatica(records::FrmFichas& principal);

// To be called first in main(), before the QApplication exists. Prepares the web
// engine (as root it runs without its sandbox, said on standard error).
void PrepararAplicacion();

// For the tests that start the real program: with QUELVO_CLOSE_WHEN_LOADED set in
// its environment, once start-up is through and the web window's page has loaded,
// the main window is closed as its user closes it, and the program ends through
// its own shutdown. Without the variable it does nothing.
void CerrarAlCargarSiSePide();

// The program from start-up to its end, once the QApplication exists: start-up
// through `hooks`, then the event loop (`alArrancar`, when set, runs at its first
// turn), then the link let go. A request to end from outside (SIGTERM at logout,
// Ctrl+C, a closed terminal) ends the program as closing its main window does:
// the line and the socket are let go first; with no dialog or exchange under way
// the program shuts down in order and the exit status is 128 plus the signal;
// during start-up, a dialog or an exchange it keeps its settings (once started),
// closes the database and ends by the signal itself, so nothing is left half-done.
// The exit status.
int EjecutarPrograma(const core::StartupHooks& hooks, std::function<void()> alArrancar = {});

}  // namespace quelvo::app
