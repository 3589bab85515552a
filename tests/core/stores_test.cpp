// Stores of energies and load curves against an in-memory database built from the
// delivered schema.
#include "core/stores.h"

#include "core/database.h"
#include "support/fixtures/test_database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace quelvo::core;

namespace {

class StoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A unique connection name per test keeps each test's in-memory database separate, and
        // TearDown needs the same name to remove it.
        name_ = QUuid::createUuid().toString();
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db_.open());
        // The schema path comes from the QUELVO_SOURCE_DIR environment variable, and the fatal
        // assertion below ends the test if the file cannot be opened.
        QFile f(qEnvironmentVariable("QUELVO_SOURCE_DIR") + QStringLiteral("/data/schema.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString sql;
        // Whole-line "--" comments are dropped first, so a semicolon inside such a comment cannot
        // split a statement. A line with code followed by a trailing comment is kept.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!line.trimmed().startsWith(QStringLiteral("--")))
                sql += line + u'\n';
        // The script is split on ';' and each non-blank piece runs as its own query. Each failure
        // stops setup and reports the database's message.
        for (const QString& st : sql.split(u';'))
            if (!st.trimmed().isEmpty()) {
                QSqlQuery q(db_);
                ASSERT_TRUE(q.exec(st)) << q.lastError().text().toStdString();
            }
    }
    void TearDown() override
    {
        db_.close();
        // The handle is reset before removeDatabase because Qt warns while a connection of that
        // name is still referenced.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }

    // ASSERT_TRUE in this void helper only leaves the helper on failure. The calling test goes on,
    // but it is already marked failed.
    void exec(const QString& sql)
    {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // (FECHA, MAGNITUD) -> VALOR of one meter.
    std::map<std::pair<qint64, int>, qint64> curva(int id)
    {
        std::map<std::pair<qint64, int>, qint64> m;
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT FECHA, MAGNITUD, VALOR FROM CURVACARGAS WHERE IDEQUIPO=?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        while (q.next()) {
            auto key = std::make_pair(q.value(0).toLongLong(), q.value(1).toInt());
            // Reports, without stopping, a second row with the same time and magnitude. Such a row
            // would mean a store left an old sample next to its replacement.
            EXPECT_EQ(m.count(key), 0u) << "duplicate sample " << key.first;
            m[key] = q.value(2).toLongLong();
        }
        return m;
    }

    qint64 cuenta(const QString& sql)
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(sql));
        // Returns -1 when the query yields no row, which no expected count or value in these tests
        // equals.
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // Samples every 15 minutes on one day, newest first as the window lists them.
    static QVector<MuestraCurva> dia(const QString& yymmdd, int desdeHora, int horas, int base)
    {
        QVector<MuestraCurva> v;
        // Builds four samples per hour, at minutes 0, 15, 30 and 45. The value is base + h*100 +
        // mm and the key is yymmdd plus HHMM. For example, h=23, mm=45, base=5 gives value 2350
        // and key "2412312345". Prepending puts the latest sample first.
        for (int h = desdeHora; h < desdeHora + horas; ++h)
            for (int mm = 0; mm < 60; mm += 15)
                v.prepend({QString::number(base + h * 100 + mm), yymmdd + QStringLiteral("%1%2").arg(h, 2, 10, QLatin1Char('0')).arg(mm, 2, 10, QLatin1Char('0'))});
        return v;
    }

    QString name_;
    QSqlDatabase db_;
};

TEST_F(StoresTest, CurveStoredTwiceKeepsOneRowPerSampleWithTheNewValues)
{
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("241231"), 0, 24, 0)));
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("241231"), 0, 24, 5)));
    const auto m = curva(7);
    // The second store must replace every sample rather than add to them: 24 hours × 4 = 96 rows.
    ASSERT_EQ(m.size(), 96u);
    // Ten-digit times beyond 32 bits are kept exactly.
    EXPECT_EQ(m.at({2412312345LL, 0}), 5 + 2345);
    EXPECT_EQ(m.at({2412310000LL, 0}), 5);
}

TEST_F(StoresTest, ShorterCurveReplacesOnlyItsOwnTimesMagnitudeAndMeter)
{
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("240101"), 0, 24, 0)));
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 1, dia(QStringLiteral("240101"), 0, 24, 0)));
    ASSERT_TRUE(GuardarCurvaCargas(db_, 8, 0, dia(QStringLiteral("240101"), 0, 24, 0)));
    // The rows of this store read back under magnitude 2 in the checks below.
    ASSERT_TRUE(GuardarCurvaCargas3x1(db_, 7, 2, dia(QStringLiteral("240101"), 0, 24, 0)));
    // Second read of magnitude 0: 10:00 to 11:45 only, with one sample fewer (11:30 missing).
    auto corta = dia(QStringLiteral("240101"), 10, 2, 10000);
    // corta holds hours 10 and 11 newest first (1145, 1130, 1115, 1100, …), so index 1 is 11:30.
    // Values are 10000 + h*100 + mm, so 10:00 gets 11000.
    corta.removeAt(1);
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, corta));

    const auto m = curva(7);
    EXPECT_EQ(m.at({2401010945LL, 0}), 945);        // before the range: kept
    EXPECT_EQ(m.at({2401011000LL, 0}), 11000);      // inside: replaced
    EXPECT_EQ(m.at({2401011145LL, 0}), 11145);
    EXPECT_EQ(m.at({2401011130LL, 0}), 1130);       // between listed times but not listed: kept
    EXPECT_EQ(m.at({2401011200LL, 0}), 1200);       // after the range: kept
    EXPECT_EQ(m.at({2401011000LL, 1}), 1000);       // other magnitude untouched
    EXPECT_EQ(m.at({2401011000LL, 2}), 1000);       // 3x1 line 2 untouched
    // The other meter keeps all 96 samples of its own store.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS WHERE IDEQUIPO=8")), 96);
}

TEST_F(StoresTest, KeysFarApartDeleteNothingBetweenThem)
{
    // Rows of 2023 of one meter and magnitude; then a curve whose keys run from
    // "99..." (a clock restarted at 01/01/00 stamps its older samples 31/12/99)
    // to "00...": the smallest and largest key span every row of 2023.
    QVector<MuestraCurva> de2023;
    for (const char* k : {"2301010000", "2306151200", "2312312345"})
        de2023.push_back({QStringLiteral("7"), QString::fromLatin1(k)});
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, de2023));
    const QVector<MuestraCurva> cambio{{QStringLiteral("1"), QStringLiteral("9912312345")},
                                       {QStringLiteral("2"), QStringLiteral("0001010000")},
                                       {QStringLiteral("3"), QStringLiteral("0001010015")}};
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, cambio));
    const auto m = curva(7);
    // Six rows means the three 2023 rows survive next to the three new ones.
    EXPECT_EQ(m.size(), 6u);
    for (qint64 k : {2301010000LL, 2306151200LL, 2312312345LL})
        EXPECT_EQ(m.at({k, 0}), 7) << k;
    // The key "0001010015" reads back as the integer 1010015, because the leading zeros are lost.
    EXPECT_EQ(m.at({1010015LL, 0}), 3);

    // The same for the monthly energies: 9912 and 0001 leave 2306 alone.
    const std::array<QString, 5> v{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("1")};
    ASSERT_TRUE(GuardarAcumulados(db_, 7, 0, {{QStringLiteral("2306"), v}}));
    ASSERT_TRUE(GuardarAcumulados(db_, 7, 0, {{QStringLiteral("9912"), v}, {QStringLiteral("0001"), v}}));
    // Three rows: 2306, 9912 and 0001.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=7 AND MAGNITUD=0")), 3);
}

TEST_F(StoresTest, ALongCurveStoredTwiceReplacesEveryKey)
{
    // More keys than one statement holds: the deletes run in several statements.
    auto dosDias = [](int base) { return dia(QStringLiteral("240102"), 0, 24, base) + dia(QStringLiteral("240101"), 0, 24, base); };
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dosDias(0)));
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dosDias(50000)));
    const auto m = curva(7);
    ASSERT_EQ(m.size(), 192u);
    // Every value from the second store is at least 50000, so none of the 192 old rows survived.
    for (const auto& [clave, valor] : m)
        EXPECT_GE(valor, 50000) << clave.first;
}

TEST_F(StoresTest, StoreInsideACallersTransactionIsKeptWithIt)
{
    ASSERT_TRUE(db_.transaction());
    EXPECT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("240101"), 0, 1, 0)));
    // The rollback undoes the store, so the store ran inside the caller's transaction and did not
    // commit on its own.
    ASSERT_TRUE(db_.rollback());
    EXPECT_TRUE(curva(7).empty());
    ASSERT_TRUE(db_.transaction());
    EXPECT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("240101"), 0, 1, 0)));
    ASSERT_TRUE(db_.commit());
    // One hour gives 4 samples.
    EXPECT_EQ(curva(7).size(), 4u);
}

TEST_F(StoresTest, EmptyCurveStoresAndDeletesNothing)
{
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("240101"), 0, 1, 0)));
    // Empty input succeeds and deletes nothing, so the 4 earlier rows stay.
    EXPECT_TRUE(GuardarCurvaCargas(db_, 7, 0, {}));
    EXPECT_TRUE(GuardarCurvaCargas3x1(db_, 7, 0, {}));
    EXPECT_EQ(curva(7).size(), 4u);
}

TEST_F(StoresTest, FailedCurveStoreRollsBackAndKeepsTheOldRows)
{
    ASSERT_TRUE(GuardarCurvaCargas(db_, 7, 0, dia(QStringLiteral("240101"), 0, 2, 0)));
    // The trigger aborts only an insert whose VALOR is 666, with the message 'refused'.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CURVACARGAS WHEN NEW.VALOR=666 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto nueva = dia(QStringLiteral("240101"), 0, 2, 10000);
    // Newest first, index 3 of two hours is 01:00, whose value would otherwise be 10100.
    nueva[3].valor = QStringLiteral("666");
    const ResultadoBaseDatos r = GuardarCurvaCargas(db_, 7, 0, nueva);
    EXPECT_FALSE(r);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->texto, QStringLiteral("refused")) << "the database's reason reaches the caller";
    const auto m = curva(7);
    // All 8 old rows remain after the failure, so the deletes were undone along with the refused
    // insert.
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(m.at({2401010115LL, 0}), 115);  // old value, not 10115
    // The connection is usable again afterwards.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // With the trigger gone, the same samples store, 666 included.
    EXPECT_TRUE(GuardarCurvaCargas(db_, 7, 0, nueva));
    EXPECT_EQ(curva(7).at({2401010115LL, 0}), 10115);
}

TEST_F(StoresTest, EnergiesStoredInTenthsAndReplacedPerCode)
{
    // Thirteen months from 2401 back to 2301, as the energies window lists them.
    auto lista = [](double base) {
        QVector<FilaAcumulados> v;
        for (int k = 0; k < 13; ++k) {
            // k=0 gives 2401, and k=1..12 give 2312 down to 2301.
            const int yymm = k == 0 ? 2401 : 2312 - (k - 1);
            // T is base + k with one decimal. The other four fields test a decimal, a leading
            // space, a negative and text that is not a number.
            v.push_back({QString::number(yymm),
                         {QString::number(base + k, 'f', 1), QStringLiteral("1.1"), QStringLiteral(" 0.3"),
                          QStringLiteral("-2.5"), QStringLiteral("abc")}});
        }
        return v;
    };
    ASSERT_TRUE(GuardarAcumulados(db_, 7, 0, lista(1234.5)));
    ASSERT_TRUE(GuardarAcumulados(db_, 7, 10, lista(1.0)));
    // This store replaces magnitude 0 again, and the store after the insert replaces it once more,
    // so no month is doubled.
    ASSERT_TRUE(GuardarAcumulados(db_, 7, 0, lista(2000.0)));
    // Outside the new range: a month that stays.
    exec(QStringLiteral("INSERT INTO ACUMULADOS VALUES (2212, 7, 0, 1, 1, 1, 1, 1)"));
    ASSERT_TRUE(GuardarAcumulados(db_, 7, 0, lista(1234.5)));

    // 13 listed months plus 2212 make 14 rows.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=7 AND MAGNITUD=0")), 14);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=7 AND MAGNITUD=10")), 13);
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT T, T1, T2, T3, T4 FROM ACUMULADOS WHERE IDEQUIPO=7 AND MAGNITUD=0 AND FECHA=2401")));
    ASSERT_TRUE(q.next());
    // Values are kept in tenths: 1234.5 → 12345, "1.1" → 11, " 0.3" → 3, "-2.5" → -25, "abc" → 0.
    EXPECT_EQ(q.value(0).toLongLong(), 12345);
    EXPECT_EQ(q.value(1).toLongLong(), 11);
    EXPECT_EQ(q.value(2).toLongLong(), 3);
    EXPECT_EQ(q.value(3).toLongLong(), -25);
    EXPECT_EQ(q.value(4).toLongLong(), 0);
    EXPECT_FALSE(q.next());
    // 2301 is k=12: 1234.5 + 12 = 1246.5, stored as 12465.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT T FROM ACUMULADOS WHERE IDEQUIPO=7 AND MAGNITUD=0 AND FECHA=2301")), 12465);
}

TEST_F(StoresTest, FailedEnergyStoreRollsBack)
{
    QVector<FilaAcumulados> v{{QStringLiteral("2401"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}}};
    ASSERT_TRUE(GuardarAcumulados(db_, 3, 1, v));
    // This trigger refuses every insert into ACUMULADOS.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ACUMULADOS BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    v[0].valores[0] = QStringLiteral("9");
    const ResultadoBaseDatos r = GuardarAcumulados(db_, 3, 1, v);
    EXPECT_FALSE(r);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->texto, QStringLiteral("refused"));
    // Besides its text, the error carries a non-empty number.
    EXPECT_FALSE(r.error->numero.isEmpty());
    // The first store's "1" was kept as 10 tenths, so the delete of the refused store was rolled
    // back.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT T FROM ACUMULADOS WHERE IDEQUIPO=3")), 10);
}

// The overloads without a connection or meter use the program's database and the IdEquipo of the
// selected equipment.
TEST(StoresOfTheProgram, UseTheProgramDatabaseAndTheSelectedEquipment)
{
    quelvo::test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    ASSERT_TRUE(baseDatos().abrir(bd.fichero()));
    // The selected source is given as a callable returning the equipment, here with IdEquipo "42".
    baseDatos().FijarOrigenSeleccionado([] {
        EquipoMostrado e;
        e.IdEquipo = QStringLiteral("42");
        return e;
    });
    // The two samples, 7 and 8, are summed below to 15.
    EXPECT_TRUE(GuardarCurvaCargas(1, {{QStringLiteral("7"), QStringLiteral("2401010000")}}));
    EXPECT_TRUE(GuardarCurvaCargas3x1(2, {{QStringLiteral("8"), QStringLiteral("2401010000")}}));
    // "1.5" is stored as 15 tenths under magnitude 11.
    EXPECT_TRUE(GuardarAcumulados(11, {{QStringLiteral("2401"), {QStringLiteral("1.5")}}}));
    // The selection is cleared and the database closed before reading back through the fixture's
    // own access.
    baseDatos().FijarOrigenSeleccionado({});
    baseDatos().cerrar();
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT SUM(VALOR) FROM CURVACARGAS WHERE IDEQUIPO=42")).toInt(), 15);
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT T FROM ACUMULADOS WHERE IDEQUIPO=42 AND MAGNITUD=11")).toInt(), 15);
}

}  // namespace
