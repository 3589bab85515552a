#pragma once
// Request plans of the load-curve windows, as plain rows: the header read (model
// check, curve information, ratio), the daylight-saving table, and the sample
// reads in blocks of at most 25 registers.
#include "comms/request_runner.h"
#include "core/meter_kinds.h"
#include "readings/curve_decoder.h"
#include "readings/curve_state.h"

#include <QVector>

namespace quelvo::readings {

// A curve plan is a table of the request runner: function-4 rows with their
// request data, answer tag and status text.
using PlanCurva = comms::TablaPeticiones;

// Registers the plans read.
inline constexpr int kRegistroFirmware = 536;
using core::kRegistroModelo;
using core::kRegistroRelacion;
inline constexpr int kRegistroCabeceraCurva = 0x4000;
inline constexpr int kRegistrosCabeceraCurva = 6;
inline constexpr int kRegistroAnoBase = 767;
inline constexpr int kRegistroCambios = 768;
inline constexpr int kRegistrosGrupoCambios = 20;
inline constexpr int kRegistrosPorBloque = 25;

// Header plan: the model check (the 3x1 window with the firmware), the curve
// information (tag 1) and, for the ordinary window on a transformer-connected
// model, the ratio.
PlanCurva PlanCabecera(TipoCurva tipo, int modelo);
// Daylight-saving plan: first year of the table, then its five groups of rows.
PlanCurva PlanCambios();
// The header row alone that a sample read sends first: tag 5 (read by dates) or
// 1 (read of the last samples).
PlanCurva PlanCabeceraMuestras(EtiquetaCurva etiqueta);

// A run of consecutive registers cut into blocks of 25 (the last one takes the rest).
struct BloqueMuestras {
    int inicio = 0;
    int cuenta = 0;
};
QVector<BloqueMuestras> PlanBloques(int primero, int ultimo);
// The sample rows of primero..ultimo: tag 6 with the text "k / K L172" (read by
// dates) or tag 2 with "nL172" (last samples).
PlanCurva PlanMuestras(int primero, int ultimo, EtiquetaCurva etiqueta);

// First and last register of a read by dates from the positions RegI..RegF of
// the bank.
struct TramoRegistros {
    int primero = 0;
    int ultimo = 0;
};
TramoRegistros RegistrosRango(int banco, int RegI, int RegF);
// ... and of the last n samples of a bank holding `registradas` of `capacidad`.
TramoRegistros RegistrosUltimas(int banco, int n, int registradas, int capacidad);

}  // namespace quelvo::readings
