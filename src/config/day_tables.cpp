/*
 * Implements the day-table editor's rules as string work on QStringLists, apart from any window.
 * Typed periods and holidays are checked by PeriodoTecleado and FestivoTecleado and then entered
 * by AnadirPeriodo and AnadirFestivo, which keep each list sorted. Holidays are sorted through
 * their "yymmdd" keys, so "**" wildcard keys come before any digit year and
 * ReajustarComodinesEnFechas can drop dated copies of them. ContenidoDeTablas and GuardarEnTablas
 * move the work from and to the shared fixed-size arrays. LeerFicheroTablas replays each file
 * entry through the same functions as a typed one, so a file is held to the keyboard's checks.
 */
#include "config/day_tables.h"

#include "core/helpers.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/ini_file.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace quelvo::config {
namespace {

const QString kComodin = QStringLiteral("**");
const QString kUltimoInicio = QStringLiteral("24:00");
const QString kSinPeriodo = QStringLiteral("-");

// Rounds the numeric value down, so the caller always gets a whole number, e.g. "07" gives 7.
int entero(const QString& texto)
{
    return static_cast<int>(std::floor(core::ValorNumerico(texto)));
}

bool digitos(const QString& texto)
{
    // An empty text is not digits; otherwise every character must pass CifraAscii.
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), core::CifraAscii);
}

QString dosCifras(int n)
{
    // Zero-pads to two places: 7 gives "07", 24 stays "24".
    return QStringLiteral("%1").arg(n, 2, 10, QChar('0'));
}

void insertarOrdenado(QStringList& lista, const QString& texto)
{
    // upper_bound is a binary search, so the list must already be ascending; an equal text goes
    // after its equals and the order is kept.
    lista.insert(std::upper_bound(lista.begin(), lista.end(), texto), texto);
}

QString seccionTabla(int t)
{
    return QStringLiteral("T%1").arg(t);
}

QString clavePeriodo(int i)
{
    return QStringLiteral("C%1").arg(i);
}

QString claveFestivoFichero(int k)
{
    // Three zero-padded digits: 7 gives "F007", so keys F000..F299 cover kMaxFestivosFichero
    // holidays.
    return QStringLiteral("F%1").arg(k, 3, 10, QChar('0'));
}

const QString kSeccionFestivos = QStringLiteral("F");
const QString kClaveNumero = QStringLiteral("N");

}  // namespace

std::optional<QString> PeriodoTecleado(const QString& hora, const QString& tarifa)
{
    const QString h = hora.trimmed();
    const QString r = tarifa.trimmed();
    // The shape is checked before any number is parsed: "7:30" (4 characters) or a tariff of two
    // characters is refused here.
    if (h.size() != 5 || h[2] != QChar(':') || r.size() != 1)
        return std::nullopt;
    const int hh = entero(h.left(2));
    const int mm = entero(h.mid(3, 2));
    const int tt = entero(r);
    // Hour and minute are range-checked apart, so "24:30" still passes this test.
    if (hh < 0 || hh > 24 || mm < 0 || mm > 59 || tt < 1 || tt > 4)
        return std::nullopt;
    // The period is rebuilt zero-padded from the parsed numbers, e.g. "08:05" and "2" give "08:05
    // - T2".
    const QString texto = dosCifras(hh) + QChar(':') + dosCifras(mm) + QStringLiteral(" - T") + QString::number(tt);
    // A plain string compare works on the padded form: "24:30" > "24:00" is refused, while "24:00"
    // itself is kept as the last possible start.
    if (texto.left(5) > kUltimoInicio)
        return std::nullopt;
    return texto;
}

bool FormaPeriodo(const QString& texto)
{
    // Only the shape is checked, not the digits; the file reader follows it with PeriodoTecleado
    // for the full rules.
    return texto.size() == 10 && texto[2] == QChar(':') && texto.mid(5, 4) == QStringLiteral(" - T");
}

ResultadoPeriodo AnadirPeriodo(QStringList& tabla, const QString& hora, const QString& tarifa, QString* periodo)
{
    const auto texto = PeriodoTecleado(hora, tarifa);
    if (!texto)
        return ResultadoPeriodo::NoValido;
    const QString inicio = texto->left(5);
    // A period whose start is already present replaces it, so it is let through even when the
    // table is full; only a new start time counts against kPeriodosPorTabla.
    const bool mismoInicio =
        std::any_of(tabla.begin(), tabla.end(), [&](const QString& p) { return p.left(5) == inicio; });
    if (!mismoInicio && tabla.size() >= core::kPeriodosPorTabla)
        return ResultadoPeriodo::TablaLlena;
    // Removing then inserting makes the replacement: with "08:00 - T1" in the table, typing 08:00
    // and 3 leaves only "08:00 - T3".
    tabla.removeIf([&](const QString& p) { return p.left(5) == inicio; });
    insertarOrdenado(tabla, *texto);
    if (periodo)
        *periodo = *texto;
    return ResultadoPeriodo::Anadido;
}

std::optional<QString> FestivoTecleado(const QString& fecha)
{
    const QString f = fecha.trimmed();
    if (!FormaFestivo(f))
        return std::nullopt;
    const QString dia = f.left(2), mes = f.mid(3, 2), anio = f.mid(6, 2);
    if (!digitos(dia) || !digitos(mes))
        return std::nullopt;
    const bool comodin = anio == kComodin;
    // A dated year must be digits above 13: "13" is refused, "14" means 2014.
    if (!comodin && (!digitos(anio) || entero(anio) <= 13))
        return std::nullopt;
    const QDate d(2000 + (comodin ? 0 : entero(anio)), entero(mes), entero(dia));
    if (!d.isValid())
        return std::nullopt;
    // The trimmed text is returned as typed, not rebuilt.
    return f;
}

bool FormaFestivo(const QString& texto)
{
    return texto.size() == 8 && texto[2] == QChar('/') && texto[5] == QChar('/');
}

QString ClaveFestivo(const QString& festivo)
{
    return festivo.mid(6, 2) + festivo.mid(3, 2) + festivo.left(2);
}

QString FestivoDeClave(const QString& clave)
{
    return clave.mid(4, 2) + QChar('/') + clave.mid(2, 2) + QChar('/') + clave.left(2);
}

void ReajustarComodinesEnFechas(QStringList& claves)
{
    // Collects the "mmdd" part of every wildcard key.
    QStringList diasComodin;
    for (const QString& c : claves)
        if (c.left(2) == kComodin)
            diasComodin << c.right(4);
    for (const QString& diaMes : diasComodin)
        for (qsizetype i = claves.size() - 1; i >= 0; --i)
            if (claves[i].right(4) == diaMes && claves[i].left(2) != kComodin)
                claves.removeAt(i);
}

QStringList AnadirFestivo(const QStringList& festivos, const QString& festivo)
{
    // A first holiday needs neither sorting nor the wildcard rule.
    if (festivos.isEmpty())
        return {festivo};
    // The new holiday's key goes in once and existing copies of the same text are skipped, so
    // re-entering a holiday does not double it.
    QStringList claves{ClaveFestivo(festivo)};
    for (const QString& f : festivos)
        if (f != festivo)
            claves << ClaveFestivo(f);
    std::stable_sort(claves.begin(), claves.end());
    ReajustarComodinesEnFechas(claves);
    QStringList lista;
    for (const QString& c : claves)
        lista << FestivoDeClave(c);
    return lista;
}

void IgualarTablasLV(ContenidoTablas& contenido)
{
    // t % 2 sends even tables to table 0 (summer) and odd ones to table 1 (winter): table 5
    // becomes a copy of table 1.
    for (int t = 2; t < core::kNumTablasDia; ++t)
        contenido.tablas[static_cast<size_t>(t)] = contenido.tablas[static_cast<size_t>(t % 2)];
}

ContenidoTablas ContenidoDeTablas(const core::TablasDia& tablas, const core::Festivos& festivos)
{
    ContenidoTablas c;
    for (int t = 0; t < core::kNumTablasDia; ++t)
        for (const QString& p : tablas[static_cast<size_t>(t)])
            if (p.size() == 10)
                insertarOrdenado(c.tablas[static_cast<size_t>(t)], p);
    QStringList claves;
    // Months are read from index 1 to 12; index 0 is never read.
    for (int m = 1; m <= 12; ++m)
        for (const QString& k : festivos[static_cast<size_t>(m)])
            if (k.size() == 6)
                insertarOrdenado(claves, k);
    for (const QString& k : claves)
        c.festivos << FestivoDeClave(k);
    return c;
}

QString ErroresAceptar(const ContenidoTablas& contenido)
{
    QString errores;
    for (int t = 0; t < core::kNumTablasDia; ++t)
        if (contenido.tablas[static_cast<size_t>(t)].isEmpty())
            errores += core::TextoIdioma(kTextoPrimeraTabla + t) + core::kSaltoLinea;
    // Indexed by month 1..12; slot 0 is never counted.
    std::array<int, 13> cuenta{};
    QString meses, fueraDeMes;
    for (const QString& f : contenido.festivos) {
        const int mes = entero(f.mid(3, 2));
        if (mes < 1 || mes > 12) {
            fueraDeMes += core::TextoIdioma(kTextoFestivoNoValido) + QChar(' ') + f + core::kSaltoLinea;
            continue;
        }
        // Testing equality with the limit plus one names a month once, when it first goes over,
        // however many more it holds.
        if (++cuenta[static_cast<size_t>(mes)] == core::kFestivosPorMes + 1)
            meses += core::TextoIdioma(kTextoPrimerMes + mes) + QStringLiteral(", ");
    }
    if (!meses.isEmpty())
        errores += core::TextoIdioma(kTextoMasDe25Festivos) + QStringLiteral("  ") + meses + core::kSaltoLinea;
    // Holidays outside 1..12 are gathered in the loop but reported after the month line.
    return errores + fueraDeMes;
}

void GuardarEnTablas(const ContenidoTablas& contenido, core::TablasDia& tablas, core::Festivos& festivos)
{
    // Every slot is emptied first so nothing of an earlier, longer content remains.
    for (auto& tabla : tablas)
        for (auto& p : tabla)
            p.clear();
    for (auto& mes : festivos)
        for (auto& f : mes)
            f.clear();
    for (size_t t = 0; t < tablas.size(); ++t) {
        const QStringList& lista = contenido.tablas[t];
        // A list longer than kPeriodosPorTabla would be cut to that many periods.
        for (qsizetype i = 0; i < lista.size() && i < core::kPeriodosPorTabla; ++i)
            tablas[t][static_cast<size_t>(i)] = lista[i];
    }
    for (int m = 1; m <= 12; ++m) {
        size_t j = 0;
        for (const QString& f : contenido.festivos) {
            // Each month scans the whole list; holidays beyond kFestivosPorMes in a month are not
            // stored, and a month outside 1..12 matches no pass.
            if (entero(f.mid(3, 2)) != m || j >= core::kFestivosPorMes)
                continue;
            festivos[static_cast<size_t>(m)][j++] = ClaveFestivo(f);
        }
    }
}

QString TextoRechazadas(const std::vector<EntradaRechazada>& rechazadas)
{
    QString texto;
    for (const EntradaRechazada& r : rechazadas)
        texto += core::kSaltoLinea + core::TextoIdioma(r.texto) + QStringLiteral(": [") + r.seccion +
                 QStringLiteral("] ") + r.clave + QChar('=') + r.valor;
    return texto;
}

LecturaTablas LeerFicheroTablas(const QString& ruta)
{
    LecturaTablas l;
    // readPickedIni fills leido and motivo; without a file the empty content is returned as it is.
    const auto fichero = platform::readPickedIni(ruta, l.leido, l.motivo);
    if (!fichero)
        return l;
    // "-" is what GrabarFicheroTablas writes into an unused slot, so it is neither an entry nor a
    // refusal.
    auto esEntrada = [](const QString& v) { return !v.isEmpty() && v != kSinPeriodo; };
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        for (int i = 0; i < core::kPeriodosPorTabla; ++i) {
            const QString v = fichero->read(seccionTabla(t), clavePeriodo(i)).trimmed();
            if (!esEntrada(v))
                continue;
            // The stored text is split back into hour and tariff for AnadirPeriodo: "08:00 - T2"
            // gives "08:00" and "2". A later key with the same start replaces the earlier period;
            // a start that finds the table full is refused and listed.
            const bool tomado = FormaPeriodo(v) && AnadirPeriodo(l.contenido.tablas[static_cast<size_t>(t)], v.left(5),
                                                                 v.mid(9, 1)) == ResultadoPeriodo::Anadido;
            if (!tomado)
                l.rechazadas.push_back({seccionTabla(t), clavePeriodo(i), v, kTextoPeriodoNoValido});
        }
    }
    int n = entero(fichero->read(kSeccionFestivos, kClaveNumero));
    // A negative N or one above 300 makes the loop read all 300 keys; missing ones are empty and
    // skipped.
    if (n < 0 || n > kMaxFestivosFichero)
        n = kMaxFestivosFichero;
    for (int k = 0; k < n; ++k) {
        const QString v = fichero->read(kSeccionFestivos, claveFestivoFichero(k)).trimmed();
        if (v.isEmpty())
            continue;
        if (const auto f = FestivoTecleado(v))
            l.contenido.festivos = AnadirFestivo(l.contenido.festivos, *f);
        else
            l.rechazadas.push_back({kSeccionFestivos, claveFestivoFichero(k), v, kTextoFestivoNoValido});
    }
    return l;
}

bool GrabarFicheroTablas(const QString& ruta, const ContenidoTablas& contenido)
{
    std::vector<platform::IniSection> secciones;
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        platform::IniSection s{seccionTabla(t), {}};
        const QStringList& lista = contenido.tablas[static_cast<size_t>(t)];
        for (int i = 0; i < core::kPeriodosPorTabla; ++i)
            s.entries.emplace_back(clavePeriodo(i), i < lista.size() ? lista[i] : kSinPeriodo);
        secciones.push_back(std::move(s));
    }
    // N is the list's size and F000 onward follow in list order, as the reader expects.
    platform::IniSection f{kSeccionFestivos, {{kClaveNumero, QString::number(contenido.festivos.size())}}};
    for (qsizetype k = 0; k < contenido.festivos.size(); ++k)
        f.entries.emplace_back(claveFestivoFichero(static_cast<int>(k)), contenido.festivos[k]);
    secciones.push_back(std::move(f));
    return platform::iniWriteFile(ruta, secciones);
}

}  // namespace quelvo::config
