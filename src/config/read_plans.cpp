/*
 * Builds the read plans as request tables, where each row from FilaLeer carries a register, a
 * count, an answer tag and a status text. PlanLecturaConfig looks up the reported model and
 * appends rows in a fixed order: the ratios come before the events, the event rows come from
 * PlanEventos, and the day tables and holidays come from a shared helper. PlanIdentidad is the
 * separate short read of the firmware and model code.
 */
#include "config/read_plans.h"

#include "core/meter_kinds.h"

namespace quelvo::config {

namespace {

// Status texts of the rows.
constexpr int kTextoReloj = 179;
constexpr int kTextoConfiguracion = 180;
constexpr int kTextoCurva = 183;
constexpr int kTextoBorrado = 184;
constexpr int kTextoEventoMono = 185;     // 185..189
constexpr int kTextoDemandaActiva = 187;  // 187..189: the three events of the other models
constexpr int kTextoRele = 190;
constexpr int kTextoRelaciones = 343;     // ratios, relay block and balances
constexpr int kTextoModelo = 279;
constexpr int kTextoTablaDia = 499;       // 499..506
constexpr int kTextoMes = 150;            // 151..162: month names
constexpr int kTextoFestivos = 483;
constexpr int kTextoUnidadDisplay = 587;
constexpr int kTextoNumeroSerie = 589;

}  // namespace

comms::FilaPeticion FilaLeer(int registro, int cantidad, IdRespuesta etiqueta, const QString& texto)
{
    return comms::FilaLectura(registro, cantidad, Numero(etiqueta), texto);
}

QString TextoFestivosMes(int mes, const Textos& textos)
{
    // Month names are texts 151..162; for March (mes 3) the result is text 153, a blank and text
    // 483.
    return textos(kTextoMes + mes) + QChar(' ') + textos(kTextoFestivos);
}

PlanLectura PlanIdentidad(const Textos& textos)
{
    // One row of two registers from 536, answered under tag 22 (Modelo).
    return {FilaLeer(kRegistroFirmware, 2, IdRespuesta::Modelo, textos(kTextoModelo))};
}

namespace {

// The eight day tables, then the twelve months of holidays.
void anadirTablasYFestivos(PlanLectura& plan, const Textos& textos)
{
    // Table t reads 12 registers from its own start register, under tag 200 + t with text 499 + t.
    for (int t = 0; t < 8; ++t)
        plan.push_back(FilaLeer(kRegistrosTablasDia[static_cast<size_t>(t)], kRegistrosTablaDia, IdTablaDia(t), textos(kTextoTablaDia + t)));
    // Month m reads 25 registers under tag 101 + m - 1, so March answers as 103.
    for (int mes = 1; mes <= 12; ++mes)
        plan.push_back(FilaLeer(RegistroFestivosMes(mes), kRegistrosFestivosMes, IdFestivos(mes),
                                TextoFestivosMes(mes, textos)));
}

}  // namespace

PlanLectura PlanEventos(bool antiguos, const Textos& textos)
{
    PlanLectura plan;
    // Both branches read the last energy clear at 1024 but under different tags (8 or 300), so the
    // answer goes to the decoder for the model's kind.
    if (antiguos) {
        plan.push_back(
            FilaLeer(kRegistroBorradoEnergia, 3, IdRespuesta::BorradoEnergiaMono, textos(kTextoBorrado)));
        // Each event sits 16 registers after the one before; n = 2 reads 4 registers from 1072
        // under tag 11 with text 187.
        for (int n = 0; n < kEventosMono; ++n)
            plan.push_back(FilaLeer(kRegistroEventosMono + 16 * n, 4, IdEventoMono(n), textos(kTextoEventoMono + n)));
    } else {
        plan.push_back(FilaLeer(kRegistroBorradoEnergia, 3, IdRespuesta::BorradoEnergia, textos(kTextoBorrado)));
        plan.push_back(
            FilaLeer(kRegistroDemandaActiva, 4, IdRespuesta::DemandaActiva, textos(kTextoDemandaActiva)));
        plan.push_back(
            FilaLeer(kRegistroDemandaReactiva, 4, IdRespuesta::DemandaReactiva, textos(kTextoDemandaActiva + 1)));
        plan.push_back(
            FilaLeer(kRegistroFalloTension, 4, IdRespuesta::FalloTension, textos(kTextoDemandaActiva + 2)));
    }
    return plan;
}

PlanLectura PlanLecturaConfig(int codigoModelo, const Textos& textos)
{
    const core::ModeloMedidor* modelo = core::ModeloPorCodigo(codigoModelo);
    const core::ModeloMedidor ninguno{};
    // A code outside the table gives a null pointer, so a default-constructed model is used
    // instead and the flag checks below need no null test.
    const core::ModeloMedidor& m = modelo ? *modelo : ninguno;

    PlanLectura plan;
    plan.push_back(FilaLeer(kRegistroReloj, 3, IdRespuesta::Reloj, textos(kTextoReloj)));
    plan.push_back(FilaLeer(kRegistroConfiguracion, kRegistrosConfiguracion, IdRespuesta::Configuracion,
                            textos(kTextoConfiguracion)));
    plan.push_back(FilaLeer(kRegistroCurva, 6, IdRespuesta::Curva, textos(kTextoCurva)));
    // The ratios come before the events: the demand values are scaled with the
    // ratio read in the same run.
    if (m.transformador || codigoModelo == kCodigoTransformadorSinModelo)
        plan.push_back(FilaLeer(kRegistroRelaciones, 2, IdRespuesta::Relaciones, textos(kTextoRelaciones)));
    // A single-relay model reads 625; only a model without it that has the 3x1 flag reads the
    // nine-register block from 627.
    if (m.releUnico)
        plan.push_back(FilaLeer(kRegistroRele, 4, IdRespuesta::Rele, textos(kTextoRele)));
    else if (m.tresPorUno)
        plan.push_back(FilaLeer(kRegistroReles3x1, 9, IdRespuesta::Reles3x1, textos(kTextoRelaciones)));
    // Six registers from 256 hold the three lines' balances, two registers each (see
    // RegistroSaldo).
    if (m.prepago)
        plan.push_back(FilaLeer(kRegistroSaldos, 6, IdRespuesta::Saldos, textos(kTextoRelaciones)));

    // monofasico selects the five old events; otherwise the three new ones are read.
    const PlanLectura eventos = PlanEventos(m.monofasico, textos);
    plan.insert(plan.end(), eventos.begin(), eventos.end());

    anadirTablasYFestivos(plan, textos);

    // The display unit and serial number go last, after the day tables and holidays.
    if (m.unidadDisplay)
        plan.push_back(
            FilaLeer(kRegistroUnidadDisplay, 1, IdRespuesta::UnidadDisplay, textos(kTextoUnidadDisplay)));
    if (m.numeroSerie)
        plan.push_back(FilaLeer(kRegistroNumeroSerie, 2, IdRespuesta::NumeroSerie, textos(kTextoNumeroSerie)));
    return plan;
}

}  // namespace quelvo::config
