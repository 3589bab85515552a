#pragma once
// The relay tool's command line: comma-separated KEY=value items (CAPTION,
// EQUIPMENT, CONNECTION, IP, PORT, DATA, VISIBLE=SI, PAUSE, END=NO) read into the
// window's fields and the run flags.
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

// True when the program's arguments (the program's name left out) start an
// unattended run where there is no display to show a window on: the environment
// names none (DISPLAY, WAYLAND_DISPLAY) and no window platform was chosen
// (QT_QPA_PLATFORM, -platform). Such a run goes on the offscreen platform, so it
// needs no display, and its window stays hidden even with VISIBLE=SI.
bool SinPantalla(const QStringList& argumentos, const QProcessEnvironment& entorno);

// The log's word for a VISIBLE=SI that a run without a display cannot honour.
inline const QString kOcultaSinPantalla = QStringLiteral("No display: VISIBLE=SI ignored, running hidden");

}  // namespace quelvo::relaytool
