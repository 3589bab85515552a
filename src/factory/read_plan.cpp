/*
 * Builds the factory window's request tables for the shared runner, and resets the values the
 * window shows before a read. Each read row comes from fila, with a register, a count of
 * registers, an answer tag and a status text. The tags are IdFabrica values, so the decoder can
 * route each answer by its tag. Every plan starts with the model row from TablaModelo, followed by
 * the ticked groups in a fixed order. ParametrosFabrica and ConexionFabrica set the runner's
 * pauses, its flags and the serial line.
 */
#include "factory/read_plan.h"

#include "config/day_tables.h"
#include "config/day_tables_programming.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

#include <algorithm>

namespace quelvo::factory {
namespace {

inline constexpr int kTextoCurva = 436;
inline constexpr int kTextoReloj = 437;
inline constexpr int kTextoBorrado = 283;
inline constexpr int kTextoFirmware = 435;
inline constexpr int kTextoCambiosBase = 191;
inline constexpr int kTextoCambiosFilas = 192;
inline constexpr int kTextoDisplay = 422;
inline constexpr int kTextoNumeroSerie = 589;

comms::FilaPeticion fila(int registro, int cuenta, int etiqueta, const QString& estado)
{
    return comms::FilaLectura(registro, cuenta, etiqueta, estado);
}

}  // namespace

comms::ParametrosEnvio ParametrosFabrica(bool* CancelarEnvio, bool* ocupado)
{
    // Reads and writes wait the same time, and the two flags are stored as raw pointers, so the
    // caller must keep them alive for the whole run.
    comms::ParametrosEnvio p;
    p.PausaLectura = kPausaFabrica;
    p.PausaEscritura = kPausaFabrica;
    p.IndicadorCancelacion = CancelarEnvio;
    p.IndicadorOcupado = ocupado;
    return p;
}

comms::ConexionMedidor ConexionFabrica(const QString& direccion, const QString& puerto, int indiceAjuste)
{
    comms::ConexionMedidor c;
    // The line always uses the Monofasico7315 model index, whatever model the window has chosen.
    c.modelo = core::IndiceModelo(core::Modelo::Monofasico7315);
    // Text that core::EnteroDeTexto cannot turn into a number gives 0 for the address or port.
    c.direccion = core::EnteroDeTexto(direccion).value_or(0);
    c.puerto = core::EnteroDeTexto(puerto).value_or(0);
    c.conexion = core::NumeroConexion(core::TipoConexion::Serie);
    // Clamping keeps the table index within 0..kIndiceAjusteMaximo, so -1 from an empty combo box
    // reads entry 0.
    const int i = std::clamp(indiceAjuste, 0, kIndiceAjusteMaximo);
    c.config = QString::fromLatin1(kAjustesSerieFabrica[static_cast<std::size_t>(i)]);
    return c;
}

comms::TablaPeticiones TablaModelo(const config::Textos& textos)
{
    return {fila(core::kRegistroModelo, 1, Numero(IdFabrica::Modelo), textos(kTextoLeyendoModelo))};
}

bool AlgunGrupo(const SeleccionLectura& seleccion)
{
    // An all-false selection gives false.
    return std::any_of(seleccion.begin(), seleccion.end(), [](bool b) { return b; });
}

comms::TablaPeticiones PlanLecturaFabrica(const SeleccionLectura& s, int indiceModelo, const config::Textos& textos)
{
    // The model row always comes first, so every read run checks the model again before any group.
    comms::TablaPeticiones plan = TablaModelo(textos);
    if (Marcado(s, GrupoLectura::Configuracion)) {
        plan.push_back(fila(kRegistroCurvaPeriodo, 1, Numero(IdFabrica::Curva), textos(kTextoCurva)));
        plan.push_back(fila(config::kRegistroReloj, 3, Numero(IdFabrica::Reloj), textos(kTextoReloj)));
        plan.push_back(
            fila(config::kRegistroBorradoEnergia, 3, Numero(IdFabrica::BorradoEnergia), textos(kTextoBorrado)));
        plan.push_back(fila(config::kRegistroFirmware, 1, Numero(IdFabrica::Firmware), textos(kTextoFirmware)));
        plan.push_back(fila(config::kRegistroCambiosBase, 1, Numero(IdFabrica::Estacion), textos(kTextoFirmware)));
        plan.push_back(fila(kRegistroDiaSemana, 2, Numero(IdFabrica::DiaSemana), textos(kTextoFirmware)));
    }
    if (Marcado(s, GrupoLectura::Tablas)) {
        for (int t = 0; t < core::kNumTablasDia; ++t) {
            // Tables 0 and 1 take tags 5 and 6, and the others continue from Tabla2, so t=2 gives
            // 15 and t=3 gives 16.
            const int etiqueta = t < 2 ? Numero(IdFabrica::TablaLista0) + t : Numero(IdFabrica::Tabla2) + t - 2;
            plan.push_back(fila(config::kRegistrosTablasDia[static_cast<std::size_t>(t)], config::kRegistrosTablaDia,
                                etiqueta, textos(config::kTextoPrimeraTabla + t)));
        }
        // Months 1..12 take tags 101..112, each reading kRegistrosFestivosMes registers.
        for (int mes = 1; mes <= 12; ++mes)
            plan.push_back(fila(config::RegistroFestivosMes(mes), config::kRegistrosFestivosMes,
                                Numero(IdFabrica::Festivos) + mes - 1, config::TextoFestivosMes(mes, textos)));
    }
    if (Marcado(s, GrupoLectura::Cambios)) {
        plan.push_back(fila(kRegistroCambiosAnio, 1, Numero(IdFabrica::CambiosBase), textos(kTextoCambiosBase)));
        // Block b starts kRegistrosBloqueCambios registers after block b-1, takes tag 8+b, and its
        // status text is numbered from 1.
        for (int b = 0; b < config::kBloquesCambios; ++b)
            plan.push_back(fila(config::kRegistroCambiosFilas + b * config::kRegistrosBloqueCambios,
                                config::kRegistrosBloqueCambios, Numero(IdFabrica::CambiosFilas) + b,
                                textos(kTextoCambiosFilas) + QStringLiteral(" %1").arg(b + 1)));
    }
    if (Marcado(s, GrupoLectura::Display))
        plan.push_back(
            fila(config::kRegistroDisplay, config::RegistrosDisplay(indiceModelo), Numero(IdFabrica::Display), textos(kTextoDisplay)));
    if (Marcado(s, GrupoLectura::NumeroSerie))
        plan.push_back(
            fila(config::kRegistroNumeroSerie, 2, Numero(IdFabrica::NumeroSerie), textos(kTextoNumeroSerie)));
    return plan;
}

void ResetFechaDispositivo(ResultadoLectura& r)
{
    // Empties the clock text and returns its colour to normal, together with the season and
    // weekday labels.
    r.TxtFechaEquipo.clear();
    r.ColorFechaEquipo = kColorFechaNormal;
    r.LblEstacion.clear();
    r.LblDiaSemana.clear();
}

void ResetValoresAntesDeLeer(ResultadoLectura& r, ListasFabrica& listas)
{
    // Every day-table list in LstTou is emptied; the season, weekday and AnoBaseCambios are left
    // alone here.
    for (QStringList& l : listas.LstTou)
        l.clear();
    listas.LstCambiosFecha.clear();
    listas.LstDisplayProgramados.clear();
    r.LstTipoCurva = 0;
    r.TxtFechaEquipo.clear();
    r.ColorFechaEquipo = kColorFechaNormal;
    r.TxtFirmware.clear();
    r.TxtFechaclear.clear();
    r.TxtSerialNumber.clear();
}

}  // namespace quelvo::factory
