#pragma once
// What the configuration and factory windows both take of the program: the main
// window's show and trace operations, the mode, the display catalogue, the clock,
// the texts and the boxes' title.
#include <QDateTime>
#include <QString>

#include <functional>

namespace quelvo::config {

struct EnlaceVentanaPrograma {
    std::function<void()> mostrarPrincipal;    // the main window's Show
    std::function<void()> mostrarTraza;        // the trace window
    std::function<bool()> modoFabricante;
    std::function<QString()> ficheroCatalogo;  // DISPLAYnn.TXT of the language
    std::function<QDateTime()> ahora;          // the PC's clock
    std::function<QString(int)> textos;        // program texts by number
    QString titulo;                            // title of the message boxes

    // The program's mode, catalogue, clock, texts and title; the main window's
    // operations are the caller's to fill.
    static EnlaceVentanaPrograma Programa();
};

}  // namespace quelvo::config
