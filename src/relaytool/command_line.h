#pragma once
// The relay tool's command line: comma-separated KEY=value items (CAPTION,
// EQUIPMENT, CONNECTION, IP, PORT, DATA, VISIBLE=SI, PAUSE, END=NO) read into the
// window's fields and the run flags.
#include "platform/display_probe.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace quelvo::relaytool {

// A command line shorter than this (after trimming) starts the tool by hand.
inline constexpr int kLongitudMinimaComando = 21;
// Longest DATA text accepted, the appended blank included (three OFF tokens take 21).
inline constexpr int kLongitudMaximaDatos = 64;

inline const QString kErrorComandos = QStringLiteral("** ERROR COMMANDS  ");
inline const QString kErrorConversion = QStringLiteral("PROCESS COMMAND ");

// What an accepted item writes into the window. Fields the command line does not
// set, or whose value was refused, stay empty and the window keeps its own value.
struct CamposComando {
    std::optional<QString> direccion;  // address box
    std::optional<int> conexion;       // connection list index: 0 serial, 1 TCP/IP, 2 gateway
    std::optional<QString> ip;         // IP box (a refused IP gives an empty text)
    std::optional<QString> puerto;     // port box
    // Relays named by DATA: ticked, with their choice (0 ON, 1 OFF). Index 0 is L1.
    std::array<std::optional<int>, 3> reles{};
};

struct ResultadoComandos {
    QString errores;  // "" when every item was accepted
    CamposComando campos;
    QString titulo = QStringLiteral(" - NO CAPTION - ");
    bool mostrarVentana = false;
    bool finalizarAlTerminar = true;
    bool pausaActiva = false;
    int segundosPausa = 0;
};

// Reads a command line that is already trimmed and in capitals.
ResultadoComandos ProcesarComandos(const QString& comando);

// The command line of the program's arguments: joined by single blanks, control
// characters turned into blanks, trimmed and in capitals.
QString LineaDeComandos(const QStringList& argumentos);

// The platform that needs no display: an unattended run on it keeps its window
// hidden, even with VISIBLE=SI.
inline const QString kPlataformaOculta = QStringLiteral("offscreen");

// True when the program's arguments (the program's name left out) start an
// unattended run whose window platform the program chooses: none was chosen in
// the environment (QT_QPA_PLATFORM) or on the command line (-platform). A start
// by hand keeps the window platform's own choice.
bool PlataformaPorElegir(const QStringList& argumentos, const QProcessEnvironment& entorno);

// The window platforms such a run tries, in order (the value of QT_QPA_PLATFORM),
// given how the X display (DISPLAY) and the Wayland display (WAYLAND_DISPLAY)
// answered: those that may open, then kPlataformaOculta, which takes over when
// none of them does, so that a display that is missing or gone never ends the run.
// Empty when both may open: the window platform then picks between them.
QString PlataformasDesatendidas(platform::DisplayReach x11, platform::DisplayReach wayland);

// The log's word for a VISIBLE=SI that a run without a display (none named, or
// none that answers) cannot honour.
inline const QString kOcultaSinPantalla = QStringLiteral("No display: VISIBLE=SI ignored, running hidden");

}  // namespace quelvo::relaytool
