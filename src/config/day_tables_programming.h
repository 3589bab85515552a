#pragma once
// Programming of the eight tariff day tables and the twelve months of holidays
// from the shared tables: one write per table and per month after the enable
// row, nothing read back.
#include "config/programming.h"
#include "core/tariff_tables.h"

#include <array>
#include <functional>

namespace quelvo::config {

// Registers of day tables 0..7 (12 registers each).
inline constexpr std::array<int, core::kNumTablasDia> kRegistrosTablasDia{592, 608, 656, 672, 688, 704, 720, 736};
// Registers of the holidays of a month 1..12 (25 registers each).
constexpr int RegistroFestivosMes(int mes)
{
    return 2048 + 32 * (mes - 1);
}

// The 20 writes of the given tables (tables 0..7, then months 1..12), or the
// refusal that names the first entry whose field does not fit a byte.
PlanProgramacion PlanTablasTarifas(const core::TablasDia& tablas, const core::Festivos& festivos);

// The whole command: question (texts 258 and 198), enable row (text 108), the
// plan of the tables as they are when the user says Yes, result texts 227 and 228.
OrdenProgramacion OrdenTablasTarifas(const core::TablasDia& tablas, const core::Festivos& festivos,
                                     std::function<void(bool habilitar)> botones);

}  // namespace quelvo::config
