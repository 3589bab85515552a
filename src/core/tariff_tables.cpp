#include "core/tariff_tables.h"

#include "core/numbers.h"

#include <QLabel>

#include <cmath>
#include <map>

namespace quelvo::core {

namespace {

TablasDia g_tablas;
Festivos g_festivos;
std::map<int, std::function<std::vector<QLabel*>()>> g_etiquetas;

// The field as a byte, or -1 when it does not fit one.
int campoByte(const QString& group)
{
    const double v = std::round(ValorNumerico(group));
    if (v < 0.0 || v > 255.0)
        return -1;
    return static_cast<int>(v);
}

}  // namespace

TablasDia& TablasTou()
{
    return g_tablas;
}

Festivos& TablaFestivos()
{
    return g_festivos;
}

void RegistrarEtiquetasTablas(int ventana, std::function<std::vector<QLabel*>()> etiquetas)
{
    if (etiquetas)
        g_etiquetas[ventana] = std::move(etiquetas);
    else
        g_etiquetas.erase(ventana);
}

void BorrarTablasTarifas(bool borrar, int ventana)
{
    if (!borrar)
        return;
    for (auto& tabla : g_tablas)
        for (auto& periodo : tabla)
            periodo.clear();
    for (auto& mes : g_festivos)
        for (auto& festivo : mes)
            festivo.clear();
    if (ventana != kVentanaFabrica && ventana != kVentanaConfig)
        return;
    auto it = g_etiquetas.find(ventana);
    if (it == g_etiquetas.end() || !it->second)
        return;
    for (QLabel* label : it->second()) {
        if (!label)
            continue;
        label->setText(QStringLiteral("¿ ?"));
        label->setToolTip(QString());
    }
}

std::optional<QByteArray> TramaTablaDia(int tabla, FalloTrama* fallo)
{
    QByteArray frame;
    frame.reserve(kLongitudTramaTablaDia);
    if (tabla < 0 || tabla >= kNumTablasDia)
        return std::nullopt;
    for (int p = 0; p < kPeriodosPorTabla; ++p) {
        const QString& text = g_tablas[static_cast<size_t>(tabla)][static_cast<size_t>(p)];
        int hour = 0, minute = 0, tariff = 0;
        if (text.size() == 10) {
            hour = campoByte(text.mid(0, 2));
            minute = campoByte(text.mid(3, 2));
            tariff = campoByte(text.mid(9, 1));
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

std::optional<QByteArray> TramaFestivosMes(int mes, FalloTrama* fallo)
{
    if (mes < 1 || mes > 12)
        return std::nullopt;
    QByteArray frame;
    frame.reserve(kLongitudTramaFestivos);
    for (int e = 0; e < kFestivosPorMes; ++e) {
        const QString& text = g_festivos[static_cast<size_t>(mes)][static_cast<size_t>(e)];
        int day = 0, year = 0;
        if (text.size() == 6) {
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
