#pragma once
// What a window takes from the program: texts, the boxes' title, the clock, the
// manufacturer mode, the selected equipment and the main and trace windows. Each
// window's own services hold one of these; the program fills it where it wires
// its windows, and a test fills it with its own.
#include "core/database.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quelvo::core {

struct ServiciosVentana {
    std::function<QString(int)> textos;           // program texts by number
    QString titulo;                               // title of the message boxes
    std::function<QDateTime()> ahora;             // the PC's clock
    std::function<bool()> modoFabricante;
    std::function<EquipoMostrado()> equipo;       // the selected equipment, read at each use
    std::function<void()> mostrarPrincipal;       // shows the main window again
    std::function<void()> mostrarTraza;           // the trace window

    // The program's texts, title, clock, mode and selected equipment; the main
    // and trace windows are the caller's to fill.
    static ServiciosVentana Programa();
    // Gives each member left empty the program's own.
    void CompletarConPrograma();
};

}  // namespace quelvo::core
