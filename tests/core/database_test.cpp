// Equipment database: loading the lists, finding, storing and deleting records,
// and keeping the transformer ratio, against temporary copies of the delivered
// database.
#include "core/database.h"
#include "core/stores.h"
#include "core/language.h"
#include "support/child_process.h"
#include "support/fixtures/test_database.h"
#include "support/planted_entries.h"
#include "support/reachable_temp_dir.h"
#include "support/scripted_dialogs.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using quelvo::core::BaseDatosEquipos;
using quelvo::core::TextoIdioma;
using quelvo::core::TipoEquipo;
using quelvo::core::Transaccion;
using quelvo::test::BaseDatosPrueba;

namespace {

// Exercises BaseDatosEquipos against a fresh copy of the delivered database for each test. It
// covers opening files, loading the serial settings, models and records, finding records by
// description, storing, updating and deleting records, keeping the transformer ratio, and how
// engine and system failures are reported. The fixture opens its own BaseDatosEquipos on the copy
// held by BaseDatosPrueba. Tests change the file through the helper's separate connection and then
// reload through the instance under test, so a change shows in the lists only after the matching
// Cargar call. Loaded models and records sit at positions 1 to Num, with position 0 holding
// something else.
class BaseDatosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        const quelvo::core::ResultadoBaseDatos abierta = base.abrir(bd.fichero());
        ASSERT_TRUE(abierta) << abierta.error->texto.toStdString();
    }
    void cargarTodo()
    {
        ASSERT_EQ(base.CargarVelocidades(), QString());
        ASSERT_EQ(base.CargarModelos(), QString());
        ASSERT_EQ(base.CargarEquipos(), QString());
    }
    // Counts the rows of a table that belong to one record, through the helper's connection rather
    // than the one under test.
    qint64 contar(const QString& tabla, qint64 id)
    {
        // The records table names its key IdEquipo, while the readings tables use IDEQUIPO.
        const QString col = tabla == QLatin1String("equipos") ? QStringLiteral("IdEquipo") : QStringLiteral("IDEQUIPO");
        return bd.valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE ") + col +
                            QStringLiteral("=?"),
                        {id})
            .toLongLong();
    }

    // Declared before base, so the copy exists when base is built and base is destroyed first.
    BaseDatosPrueba bd;
    // The constructor takes a name string, and each test that builds its own instance passes a
    // different one.
    BaseDatosEquipos base{QStringLiteral("database_test")};
};

TEST_F(BaseDatosTest, LoadsDeliveredSettingsAndModelsAndAnEmptyRecordTable)
{
    cargarTodo();
    ASSERT_GE(base.NumVelocidades(), 2);
    // Positions 0 to 2 of the settings list hold the first three delivered rows.
    EXPECT_EQ(base.Velocidades().at(0), QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(base.Velocidades().at(1), QStringLiteral("9600,E,8,1"));
    EXPECT_EQ(base.Velocidades().at(2), QStringLiteral("9600,O,8,1"));
    ASSERT_EQ(base.NumModelos(), 7);
    // Position 0 of the models list holds language text 24 as both model and description, ahead of
    // the seven delivered models.
    EXPECT_EQ(base.Modelos().at(0).Modelo, TextoIdioma(24));
    EXPECT_EQ(base.Modelos().at(0).Descripcion, TextoIdioma(24));
    // codigos[i - 1] is the code expected somewhere inside the text of the model at position i,
    // checked by containment rather than by equality.
    const QStringList codigos{"7315", "8423", "20417", "8422", "8421", "917", "4906"};
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(base.Modelos().at(i).Modelo.contains(codigos.at(i - 1))) << i;
    EXPECT_EQ(base.NumEquipos(), 0);
}

TEST_F(BaseDatosTest, TrimsSettingsTextsAndKeepsNoFixedLimits)
{
    // Replaces the delivered settings with 25 rows padded by blanks, so only this test's rows are
    // loaded.
    ASSERT_TRUE(bd.ejecutar("DELETE FROM VELOPAR"));
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(bd.ejecutar("INSERT INTO VELOPAR (id, Velopar) VALUES (?, ?)", {i, QString("  %1,N,8,1 ").arg(i)}));
    // Models 8 to 60 follow the delivered 1 to 7, making 60 in all.
    for (int i = 8; i <= 60; ++i)
        ASSERT_TRUE(bd.ejecutar("INSERT INTO modelosequipos (IdModelo, MODELO) VALUES (?, ?)", {i, QString("M%1").arg(i)}));
    for (int i = 0; i < 250; ++i)
        ASSERT_NE(bd.anadirEquipo(BaseDatosPrueba::equipo(QString("E%1").arg(i))), 0);
    cargarTodo();
    EXPECT_EQ(base.NumVelocidades(), 25);
    // The stored text "  25,N,8,1 " comes back trimmed as "25,N,8,1".
    EXPECT_EQ(base.Velocidades().at(25), QStringLiteral("25,N,8,1"));
    EXPECT_EQ(base.NumModelos(), 60);
    EXPECT_EQ(base.NumEquipos(), 250);
    // Position 250 holds the 250th record added, "E249", so records load in the order they were
    // added.
    EXPECT_EQ(base.Equipos().at(250).Descripcion, QStringLiteral("E249"));
}

// Damages the settings or model table in one way per case and checks which language text the
// matching loader returns.
TEST(BaseDatosCarga, LoaderFailuresNameTheFailingStep)
{
    struct Caso {
        const char* nombre;
        const char* sentencia;
        bool modelos;  // which loader: models, else serial settings
        // Number of the language text the loader is expected to return.
        int texto;
    };
    // One settings row or none fails the settings loader, and fewer than three models fail the
    // models loader. Numbering that skips 3, or starts at 0 (0, 1, 2, 4, ...), gives text 23
    // rather than 25.
    const std::vector<Caso> casos = {
        {"one settings row", "DELETE FROM VELOPAR WHERE id > 1", false, 21},
        {"no settings table", "DROP TABLE VELOPAR", false, 19},
        {"two models", "DELETE FROM modelosequipos WHERE IdModelo > 2", true, 25},
        {"models 1, 2, 4", "DELETE FROM modelosequipos WHERE IdModelo = 3", true, 23},
        {"models 0, 1, 2", "UPDATE modelosequipos SET IdModelo = IdModelo - 1 WHERE IdModelo <= 3", true, 23},
        {"no model table", "DROP TABLE modelosequipos", true, 22},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case gets its own copy, so one case's damage never reaches the next.
        BaseDatosPrueba bd;
        ASSERT_TRUE(bd.ok());
        ASSERT_TRUE(bd.ejecutar(c.sentencia)) << bd.error().toStdString();
        // Opening does not load anything, so only the loader named by the case runs.
        BaseDatosEquipos base(QStringLiteral("database_test_fail"));
        ASSERT_TRUE(base.abrir(bd.fichero()));
        EXPECT_EQ(c.modelos ? base.CargarModelos() : base.CargarVelocidades(), TextoIdioma(c.texto));
    }
}

// After both lists have loaded once, a reload that fails leaves the counts and contents already
// held.
TEST_F(BaseDatosTest, FailedReloadKeepsTheListsLoadedBefore)
{
    cargarTodo();
    const int velocidades = base.NumVelocidades();
    ASSERT_TRUE(bd.ejecutar("DELETE FROM VELOPAR WHERE id > 1"));
    ASSERT_TRUE(bd.ejecutar("DELETE FROM modelosequipos WHERE IdModelo = 3"));
    EXPECT_EQ(base.CargarVelocidades(), TextoIdioma(21));
    EXPECT_EQ(base.CargarModelos(), TextoIdioma(23));
    EXPECT_EQ(base.NumVelocidades(), velocidades);
    EXPECT_EQ(base.NumModelos(), 7);
    EXPECT_EQ(base.Velocidades().at(2), QStringLiteral("9600,O,8,1"));
}

// The records loader reports failure as text rather than as an empty string. The text is a fixed
// step prefix followed by the engine's message, which names the missing table.
TEST_F(BaseDatosTest, MissingRecordTableReportsTheStepAndTheDatabaseError)
{
    cargarTodo();
    ASSERT_NE(bd.anadirEquipo(BaseDatosPrueba::equipo("A")), 0);
    ASSERT_EQ(base.CargarEquipos(), QString());
    ASSERT_TRUE(bd.ejecutar("DROP TABLE equipos"));
    const QString r = base.CargarEquipos();
    EXPECT_TRUE(r.startsWith(QStringLiteral("Apertura Tabla Equipos  ERROR:"))) << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("equipos"))) << r.toStdString();
    // One record was loaded before the table was dropped, and that list survives the failed
    // reload.
    EXPECT_EQ(base.NumEquipos(), 1) << "a failed load keeps the former list";
}

// Rows 7, 8 and 9 load in id order at positions 1, 2 and 3.
TEST_F(BaseDatosTest, EmptyColumnsReadAsEmptyOrZeroAndPortWithoutNumberAs100)
{
    ASSERT_TRUE(bd.ejecutar("INSERT INTO equipos (IdEquipo) VALUES (7)"));
    // PUERTO 'abc' and MODELO 'x' are not numbers, so they read as port 100 and model 0.
    ASSERT_TRUE(bd.ejecutar("INSERT INTO equipos (IdEquipo, DESCRIPCION, PUERTO, MODELO) VALUES (8, 'B', 'abc', 'x')"));
    ASSERT_TRUE(bd.ejecutar("INSERT INTO equipos (IdEquipo, DESCRIPCION, PUERTO) VALUES (9, 'C', 502)"));
    cargarTodo();
    ASSERT_EQ(base.NumEquipos(), 3);
    const TipoEquipo& vacio = base.Equipos().at(1);
    EXPECT_EQ(vacio.IdEquipo, 7);
    EXPECT_EQ(vacio.Descripcion, QString());
    EXPECT_EQ(vacio.IP, QString());
    EXPECT_EQ(vacio.Modelo, 0);
    EXPECT_EQ(vacio.Conexion, 0);
    EXPECT_EQ(vacio.SetPort, 0);
    // An empty PUERTO reads as 100, not 0, unlike the other number columns.
    EXPECT_EQ(vacio.Puerto, 100);
    EXPECT_EQ(base.Equipos().at(2).Puerto, 100);
    EXPECT_EQ(base.Equipos().at(2).Modelo, 0);
    EXPECT_EQ(base.Equipos().at(3).Puerto, 502);
}

TEST_F(BaseDatosTest, StoresNewRecordsLastAndUpdatesKeepingTheRatio)
{
    cargarTodo();
    // Id 0 asks for a new record. The arguments in order are description, address, model,
    // connection, port, IP, SetPort, phone, client, name, and the three L fields. The new id is
    // returned in .id.
    const qint64 primero = base.GuardarEquipo(0, "Uno", "5", 6, 2, 502, "10.0.0.5", 3, "600", "Cli", "Inst", "a", "b", "c").id;
    ASSERT_GT(primero, 0);
    // The TipoEquipo overload also inserts, and a later insert gets a larger id.
    const qint64 segundo = base.GuardarEquipo(BaseDatosPrueba::equipo("Dos")).id;
    ASSERT_GT(segundo, primero);
    ASSERT_EQ(base.CargarEquipos(), QString());
    ASSERT_EQ(base.NumEquipos(), 2);
    // After a reload, records appear in id order, so the second insert is at position 2.
    EXPECT_EQ(base.Equipos().at(2).IdEquipo, segundo);
    const TipoEquipo& e = base.Equipos().at(1);
    EXPECT_EQ(e.IdEquipo, primero);
    EXPECT_EQ(e.Descripcion, "Uno");
    EXPECT_EQ(e.Direccion, "5");
    EXPECT_EQ(e.Modelo, 6);
    EXPECT_EQ(e.Conexion, 2);
    EXPECT_EQ(e.Puerto, 502);
    EXPECT_EQ(e.IP, "10.0.0.5");
    EXPECT_EQ(e.SetPort, 3);
    EXPECT_EQ(e.Telefono, "600");
    EXPECT_EQ(e.Cliente, "Cli");
    EXPECT_EQ(e.Nombre, "Inst");
    EXPECT_EQ(e.L1 + e.L2 + e.L3, "abc");

    // Sets the ratio directly in the file, so the update below can be checked for leaving it
    // alone.
    ASSERT_TRUE(bd.ejecutar("UPDATE equipos SET RELACION = 40 WHERE IdEquipo = ?", {primero}));
    // A nonzero id updates that record and returns the same id.
    EXPECT_EQ(base.GuardarEquipo(primero, "Uno bis", "7", 6, 1, 3, "-", 1, "-", "C2", "I2", "x", "y", "z").id, primero);
    ASSERT_EQ(base.CargarEquipos(), QString());
    EXPECT_EQ(base.Equipos().at(1).Descripcion, "Uno bis");
    EXPECT_EQ(base.Equipos().at(1).Puerto, 3);
    EXPECT_EQ(base.Equipos().at(2).Descripcion, "Dos") << "only the given record changes";
    // GuardarEquipo does not write RELACION, so 40 survives the update.
    EXPECT_EQ(base.LeerRelacion(primero), 40);
}

TEST_F(BaseDatosTest, ApostrophesInEveryTextFieldAreStoredAndFound)
{
    cargarTodo();
    // A quote, an apostrophe, a semicolon and an SQL comment marker, all of which must reach the
    // file as plain text.
    const QString t = QStringLiteral("O'Brien's \"x\" ; --");
    const qint64 id = base.GuardarEquipo(0, t + "d", t + "a", 1, 1, 1, t + "i", 0, t + "t", t + "c", t + "n", t + "1", t + "2", t + "3").id;
    ASSERT_GT(id, 0);
    // An exact lookup of the stored description finds the new id.
    EXPECT_EQ(base.BuscarIdEquipo(t + "d").id, id);
    EXPECT_EQ(base.GuardarEquipo(id, t + "D", t + "A", 1, 1, 1, t + "I", 0, t + "T", t + "C", t + "N", t + "L1", t + "L2", t + "L3").id, id)
        << "an update with quotes is stored, not refused";
    ASSERT_EQ(base.CargarEquipos(), QString());
    const TipoEquipo& e = base.Equipos().at(1);
    // The address (19 characters here) fits within 30. The phone is cut to 15, so t + "T" becomes
    // O'Brien's "x" ; with the trailing characters dropped.
    for (const auto& [campo, esperado] : std::vector<std::pair<QString, QString>>{
             {e.Descripcion, t + "D"}, {e.Direccion, (t + "A").left(30)}, {e.IP, t + "I"}, {e.Telefono, (t + "T").left(15)},
             {e.Cliente, t + "C"}, {e.Nombre, t + "N"}, {e.L1, t + "L1"}, {e.L2, t + "L2"}, {e.L3, t + "L3"}}) {
        SCOPED_TRACE(esperado.toStdString());
        EXPECT_EQ(campo, esperado);
    }
    // A single row after insert and update shows the update changed the row instead of adding one.
    EXPECT_EQ(bd.valor("SELECT COUNT(*) FROM equipos").toInt(), 1);
}

// No list is loaded first, so the lookup reads the table itself.
TEST_F(BaseDatosTest, FindsByDescriptionIgnoringCaseAndAnswersTheLowestId)
{
    // The second argument fixes the id to use, which lets the later row get the lower id (12 below
    // 30).
    const qint64 a = bd.anadirEquipo(BaseDatosPrueba::equipo("Caseta Ñandú"), 30);
    bd.anadirEquipo(BaseDatosPrueba::equipo("Caseta Ñandú"), 12);
    bd.anadirEquipo(BaseDatosPrueba::equipo("Otra"), 5);
    ASSERT_EQ(a, 30);
    struct Caso {
        QString buscado;
        qint64 id;
    } casos[] = {
        {"Caseta Ñandú", 12},
        {"CASETA ÑANDÚ", 12},
        {"caseta ñandú", 12},
        {"otra", 5},
        {"Caseta", 0},
        {"", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.buscado.toStdString());
        const quelvo::core::ResultadoEquipo r = base.BuscarIdEquipo(c.buscado);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.id, c.id);
    }
}

TEST_F(BaseDatosTest, IdsBeyond32BitsAreKeptWhole)
{
    // 5,000,000,123 is above 2^32 (4,294,967,296), so any 32-bit step would change it.
    const qint64 grande = 5'000'000'123LL;
    ASSERT_EQ(bd.anadirEquipo(BaseDatosPrueba::equipo("Grande"), grande), grande);
    // The reading's date, 2,312,312,345, also passes 2^31.
    bd.anadirCurva(grande, 2312312345LL, 0, 7);
    cargarTodo();
    ASSERT_EQ(base.NumEquipos(), 1);
    EXPECT_EQ(base.Equipos().at(1).IdEquipo, grande);
    EXPECT_EQ(base.BuscarIdEquipo("grande").id, grande);
    // A new record takes the largest id plus one, here 5,000,000,124.
    EXPECT_EQ(base.GuardarEquipo(0, "Siguiente", "1", 1, 1, 1, "-", 0, "-", "-", "-", "-", "-", "-").id, grande + 1);
    EXPECT_EQ(base.BorrarEquipo(grande).id, grande);
    EXPECT_EQ(contar("equipos", grande), 0);
    // Deleting the large id also removes its reading, so the delete matched the full 64-bit key.
    EXPECT_EQ(contar("CURVACARGAS", grande), 0);
}

TEST_F(BaseDatosTest, DeletesTheRecordWithItsReadingsOnly)
{
    const qint64 a = bd.anadirEquipo(BaseDatosPrueba::equipo("A"));
    const qint64 b = bd.anadirEquipo(BaseDatosPrueba::equipo("B"));
    // Both records get two accumulated rows and one curve row, so only the deleted one's counts
    // may change.
    for (qint64 id : {a, b}) {
        ASSERT_TRUE(bd.anadirAcumulado(id, 2312, 0, 12345));
        ASSERT_TRUE(bd.anadirAcumulado(id, 2311, 10, 1));
        ASSERT_TRUE(bd.anadirCurva(id, 2312312345LL, 0, 100));
    }
    cargarTodo();
    EXPECT_EQ(base.BorrarEquipo(a).id, a);
    EXPECT_EQ(contar("equipos", a), 0);
    EXPECT_EQ(contar("ACUMULADOS", a), 0);
    EXPECT_EQ(contar("CURVACARGAS", a), 0);
    EXPECT_EQ(contar("equipos", b), 1);
    EXPECT_EQ(contar("ACUMULADOS", b), 2);
    EXPECT_EQ(contar("CURVACARGAS", b), 1);
    ASSERT_EQ(base.CargarEquipos(), QString());
    ASSERT_EQ(base.NumEquipos(), 1);
    EXPECT_EQ(base.Equipos().at(1).IdEquipo, b);
    // Id 0 names no record, so the delete answers 0 and is not ok.
    const quelvo::core::ResultadoEquipo cero = base.BorrarEquipo(0);
    EXPECT_EQ(cero.id, 0);
    EXPECT_FALSE(cero.ok());
}

TEST_F(BaseDatosTest, RefusedStatementsStoreAndDeleteNothing)
{
    cargarTodo();
    const qint64 a = bd.anadirEquipo(BaseDatosPrueba::equipo("A"));
    ASSERT_TRUE(bd.anadirAcumulado(a, 2312, 0, 1));
    ASSERT_TRUE(bd.anadirCurva(a, 2312312345LL, 0, 1));

    // A deletion refused at its last table leaves the record and every reading.
    ASSERT_TRUE(bd.ejecutar("CREATE TRIGGER no_borrar BEFORE DELETE ON CURVACARGAS BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const quelvo::core::ResultadoEquipo borrado = base.BorrarEquipo(a);
    EXPECT_EQ(borrado.id, 0);
    ASSERT_TRUE(borrado.error);
    // The error's text is the trigger's message alone, with the engine's number held in a separate
    // field.
    EXPECT_EQ(borrado.error->texto, "refused");
    EXPECT_FALSE(borrado.error->numero.isEmpty()) << "the engine's error number is kept apart";
    EXPECT_EQ(contar("equipos", a), 1);
    EXPECT_EQ(contar("ACUMULADOS", a), 1);
    EXPECT_EQ(contar("CURVACARGAS", a), 1);

    // A new record refused after its row was written leaves no row behind.
    ASSERT_TRUE(bd.ejecutar("CREATE TRIGGER no_alta AFTER INSERT ON equipos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const quelvo::core::ResultadoEquipo nuevo = base.GuardarEquipo(BaseDatosPrueba::equipo("Nuevo"));
    EXPECT_EQ(nuevo.id, 0);
    ASSERT_TRUE(nuevo.error);
    EXPECT_EQ(nuevo.error->texto, "refused");
    EXPECT_EQ(bd.valor("SELECT COUNT(*) FROM equipos").toInt(), 1);

    // An update refused, or of a record that no longer exists, reports 0.
    ASSERT_TRUE(bd.ejecutar("CREATE TRIGGER no_cambio BEFORE UPDATE ON equipos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TipoEquipo cambio = BaseDatosPrueba::equipo("A cambiado");
    cambio.IdEquipo = a;
    // A refused update returns id 0, and the stored description is still "A".
    EXPECT_EQ(base.GuardarEquipo(cambio).id, 0);
    EXPECT_EQ(bd.valor("SELECT DESCRIPCION FROM equipos WHERE IdEquipo=?", {a}).toString(), "A");
    ASSERT_TRUE(bd.ejecutar("DROP TRIGGER no_cambio"));
    // An id no record has, so the update changes no row.
    cambio.IdEquipo = a + 100;
    const quelvo::core::ResultadoEquipo ausente = base.GuardarEquipo(cambio);
    EXPECT_EQ(ausente.id, 0);
    ASSERT_TRUE(ausente.error);
    EXPECT_TRUE(ausente.error->numero.isEmpty()) << "a reason of the program's own has no error number";
    // The program's own reason names the missing id in its text.
    EXPECT_EQ(ausente.error->texto, QStringLiteral("no existe el equipo %1").arg(a + 100));

    // A lookup on a table the engine refuses to read carries the reason too.
    QSqlQuery renombrar(base.db());
    ASSERT_TRUE(renombrar.exec("ALTER TABLE equipos RENAME TO equipos_aparte"));
    const quelvo::core::ResultadoEquipo buscado = base.BuscarIdEquipo("A");
    EXPECT_EQ(buscado.id, 0);
    ASSERT_TRUE(buscado.error);
    EXPECT_TRUE(buscado.error->texto.contains("equipos")) << buscado.error->texto.toStdString();
    ASSERT_TRUE(renombrar.exec("ALTER TABLE equipos_aparte RENAME TO equipos"));

    // The connection stays usable afterwards.
    ASSERT_TRUE(bd.ejecutar("DROP TRIGGER no_borrar"));
    // Once the delete trigger is dropped, the same connection deletes normally, so no refusal
    // above left it stuck.
    EXPECT_EQ(base.BorrarEquipo(a).id, a);
}

TEST_F(BaseDatosTest, TransformerRatioIsKeptForModels4And6WhenItChanges)
{
    // Each write of RELACION logs a row in registro. The test counts actual UPDATE statements,
    // since UPDATE OF fires even when the value is unchanged.
    ASSERT_TRUE(bd.ejecutar("CREATE TABLE registro (n INTEGER)"));
    ASSERT_TRUE(bd.ejecutar("CREATE TRIGGER cuenta AFTER UPDATE OF RELACION ON equipos BEGIN INSERT INTO registro VALUES (NEW.RELACION); END"));
    struct Caso {
        const char* nombre;
        int modelo;
        std::optional<qint64> guardada;
        bool guardar;
        qint64 leida;
        std::optional<qint64> esperada;
        bool escrita;
    };
    // Fields: model, stored ratio (nullopt for an empty column), store flag, read value, ratio
    // expected afterwards, and whether a write happened. Only models 4 and 6 with the flag set and
    // a read value different from the stored one write once. An empty column counts as different,
    // and 0 or 6000 are stored as read with no range applied.
    const std::vector<Caso> casos = {
        {"model 6, changed", 6, 1, true, 20, 20, true},
        {"model 4, changed", 4, 1, true, 20, 20, true},
        {"model 6, equal", 6, 20, true, 20, 20, false},
        {"model 6, empty column", 6, std::nullopt, true, 30, 30, true},
        {"model 6, zero kept as read", 6, 20, true, 0, 0, true},
        {"model 6, above 5000 kept as read", 6, 20, true, 6000, 6000, true},
        {"model 6, no store flag", 6, 20, false, 30, 20, false},
        {"model 1", 1, 20, true, 30, 20, false},
        {"model 5", 5, 20, true, 30, 20, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Empties the log so each case counts only its own writes.
        ASSERT_TRUE(bd.ejecutar("DELETE FROM registro"));
        // The third argument seeds RELACION, and nullopt leaves it empty.
        const qint64 id = bd.anadirEquipo(BaseDatosPrueba::equipo(c.nombre), std::nullopt, c.guardada);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(base.RelacionTransformacion(id, c.modelo, c.guardar, c.leida));
        EXPECT_EQ(base.LeerRelacion(id), c.esperada);
        EXPECT_EQ(bd.valor("SELECT COUNT(*) FROM registro").toInt(), c.escrita ? 1 : 0);
    }
    // Id 999 is absent, which counts as success with nothing written.
    EXPECT_TRUE(base.RelacionTransformacion(999, 6, true, 5)) << "a missing record is nothing to do";
}

TEST_F(BaseDatosTest, RatioFailureOfTheSelectedEquipmentIsShown)
{
    // The program-wide form reads the selected equipment and works on baseDatos().
    ASSERT_TRUE(quelvo::core::baseDatos().abrir(bd.fichero()));
    const qint64 id = bd.anadirEquipo(BaseDatosPrueba::equipo("T"), std::nullopt, 1);
    // The form's selected equipment comes from this callback, with the id as text and model 6 so
    // the ratio is kept.
    quelvo::core::baseDatos().FijarOrigenSeleccionado([id] {
        quelvo::core::EquipoMostrado e;
        e.IdEquipo = QString::number(id);
        e.Modelo = 6;
        return e;
    });
    // Captures message boxes instead of showing them, so the test can check that none or exactly
    // one appeared.
    quelvo::test::ScriptedDialogs dialogos;
    quelvo::core::RelacionTransformacion(true, 25);
    // The fixture's instance reads the same file, so it sees 25 written by the other connection.
    EXPECT_EQ(base.LeerRelacion(id), 25);
    EXPECT_TRUE(dialogos.messages.empty());

    // Refuses every update so the next store fails with the engine's text "locked".
    ASSERT_TRUE(bd.ejecutar("CREATE TRIGGER no_cambio BEFORE UPDATE ON equipos BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    quelvo::core::RelacionTransformacion(true, 26);
    // A failure is shown as one message box.
    ASSERT_EQ(dialogos.messages.size(), 1u);
    // "Error", the engine's number without a blank, then its text whole.
    const QString texto = dialogos.messages.front().text;
    const QRegularExpression forma(QStringLiteral("^Error[0-9]+ Relación transformacion \\(locked\\)$"));
    EXPECT_TRUE(forma.match(texto).hasMatch()) << texto.toStdString();
    EXPECT_EQ(dialogos.messages.front().icon, quelvo::platform::BoxIcon::None);
    // The refused update left the earlier value 25.
    EXPECT_EQ(base.LeerRelacion(id), 25);
    // The program-wide instance outlives this test, so its callback and connection are cleared for
    // later tests.
    quelvo::core::baseDatos().FijarOrigenSeleccionado({});
    quelvo::core::baseDatos().cerrar();
}

TEST(BaseDatosAbrir, RefusesAMissingFileWithoutCreatingIt)
{
    BaseDatosPrueba bd;
    // A path in the copy's own folder that no file has.
    const QString falta = bd.carpeta() + "/no_existe.db";
    BaseDatosEquipos base(QStringLiteral("database_test_missing"));
    const quelvo::core::ResultadoBaseDatos abierta = base.abrir(falta);
    EXPECT_FALSE(abierta);
    ASSERT_TRUE(abierta.error);
    EXPECT_FALSE(abierta.error->texto.isEmpty());
    EXPECT_TRUE(abierta.error->numero.isEmpty()) << "a missing file has no error number";
    // Opening must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(falta));
    EXPECT_FALSE(base.abierta());
}

// A program folder shared by two users: the database's journal, which stays
// beside it, was left by the other user's program with permissions this user
// cannot write. A record or a reading then cannot be stored, and the failure
// says why in the system's words, not as a bare "disk I/O error".
TEST(BaseDatosCompartida, AStoreThatAFileRefusesGivesTheSystemsReason)
{
    // Only root can become uid 65534 in the child, which plays the other user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be another user in a child process";
    BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    // The shared folder, which the other user may enter, with a copy of the
    // database: its files are made while it is still this user's alone, then it
    // is opened to all as /tmp is, sticky, so no other user may take away or
    // replace what this one put there.
    const quelvo::test::ReachableTempDir compartida(0700);
    if (!compartida.reachable())
        GTEST_SKIP() << compartida.why();
    ASSERT_TRUE(compartida.isValid());
    // The copy's folder is still private here, so the files below are made before any other user
    // can reach it.
    const QString ruta = compartida.filePath(QStringLiteral("quelvo.db"));
    ASSERT_TRUE(QFile::copy(bd.fichero(), ruta));
    const QByteArray fichero = QFile::encodeName(ruta);
    // The database itself is writable by everyone, so only the journal can stand in the way.
    ASSERT_EQ(::chmod(fichero.constData(), 0666), 0);
    {
        QFile diario(ruta + QStringLiteral("-journal"));
        ASSERT_TRUE(diario.open(QIODevice::WriteOnly));
    }
    // An empty journal owned by this user and readable but not writable by others. The engine must
    // write it beside the database to store anything.
    ASSERT_EQ(::chmod((fichero + "-journal").constData(), 0644), 0);
    // Sticky and open to all, the folder lets the child make files but not remove or replace this
    // user's journal.
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);

    std::string dicho;
    // Drops the group before the user, since once the user is no longer root setgid would fail.
    const quelvo::test::ChildResult r = quelvo::test::runInChild(
        [] { return ::setgid(65534) == 0 && ::setuid(65534) == 0; },
        [&ruta](std::string& texto) {
            BaseDatosEquipos base(QStringLiteral("database_test_shared"));
            // Returning false means the child could not even open the file, which the parent
            // treats as a failure.
            if (!base.abrir(ruta))
                return false;
            const quelvo::core::ResultadoEquipo ficha = base.GuardarEquipo(BaseDatosPrueba::equipo("Otro usuario"));
            const quelvo::core::ResultadoBaseDatos lectura = quelvo::core::GuardarAcumulados(
                base.db(), 1, 0,
                {{QStringLiteral("2306"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                           QStringLiteral("4"), QStringLiteral("5")}}});
            // Sends one line per attempt, either "stored" or the full error text, so the parent
            // can check both.
            texto = ((ficha.error ? quelvo::core::TextoError(*ficha.error) : QStringLiteral("stored")) + QChar('\n') +
                     (lectura.error ? quelvo::core::TextoError(*lectura.error) : QStringLiteral("stored")))
                        .toStdString();
            base.cerrar();
            return true;
        },
        &dicho);
    ASSERT_EQ(r, quelvo::test::ChildResult::True) << dicho;
    const QStringList textos = QString::fromStdString(dicho).split(QChar('\n'));
    ASSERT_EQ(textos.size(), 2) << dicho;
    // Both failures must end with the journal's path and the system's own text for a permission
    // refusal.
    const QString motivo = QStringLiteral("(") + ruta + QStringLiteral("-journal: ") +
                           QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral(")");
    for (const QString& t : textos)
        EXPECT_TRUE(t.endsWith(motivo)) << t.toStdString();
}

// In a program folder others may write, another user put a link at the
// database's name or at its journal's (which the engine writes beside it), to a
// file of this user's own or to one not there yet. The database is not opened
// through it, nor is anything stored through it once open: the failure names the
// link with the system's words for a link refused, and the file it leads to
// keeps its bytes and permissions, or is not made.
TEST(BaseDatosCompartida, ALinkAtTheDatabaseOrItsJournalIsNeverWrittenThrough)
{
    struct Caso {
        const char* nombre;
        const char* sufijo;  // of the entry after the database's name
        bool destinoExiste;
        bool abiertaAntes;   // the link comes once the database is open
    };
    // A link at the database itself is tried only before opening. A journal link is tried before
    // and after opening, each toward an existing file and toward one that does not exist.
    const Caso casos[] = {
        {"database, before opening", "", true, false},
        {"journal to a file, before opening", "-journal", true, false},
        {"journal to nothing, before opening", "-journal", false, false},
        {"journal to a file, once open", "-journal", true, true},
        {"journal to nothing, once open", "-journal", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        // Without a shared group the whole test is skipped at its first case.
        if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
            GTEST_SKIP() << grupo.porQue;
        ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(bd.carpeta()));
        const QString entrada = bd.fichero() + QLatin1String(c.sufijo);
        const quelvo::test::FicheroDelUsuario perfil(c.destinoExiste);
        // Removes whatever stands at the entry, such as the copy itself or a journal, and puts the
        // link in its place.
        const auto plantar = [&] {
            QFile::remove(entrada);
            ASSERT_TRUE(QFile::link(perfil.ruta(), entrada));
        };
        BaseDatosEquipos base(QStringLiteral("database_test_link"));
        quelvo::core::ErrorBaseDatos error;
        // The link comes after a successful open, so the store must be refused rather than the
        // open.
        if (c.abiertaAntes) {
            const quelvo::core::ResultadoBaseDatos abierta = base.abrir(bd.fichero());
            ASSERT_TRUE(abierta) << abierta.error->texto.toStdString();
            plantar();
            const quelvo::core::ResultadoEquipo r = base.GuardarEquipo(BaseDatosPrueba::equipo("Through the link"));
            ASSERT_TRUE(r.error);
            error = *r.error;
        } else {
            plantar();
            const quelvo::core::ResultadoBaseDatos abierta = base.abrir(bd.fichero());
            ASSERT_FALSE(abierta);
            error = *abierta.error;
            EXPECT_FALSE(base.abierta());
        }
        base.cerrar();
        // The error names the link's path with the system's text for a refused link.
        EXPECT_TRUE(error.texto.endsWith(QStringLiteral(" (") + entrada + QStringLiteral(": ") +
                                         QString::fromLocal8Bit(std::strerror(ELOOP)) + QStringLiteral(")")))
            << error.texto.toStdString();
        // An empty change report means the file behind the link kept its bytes and permissions, or
        // was never made.
        EXPECT_EQ(perfil.Cambio(), "");
        // The link itself is left as planted, still pointing at the user's file.
        EXPECT_EQ(QFile::symLinkTarget(entrada), perfil.ruta());
        // Read through the helper's connection, the test's description must be absent whichever
        // way the store failed.
        EXPECT_EQ(bd.valor(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE Descripcion = 'Through the link'")).toInt(),
                  0);
    }
}

// A connection that has read a damaged file (header sound, middle pages
// overwritten) in a transaction: SQLite then refuses to release, that is commit,
// the outermost savepoint, before or after rolling back to it, and keeps the
// transaction open.
class TransaccionDanada : public BaseDatosTest {
protected:
    // A second database is filled with 300 records of 96 readings each. A damaged copy is made of
    // it and attached to the connection under test as "danada", so reading it there fails inside
    // any open transaction.
    void SetUp() override
    {
        BaseDatosTest::SetUp();
        ASSERT_TRUE(origen.ok()) << origen.error().toStdString();
        ASSERT_TRUE(origen.anadirFichasConLecturas(300, 96)) << origen.error().toStdString();
        const QString danada = origen.copiaDanada(QStringLiteral("damaged.db"));
        ASSERT_FALSE(danada.isEmpty()) << origen.error().toStdString();
        QSqlQuery q(base.db());
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS danada"));
        q.addBindValue(danada);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // Reads every page of the damaged file's readings: empty, or SQLite's reason.
    QString leerDanada()
    {
        QSqlQuery q(base.db());
        if (q.exec(QStringLiteral(
                "SELECT (SELECT SUM(VALOR) FROM danada.CURVACARGAS NOT INDEXED) + "
                "(SELECT SUM(FECHA) FROM danada.CURVACARGAS INDEXED BY curvacargas_equipo WHERE IDEQUIPO > 0) + "
                "(SELECT SUM(T) FROM danada.ACUMULADOS NOT INDEXED) + "
                "(SELECT SUM(FECHA) FROM danada.ACUMULADOS INDEXED BY acumulados_equipo WHERE IDEQUIPO > 0)")) &&
            q.next())
            return {};
        return q.lastError().databaseText();
    }
    bool ejecutar(const QString& sql)
    {
        QSqlQuery q(base.db());
        return q.exec(sql);
    }
    // Whether the connection holds an open transaction.
    bool hayTransaccion()
    {
        if (!ejecutar(QStringLiteral("BEGIN")))
            return true;
        ejecutar(QStringLiteral("ROLLBACK"));
        return false;
    }
    // Counts through the helper's separate connection, which sees only committed rows.
    qint64 guardados(const QString& descripcion)
    {
        return bd.valor(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = ?"), {descripcion})
            .toLongLong();
    }

    BaseDatosPrueba origen;
    const QString malformada = QStringLiteral("database disk image is malformed");
};

TEST_F(TransaccionDanada, EndsTheTransactionItBeganHoweverItEnds)
{
    // SQLite alone leaves the transaction open.
    ASSERT_TRUE(ejecutar(QStringLiteral("SAVEPOINT a")));
    ASSERT_EQ(leerDanada(), malformada);
    EXPECT_FALSE(ejecutar(QStringLiteral("RELEASE a")));
    EXPECT_TRUE(ejecutar(QStringLiteral("ROLLBACK TO a")));
    EXPECT_FALSE(ejecutar(QStringLiteral("RELEASE a")));
    EXPECT_TRUE(hayTransaccion());
    ASSERT_TRUE(ejecutar(QStringLiteral("ROLLBACK")));

    enum class Fin { Commit, Rollback, FinDeAmbito };
    const struct {
        const char* nombre;
        Fin fin;
    } casos[] = {
        {"commit", Fin::Commit},
        {"rollback", Fin::Rollback},
        {"end of scope", Fin::FinDeAmbito},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString perdido = QStringLiteral("Perdido ") + QLatin1String(c.nombre);
        {
            Transaccion t(base.db());
            ASSERT_TRUE(t.iniciada());
            ASSERT_GT(base.GuardarEquipo(BaseDatosPrueba::equipo(perdido)).id, 0);
            EXPECT_EQ(leerDanada(), malformada);
            if (c.fin == Fin::Commit) {
                // The commit fails and reports the engine's malformed-image text.
                EXPECT_FALSE(t.commit());
                EXPECT_EQ(t.error().texto, malformada);
            } else if (c.fin == Fin::Rollback) {
                t.rollback();
            }
        }
        EXPECT_FALSE(hayTransaccion());
        EXPECT_EQ(guardados(perdido), 0);
        // The next store on the connection is kept.
        const QString guardado = QStringLiteral("Guardado ") + QLatin1String(c.nombre);
        // A store outside any Transaccion on the same connection is committed and visible to the
        // other connection.
        const quelvo::core::ResultadoEquipo r = base.GuardarEquipo(BaseDatosPrueba::equipo(guardado));
        EXPECT_TRUE(r.ok()) << quelvo::core::TextoError(*r.error).toStdString();
        EXPECT_EQ(guardados(guardado), 1);
    }
    // Nothing holds the damaged file any more.
    EXPECT_TRUE(ejecutar(QStringLiteral("DETACH DATABASE danada")));
}

TEST_F(TransaccionDanada, InsideACallersTransactionLeavesItToTheCaller)
{
    // The caller's own transaction, opened before Transaccion, which then starts inside it.
    ASSERT_TRUE(ejecutar(QStringLiteral("BEGIN")));
    ASSERT_TRUE(ejecutar(QStringLiteral("INSERT INTO equipos (DESCRIPCION) VALUES ('Del llamante')")));
    {
        Transaccion t(base.db());
        ASSERT_TRUE(t.iniciada());
        ASSERT_TRUE(ejecutar(QStringLiteral("INSERT INTO equipos (DESCRIPCION) VALUES ('Interior')")));
        EXPECT_EQ(leerDanada(), malformada);
        // Rolls back only the inner insert, leaving the caller's transaction and its row in place.
        t.rollback();
    }
    // The caller's transaction is still open, with its own change only.
    EXPECT_TRUE(hayTransaccion());
    // Counts through the connection under test, which can see the caller's uncommitted row, unlike
    // the helper's connection.
    const auto cuenta = [this](const char* descripcion) {
        QSqlQuery q(base.db());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = ?"));
        q.addBindValue(QString::fromUtf8(descripcion));
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    };
    EXPECT_EQ(cuenta("Del llamante"), 1);
    EXPECT_EQ(cuenta("Interior"), 0);
    // The caller ends its own transaction, after which none is open.
    EXPECT_TRUE(ejecutar(QStringLiteral("ROLLBACK")));
    EXPECT_FALSE(hayTransaccion());
}

}  // namespace
