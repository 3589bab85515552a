#pragma once
// The shared copy of the tariff day tables and the holiday calendar, and the
// packers that turn one day table or one month of holidays into the bytes
// written to the meter.
//
// Formats:
//   period  "hh:mm - Tt"  exactly 10 characters (07:30 with tariff 2: "07:30 - T2")
//   holiday "yymmdd"      exactly 6 characters, "**" as year for every year
// An empty text is an entry not in use.
#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace quelvo::core {

inline constexpr int kNumTablasDia = 8;
inline constexpr int kPeriodosPorTabla = 8;
inline constexpr int kFestivosPorMes = 25;
inline constexpr int kLongitudTramaTablaDia = 24;
inline constexpr int kLongitudTramaFestivos = 50;

// Day tables 0..7 (weekday summer, weekday winter, Saturday summer, Saturday
// winter, Sunday summer, Sunday winter, holiday summer, holiday winter), each
// with periods 0..7.
using TablasDia = std::array<std::array<QString, kPeriodosPorTabla>, kNumTablasDia>;
// Months 1..12 (index 0 unused), entries 0..24.
using Festivos = std::array<std::array<QString, kFestivosPorMes>, 13>;

TablasDia& TablasTou();
Festivos& TablaFestivos();

// Window codes of BorrarTablasTarifas.
inline constexpr int kVentanaNinguna = 0;
inline constexpr int kVentanaFabrica = 1;
inline constexpr int kVentanaConfig = 2;

// The factory window (code 1) and the configuration window (code 2) hand over
// their eight table summary labels while they exist, and pass nullptr when they
// go away.
void RegistrarEtiquetasTablas(int ventana, std::function<std::vector<QLabel*>()> etiquetas);

// When borrar holds: empties every entry of both tables; with window code 1 or 2
// the labels of that window get the caption "¿ ?" and an empty tooltip (code 0
// touches no window). When borrar is false nothing is done.
void BorrarTablasTarifas(bool borrar, int ventana);

// A field of an entry whose number does not fit a byte (0..255).
struct FalloTrama {
    int indice = 0;      // period 0..7 or holiday entry 0..24
    QString texto;       // the entry's text
};

// The 24 bytes of day table 0..7: for each period hour, minute, tariff; a period
// not in use (text not exactly 10 characters) gives 0, 0, 0. nullopt when a
// field does not fit a byte: the meter must not be programmed with a wrapped
// value; fallo then names the entry.
std::optional<QByteArray> TramaTablaDia(int tabla, FalloTrama* fallo = nullptr);

// The 50 bytes of month 1..12: for each entry the day and the year (255 for
// "**"); an entry not in use (text not exactly 6 characters) gives 0, 0.
// nullopt when a field does not fit a byte (see TramaTablaDia).
std::optional<QByteArray> TramaFestivosMes(int mes, FalloTrama* fallo = nullptr);

}  // namespace quelvo::core
