/*
 * Checks the daylight-saving date rows and the frames built from them. It covers the three text
 * shapes a change-date row takes and their parsing back into FechaCambio, the checks on typed
 * boxes, and the last-Sunday calculation. It also covers the automatic 25-year fill, the frames
 * built only from 25 consecutive years, and the CAMBIOS_F file written and read as CRLF lines.
 * Rows pass from FechasAutomaticas through the Fila* formatters into CrearTramasFechasCambio, or
 * through GrabarFicheroCambios and back through LeerFicheroCambios, so most tests feed one
 * function's output to the next.
 */
#include "config/dst_dates.h"

#include "platform/codepage.h"

#include "config/config_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;

namespace {

// Fields in order: year, then day, month, hour and minute of the summer change, then the same four
// of the winter change; it is the expected result of boxes that need trimming.
const FechaCambio k2025{2025, {30, 3, 2, 0}, {26, 10, 3, 0}};

TEST(DstDates, RowTextsOfTheThreeLists)
{
    // Every field has different digits, so a swapped day and month, or hour and minute, would show
    // in the expected text.
    const FechaCambio f{2031, {6, 4, 1, 5}, {9, 11, 23, 59}};
    EXPECT_EQ(FilaConfig(f), " 06/04/2031 01:05  -  09/11/2031 23:59");
    EXPECT_EQ(FilaDialogo(f), "06/04/2031  01:05   -   09/11/2031  23:59");
    EXPECT_EQ(FilaFabrica(f), "06/04/2031 01:05 - 09/11/2031 23:59");
    // The shapes differ only in spacing. The configuration row opens with a space and has one
    // space inside each date and two around the dash (38). The dialog row has two inside and three
    // around (41). The factory row uses single spaces (35).
    EXPECT_EQ(FilaConfig(f).size(), 38);
    EXPECT_EQ(FilaDialogo(f).size(), 41);
    EXPECT_EQ(FilaFabrica(f).size(), 35);
    // Each reader returns an optional; reading back what its own formatter wrote gives the same
    // FechaCambio.
    EXPECT_EQ(LeerFilaConfig(FilaConfig(f)), f);
    EXPECT_EQ(LeerFilaDialogo(FilaDialogo(f)), f);
    EXPECT_EQ(LeerFilaFabrica(FilaFabrica(f)), f);

    // Each list reads only its own shape.
    EXPECT_FALSE(LeerFilaDialogo(FilaFabrica(f)));
    EXPECT_FALSE(LeerFilaFabrica(FilaDialogo(f)));
    EXPECT_FALSE(LeerFilaConfig(FilaDialogo(f)));
    // Dialog rows that must all be refused: mismatched years, a wrong separator or sign, a
    // space-padded day, a one-digit minute, an empty string and non-ASCII digits.
    const char* malos[] = {
        "06/04/2031  01:05   -   09/11/2032  23:59",  // the halves' years differ
        "06-04/2031  01:05   -   09/11/2031  23:59",
        "06/04/2031  01:05   +   09/11/2031  23:59",
        "6 /04/2031  01:05   -   09/11/2031  23:59",
        "06/04/2031  01:05   -   09/11/2031  23:5",
        "",
        // Digits of other scripts: the row would show them and program 0.
        "06/04/2031  01:٠٥   -   09/11/2031  23:59",
        "06/04/2031  01:05   -   09/11/٢٠٣١  23:59",
    };
    for (const char* m : malos) {
        // SCOPED_TRACE names the failing string in the report.
        SCOPED_TRACE(m);
        EXPECT_FALSE(LeerFilaDialogo(QString::fromUtf8(m)));
    }
    // A meter's empty row still reads (its values are the meter's).
    EXPECT_EQ(LeerFilaConfig(" 00/00/2030 00:00  -  00/00/2030 00:00"), (FechaCambio{2030, {}, {}}));
}

TEST(DstDates, TypedRowChecks)
{
    // Arguments follow the box order: year, then summer day, month, hour, minute, then winter day,
    // month, hour, minute.
    auto campos = [](const char* anio, const char* dv, const char* mv, const char* hv, const char* nv,
                     const char* di, const char* mi, const char* hi, const char* ni) {
        return CamposFechaCambio{anio, dv, mv, hv, nv, di, mi, hi, ni};
    };
    struct Case {
        const char* name;
        CamposFechaCambio c;
        bool valid;
    };
    // The ranges these cases pin down: year 2000 to 2099, day 1 to 31 in any month with no
    // calendar check, month 1 to 12, hour 1 to 23 on both changes, minute 0 to 59. A box holding
    // only a space is refused.
    const Case cases[] = {
        {"the usual row", campos("2025", "30", "03", "02", "00", "26", "10", "03", "00"), true},
        {"hour 23, minutes 0 and 59", campos("2025", "1", "3", "23", "0", "2", "10", "23", "59"), true},
        {"31 in any month", campos("2025", "31", "02", "02", "00", "31", "04", "03", "00"), true},
        {"any months and order", campos("2099", "01", "12", "02", "00", "31", "01", "03", "00"), true},
        {"year 2000", campos("2000", "26", "03", "02", "00", "29", "10", "03", "00"), true},
        {"summer hour 0", campos("2025", "30", "03", "0", "00", "26", "10", "03", "00"), false},
        {"winter hour 0", campos("2025", "30", "03", "02", "00", "26", "10", "00", "00"), false},
        {"hour 24", campos("2025", "30", "03", "24", "00", "26", "10", "03", "00"), false},
        {"minute 60", campos("2025", "30", "03", "02", "60", "26", "10", "03", "00"), false},
        {"day 0", campos("2025", "0", "03", "02", "00", "26", "10", "03", "00"), false},
        {"day 32", campos("2025", "30", "03", "02", "00", "32", "10", "03", "00"), false},
        {"month 13", campos("2025", "30", "03", "02", "00", "26", "13", "03", "00"), false},
        {"year 1999", campos("1999", "30", "03", "02", "00", "26", "10", "03", "00"), false},
        {"year 2100", campos("2100", "30", "03", "02", "00", "26", "10", "03", "00"), false},
        {"an empty box", campos("2025", "30", "03", "02", " ", "26", "10", "03", "00"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FechaCambioTecleada(c.c).has_value(), c.valid);
    }
    // Spaces around a value are trimmed and single digits are taken, so these boxes give the same
    // row as k2025.
    EXPECT_EQ(FechaCambioTecleada(campos(" 2025", "30 ", "3", "2", "0", "26", "10", "3", "0")), k2025);
}

TEST(DstDates, LastSundaysOfMarchAndOctober)
{
    // The European change dates of these years.
    struct Case {
        int year, march, october;
    };
    // 2024 puts the March Sunday on the 31st; 2000, 2023 and 2073 all give the same two days.
    const Case cases[] = {{2021, 28, 31}, {2022, 27, 30}, {2023, 26, 29}, {2024, 31, 27},
                          {2025, 30, 26}, {2026, 29, 25}, {2000, 26, 29}, {2073, 26, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const UltimosDomingos d = CalcularUltimosDomingos(c.year);
        EXPECT_EQ(d.marzo, c.march);
        EXPECT_EQ(d.octubre, c.october);
    }
}

TEST(DstDates, AutomaticFillAndItsFrames)
{
    // The fill starts at the given year and gives one row per year, 25 in all: 2025 through 2049.
    const std::vector<FechaCambio> a = FechasAutomaticas(2025);
    ASSERT_EQ(a.size(), 25u);
    EXPECT_EQ(FilaDialogo(a.front()), "30/03/2025  02:00   -   26/10/2025  03:00");
    EXPECT_EQ(FilaDialogo(a[1]), "29/03/2026  02:00   -   25/10/2026  03:00");
    EXPECT_EQ(a.back().anio, 2049);

    // The result holds either the frames or, when the rows are not 25 consecutive years, the row
    // count and the year expected where the run broke.
    const ResultadoTramasCambio r = CrearTramasFechasCambio(a);
    ASSERT_TRUE(r.tramas);
    const TramasFechasCambio& t = *r.tramas;
    // Frame 0 has two bytes, the second being the first year minus 2000: 25 here, and 0 for the
    // 2000 fill checked at the end.
    EXPECT_EQ(t[0], test::Bytes({0, 25}));
    for (int e = 1; e <= 5; ++e)
        EXPECT_EQ(t[static_cast<size_t>(e)].size(), 40) << e;
    // Entry 1 opens with 2025 and then 2026, in row order.
    EXPECT_TRUE(t[1].startsWith(test::Bytes({30, 3, 2, 0, 26, 10, 3, 0, 29, 3, 2, 0, 25, 10, 3, 0})));
    // Row 5 (2030) opens entry 2; row 24 (2049) closes entry 5.
    EXPECT_TRUE(t[2].startsWith(test::Bytes({31, 3, 2, 0, 27, 10, 3, 0})));
    EXPECT_TRUE(t[5].endsWith(test::Bytes({28, 3, 2, 0, 31, 10, 3, 0})));

    // 2049 is the last start year and reaches 2073; 1999 and 2050 lie outside the start range and
    // give no rows.
    EXPECT_EQ(FechasAutomaticas(2049).front().anio, 2049);
    EXPECT_EQ(FechasAutomaticas(2049).back().anio, 2073);
    EXPECT_EQ(FechasAutomaticas(2000).size(), 25u);
    EXPECT_TRUE(FechasAutomaticas(2050).empty());
    EXPECT_TRUE(FechasAutomaticas(1999).empty());
    EXPECT_EQ(*CrearTramasFechasCambio(FechasAutomaticas(2000)).tramas->begin(), test::Bytes({0, 0}));
}

TEST(DstDates, FramesNeedTwentyFiveConsecutiveYears)
{
    // A 2010 fill covers 2010 to 2034; the copies below cut or alter it.
    std::vector<FechaCambio> a = FechasAutomaticas(2010);
    // Dropping 2034 leaves 24 rows: there are no frames, and filas reports the count found.
    std::vector<FechaCambio> corto(a.begin(), a.end() - 1);
    EXPECT_FALSE(CrearTramasFechasCambio(corto).tramas);
    EXPECT_EQ(CrearTramasFechasCambio(corto).filas, 24);
    std::vector<FechaCambio> largo = a;
    // Appending 2035 makes 26 rows, which are refused the same way.
    largo.push_back(FechasAutomaticas(2035).front());
    EXPECT_EQ(CrearTramasFechasCambio(largo).filas, 26);
    EXPECT_FALSE(CrearTramasFechasCambio(largo).tramas);

    // 2010..2034 without 2020, with 2035: 2020 is the year missing.
    std::vector<FechaCambio> hueco = a;
    // Index 10 is 2020. With 2035 appended the count is 25 again, so only the year check refuses
    // it, and anioEsperado names the first year out of sequence.
    hueco.erase(hueco.begin() + 10);
    hueco.push_back(FechasAutomaticas(2035).front());
    const ResultadoTramasCambio r = CrearTramasFechasCambio(hueco);
    EXPECT_FALSE(r.tramas);
    EXPECT_EQ(r.anioEsperado, 2020);
    // A repeated year.
    std::vector<FechaCambio> repetido = a;
    // Index 3 now holds 2012 a second time, so the walk expects 2013 there.
    repetido[3] = repetido[2];
    EXPECT_EQ(CrearTramasFechasCambio(repetido).anioEsperado, 2013);
}

TEST(DstDates, RowsGoInYearOrder)
{
    // Rows differ in year and March day, so a replacing row can be told from the row it replaced.
    auto fila = [](int anio, int dia) { return FilaDialogo({anio, {dia, 3, 2, 0}, {26, 10, 3, 0}}); };
    QStringList filas{fila(2020, 29), fila(2022, 27)};
    // The return is the index the row ends up at: 2021 goes between 2020 and 2022.
    EXPECT_EQ(InsertarFilaPorAnio(filas, fila(2021, 28)), 1);
    EXPECT_EQ(InsertarFilaPorAnio(filas, fila(2030, 31)), 3);  // later than all: appended
    EXPECT_EQ(InsertarFilaPorAnio(filas, fila(2019, 31)), 0);
    EXPECT_EQ(InsertarFilaPorAnio(filas, fila(2021, 1)), 2);   // replaces 2021
    // Two starting rows, three new years and one same-year replacement leave five rows in year
    // order.
    EXPECT_EQ(filas, (QStringList{fila(2019, 31), fila(2020, 29), fila(2021, 1), fila(2022, 27), fila(2030, 31)}));
}

TEST(DstDates, FileRoundTrip)
{
    // The directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("cambios.ini");
    QStringList filas;
    for (const FechaCambio& f : FechasAutomaticas(2025))
        filas << FilaDialogo(f);
    // With three rows, the file still holds keys R00 to R24, one key=value per CRLF line under
    // [CAMBIOS_F], with "-" in each unused slot.
    ASSERT_TRUE(GrabarFicheroCambios(path, filas.mid(0, 3)));
    const QByteArray escrito = test::LeerFichero(path);
    EXPECT_TRUE(escrito.startsWith("[CAMBIOS_F]\r\nR00=30/03/2025  02:00   -   26/10/2025  03:00\r\n"));
    EXPECT_TRUE(escrito.contains("R03=-\r\n"));
    EXPECT_TRUE(escrito.endsWith("R24=-\r\n"));
    // The "-" slots do not come back as rows, so the three rows return unchanged and nothing is
    // rejected.
    LecturaCambios l = LeerFicheroCambios(path);
    EXPECT_TRUE(l.leido);
    EXPECT_EQ(l.filas, filas.mid(0, 3));
    EXPECT_TRUE(l.rechazadas.isEmpty());

    // Thirty rows: the first 25 are kept.
    QStringList treinta = filas;
    for (int anio = 2050; anio < 2055; ++anio)
        treinta << FilaDialogo({anio, {1, 3, 2, 0}, {1, 10, 3, 0}});
    ASSERT_EQ(treinta.size(), 30);
    // Rows past the 25th are dropped on writing, so the file stops at R24 and reads back as the 25
    // automatic rows.
    ASSERT_TRUE(GrabarFicheroCambios(path, treinta));
    EXPECT_FALSE(test::LeerFichero(path).contains("R25"));
    EXPECT_EQ(LeerFicheroCambios(path).filas, filas);
    // A file that does not exist reads with leido false.
    EXPECT_FALSE(LeerFicheroCambios(dir.filePath("missing.ini")).leido);
}

TEST(DstDates, HandEditedFileIsCheckedLikeTyping)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a mano.ini");
    // Written in Windows-1252 so the ñ of R07 comes back as written in the rejected list. The
    // lower-case section header is still found and the ";" line is skipped.
    ASSERT_TRUE(test::EscribirFichero(path, platform::toCp1252(QString::fromUtf8(
                       "; Cambios de hora – tabla revisada\r\n[cambios_f]\r\n"
                       "R00=30/03/2025  02:00   -   26/10/2025  03:00\r\n"
                       "R01=05/04/2026  02:00   -   01/11/2026  03:00\r\n"  // April and November: taken
                       "R02=-\r\n"
                       "R03=28/03/2027 02:00 - 31/10/2027 03:00\r\n"        // the factory window's shape
                       "R04=26/03/2028  00:00   -   29/10/2028  03:00\r\n"  // hour 0
                       "R05=25/03/2029  02:00   -   28/10/2030  03:00\r\n"  // halves of two years
                       "R06=31/03/2030  02:00   -   27/13/2030  03:00\r\n"  // month 13
                       "R07=Año 2031\r\n"
                       "R30=30/03/2031  02:00   -   26/10/2031  03:00\r\n"))));  // past R24
    // Each value gets the dialog-row check used for typed boxes, so only R00 and R01 pass.
    // Rejected lines keep their key, and R30 lies past R24, so it is neither read nor rejected.
    const LecturaCambios l = LeerFicheroCambios(path);
    ASSERT_TRUE(l.leido);
    EXPECT_EQ(l.filas, (QStringList{"30/03/2025  02:00   -   26/10/2025  03:00",
                                    "05/04/2026  02:00   -   01/11/2026  03:00"}));
    EXPECT_EQ(l.rechazadas, (QStringList{"R03=28/03/2027 02:00 - 31/10/2027 03:00",
                                         "R04=26/03/2028  00:00   -   29/10/2028  03:00",
                                         "R05=25/03/2029  02:00   -   28/10/2030  03:00",
                                         "R06=31/03/2030  02:00   -   27/13/2030  03:00",
                                         QString::fromUtf8("R07=Año 2031")}));
}

}  // namespace
