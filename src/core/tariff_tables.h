#pragma once
// The tariff day tables and the holiday calendar (the program keeps its copy in
// programa()), and the packers that turn one day table or one month of holidays
// into the bytes written to the meter.
//
// Formats:
//   period  "hh:mm - Tt"  exactly 10 characters (07:30 with tariff 2: "07:30 - T2")
//   holiday "yymmdd"      exactly 6 characters, "**" as year for every year
// An empty text is an entry not in use.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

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

// Caption (with an empty tooltip) that the configuration and factory windows give
// their eight table summary labels when they clear the tables before a read.
inline const QString kEtiquetaTablaBorrada = QStringLiteral("¿ ?");

// When borrar holds: empties every entry of both and returns true, and the window
// that asked relabels its own labels (kEtiquetaTablaBorrada). When borrar is false
// nothing is done and the result is false.
bool BorrarTablasTarifas(bool borrar, TablasDia& tablas, Festivos& festivos);

// A field of an entry whose number does not fit a byte (0..255).
struct FalloTrama {
    int indice = 0;      // period 0..7 or holiday entry 0..24
    QString texto;       // the entry's text
};

// The 24 bytes of day table 0..7 of `tablas`: for each period hour, minute,
// tariff; a period not in use (text not exactly 10 characters) gives 0, 0, 0.
// nullopt when a field does not fit a byte: the meter must not be programmed with
// a wrapped value; fallo then names the entry.
std::optional<QByteArray> TramaTablaDia(const TablasDia& tablas, int tabla, FalloTrama* fallo = nullptr);

// The 50 bytes of month 1..12 of `festivos`: for each entry the day and the year
// (255 for "**"); an entry not in use (text not exactly 6 characters) gives 0, 0.
// nullopt when a field does not fit a byte (see TramaTablaDia).
std::optional<QByteArray> TramaFestivosMes(const Festivos& festivos, int mes, FalloTrama* fallo = nullptr);

}  // namespace quelvo::core
