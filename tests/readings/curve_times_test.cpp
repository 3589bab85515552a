// Sample times of the load curve: the walk back from the newest sample across
// changes to summer and winter time, search ranges turned into bank positions,
// plain-arithmetic times and the value texts. Expected times are written out by
// hand from the meter's clock, never computed with the code under test.
#include "readings/curve_times.h"

#include <gtest/gtest.h>

using namespace quelvo::readings;

namespace {

HoraCurva h(const char* texto)
{
    const auto r = HoraCurva::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(r.has_value()) << texto;
    return r.value_or(HoraCurva());
}

// The row of LstCambiosFecha for the given changes.
QString fila(const char* verano, const char* invierno)
{
    return QString::fromLatin1(verano) + QStringLiteral(" - ") + QString::fromLatin1(invierno);
}

// Texts of every position, "-" for one without a time.
QStringList textos(const TiemposMuestras& t)
{
    QStringList r;
    for (int i = 0; i < t.size(); ++i) {
        const auto h = t.Hora(i);
        r << (h ? h->Texto() : QStringLiteral("-"));
    }
    return r;
}

// The clock times alone.
QStringList horas(const TiemposMuestras& t)
{
    QStringList r;
    for (const QString& s : textos(t))
        r << (s == QStringLiteral("-") ? s : s.mid(9));
    return r;
}

QStringList lista(const char* texto)
{
    return QString::fromLatin1(texto).split(u' ');
}

TEST(CurveClock, FieldsTextsAndArithmetic)
{
    const HoraCurva t = h("31/03/25 02:15");
    EXPECT_EQ(t.Texto(), QStringLiteral("31/03/25 02:15"));
    EXPECT_EQ(t.Clave(), QStringLiteral("2503310215"));
    EXPECT_EQ((h("01/01/25 00:00") - 5).Texto(), QStringLiteral("31/12/24 23:55"));
    EXPECT_EQ((h("01/03/24 00:00") - 15).Texto(), QStringLiteral("29/02/24 23:45"));
    EXPECT_EQ((h("01/03/23 00:00") - 15).Texto(), QStringLiteral("28/02/23 23:45"));
    EXPECT_EQ(h("29/02/24 10:30").FechaHora(), QDateTime(QDate(2024, 2, 29), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(HoraCurva::DeFechaHora(QDateTime(QDate(2024, 2, 29), QTime(10, 30, 59), Qt::UTC)), h("29/02/24 10:30"));

    for (const char* malo : {"29/02/23 00:00", "31/04/24 00:00", "00/01/24 00:00", "01/13/24 00:00", "01/01/24 24:00",
                             "01/01/24 23:60", "1/01/24 00:00", "01-01-24 00:00", "01/01/24 0a:00"}) {
        SCOPED_TRACE(malo);
        EXPECT_FALSE(HoraCurva::DeTexto(QString::fromLatin1(malo)).has_value());
    }
    EXPECT_TRUE(HoraCurva::DeCampos(2024, 2, 29, 0, 0).has_value());
    EXPECT_FALSE(HoraCurva::DeCampos(2100, 2, 29, 0, 0).has_value());
}

struct CasoRecorrido {
    const char* nombre;
    int periodo;
    const char* ultima;
    int registradas;
    const char* verano;    // the change to summer time of the year's row
    const char* invierno;  // its change to winter time
    const char* esperado;  // clock times, oldest first
};

TEST(CurveWalk, TimesOnBothSidesOfTheChanges)
{
    const CasoRecorrido casos[] = {
        // Changes to winter time at 03:00: the hour before it appears twice.
        {"winter 60", 60, "27/10/24 05:00", 7, "31/03/24 02:00", "27/10/24 03:00",
         "00:00 01:00 02:00 02:00 03:00 04:00 05:00"},
        {"winter 60 (Part)", 60, "27/10/24 04:00", 5, "31/03/24 02:00", "27/10/24 03:00",
         "01:00 02:00 02:00 03:00 04:00"},
        {"winter 30", 30, "27/10/24 03:30", 8, "31/03/24 02:00", "27/10/24 03:00",
         "01:00 01:30 02:00 02:30 02:00 02:30 03:00 03:30"},
        {"winter 15", 15, "27/10/24 03:15", 11, "31/03/24 02:00", "27/10/24 03:00",
         "01:45 02:00 02:15 02:30 02:45 02:00 02:15 02:30 02:45 03:00 03:15"},
        {"winter 5", 5, "27/10/24 03:05", 27, "31/03/24 02:00", "27/10/24 03:00",
         "01:55 02:00 02:05 02:10 02:15 02:20 02:25 02:30 02:35 02:40 02:45 02:50 02:55 "
         "02:00 02:05 02:10 02:15 02:20 02:25 02:30 02:35 02:40 02:45 02:50 02:55 03:00 03:05"},
        // Changes to summer time at 02:00: the whole clock hour is missing.
        {"summer 60", 60, "31/03/24 04:00", 4, "31/03/24 02:00", "27/10/24 03:00", "00:00 01:00 03:00 04:00"},
        {"summer 30", 30, "31/03/24 03:30", 4, "31/03/24 02:00", "27/10/24 03:00", "01:00 01:30 03:00 03:30"},
        {"summer 15", 15, "31/03/24 03:15", 4, "31/03/24 02:00", "27/10/24 03:00", "01:30 01:45 03:00 03:15"},
        {"summer 5", 5, "31/03/24 03:05", 4, "31/03/24 02:00", "27/10/24 03:00", "01:50 01:55 03:00 03:05"},
        // Changes at a half hour.
        {"summer at 02:30, 15", 15, "31/03/24 03:15", 4, "31/03/24 02:30", "27/10/24 03:00",
         "01:30 01:45 03:00 03:15"},
        {"summer at 02:30, 60", 60, "31/03/24 03:00", 3, "31/03/24 02:30", "27/10/24 03:00", "00:00 01:00 03:00"},
        {"winter at 02:30, 15", 15, "27/10/24 02:45", 8, "31/03/24 02:00", "27/10/24 02:30",
         "02:00 02:15 01:30 01:45 02:00 02:15 02:30 02:45"},
        {"winter at 02:30, 60 walked on the hour: no repeat", 60, "27/10/24 04:00", 3, "31/03/24 02:00",
         "27/10/24 02:30", "02:00 03:00 04:00"},
        {"winter at 02:30, 60 walked on the half hour", 60, "27/10/24 04:30", 5, "31/03/24 02:00",
         "27/10/24 02:30", "01:30 01:30 02:30 03:30 04:30"},
        // The count runs out inside the repeated hour: the oldest entry lies in it.
        {"ends inside the repeat", 15, "27/10/24 03:15", 4, "31/03/24 02:00", "27/10/24 03:00",
         "02:30 02:45 03:00 03:15"},
        {"one sample", 15, "27/10/24 03:00", 1, "31/03/24 02:00", "27/10/24 03:00", "03:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const FechasCambio cambios = ResetearRegistroFechasDeCambio({fila(c.verano, c.invierno)});
        const TiemposMuestras t = CurvaCargasCalculoDeRegistros(h(c.ultima), c.periodo, c.registradas, cambios);
        EXPECT_EQ(horas(t), lista(c.esperado));
        EXPECT_EQ(t.size(), c.registradas);
        EXPECT_EQ(t.MasReciente(), h(c.ultima));
    }
}

TEST(CurveWalk, BothRowsAreTestedWhateverTheirYearAndDatesCrossed)
{
    // Row 0 of last year, row 1 of this year; the walk crosses midnight and the
    // new year without a change of its own.
    const FechasCambio cambios = ResetearRegistroFechasDeCambio(
        {fila("26/03/23 02:00", "29/10/23 03:00"), fila("31/03/24 02:00", "27/10/24 03:00")});
    EXPECT_EQ(cambios[0], h("26/03/23 02:00"));
    EXPECT_EQ(cambios[1], h("31/03/24 02:00"));
    EXPECT_EQ(cambios[2], h("29/10/23 03:00"));
    EXPECT_EQ(cambios[3], h("27/10/24 03:00"));

    const TiemposMuestras t = CurvaCargasCalculoDeRegistros(h("01/01/24 00:30"), 30, 3, cambios);
    EXPECT_EQ(textos(t), QStringList({QStringLiteral("31/12/23 23:30"), QStringLiteral("01/01/24 00:00"),
                                       QStringLiteral("01/01/24 00:30")}));
    const TiemposMuestras otoño = CurvaCargasCalculoDeRegistros(h("29/10/23 03:00"), 60, 3, cambios);
    EXPECT_EQ(horas(otoño), lista("02:00 02:00 03:00"));

    // No rows: neither gap nor repeat.
    const TiemposMuestras sin = CurvaCargasCalculoDeRegistros(h("27/10/24 03:00"), 60, 3, FechasCambio{});
    EXPECT_EQ(horas(sin), lista("01:00 02:00 03:00"));
}

TEST(CurveWalk, AFullCurveOfFiveMinutesAcrossASummerChangeGetsEveryTime)
{
    const FechasCambio cambios = ResetearRegistroFechasDeCambio({fila("31/03/24 02:00", "27/10/24 03:00")});
    const TiemposMuestras t = CurvaCargasCalculoDeRegistros(h("10/04/24 12:00"), 5, 9000, cambios);
    ASSERT_EQ(t.size(), 9000);
    EXPECT_EQ(t.PrimeraConHora(), 0);
    // 9000 samples plus the 12 skipped steps of the missing hour.
    EXPECT_EQ(t.MasAntigua(), h("10/04/24 12:00") - 5 * (8999 + 12));
}

TEST(CurveWalk, WhenTheStepsRunOutPositionsStillEqualBankOffsets)
{
    // Three steps for five samples: the newest three get their times at their own
    // bank offsets 2..4; offsets 0 and 1 stay without a time.
    const TiemposMuestras t = CurvaCargasCalculoDeRegistros(h("05/05/24 10:00"), 60, 5, FechasCambio{}, 3);
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(horas(t), lista("- - 08:00 09:00 10:00"));
    EXPECT_EQ(t.PrimeraConHora(), 2);
    EXPECT_EQ(t.MasAntigua(), h("05/05/24 08:00"));
    EXPECT_FALSE(t.Hora(1).has_value());

    // A range from before everything starts at the oldest position with a time.
    const RangoMuestras r = ReajustandoFechasDeBusqueda(h("01/01/24 00:00"), h("05/05/24 09:00"), 60, t);
    EXPECT_EQ(r.RegI, 2);
    EXPECT_EQ(r.RegF, 3);

    // Skipped steps of a summer change use up a small budget the same way.
    const FechasCambio cambios = ResetearRegistroFechasDeCambio({fila("31/03/24 02:00", "27/10/24 03:00")});
    const TiemposMuestras s = CurvaCargasCalculoDeRegistros(h("31/03/24 03:15"), 15, 4, cambios, 6);
    EXPECT_EQ(horas(s), lista("- - 03:00 03:15"));
}

struct CasoRango {
    const char* nombre;
    const char* inicio;
    const char* fin;
    int RegI;
    int RegF;
    const char* inicioFinal;
    const char* finFinal;
};

TEST(CurveRange, RangesBecomePositions)
{
    // 15 minutes across a change to winter time at 03:00 (positions 0..10):
    // 01:45 02:00 02:15 02:30 02:45 02:00 02:15 02:30 02:45 03:00 03:15
    const FechasCambio cambios = ResetearRegistroFechasDeCambio({fila("31/03/24 02:00", "27/10/24 03:00")});
    const TiemposMuestras t = CurvaCargasCalculoDeRegistros(h("27/10/24 03:15"), 15, 11, cambios);
    const CasoRango casos[] = {
        {"whole curve", "26/10/24 00:00", "28/10/24 00:00", 0, 10, "26/10/24 00:00", "28/10/24 00:00"},
        {"repeated times resolve to the later entry", "27/10/24 02:07", "27/10/24 02:37", 5, 7, "27/10/24 02:00",
         "27/10/24 02:30"},
        {"both before the oldest", "01/01/24 00:00", "02/01/24 00:00", 0, 0, "01/01/24 00:00", "02/01/24 00:00"},
        {"end before start", "27/10/24 03:00", "27/10/24 02:00", 9, 9, "27/10/24 03:00", "27/10/24 03:00"},
        {"at the newest", "27/10/24 03:15", "27/10/24 03:15", 10, 10, "27/10/24 03:15", "27/10/24 03:15"},
        {"both after the newest", "28/10/24 00:00", "29/10/24 00:00", 10, 10, "28/10/24 00:00", "29/10/24 00:00"},
        {"start rounded down to the period", "27/10/24 02:37", "27/10/24 03:14", 7, 9, "27/10/24 02:30",
         "27/10/24 03:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const RangoMuestras r = ReajustandoFechasDeBusqueda(h(c.inicio), h(c.fin), 15, t);
        EXPECT_EQ(r.RegI, c.RegI);
        EXPECT_EQ(r.RegF, c.RegF);
        EXPECT_EQ(r.inicio, h(c.inicioFinal));
        EXPECT_EQ(r.fin, h(c.finFinal));
    }
    // With 60 minutes the minute always rounds to 0.
    EXPECT_EQ(ReajustandoFechasDeBusqueda(h("27/10/24 02:37"), h("27/10/24 02:59"), 60, t).inicio, h("27/10/24 02:00"));
}

TEST(CurveRange, AStartInsideTheSkippedHourTakesTheLastSampleBeforeIt)
{
    // 01:30 01:45 03:00 03:15 (summer change at 02:00).
    const FechasCambio cambios = ResetearRegistroFechasDeCambio({fila("31/03/24 02:00", "27/10/24 03:00")});
    const TiemposMuestras t = CurvaCargasCalculoDeRegistros(h("31/03/24 03:15"), 15, 4, cambios);
    const RangoMuestras r = ReajustandoFechasDeBusqueda(h("31/03/24 02:20"), h("31/03/24 03:00"), 15, t);
    EXPECT_EQ(r.RegI, 1);
    EXPECT_EQ(r.RegF, 2);
}

TEST(CurveTimes, ComputedTimesIgnoreChanges)
{
    EXPECT_EQ(FechaRegistroCurvaCalculado(h("27/10/24 03:15"), 15, 0), h("27/10/24 03:15"));
    EXPECT_EQ(FechaRegistroCurvaCalculado(h("27/10/24 03:15"), 15, 5), h("27/10/24 02:00"));
    EXPECT_EQ(FechaRegistroCurvaCalculado(h("01/01/25 00:00"), 60, 1), h("31/12/24 23:00"));
}

TEST(CurveValues, ValueTexts)
{
    struct Caso {
        quint16 palabra;
        double divisor;
        qint64 relacion;
        const char* valor;
        const char* bruto;
        bool ausente;
    };
    const Caso casos[] = {
        {0xFFFF, 100, 1, "0.00", "0", true},         // nothing recorded, in both windows: never 655.35
        {0xFFFF, 1000, 200, "0.00", "0", true},      // nor 13107.00 with a ratio
        {0xFFFE, 100, 1, "655.34", "65534", false},  // the largest word recorded
        {1234, 1000, 200, "246.80", "1234", false},  // transformer ratio and divisor of model 6
        {1234, 100, 0, "12.34", "1234", false},      // a ratio of 0 counts as 1
        {65534, 100, 65535, "42947706.90", "65534", false},  // beyond 2^31
        {5, 100, 1, "0.05", "5", false},
        {0, 100, 1, "0.00", "0", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        const ValorMuestra v = formatearValorMagnitud(c.palabra, c.divisor, c.relacion);
        EXPECT_EQ(v.valor, QLatin1String(c.valor));
        EXPECT_EQ(v.sinformato, QLatin1String(c.bruto));
        EXPECT_EQ(v.ausente, c.ausente);
    }
}

}  // namespace
