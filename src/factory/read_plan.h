#pragma once
// What the factory window reads and how its runs go, as plain data: the answer
// tags of its reads, the one-row model check, the read plan of the ticked
// groups, the clearing of the shown values before a read, and the values of
// the shared runner that make its runs (50 ms before every row, write rows
// included; the window's stop flag; its own serial line).
#include "comms/request_runner.h"
#include "config/read_plans.h"
#include "factory/factory_data.h"

#include <QString>

namespace quelvo::factory {

// Answer tags of the factory reads; each names a branch of the factory decoder.
enum class IdFabrica : int {
    Modelo = 1,          // 537, 1: model code
    Firmware = 2,        // 536, 1
    Curva = 3,           // 0x4000, 1: load-curve period
    Reloj = 4,           // 544, 3: the meter's clock, compared with the PC's
    TablaLista0 = 5,     // 592, 12: day table 0, also into LstTou(0)
    TablaLista1 = 6,     // 608, 12: day table 1, also into LstTou(1)
    CambiosBase = 7,     // 767, 1: first year of the daylight-saving table minus 2000
    CambiosFilas = 8,    // 8..12: five rows each (768 + 20 n, 20)
    Display = 13,        // 2000, 7 or 15: display program
    BorradoEnergia = 14, // 1024, 3: date of the last energy clear
    Tabla2 = 15,         // 15..20: day tables 2..7
    Festivos = 101,      // 101..112: holidays of months 1..12
    Estacion = 200,      // 766, 1: season
    DiaSemana = 201,     // 547, 2: weekday and day type
    NumeroSerie = 526,   // 526, 2
};

constexpr int Numero(IdFabrica id)
{
    return static_cast<int>(id);
}

// Registers of the factory reads and writes not named by the configuration.
inline constexpr int kRegistroCurvaPeriodo = 0x4000;
inline constexpr int kRegistroCurvaCapacidad = 0x4001;
inline constexpr int kRegistroDiaSemana = 547;
inline constexpr int kRegistroCambiosAnio = 767;
inline constexpr int kRegistroPassword = 514;
inline constexpr int kRegistroFormatoTrama = 530;
inline constexpr int kRegistroBorradoEnergiaEscritura = 624;

// Language texts of the runs.
inline constexpr int kTextoLeyendoModelo = 434;
inline constexpr int kTextoModeloDistinto = 432;
inline constexpr int kTextoNadaQueLeer = 438;
inline constexpr int kTextoParado = 408;

// How long the runner waits before every row of a factory run.
inline constexpr int kPausaFabrica = 50;

// The runner values of the factory window: 50 ms before every row, read or
// write; the window's stop flag (cleared when a run starts, tested after every
// row) and busy flag.
comms::ParametrosEnvio ParametrosFabrica(bool* CancelarEnvio, bool* ocupado);

// The factory line: the address and port texts as typed (numeric values), the
// serial settings of CboSetting's index; a serial RS-485 link, model 1, no host.
comms::ConexionMedidor ConexionFabrica(const QString& direccion, const QString& puerto, int indiceAjuste);

// The model check that starts every run: register 537, tag 1, text 434.
comms::TablaPeticiones TablaModelo(const config::Textos& textos);

// Whether any reading box is ticked (none: text 438, and no plan runs).
bool AlgunGrupo(const SeleccionLectura& seleccion);

// The read plan of the ticked groups for the window's model index: register 537
// first, then configuration, day tables and holidays, change dates, display
// pages and serial number, each group only when ticked (at most 35 rows).
comms::TablaPeticiones PlanLecturaFabrica(const SeleccionLectura& seleccion, int indiceModelo,
                                          const config::Textos& textos);

// What a read empties before its first row, whatever groups are ticked: the two
// day-table lists, the change list and the programmed pages; the curve type to
// "No Definido"; the clock (grey again), firmware, last-clear date and serial
// number. The season and weekday are emptied with the clock at every run's start
// (ResetFechaDispositivo).
void ResetValoresAntesDeLeer(ResultadoLectura& resultado, ListasFabrica& listas);
void ResetFechaDispositivo(ResultadoLectura& resultado);

}  // namespace quelvo::factory
