/*
 * Checks ImportarFichasDesde, which copies equipment records with their ACUMULADOS and CURVACARGAS
 * rows from a picked SQLite file into the program's database. It also checks the ImportarFichas
 * command, which wraps it in a file dialog and boxes. Each test fills a source BaseDatosPrueba and
 * runs the import against the fixture's target, which already holds one record. It then checks the
 * result's fields (fallo, etapa, fichaFallida, importados, duplicado) and the rows the target
 * holds. A record matching one already present in its deciding columns, with letters' case folded,
 * is skipped and its description passed to the callback; copied records get new ids. Helpers read
 * the target through a second connection to see only what was committed, and confirm that a
 * failure leaves no transaction or attached database on the program's connection.
 */
#include "records/import.h"

#include "core/database.h"
#include "core/stores.h"
#include "support/fixtures/test_database.h"
#include "records/main_window.h"
#include "support/picked_entries.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::records;

namespace {

// Starts from the fixture's default record for the description, then sets the address, model,
// client and name that the duplicate tests vary.
core::TipoEquipo ficha(const char* descripcion, const char* direccion, int modelo, const char* cliente,
                       const char* nombre)
{
    core::TipoEquipo e = test::BaseDatosPrueba::equipo(QString::fromUtf8(descripcion));
    e.Direccion = QString::fromUtf8(direccion);
    e.Modelo = modelo;
    e.Cliente = QString::fromUtf8(cliente);
    e.Nombre = QString::fromUtf8(nombre);
    return e;
}

class Import : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target_.ok()) << target_.error().toStdString();
        ASSERT_TRUE(source_.ok()) << source_.error().toStdString();
        // Every test starts with "Meter A" at address 5, model 1, in the target, and its totals
        // count it.
        existing_ = target_.anadirEquipo(ficha("Meter A", "5", 1, "ACME", "PLANT"));
        ASSERT_GT(existing_, 0);
    }

    // Runs a query through the program's connection and reads the value as a number. Values bind
    // to the '?' marks in order.
    qint64 count(const QString& sql, const QVariantList& values = {})
    {
        return target_.valor(sql, values).toLongLong();
    }

    // Three source records "First", "Second" and "Third", the first two with
    // stored readings; the program's database refuses a negative sample of the
    // second.
    void refuseTheSecondOfThree()
    {
        // The second argument of anadirEquipo is the IdEquipo the record gets in the source.
        ASSERT_GT(source_.anadirEquipo(ficha("First", "1", 1, "C", "N"), 1), 0);
        ASSERT_TRUE(source_.anadirCurva(1, 2401010015, 0, 5));
        ASSERT_GT(source_.anadirEquipo(ficha("Second", "2", 1, "C", "N"), 2), 0);
        ASSERT_TRUE(source_.anadirAcumulado(2, 2401, 0, 1, 1, 1, 1, 1));
        ASSERT_TRUE(source_.anadirCurva(2, 2401010015, 0, 5));
        // The negative sample comes after Second's monthly row and first sample, so the refusal
        // strikes part way through the record.
        ASSERT_TRUE(source_.anadirCurva(2, 2401010030, 0, -1));
        ASSERT_GT(source_.anadirEquipo(ficha("Third", "3", 1, "C", "N"), 3), 0);
        // The program's database refuses a negative sample.
        ASSERT_TRUE(
            target_.ejecutar(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CURVACARGAS "
                                            "WHEN NEW.VALOR < 0 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }

    // What another connection to the program's database finds: only what was
    // committed.
    qint64 committedCount(const QString& sql)
    {
        // A separately named connection sees only committed rows. The inner block destroys its
        // handle before removeDatabase, which Qt needs.
        const QString name = QStringLiteral("import_test_reader");
        // -1 stays when the open or the query fails, so a count check fails rather than reading 0.
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(target_.fichero());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    n = q.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }

    // The program's connection has no transaction left open.
    bool noTransactionOpen() { return noTransactionOpen(target_.db()); }
    // SQLite refuses BEGIN inside an open transaction. A BEGIN that succeeds and is rolled back
    // proves none was open, and changes nothing.
    static bool noTransactionOpen(QSqlDatabase db)
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("ROLLBACK"));
    }

    // The databases attached to a connection besides its own.
    static QStringList attached(QSqlDatabase db)
    {
        QStringList names;
        QSqlQuery q(db);
        // A failed query gives a non-empty list, so an isEmpty check fails instead of passing.
        if (!q.exec(QStringLiteral("PRAGMA database_list")))
            return {QStringLiteral("?")};
        while (q.next())
            if (q.value(1).toString() != QLatin1String("main"))
                names << q.value(1).toString();
        return names;
    }

    // The commit of any transaction that adds the record "Late" fails: a deferred
    // foreign key is checked only then.
    void failCommitOfLate(QSqlDatabase db)
    {
        ASSERT_TRUE(target_.ejecutar(QStringLiteral(
            "CREATE TABLE audit (id INTEGER REFERENCES equipos (IdEquipo) DEFERRABLE INITIALLY DEFERRED)")));
        ASSERT_TRUE(
            target_.ejecutar(QStringLiteral("CREATE TRIGGER late AFTER INSERT ON equipos "
                                            "WHEN NEW.DESCRIPCION = 'Late' BEGIN INSERT INTO audit VALUES (-1); END")));
        QSqlQuery on(db);
        // SQLite leaves foreign keys off per connection, so they are turned on for the connection
        // the import will use. This is why the command test passes base.db().
        ASSERT_TRUE(on.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    }

    // target_ stands for the program's database and source_ for the file the user picks. Both must
    // open in SetUp.
    test::BaseDatosPrueba target_;
    test::BaseDatosPrueba source_;
    qint64 existing_ = 0;
};

TEST_F(Import, CopiesRecordsWithReadingsAndSkipsDuplicates)
{
    // Same five deciding columns in other letters' case, other port and kind: a duplicate.
    auto dup = ficha("meter a", "5", 1, "acme", "plant");
    dup.Puerto = 9;
    dup.Conexion = 2;
    ASSERT_GT(source_.anadirEquipo(dup, 10), 0);
    // A record with readings and a ratio.
    ASSERT_GT(source_.anadirEquipo(ficha("Meter B", "7", 6, "ACME", "SUB"), 20, 200), 0);
    ASSERT_TRUE(source_.anadirAcumulado(20, 2401, 0, 100, 10, 20, 30, 40));
    ASSERT_TRUE(source_.anadirAcumulado(20, 2402, 1, 200, 11, 21, 31, 41));
    ASSERT_TRUE(source_.anadirCurva(20, 2401010015, 0, 7));
    ASSERT_TRUE(source_.anadirCurva(20, 2401010030, 0, 8));
    ASSERT_TRUE(source_.anadirCurva(20, 2401010045, 2, 9));
    // Differs only in the address: imported, so two records share the description.
    ASSERT_GT(source_.anadirEquipo(ficha("Meter A", "6", 1, "ACME", "PLANT"), 30), 0);
    // Apostrophes reach the database only as bound values.
    ASSERT_GT(source_.anadirEquipo(ficha("O'Neil's", "8", 2, "Client's", "It's"), 40), 0);

    QStringList duplicates;
    const auto r = ImportarFichasDesde(source_.fichero(), target_.db(),
                                       [&](const QString& d) { duplicates << d; });
    EXPECT_FALSE(r.fallo) << r.fallo->texto.toStdString();
    EXPECT_TRUE(r.conFilas);
    EXPECT_TRUE(r.duplicado);
    // Three are imported: Meter B, Meter A at address 6, and O'Neil's. The case-changed copy is
    // the one duplicate.
    EXPECT_EQ(r.importados, 3);
    EXPECT_EQ(duplicates, QStringList{QStringLiteral("meter a")});

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 4);
    const qint64 idB = count(QStringLiteral("SELECT IdEquipo FROM equipos WHERE DESCRIPCION = 'Meter B'"));
    // The target gives new ids, so Meter B's id lies above the existing one and is not the
    // source's 20. Its rows follow the new id, and none remain under 20.
    ASSERT_GT(idB, existing_);
    EXPECT_NE(idB, 20);
    EXPECT_EQ(count(QStringLiteral("SELECT RELACION FROM equipos WHERE IdEquipo = ?"), {idB}), 200);
    EXPECT_EQ(count(QStringLiteral("SELECT MODELO FROM equipos WHERE IdEquipo = ?"), {idB}), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO = ?"), {idB}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT T4 FROM ACUMULADOS WHERE IDEQUIPO = ? AND FECHA = 2402"), {idB}), 41);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS WHERE IDEQUIPO = ?"), {idB}), 3);
    // The magnitude of each sample is kept, so the one sample of magnitude 2 can be picked out.
    EXPECT_EQ(count(QStringLiteral("SELECT VALOR FROM CURVACARGAS WHERE IDEQUIPO = ? AND MAGNITUD = 2"), {idB}), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO = 20")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS WHERE IDEQUIPO = 20")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = 'Meter A'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = ? AND CLIENTE = ?"),
                    {QStringLiteral("O'Neil's"), QStringLiteral("Client's")}),
              1);

    // Importing the same source again: every record is a duplicate.
    duplicates.clear();
    // A second run over the same source finds all four records already present, including the one
    // that was a duplicate the first time.
    const auto again = ImportarFichasDesde(source_.fichero(), target_.db(),
                                           [&](const QString& d) { duplicates << d; });
    EXPECT_FALSE(again.fallo);
    EXPECT_EQ(again.importados, 0);
    EXPECT_EQ(duplicates.size(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 4);

    // The source was only read.
    EXPECT_EQ(source_.valor(QStringLiteral("SELECT COUNT(*) FROM equipos")).toInt(), 4);
}

TEST_F(Import, MissingTextsArriveEmptyAndOtherValuesAsTheyStand)
{
    // A record and its rows with missing values, reals and texts where numbers belong.
    ASSERT_TRUE(source_.ejecutar(
        QStringLiteral("INSERT INTO equipos (IdEquipo, DESCRIPCION, MODELO, CONEXION, PUERTO, RELACION) "
                       "VALUES (7, 'Bare', 3, NULL, 'x502', 2.5)")));
    ASSERT_TRUE(
        source_.ejecutar(QStringLiteral("INSERT INTO ACUMULADOS VALUES (2401, 7, 0, NULL, 1.5, NULL, 'n', 4)")));
    ASSERT_TRUE(source_.ejecutar(QStringLiteral("INSERT INTO ACUMULADOS VALUES (2402, 7, 1, 0.25, 0, 0, 0, 0)")));
    // The curve row's magnitude is NULL and its value is 65535.
    ASSERT_TRUE(source_.ejecutar(QStringLiteral("INSERT INTO CURVACARGAS VALUES (2401010015, 7, NULL, 65535)")));

    const auto r = ImportarFichasDesde(source_.fichero(), target_.db());
    ASSERT_FALSE(r.fallo) << r.fallo->texto.toStdString();
    ASSERT_EQ(r.importados, 1);
    const qint64 id = count(QStringLiteral("SELECT IdEquipo FROM equipos WHERE DESCRIPCION = 'Bare'"));
    // Runs a query with the imported id bound and returns each column as value:type joined by
    // spaces. This compares kind and value at once, and a failed query gives an empty string.
    const auto row = [&](const QString& sql) {
        QStringList v;
        QSqlQuery q(target_.db());
        q.prepare(sql);
        q.addBindValue(id);
        if (q.exec() && q.next())
            for (int k = 0; k < q.record().count(); ++k)
                v << QStringLiteral("%1:%2").arg(q.value(k).toString(), QLatin1String(q.value(k).typeName()));
        return v.join(u' ').toStdString();
    };
    // Texts without a value are empty texts; the others keep their value and kind.
    EXPECT_EQ(row(QStringLiteral("SELECT typeof(DIRECCION), DIRECCION, typeof(IP), typeof(TELEFONO), typeof(CLIENTE), "
                                 "typeof(NOMBRE), typeof(L1), typeof(L2), typeof(L3), typeof(CONEXION), PUERTO, "
                                 "RELACION FROM equipos WHERE IdEquipo = ?")),
              "text:QString :QString text:QString text:QString text:QString text:QString text:QString "
              "text:QString text:QString null:QString x502:QString 2.5:double");
    // T is copied as text (without a value, an empty one), which the column takes as a number when it is one.
    EXPECT_EQ(row(QStringLiteral("SELECT typeof(T), T, T1, typeof(T2), T3, T4 FROM ACUMULADOS "
                                 "WHERE IDEQUIPO = ? AND FECHA = 2401")),
              "text:QString :QString 1.5:double null:QString n:QString 4:qlonglong");
    EXPECT_EQ(row(QStringLiteral("SELECT typeof(T), T FROM ACUMULADOS WHERE IDEQUIPO = ? AND FECHA = 2402")),
              "real:QString 0.25:double");
    // A NULL magnitude stays NULL, and 65535 arrives unchanged.
    EXPECT_EQ(row(QStringLiteral("SELECT typeof(MAGNITUD), VALOR FROM CURVACARGAS WHERE IDEQUIPO = ?")),
              "null:QString 65535:qlonglong");
}

TEST_F(Import, TheProgramsOwnFile)
{
    // A record without an address matches nothing, so it is copied with its rows;
    // every other record is a duplicate of itself.
    ASSERT_TRUE(
        target_.ejecutar(QStringLiteral("INSERT INTO equipos (IdEquipo, DESCRIPCION, MODELO, CLIENTE, NOMBRE) "
                                        "VALUES (50, 'No address', 2, 'C', 'N')")));
    // The monthly row and sample of record 50 are what the copy must take along.
    ASSERT_TRUE(target_.anadirAcumulado(50, 2401, 0, 7));
    ASSERT_TRUE(target_.anadirCurva(50, 2401010015, 0, 9));

    QStringList duplicates;
    // The source is the target's own file.
    const auto r = ImportarFichasDesde(target_.fichero(), target_.db(), [&](const QString& d) { duplicates << d; });
    // The stage is printed with the reason if the import fails.
    ASSERT_FALSE(r.fallo) << r.fallo->texto.toStdString() << " at " << r.etapa.toStdString();
    // Only "Meter A" is reported. Record 50, whose address is NULL, matches nothing, not even
    // itself.
    EXPECT_EQ(duplicates, QStringList{QStringLiteral("Meter A")});
    EXPECT_EQ(r.importados, 1);
    // The copy gets an empty address and an id above 50, committed.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = 'No address' "
                                            "AND DIRECCION = '' AND IdEquipo > 50")),
              1);
    // 2 rows each: record 50's own and its copy's.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS")), 2);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS")), 2);
}

TEST_F(Import, DuplicatesDifferingInTheCaseOfAccentedLettersAreSkipped)
{
    // Both target records are stored in capitals, in Latin with accents, and in Cyrillic and
    // Greek.
    ASSERT_GT(target_.anadirEquipo(ficha("CONTADOR ÑANDÚ", "12", 2, "CLIENTE ÁLVAREZ", "ESTACIÓN")), 0);
    ASSERT_GT(target_.anadirEquipo(ficha("ПОДСТАНЦИЯ", "4", 3, "ΔΉΜΟΣ", "ÉCOLE")), 0);
    struct Caso {
        const char* nombre;
        core::TipoEquipo ficha;
        bool duplicado;
    };
    const Caso casos[] = {
        {"accented Latin letters", ficha("Contador ñandú", "12", 2, "cliente álvarez", "estación"), true},
        {"Cyrillic and Greek", ficha("подстанция", "4", 3, "δήμος", "école"), true},
        {"an accent missing is another text", ficha("Contador ñandu", "12", 2, "cliente álvarez", "estación"), false},
        {"another model", ficha("contador ñandú", "12", 7, "cliente álvarez", "estación"), false},
    };
    qint64 id = 100;
    // Source ids run from 101 to 104.
    for (const Caso& c : casos)
        ASSERT_GT(source_.anadirEquipo(c.ficha, ++id), 0);

    QStringList duplicados;
    const auto r = ImportarFichasDesde(source_.fichero(), target_.db(),
                                       [&](const QString& d) { duplicados << d; });
    EXPECT_FALSE(r.fallo);
    QStringList esperados;
    for (const Caso& c : casos)
        if (c.duplicado)
            esperados << c.ficha.Descripcion;
    // Duplicates are reported in source order, so the expected list is built from the cases in
    // order.
    EXPECT_EQ(duplicados, esperados);
    EXPECT_EQ(r.importados, 2);
    // 5 = the existing record + the two added here + the two imported.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 5);
}

TEST_F(Import, FailureKeepsEarlierRecordsAndLeavesTheFailingOneOut)
{
    ASSERT_NO_FATAL_FAILURE(refuseTheSecondOfThree());

    const auto r = ImportarFichasDesde(source_.fichero(), target_.db());
    ASSERT_TRUE(r.fallo);
    // The database's reason is kept as it stands: the trigger's message.
    EXPECT_EQ(r.fallo->texto, QStringLiteral("refused")) << "the database's reason is kept";
    // The stage is a marker followed by the failing record's description.
    EXPECT_EQ(r.etapa, QStringLiteral("[%-L568-?] Second"));
    EXPECT_EQ(r.fichaFallida, QStringLiteral("Second (IdEquipo 2)"));
    // Only First is kept. Second's monthly row and its accepted sample are left out with it, and
    // Third is never imported, as the import stops at the failure.
    EXPECT_EQ(r.importados, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = 'First'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION IN ('Second', 'Third')")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS")), 0);
    // The one sample left is First's.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS")), 1);
}

TEST_F(Import, TheFailureBoxCountsTheRecordsKeptAndNamesTheRecordThatFailed)
{
    // Source records First and Second (each with a stored sample), then the
    // failing record, then Last.
    const QString insert = QStringLiteral(
        "INSERT INTO equipos (IdEquipo, DESCRIPCION, DIRECCION, MODELO, CLIENTE, "
        "NOMBRE) VALUES (?, ?, '1', ?, 'C', 'N')");
    // A NULL bound with the QString type, used for a missing description or model.
    const QVariant nulo(QMetaType::fromType<QString>());
    struct Case {
        const char* name;
        QVariantList failing;  // id, description, model
        bool refuseItsSample;  // the program's database refuses the failing record's sample
        QString stage;
        QString box;  // after "[%-L570-?] "
        int kept;
    };
    // The first two cases lack a value the import needs. The box names the column after a marker,
    // then the record (by id alone when it has no description), then the count kept.
    const Case cases[] = {
        {"no description",
         {3, nulo, 1},
         false,
         QStringLiteral("[%-L563-?]"),
         QStringLiteral("[%-L563-?]\r\n[%-L651-?] DESCRIPCION\r\n[%-L665-?] IdEquipo 3\r\n[%-L666-?]: 2"),
         2},
        {"no model",
         {7, QStringLiteral("Modelless"), nulo},
         false,
         QStringLiteral("[%-L563-?]"),
         QStringLiteral("[%-L563-?]\r\n[%-L651-?] MODELO\r\n[%-L665-?] Modelless (IdEquipo 7)\r\n[%-L666-?]: 2"),
         2},
        {"a refused sample",
         {5, QStringLiteral("Refused"), 1},
         true,
         QStringLiteral("[%-L568-?] Refused"),
         QStringLiteral("[%-L568-?] Refused\r\n1811 refused\r\n[%-L665-?] Refused (IdEquipo 5)\r\n[%-L666-?]: 2"),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh databases for each case, since the failing record and the trigger differ between
        // cases.
        test::BaseDatosPrueba target, source;
        ASSERT_TRUE(target.ok() && source.ok());
        ASSERT_TRUE(source.ejecutar(insert, {1, QStringLiteral("First"), 1}));
        ASSERT_TRUE(source.ejecutar(insert, {2, QStringLiteral("Second"), 2}));
        ASSERT_TRUE(source.ejecutar(insert, c.failing));
        ASSERT_TRUE(source.ejecutar(insert, {9, QStringLiteral("Last"), 1}));
        // Samples for First, Second and Last. The failing record gets one only when the target
        // will refuse it.
        for (const qint64 id : {1, 2, 9})
            ASSERT_TRUE(source.anadirCurva(id, 2401010015, 0, 5));
        if (c.refuseItsSample) {
            ASSERT_TRUE(source.anadirCurva(c.failing[0].toLongLong(), 2401010015, 0, -1));
            ASSERT_TRUE(
                target.ejecutar(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CURVACARGAS "
                                               "WHEN NEW.VALOR < 0 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }

        const auto r = ImportarFichasDesde(source.fichero(), target.db());
        ASSERT_TRUE(r.fallo);
        EXPECT_EQ(r.etapa, c.stage);
        // Two records kept in every case: First and Second. Last, after the failing one, is never
        // imported.
        EXPECT_EQ(r.importados, c.kept);
        EXPECT_EQ(TextoImportacionFallida(r), QStringLiteral("[%-L570-?] ") + c.box)
            << TextoImportacionFallida(r).toStdString();
        // What the box counts is what the database keeps: the records before
        // the failing one, with their samples.
        EXPECT_EQ(target.valor(QStringLiteral("SELECT group_concat(DESCRIPCION, ',') FROM equipos")).toString(),
                  QStringLiteral("First,Second"));
        // Each kept record brought its one sample, so samples equal records kept.
        EXPECT_EQ(target.valor(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS")).toInt(), c.kept);
        EXPECT_TRUE(noTransactionOpen(target.db()));
    }
}

TEST_F(Import, AReasonNamesTheSourceFileAndItsTableNotTheNameItIsAttachedUnder)
{
    test::BaseDatosPrueba withoutRecords, withoutCurves, withoutTariff, withoutLine3;
    ASSERT_TRUE(withoutRecords.ok() && withoutCurves.ok() && withoutTariff.ok() && withoutLine3.ok());
    // Four sources, each missing one piece: the records table, the curves table, column T4 of the
    // monthly rows, or column L3 of the records.
    ASSERT_TRUE(withoutRecords.ejecutar(QStringLiteral("DROP TABLE equipos")));
    ASSERT_GT(withoutCurves.anadirEquipo(ficha("Alone", "1", 1, "C", "N"), 4), 0);
    ASSERT_TRUE(withoutCurves.ejecutar(QStringLiteral("DROP TABLE CURVACARGAS")));
    ASSERT_GT(withoutTariff.anadirEquipo(ficha("Alone", "1", 1, "C", "N"), 4), 0);
    ASSERT_TRUE(withoutTariff.ejecutar(QStringLiteral("ALTER TABLE ACUMULADOS DROP COLUMN T4")));
    ASSERT_GT(withoutLine3.anadirEquipo(ficha("Alone", "1", 1, "C", "N"), 4), 0);
    ASSERT_TRUE(withoutLine3.ejecutar(QStringLiteral("ALTER TABLE equipos DROP COLUMN L3")));
    // The file as a reason names it: a marker, then the absolute path with native separators.
    const auto file = [](const test::BaseDatosPrueba& bd) {
        return QStringLiteral("[%-L667-?] ") + QDir::toNativeSeparators(QFileInfo(bd.fichero()).absoluteFilePath());
    };
    struct Case {
        const char* name;
        QString source;
        QString box;  // after "[%-L570-?] "
    };
    // The stage tells which table was being read. The reason carries SQLite's code 1 and message,
    // then the file in brackets in place of the attached name.
    const Case cases[] = {
        {"no equipment table", withoutRecords.fichero(),
         QStringLiteral("[%-L563-?]0\r\n1 no such table: equipos (") + file(withoutRecords) +
             QStringLiteral(")\r\n[%-L666-?]: 0")},
        {"no load-curve table", withoutCurves.fichero(),
         QStringLiteral("[%-L567-?]\r\n1 no such table: CURVACARGAS (") + file(withoutCurves) +
             QStringLiteral(")\r\n[%-L666-?]: 0")},
        // A missing column names the file as a missing table does.
        {"no tariff 4 column", withoutTariff.fichero(),
         QStringLiteral("[%-L565-?]\r\n1 no such column: T4 (") + file(withoutTariff) +
             QStringLiteral(")\r\n[%-L666-?]: 0")},
        {"no line 3 column in the records", withoutLine3.fichero(),
         QStringLiteral("[%-L563-?]0\r\n1 no such column: L3 (") + file(withoutLine3) +
             QStringLiteral(")\r\n[%-L666-?]: 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ImportarFichasDesde(c.source, target_.db());
        ASSERT_TRUE(r.fallo);
        EXPECT_EQ(TextoImportacionFallida(r), QStringLiteral("[%-L570-?] ") + c.box)
            << TextoImportacionFallida(r).toStdString();
        // A missing table or column is the source's fault, no record's.
        EXPECT_TRUE(r.fichaFallida.isEmpty()) << r.fichaFallida.toStdString();
        // The target still holds only its own record.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 1);
    }
}

// The alias stands only as a word of its own; names that merely contain it stay.
TEST(ImportReason, TheAttachedNameGivesWayToTheFile)
{
    const QString fichero = QStringLiteral("/data/old.db");
    const QString file = QStringLiteral("[%-L667-?] ") + QDir::toNativeSeparators(fichero);
    const struct {
        const char* motivo;
        QString esperado;
    } casos[] = {
        {"no such table: quelvo_origen.equipos", QStringLiteral("no such table: equipos (") + file + ")"},
        {"database quelvo_origen is locked", QStringLiteral("database ") + file + " is locked"},
        {"quelvo_origen.a and quelvo_origen.b", QStringLiteral("a (") + file + ") and b (" + file + ")"},
        {"no such table: my_quelvo_origen.x", QStringLiteral("no such table: my_quelvo_origen.x")},
        {"no such column: quelvo_origen2", QStringLiteral("no such column: quelvo_origen2")},
        {"ends in quelvo_origen.", QStringLiteral("ends in ") + file + "."},
        {"nothing of the source", QStringLiteral("nothing of the source")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SinAlias(QString::fromLatin1(c.motivo), fichero), c.esperado) << c.motivo;
}

TEST_F(Import, ARefusedRecordLeavesTheEarlierOnesCommitted)
{
    ASSERT_NO_FATAL_FAILURE(refuseTheSecondOfThree());
    const auto r = ImportarFichasDesde(source_.fichero(), target_.db());
    ASSERT_TRUE(r.fallo);
    EXPECT_TRUE(noTransactionOpen());
    // Seen from another connection, First was committed despite the later refusal.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = 'First'")), 1);
    // 2 = the existing record + First.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM equipos")), 2);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS")), 0);
}

TEST_F(Import, AFailedCommitKeepsNothingAndIsReportedAsAFailure)
{
    ASSERT_GT(source_.anadirEquipo(ficha("Fine", "1", 1, "C", "N"), 1), 0);
    // Fine carries a monthly row, so its loss shows in ACUMULADOS too.
    ASSERT_TRUE(source_.anadirAcumulado(1, 2401, 0, 1));
    ASSERT_GT(source_.anadirEquipo(ficha("Late", "2", 1, "C", "N"), 2), 0);
    ASSERT_NO_FATAL_FAILURE(failCommitOfLate(target_.db()));

    const auto r = ImportarFichasDesde(source_.fichero(), target_.db());
    ASSERT_TRUE(r.fallo);
    EXPECT_TRUE(r.fallo->texto.contains(QStringLiteral("FOREIGN KEY"))) << r.fallo->texto.toStdString();
    // A failed commit loses Fine as well, so nothing counts as imported. This is unlike a refused
    // record, where earlier ones stay.
    EXPECT_EQ(r.importados, 0);
    EXPECT_TRUE(noTransactionOpen());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS")), 0);
    // Another connection sees only the existing record.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM equipos")), 1);
}

TEST_F(Import, TheCommandShowsAFailedCommitAsAFailureAndListsNothingOfIt)
{
    ASSERT_GT(source_.anadirEquipo(ficha("Fine", "1", 1, "C", "N"), 1), 0);
    ASSERT_GT(source_.anadirEquipo(ficha("Late", "2", 1, "C", "N"), 2), 0);
    core::BaseDatosEquipos base(QStringLiteral("import_failed_commit"));
    ASSERT_TRUE(target_.abrirYCargar(base));
    ASSERT_NO_FATAL_FAILURE(failCommitOfLate(base.db()));
    test::ScriptedDialogs dialogs;
    FrmFichas window(base);

    // filePaths queues the path the file dialog returns to the command.
    dialogs.filePaths.push_back(source_.fichero());
    ImportarFichas(&window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, platform::BoxIcon::Critical);
    // The box gives the failure marker and stage, then SQLite's code and message, then a count of
    // 0.
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("[%-L570-?] [%-L567-?]\r\n787 FOREIGN KEY constraint failed\r\n[%-L666-?]: 0"));
    EXPECT_EQ(base.NumEquipos(), 1);
    // The reloaded list shows the one record that remains.
    EXPECT_EQ(window.ListView1->topLevelItemCount(), 1);
}

TEST_F(Import, DuplicatesInsideTheFileAndAcrossAlphabetsAreSkipped)
{
    // The import knows the letters of every case from the first two planes of
    // Unicode: no character beyond them folds to another.
    for (char32_t c = 0x20000; c <= QChar::LastValidCodePoint; ++c)
        ASSERT_EQ(QChar::toCaseFolded(c), c) << std::hex << static_cast<unsigned>(c);

    // In the program's database: letters outside the first plane, and an ASCII
    // word that a non-ASCII letter folds to.
    ASSERT_GT(target_.anadirEquipo(ficha("\U00010400\U00010401 unit", "3", 2, "C", "N")), 0);  // Deseret capitals
    ASSERT_GT(target_.anadirEquipo(ficha("Kiosk", "3", 2, "C", "N")), 0);
    // And the other way: a non-ASCII letter that folds to an ASCII one, stored.
    ASSERT_GT(target_.anadirEquipo(ficha("\u017Fpare \u212Ait", "3", 2, "C", "N")), 0);  // LONG S, KELVIN SIGN
    struct Case {
        const char* description;
        int model;
        const char* like;  // the record it is compared with, when of the same model
        bool duplicate;
    };
    const Case cases[] = {
        {"\U00010428\U00010429 UNIT", 2, "\U00010400\U00010401 unit", true},  // the same letters in small
        {"\u212Aiosk", 2, "Kiosk", true},                                     // KELVIN SIGN folds to k
        {"Twin", 2, nullptr, false},
        {"TWIN", 2, "Twin", true},  // a duplicate of the record imported just before
        {"twin", 3, nullptr, false},
        {"Stra\u00DFe", 2, nullptr, false},
        {"STRASSE", 2, "Stra\u00DFe", false},     // sharp s is no pair of letters
        {"STRA\u1E9EE", 2, "Stra\u00DFe", true},  // capital sharp s folds to sharp s
        {"Spare kit", 2, "\u017Fpare \u212Ait", true},
        {"Spare kits", 2, "\u017Fpare \u212Ait", false},
    };
    // Source ids run from 101, and expected collects the duplicates in source order.
    qint64 id = 100;
    QStringList expected;
    int imported = 0;
    for (const Case& c : cases) {
        const QString description = QString::fromUtf8(c.description);
        if (c.like) {
            // Each pair with a counterpart is also checked with MismoTexto, so the import and the
            // record search judge it alike.
            ASSERT_EQ(core::MismoTexto(description, QString::fromUtf8(c.like)), c.duplicate)
                << "the record search compares " << c.description << " so";
        }
        // Every record shares address, client and name, so only description and model decide.
        ASSERT_GT(source_.anadirEquipo(ficha(c.description, "3", c.model, "C", "N"), ++id), 0);
        if (c.duplicate)
            expected << description;
        else
            ++imported;
    }

    QStringList duplicates;
    const auto r = ImportarFichasDesde(source_.fichero(), target_.db(), [&](const QString& d) { duplicates << d; });
    EXPECT_FALSE(r.fallo);
    EXPECT_EQ(duplicates, expected);
    EXPECT_EQ(r.importados, imported);
    // 4 = the existing record + three target records. With 5 imported, 9 are expected.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 4 + imported);
}

TEST_F(Import, DescriptionsBeyondTheIndexWalkAreComparedAsWell)
{
    // A NUL, where the index's collation stops comparing, and a description of
    // more letters of several spellings than the walk through the index takes.
    const QString nul = QStringLiteral("Nul") + QChar(0) + QStringLiteral("stored");
    // 8 repetitions of an 11-character word: 88 characters of several spellings.
    const QString longName = QString::fromUtf8("подстанция ").repeated(8);
    for (const QString& d : {nul, longName})
        ASSERT_GT(target_.anadirEquipo(test::BaseDatosPrueba::equipo(d)), 0);
    // existing_ + 1 is the id of the first record added above. 3 + 1 + 6 = 10 bytes shows the NUL
    // and what follows it were stored.
    ASSERT_EQ(count(QStringLiteral("SELECT length(CAST(DESCRIPCION AS BLOB)) FROM equipos WHERE IdEquipo = ?"),
                    {existing_ + 1}),
              10)
        << "the NUL is stored";
    const struct {
        QString description;
        bool duplicate;
    } cases[] = {
        {nul.toUpper(), true},
        {QStringLiteral("Nul") + QChar(0) + QStringLiteral("other"), false},
        {longName.toUpper(), true},
        {longName.toUpper() + QStringLiteral("2"), false},
    };
    qint64 id = 10;
    QStringList expected;
    for (const auto& c : cases) {
        ASSERT_GT(source_.anadirEquipo(test::BaseDatosPrueba::equipo(c.description), ++id), 0);
        if (c.duplicate)
            expected << c.description;
    }
    QStringList duplicates;
    const auto r = ImportarFichasDesde(source_.fichero(), target_.db(), [&](const QString& d) { duplicates << d; });
    EXPECT_FALSE(r.fallo);
    EXPECT_EQ(duplicates, expected);
    // The two non-duplicates are imported.
    EXPECT_EQ(r.importados, 2);
}

TEST_F(Import, ModelsNotStoredAsWholeNumbersAreComparedAsTheDatabaseDoes)
{
    ASSERT_GT(target_.anadirEquipo(ficha("Two", "1", 2, "C", "N")), 0);
    // A source whose model column keeps each value as it was given.
    ASSERT_TRUE(source_.ejecutar(QStringLiteral("DROP TABLE equipos")));
    // MODELO has no declared type, so SQLite stores each value in the kind it was bound with.
    ASSERT_TRUE(source_.ejecutar(QStringLiteral(
        "CREATE TABLE equipos (IdEquipo INTEGER PRIMARY KEY, DESCRIPCION TEXT, DIRECCION TEXT, MODELO, CONEXION, "
        "PUERTO, IP TEXT, SETPORT, TELEFONO TEXT, RELACION, CLIENTE TEXT, NOMBRE TEXT, L1 TEXT, L2 TEXT, L3 TEXT)")));
    const QString insert = QStringLiteral(
        "INSERT INTO equipos (IdEquipo, DESCRIPCION, DIRECCION, MODELO, CLIENTE, "
        "NOMBRE) VALUES (?, ?, '1', ?, 'C', 'N')");
    ASSERT_TRUE(source_.ejecutar(insert, {1, QStringLiteral("Two"), QStringLiteral("2")}));    // as text: a duplicate
    ASSERT_TRUE(source_.ejecutar(insert, {2, QStringLiteral("Three"), QStringLiteral("3")}));  // stored as 3
    ASSERT_TRUE(source_.ejecutar(insert, {3, QStringLiteral("three"), 3}));  // a duplicate of the one before
    ASSERT_TRUE(source_.ejecutar(insert, {4, QStringLiteral("Two"), 2.5}));

    QStringList duplicates;
    const auto r = ImportarFichasDesde(source_.fichero(), target_.db(), [&](const QString& d) { duplicates << d; });
    EXPECT_FALSE(r.fallo) << r.fallo->texto.toStdString();
    // Text "2" matches the stored 2. Text "3" and number 3 match each other, while 2.5 matches
    // nothing.
    EXPECT_EQ(duplicates, (QStringList{QStringLiteral("Two"), QStringLiteral("three")}));
    EXPECT_EQ(r.importados, 2);
    // Three is read back with model 3.
    EXPECT_EQ(count(QStringLiteral("SELECT MODELO FROM equipos WHERE DESCRIPCION = 'Three'")), 3);
}

TEST_F(Import, FilesThatAreNoDatabaseOfThisKind)
{
    const QString folder = source_.carpeta();
    const QString text = folder + QStringLiteral("/notes.db");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("These are not the tables you are looking for.\n");
    }
    // A database header followed by garbage.
    const QString corrupt = folder + QStringLiteral("/corrupt.db");
    {
        QFile original(source_.fichero());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // The first 100 bytes are SQLite's file header, followed by 8192 filler bytes in place of
        // the pages.
        QByteArray bytes = original.read(100);
        bytes += QByteArray(8192, '\xA5');
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A database without the equipment table.
    const QString other = folder + QStringLiteral("/other.db");
    {
        test::BaseDatosPrueba empty(false);
        ASSERT_TRUE(empty.ejecutar(QStringLiteral("DROP TABLE equipos")));
        // The copy is taken in the source's folder, beside the other test files.
        ASSERT_TRUE(QFile::copy(empty.fichero(), other));
    }
    struct Case {
        const char* name;
        QString file;
        QString stage;
    };
    // The first three fail at the opening stage. The database without the records table fails at
    // the next stage.
    const Case cases[] = {
        {"text file", text, QStringLiteral("[%-L562-?]")},
        {"corrupt file", corrupt, QStringLiteral("[%-L562-?]")},
        {"missing file", folder + QStringLiteral("/missing.db"), QStringLiteral("[%-L562-?]")},
        {"no equipment table", other, QStringLiteral("[%-L563-?]0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ImportarFichasDesde(c.file, target_.db());
        ASSERT_TRUE(r.fallo);
        EXPECT_FALSE(r.fallo->texto.isEmpty());
        // The reason never shows the name the source is attached under.
        EXPECT_FALSE(r.fallo->texto.contains(QStringLiteral("quelvo_origen"))) << r.fallo->texto.toStdString();
        EXPECT_TRUE(r.fichaFallida.isEmpty());
        EXPECT_EQ(r.etapa, c.stage);
        EXPECT_EQ(r.importados, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 1);
    }
    // The failed attempt did not create the missing file.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing.db")));
}

// The database the user picks is his choice, read through his links, also in a
// folder others may write. What stands at its name or at the name of a journal
// of it (beside the file his link leads to, where SQLite keeps them) and is not
// a regular file (a pipe nobody writes to, also through a link; a folder; a
// socket) is told at once with its name and why, never waited on, and nothing
// is imported; the connection stays as it was.
TEST_F(Import, WhatStandsAtThePickedNameOrAJournalsIsToldWithItsNameAndNeverWaitedOn)
{
    // One record in the source, so a successful import would show in the counts.
    ASSERT_GT(source_.anadirEquipo(ficha("Picked", "7", 1, "C", "N"), 1), 0);
    // c encodes a path for the POSIX calls, and tuberia makes a FIFO at a path.
    const auto c = [](const QString& ruta) { return QFile::encodeName(ruta); };
    const auto tuberia = [c](const QString& ruta) { return ::mkfifo(c(ruta).constData(), 0666) == 0; };
    struct Entrada {
        const char* nombre;
        std::function<bool(const QString& ruta, const QString& fuera)> plantar;
        std::string motivo;
        bool tuberia;  // an open of it could wait
    };
    // Pipes, direct or linked, give this reason. A folder and a socket give the system's text for
    // EISDIR and ENXIO.
    const std::string irregular = "not a regular file";
    const Entrada entradas[] = {
        {"a pipe", [&](const QString& r, const QString&) { return tuberia(r); }, irregular, true},
        {"a link to a pipe",
         [&](const QString& r, const QString& fuera) { return tuberia(fuera) && QFile::link(fuera, r); }, irregular,
         true},
        {"a folder", [c](const QString& r, const QString&) { return ::mkdir(c(r).constData(), 0777) == 0; },
         std::strerror(EISDIR), false},
        {"a socket", [](const QString& r, const QString&) { return test::SocketAbandonado(r); }, std::strerror(ENXIO),
         false},
    };
    // The picked name itself, or the file his link there leads to: SQLite keeps
    // the journals beside the file.
    for (const bool porEnlace : {false, true}) {
        // 2 ways × 4 names × 4 entries = 32 combinations. Skipping the link with no suffix leaves
        // 28.
        for (const char* sufijo : {"", "-journal", "-wal", "-shm"}) {
            for (const Entrada& e : entradas) {
                if (porEnlace && !*sufijo)
                    continue;  // a link to what cannot be read: the entries above
                SCOPED_TRACE(std::string(porEnlace ? "through his link, " : "") + "at the name" + sufijo + ": " +
                             e.nombre);
                // The user's folder holds the real file. The shared folder is made sticky and
                // world-writable (01777) for his link, and the outside folder holds a linked
                // pipe's target.
                QTemporaryDir suya, compartida, fuera;
                ASSERT_TRUE(suya.isValid() && compartida.isValid() && fuera.isValid());
                ASSERT_EQ(::chmod(c(compartida.path()).constData(), 01777), 0);
                const QString real = suya.filePath(QStringLiteral("old.db"));
                ASSERT_TRUE(QFile::copy(source_.fichero(), real));
                QString elegido = real;
                if (porEnlace) {
                    elegido = compartida.filePath(QStringLiteral("old.db"));
                    ASSERT_TRUE(QFile::link(real, elegido));
                }
                // A suffix names a journal beside the real file's canonical path, even when he
                // picked a link. No suffix means the picked name itself.
                const QString ruta = (*sufijo ? QFileInfo(real).canonicalFilePath() : elegido) + QLatin1String(sufijo);
                if (!*sufijo) {
                    // The picked file is removed so that the entry takes its place.
                    ASSERT_TRUE(QFile::remove(ruta));
                }
                ASSERT_TRUE(e.plantar(ruta, fuera.filePath(QStringLiteral("target"))));

                std::optional<test::TuberiaVigilada> vigilada;
                // Only pipes are watched, since only their open could block.
                if (e.tuberia)
                    vigilada.emplace(ruta);
                const ResultadoImportacion r = ImportarFichasDesde(elegido, target_.db());
                if (vigilada) {
                    EXPECT_FALSE(vigilada->Soltada()) << "the import waited on a pipe";
                }
                ASSERT_TRUE(r.fallo);
                EXPECT_EQ(core::TextoError(*r.fallo).toStdString(),
                          "14 unable to open database file (" + ruta.toStdString() + ": " + e.motivo + ")");
                EXPECT_EQ(r.etapa, QStringLiteral("[%-L562-?]"));
                EXPECT_EQ(r.importados, 0);
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM equipos")), 1);
                EXPECT_TRUE(noTransactionOpen());
                // A refused open leaves nothing attached to the program's connection.
                EXPECT_TRUE(attached(target_.db()).isEmpty());
            }
        }
    }

    // His link to the database itself, in a folder others may write, imports
    // it; a link of his that leads nowhere is a file that does not exist.
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    ASSERT_EQ(::chmod(c(compartida.path()).constData(), 01777), 0);
    const QString nada = compartida.filePath(QStringLiteral("gone.db"));
    // The link leads to a file that does not exist.
    ASSERT_TRUE(QFile::link(source_.carpeta() + QStringLiteral("/gone.db"), nada));
    const ResultadoImportacion perdido = ImportarFichasDesde(nada, target_.db());
    ASSERT_TRUE(perdido.fallo);
    // A dangling link gives the same text as a missing file.
    EXPECT_EQ(core::TextoError(*perdido.fallo), QStringLiteral("[%-L650-?]"));
    const QString enlace = compartida.filePath(QStringLiteral("old.db"));
    ASSERT_TRUE(QFile::link(source_.fichero(), enlace));
    const ResultadoImportacion r = ImportarFichasDesde(enlace, target_.db());
    EXPECT_FALSE(r.fallo) << core::TextoError(*r.fallo).toStdString();
    EXPECT_EQ(r.importados, 1);
}

TEST_F(Import, CommandShowsBoxesAndSelectsTheFirstRow)
{
    // The first source record duplicates the existing one, while Zeta and Beta are new.
    ASSERT_GT(source_.anadirEquipo(ficha("Meter A", "5", 1, "ACME", "PLANT"), 10), 0);
    ASSERT_GT(source_.anadirEquipo(ficha("Zeta", "9", 1, "ACME", "PLANT"), 11), 0);
    ASSERT_GT(source_.anadirEquipo(ficha("Beta", "9", 1, "ACME", "PLANT"), 12), 0);
    core::BaseDatosEquipos base(QStringLiteral("periph_import_window"));
    ASSERT_TRUE(target_.abrirYCargar(base));
    test::ScriptedDialogs dialogs;
    FrmFichas window(base);

    // Cancelling the file dialog does nothing.
    ImportarFichas(&window);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(base.NumEquipos(), 1);

    dialogs.filePaths.push_back(source_.fichero());
    ImportarFichas(&window);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // A warning box names each duplicate, followed by the count box, whose icon is Critical here.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Meter A [%-L571-?]"));
    EXPECT_EQ(dialogs.messages[0].icon, platform::BoxIcon::Warning);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("[%-L569-?]: 2"));
    EXPECT_EQ(dialogs.messages[1].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(base.NumEquipos(), 3);
    // After the reload, the selected record is the one in the first row.
    EXPECT_EQ(window.IdEquipoSeleccionado(), window.IdPrimeraFila().trimmed().toLongLong());

    // A failure names its stage in one critical box and still reloads.
    dialogs.messages.clear();
    dialogs.filePaths.push_back(source_.carpeta() + QStringLiteral("/missing.db"));
    ImportarFichas(&window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The failure box gives the marker, the stage, the reason and a count of 0.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("[%-L570-?] [%-L562-?]\r\n[%-L650-?]\r\n[%-L666-?]: 0"));
    EXPECT_EQ(dialogs.messages[0].icon, platform::BoxIcon::Critical);
}

TEST_F(Import, ADamagedSourceFailsWithItsReasonAndTheConnectionStaysUsable)
{
    // A sound source of a few hundred records with readings, and a copy of it
    // whose header is sound and whose middle pages are damaged.
    ASSERT_TRUE(source_.anadirFichasConLecturas(300, 96)) << source_.error().toStdString();
    const QString damaged = source_.copiaDanada(QStringLiteral("damaged.db"));
    ASSERT_FALSE(damaged.isEmpty()) << source_.error().toStdString();
    // SQLite's code 11 and its message.
    const QString malformed = QStringLiteral("11 database disk image is malformed");

    // The program's database as the program opens it, with its main window.
    core::BaseDatosEquipos base(QStringLiteral("import_damaged_source"));
    ASSERT_TRUE(target_.abrirYCargar(base));
    const QSqlDatabase db = base.db();
    test::ScriptedDialogs dialogs;
    FrmFichas window(base);

    // SQLite finds the damage part way through and then refuses to commit.
    const auto r = ImportarFichasDesde(damaged, db);
    ASSERT_TRUE(r.fallo);
    EXPECT_EQ(core::TextoError(*r.fallo), malformed);
    // Nothing is kept from the damaged file.
    EXPECT_EQ(r.importados, 0);
    EXPECT_TRUE(noTransactionOpen(db));
    // The attached names are printed if any remain.
    EXPECT_TRUE(attached(db).isEmpty()) << attached(db).join(u' ').toStdString();
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM equipos")), 1);

    // The stores, a record save and the import on the same connection work.
    const QVector<core::MuestraCurva> curve{{QStringLiteral("7"), QStringLiteral("2401010015")}};
    // One curve sample stored for the existing record.
    const auto stored = core::GuardarCurvaCargas(db, existing_, 0, curve);
    EXPECT_TRUE(stored) << core::TextoError(*stored.error).toStdString();
    QVector<core::FilaAcumulados> months;
    for (int back = 0; back < 13; ++back) {
        const int month = 2023 * 12 + 11 - back;  // December 2023 and twelve months back
        // back 0 gives month 24287, so 23 × 100 + 12 = "2312". back 12 gives 24275, so "2212".
        months.push_back({QString::number((month / 12 % 100) * 100 + month % 12 + 1), {QStringLiteral("1.5")}});
    }
    const auto storedMonths = core::GuardarAcumulados(db, existing_, 0, months);
    EXPECT_TRUE(storedMonths) << core::TextoError(*storedMonths.error).toStdString();
    // A record save on the same connection must succeed too.
    const core::ResultadoEquipo saved = base.GuardarEquipo(ficha("Saved after", "3", 2, "C", "N"));
    EXPECT_TRUE(saved.ok()) << core::TextoError(*saved.error).toStdString();
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT SUM(T) FROM ACUMULADOS")), 13 * 15);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = 'Saved after'")), 1);

    // The command: the failure box names the stage and the database's reason,
    // and the damaged file is not left attached.
    dialogs.filePaths.push_back(damaged);
    ImportarFichas(&window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, platform::BoxIcon::Critical);
    // The box starts with the failure marker, the import's stage and the malformed reason, each on
    // its own line.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("[%-L570-?] ") + r.etapa + QStringLiteral("\r\n") +
                                                    malformed + QStringLiteral("\r\n")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral("\r\n[%-L666-?]: 0")));
    EXPECT_TRUE(attached(db).isEmpty());

    // Then the sound file imports whole.
    dialogs.messages.clear();
    dialogs.filePaths.push_back(source_.fichero());
    ImportarFichas(&window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The whole sound file is imported: 300 records.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("[%-L569-?]: 300"));
    // 302 = the existing record + "Saved after" + 300.
    EXPECT_EQ(base.NumEquipos(), 302);
    // 1 + 300 × 96 = 28801 samples, all committed.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM CURVACARGAS")), 1 + 300 * 96);
    EXPECT_TRUE(noTransactionOpen(db));
    EXPECT_TRUE(attached(db).isEmpty());
}

}  // namespace
