#pragma once
// What the configuration window reads, as plain data: the answer tags that name
// each kind of answer, the rows of a read (function, request data, tag, status
// text) and the read plan of each meter model. Nothing here talks to a meter.
#include "comms/request_runner.h"
#include "config/day_tables_programming.h"

#include <QString>

#include <functional>

namespace quelvo::config {

// Answer tags. A tag names the decoder an answer goes to; the first of a run of
// tags is named (holidays of month m are IdFestivos(m), and so on).
enum class IdRespuesta : int {
    Reloj = 1,               // 544, 3: the meter's clock
    Configuracion = 2,       // 528, 10: address, serial settings, wiring, ranges, status, firmware, model
    InicioTemporada1 = 3,    // 560: start of the first season of the two-table tariff
    InicioTemporada2 = 4,    // 576: start of the second season
    TablaAntigua1 = 5,       // first day table of the two-table tariff
    TablaAntigua2 = 6,       // second day table of the two-table tariff
    Curva = 7,               // 0x4000, 6: load-curve period, capacity, samples, last sample
    BorradoEnergiaMono = 8,  // 1024, 3: last energy clear, single-phase models
    EventoMono = 9,          // 9..13: the five events of the single-phase models (1040 + 16 n, 4)
    Rele = 14,               // 625, 4: the single relay
    CambiosBase = 15,        // 766, 2: first year of the daylight-saving table
    CambiosFilas = 16,       // 16..20: five rows of the daylight-saving table each (768 + 20 n, 20)
    Relaciones = 21,         // 539, 2: voltage and current transformer ratios
    Modelo = 22,             // 536, 2: firmware and model code, for the model check
    Reles3x1 = 23,           // 627, 9: relay block of the 3x1 meters
    Espera = comms::kIdRespuestaEspera,    // after a write: wait a second, nothing to decode
    Nada = comms::kIdRespuestaSinDatos,    // nothing to decode
    Festivos = 101,          // 101..112: holidays of months 1..12
    TablaDia = 200,          // 200..207: day tables 0..7
    BorradoEnergia = 300,    // 1024, 3: last energy clear, other models
    DemandaActiva = 301,     // 1184, 4: maximum active demand
    DemandaReactiva = 302,   // 1248, 4: maximum reactive demand
    FalloTension = 303,      // 1264, 4: last voltage loss
    Saldos = 400,            // 256, 6: prepaid balances of L1..L3
    PrepagoEstado = 401,     // 262, 3: read, nothing decoded
    Historial = 402,         // 402..404: increment history of L1..L3
    NumeroSerie = 526,       // 526, 2: serial number
    UnidadDisplay = 2810,    // 641, 1: energy unit of the display
};

inline constexpr int kEventosMono = 5;
inline constexpr int kBloquesCambios = 5;

constexpr int Numero(IdRespuesta id)
{
    return static_cast<int>(id);
}
constexpr IdRespuesta Desplazado(IdRespuesta base, int n)
{
    return static_cast<IdRespuesta>(Numero(base) + n);
}
constexpr IdRespuesta IdFestivos(int mes)
{
    return Desplazado(IdRespuesta::Festivos, mes - 1);
}
constexpr IdRespuesta IdTablaDia(int tabla)
{
    return Desplazado(IdRespuesta::TablaDia, tabla);
}
constexpr IdRespuesta IdEventoMono(int n)
{
    return Desplazado(IdRespuesta::EventoMono, n);
}
constexpr IdRespuesta IdFilasCambios(int bloque)
{
    return Desplazado(IdRespuesta::CambiosFilas, bloque);
}
constexpr IdRespuesta IdHistorial(int linea)
{
    return Desplazado(IdRespuesta::Historial, linea);
}

// Registers of the configuration (register numbers as sent).
inline constexpr int kRegistroNumeroSerie = 526;
inline constexpr int kRegistroConfiguracion = 528;
inline constexpr int kRegistrosConfiguracion = 10;
inline constexpr int kRegistroFirmware = 536;
inline constexpr int kRegistroRelaciones = 539;
inline constexpr int kRegistroReloj = 544;
inline constexpr int kRegistroRele = 625;
inline constexpr int kRegistroReles3x1 = 627;
inline constexpr int kRegistroUnidadDisplay = 641;
inline constexpr int kRegistroCambiosBase = 766;
inline constexpr int kRegistroCambiosFilas = 768;
inline constexpr int kRegistrosBloqueCambios = 20;
inline constexpr int kRegistroBorradoEnergia = 1024;
inline constexpr int kRegistroEventosMono = 1040;     // + 16 per event
inline constexpr int kRegistroDemandaActiva = 1184;
inline constexpr int kRegistroDemandaReactiva = 1248;
inline constexpr int kRegistroFalloTension = 1264;
inline constexpr int kRegistroSaldos = 256;
inline constexpr int kRegistroCurva = 0x4000;
inline constexpr int kRegistroMuestrasCurva = kRegistroCurva + 2;  // samples recorded: 0 empties the curve
inline constexpr int kRegistrosFestivosMes = 25;    // from RegistroFestivosMes(month)
inline constexpr int kRegistrosTablaDia = 12;       // from kRegistrosTablasDia[table]

// A model code outside the model table whose transformer ratios are read too.
inline constexpr int kCodigoTransformadorSinModelo = 953;

// A read is a request table of the shared runner: rows of function code, request
// data, answer tag (Numero of an IdRespuesta) and status text.
using PlanLectura = comms::TablaPeticiones;

// Program text n of the language file (core::TextoIdioma for the program).
using Textos = std::function<QString(int)>;

// The function-4 row of `cantidad` registers from `registro`.
comms::FilaPeticion FilaLeer(int registro, int cantidad, IdRespuesta etiqueta, const QString& texto);

// The identity read that precedes every full read: firmware and model code.
PlanLectura PlanIdentidad(const Textos& textos);

// The full read of the meter that reported `codigoModelo`: clock, configuration,
// load curve, what the model has (ratios, relays, balances), its events, the eight
// day tables, the twelve holiday months, then the display unit and the serial
// number where the model has them. A code outside the model table gets the rows
// every model has and the events of the three-phase meters.
PlanLectura PlanLecturaConfig(int codigoModelo, const Textos& textos);

// The event rows of a full read, with the date of the last energy clear first:
// the five old events of the single-phase models (`antiguos`), else the three
// new ones.
PlanLectura PlanEventos(bool antiguos, const Textos& textos);

// Status text of the holiday read of month 1..12: the month's name and text L483.
QString TextoFestivosMes(int mes, const Textos& textos);

}  // namespace quelvo::config
