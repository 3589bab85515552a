/*
 * Builds the caption and tooltip that sum up a day table, from the periods that have the
 * ten-character form.
 */
#include "config/table_summaries.h"

#include <QStringList>

namespace quelvo::config {

QString TextoResumenTabla(const std::array<QString, core::kPeriodosPorTabla>& periodos)
{
    QStringList partes;
    for (const QString& p : periodos)
        if (p.size() == 10)
            partes << p.left(5) + QChar('-') + p.right(2);
    return partes.join(QStringLiteral(", "));
}

ResumenTabla ResumenTablaDia(const std::array<QString, core::kPeriodosPorTabla>& periodos)
{
    const QString texto = TextoResumenTabla(periodos);
    ResumenTabla r;
    // Each period takes 8 characters and each separator 2, so three periods fill exactly 28. A
    // fourth gives 38 characters, which is cut to 28 with ",.." added.
    r.titulo = texto.size() <= kLongitudResumen ? texto : texto.left(kLongitudResumen) + QStringLiteral(",..");
    r.consejo = QChar(' ') + texto + QChar(' ');
    return r;
}

}  // namespace quelvo::config
