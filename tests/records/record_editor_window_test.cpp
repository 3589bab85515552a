// The record editor window: hidden keywords, the validation box, the store.
#include "records/record_editor.h"

#include "core/database.h"
#include "core/language.h"
#include "core/program_state.h"
#include "support/fixtures/test_database.h"
#include "platform/clock.h"
#include "support/scripted_dialogs.h"
#include "support/sha256_hex.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using records::FrmEditarFicha;
using records::PalabrasClave;

namespace {

// Keywords of these tests; the program's own come from the build settings.
const QString kTraza = QStringLiteral("TRACEWORDX");
// Every keyword is upper case here, while the tests type it in lower or mixed case, so a match
// ignores letter case.
const QString kFabricante = QStringLiteral("MAKERWORDX");
const QString kBusqueda = QStringLiteral("SEARCHWORDX");

// Sends one key press for each character, with no key code and the character as the event text.
// The box inserts it at the cursor as typing would, and any filter or length limit of the box
// applies. No key release follows.
void Teclear(QLineEdit* caja, const QString& texto)
{
    for (QChar ch : texto) {
        QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(caja, &pulsa);
    }
}

// Empties the box with a Backspace over the whole selection instead of clear(), so the change
// arrives by the same keyboard path as Teclear's characters.
void Borrar(QLineEdit* caja)
{
    caja->selectAll();
    QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(caja, &pulsa);
}

// Builds a shown editor whose links to the rest of the program are all lambdas over the fixture's
// fields, so each test reads counters and recorded calls instead of real windows or a database.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set back to 1 in TearDown, after the editor is gone.
        platform::setTimeScale(200);
        // The button that the manufacturer keyword toggles; it starts disabled and hidden, and
        // only its enabled state is ever changed.
        fabrica = std::make_unique<QPushButton>();
        fabrica->setEnabled(false);
        fabrica->hide();
        records::EnlaceEditor enlace;
        enlace.idMostrado = [this] { return idMostrado; };
        enlace.recargarYMostrar = [this](const QString& id) { mostrados << id; };
        enlace.programa.mostrarPrincipal = [this] { ++principalMostrado; };
        // Flips the button: WA_Disabled is set while the button is disabled, so passing that
        // attribute enables it, and a second call disables it again; the new state is returned.
        enlace.alternarFabrica = [this]() -> std::optional<bool> {
            fabrica->setEnabled(fabrica->testAttribute(Qt::WA_Disabled));
            return fabrica->isEnabled();
        };
        enlace.programa.mostrarTraza = [this] { ++trazas; };
        enlace.programa.modoFabricante = [this] { return modoFabricante; };
        enlace.fijarModoFabricante = [this](bool activo) { modoFabricante = activo; };
        // Records each store and answers by respuestaGuardar: 0 gives id 0 with database error
        // code "5" and text "locked", a negative value echoes the id passed in, and any positive
        // value becomes the new id (31 in StoreNewAndEditedRecords).
        enlace.guardar = [this](qint64 id, const records::FichaVerificada& f) {
            guardados.push_back({id, f});
            if (respuestaGuardar == 0)
                return core::ResultadoEquipo{0, core::ErrorBaseDatos{QStringLiteral("5"), QStringLiteral("locked")}};
            return core::ResultadoEquipo{respuestaGuardar < 0 ? id : respuestaGuardar, std::nullopt};
        };
        editor = std::make_unique<FrmEditarFicha>(enlace);
        // The editor holds only hex SHA-256 digests of the keywords, built here from the plain
        // test words.
        editor->Claves() = PalabrasClave(test::Sha256Hex(kTraza), test::Sha256Hex(kFabricante),
                                         test::Sha256Hex(kBusqueda));
        // Index 0 is the "-" placeholder that the rules refuse as a model; index 2, chosen below,
        // is an ordinary model and not one of the 3x1 models 4 and 5.
        editor->CboFichaEquipoModelos->addItems({"-", "M1", "M2", "M3", "M4", "M5", "M6", "M7"});
        // Kind 1 is serial, so Rellenar's port 2 lies within 1..16, and the IP and phone are
        // stored as "-".
        editor->CboFichaEquipoConexion->setCurrentIndex(1);
        editor->CboFichaEquipoModelos->setCurrentIndex(2);
        // Shown so that isVisible() checks reflect the editor's own show and hide decisions.
        editor->show();
    }
    void TearDown() override
    {
        editor.reset();
        platform::setTimeScale(1);
    }

    // Fills every box with values that pass the editor's rules for the serial kind set in SetUp:
    // address 5 within 1..247 and port 2 within 1..16. The IP and phone are filled too, so a test
    // can see them replaced.
    void Rellenar()
    {
        editor->PonerDescripcion(QStringLiteral("Meter A"));
        editor->TxtFichaEquipoCliente->setText(QStringLiteral("Client"));
        editor->TxtFichaEquipoInstalacion->setText(QStringLiteral("Plant"));
        editor->TxtFichaEquipoDireccion->setText(QStringLiteral("5"));
        editor->TxtFichaEquipoPuerto->setText(QStringLiteral("2"));
        editor->TxtFichaEquipoIp->setText(QStringLiteral("10.1.1.1"));
        editor->TxtTELGSM->setText(QStringLiteral("600"));
    }

    std::unique_ptr<QPushButton> fabrica;
    std::unique_ptr<FrmEditarFicha> editor;
    // The id the main window shows; a store with Tag "EDITA" passes it to guardar as 7.
    QString idMostrado = QStringLiteral("7");
    QStringList mostrados;
    int principalMostrado = 0;
    int trazas = 0;
    bool modoFabricante = false;
    // Negative by default, so guardar succeeds with the id it was given.
    qint64 respuestaGuardar = -1;
    std::vector<std::pair<qint64, records::FichaVerificada>> guardados;
};

}  // namespace

TEST_F(Editor, ManufacturerKeywordTypedTwiceRestoresTheFormerState)
{
    // Blanks before and after and mixed case still match; the action fires once the trimmed text
    // equals the keyword.
    Teclear(editor->TxtFichaEquipoDescripcion, QStringLiteral("  makerWordx "));
    EXPECT_TRUE(fabrica->isEnabled());
    EXPECT_TRUE(fabrica->isHidden());  // visibility is not touched
    EXPECT_TRUE(modoFabricante);

    // Emptying the box and typing the keyword again toggles back, so the button and the mode both
    // return to off; the trace action never runs.
    Borrar(editor->TxtFichaEquipoDescripcion);
    Teclear(editor->TxtFichaEquipoDescripcion, kFabricante);
    EXPECT_FALSE(fabrica->isEnabled());
    EXPECT_FALSE(modoFabricante);
    EXPECT_EQ(trazas, 0);
}

TEST_F(Editor, TraceAndSearchKeywords)
{
    // One trace keyword match calls mostrarTraza once.
    Teclear(editor->TxtFichaEquipoDescripcion, QStringLiteral("tracewordx"));
    EXPECT_EQ(trazas, 1);
    // A blank typed after the keyword is the same keyword: no second action.
    Teclear(editor->TxtFichaEquipoDescripcion, QStringLiteral(" "));
    EXPECT_EQ(trazas, 1);

    // Element 3 of the command buttons is the search button, hidden until its keyword is typed.
    QPushButton* buscar = editor->CmdFichaEquipo[3];
    ASSERT_TRUE(buscar->isHidden());
    Borrar(editor->TxtFichaEquipoDescripcion);
    // The search keyword shows and enables the button; typed again, it hides and disables it, and
    // it never touches the manufacturer mode.
    Teclear(editor->TxtFichaEquipoDescripcion, QStringLiteral(" SearchWordX"));
    EXPECT_FALSE(buscar->isHidden());
    EXPECT_TRUE(buscar->isEnabled());
    Borrar(editor->TxtFichaEquipoDescripcion);
    Teclear(editor->TxtFichaEquipoDescripcion, kBusqueda);
    EXPECT_TRUE(buscar->isHidden());
    EXPECT_FALSE(buscar->isEnabled());
    EXPECT_FALSE(modoFabricante);
}

TEST_F(Editor, StoredKeywordDescriptionTriggersNothing)
{
    // Put in by PonerDescripcion, the keyword is already the box's text. The blank typed after it
    // leaves the trimmed text as it was, so, as with the trailing blank in TraceAndSearchKeywords,
    // no action follows.
    for (const QString& palabra : {kTraza, kFabricante, kBusqueda}) {
        SCOPED_TRACE(palabra.toStdString());
        editor->PonerDescripcion(palabra);
        Teclear(editor->TxtFichaEquipoDescripcion, QStringLiteral(" "));
    }
    EXPECT_EQ(trazas, 0);
    EXPECT_FALSE(fabrica->isEnabled());
    EXPECT_FALSE(modoFabricante);
    EXPECT_TRUE(editor->CmdFichaEquipo[3]->isHidden());
}

TEST_F(Editor, InvalidFieldsShowOneBoxAndStoreNothing)
{
    test::ScriptedDialogs dialogos;
    Rellenar();
    editor->TxtFichaEquipoDireccion->setText(QStringLiteral("0"));
    editor->TxtFichaEquipoCliente->clear();
    // Button 1 stores. With address 0 and no client the check fails, and nothing reaches guardar.
    editor->CmdFichaEquipo_Click(1);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    const auto& m = dialogos.messages[0];
    EXPECT_EQ(m.icon, platform::BoxIcon::Critical);
    EXPECT_EQ(m.title, core::programa().TituloPrograma);
    // One box lists the failures under the T61 heading, client before address as VerificarFicha
    // orders them. Each failure follows "\r\n - ", and a final line break closes the text.
    EXPECT_EQ(m.text, core::TextoIdioma(61) + QStringLiteral("\r\n - ") + core::TextoIdioma(446) +
                          QStringLiteral("\r\n - ") + core::TextoIdioma(55) + QStringLiteral("\r\n"));
    EXPECT_TRUE(guardados.empty());
    EXPECT_TRUE(editor->isVisible());
    // A failed check goes to the box only and leaves the message line empty.
    EXPECT_TRUE(editor->LblMensa->text().isEmpty());
}

TEST_F(Editor, StoreNewAndEditedRecords)
{
    struct Caso {
        const char* tag;
        qint64 idEsperado;
    };
    // Tag "NUEVA" stores with id 0, and "EDITA" with the shown id "7" as 7. Both then reload the
    // id guardar returned, 31, hide the editor and show the main window.
    for (const Caso& c : {Caso{"NUEVA", 0}, Caso{"EDITA", 7}}) {
        SCOPED_TRACE(c.tag);
        guardados.clear();
        mostrados.clear();
        // A successful store hides the editor, so the second round shows it again.
        editor->show();
        editor->Tag = QString::fromLatin1(c.tag);
        Rellenar();
        respuestaGuardar = 31;
        editor->CmdFichaEquipo_Click(1);
        ASSERT_EQ(guardados.size(), 1u);
        EXPECT_EQ(guardados[0].first, c.idEsperado);
        // Kind 1 is serial, so the filled IP is replaced by "-" before the store.
        EXPECT_EQ(guardados[0].second.ip, QStringLiteral("-"));  // serial record
        EXPECT_EQ(mostrados, QStringList{QStringLiteral("31")});
        EXPECT_FALSE(editor->isVisible());
    }
    // One main-window show for each of the two successful stores.
    EXPECT_EQ(principalMostrado, 2);
}

TEST_F(Editor, RefusedStoreKeepsTheEditorOpen)
{
    test::ScriptedDialogs dialogos;
    editor->Tag = QStringLiteral("EDITA");
    Rellenar();
    // guardar then refuses, returning id 0 with code "5" and text "locked".
    respuestaGuardar = 0;
    editor->CmdFichaEquipo_Click(1);
    // The database's reason, on the line and in its tip.
    EXPECT_EQ(editor->LblMensa->text(), core::TextoIdioma(62) + QStringLiteral(" (5 locked)"));
    EXPECT_EQ(editor->LblMensa->toolTip(), QStringLiteral("locked"));
    EXPECT_TRUE(editor->isVisible());
    // Nothing is reloaded and no box is shown; the failure reaches only the message line.
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_TRUE(dialogos.messages.empty());
}

TEST_F(Editor, ModelPictureFallsBackToTheCommonOneThenToNone)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // The picture path is RutaImagenes, then the model index as two digits, then ".jpg", as the
    // file names below show.
    editor->RutaImagenes = carpeta.path() + QStringLiteral("/");
    // Widths tell the pictures apart: the model's own is 30 wide, the common one 10.
    const auto guardar = [&](const QString& nombre, int ancho) {
        QImage img(ancho, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        EXPECT_TRUE(img.save(editor->RutaImagenes + nombre, "JPG"));
    };
    // The model index is already 2 from SetUp, so the change is run by hand; later index changes
    // run it through the combo box.
    editor->CambioModelo();
    EXPECT_TRUE(editor->PicFichaEquipoImagen->pixmap().isNull()) << "no 02.jpg and no 00.jpg";
    guardar(QStringLiteral("03.jpg"), 30);
    guardar(QStringLiteral("00.jpg"), 10);
    editor->CboFichaEquipoModelos->setCurrentIndex(3);
    // Model 3 finds its own 03.jpg, 30 wide.
    EXPECT_EQ(editor->PicFichaEquipoImagen->pixmap().width(), 30);
    editor->CboFichaEquipoModelos->setCurrentIndex(4);
    // Model 4 has no 04.jpg, so 00.jpg, 10 wide, is shown.
    EXPECT_EQ(editor->PicFichaEquipoImagen->pixmap().width(), 10) << "the common picture";
}

TEST_F(Editor, FieldsFollowTheConnectionKind)
{
    struct Caso {
        int kind;
        bool puerto, ip, imei, setting, telefono;
    };
    // Kinds in combo order are none, serial, TCP, GSM, gateway and IMEI. The IMEI kind reuses the
    // IP box under label 13 instead of label 4 and limits it to 15 characters; all other kinds
    // allow 40.
    const Caso casos[] = {
        {0, false, false, false, false, false}, {1, true, false, false, true, false},
        {2, true, true, false, false, false},   {3, true, false, false, true, true},
        {4, true, true, false, false, false},   {5, true, true, true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.kind);
        editor->CboFichaEquipoConexion->setCurrentIndex(c.kind);
        EXPECT_EQ(editor->TxtFichaEquipoPuerto->isVisible(), c.puerto);
        EXPECT_EQ(editor->TxtFichaEquipoPuerto->isEnabled(), c.puerto);
        EXPECT_EQ(editor->TxtFichaEquipoIp->isVisible(), c.ip);
        EXPECT_EQ(editor->Label1[4]->isVisible(), c.ip && !c.imei);
        EXPECT_EQ(editor->Label1[13]->isVisible(), c.imei);
        EXPECT_EQ(editor->CboSetting->isVisible(), c.setting);
        EXPECT_EQ(editor->TxtTELGSM->isVisible(), c.telefono);
        EXPECT_EQ(editor->LimiteIp(), c.imei ? 15 : 40);
    }
    // Choosing the IMEI kind keeps a longer text already in the box.
    editor->CboFichaEquipoConexion->setCurrentIndex(2);
    editor->TxtFichaEquipoIp->setText(QStringLiteral("1234567890123456789"));
    // Going from the limit of 40 to 15 leaves the 19-character text whole.
    editor->CboFichaEquipoConexion->setCurrentIndex(5);
    EXPECT_EQ(editor->TxtFichaEquipoIp->text(), QStringLiteral("1234567890123456789"));
    // Typing cannot make it longer; deleting works.
    Teclear(editor->TxtFichaEquipoIp, QStringLiteral("0"));
    EXPECT_EQ(editor->TxtFichaEquipoIp->text(), QStringLiteral("1234567890123456789"));
    editor->TxtFichaEquipoIp->setText(QStringLiteral("12345678901234"));
    editor->TxtFichaEquipoIp->end(false);
    // With 14 characters and the cursor at the end, only "5" fits the limit of 15, and "6" is
    // dropped.
    Teclear(editor->TxtFichaEquipoIp, QStringLiteral("56"));
    EXPECT_EQ(editor->TxtFichaEquipoIp->text(), QStringLiteral("123456789012345"));
}

TEST_F(Editor, AddressAndPortTakeDigitsOnly)
{
    // Letters, dots and signs are dropped as they are typed, leaving only the digits.
    Teclear(editor->TxtFichaEquipoDireccion, QStringLiteral("1a.2"));
    EXPECT_EQ(editor->TxtFichaEquipoDireccion->text(), QStringLiteral("12"));
    Teclear(editor->TxtFichaEquipoPuerto, QStringLiteral("x5-0"));
    EXPECT_EQ(editor->TxtFichaEquipoPuerto->text(), QStringLiteral("50"));
    editor->CboFichaEquipoConexion->setCurrentIndex(2);
    // Under TCP kind 2 the IP box takes any character, letters and dots included.
    Teclear(editor->TxtFichaEquipoIp, QStringLiteral("ab.1"));
    EXPECT_EQ(editor->TxtFichaEquipoIp->text(), QStringLiteral("ab.1"));
}

// The store through the program's equipment database, with the values that
// the connection kind does not use replaced by "-".
TEST(EditorStore, WritesTheCheckedRecordToTheDatabase)
{
    // Builds a test database and loads it into the program-wide core::baseDatos(). The link has no
    // guardar, so the store goes through this database.
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    ASSERT_TRUE(bd.abrirYCargar(core::baseDatos()));
    QStringList mostrados;
    records::EnlaceEditor enlace;
    enlace.recargarYMostrar = [&](const QString& id) { mostrados << id; };
    FrmEditarFicha editor(enlace);
    editor.CboFichaEquipoModelos->addItems({"-", "M1", "M2"});
    editor.CboFichaEquipoModelos->setCurrentIndex(2);
    // Kind 3 is GSM: the phone is kept, the IP becomes "-", and port 4 lies within 1..16.
    editor.CboFichaEquipoConexion->setCurrentIndex(3);
    editor.Tag = QStringLiteral("NUEVA");
    editor.PonerDescripcion(QStringLiteral(" GSM meter "));
    editor.TxtFichaEquipoCliente->setText(QStringLiteral("C"));
    editor.TxtFichaEquipoInstalacion->setText(QStringLiteral("I"));
    editor.TxtFichaEquipoDireccion->setText(QStringLiteral("9"));
    editor.TxtFichaEquipoPuerto->setText(QStringLiteral("4"));
    editor.TxtFichaEquipoIp->setText(QStringLiteral("10.0.0.1"));
    editor.TxtTELGSM->setText(QStringLiteral("600123123"));
    // A line name typed for model 2, which is not a 3x1 model, so L1 is stored as "-".
    editor.Txt3x1[0]->setText(QStringLiteral("x"));
    editor.CmdFichaEquipo_Click(1);
    ASSERT_EQ(mostrados.size(), 1);
    // The new row's id comes back only through recargarYMostrar.
    const QVariantList id{mostrados[0].toLongLong()};
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT DESCRIPCION FROM equipos WHERE IdEquipo=?"), id).toString(),
              QStringLiteral("GSM meter"));
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT IP FROM equipos WHERE IdEquipo=?"), id).toString(), QStringLiteral("-"));
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT TELEFONO FROM equipos WHERE IdEquipo=?"), id).toString(),
              QStringLiteral("600123123"));
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT L1 FROM equipos WHERE IdEquipo=?"), id).toString(), QStringLiteral("-"));
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT CONEXION FROM equipos WHERE IdEquipo=?"), id).toInt(), 3);
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT DIRECCION FROM equipos WHERE IdEquipo=?"), id).toString(),
              QStringLiteral("9"));
    // Closes the program-wide connection that abrirYCargar opened above.
    core::baseDatos().cerrar();
}
