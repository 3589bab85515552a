#pragma once
// What the configuration and factory windows both take of the program: what
// every window takes (core::ServiciosVentana) and the display catalogue.
#include "core/window_services.h"

#include <QString>

#include <functional>

namespace quelvo::config {

struct EnlaceVentanaPrograma {
    core::ServiciosVentana programa;           // texts, title, clock, mode, equipment, main and trace
    std::function<QString()> ficheroCatalogo;  // DISPLAYnn.TXT of the language

    // The program's mode, catalogue, clock, texts, title and selected equipment;
    // the main window's operations are the caller's to fill.
    static EnlaceVentanaPrograma Programa();
};

}  // namespace quelvo::config
