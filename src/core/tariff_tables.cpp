/*
 * Packs the tariff day tables and the monthly holiday lists into the byte frames written to the
 * meter, and empties both on request. Every field goes through campoByte, so one field outside
 * 0..255 abandons the whole frame and, when asked, reports that entry through FalloTrama.
 */
#include "core/tariff_tables.h"

#include "core/numbers.h"

#include <cmath>

namespace quelvo::core {

namespace {


// The field as a byte, or -1 when it does not fit one.
int campoByte(const QString& group)
{
    // Rounded before the range check, so "07" gives 7 and a value just under 255.5 still fits.
    const double v = std::round(ValorNumerico(group));
    if (v < 0.0 || v > 255.0)
        return -1;
    return static_cast<int>(v);
}

}  // namespace

bool BorrarTablasTarifas(bool borrar, TablasDia& tablas, Festivos& festivos)
{
    if (!borrar)
        return false;
    for (auto& tabla : tablas)
        for (auto& periodo : tabla)
            periodo.clear();
    for (auto& mes : festivos)
        for (auto& festivo : mes)
            festivo.clear();
    return true;
}

std::optional<QByteArray> TramaTablaDia(const TablasDia& tablas, int tabla, FalloTrama* fallo)
{
    QByteArray frame;
    frame.reserve(kLongitudTramaTablaDia);
    if (tabla < 0 || tabla >= kNumTablasDia)
        return std::nullopt;
    for (int p = 0; p < kPeriodosPorTabla; ++p) {
        const QString& text = tablas[static_cast<size_t>(tabla)][static_cast<size_t>(p)];
        int hour = 0, minute = 0, tariff = 0;
        // Fields sit at fixed positions: "07:30 - T2" gives hour 7 (chars 0-1), minute 30 (chars
        // 3-4), tariff 2 (char 9).
        if (text.size() == 10) {
            hour = campoByte(text.mid(0, 2));
            minute = campoByte(text.mid(3, 2));
            tariff = campoByte(text.mid(9, 1));
            // The first bad period ends the packing; no partial frame is returned.
            if (hour < 0 || minute < 0 || tariff < 0) {
                if (fallo)
                    *fallo = {p, text};
                return std::nullopt;
            }
        }
        frame.append(static_cast<char>(hour));
        frame.append(static_cast<char>(minute));
        frame.append(static_cast<char>(tariff));
    }
    return frame;
}

std::optional<QByteArray> TramaFestivosMes(const Festivos& festivos, int mes, FalloTrama* fallo)
{
    if (mes < 1 || mes > 12)
        return std::nullopt;
    QByteArray frame;
    frame.reserve(kLongitudTramaFestivos);
    for (int e = 0; e < kFestivosPorMes; ++e) {
        // Indexed by mes directly, since index 0 of Festivos is unused.
        const QString& text = festivos[static_cast<size_t>(mes)][static_cast<size_t>(e)];
        int day = 0, year = 0;
        if (text.size() == 6) {
            // Only day (chars 4-5) and year are packed; the month is implied by the frame.
            // "**0315" gives 15, 255.
            day = campoByte(text.mid(4, 2));
            year = text.left(2) == QLatin1String("**") ? 255 : campoByte(text.left(2));
            if (day < 0 || year < 0) {
                if (fallo)
                    *fallo = {e, text};
                return std::nullopt;
            }
        }
        frame.append(static_cast<char>(day));
        frame.append(static_cast<char>(year));
    }
    return frame;
}

}  // namespace quelvo::core
