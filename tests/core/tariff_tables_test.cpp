/*
 * Checks the packers that turn one day tariff table into a 24-byte frame and one month of holidays
 * into a 50-byte frame. It also checks that both refuse a field that does not fit a byte, or a
 * table or month number out of range, and that BorrarTablasTarifas clears both kinds of table.
 * Each test fills text tables of its own, either locally or in the fixture members, and compares
 * the frame byte by byte with a buffer built by bytes(). The last test also clears the program's
 * shared copy reached through programa().
 */
#include "core/tariff_tables.h"

#include "core/program_state.h"

#include <gtest/gtest.h>

using namespace quelvo::core;

namespace {

// Builds a buffer of exactly length bytes: the given values in order, then zeros up to length. For
// example, bytes({7, 30, 2}, 24) is 7, 30, 2 followed by 21 zero bytes, so values must not
// outnumber length.
QByteArray bytes(std::initializer_list<int> values, int length)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    b.append(QByteArray(length - b.size(), '\0'));
    return b;
}

// Each test packs tables of its own: the packers take the tables they pack.
class TariffTables : public ::testing::Test {
protected:
    // Indexed [table][period]: these tests use tables 0..7, each with eight period slots.
    TablasDia tablas_;
    // Indexed [month][entry]: these tests use months 1..12 and entries 0..24.
    Festivos festivos_;
};

TEST_F(TariffTables, DayTablePacking)
{
    struct Case {
        const char* name;
        std::vector<QString> periods;
        QByteArray expected;
    };
    // A period text "HH:MM - Tn" packs to three bytes (hour, minute, tariff), so "07:30 - T2"
    // gives 7, 30, 2 and eight periods fill all 24 bytes. A one-digit hour packs its slot as three
    // zeros, and the next period still takes the following slot. The last case shows that only the
    // hour, minute and tariff positions are read, and a non-digit tariff packs as 0.
    const std::vector<Case> cases = {
        {"empty table", {}, QByteArray(24, '\0')},
        {"three periods then zeros",
         {QStringLiteral("00:00 - T1"), QStringLiteral("07:30 - T2"), QStringLiteral("23:59 - T4")},
         bytes({0, 0, 1, 7, 30, 2, 23, 59, 4}, 24)},
        {"one-digit hour is a period not in use",
         {QStringLiteral("9:30 - T2"), QStringLiteral("10:15 - T3")},
         bytes({0, 0, 0, 10, 15, 3}, 24)},
        {"eight periods",
         {QStringLiteral("01:00 - T1"), QStringLiteral("02:00 - T2"), QStringLiteral("03:00 - T3"),
          QStringLiteral("04:00 - T4"), QStringLiteral("05:00 - T1"), QStringLiteral("06:00 - T2"),
          QStringLiteral("07:00 - T3"), QStringLiteral("08:45 - T4")},
         bytes({1, 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 1, 6, 0, 2, 7, 0, 3, 8, 45, 4}, 24)},
        {"other characters of a 10-character text are not checked",
         {QStringLiteral("12x34abcdZ")}, bytes({12, 34, 0}, 24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case, so nothing from an earlier case is left in table 5, the
        // only one filled and packed.
        TablasDia tablas;
        for (size_t p = 0; p < c.periods.size(); ++p)
            tablas[5][p] = c.periods[p];
        auto frame = TramaTablaDia(tablas, 5);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, c.expected);
    }
}

TEST_F(TariffTables, HolidayPacking)
{
    struct Case {
        const char* name;
        std::vector<QString> entries;
        QByteArray expected;
    };
    // A six-character entry "YYMMDD" packs to two bytes, day then year, and a "**" year packs as
    // 255: "241012" gives 12, 24 and "**1225" gives 25, 255. Twenty-five entries of two bytes make
    // the 50-byte frame. An entry of any other length leaves its slot at zero, and the month
    // characters are never read.
    const std::vector<Case> cases = {
        {"no holidays", {}, QByteArray(50, '\0')},
        {"dated and every-year holidays",
         {QStringLiteral("241012"), QStringLiteral("**1225")}, bytes({12, 24, 25, 255}, 50)},
        {"wrong lengths are entries not in use",
         {QStringLiteral("24101"), QStringLiteral("2410121"), QStringLiteral("990101")},
         bytes({0, 0, 0, 0, 1, 99}, 50)},
        {"month characters are not read", {QStringLiteral("25xx07")}, bytes({7, 25}, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Festivos festivos;
        for (size_t e = 0; e < c.entries.size(); ++e)
            festivos[10][e] = c.entries[e];
        auto frame = TramaFestivosMes(festivos, 10);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, c.expected);
    }
    // The last entry of a month is packed too.
    festivos_[12][24] = QStringLiteral("**1231");
    // Entry 24 is the last of the 25 slots, so its two bytes are bytes 48 and 49 of the frame.
    EXPECT_EQ(*TramaFestivosMes(festivos_, 12), bytes({}, 48) + bytes({31, 255}, 2));
}

TEST_F(TariffTables, FieldThatDoesNotFitAByteIsRefused)
{
    tablas_[0][0] = QStringLiteral("06:00 - T1");
    tablas_[0][1] = QStringLiteral("-1:00 - T2");
    // Filled by a refusing packer with the slot index and the text of the first field that did not
    // fit.
    FalloTrama fallo;
    EXPECT_FALSE(TramaTablaDia(tablas_, 0, &fallo).has_value());
    EXPECT_EQ(fallo.indice, 1);
    EXPECT_EQ(fallo.texto, QStringLiteral("-1:00 - T2"));

    // A minute of -5 is refused as well; the FalloTrama pointer may be left out.
    tablas_[1][3] = QStringLiteral("10:-5 - T2");
    EXPECT_FALSE(TramaTablaDia(tablas_, 1).has_value());

    // A year field of "-1" in entry 2 refuses the whole month and reports index 2; the day field
    // is checked the same way below.
    festivos_[3][2] = QStringLiteral("-10301");
    EXPECT_FALSE(TramaFestivosMes(festivos_, 3, &fallo).has_value());
    EXPECT_EQ(fallo.indice, 2);
    festivos_[4][0] = QStringLiteral("2404-1");
    EXPECT_FALSE(TramaFestivosMes(festivos_, 4).has_value());

    // Out-of-range table and month numbers are refused as well.
    EXPECT_FALSE(TramaTablaDia(tablas_, 8).has_value());
    EXPECT_FALSE(TramaFestivosMes(festivos_, 0).has_value());
    EXPECT_FALSE(TramaFestivosMes(festivos_, 13).has_value());
}

TEST_F(TariffTables, ClearingEmptiesBothOnlyWhenAsked)
{
    // Puts texts in the first and last slots of both tables, so that a partial clear would show.
    auto fill = [this] {
        tablas_[7][7] = QStringLiteral("07:30 - T2");
        tablas_[0][0] = QStringLiteral("00:00 - T1");
        festivos_[1][0] = QStringLiteral("**0101");
        festivos_[12][24] = QStringLiteral("241231");
    };
    fill();
    // With false nothing is cleared, and the call returns false.
    EXPECT_FALSE(BorrarTablasTarifas(false, tablas_, festivos_));
    EXPECT_EQ(tablas_[7][7], QStringLiteral("07:30 - T2"));
    EXPECT_EQ(festivos_[1][0], QStringLiteral("**0101"));

    EXPECT_TRUE(BorrarTablasTarifas(true, tablas_, festivos_));
    for (const auto& tabla : tablas_)
        for (const auto& periodo : tabla)
            EXPECT_TRUE(periodo.isEmpty());
    for (const auto& mes : festivos_)
        for (const auto& festivo : mes)
            EXPECT_TRUE(festivo.isEmpty());
    // A cleared table packs to all zeros, the same as an empty one.
    EXPECT_EQ(*TramaTablaDia(tablas_, 7), QByteArray(24, '\0'));

    // The program's shared copy is a copy like any other.
    fill();
    programa().TablasTou[2][0] = QStringLiteral("08:00 - T3");
    EXPECT_TRUE(BorrarTablasTarifas(true, programa().TablasTou, programa().TablaFestivos));
    EXPECT_TRUE(programa().TablasTou[2][0].isEmpty());
    EXPECT_EQ(tablas_[7][7], QStringLiteral("07:30 - T2"));
}

}  // namespace
