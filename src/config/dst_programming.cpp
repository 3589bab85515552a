/*
 * Turns the dialog's six frames into a programming plan and wraps it as a command. The plan writes
 * the row frames tramas[1..5] to their registers before the year frame tramas[0]. It then reads
 * the base registers and each block back under their own answer ids, and each block's status is
 * text 245 with its number. OrdenCambiosHorarios sets no question and builds the plan only when
 * run, from its own copy of the frames.
 */
#include "config/dst_programming.h"

#include "config/read_plans.h"
#include "core/language.h"

namespace quelvo::config {

namespace {

using core::TextoIdioma;

constexpr int kTextoBloque = 245;
constexpr int kTextoAnio = 246;
constexpr int kTextoLeeAnio = 247;
constexpr int kTextoHecho = 248;
constexpr int kTextoFallo = 249;

QString textoBloque(int bloque)
{
    // Blocks count from 0 here but are shown from 1, so block 0 reads as 1.
    return TextoConNumero(kTextoBloque, bloque + 1);
}

}  // namespace

PlanProgramacion PlanCambiosHorarios(const TramasFechasCambio& tramas)
{
    PlanProgramacion plan;
    for (int b = 0; b < kBloquesCambios; ++b) {
        const auto e = static_cast<size_t>(b + 1);
        plan.escrituras.push_back(
            comms::FilaEscritura(kRegistrosTramasCambio[e], tramas[e], comms::kIdRespuestaSinDatos, textoBloque(b)));
    }
    plan.escrituras.push_back(
        comms::FilaEscritura(kRegistroAnioCambio, tramas[0], comms::kIdRespuestaSinDatos, TextoIdioma(kTextoAnio)));
    plan.lectura.push_back(FilaLeer(kRegistroCambiosBase, 2, IdRespuesta::CambiosBase, TextoIdioma(kTextoLeeAnio)));
    for (int b = 0; b < kBloquesCambios; ++b)
        plan.lectura.push_back(FilaLeer(kRegistroCambiosFilas + kRegistrosBloqueCambios * b, kRegistrosBloqueCambios,
                                        IdFilasCambios(b), textoBloque(b)));
    return plan;
}

OrdenProgramacion OrdenCambiosHorarios(const TramasFechasCambio& tramas)
{
    OrdenProgramacion o;
    o.preparar = [tramas] { return PlanCambiosHorarios(tramas); };
    o.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    o.textoExito = TextoIdioma(kTextoHecho);
    o.textoFallo = TextoIdioma(kTextoFallo);
    return o;
}

}  // namespace quelvo::config
