#include "core/tariff_tables.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace quelvo::core;

namespace {

QByteArray bytes(std::initializer_list<int> values, int length)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    b.append(QByteArray(length - b.size(), '\0'));
    return b;
}

class TariffTables : public ::testing::Test {
protected:
    void SetUp() override { BorrarTablasTarifas(true, kVentanaNinguna); }
    void TearDown() override
    {
        RegistrarEtiquetasTablas(kVentanaFabrica, nullptr);
        RegistrarEtiquetasTablas(kVentanaConfig, nullptr);
    }
};

TEST_F(TariffTables, DayTablePacking)
{
    struct Case {
        const char* name;
        std::vector<QString> periods;
        QByteArray expected;
    };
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
        BorrarTablasTarifas(true, kVentanaNinguna);
        for (size_t p = 0; p < c.periods.size(); ++p)
            TablasTou()[5][p] = c.periods[p];
        auto frame = TramaTablaDia(5);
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
        BorrarTablasTarifas(true, kVentanaNinguna);
        for (size_t e = 0; e < c.entries.size(); ++e)
            TablaFestivos()[10][e] = c.entries[e];
        auto frame = TramaFestivosMes(10);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, c.expected);
    }
    // The last entry of a month is packed too.
    BorrarTablasTarifas(true, kVentanaNinguna);
    TablaFestivos()[12][24] = QStringLiteral("**1231");
    EXPECT_EQ(*TramaFestivosMes(12), bytes({}, 48) + bytes({31, 255}, 2));
}

TEST_F(TariffTables, FieldThatDoesNotFitAByteIsRefused)
{
    TablasTou()[0][0] = QStringLiteral("06:00 - T1");
    TablasTou()[0][1] = QStringLiteral("-1:00 - T2");
    FalloTrama fallo;
    EXPECT_FALSE(TramaTablaDia(0, &fallo).has_value());
    EXPECT_EQ(fallo.indice, 1);
    EXPECT_EQ(fallo.texto, QStringLiteral("-1:00 - T2"));

    TablasTou()[1][3] = QStringLiteral("10:-5 - T2");
    EXPECT_FALSE(TramaTablaDia(1).has_value());

    TablaFestivos()[3][2] = QStringLiteral("-10301");
    EXPECT_FALSE(TramaFestivosMes(3, &fallo).has_value());
    EXPECT_EQ(fallo.indice, 2);
    TablaFestivos()[4][0] = QStringLiteral("2404-1");
    EXPECT_FALSE(TramaFestivosMes(4).has_value());

    // Out-of-range table and month numbers are refused as well.
    EXPECT_FALSE(TramaTablaDia(8).has_value());
    EXPECT_FALSE(TramaFestivosMes(0).has_value());
    EXPECT_FALSE(TramaFestivosMes(13).has_value());
}

TEST_F(TariffTables, ClearingByWindowCode)
{
    std::vector<std::unique_ptr<QLabel>> factory, config;
    for (int i = 0; i < 8; ++i) {
        factory.push_back(std::make_unique<QLabel>(QStringLiteral("F%1").arg(i)));
        factory.back()->setToolTip(QStringLiteral("tip"));
        config.push_back(std::make_unique<QLabel>(QStringLiteral("C%1").arg(i)));
        config.back()->setToolTip(QStringLiteral("tip"));
    }
    auto raw = [](std::vector<std::unique_ptr<QLabel>>& v) {
        return [&v] {
            std::vector<QLabel*> out;
            for (auto& l : v)
                out.push_back(l.get());
            return out;
        };
    };
    RegistrarEtiquetasTablas(kVentanaFabrica, raw(factory));
    RegistrarEtiquetasTablas(kVentanaConfig, raw(config));
    auto fill = [] {
        TablasTou()[7][7] = QStringLiteral("07:30 - T2");
        TablaFestivos()[1][0] = QStringLiteral("**0101");
    };

    fill();
    BorrarTablasTarifas(false, kVentanaConfig);
    EXPECT_EQ(TablasTou()[7][7], QStringLiteral("07:30 - T2"));
    EXPECT_EQ(TablaFestivos()[1][0], QStringLiteral("**0101"));
    EXPECT_EQ(config[0]->text(), QStringLiteral("C0"));

    BorrarTablasTarifas(true, kVentanaNinguna);
    EXPECT_TRUE(TablasTou()[7][7].isEmpty());
    EXPECT_TRUE(TablaFestivos()[1][0].isEmpty());
    EXPECT_EQ(factory[3]->text(), QStringLiteral("F3"));
    EXPECT_EQ(config[3]->text(), QStringLiteral("C3"));

    fill();
    BorrarTablasTarifas(true, kVentanaConfig);
    EXPECT_TRUE(TablasTou()[7][7].isEmpty());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(config[i]->text(), QStringLiteral("¿ ?"));
        EXPECT_TRUE(config[i]->toolTip().isEmpty());
        EXPECT_EQ(factory[i]->text(), QStringLiteral("F%1").arg(i));
    }

    BorrarTablasTarifas(true, kVentanaFabrica);
    EXPECT_EQ(factory[7]->text(), QStringLiteral("¿ ?"));
    EXPECT_TRUE(factory[7]->toolTip().isEmpty());
}

}  // namespace
