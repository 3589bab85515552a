#include "config/window_link.h"

#include "core/language.h"
#include "core/program_state.h"

namespace quelvo::config {

EnlaceVentanaPrograma EnlaceVentanaPrograma::Programa()
{
    EnlaceVentanaPrograma e;
    const core::Programa& p = core::programa();
    const QString catalogo = p.FicheroCatalogoDisplay();
    e.modoFabricante = [] { return core::programa().ModoFabricante; };
    e.ficheroCatalogo = [catalogo] { return catalogo; };
    e.ahora = [] { return QDateTime::currentDateTime(); };
    e.textos = [](int n) { return core::TextoIdioma(n); };
    e.titulo = p.TituloPrograma;
    return e;
}

}  // namespace quelvo::config
