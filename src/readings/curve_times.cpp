/*
 * Converts between civil dates and a count of minutes since 01/01/2000 using integer day
 * arithmetic only, so no host time zone or Qt date class affects sample times. HoraCurva keeps
 * just that count. Each field getter, text and key rebuilds the civil date by floor division into
 * days. CurvaCargasCalculoDeRegistros walks back from the newest sample into a newest-first
 * vector, then reverses it behind empty placeholders so each index equals a bank offset.
 * ReajustandoFechasDeBusqueda reads that result to choose the first and last positions of a read.
 */
#include "readings/curve_times.h"

#include "core/answer_bytes.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

#include <algorithm>

namespace quelvo::readings {
namespace {

constexpr qint64 kMinutosDia = 24 * 60;

// Days from 01/01/1970 of a civil date (proleptic Gregorian), and back.
constexpr qint64 diasDesdeCivil(qint64 y, int m, int d)
{
    // Counting years from March puts 29 February at the end of the year, so the day of year needs
    // no leap test. Worked: 01/01/1970 becomes year 1969, day of year 306, day of era 135080 and
    // era 4, and 4 x 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 anio;
    int mes;
    int dia;
};

constexpr Civil civilDesdeDias(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// 10957: the days from 01/01/1970 to 01/01/2000 (30 years, 7 of them leap), which turns a day
// count from 1970 into one from 2000.
constexpr qint64 kDiasBase = diasDesdeCivil(2000, 1, 1);

// Division rounded toward minus infinity: divSuelo(-1, 1440) is -1, not 0, so minute -1 falls on
// 31/12/1999 at 23:59 rather than on 01/01/2000.
constexpr qint64 divSuelo(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// mes must be 1..12 because it indexes the table; DeCampos tests the month before calling this.
int diasMes(qint64 anio, int mes)
{
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
    return mes == 2 && bisiesto ? 29 : dias[mes - 1];
}

// Gives the last two digits, zero-padded, with a negative remainder wrapped up: 2005 gives "05",
// 1999 gives "99", 7 gives "07".
QString dos(qint64 n)
{
    n %= 100;
    if (n < 0)
        n += 100;
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Any non-digit clears bien and gives 0. bien never turns true again, so a caller reading several
// fields tests it once at the end.
int dosCifras(const QString& t, int desde, bool& bien)
{
    const QChar a = t.at(desde), b = t.at(desde + 1);
    if (!core::CifraAscii(a) || !core::CifraAscii(b)) {
        bien = false;
        return 0;
    }
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

}  // namespace

std::optional<HoraCurva> HoraCurva::DeCampos(int anio, int mes, int dia, int hora, int minuto)
{
    if (anio >= 0 && anio <= 99)
        anio += 2000;
    // The month is tested before diasMes is called, so the table is never indexed with 0 or 13;
    // 29/02 passes only in a leap year.
    if (mes < 1 || mes > 12 || dia < 1 || dia > diasMes(anio, mes) || hora < 0 || hora > 23 || minuto < 0 ||
        minuto > 59)
        return std::nullopt;
    // Worked: DeCampos(0, 1, 2, 1, 30) is day 1 after the base, so 1 x 1440 + 60 + 30 = 1530
    // minutes.
    const qint64 dias = diasDesdeCivil(anio, mes, dia) - kDiasBase;
    return HoraCurva(dias * kMinutosDia + hora * 60 + minuto);
}

std::optional<HoraCurva> HoraCurva::DeTexto(const QString& t)
{
    // The separators sit at fixed places in the 14 characters "dd/mm/yy hh:nn", so a one-digit day
    // or a seconds field fails here.
    if (t.size() != 14 || t.at(2) != u'/' || t.at(5) != u'/' || t.at(8) != u' ' || t.at(11) != u':')
        return std::nullopt;
    bool bien = true;
    const int d = dosCifras(t, 0, bien), m = dosCifras(t, 3, bien), y = dosCifras(t, 6, bien);
    const int h = dosCifras(t, 9, bien), n = dosCifras(t, 12, bien);
    if (!bien)
        return std::nullopt;
    return DeCampos(y, m, d, h, n);
}

HoraCurva HoraCurva::DeFechaHora(const QDateTime& f)
{
    const QDate d = f.date();
    const QTime t = f.time();
    const qint64 dias = diasDesdeCivil(d.year(), d.month(), d.day()) - kDiasBase;
    return HoraCurva(dias * kMinutosDia + t.hour() * 60 + t.minute());
}

int HoraCurva::anio() const
{
    // Floor division puts a negative count on the day before 01/01/2000, so anio() of minute -1 is
    // 1999.
    return static_cast<int>(civilDesdeDias(divSuelo(minutos_, kMinutosDia) + kDiasBase).anio);
}

int HoraCurva::mes() const { return civilDesdeDias(divSuelo(minutos_, kMinutosDia) + kDiasBase).mes; }
int HoraCurva::dia() const { return civilDesdeDias(divSuelo(minutos_, kMinutosDia) + kDiasBase).dia; }
// Worked: minutos_ = -30 gives day -1 and 1410 minutes into it, so hour 23; minuto() gives 30,
// which makes 31/12/1999 23:30.
int HoraCurva::hora() const { return static_cast<int>(minutos_ - divSuelo(minutos_, kMinutosDia) * kMinutosDia) / 60; }
int HoraCurva::minuto() const { return static_cast<int>(minutos_ - divSuelo(minutos_, 60) * 60); }

QString HoraCurva::Texto() const
{
    const Civil c = civilDesdeDias(divSuelo(minutos_, kMinutosDia) + kDiasBase);
    const qint64 enDia = minutos_ - divSuelo(minutos_, kMinutosDia) * kMinutosDia;
    const int anio = static_cast<int>((c.anio % 100 + 100) % 100);  // the two digits of the year
    return core::TextoFechaMedidor(c.dia, c.mes, anio, static_cast<int>(enDia / 60), static_cast<int>(enDia % 60),
                                   std::nullopt);
}

QString HoraCurva::Clave() const
{
    const Civil c = civilDesdeDias(divSuelo(minutos_, kMinutosDia) + kDiasBase);
    const qint64 enDia = minutos_ - divSuelo(minutos_, kMinutosDia) * kMinutosDia;
    // Each field is two digits, so within one century the text order of keys is their time order;
    // a 1999 time gets year "99".
    return dos(c.anio) + dos(c.mes) + dos(c.dia) + dos(enDia / 60) + dos(enDia % 60);
}

QDateTime HoraCurva::FechaHora() const
{
    const Civil c = civilDesdeDias(divSuelo(minutos_, kMinutosDia) + kDiasBase);
    // Built in UTC, the zone the pickers use, so no conversion moves the fields shown.
    return QDateTime(QDate(static_cast<int>(c.anio), c.mes, c.dia), QTime(hora(), minuto()), Qt::UTC);
}

bool PeriodoValido(int periodo)
{
    return std::find(kPeriodosCurva.begin(), kPeriodosCurva.end(), periodo) != kPeriodosCurva.end();
}

// Only rows 0 and 1 are read. Each row is cut at characters 0..13 and 17..30, skipping the " - "
// between the two times; a text that does not parse leaves its slot empty.
FechasCambio ResetearRegistroFechasDeCambio(const QStringList& LstCambiosFecha)
{
    FechasCambio c;
    for (int i = 0; i < 2; ++i) {
        if (i >= LstCambiosFecha.size())
            continue;
        const QString& fila = LstCambiosFecha.at(i);
        c[static_cast<std::size_t>(i)] = HoraCurva::DeTexto(fila.mid(0, 14));
        c[static_cast<std::size_t>(i + 2)] = HoraCurva::DeTexto(fila.mid(17, 14));
    }
    return c;
}

bool TiemposMuestras::TieneHora(int posicion) const
{
    return posicion >= 0 && posicion < size() && minutos_[static_cast<std::size_t>(posicion)] != kSinHora;
}

std::optional<HoraCurva> TiemposMuestras::Hora(int posicion) const
{
    if (!TieneHora(posicion))
        return std::nullopt;
    return HoraCurva::DeMinutos(minutos_[static_cast<std::size_t>(posicion)]);
}

TiemposMuestras CurvaCargasCalculoDeRegistros(HoraCurva ultima, int periodo, int registradas,
                                              const FechasCambio& cambios, int pasosMaximos)
{
    TiemposMuestras r;
    // No samples or no positive period gives an empty list, whose PrimeraConHora of 0 equals its
    // size.
    if (registradas <= 0 || periodo <= 0)
        return r;
    // Listed newest first here, turned round at the end.
    std::vector<qint64> lista;
    lista.reserve(static_cast<std::size_t>(registradas));
    // Compares whole clock hours by floor division, so every minute of the skipped hour matches;
    // an empty change matches nothing.
    auto mismaHora = [](HoraCurva a, const std::optional<HoraCurva>& b) {
        return b && divSuelo(a.minutos(), 60) == divSuelo(b->minutos(), 60);
    };
    auto listar = [&](HoraCurva t) {
        lista.push_back(t.minutos());
        // Returns true once registradas times are listed, which ends both loops.
        return static_cast<int>(lista.size()) >= registradas;
    };
    HoraCurva t = ultima;
    bool completa = false;
    for (int paso = 0; paso < pasosMaximos && !completa; ++paso) {
        // The time is not listed, but the walk still steps back and spends one step of the budget.
        if (mismaHora(t, cambios[0]) || mismaHora(t, cambios[1])) {
            // That hour does not exist on the meter's clock.
        } else if ((cambios[2] && t == *cambios[2]) || (cambios[3] && t == *cambios[3])) {
            // Worked, with period 15 and a change to winter time at 03:00: 03:00 is listed, then
            // 02:45, 02:30, 02:15 and 02:00 (60 / 15 = 4 extra), and the outer walk then lists
            // 02:45 down to 02:00 again. The inner listing spends no step of the budget.
            completa = listar(t);
            HoraCurva u = t - periodo;
            for (int k = 0; k < 60 / periodo && !completa; ++k) {
                completa = listar(u);
                u = u - periodo;
            }
        } else {
            completa = listar(t);
        }
        t = t - periodo;
    }
    // Bank offsets count from the oldest recorded sample: positions the walk did
    // not reach stay at the front, without a time.
    const int faltan = registradas - static_cast<int>(lista.size());
    // Worked: with registradas 5 and only t - 2p, t - p and t listed, the result is [none, none, t
    // - 2p, t - p, t] with primera_ 2.
    r.minutos_.assign(static_cast<std::size_t>(faltan), TiemposMuestras::kSinHora);
    r.minutos_.insert(r.minutos_.end(), lista.rbegin(), lista.rend());
    r.primera_ = faltan;
    return r;
}

HoraCurva RedondeoPeriodo(HoraCurva hora, int periodo)
{
    if (periodo <= 0)
        return hora;
    const int m = hora.minuto();
    // Worked: 10:37 with period 15 drops 37 - 15 x 2 = 7 minutes, giving 10:30; period 60 always
    // gives hh:00.
    return hora - (m - periodo * (m / periodo));
}

RangoMuestras ReajustandoFechasDeBusqueda(HoraCurva inicio, HoraCurva fin, int periodo,
                                         const TiemposMuestras& tiempos)
{
    RangoMuestras r;
    r.fin = RedondeoPeriodo(fin, periodo);
    r.inicio = RedondeoPeriodo(inicio, periodo);
    if (r.fin < r.inicio)
        r.fin = r.inicio;
    const int primera = tiempos.PrimeraConHora();
    // Before any clamping, both positions default to the oldest timed position, or to 0 when none
    // has a time.
    r.RegI = r.RegF = primera < tiempos.size() ? primera : 0;
    const auto antigua = tiempos.MasAntigua();
    const auto reciente = tiempos.MasReciente();
    if (!antigua || !reciente)
        return r;
    // The range is clamped to the recorded span; a range wholly outside it collapses to one end,
    // so a result still comes.
    HoraCurva lo = std::max(r.inicio, *antigua);
    const HoraCurva hi = std::min(r.fin, *reciente);
    if (lo > hi)
        lo = hi;
    // Positions rise in time, so the last one at or before each end wins. Worked: times 10:00,
    // 10:15 and 10:30 with lo 10:20 give RegI 1.
    for (int i = primera; i < tiempos.size(); ++i) {
        const auto h = tiempos.Hora(i);
        if (!h)
            continue;
        if (*h <= lo)
            r.RegI = i;
        if (*h <= hi)
            r.RegF = i;
    }
    if (r.RegI > r.RegF)
        r.RegF = r.RegI;
    return r;
}

HoraCurva FechaRegistroCurvaCalculado(HoraCurva ultima, int periodo, qint64 indice)
{
    return ultima - static_cast<qint64>(periodo) * indice;
}

qint64 RelacionEfectiva(qint64 relacion)
{
    return core::RelacionSinCero(relacion);
}

ValorMuestra formatearValorMagnitud(quint16 palabra, double divisor, qint64 relacion)
{
    ValorMuestra v;
    qint64 numero = palabra;
    if (palabra == kMuestraAusente) {
        numero = 0;
        v.ausente = true;
    }
    v.sinformato = QString::number(numero);
    // A divisor of 0 counts as 1. Worked: word 1234, divisor 100 and ratio 0 give 1234 / 100 x 1 =
    // 12.34.
    const double d = divisor == 0 ? 1.0 : divisor;
    v.valor = core::FormatoDecimal(static_cast<double>(numero) / d * static_cast<double>(RelacionEfectiva(relacion)), 2);
    return v;
}

}  // namespace quelvo::readings
