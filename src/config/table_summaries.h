#pragma once
// One-line summaries of the eight tariff day tables, shown beside the tables'
// names: the periods' start times and tariffs, "00:00-T3, 08:00-T1, 22:00-T2".
#include "core/tariff_tables.h"

#include <QString>

#include <array>

namespace quelvo::config {

// Longest caption shown whole: three periods.
inline constexpr int kLongitudResumen = 28;

struct ResumenTabla {
    QString titulo;   // caption: the text, or its first 28 characters and ",.."
    QString consejo;  // tooltip: the whole text with a blank on each side
};

// For each period of exactly 10 characters, in order, its first five characters,
// "-" and its tariff mark ("T" and the digit), joined by ", "; empty for a table
// without periods.
QString TextoResumenTabla(const std::array<QString, core::kPeriodosPorTabla>& periodos);

ResumenTabla ResumenTablaDia(const std::array<QString, core::kPeriodosPorTabla>& periodos);

}  // namespace quelvo::config
