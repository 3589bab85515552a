/*
 * Builds the thirteen month rows of an energies list and turns them into shown texts, stored rows
 * and CSV text. FilasEnergias makes the empty rows, and AnotarBloque fills one row from each
 * decoded block. FilasLeidas then tells whether every value arrived, and FilasAcumulados hands the
 * keys and values to the store. The title and CSV functions take the texts as the list shows them,
 * so an export repeats what is on screen.
 */
#include "readings/energy_list.h"

#include "core/language.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace quelvo::readings {
namespace {

// Month names sit right after it: month m of an earlier row is text 150 + m, so months 1..12 use
// L151..L162.
constexpr int kTextoActual = 150;      // the current period
constexpr int kTextoMagnitud0 = 142;   // L142..L147
const QString kFinLinea = QStringLiteral("\r\n");

}  // namespace

// Steps back one month at a time from the first day of the current month, so the year changes on
// its own. From February, k = 2 gives December of the year before.
QVector<FilaEnergias> FilasEnergias(const QDate& hoy)
{
    QVector<FilaEnergias> filas;
    const QDate primero(hoy.year(), hoy.month(), 1);
    for (int k = 0; k < kMesesEnergia; ++k) {
        const QDate d = primero.addMonths(-k);
        FilaEnergias f;
        f.anio = d.year();
        f.mes = d.month();
        // Two zero-padded digits for the year within its century and two for the month. Text order
        // then matches month order within a century.
        f.clave = QStringLiteral("%1%2").arg(d.year() % 100, 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10,
                                                                                           QLatin1Char('0'));
        // Only row 0 gets L150. Every earlier row shows its month name, a blank and the year
        // padded to four digits.
        f.periodo = k == 0 ? core::TextoIdioma(kTextoActual)
                           : core::TextoIdioma(kTextoActual + d.month()) + QLatin1Char(' ') +
                                 QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        filas.push_back(f);
    }
    return filas;
}

void AnotarBloque(QVector<FilaEnergias>& filas, int mes, const BloqueEnergia& bloque, quint32 relacion)
{
    // A month outside the list's rows is dropped without a trace.
    if (mes < 0 || mes >= filas.size())
        return;
    // Only values present in the block overwrite the row. A value missing from a short answer
    // leaves what the row held, which is empty after FilasEnergias.
    for (std::size_t i = 0; i < bloque.valores.size(); ++i)
        if (bloque.valores[i])
            filas[mes].valores[i] = TextoEnergia(*bloque.valores[i], relacion);
}

bool FilasLeidas(const QVector<FilaEnergias>& filas)
{
    // Needs exactly thirteen rows: a list of any other size never counts as read, even with no
    // empty value.
    if (filas.size() != kMesesEnergia)
        return false;
    for (const auto& f : filas)
        for (const auto& v : f.valores)
            if (v.isEmpty())
                return false;
    return true;
}

QVector<core::FilaAcumulados> FilasAcumulados(const QVector<FilaEnergias>& filas)
{
    QVector<core::FilaAcumulados> r;
    r.reserve(filas.size());
    for (const auto& f : filas)
        r.push_back({f.clave, f.valores});
    return r;
}

QString TextoMagnitud(int magnitud)
{
    return QLatin1Char(' ') + core::TextoIdioma(kTextoMagnitud0 + magnitud);
}

QStringList TitulosEnergias(const QString& parteLinea, const QString& parteMagnitud, int magnitud)
{
    // Magnitudes 3..5 get " kvarh" and 0..2 get " kWh".
    const QString unidad = EsReactiva(magnitud) ? QStringLiteral(" kvarh") : QStringLiteral(" kWh");
    const QString partes = parteLinea + parteMagnitud;
    QStringList t;
    t << QLatin1Char(' ') + core::TextoIdioma(148) + QLatin1Char(' ');
    t << partes + QLatin1Char(' ') + core::TextoIdioma(149) + unidad;
    for (int tarifa = 1; tarifa <= 4; ++tarifa)
        t << partes + QStringLiteral(" T%1").arg(tarifa) + unidad;
    return t;
}

QString PrimeraLineaCsvEnergias(const QString& descripcion, const QString& parteLinea)
{
    QString s = core::TextoIdioma(164) + QLatin1Char(' ') + descripcion;
    if (!parteLinea.isEmpty())
        s += QStringLiteral("  ") + parteLinea;
    return s;
}

QString TextoCsvEnergias(const QString& primeraLinea, const QStringList& titulos,
                         const QVector<QStringList>& filasMostradas, QChar separadorCampo,
                         QChar separadorDecimal)
{
    // The first line is followed by one empty line before the titles.
    QString s = primeraLinea + kFinLinea + kFinLinea;
    for (const QString& t : titulos)
        s += t + separadorCampo;
    s += kFinLinea;
    for (const QStringList& fila : filasMostradas) {
        // The field is a copy, so replacing its points leaves the shown rows unchanged.
        for (QString campo : fila)
            s += campo.replace(QLatin1Char('.'), separadorDecimal) + separadorCampo;
        s += kFinLinea;
    }
    return s;
}

bool EscribirCsvEnergias(const QString& ruta, const QString& texto)
{
    return platform::writeFileReplacing(ruta, platform::toCp1252(texto));
}

}  // namespace quelvo::readings
