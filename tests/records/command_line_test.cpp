/*
 * Tests the command-line path that turns a line of slash-separated KEY=value items into a fixed
 * table of string slots plus an error text, then finds, stores and shows a meter record.
 * LeerLineaComando only reads the line. ProcesarLineaComando either returns the language code
 * (second argument false) or acts through an EntornoLineaComando whose lookup, store, show and
 * dialog hooks the CommandLineActing fixture replaces with recording lambdas. The
 * CommandLineDialog tests drive FrmLineaComando directly: Inicia fills and clamps its fields, and
 * the accept button either lists every fault in one box or writes the fields back into Parametros
 * and sets Tag to "1".
 */
#include "records/command_line.h"

#include "core/database.h"
#include "core/program_state.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::records;

namespace {

// Expected error fragments, compared verbatim with the pieces the reader and dialog put into their
// texts.
const QString kL416 = QStringLiteral("[%-L416-?]");
const QString kL417 = QStringLiteral("[%-L417-?]");
const QString kL418 = QStringLiteral("[%-L418-?]");

// Builds a slot table from strings in slot order: the i-th string goes to slot i and any later
// slot keeps its default empty QString, so tabla({"a"}) sets only the description slot.
ParametrosLineaComando tabla(std::initializer_list<const char*> values)
{
    ParametrosLineaComando p;
    size_t i = 0;
    for (const char* v : values)
        p[i++] = QString::fromUtf8(v);
    return p;
}

// Slot order, read from the first case: description, address, port, model index, setting index,
// language code, connection kind, IP, phone, client, name, L1, L2, L3, with "-" for an unset
// optional. For example MODEL=7315 gives "1", SET=9600,n,8,1 gives "0" and CONEX=rs485 gives "1".
TEST(CommandLineReader, CompleteLinesAndTheirSlots)
{
    struct Case {
        const char* line;
        ParametrosLineaComando expected;
    };
    // Further mappings shown here: MODEL 0917 and 917 both give "6", 8421 gives "5" and 8422 gives
    // "4". SET e and O give "1" and "2". CONEX tcpip, modem and pasarela give "2", "3" and "4",
    // and lang=pt gives "03".
    const Case cases[] = {
        {"/TEXT=Meter 1/DIR=5/PORT=3/MODEL=7315/SET=9600,n,8,1/CONEX=rs485",
         tabla({"Meter 1", "5", "3", "1", "0", "00", "1", "-", "-", "-", "-", "-", "-", "-"})},
        // Keys in any letter case; CLIENTE and NOMBRE in capitals; TEXT keeps its case.
        {"x/text=Casa Vieja/dir=12/port=502/model=0917/set=9600,e,8,1/conex=tcpip/ip=10.0.0.7/"
         "cliente=acme/nombre=planta 2/lang=pt",
         tabla({"Casa Vieja", "12", "502", "6", "1", "03", "2", "10.0.0.7", "-", "ACME", "PLANTA 2", "-", "-", "-"})},
        // A 3x1 meter with a load curve keeps its line names; missing ones get L1..L3.
        {"/TEXT=Linea/DIR=1/PORT=16/MODEL=8421/SET=9600,O,8,1/CONEX=MODEM/TEL=600123/EL1=norte/EL3=sur",
         tabla({"Linea", "1", "16", "5", "2", "00", "3", "-", "600123", "-", "-", "NORTE", "L2", "SUR"})},
        // Model index 4 gets "-" for the line names even when given; the gateway
        // kind does not check the dotted form; the port goes up to 65535.
        {"/TEXT=Pasarela/DIR=247/PORT=65535/MODEL=8422/SET=9600,N,8,1/CONEX=PASARELA/IP=300.1.1.1/EL1=a",
         tabla({"Pasarela", "247", "65535", "4", "0", "00", "4", "300.1.1.1", "-", "-", "-", "-", "-", "-"})},
        // Apostrophes and double quotes of the description become blanks; a key
        // with a blank before it and an item without a value are ignored.
        {"/TEXT=O'Brien/ DIR=9/DIR=/DIR=7/PORT=2/MODEL=917/SET=9600,N,8,1/CONEX=RS485/TEXT2=x",
         tabla({"O Brien", "7", "2", "6", "0", "00", "1", "-", "-", "-", "-", "-", "-", "-"})},
        // A blank inside a number is skipped: meter 15 on port 502, not meter 1 on port 50.
        {"/TEXT=Blanks/DIR=1 5/PORT=50 2/MODEL=7315/SET=9600,N,8,1/CONEX=TCPIP/IP=10.0.0.7",
         tabla({"Blanks", "15", "502", "1", "0", "00", "2", "10.0.0.7", "-", "-", "-", "-", "-", "-"})},
    };
    // Every slot is compared, so a value landing in an unexpected slot fails as well as a missing
    // one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto r = LeerLineaComando(QString::fromUtf8(c.line));
        EXPECT_EQ(r.error, QString());
        for (int i = 0; i < kNumParametrosLinea; ++i)
            EXPECT_EQ(r.parametros[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)]) << "slot " << i;
    }
}

// The error text is a verbatim concatenation of pieces, each followed by a comma. For example, a
// missing PORT yields "PORT, PORT," plus CRLF, while DIR=0 with SET=19200 yields two fragments and
// then " DIR, SET,". Spacing and order matter.
TEST(CommandLineReader, ErrorTexts)
{
    struct Case {
        const char* line;
        QString error;
    };
    const QString crlf = QStringLiteral("\r\n");
    // In the fourth case the fault from DIR=248 stays even though a later DIR=5 is valid. PORT=17
    // fails with RS485, while PORT=16 passed with MODEM in the first test.
    const Case cases[] = {
        {"/TEXT=a/DIR=5/MODEL=7315/SET=9600,N,8,1/CONEX=RS485", QStringLiteral("PORT, PORT,") + crlf},
        {"/TEXT=a/DIR=5/PORT=3/MODEL=1234/SET=9600,N,8,1/CONEX=RS485", kL417 + QStringLiteral(",")},
        {"/TEXT=a/DIR=0/PORT=3/MODEL=7315/SET=19200,N,8,1/CONEX=RS485",
         kL416 + QStringLiteral(",") + kL418 + QStringLiteral(", DIR, SET,")},
        {"/TEXT=a/DIR=248/DIR=5/PORT=17/MODEL=7315/SET=9600,N,8,1/CONEX=RS485",
         kL416 + QStringLiteral(",PORT,")},
        {"/TEXT=a/DIR=5/PORT=0/MODEL=7315/SET=9600,N,8,1/CONEX=RS485", QStringLiteral("PORT,")},
        {"/TEXT=a/DIR=5/PORT=65536/MODEL=7315/SET=9600,N,8,1/CONEX=TCPIP/IP=1.2.3.4", QStringLiteral("PORT,")},
        {"/TEXT=a/DIR=5/PORT=502/MODEL=7315/SET=9600,N,8,1/CONEX=TCPIP/IP=300.1.1.1", QStringLiteral("IP,")},
        {"/TEXT=a/DIR=5/PORT=502/MODEL=7315/SET=9600,N,8,1/CONEX=PASARELA", QStringLiteral(" IP,")},
        {"/TEXT=a/DIR=5/PORT=3/MODEL=7315/SET=9600,N,8,1/CONEX=MODEM", QStringLiteral(" TEL,")},
        // An unknown kind empties the slot; the port is then checked against the serial limit.
        {"/DIR=5/PORT=3/MODEL=7315/SET=9600,N,8,1/CONEX=BUS", QStringLiteral(" TEXT, CONEX,")},
        {"/LANG=EN", QStringLiteral(" TEXT, DIR, SET, MODEL, CONEX,PORT, PORT,") + crlf},
    };
    // Only the error text is checked here, not the slots.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LeerLineaComando(QString::fromUtf8(c.line)).error, c.error);
    }
}

// A line with no "/" items yields "Error parámetros" and a table that is empty except for the
// language slot, which holds "00".
TEST(CommandLineReader, LineWithoutItemsAndLanguagePass)
{
    const auto r = LeerLineaComando(QStringLiteral("TEXT=Meter 1 DIR=5 PORT=3 MODEL=7315 SET=9600"));
    EXPECT_EQ(r.error, QStringLiteral("Error parámetros"));
    for (int i = 0; i < kNumParametrosLinea; ++i)
        EXPECT_EQ(r.parametros[static_cast<size_t>(i)], i == kSlotIdioma ? QStringLiteral("00") : QString()) << i;

    // With false, ProcesarLineaComando only reads the line and returns the language code.
    struct Case {
        const char* line;
        const char* language;
    };
    // Blanks around the value are dropped (" it " gives "05"), an unknown code gives "00", and in
    // "DE" then "zz" the unknown later value does not replace the known "04".
    const Case cases[] = {
        {"/TEXT=x/LANG=pt/DIR=5/PORT=1", "03"}, {"/lang= it /TEXT=x", "05"},  {"/LANG=xx/TEXT=x", "00"},
        {"/LANG=DE/LANG=zz/TEXT=x", "04"},      {"/TEXT=x/DIR=5", "00"},      {"no items at all in this line", "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProcesarLineaComando(QString::fromUtf8(c.line), false), QString::fromLatin1(c.language));
    }
    // ParametrosLinea() holds the table the last pass left behind; the last case had no items, so
    // its language slot is "00".
    EXPECT_EQ(ParametrosLinea()[kSlotIdioma], QStringLiteral("00"));
}

// The first argument, the program path, is dropped and the rest are joined by single blanks. The
// trailing " " argument leaves no trailing blank. A list holding only the program, or an empty
// list, gives an empty string.
TEST(CommandLineReader, ProgramArgumentsJoinedBySingleBlanks)
{
    EXPECT_EQ(LineaComandoPrograma({QStringLiteral("/opt/quelvo/quelvo"), QStringLiteral("/TEXT=Meter"),
                                    QStringLiteral("1/DIR=5"), QStringLiteral(" ")}),
              QStringLiteral("/TEXT=Meter 1/DIR=5"));
    EXPECT_EQ(LineaComandoPrograma({QStringLiteral("quelvo")}), QString());
    EXPECT_EQ(LineaComandoPrograma({}), QString());
}

// The acting pass against a real database file.
class CommandLineActing : public ::testing::Test {
protected:
    // Each hook is replaced. The lookup can be made to fail with code "1". The store counts each
    // call and can refuse with code "19". Show records the ids it receives. The dialog records its
    // error text and cancels unless dialogAnswer_ holds a table.
    void SetUp() override
    {
        ASSERT_TRUE(bd_.ok()) << bd_.error().toStdString();
        ASSERT_TRUE(bd_.abrirYCargar(db_));
        // The environment starts as the value EntornoLineaComandoPrograma returns, and then the
        // four hooks below are overwritten.
        entorno_ = EntornoLineaComandoPrograma();
        entorno_.buscar = [this](const QString& d) {
            if (refuseLookup_)
                return core::ResultadoEquipo{0, core::ErrorBaseDatos{QStringLiteral("1"), QStringLiteral("no table")}};
            return db_.BuscarIdEquipo(d);
        };
        entorno_.guardar = [this](qint64 id, const ParametrosLineaComando& s) {
            // The call is counted before the refusal check, so a refused store still counts as
            // one, as RefusedStoreSaysSoAndKeepsSelection expects.
            ++stores_;
            if (refuseStore_)
                return core::ResultadoEquipo{0, core::ErrorBaseDatos{QStringLiteral("19"), QStringLiteral("refused")}};
            // Slot strings are converted to the argument types GuardarEquipo takes: model, kind
            // and setting as int, and port as long long.
            return db_.GuardarEquipo(id, s[kSlotTexto], s[kSlotDireccion], s[kSlotModelo].toInt(),
                                     s[kSlotConexion].toInt(), s[kSlotPuerto].toLongLong(), s[kSlotIp],
                                     s[kSlotSetting].toInt(), s[kSlotTelefono], s[kSlotCliente], s[kSlotNombre],
                                     s[kSlotL1], s[kSlotL2], s[kSlotL3]);
        };
        entorno_.mostrar = [this](qint64 id) { shown_.push_back(id); };
        // The parent widget argument is ignored; p is overwritten only when the answer is accept.
        entorno_.dialogo = [this](const QString& error, ParametrosLineaComando& p, QWidget*) {
            dialogErrors_ << error;
            if (!dialogAnswer_)
                return false;
            p = *dialogAnswer_;
            return true;
        };
    }

    // Counts rows of equipos, with an optional WHERE clause appended after the blank; the tests
    // use it to see whether a store happened.
    int count(const QString& where = QString())
    {
        QSqlQuery q(db_.db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM equipos ") + where);
        q.next();
        return q.value(0).toInt();
    }

    test::BaseDatosPrueba bd_;
    core::BaseDatosEquipos db_{QStringLiteral("periph_command_line")};
    EntornoLineaComando entorno_;
    test::ScriptedDialogs dialogs_;
    QStringList dialogErrors_;
    // Empty means the dialog cancels.
    std::optional<ParametrosLineaComando> dialogAnswer_;
    std::vector<qint64> shown_;
    int stores_ = 0;
    bool refuseStore_ = false;
    bool refuseLookup_ = false;
};

// A complete line needs no dialog: one store and one show. The stored record carries model index
// 1, setting 0, kind 1, and "-" for IP and client.
TEST_F(CommandLineActing, CompleteLineStoresWithoutDialogAndRerunUpdates)
{
    const QString line = QStringLiteral("/TEXT=Meter 1/DIR=5/PORT=3/MODEL=7315/SET=9600,n,8,1/CONEX=rs485");
    ProcesarLineaComando(line, true, entorno_);
    EXPECT_TRUE(dialogErrors_.isEmpty());
    ASSERT_EQ(shown_.size(), 1u);
    const qint64 id = shown_[0];
    EXPECT_GT(id, 0);
    ASSERT_EQ(db_.CargarEquipos(), QString());
    ASSERT_EQ(db_.NumEquipos(), 1);
    const auto& e = db_.Equipos()[1];
    EXPECT_EQ(e.Descripcion, QStringLiteral("Meter 1"));
    EXPECT_EQ(e.Direccion, QStringLiteral("5"));
    EXPECT_EQ(e.Puerto, 3);
    EXPECT_EQ(e.Modelo, 1);
    EXPECT_EQ(e.SetPort, 0);
    EXPECT_EQ(e.Conexion, 1);
    EXPECT_EQ(e.IP, QStringLiteral("-"));
    EXPECT_EQ(e.Cliente, QStringLiteral("-"));

    // The same description in other letters' case finds the record and rewrites it.
    ProcesarLineaComando(QStringLiteral("/TEXT=METER 1/DIR=9/PORT=4/MODEL=917/SET=9600,E,8,1/CONEX=RS485"), true,
                         entorno_);
    // The rerun's description differs only in letter case, so the lookup returns the same id. The
    // row count stays 1 while DIR 9 and model 917 (index 6) overwrite the record.
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1], id);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(db_.CargarEquipos(), QString());
    EXPECT_EQ(db_.Equipos()[1].Direccion, QStringLiteral("9"));
    EXPECT_EQ(db_.Equipos()[1].Modelo, 6);
    EXPECT_TRUE(dialogs_.messages.empty());
}

// A line without PORT goes to the dialog with the reader's error text. A cancel stores and shows
// nothing; an accept stores the dialog's table as given, here port 7 and client C.
TEST_F(CommandLineActing, DialogCompletesOrCancels)
{
    const QString line = QStringLiteral("/TEXT=Meter 2/DIR=5/MODEL=7315/SET=9600,N,8,1/CONEX=RS485");
    // Cancelled: nothing stored.
    ProcesarLineaComando(line, true, entorno_);
    ASSERT_EQ(dialogErrors_.size(), 1);
    EXPECT_EQ(dialogErrors_[0], QStringLiteral("PORT, PORT,\r\n"));
    EXPECT_EQ(stores_, 0);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(count(), 0);

    // Accepted: the dialog's values are stored.
    dialogAnswer_ = tabla({"Meter 2", "5", "7", "1", "0", "00", "1", "-", "-", "C", "N", "-", "-", "-"});
    ProcesarLineaComando(line, true, entorno_);
    EXPECT_EQ(count(QStringLiteral("WHERE PUERTO=7 AND CLIENTE='C'")), 1);
    EXPECT_EQ(shown_.size(), 1u);
}

// A refused store shows no record. It shows one critical box: a fragment, CRLF, then the database
// error's code and message joined by a blank.
TEST_F(CommandLineActing, RefusedStoreSaysSoAndKeepsSelection)
{
    refuseStore_ = true;
    ProcesarLineaComando(QStringLiteral("/TEXT=Meter 3/DIR=5/PORT=3/MODEL=7315/SET=9600,N,8,1/CONEX=RS485"), true,
                         entorno_);
    EXPECT_EQ(stores_, 1);
    EXPECT_TRUE(shown_.empty());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // With the database's reason.
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("[%-L062-?]\r\n19 refused"));
    EXPECT_EQ(dialogs_.messages[0].icon, platform::BoxIcon::Critical);
}

// After one stored record, a failing lookup must not lead to a store, which would add a second row
// with the same description. Its error is reported in a box titled with the program title.
TEST_F(CommandLineActing, FailedLookupStoresNothingRatherThanASecondRecord)
{
    const QString line = QStringLiteral("/TEXT=Meter 4/DIR=5/PORT=3/MODEL=7315/SET=9600,N,8,1/CONEX=RS485");
    ProcesarLineaComando(line, true, entorno_);
    ASSERT_EQ(count(), 1);
    refuseLookup_ = true;
    ProcesarLineaComando(line, true, entorno_);
    EXPECT_EQ(stores_, 1) << "no store after a lookup that failed";
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(shown_.size(), 1u);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("[%-L062-?]\r\n1 no table"));
    EXPECT_EQ(dialogs_.messages[0].title, core::programa().TituloPrograma);
}

// The apostrophe becomes a blank as the reader does for any description. The rest is stored as
// plain text and the table keeps its one row.
TEST_F(CommandLineActing, HostileDescriptionIsStoredAsText)
{
    ProcesarLineaComando(QStringLiteral("/TEXT=x'); DROP TABLE equipos; --/DIR=5/PORT=3/MODEL=7315/SET=9600,N,8,1/"
                                        "CONEX=RS485"),
                         true, entorno_);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(db_.CargarEquipos(), QString());
    EXPECT_EQ(db_.Equipos()[1].Descripcion, QStringLiteral("x ); DROP TABLE equipos; --"));
}

// The program's own environment: the real dialog over the program database.
TEST(CommandLineProgram, DialogCompletesTheLineAndTheRecordIsStored)
{
    // This test uses the program's own environment (ProcesarLineaComando without an environment)
    // and the global database from core::baseDatos().
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok());
    ASSERT_TRUE(bd.abrirYCargar(core::baseDatos()));
    test::ScriptedDialogs dialogs;
    bool seen = false;
    QString status;
    // The program's picture folder and title reach the dialog.
    const core::Programa antes = core::programa();
    core::programa().RutaImagenes = QStringLiteral("/pictures/of/the/program/");
    core::programa().TituloPrograma = QStringLiteral("Quelvo test ");
    QString ruta, titulo;
    // Fill the missing port in the dialog once it is shown, then accept.
    std::function<void()> fill = [&] {
        // ProcesarLineaComando blocks in the modal dialog, so this callback polls every 10 ms
        // until the dialog is the active modal widget. Because fill is captured by reference, it
        // can reschedule itself.
        auto* d = qobject_cast<FrmLineaComando*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(10, fill);
            return;
        }
        seen = true;
        status = d->LblMensa->text();
        ruta = d->RutaImagenes;
        titulo = d->Titulo;
        d->TxtFichaEquipoCliente->setText(QStringLiteral("Client"));
        d->TxtFichaEquipoInstalacion->setText(QStringLiteral("Site"));
        d->TxtFichaEquipoPuerto->setText(QStringLiteral("4"));
        // Button 1 is the accept button, as in the CommandLineDialog tests.
        d->CmdFichaEquipo[1]->click();
    };
    QTimer::singleShot(10, fill);
    ProcesarLineaComando(QStringLiteral("/TEXT=Dialog Meter/DIR=9/MODEL=4906/SET=9600,O,8,1/CONEX=RS485"), true);
    core::programa() = antes;
    EXPECT_TRUE(seen);
    // The dialog's label is "Seleccione " followed by the reader's error text.
    EXPECT_EQ(status, QStringLiteral("Seleccione PORT, PORT,\r\n"));
    EXPECT_EQ(ruta, QStringLiteral("/pictures/of/the/program/"));
    EXPECT_EQ(titulo, QStringLiteral("Quelvo test "));
    EXPECT_TRUE(dialogs.messages.empty());
    // The lookup with "dialog meter" finds "Dialog Meter", so the lookup ignores letter case.
    const qint64 id = core::baseDatos().BuscarIdEquipo(QStringLiteral("dialog meter")).id;
    ASSERT_GT(id, 0);
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT PUERTO FROM equipos WHERE IdEquipo = ?"), {id}).toInt(), 4);
    // MODEL=4906 is stored as model index 7 and SET O as setting 2; the port 4 was typed in the
    // dialog.
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT MODELO FROM equipos WHERE IdEquipo = ?"), {id}).toInt(), 7);
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT SETPORT FROM equipos WHERE IdEquipo = ?"), {id}).toInt(), 2);
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT CLIENTE FROM equipos WHERE IdEquipo = ?"), {id}).toString(),
              QStringLiteral("Client"));
    // Closes the global database opened above.
    core::baseDatos().cerrar();
}

// The dialog itself.
class CommandLineDialog : public ::testing::Test {
protected:
    // The dialog is built from three lists: model names with index 0 as none, one description per
    // model, and the settings. Their indexes match the reader's, for example 8421 at index 5
    // described as "3x1".
    FrmLineaComando dialog_{{QStringLiteral("(ninguno)"), QStringLiteral("QV-7315"), QStringLiteral("QV-8423"),
                             QStringLiteral("QV-20417"), QStringLiteral("QV-8422"), QStringLiteral("QV-8421"),
                             QStringLiteral("QV-917"), QStringLiteral("QV-4906")},
                            {QStringLiteral("-"), QStringLiteral("Mono "), QStringLiteral("Tri"), QStringLiteral("Tri"),
                             QStringLiteral("3x1 prepago"), QStringLiteral("3x1"), QStringLiteral("Trafo"),
                             QStringLiteral("Mono")},
                            {QStringLiteral("9600,N,8,1"), QStringLiteral("9600,E,8,1"), QStringLiteral("9600,O,8,1")}};
    test::ScriptedDialogs dialogs_;
};

// The picture is read from RutaImagenes as the two-digit model index plus ".jpg", with "00.jpg" as
// the fallback. It is scaled to fit 160 x 120 keeping its shape, so 30 x 10 becomes 160 wide and
// under 120 high, and 10 x 10 becomes 120 x 120.
TEST_F(CommandLineDialog, ModelPictureFallsBackToTheCommonOneAndNeedsAFolder)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.path() + QStringLiteral("/");
    // The model's own picture is wide, the common one square; both are scaled into 160 x 120.
    const auto guardar = [&](const QString& nombre, int ancho) {
        QImage img(ancho, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        EXPECT_TRUE(img.save(ruta + nombre, "JPG"));
    };
    guardar(QStringLiteral("05.jpg"), 30);
    guardar(QStringLiteral("00.jpg"), 10);
    dialog_.RutaImagenes = ruta;
    dialog_.CboFichaEquipoModelos->setCurrentIndex(5);
    EXPECT_EQ(dialog_.PicFichaEquipoImagen->pixmap().width(), 160);
    EXPECT_LT(dialog_.PicFichaEquipoImagen->pixmap().height(), 120);
    // There is no "02.jpg", so index 2 shows the common picture.
    dialog_.CboFichaEquipoModelos->setCurrentIndex(2);
    EXPECT_EQ(dialog_.PicFichaEquipoImagen->pixmap().size(), QSize(120, 120)) << "the common picture";

    dialog_.RutaImagenes.clear();
    // The index does not change, so no change signal fires; CambioModelo is called directly to
    // reload the picture.
    dialog_.CambioModelo();
    EXPECT_TRUE(dialog_.PicFichaEquipoImagen->pixmap().isNull()) << "no pictures folder, no picture";
}

// Inicia writes "Seleccione " plus the error into the label. Model 1234 leaves index 0 with no 3x1
// frame, and MODEM selects kind index 3, which shows the phone box and hides the IP box.
TEST_F(CommandLineDialog, IniciaFillsFieldsAndClampsLists)
{
    const auto r = LeerLineaComando(QStringLiteral("/TEXT=a/DIR=5/PORT=3/MODEL=1234/SET=9600,N,8,1/CONEX=MODEM/TEL=66"));
    dialog_.Inicia(r.error, r.parametros);
    EXPECT_EQ(dialog_.LblMensa->text(), QStringLiteral("Seleccione ") + kL417 + QStringLiteral(","));
    EXPECT_EQ(dialog_.CboFichaEquipoModelos->currentIndex(), 0);
    EXPECT_EQ(dialog_.CboFichaEquipoConexion->currentIndex(), 3);
    EXPECT_EQ(dialog_.TxtFichaEquipoPuerto->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog_.TxtTELGSM->text(), QStringLiteral("66"));
    EXPECT_FALSE(dialog_.TxtTELGSM->isHidden());
    EXPECT_TRUE(dialog_.TxtFichaEquipoIp->isHidden());
    EXPECT_TRUE(dialog_.Fra3x1->isHidden());

    // A setting of 9 and a kind of -1 fall back to index 0. Model 5 shows the 3x1 frame and its
    // description, and kind 0 hides the port box.
    ParametrosLineaComando p;
    p[kSlotModelo] = QStringLiteral("5");
    p[kSlotSetting] = QStringLiteral("9");
    p[kSlotConexion] = QStringLiteral("-1");
    dialog_.Inicia(QStringLiteral("Error parámetros"), p);
    EXPECT_EQ(dialog_.CboFichaEquipoModelos->currentIndex(), 5);
    EXPECT_EQ(dialog_.CboSetting->currentIndex(), 0);
    EXPECT_EQ(dialog_.CboFichaEquipoConexion->currentIndex(), 0);
    EXPECT_FALSE(dialog_.Fra3x1->isHidden());
    EXPECT_EQ(dialog_.LblFichaEquipoDescripcion->text(), QStringLiteral("3x1"));
    EXPECT_TRUE(dialog_.TxtFichaEquipoPuerto->isHidden());
}

TEST_F(CommandLineDialog, IniciaKeepsLongValuesWholeAndTypingLimitsStay)
{
    // Values of the line longer than a box's typing limit: the box shows them as
    // they stand and an accept writes them back whole (the description is the key
    // the record is found by).
    const QString descripcion = QStringLiteral("Subestacion Norte Trafo 2 Celda 4 Linea");  // 39
    // 55 characters, above the client box's typing limit of 50.
    const QString cliente = QString(55, u'C');
    const QString telefono = QStringLiteral("0034600123456789");  // 16
    const QString linea = QStringLiteral("NORTE-SUBESTACION-LINEA1");  // 24
    const auto r = LeerLineaComando(QStringLiteral("/TEXT=") + descripcion + QStringLiteral("/DIR=5/PORT=3/MODEL=8421") +
                                    QStringLiteral("/SET=9600,N,8,1/CONEX=MODEM/TEL=") + telefono +
                                    QStringLiteral("/CLIENTE=") + cliente + QStringLiteral("/NOMBRE=N/EL1=") + linea +
                                    QStringLiteral("/EL2=B/EL3=C/BAD"));
    dialog_.Inicia(QStringLiteral("x"), r.parametros);
    struct Caso {
        const char* nombre;
        QLineEdit* caja;
        QString esperado;
    };
    const Caso casos[] = {
        {"description", dialog_.TxtFichaEquipoDescripcion, descripcion},
        {"client", dialog_.TxtFichaEquipoCliente, cliente},
        {"phone", dialog_.TxtTELGSM, telefono},
        {"line L1", dialog_.Txt3x1[0], linea},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(c.caja->text().toStdString(), c.esperado.toStdString());
    }
    // An accept with no fault leaves no message, sets Tag to "1" and writes each box's full text
    // back.
    dialog_.CmdFichaEquipo[1]->click();
    EXPECT_TRUE(dialogs_.messages.empty());
    ASSERT_EQ(dialog_.Tag, QStringLiteral("1"));
    EXPECT_EQ(dialog_.Parametros[kSlotTexto], descripcion);
    EXPECT_EQ(dialog_.Parametros[kSlotCliente], cliente);
    EXPECT_EQ(dialog_.Parametros[kSlotTelefono], telefono);
    EXPECT_EQ(dialog_.Parametros[kSlotL1], linea);

    // Short values: the typing limits are those of the dialog again.
    dialog_.Inicia(QString(), ParametrosLineaComando{});
    const std::pair<QLineEdit*, int> limites[] = {
        {dialog_.TxtFichaEquipoDescripcion, 30}, {dialog_.TxtFichaEquipoCliente, 50},
        {dialog_.TxtFichaEquipoInstalacion, 50}, {dialog_.TxtFichaEquipoDireccion, 3},
        {dialog_.TxtFichaEquipoPuerto, 6},       {dialog_.TxtTELGSM, 15},
        {dialog_.Txt3x1[0], 20},                 {dialog_.Txt3x1[2], 20},
    };
    for (const auto& [caja, limite] : limites) {
        SCOPED_TRACE(caja->objectName().toStdString());
        EXPECT_EQ(caja->maxLength(), limite);
    }
}

// Each fault appears once in a single critical box: a header fragment, then " - " plus a fragment
// per fault, each ended by CRLF. Here the faults include address 248, lines L1 and L3 empty for
// model 5 while L2 is given, and port 17 with kind 3. Tag stays empty and the label is cleared.
TEST_F(CommandLineDialog, AcceptListsEveryFaultOnce)
{
    dialog_.Inicia(QString(), ParametrosLineaComando{});
    dialog_.TxtFichaEquipoDireccion->setText(QStringLiteral("248"));
    dialog_.CboFichaEquipoModelos->setCurrentIndex(5);
    dialog_.Txt3x1[1]->setText(QStringLiteral("B"));
    dialog_.CboFichaEquipoConexion->setCurrentIndex(3);
    dialog_.TxtFichaEquipoPuerto->setText(QStringLiteral("17"));
    dialog_.CmdFichaEquipo[1]->click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const QString crlf = QStringLiteral("\r\n");
    EXPECT_EQ(dialogs_.messages[0].text,
              QStringLiteral("[%-L061-?]") + crlf + QStringLiteral(" - [%-L446-?]") + crlf +
                  QStringLiteral(" - [%-L447-?]") + crlf + QStringLiteral(" - [%-L054-?]") + crlf +
                  QStringLiteral(" - [%-L055-?]") + crlf + QStringLiteral(" - L1 [%-L519-?]") + crlf +
                  QStringLiteral(" - L3 [%-L519-?]") + crlf + QStringLiteral(" - [%-L058-?]") + crlf +
                  QStringLiteral(" - [%-L374-?]") + crlf);
    EXPECT_EQ(dialogs_.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_TRUE(dialog_.Tag.isEmpty());
    EXPECT_TRUE(dialog_.LblMensa->text().isEmpty());
}

// The description is trimmed first and its quotes then become blanks, so "  Don't \"stop\" " turns
// into "Don t  stop ". Model 4 stores "-" for the line names despite the text typed in L1, and the
// language "02" from the line is kept.
TEST_F(CommandLineDialog, ValidFieldsAreWrittenBack)
{
    auto p = LeerLineaComando(QStringLiteral("/LANG=FR/TEXT=x")).parametros;
    dialog_.Inicia(QStringLiteral("x"), p);
    dialog_.TxtFichaEquipoDescripcion->setText(QStringLiteral("  Don't \"stop\" "));
    dialog_.TxtFichaEquipoCliente->setText(QStringLiteral("Cli"));
    dialog_.TxtFichaEquipoInstalacion->setText(QStringLiteral("Inst"));
    dialog_.TxtFichaEquipoDireccion->setText(QStringLiteral("12"));
    dialog_.CboFichaEquipoModelos->setCurrentIndex(4);
    dialog_.Txt3x1[0]->setText(QStringLiteral("kept?"));
    dialog_.CboFichaEquipoConexion->setCurrentIndex(2);
    dialog_.TxtFichaEquipoPuerto->setText(QStringLiteral("502"));
    dialog_.TxtFichaEquipoIp->setText(QStringLiteral("192.168.1.9"));
    dialog_.CmdFichaEquipo[1]->click();
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(dialog_.Tag, QStringLiteral("1"));
    EXPECT_EQ(dialog_.Parametros,
              tabla({"Don t  stop ", "12", "502", "4", "0", "02", "2", "192.168.1.9", "-", "Cli", "Inst", "-", "-",
                     "-"}));

    // With kind 2 or 4 an invalid dotted address is refused by the dialog.
    dialog_.Tag.clear();
    dialog_.CboFichaEquipoConexion->setCurrentIndex(4);
    dialog_.TxtFichaEquipoIp->setText(QStringLiteral("300.1.1.1"));
    dialog_.CmdFichaEquipo[1]->click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("[%-L061-?]\r\n - [%-L060-?]\r\n"));
    EXPECT_TRUE(dialog_.Tag.isEmpty());
}

}  // namespace
