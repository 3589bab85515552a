#pragma once
// Start-up and shutdown of the main program.
//
// Main runs the start-up straight through: constants and paths, settings,
// display codes, language number and manufacturer mode, the command line's
// language, the folder and file checks, the language chooser (only with an empty
// command line), the language texts, the single-copy check, the database and its
// lists, the main and web windows, and finally the command line. Every failure
// shows its box and ends the program through the hooks' `terminar`, writing
// nothing. SalirPrograma is the one orderly way out once the main window is up.
//
// The windows of the other subsystems are reached through StartupHooks, which
// src/app/main.cpp fills from the subsystem libraries; tests fill them with fakes
// and a temporary program folder.
#include "core/database.h"

#include <QString>

#include <functional>

class QWidget;

namespace quelvo::core {

struct StartupHooks {
    // Program folder; empty: the folder of the running program.
    QString rutaApp;
    // The command line: the program's arguments joined by single blanks.
    QString lineaComando;
    // SHA-256 (hex) of the manufacturer access code that key CLAVE of section
    // FABRICANTE must match; empty: manufacturer mode stays off. The program
    // passes the value of its build (QUELVO_MANUFACTURER_CODE_SHA256).
    QString codigoFabricanteSha256;

    // Parses (actuar false) or carries out (actuar true) a command line given
    // without its double quotes; returns its language code "00".."05". Empty: a
    // command line longer than 30 characters is ignored.
    std::function<QString(const QString& linea, bool actuar)> procesarLineaComando;

    // Opens the database file; a failure carries the engine's number (may be
    // empty) and text. Default: baseDatos().abrir().
    std::function<ResultadoBaseDatos(const QString& fichero)> abrirBaseDatos;
    // List loaders: empty text on success, else the failure text. Defaults: the
    // program database's CargarVelocidades, CargarModelos, CargarEquipos.
    std::function<QString()> cargarVelocidades;
    std::function<QString()> cargarModelos;
    std::function<QString()> cargarEquipos;

    // Loads the main window without showing it (texts, list, first record shown).
    std::function<void()> cargarVentanaPrincipal;
    // Loads the web window without showing it, captioned TituloPrograma (starts the
    // XML service and goes to the home page).
    std::function<void()> cargarVentanaWeb;
    // Shows the main window.
    std::function<void()> mostrarVentanaPrincipal;

    // Closes every window at shutdown. Default: closes the loaded top-level windows
    // named in kOrdenCierreVentanas (by object name) in that order, then the rest.
    std::function<void()> cerrarVentanas;
    // Ends the process with an exit code. Default: QCoreApplication::exit. Main
    // returns false right after calling it for a failed start-up.
    std::function<void(int codigo)> terminar;
};

// Object names of the windows in the order shutdown closes them.
inline constexpr const char* kOrdenCierreVentanas[] = {
    "FrmAnaliz", "FrmAnalizador", "FrmAnalizMonoFas", "FrmCambioFechas", "FrmConfig", "FrmConfigPro",
    "FrmCurva", "FrmEditarFicha", "FrmEnergias", "FrmFichas", "FrmGSM", "FrmLineaComando",
    "frmLogin", "FrmRegDisplay", "FrmTablasDias", "FrmFabrica", "FrmPepago", "FrmCurva3x1", "MF",
};

// Runs the start-up. True when the program goes on in its windows; false when it
// ended (terminar was called).
bool Main(const StartupHooks& hooks);

// The hooks of the last Main, with every empty default filled in.
const StartupHooks& HooksInicio();

// Sets the paths, title, version texts and separators of programa() on the
// program folder (empty: the folder of the running program).
void InicializarConstantes(const QString& rutaApp = QString());

// The language number of key N of section I: its numeric value rounded, with at
// least two digits ("00" when missing, not a number or too large for one).
QString CodigoIdiomaIni();

// Sets CodigoIdioma and FicheroIdioma, then checks the folders LANG/ and
// server/images/, the database, the settings file and the language file; every
// missing item, a database whose name holds no regular file and a language file
// that cannot be read (TextoFicheroInutil), adds one line to a single critical
// box. True when all are there.
bool VerificarArchivos(const QString& codigoIdioma);

// The line that tells a file beside the program that cannot be read as one
// (platform::iniFileFault): "<que> no utilizable <fichero>: <motivo>".
QString TextoFicheroInutil(const QString& que, const QString& fichero, const QString& motivo);

// Opens the database and loads its lists through the hooks; shows its own box on
// failure. True on success.
bool AbrirBaseDatos(const StartupHooks& hooks);
bool AbrirBaseDatos();  // with HooksInicio()

// Writes the tariff prices, closes every window and ends the process through the
// hooks (programa().Saliendo becomes 1 first). A second call while it runs does
// nothing, so a window whose closing calls it again is simply closed; windows that
// refuse to close check Saliendo == 1 and let themselves close then.
void SalirPrograma();

// What the program keeps at its end besides its records: the tariff prices in the
// settings file. False when the file could not be written; `motivo` (when given)
// then receives the system's reason.
bool GuardarAjustesFinales(QString* motivo = nullptr);

// Tariff price as written to section TARIFASP: six decimals and a point.
QString TextoPrecio(float precio);

}  // namespace quelvo::core
