#pragma once
// The relay tool's command line: comma-separated KEY=value items (CAPTION,
// EQUIPMENT, CONNECTION, IP, PORT, DATA, VISIBLE=SI, PAUSE, END=NO) read into the
// window's fields and the run flags.
#include "platform/display_probe.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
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

// The window platforms named for the program, as the window platform reads them:
// the value of the last -platform (or --platform) argument, else QT_QPA_PLATFORM;
// a list of platforms separated by ";", each with its own options after ":".
struct PlataformaNombrada {
    std::optional<QString> lista;  // none when nothing names one
    int valor = -1;                // index in the arguments of the -platform value that named it, -1 when none did
};
PlataformaNombrada PlataformaDeArranque(const QStringList& argumentos, const QProcessEnvironment& entorno);

// True when the program's arguments (the program's name left out) start an
// unattended run, once the window platform has taken its -platform NAME.
bool ArranqueDesatendido(const QStringList& argumentos);

// How the displays answer, asked only when a platform in question needs them:
// the X display (DISPLAY) and the Wayland display (WAYLAND_DISPLAY).
struct Pantallas {
    std::function<platform::DisplayReach()> x11;
    std::function<platform::DisplayReach()> wayland;
};

// The window platforms an unattended run tries, in order (the value for
// QT_QPA_PLATFORM), ending on kPlataformaOculta, which takes over when none of the
// others opens: a display that is missing or gone never ends the run, whatever the
// environment or the command line named. With none named, the displays that may
// open; empty when both may (the window platform then picks between them). With
// platforms named, those of them sure to start: X (xcb) when its display answers,
// Wayland (wayland...) when its display answers, and those that need no display
// (offscreen, minimal, vnc). One that draws on the machine's own screen devices
// (eglfs, linuxfb...) or that is unknown cannot be tried beforehand, and ends the
// program when it fails: it gives way to the hidden one.
QString PlataformasDesatendidas(const std::optional<QString>& nombradas, const Pantallas& pantallas);

// Whether an unattended run that started on `plataforma` runs hidden for want of a
// display: it is the hidden one, and the named list (none named: the window
// platform's own choice) did not ask for it first.
bool SinPantalla(const std::optional<QString>& nombradas, const QString& plataforma);

// The log's word for a VISIBLE=SI that a run without a display (none named, or
// none that answers) cannot honour.
inline const QString kOcultaSinPantalla = QStringLiteral("No display: VISIBLE=SI ignored, running hidden");

}  // namespace quelvo::relaytool
