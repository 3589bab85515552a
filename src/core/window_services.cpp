/*
 * Builds the program's default window services, and fills each member a caller left empty with
 * them, so a window or a test sets only what it overrides.
 */
#include "core/window_services.h"

#include "core/language.h"
#include "core/program_state.h"

namespace quelvo::core {

ServiciosVentana ServiciosVentana::Programa()
{
    ServiciosVentana s;
    // Each function reads the program state when called, so a later change of mode or of the
    // selected equipment is seen; titulo is a copy taken here, once.
    s.textos = [](int n) { return TextoIdioma(n); };
    s.titulo = programa().TituloPrograma;
    s.ahora = [] { return QDateTime::currentDateTime(); };
    s.modoFabricante = [] { return programa().ModoFabricante; };
    s.equipo = [] { return EquipoSeleccionado(); };
    return s;
}

void ServiciosVentana::CompletarConPrograma()
{
    const ServiciosVentana p = Programa();
    if (!textos)
        textos = p.textos;
    if (titulo.isEmpty())
        titulo = p.titulo;
    if (!ahora)
        ahora = p.ahora;
    if (!modoFabricante)
        modoFabricante = p.modoFabricante;
    if (!equipo)
        equipo = p.equipo;
}

}  // namespace quelvo::core
