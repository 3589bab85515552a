/*
 * Builds the XML answers of the local service and the CSV and tariff texts of its exports. The
 * data comes from the database: monthly accumulated values (ACUMULADOS) and load-curve samples
 * (CURVACARGAS) of one meter, magnitude and inclusive FECHA range. Request texts must pass
 * `cifras` and then go into prepared queries as bound values. Rows are elements with
 * single-quoted, escaped attributes. The Web_Solicitar* functions wrap them in
 * <respuesta><id>…<datos> envelopes, and the prices that VerificarValoresPrecioTarifas stores in
 * the context feed the cost columns of the increments.
 */
#include "web/xml_answers.h"

#include "comms/modbus_codec.h"
#include "web/web_exports.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo::web {
namespace {

// CR ends each XML line of the answers; CRLF ends each CSV line.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// A request text that the queries may take: digits only (blanks around ignored).
bool cifras(const QString& texto, qint64& valor)
{
    const QString t = texto.trimmed();
    // At most 18 digits always fit in a qint64, so toLongLong cannot overflow; signs, points and
    // inner blanks are refused (" 42 " gives 42, "+5" and "" fail).
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    valor = t.toLongLong(&ok);
    return ok;
}

// The digits of a stored FECHA with its leading zeros (yymm or yymmddhhnn), so a
// date of 2000-2009 keeps its year in front.
QString digitosFecha(const QVariant& v, int ancho)
{
    // Pads the stored number with zeros to the width, e.g. 905 with width 4 gives "0905".
    return QStringLiteral("%1").arg(v.toLongLong(), ancho, 10, QLatin1Char('0'));
}

// yymm -> "mm/yy"
QString periodo(const QString& yymm)
{
    // Takes exactly two digits from each end, e.g. "0905" gives "05/09".
    return yymm.right(2) + u'/' + yymm.left(2);
}

QString conDecimal(QString numero, QChar decimal)
{
    // Numbers are formatted with '.' first; this swaps every point for the configured CSV decimal
    // mark.
    return numero.replace(u'.', decimal);
}

// valida is true only when all four request texts are plain digits; the numbers are then what the
// query binds.
struct Consulta {
    bool valida = false;
    qint64 id = 0, inicio = 0, fin = 0, magnitud = 0;
};

Consulta consulta(const QString& id, const QString& inicio, const QString& fin, const QString& magnitud)
{
    Consulta c;
    // The && stops at the first bad text, so later fields stay 0, but valida is false and nothing
    // reads them.
    c.valida = cifras(id, c.id) && cifras(inicio, c.inicio) && cifras(fin, c.fin) && cifras(magnitud, c.magnitud);
    return c;
}

bool ejecutar(QSqlQuery& q, const QString& tabla, const QString& columnas, const Consulta& c)
{
    q.setForwardOnly(true);
    // Only the column list and table name are pasted into the SQL, and both are literals of this
    // file. The request values are bound in the order of the ? marks: meter, magnitude, start,
    // end. Both bounds are inclusive, and the rows come oldest first, which the pairing of
    // consecutive months needs.
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE IDEQUIPO=? AND MAGNITUD=? AND FECHA>=? AND FECHA<=? "
                                  "ORDER BY FECHA ASC")
                       .arg(columnas, tabla)))
        return false;
    q.addBindValue(c.id);
    q.addBindValue(c.magnitud);
    q.addBindValue(c.inicio);
    q.addBindValue(c.fin);
    return q.exec();
}

// One stored month: its yymm digits and the five values as texts "0.0".
struct Mes {
    QString fecha;
    std::array<QString, 5> v;
};

// False for an invalid request, a closed database or a failed query. An empty result is still true
// with no months; each caller decides what too few months means.
bool leerMeses(const ContextoWeb& ctx, const Consulta& c, QVector<Mes>& meses)
{
    if (!c.valida || !ctx.db.isOpen())
        return false;
    QSqlQuery q(ctx.db);
    if (!ejecutar(q, QStringLiteral("ACUMULADOS"), QStringLiteral("FECHA, T, T1, T2, T3, T4"), c))
        return false;
    while (q.next()) {
        Mes m;
        m.fecha = digitosFecha(q.value(0), 4);
        for (int j = 0; j < 5; ++j)
            m.v[j] = comms::FormatoDecimas(q.value(1 + j).toDouble());
        meses.push_back(m);
    }
    return true;
}

QString atributo(const QString& nombre, const QString& valor)
{
    // The value sits in single quotes; EscaparXml turns ' into &apos;, so no value can close the
    // quote. The trailing blank separates it from the next attribute.
    return nombre + QStringLiteral("='") + EscaparXml(valor) + QStringLiteral("' ");
}

QString cabeceraTarifas(const QStringList& textos, QChar campo)
{
    QString s;
    // Each column starts with the field separator so it can follow the previous one: with text 62
    // written X and ';' this gives ";X 1;X 2;X 3;X 4".
    for (int t = 1; t <= 4; ++t)
        s += campo + TextoWebDe(textos, 62) + u' ' + QString::number(t);
    return s;
}

const QRegularExpression& numerico()
{
    // Optional sign, then digits with an optional point, or a point and digits, with blanks
    // allowed around: "0.12", ".5" and "3." match, "1,5", "1e2" and "" do not. It is compiled
    // once.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    return re;
}

}  // namespace

SeparadoresCsv SeparadoresConfigurados(const core::ConfiguracionComunicaciones& c)
{
    // A configured index outside core::kSeparadores falls back to entry 0, so a damaged setting
    // still yields a separator.
    auto sep = [](int i) { return core::kSeparadores.at(i >= 0 && i < core::kSeparadores.size() ? i : 0); };
    return {sep(c.CSV0), sep(c.CSV1), sep(c.CSV2), sep(c.CSV3)};
}

QString EscaparXml(const QString& texto)
{
    QString s;
    s.reserve(texto.size());
    for (QChar c : texto) {
        // Works per UTF-16 unit. The five XML specials become entities, tab, LF and CR stay as
        // they are, and any other code below 0x20 becomes a blank.
        switch (c.unicode()) {
        case '&': s += QStringLiteral("&amp;"); break;
        case '<': s += QStringLiteral("&lt;"); break;
        case '>': s += QStringLiteral("&gt;"); break;
        case '\'': s += QStringLiteral("&apos;"); break;
        case '"': s += QStringLiteral("&quot;"); break;
        case '\t':
        case '\n':
        case '\r': s += c; break;
        default:
            // Control characters cannot stand in an XML text: a blank instead.
            s += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
    return s;
}

QString TextoWebDe(const QStringList& textos, int n)
{
    return core::TextoWebDeLista(textos, n);
}

// Answer with id 1. Texts 0–36 and 62–68 each go in their own <dN>. Texts 43–49 go comma-joined
// into d98 and texts 50–61 into d99, each with a trailing comma. The same texts repeat as <Acu>,
// <s> and <m> elements. Prices 1..4 follow with six decimals; entry 0 is not sent.
QString Web_VerificarAcceso(const QStringList& textosWeb, const std::array<float, 5>& precios)
{
    auto t = [&](int n) { return EscaparXml(TextoWebDe(textosWeb, n)); };
    QString s = QStringLiteral("<respuesta><id>1</id><datos>");
    auto elemento = [&](int n) {
        s += QStringLiteral("<d%1>").arg(n) + t(n) + QStringLiteral("</d%1>").arg(n);
    };
    for (int n = 0; n <= 36; ++n)
        elemento(n);
    for (int n = 62; n <= 68; ++n)
        elemento(n);
    s += QStringLiteral("<d98>");
    for (int n = 43; n <= 49; ++n)
        s += t(n) + u',';
    s += QStringLiteral("</d98><d99>");
    for (int n = 50; n <= 61; ++n)
        s += t(n) + u',';
    s += QStringLiteral("</d99>");
    for (int n = 37; n <= 42; ++n)
        s += QStringLiteral("<Acu>") + t(n) + QStringLiteral("</Acu>");
    for (int n = 43; n <= 49; ++n)
        s += QStringLiteral("<s>") + t(n) + QStringLiteral("</s>");
    for (int n = 50; n <= 61; ++n)
        s += QStringLiteral("<m>") + t(n) + QStringLiteral("</m>");
    for (int k = 1; k <= 4; ++k)
        s += QStringLiteral("<p%1>").arg(k) + core::FormatoDecimal(precios[k], 6) + QStringLiteral("</p%1>").arg(k);
    s += QStringLiteral("</datos></respuesta>");
    return s;
}

QString Web_SolicitarEquipos(const QString& parametro1, const QVector<EquipoWeb>& equipos)
{
    // The id echoes the request's first parameter, escaped.
    QString s = QStringLiteral("<respuesta>") + CR + QStringLiteral("   <id>") + EscaparXml(parametro1) +
                QStringLiteral("</id>") + CR + QStringLiteral("  <datos>") + CR;
    for (const auto& e : equipos) {
        // The image name pads the model index to two digits, e.g. model 3 gives images/03.jpg.
        s += QStringLiteral("    <eq Id='") + EscaparXml(e.id.trimmed()) + QStringLiteral("' M='") +
             EscaparXml(e.modelo.trimmed()) + QStringLiteral("' N='") + EscaparXml(e.descripcion.trimmed()) +
             QStringLiteral("' IdMod='") + QString::number(e.indiceModelo) + QStringLiteral("' I='images/") +
             QStringLiteral("%1").arg(e.indiceModelo, 2, 10, QLatin1Char('0')) + QStringLiteral(".jpg'/>") + CR;
    }
    s += QStringLiteral("   </datos>") + CR + QStringLiteral(" </respuesta>") + CR;
    return s;
}

QVector<EquipoWeb> EquiposCargados(const core::BaseDatosEquipos& base)
{
    QVector<EquipoWeb> lista;
    const auto& equipos = base.Equipos();
    const auto& modelos = base.Modelos();
    // Starts at 1, so entry 0 of the meter list never reaches the page.
    for (int i = 1; i < equipos.size(); ++i) {
        const auto& e = equipos[i];
        EquipoWeb w;
        w.id = QString::number(e.IdEquipo);
        w.descripcion = e.Descripcion;
        w.indiceModelo = e.Modelo;
        // A model index outside the model list leaves the model description empty.
        if (e.Modelo >= 0 && e.Modelo < modelos.size())
            w.modelo = modelos[e.Modelo].Descripcion;
        lista.push_back(w);
    }
    return lista;
}

// The prices arrive URL-encoded, with "%2E" for the point and "%2D" between tariffs. For example,
// "0%2E12%2D0%2E10%2D0%2E08%2D0%2E05" gives four parts. Any other count returns kErrorPrecios and
// changes no price.
QString VerificarValoresPrecioTarifas(const QString& parametro6, std::array<float, 5>& precios)
{
    QString texto = parametro6;
    texto.replace(QStringLiteral("%2E"), QStringLiteral("."));
    const QStringList partes = texto.split(QStringLiteral("%2D"));
    if (partes.size() != 4)
        return kErrorPrecios;
    QString mensaje;
    // Each tariff is checked on its own. A bad one keeps its old price and sets the message, while
    // good ones are still stored. The message names the last bad tariff, and an empty return means
    // all four were taken.
    for (int k = 1; k <= 4; ++k) {
        const QString& parte = partes.at(k - 1);
        if (!numerico().match(parte).hasMatch()) {
            mensaje = kPrecioIncorrecto + QString::number(k);
            continue;
        }
        const double v = core::ValorNumerico(parte);
        // A price of 0 or above 5 is refused.
        if (v == 0.0 || v > 5.0) {
            mensaje = kPrecioIncorrecto + QString::number(k);
            continue;
        }
        precios[k] = static_cast<float>(v);
    }
    return mensaje;
}

QString XmlAcumulados(const ContextoWeb& ctx, const QString& id, const QString& inicio, const QString& fin,
                      const QString& magnitud, bool exportar, TextosExportacion& exportacion)
{
    // Cleared first, so an empty answer never leaves an earlier CSV behind.
    exportacion.csv.clear();
    QVector<Mes> meses;
    if (!leerMeses(ctx, consulta(id, inicio, fin, magnitud), meses) || meses.isEmpty())
        return {};
    const auto& sep = ctx.separadores;
    QString csv;
    if (exportar)
        csv = TextoWebDe(ctx.textosWeb, 16) + sep.campo + TextoWebDe(ctx.textosWeb, 23) +
              cabeceraTarifas(ctx.textosWeb, sep.campo) + CRLF;
    QString filas;
    for (const auto& m : meses) {
        // Each month gives f as its yymm digits, d as "mm/yy", at as the total and a1..a4 as the
        // tariffs.
        filas += QStringLiteral("     <r ") + atributo(QStringLiteral("f"), m.fecha) +
                 atributo(QStringLiteral("d"), periodo(m.fecha)) + atributo(QStringLiteral("at"), m.v[0]);
        for (int t = 1; t <= 4; ++t)
            filas += atributo(QStringLiteral("a%1").arg(t), m.v[t]);
        filas += QStringLiteral("/>") + CR;
        if (exportar) {
            // The CSV date is month, date separator, year: "0905" gives "05", the separator, then
            // "09".
            csv += m.fecha.right(2) + sep.fecha + m.fecha.left(2);
            for (const auto& v : m.v)
                csv += sep.campo + conDecimal(v, sep.decimal);
            csv += CRLF;
        }
    }
    exportacion.csv = csv;
    return filas;
}

namespace {

// The increments of one pair of stored months ("0.0") and their costs ("0.00"):
// index 0 the total, 1..4 the tariffs. A tariff's cost is its unrounded increment
// times its price; the total cost adds the tariffs' costs as written.
struct Incremento {
    std::array<QString, 5> incrementos;
    std::array<QString, 5> costes;
};

// Each increment is the later month's text minus the earlier's. For example, T1 going from "100.0"
// to "112.5" with price 0.1 gives the increment "12.5" and the cost "1.25". Index 0 of the
// increments is the total's own increment, not a sum of the tariffs.
Incremento incrementoDe(const Mes& antes, const Mes& ahora, const std::array<float, 5>& precios)
{
    Incremento r;
    std::array<double, 5> valor{};
    for (size_t j = 0; j < 5; ++j) {
        valor[j] = core::ValorNumerico(ahora.v[j]) - core::ValorNumerico(antes.v[j]);
        r.incrementos[j] = core::FormatoDecimal(valor[j], 1);
    }
    QString total = core::FormatoDecimal(0.0, 2);
    for (size_t t = 1; t <= 4; ++t) {
        r.costes[t] = core::FormatoDecimal(valor[t] * static_cast<double>(precios[t]), 2);
        // Reading back and rounding at every step keeps the total equal to the sum of the costs as
        // shown, e.g. "1.25" plus "0.80" gives "2.05".
        total = core::FormatoDecimal(core::ValorNumerico(total) + core::ValorNumerico(r.costes[t]), 2);
    }
    r.costes[0] = total;
    return r;
}

// One element: its name, the attributes in common, then "at" and "a1".."a4".
QString elementoValores(const QString& nombre, const QString& comun, const std::array<QString, 5>& valores)
{
    // `comun` already ends with a blank, so the next attribute follows it directly.
    QString s = QStringLiteral("     <") + nombre + u' ' + comun + atributo(QStringLiteral("at"), valores[0]);
    for (size_t t = 1; t <= 4; ++t)
        s += atributo(QStringLiteral("a%1").arg(t), valores[t]);
    return s + QStringLiteral("/>") + CR;
}

// The CSV line of a pair of months: the span, the costs, an empty field, the increments.
QString lineaCsvIncremento(const QString& tramo, const Incremento& inc, const SeparadoresCsv& sep)
{
    // The columns match the header written in XmlIncrementales: the span, five cost columns (total
    // first), the empty column, then five increment columns.
    QString linea = tramo;
    for (const auto& c : inc.costes)
        linea += sep.campo + conDecimal(c, sep.decimal);
    linea += sep.campo;
    for (const auto& i : inc.incrementos)
        linea += sep.campo + conDecimal(i, sep.decimal);
    return linea + CRLF;
}

}  // namespace

QString XmlIncrementales(const ContextoWeb& ctx, const QString& id, const QString& inicio, const QString& fin,
                         const QString& magnitud, bool exportar, TextosExportacion& exportacion)
{
    QVector<Mes> meses;
    // At least two months are needed, since each row pairs a month with the one before it.
    if (!leerMeses(ctx, consulta(id, inicio, fin, magnitud), meses) || meses.size() < 2) {
        exportacion.csv.clear();
        return {};
    }
    const auto& sep = ctx.separadores;
    const auto& tx = ctx.textosWeb;
    QString csv;
    if (exportar)
        csv = TextoWebDe(tx, 16) + sep.campo + TextoWebDe(tx, 23) + QStringLiteral(" €") + cabeceraTarifas(tx, sep.campo) +
              sep.campo + sep.campo + TextoWebDe(tx, 23) + QStringLiteral(" kW") + cabeceraTarifas(tx, sep.campo) + CRLF;
    QString filas;
    for (int k = 1; k < meses.size(); ++k) {
        const Mes& antes = meses[k - 1];
        const Mes& ahora = meses[k];
        const QString tramo = periodo(antes.fecha) + QStringLiteral(" - ") + periodo(ahora.fecha);
        const Incremento inc = incrementoDe(antes, ahora, ctx.precios);
        // f counts from 2 for the first pair, d is the span "mm/yy - mm/yy", and c is the earlier
        // month.
        const QString comun = atributo(QStringLiteral("f"), QString::number(k + 1)) + atributo(QStringLiteral("d"), tramo) +
                              atributo(QStringLiteral("c"), periodo(antes.fecha));
        filas += elementoValores(QStringLiteral("r"), comun, inc.incrementos);
        // Each pair gives an r element with the increments and an m element with the costs.
        filas += elementoValores(QStringLiteral("m"), comun, inc.costes);
        if (exportar)
            csv += lineaCsvIncremento(tramo, inc, sep);
    }
    exportacion.csv = exportar ? csv : QString();
    return filas;
}

// Returns false for a non-digit id, a closed database, a failed query or no record; modelo and
// relacion are then left as they were.
bool LeerModeloRelacion(QSqlDatabase db, const QString& id, int& modelo, qint64& relacion)
{
    qint64 n = 0;
    if (!cifras(id, n) || !db.isOpen())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IdEquipo, MODELO, RELACION FROM equipos WHERE IdEquipo=?"));
    q.addBindValue(n);
    if (!q.exec() || !q.next())
        return false;
    modelo = q.value(1).toInt();
    relacion = q.value(2).toLongLong();
    return true;
}

namespace {

// What a stored sample is divided by and multiplied with: the samples of the 3x1
// meter without curve and of the transformer meter are thousandths, those of every
// other model hundredths; a ratio of 0 or of no record counts as 1.
struct EscalaCurva {
    double divisor = 100.0;
    qint64 relacion = 1;
};

EscalaCurva escalaCurva(QSqlDatabase db, const QString& id)
{
    int modelo = 0;
    EscalaCurva e;
    // No record or a ratio of 0 both give a ratio of 1.
    if (!LeerModeloRelacion(db, id, modelo, e.relacion) || e.relacion == 0)
        e.relacion = 1;
    const bool milesimas = core::EsModelo(modelo, core::Modelo::TresPorUno8422) ||
                           core::EsModelo(modelo, core::Modelo::Transformador917);
    // For example, a sample of 12345 from a hundredths model with ratio 20 shows as 12345 / 100 ×
    // 20 = "2469.00".
    e.divisor = milesimas ? 1000.0 : 100.0;
    return e;
}

// One sample: its FECHA digits yymmddhhnn, split, and its value as shown ("0.00").
struct Muestra {
    QString f, yy, mm, dd, hh, nn, valor;
};

Muestra muestraDe(const QSqlQuery& q, const EscalaCurva& e)
{
    Muestra m;
    // For example, a stored 905311430 padded to ten digits gives "0905311430": yy 09, mm 05, dd
    // 31, hh 14, nn 30.
    m.f = digitosFecha(q.value(0), 10);
    m.yy = m.f.mid(0, 2);
    m.mm = m.f.mid(2, 2);
    m.dd = m.f.mid(4, 2);
    m.hh = m.f.mid(6, 2);
    m.nn = m.f.mid(8, 2);
    m.valor = core::FormatoDecimal(q.value(1).toDouble() / e.divisor * static_cast<double>(e.relacion), 2);
    return m;
}

// The row of a sample; the label is the full date at a new day, else the time.
QString filaCurva(const Muestra& m, QString& diaAnterior)
{
    const QString fecha = m.dd + u'/' + m.mm + u'/' + m.yy + u' ' + m.hh + u':' + m.nn;
    // The first row has a null day and so always gets the full date. After that, only a change of
    // the day digits brings the date back, e.g. "31/05/09 14:30" followed by "14:45".
    const QString etiqueta = (diaAnterior.isNull() || m.dd != diaAnterior) ? fecha : m.hh + u':' + m.nn;
    diaAnterior = m.dd;
    return QStringLiteral("     <r ") + atributo(QStringLiteral("f"), m.f) + atributo(QStringLiteral("d"), fecha) +
           atributo(QStringLiteral("c"), etiqueta) + atributo(QStringLiteral("v"), m.valor) + QStringLiteral("/>") + CR;
}

QString lineaCsvCurva(const Muestra& m, const SeparadoresCsv& sep)
{
    // For example: 31, date separator, 05, date separator, 09, a blank, 14, time separator, 30,
    // then the field separator and the value.
    return m.dd + sep.fecha + m.mm + sep.fecha + m.yy + u' ' + m.hh + sep.hora + m.nn + sep.campo +
           conDecimal(m.valor, sep.decimal) + CRLF;
}

}  // namespace

QString XmlCurvaCargas(const ContextoWeb& ctx, const QString& id, const QString& inicio, const QString& fin,
                       const QString& magnitud, bool exportar, TextosExportacion& exportacion, float& total)
{
    exportacion.csv.clear();
    // The tariff text starts as its header. It is emptied only when the query fails; an invalid
    // request or a closed database leaves the header alone.
    exportacion.tar = kCabeceraTarificacion;
    const EscalaCurva escala = escalaCurva(ctx.db, id);
    const Consulta c = consulta(id, inicio, fin, magnitud);
    if (!c.valida || !ctx.db.isOpen())
        return {};
    QSqlQuery q(ctx.db);
    if (!ejecutar(q, QStringLiteral("CURVACARGAS"), QStringLiteral("FECHA, VALOR"), c)) {
        exportacion.tar.clear();
        return {};
    }
    QString filas;
    QString csv = TextoWebDe(ctx.textosWeb, 16) + ctx.separadores.campo + TextoWebDe(ctx.textosWeb, 17) + CRLF;
    // Samples are appended to a copy, so when no sample comes exportacion.tar keeps only the
    // header.
    QByteArray tar = exportacion.tar;
    QString diaAnterior;
    bool alguna = false;
    float suma = 0.0f;
    while (q.next()) {
        alguna = true;
        const Muestra m = muestraDe(q, escala);
        // Without export, the shown values add up into the total and become rows. With export,
        // each sample gives a CSV line and a tariff record built from its yymmdd and hhnn digits,
        // e.g. 90531 and 1430.
        if (!exportar) {
            suma += static_cast<float>(core::ValorNumerico(m.valor));
            filas += filaCurva(m, diaAnterior);
        } else {
            csv += lineaCsvCurva(m, ctx.separadores);
            tar += CrearRegistroTarificacion(m.f.left(6).toInt(), m.f.mid(6, 4).toInt(),
                                             static_cast<float>(core::ValorNumerico(m.valor)));
        }
    }
    if (!alguna)
        return {};
    // Adds to the caller's total rather than replacing it; while exporting, the sum stays 0.
    total += suma;
    exportacion.tar = tar;
    if (exportar) {
        exportacion.csv = csv;
        // While exporting, "-" only marks that samples were found; the data goes out in the CSV
        // and tariff texts.
        return QStringLiteral("-");
    }
    return filas;
}

QString Web_SolicitarAcumulados(const ParametrosWeb& p, bool exportar, const ContextoWeb& ctx,
                                TextosExportacion& exportacion)
{
    // The range keeps the four characters after the first two of each date parameter, e.g.
    // "20090531" gives "0905".
    const QString filas = XmlAcumulados(ctx, p[2], p[3].mid(2, 4), p[4].mid(2, 4), p[5], exportar, exportacion);
    return QStringLiteral("<respuesta>") + CR + QStringLiteral("   <id>") + EscaparXml(p[1]) + QStringLiteral("</id>") +
           CR + QStringLiteral("   <datos>") + CR + filas + QStringLiteral("   </datos>") + CR +
           QStringLiteral(" </respuesta>") + CR;
}

QString Web_SolicitarIncrementales(const ParametrosWeb& p, bool exportar, ContextoWeb& ctx,
                                   TextosExportacion& exportacion)
{
    QString s = QStringLiteral("<respuesta>") + CR + QStringLiteral("   <id>") + EscaparXml(p[1]) +
                QStringLiteral("</id>") + CR;
    // The prices are checked first. When they fail, the answer carries a <mal> element and empty
    // datos, and the prices that passed stay stored in the context.
    const QString mal = VerificarValoresPrecioTarifas(p[6], ctx.precios);
    QString filas;
    if (!mal.isEmpty())
        s += QStringLiteral("   <mal>") + EscaparXml(mal) + QStringLiteral("</mal>") + CR;
    else
        filas = XmlIncrementales(ctx, p[2], p[3].mid(2, 4), p[4].mid(2, 4), p[5], exportar, exportacion);
    s += QStringLiteral("   <datos>") + CR + filas + QStringLiteral("   </datos>") + CR + QStringLiteral(" </respuesta>") + CR;
    return s;
}

QString Web_SolicitarCurvaCargas(const ParametrosWeb& p, bool exportar, const ContextoWeb& ctx,
                                 TextosExportacion& exportacion)
{
    float total = 0.0f;
    // Padding the start with "0000" and the end with "2459" covers whole days: "20090531" gives
    // the range 0905310000 to 0905312459.
    const QString inicio = p[3].mid(2).trimmed() + QStringLiteral("0000");
    const QString fin = p[4].mid(2).trimmed() + QStringLiteral("2459");
    QString filas = XmlCurvaCargas(ctx, p[2], inicio, fin, p[5], exportar, exportacion, total);
    if (exportar && !filas.isEmpty())
        filas = kFilaCurvaExportada;
    QString s = QStringLiteral("<respuesta>   <id>") + EscaparXml(p[1]) + QStringLiteral("</id>   <datos>") + filas +
                QStringLiteral("   </datos>");
    // Only answers that were not exported can have a total above 0, since only they add up their
    // values.
    if (total > 0.0f)
        s += QStringLiteral("   <total> TOTAL: ") + core::FormatoDecimal(total, 1) + QStringLiteral("</total>");
    s += QStringLiteral(" </respuesta>");
    return s;
}

QString Web_SolicitarCurvaCargasLeida(const QVector<FilaCurvaLeida>& lista)
{
    QString s = QStringLiteral("<respuesta>   <id>6</id>   <datos>");
    QString fechaAnterior;
    // Walks the list from its last entry to its first. A change in the first eight characters of
    // fecha shows its first five plus the time, otherwise the time alone.
    for (auto it = lista.crbegin(); it != lista.crend(); ++it) {
        const QString fecha = it->fecha.left(8);
        const QString hora = it->fecha.mid(8, 6);
        const QString etiqueta = fecha != fechaAnterior ? it->fecha.left(5) + hora : hora;
        fechaAnterior = fecha;
        s += QStringLiteral("   <d ") + atributo(QStringLiteral("c"), etiqueta) + atributo(QStringLiteral("v"), it->valor) +
             QStringLiteral("/>");
    }
    s += QStringLiteral("   </datos> </respuesta>");
    return s;
}

}  // namespace quelvo::web
