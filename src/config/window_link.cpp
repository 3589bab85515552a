/*
 * Builds the window link from the program's window services and the display catalogue name, read
 * once and then returned unchanged.
 */
#include "config/window_link.h"

#include "core/program_state.h"

namespace quelvo::config {

EnlaceVentanaPrograma EnlaceVentanaPrograma::Programa()
{
    EnlaceVentanaPrograma e;
    e.programa = core::ServiciosVentana::Programa();
    const QString catalogo = core::programa().FicheroCatalogoDisplay();
    e.ficheroCatalogo = [catalogo] { return catalogo; };
    return e;
}

}  // namespace quelvo::config
