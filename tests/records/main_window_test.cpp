// Main window offscreen: the list filled from a temporary database, sorting by
// header clicks, the display filled by a row click, model pictures and their
// fallback, and the refusals while a modem call is up.
#include "records/main_window.h"

#include "core/language.h"
#include "core/program_state.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using quelvo::core::TipoEquipo;
using quelvo::records::FrmFichas;
using quelvo::test::BaseDatosPrueba;

namespace {

// Builds a record from the fixture's defaults, replacing address, model, connection, port and
// setting index. Other fields, such as client "Cliente" and line names L1 to L3, keep the defaults
// the expectations rely on.
TipoEquipo ficha(const QString& descripcion, const QString& direccion, int modelo, int conexion, int puerto,
                 int setPort = 0)
{
    TipoEquipo e = BaseDatosPrueba::equipo(descripcion);
    e.Direccion = direccion;
    e.Modelo = modelo;
    e.Conexion = conexion;
    e.Puerto = puerto;
    e.SetPort = setPort;
    return e;
}

// Writes an 8x8 JPEG of one colour. The ASSERT inside this void helper ends only the helper,
// though the test is still marked failed.
void guardarImagen(const QString& ruta, QColor color)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(ruta, "JPG"));
}

// Fixture: each test points the pictures folder at its own temporary directory, so only pictures
// the test writes exist. It also clears the modem and manufacturer flags, since the program state
// is shared between tests.
class FrmFichasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        ASSERT_TRUE(imagenes.isValid());
        // The trailing slash matters because picture paths are the folder followed by a name such
        // as "05.jpg".
        quelvo::core::programa().RutaImagenes = imagenes.path() + "/";
        quelvo::core::programa().ModemConectado = false;
        quelvo::core::programa().ModoFabricante = false;
    }
    void TearDown() override
    {
        ventana.reset();
        quelvo::core::programa().ModemConectado = false;
    }
    // Adds the records, loads the lists and builds the window.
    void abrir(const std::vector<std::pair<qint64, TipoEquipo>>& fichas)
    {
        // Records are added under explicit ids before the store is loaded. anadirEquipo must
        // return the id given.
        for (const auto& [id, e] : fichas)
            ASSERT_EQ(bd.anadirEquipo(e, id), id) << bd.error().toStdString();
        QString error;
        ASSERT_TRUE(bd.abrirYCargar(base, &error)) << error.toStdString();
        ventana = std::make_unique<FrmFichas>(base);
        ventana->show();
        // Waiting until the window is exposed makes the item and header rects used by the click
        // helpers valid.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    // Texts of column c from top to bottom in the list's current order.
    QStringList columna(int c) const
    {
        QStringList t;
        for (int i = 0; i < ventana->ListView1->topLevelItemCount(); ++i)
            t << ventana->ListView1->topLevelItem(i)->text(c);
        return t;
    }
    // Ids in column 0 are padded (for example "9   "), so they are trimmed before comparing.
    // Returns null when no row has the id.
    QTreeWidgetItem* filaDe(qint64 id) const
    {
        for (int i = 0; i < ventana->ListView1->topLevelItemCount(); ++i)
            if (ventana->ListView1->topLevelItem(i)->text(0).trimmed() == QString::number(id))
                return ventana->ListView1->topLevelItem(i);
        return nullptr;
    }
    // The row is scrolled into view first so its visual rect lies inside the viewport. The click
    // then goes to the rect's centre, as a user's would.
    void clicFila(qint64 id)
    {
        QTreeWidgetItem* f = filaDe(id);
        ASSERT_NE(f, nullptr);
        ventana->ListView1->scrollToItem(f);
        const QRect r = ventana->ListView1->visualItemRect(f);
        QTest::mouseClick(ventana->ListView1->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Clicks the middle of section c, using the section's viewport position for x and half the
    // header height for y.
    void clicCabecera(int c)
    {
        QHeaderView* h = ventana->ListView1->header();
        const QPoint p(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }

    BaseDatosPrueba bd;
    QTemporaryDir imagenes;
    quelvo::core::BaseDatosEquipos base{QStringLiteral("main_window_test")};
    std::unique_ptr<FrmFichas> ventana;
};

// Columns 0 to 3 are hidden and column 4 is shown. Because ids sort as text in descending order,
// "9" comes before "10", and record 9 is the selected and shown record at start.
TEST_F(FrmFichasTest, ListShowsEveryRecordAndTheFirstRowIsSelectedAtStart)
{
    TipoEquipo gsm = ficha("Casa", "  7 ", 2, 3, 4, 2);
    gsm.Telefono = "600111222";
    gsm.IP = " 10.1.1.1 ";
    abrir({{10, ficha("Diez", "12", 1, 1, 3)}, {9, gsm}});
    ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(ventana->ListView1->isColumnHidden(c)) << c;
    EXPECT_FALSE(ventana->ListView1->isColumnHidden(4));

    // Ids sort as text, descending: "9" before "10".
    EXPECT_EQ(columna(0), QStringList({"9   ", "10  "}));
    QTreeWidgetItem* f = filaDe(9);
    // Columns 1 to 3 hold the model, connection and setting indexes as text, and setting 2 reads
    // "9600,O,8,1". Address and port are right-aligned in seven characters.
    const QStringList esperado = {"9   ",       "2",       "3",        "2",
                                  "Casa",       "Cliente", "Instalación", "      7",
                                  base.Modelos().at(2).Modelo.trimmed(), quelvo::records::TextosConexion().at(3).trimmed(),
                                  "      4",    "10.1.1.1", "9600,O,8,1", "600111222",
                                  "L1",         "L2",      "L3"};
    for (int c = 0; c < quelvo::records::kColumnasLista; ++c)
        EXPECT_EQ(f->text(c), esperado.at(c)) << "column " << c + 1;

    EXPECT_EQ(ventana->LblIdEquip->text(), "9   ");
    EXPECT_EQ(ventana->IdEquipoSeleccionado(), 9);
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Casa");
    EXPECT_EQ(ventana->TxtTELGSM->text(), "600111222");
    EXPECT_EQ(ventana->CboSetting->currentText(), "9600,O,8,1");
}

// A row click fills the display: the client is trimmed and address "123456789" is cut to its last
// seven characters. Model 5 shows the 3x1 frame with the three line names and its description from
// the store, and setting 1 reads "9600,E,8,1". Row 1, model 1, hides the frame again.
TEST_F(FrmFichasTest, ClickingARowFillsTheDisplay)
{
    TipoEquipo tres = ficha("Linea triple", "123456789", 5, 2, 502, 1);
    tres.IP = "192.168.1.50";
    tres.Cliente = "  Cli ";
    tres.Nombre = "Nave 2";
    tres.L1 = "Norte";
    tres.L2 = "Sur";
    tres.L3 = "Este";
    abrir({{1, ficha("Uno", "1", 1, 1, 3)}, {2, tres}});
    quelvo::test::ScriptedDialogs dialogos;
    clicFila(2);
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_EQ(ventana->LblIdEquip->text().trimmed(), "2");
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Linea triple");
    EXPECT_EQ(ventana->TxtFichaEquipoCliente->text(), "Cli");
    EXPECT_EQ(ventana->TxtFichaEquipoInstalacion->text(), "Nave 2");
    EXPECT_EQ(ventana->TxtFichaEquipoDireccion->text(), "3456789") << "cut to the list column's last 7 characters";
    EXPECT_EQ(ventana->CboFichaEquipoModelos->currentIndex(), 5);
    EXPECT_EQ(ventana->CboFichaEquipoConexion->currentIndex(), 2);
    EXPECT_EQ(ventana->CboSetting->currentIndex(), 1);
    EXPECT_EQ(ventana->TxtFichaEquipoPuerto->text(), "502");
    EXPECT_EQ(ventana->TxtFichaEquipoIp->text(), "192.168.1.50");
    EXPECT_FALSE(ventana->Fra3x1->isHidden());
    EXPECT_EQ(ventana->Lbl3x1[0]->text() + ventana->Lbl3x1[1]->text() + ventana->Lbl3x1[2]->text(), "NorteSurEste");
    EXPECT_EQ(ventana->LblFichaEquipoDescripcion->text(), base.Modelos().at(5).Descripcion.trimmed());

    // What the window serves as the selected equipment matches the display.
    const quelvo::core::EquipoMostrado e = ventana->EquipoSeleccionado();
    EXPECT_EQ(ventana->IdEquipoSeleccionado(), 2);
    EXPECT_EQ(e.Modelo, 5);
    EXPECT_EQ(e.Conexion, 2);
    EXPECT_EQ(e.Velopar, "9600,E,8,1");
    EXPECT_EQ(e.Lineas[2], "Este");

    clicFila(1);
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Uno");
    EXPECT_TRUE(ventana->Fra3x1->isHidden());
}

// Expected visibility for each connection kind: kinds 1 and 3 show settings, 2 and 4 show the IP,
// only 3 shows the phone, and 0 and 5 show no port. The record for kind k has id k+1.
TEST_F(FrmFichasTest, FieldsShownFollowTheConnectionKind)
{
    struct Caso {
        int kind;
        bool puerto, ip, ajustes, telefono;
    } casos[] = {
        {0, false, false, false, false}, {1, true, false, true, false}, {2, true, true, false, false},
        {3, true, false, true, true},    {4, true, true, false, false}, {5, false, false, false, false},
    };
    std::vector<std::pair<qint64, TipoEquipo>> fichas;
    for (const Caso& c : casos)
        fichas.push_back({c.kind + 1, ficha(QString("K%1").arg(c.kind), "1", 1, c.kind, 7)});
    abrir(fichas);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(ventana->MostrarFicha(QString::number(c.kind + 1)));
        EXPECT_EQ(!ventana->TxtFichaEquipoPuerto->isHidden(), c.puerto);
        // The port box is enabled relative to Frame1 exactly when it is shown.
        EXPECT_EQ(ventana->TxtFichaEquipoPuerto->isEnabledTo(ventana->Frame1), c.puerto);
        EXPECT_EQ(!ventana->Label1[5]->isHidden(), c.puerto);
        EXPECT_EQ(!ventana->TxtFichaEquipoIp->isHidden(), c.ip);
        EXPECT_EQ(!ventana->Label1[4]->isHidden(), c.ip);
        EXPECT_EQ(!ventana->CboSetting->isHidden(), c.ajustes);
        EXPECT_EQ(!ventana->TxtTELGSM->isHidden(), c.telefono);
        EXPECT_EQ(!ventana->Label1[7]->isHidden(), c.telefono);
        // The modem dialog's button follows the GSM kind.
        EXPECT_EQ(ventana->CmdFichaEquipo.at(9)->isEnabled(), c.kind == 3);
        // Hidden or not, the port and IMEI are in the boxes for the function windows.
        EXPECT_EQ(ventana->TxtFichaEquipoPuerto->text(), "7");
    }
}

// Model 99, connection 9 and setting 50 have no list entries. The combos fall back to index 0,
// list columns 8 and 12 stay empty and the 3x1 frame stays hidden.
TEST_F(FrmFichasTest, IndexesWithoutAnEntryShowTheFirstEntry)
{
    abrir({{1, ficha("Fuera", "1", 99, 9, 7, 50)}, {2, ficha("Cuatro", "1", 4, 1, 7)}});
    ASSERT_TRUE(ventana->MostrarFicha("1"));
    EXPECT_EQ(ventana->CboFichaEquipoModelos->currentIndex(), 0);
    EXPECT_EQ(ventana->CboFichaEquipoConexion->currentIndex(), 0);
    EXPECT_EQ(ventana->CboSetting->currentIndex(), 0);
    EXPECT_TRUE(ventana->Fra3x1->isHidden());
    EXPECT_EQ(filaDe(1)->text(8), "") << "no model name for an index without an entry";
    EXPECT_EQ(filaDe(1)->text(12), "");
    ASSERT_TRUE(ventana->MostrarFicha("2"));
    EXPECT_FALSE(ventana->Fra3x1->isHidden()) << "model 4 is a 3x1 meter";
}

// Ids "77", "" and "0" make MostrarFicha return false and leave record 2 on display.
TEST_F(FrmFichasTest, UnknownIdChangesNothing)
{
    abrir({{1, ficha("Uno", "1", 1, 1, 3)}, {2, ficha("Dos", "2", 4, 2, 4)}});
    ASSERT_TRUE(ventana->MostrarFicha("2"));
    EXPECT_FALSE(ventana->MostrarFicha("77"));
    EXPECT_FALSE(ventana->MostrarFicha(""));
    EXPECT_FALSE(ventana->MostrarFicha("0")) << "the id of a failed store selects nothing";
    EXPECT_EQ(ventana->LblIdEquip->text(), "2");
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Dos");
    EXPECT_FALSE(ventana->Fra3x1->isHidden());
}

// A new column sorts descending first, then each click toggles. "Gamma", "Beta", "alfa" shows the
// text order ignores case. Right-aligned addresses sort by value because spaces come before
// digits: "    100" > "     12" > "      5".
TEST_F(FrmFichasTest, HeaderClicksToggleTheSortAndRefillsKeepIt)
{
    abrir({{1, ficha("Beta", "100", 1, 1, 3)}, {2, ficha("alfa", "5", 1, 1, 3)}, {3, ficha("Gamma", "12", 1, 1, 3)}});
    clicCabecera(4);
    EXPECT_EQ(columna(4), QStringList({"Gamma", "Beta", "alfa"})) << "a new column sorts descending";
    clicCabecera(4);
    EXPECT_EQ(columna(4), QStringList({"alfa", "Beta", "Gamma"}));
    clicCabecera(4);
    EXPECT_EQ(columna(4), QStringList({"Gamma", "Beta", "alfa"}));
    clicCabecera(7);
    EXPECT_EQ(columna(7), QStringList({"    100", "     12", "      5"})) << "right-aligned addresses sort by value";
    clicCabecera(7);
    EXPECT_EQ(ventana->ColumnaOrden(), 7);
    EXPECT_EQ(ventana->OrdenLista(), Qt::AscendingOrder);

    // The stored record is expected to take id 4, which the reload shows. The refill keeps column
    // 7 ascending.
    ASSERT_GT(base.GuardarEquipo(ficha("Delta", "50", 1, 1, 3)).id, 0);
    ventana->RecargarYMostrar("4");
    EXPECT_EQ(columna(7), QStringList({"      5", "     12", "     50", "    100"}));
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Delta");
}

// Model 5 uses its own "05.jpg". Model 1 has neither its own picture nor "00.jpg", so the path is
// empty. Once "00.jpg" exists, model 7 falls back to it. A corrupt "01.jpg" shows nothing even
// though "00.jpg" now exists.
TEST_F(FrmFichasTest, ModelPicturesFallBackToTheCommonOneThenToNone)
{
    const QString carpeta = imagenes.path() + "/";
    guardarImagen(carpeta + "05.jpg", Qt::red);
    abrir({{1, ficha("Cinco", "1", 5, 1, 3)}, {2, ficha("Uno", "1", 1, 1, 3)}, {3, ficha("Siete", "1", 7, 1, 3)}});
    ASSERT_TRUE(ventana->MostrarFicha("1"));
    EXPECT_EQ(ventana->RutaImagenMostrada(), carpeta + "05.jpg");
    EXPECT_FALSE(ventana->PicFichaEquipoImagen->pixmap().isNull());
    ASSERT_TRUE(ventana->MostrarFicha("2"));
    EXPECT_EQ(ventana->RutaImagenMostrada(), "") << "no 01.jpg and no 00.jpg";
    EXPECT_TRUE(ventana->PicFichaEquipoImagen->pixmap().isNull());

    guardarImagen(carpeta + "00.jpg", Qt::blue);
    ASSERT_TRUE(ventana->MostrarFicha("3"));
    EXPECT_EQ(ventana->RutaImagenMostrada(), carpeta + "00.jpg");

    QFile roto(carpeta + "01.jpg");
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    roto.write("not a picture");
    roto.close();
    ASSERT_TRUE(ventana->MostrarFicha("2"));
    EXPECT_EQ(ventana->RutaImagenMostrada(), "") << "a file that is no picture shows none";
    EXPECT_TRUE(ventana->PicFichaEquipoImagen->pixmap().isNull());
}

// Pictures 00 to 07 are delivered. RutaImagenModelo gives a two-digit name, for example model 3
// gives "03.jpg", and model 8 falls back to "00.jpg".
TEST_F(FrmFichasTest, DeliveredPicturesExistForEveryModel)
{
    const QString carpeta = quelvo::test::CarpetaFuentes() + "/data/server/images/";
    for (int m = 0; m <= 7; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(quelvo::records::RutaImagenModelo(carpeta, m), carpeta + QString("%1.jpg").arg(m, 2, 10, QChar('0')));
        EXPECT_FALSE(QImage(carpeta + QString("%1.jpg").arg(m, 2, 10, QChar('0'))).isNull());
    }
    EXPECT_EQ(quelvo::records::RutaImagenModelo(carpeta, 8), carpeta + "00.jpg");
}

// During the modem call, a row click raises a critical box and record 1 stays shown, and close()
// returns false. After the call ends, the refused row shows on a click. The list is in descending
// order, so Down from record 2 reaches record 1.
TEST_F(FrmFichasTest, WhileAModemCallIsUpTheSelectionAndClosingAreRefused)
{
    abrir({{1, ficha("Uno", "1", 1, 3, 3)}, {2, ficha("Dos", "2", 2, 1, 4)}});
    ASSERT_TRUE(ventana->MostrarFicha("1"));
    quelvo::core::programa().ModemConectado = true;
    quelvo::test::ScriptedDialogs dialogos;
    clicFila(2);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, "EL MODEM ESTA CONECTADO\r\nDesconecte el modem antes de cambiar de equipo");
    EXPECT_EQ(dialogos.messages[0].icon, quelvo::platform::BoxIcon::Critical);
    EXPECT_EQ(ventana->LblIdEquip->text(), "1");
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Uno");

    ventana->show();
    EXPECT_FALSE(ventana->close());
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[1].text, "EL MODEM ESTA CONECTADO\r\nDesconecte el modem antes de cerrar la aplicación");
    EXPECT_TRUE(ventana->isVisible());
    ventana->hide();

    quelvo::core::programa().ModemConectado = false;
    // The row refused during the call is still the list's marked row: clicking it
    // once the call is down shows it.
    clicFila(2);
    EXPECT_EQ(ventana->LblIdEquip->text().trimmed(), "2");
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Dos");
    clicFila(1);
    clicFila(2);
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Dos");
    EXPECT_EQ(dialogos.messages.size(), 2u);

    // Moving through the list with the keyboard shows each row reached.
    ventana->ListView1->setFocus();
    const QString antes = ventana->LblIdEquip->text().trimmed();
    QTest::keyClick(ventana->ListView1, antes == "2" ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(ventana->LblIdEquip->text().trimmed(), antes == "2" ? "1" : "2");
    EXPECT_EQ(dialogos.messages.size(), 2u);
}

// The shown record's boxes are enabled and read-only, so typing "77" and Backspace leaves each
// text unchanged. The combos are enabled but ignore keys, clicks and the wheel, and open no popup.
TEST_F(FrmFichasTest, SelectedRecordReadsAtFullContrastAndTakesNothing)
{
    TipoEquipo gsm = ficha("Uno", "1", 2, 3, 4, 1);
    gsm.Telefono = "600111222";
    abrir({{1, gsm}});
    ASSERT_TRUE(ventana->MostrarFicha("1"));
    // Enabled controls draw with the normal colours; read-only boxes keep the text.
    EXPECT_TRUE(ventana->Frame1->isEnabled());
    const std::pair<const char*, QLineEdit*> cajas[] = {
        {"description", ventana->TxtFichaEquipoDescripcion}, {"client", ventana->TxtFichaEquipoCliente},
        {"installation", ventana->TxtFichaEquipoInstalacion}, {"address", ventana->TxtFichaEquipoDireccion},
        {"port", ventana->TxtFichaEquipoPuerto},               {"phone", ventana->TxtTELGSM},
    };
    for (const auto& [nombre, caja] : cajas) {
        SCOPED_TRACE(nombre);
        EXPECT_FALSE(caja->isHidden());
        EXPECT_TRUE(caja->isEnabled());
        EXPECT_TRUE(caja->isReadOnly());
        const QString antes = caja->text();
        caja->setFocus();
        QTest::keyClicks(caja, "77");
        QTest::keyClick(caja, Qt::Key_Backspace);
        EXPECT_EQ(caja->text(), antes);
    }
    EXPECT_TRUE(ventana->TxtFichaEquipoIp->isReadOnly());

    // The lists choose nothing: no key, click or wheel turn changes the entry.
    for (QComboBox* lista : {ventana->CboFichaEquipoModelos, ventana->CboFichaEquipoConexion, ventana->CboSetting}) {
        SCOPED_TRACE(lista->currentText().toStdString());
        EXPECT_TRUE(lista->isEnabled());
        const int antes = lista->currentIndex();
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Up);
        QTest::mouseClick(lista, Qt::LeftButton);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no list opens";
        // One wheel notch downward (angle delta -120) sent to the combo.
        QWheelEvent rueda(QPointF(5, 5), lista->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(lista, &rueda);
        EXPECT_EQ(lista->currentIndex(), antes);
    }
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Uno");
}

// With no records the design-time texts stay: id "-", the default description, port and IP, and
// setting "9600,N,8,1". The combos hold models+1, six kinds and speeds+1 entries. Buttons 1 to 6
// and 99 are disabled, and button 7 is hidden.
TEST_F(FrmFichasTest, EmptyTableKeepsTheDesignDisplayAndDisablesRecordButtons)
{
    abrir({});
    EXPECT_EQ(ventana->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(ventana->LblIdEquip->text(), "-");
    EXPECT_EQ(ventana->TxtFichaEquipoDescripcion->text(), "Descripción del módulo");
    EXPECT_EQ(ventana->TxtFichaEquipoPuerto->text(), "1");
    EXPECT_EQ(ventana->TxtFichaEquipoIp->text(), "192.168.0.1");
    EXPECT_EQ(ventana->CboFichaEquipoModelos->currentIndex(), 0);
    EXPECT_EQ(ventana->CboFichaEquipoModelos->count(), base.NumModelos() + 1);
    EXPECT_EQ(ventana->CboFichaEquipoConexion->count(), 6);
    EXPECT_EQ(ventana->CboSetting->count(), base.NumVelocidades() + 1);
    EXPECT_EQ(ventana->CboSetting->currentText(), "9600,N,8,1");
    EXPECT_TRUE(ventana->TxtFichaEquipoPuerto->isHidden()) << "kind 0 shows no port";
    for (int i : {1, 2, 3, 4, 5, 6, 99})
        EXPECT_FALSE(ventana->CmdFichaEquipo.at(i)->isEnabled()) << i;
    EXPECT_TRUE(ventana->CmdFichaEquipo.at(7)->isHidden()) << "factory button outside manufacturer mode";
    EXPECT_FALSE(ventana->CmdFichaEquipo.at(11)->isHidden()) << "automatic reading needs no record";
    EXPECT_TRUE(ventana->CmdFichaEquipo.at(11)->isEnabled());
}

// Button 7 is shown when manufacturer mode is on at creation. Double-clicks on the list label or
// the picture call MostrarTraza only while the mode is on, since the mode is read at each
// double-click, but the button stays shown.
TEST_F(FrmFichasTest, ManufacturerModeShowsTheFactoryButtonAndOpensTheTraceByDoubleClick)
{
    quelvo::core::programa().ModoFabricante = true;
    abrir({{1, ficha("Uno", "1", 1, 1, 3)}});
    EXPECT_FALSE(ventana->CmdFichaEquipo.at(7)->isHidden());
    int trazas = 0;
    ventana->MostrarTraza = [&trazas] { ++trazas; };
    QTest::mouseDClick(ventana->LblLisEquip, Qt::LeftButton);
    QTest::mouseDClick(ventana->PicFichaEquipoImagen, Qt::LeftButton);
    EXPECT_EQ(trazas, 2);
    quelvo::core::programa().ModoFabricante = false;
    QTest::mouseDClick(ventana->LblLisEquip, Qt::LeftButton);
    EXPECT_EQ(trazas, 2);
    EXPECT_FALSE(ventana->CmdFichaEquipo.at(7)->isHidden()) << "visibility is decided once, at creation";
}

// AlineadoDerecha7 trims, then right-aligns in seven characters and keeps the last seven of longer
// texts: " 12 " gives "     12", "123456789" gives "3456789", and "" gives seven spaces.
TEST(FilaEquipo, RightAlignsAddressAndPortInSevenCharacters)
{
    const std::pair<QString, QString> casos[] = {
        {"5", "      5"}, {" 12 ", "     12"}, {"1234567", "1234567"}, {"123456789", "3456789"}, {"", "       "},
    };
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(quelvo::records::AlineadoDerecha7(texto), esperado);
    }
}

}  // namespace
