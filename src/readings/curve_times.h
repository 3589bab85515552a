#pragma once
// Load-curve sample times. The meter keeps each curve in a bank of registers,
// oldest sample first, without time stamps; the header gives the period, the
// number of samples recorded and the time of the newest one. These functions give
// every bank position its clock time by walking back from the newest sample, one
// period at a time, leaving out the hour the meter skips when it changes to
// summer time and listing twice the hour it lives twice when it changes to winter
// time. They also turn a search range into bank positions and a raw sample word
// into the text shown.
//
// Every time here is the meter's own clock time, naive: no time zone of the host
// takes part, and two-digit years are 20yy.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace quelvo::readings {

// A time of the meter's clock, in whole minutes since 01/01/2000 00:00.
class HoraCurva {
public:
    constexpr HoraCurva() = default;
    static constexpr HoraCurva DeMinutos(qint64 minutos) { return HoraCurva(minutos); }
    // Year 0..99 (20yy) or 2000..2099; nullopt for a date or time that does not
    // exist (31/02, hour 24, minute 60...).
    static std::optional<HoraCurva> DeCampos(int anio, int mes, int dia, int hora, int minuto);
    // "dd/mm/yy hh:nn" exactly; nullopt for any other text or a time that does not exist.
    static std::optional<HoraCurva> DeTexto(const QString& texto);
    // Date and time fields of a QDateTime, seconds dropped, whatever its zone.
    static HoraCurva DeFechaHora(const QDateTime& fechaHora);

    constexpr qint64 minutos() const { return minutos_; }
    int anio() const;  // full year
    int mes() const;
    int dia() const;
    int hora() const;
    int minuto() const;

    QString Texto() const;        // "dd/mm/yy hh:nn"
    QString Clave() const;        // "yymmddhhnn", the sort key of the lists
    // The same fields in UTC (what the date pickers show).
    QDateTime FechaHora() const;

    constexpr HoraCurva operator+(qint64 m) const { return HoraCurva(minutos_ + m); }
    constexpr HoraCurva operator-(qint64 m) const { return HoraCurva(minutos_ - m); }
    constexpr auto operator<=>(const HoraCurva&) const = default;

private:
    constexpr explicit HoraCurva(qint64 m) : minutos_(m) {}
    qint64 minutos_ = 0;
};

// The periods a curve may have, in minutes.
inline constexpr std::array<int, 4> kPeriodosCurva{5, 15, 30, 60};
bool PeriodoValido(int periodo);

// Steps of the walk back from the newest sample (a few more than the largest
// capacity, so the skipped hours of summer-time changes fit).
inline constexpr int kPasosRecorrido = 9030;

// FechasCambio: 0 and 1 the changes to summer time of the rows 0 and 1 of
// LstCambiosFecha, 2 and 3 their changes to winter time; empty for a row the list
// lacks (or a change time that does not exist), which then matches nothing.
using FechasCambio = std::array<std::optional<HoraCurva>, 4>;

// Rows "dd/mm/yy hh:nn - dd/mm/yy hh:nn" (summer, then winter) of at most two years.
FechasCambio ResetearRegistroFechasDeCambio(const QStringList& LstCambiosFecha);

// LstFechasRegistros: the time of every recorded sample, indexed by its offset in
// the bank (0 = oldest). A position the walk did not reach (its step budget ran
// out first) has no time: positions still equal bank offsets, and such positions
// are never chosen by a search range.
class TiemposMuestras {
public:
    static constexpr qint64 kSinHora = std::numeric_limits<qint64>::min();

    int size() const { return static_cast<int>(minutos_.size()); }
    bool empty() const { return minutos_.empty(); }
    bool TieneHora(int posicion) const;
    // The time of a position; nullopt outside the list or without a time.
    std::optional<HoraCurva> Hora(int posicion) const;
    // First position that has a time (size() when none has).
    int PrimeraConHora() const { return primera_; }
    std::optional<HoraCurva> MasAntigua() const { return Hora(primera_); }
    std::optional<HoraCurva> MasReciente() const { return empty() ? std::nullopt : Hora(size() - 1); }

private:
    friend TiemposMuestras CurvaCargasCalculoDeRegistros(HoraCurva, int, int, const FechasCambio&, int);
    std::vector<qint64> minutos_;
    int primera_ = 0;
};

// The walk: from the newest sample `ultima` back one period at a time, for
// `registradas` samples or `pasosMaximos` steps. A time in the same date and
// clock hour as a change to summer time lists nothing; a time equal to a change
// to winter time is listed, followed by the hour before it listed again (60 /
// periodo further times). Positions equal bank offsets also when the steps run
// out first: the oldest positions are then left without a time.
TiemposMuestras CurvaCargasCalculoDeRegistros(HoraCurva ultima, int periodo, int registradas,
                                              const FechasCambio& cambios, int pasosMaximos = kPasosRecorrido);

// The minute rounded down to a whole number of periods (date and hour kept).
HoraCurva RedondeoPeriodo(HoraCurva hora, int periodo);

// A search range turned into bank positions.
struct RangoMuestras {
    HoraCurva inicio;  // the pickers' values after rounding and ordering
    HoraCurva fin;
    int RegI = 0;      // first position to read
    int RegF = 0;      // last position to read (never below RegI)
};
// Rounds both ends down to the period, moves an end earlier than the start to
// the start, narrows the range to the samples recorded, and gives the last
// position at or before each end (a repeated time resolves to its later entry).
// When no position qualifies, the oldest position with a time is taken.
RangoMuestras ReajustandoFechasDeBusqueda(HoraCurva inicio, HoraCurva fin, int periodo,
                                         const TiemposMuestras& tiempos);

// Time of the sample `indice` periods before the newest, by plain arithmetic
// (no daylight-saving change taken into account).
HoraCurva FechaRegistroCurvaCalculado(HoraCurva ultima, int periodo, qint64 indice);

// The texts of one sample word.
struct ValorMuestra {
    QString valor;         // word / divisor x ratio, "0.00" with a point
    QString sinformato;    // the raw number as decimal text
    bool ausente = false;  // the word was 0xFFFF: nothing was recorded
};
inline constexpr quint16 kMuestraAusente = 0xFFFF;
// The word 0xFFFF is a missing sample in both curve windows: value 0, raw text 0
// (never 655.35, which no meter measures in one period). A ratio of 0 counts as 1.
ValorMuestra formatearValorMagnitud(quint16 palabra, double divisor, qint64 relacion);

// The ratio the values are multiplied by: the ratio read, 0 counting as 1.
qint64 RelacionEfectiva(qint64 relacion);

}  // namespace quelvo::readings
