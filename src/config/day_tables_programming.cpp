/*
 * Builds the meter writes for the eight tariff day tables and the twelve months of holidays.
 * PlanTablasTarifas turns each table into a frame with TramaTablaDia, then each month 1..12 with
 * TramaFestivosMes, and adds one write row for each, tables first. The first frame that cannot be
 * built ends the plan with an error and no writes. OrdenTablasTarifas wraps that plan in a whole
 * command whose preparar step builds it later, from the tables as they stand then.
 */
#include "config/day_tables_programming.h"

#include "config/day_tables.h"
#include "core/language.h"
#include "core/program_state.h"

namespace quelvo::config {

namespace {

using core::TextoIdioma;

// Status label of month `mes` (1..12): its language text, counted from kTextoPrimerMes, then a
// blank and text 483. It serves both as the write row's status and inside the error.
QString estadoMes(int mes)
{
    return TextoIdioma(kTextoPrimerMes + mes) + QChar(' ') + TextoIdioma(483);
}

}  // namespace

PlanProgramacion PlanTablasTarifas(const core::TablasDia& tablas, const core::Festivos& festivos)
{
    PlanProgramacion plan;
    // One failure record serves every call, and it is read only right after a call that returned
    // nothing.
    core::FalloTrama fallo;
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        const QString estado = TextoIdioma(kTextoPrimeraTabla + t);
        const auto trama = core::TramaTablaDia(tablas, t, &fallo);
        if (!trama) {
            plan.error = TextoIdioma(kTextoPeriodoNoValido) + core::kSaltoLinea + estado + QStringLiteral(": ") +
                         fallo.texto;
            // An error and writes never go out together: if table 3 fails, the three rows already
            // built for tables 0..2 are dropped.
            plan.escrituras.clear();
            return plan;
        }
        plan.escrituras.push_back(
            comms::FilaEscritura(kRegistrosTablasDia[static_cast<size_t>(t)], *trama, comms::kIdRespuestaSinDatos, estado));
    }
    for (int mes = 1; mes <= 12; ++mes) {
        const auto trama = core::TramaFestivosMes(festivos, mes, &fallo);
        if (!trama) {
            plan.error = TextoIdioma(kTextoFestivoNoValido) + core::kSaltoLinea + estadoMes(mes) +
                         QStringLiteral(": ") + FestivoDeClave(fallo.texto);
            plan.escrituras.clear();
            return plan;
        }
        plan.escrituras.push_back(
            comms::FilaEscritura(RegistroFestivosMes(mes), *trama, comms::kIdRespuestaSinDatos, estadoMes(mes)));
    }
    return plan;
}

OrdenProgramacion OrdenTablasTarifas(const core::TablasDia& tablas, const core::Festivos& festivos,
                                     std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o;
    o.pregunta = TextoIdioma(258) + core::kSaltoLinea + TextoIdioma(198);
    // The tables are captured by reference, so they must outlive the command, and the plan
    // reflects their contents when preparar runs.
    o.preparar = [&tablas, &festivos] { return PlanTablasTarifas(tablas, festivos); };
    o.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    o.textoExito = TextoIdioma(227);
    o.textoFallo = TextoIdioma(228);
    o.botones = std::move(botones);
    return o;
}

}  // namespace quelvo::config
