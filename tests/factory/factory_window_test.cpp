// The factory window: its start from section PRODUCCION, the check before a run,
// the model check, closing, the day-table editor's hand-over and the factory
// settings file through its buttons.
#include "factory_window_fixture.h"

#include "config/day_tables_dialog.h"
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "support/planted_entries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::test;
using factory::FrmFabrica;

namespace {

// The break between the lines of one box text.
const QString kFin = QStringLiteral("\r\n");

// Reads a key of section PRODUCCION from the settings file the fixture gives the program.
QString Ini(const char* clave)
{
    return core::LeerIni(QStringLiteral("PRODUCCION"), QLatin1String(clave));
}

// Writes a key of section PRODUCCION into the same settings file.
void PonerIni(const char* clave, const QString& valor)
{
    core::EscribirIni(QStringLiteral("PRODUCCION"), QLatin1String(clave), valor);
}

// Uses the fixture as it is; the window opens only when a test calls abrir.
class Fabrica : public VentanaFabricaFixture {};

}  // namespace

TEST_F(Fabrica, FirstStartShowsItsDefaultsAndAReadAsksForTheModel)
{
    FrmFabrica& v = abrir();
    // A space, then text 90.
    EXPECT_EQ(v.windowTitle(), " T090");
    // VEL1 and VEL2 of 0 both select the first speed.
    EXPECT_EQ(v.CboSetting->currentText(), "9600,n,8,1");
    EXPECT_EQ(v.CboSetting2->currentText(), "9600,n,8,1");
    EXPECT_EQ(v.CboFichaEquipoModelos->currentIndex(), 0);
    // The dash entry comes first, then one entry per model in kModelos from the fixture's link:
    // the dash and seven models.
    EXPECT_EQ(v.CboFichaEquipoModelos->count(), 8);
    // With no section, the address and the port both start at "2".
    EXPECT_EQ(v.Txt[1]->text(), "2");
    EXPECT_EQ(v.TxtFichaEquipoPuerto->text(), "2");
    EXPECT_EQ(v.LstTipoCurva->currentText(), "No Definido");
    for (int i = 0; i < factory::kGruposLectura; ++i)
        EXPECT_EQ(v.ChkkLectura[static_cast<size_t>(i)]->isChecked(), i < 4) << i;
    for (QCheckBox* c : v.Check1)
        EXPECT_FALSE(c->isChecked());
    // No password is proposed, not even in a tooltip.
    EXPECT_TRUE(v.TxtNuevoPassword->text().isEmpty());
    EXPECT_TRUE(v.TxtNuevoPassword->toolTip().isEmpty());

    // With the dash model, the check refuses the read before anything is sent. It shows a box with
    // no icon whose text starts with "Error ".
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, "Error " + kFin + T(13) + kFin);
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::None);
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_TRUE(v.Picture1->isEnabled()) << "the areas come back after the check";
}

TEST_F(Fabrica, OutOfRangeValuesOfProduccionTakeTheirStartValues)
{
    // VEL1 7 takes 2, as in the settings test, while VEL2 1 is kept; model 9, address 248 and port
    // 16 take their start values.
    PonerIni("VEL1", "7");
    PonerIni("VEL2", "1");
    PonerIni("MODELO", "9");
    PonerIni("DIRECCION", "248");
    PonerIni("PUERTO", "16");
    FrmFabrica& v = abrir();
    EXPECT_EQ(v.CboSetting->currentIndex(), 2);
    EXPECT_EQ(v.CboSetting2->currentIndex(), 1);
    EXPECT_EQ(v.CboFichaEquipoModelos->currentIndex(), 0);
    EXPECT_EQ(v.Txt[1]->text(), "2");
    EXPECT_EQ(v.TxtFichaEquipoPuerto->text(), "2");
}

TEST_F(Fabrica, ClosingWritesTheFieldsAsTypedAndShowsTheMainWindow)
{
    // Model 3 is within range, so the start keeps it.
    PonerIni("MODELO", "3");
    FrmFabrica& v = abrir();
    EXPECT_EQ(v.CboFichaEquipoModelos->currentIndex(), 3);
    // Out-of-range texts, which closing writes unchanged.
    v.Txt[1]->setText("999");
    v.TxtFichaEquipoPuerto->setText("16");
    v.CboSetting->setCurrentIndex(1);
    v.CboSetting2->setCurrentIndex(2);
    v.close();
    // The window deletes itself on close. The deferred delete must run before the QPointer reads
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull()) << "the window is unloaded when it closes";
    EXPECT_EQ(principalMostrado, 1);
    EXPECT_EQ(Ini("VEL1"), "1");
    EXPECT_EQ(Ini("VEL2"), "2");
    EXPECT_EQ(Ini("MODELO"), "3");
    EXPECT_EQ(Ini("DIRECCION"), "999");
    EXPECT_EQ(Ini("PUERTO"), "16");

    // The next start corrects what was out of range.
    FrmFabrica& otra = abrir();
    EXPECT_EQ(otra.Txt[1]->text(), "2");
    EXPECT_EQ(otra.TxtFichaEquipoPuerto->text(), "2");
    EXPECT_EQ(otra.CboSetting->currentIndex(), 1);
}

TEST_F(Fabrica, ClosingTellsWhenTheSettingsFileCannotBeWritten)
{
    FrmFabrica& v = abrir();
    // The settings file's path is a folder: no user, root included, can replace it.
    const QString ini = core::programa().FicheroIni;
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkpath(ini));
    v.Txt[1]->setText("5");
    v.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull()) << "the window closes all the same";
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
    // The notice, the file and the system's reason.
    const QStringList lineas = dialogos.messages[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 3) << dialogos.messages[0].text.toStdString();
    EXPECT_EQ(lineas[0], T(586));
    EXPECT_EQ(lineas[1], ini);
    EXPECT_FALSE(lineas[2].trimmed().isEmpty());
    // The main window is shown even though the write failed.
    EXPECT_EQ(principalMostrado, 1);
}

TEST_F(Fabrica, TheMeterWithoutLoadCurveHidesTheCurveFieldsAndUnticksTheirBoxes)
{
    FrmFabrica& v = abrir();
    // The two curve write boxes, ticked before a model is picked.
    QCheckBox* borrado = v.Check1[static_cast<size_t>(factory::GrupoEscritura::BorradoCurva)];
    QCheckBox* capacidad = v.Check1[static_cast<size_t>(factory::GrupoEscritura::CapacidadCurva)];
    borrado->setChecked(true);
    capacidad->setChecked(true);
    // conectar runs the model combo's click handler, which is where the curve fields are hidden or
    // shown.
    conectar(core::Modelo::TresPorUno8422);
    EXPECT_TRUE(v.LstTipoCurva->isHidden());
    EXPECT_TRUE(v.LblC[13]->isHidden());
    EXPECT_FALSE(borrado->isChecked());
    EXPECT_FALSE(borrado->isEnabled());
    EXPECT_FALSE(capacidad->isChecked());
    EXPECT_FALSE(capacidad->isEnabled());
    // Another model enables the boxes again but does not tick them.
    conectar(core::Modelo::TresPorUno8421);
    EXPECT_FALSE(v.LstTipoCurva->isHidden());
    EXPECT_TRUE(borrado->isEnabled());
    EXPECT_FALSE(borrado->isChecked()) << "choosing another model leaves them unticked";
    EXPECT_TRUE(capacidad->isEnabled());
}

TEST_F(Fabrica, TheCheckNamesEveryFieldAndTheCurvePeriodOnlyWhenProgramming)
{
    FrmFabrica& v = abrir();
    // Address 0, port 17 and the dash model give three faults in both runs.
    v.Txt[1]->setText("0");
    v.TxtFichaEquipoPuerto->setText("17");
    v.Check1[static_cast<size_t>(factory::GrupoEscritura::BorradoCurva)]->setChecked(true);
    // Programming adds text 642 for the curve clear ticked with no period; the read that follows
    // does not.
    v.CmdProgramarLeer[FrmFabrica::kBotonProgramar]->click();
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({"Error " + kFin + T(93) + kFin + T(94) + kFin + T(13) + kFin + T(642) + kFin,
                                             "Error " + kFin + T(93) + kFin + T(94) + kFin + T(13) + kFin}));
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(Fabrica, AnotherModelStopsTheRunAfterTheModelCheck)
{
    FrmFabrica& v = abrir();
    // The fixture's meter answers as Trifasico8423, so picking Monofasico7315 fails the model
    // check after its one request.
    conectar(core::Modelo::Monofasico7315);
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({T(432)}));
    EXPECT_EQ(meter.requestCount(), 1);
    // The index of the model actually read is kept even though the run is refused.
    EXPECT_EQ(v.IndiceModeloLeido, core::IndiceModelo(core::Modelo::Trifasico8423));

    // A code outside the model table is another model too.
    meter.setRegister(core::kRegistroModelo, 953);
    dialogos.messages.clear();
    v.CmdProgramarLeer[FrmFabrica::kBotonProgramar]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({T(432)}));
    EXPECT_EQ(meter.requestCount(), 2);
    EXPECT_EQ(v.IndiceModeloLeido, 0);
}

TEST_F(Fabrica, AModelCheckThatFailsShowsTheRunnersBoxAndNothingMore)
{
    FrmFabrica& v = abrir();
    conectar(core::Modelo::Trifasico8423);
    // The meter answers the model check with an exception code. The box shown is the request
    // runner's, starting with text 65.
    meter.pushFault(Fault::exceptionCode(2));
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(T(65) + kFin));
    EXPECT_EQ(meter.requestCount(), 1);
}

TEST_F(Fabrica, ClosingDuringARunIsRefusedThenTheWindowClosesWhenTheRunEnds)
{
    FrmFabrica& v = abrir();
    conectar(core::Modelo::Trifasico8423);
    bool visibleTrasCerrar = false;
    bool pararPuesto = false;
    // Closed while the model check is out.
    QObject::connect(&meter, &SimulatedMeter::requestReceived, &v, [&] {
        v.close();
        visibleTrasCerrar = v.isVisible();
        // The refused close sets the stop flag, so the run ends after this row.
        pararPuesto = v.CancelarEnvio;
    });
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_TRUE(visibleTrasCerrar) << "the close is refused while the run holds the line";
    EXPECT_TRUE(pararPuesto);
    // The close that was refused is carried out once the run ends; the deferred delete then frees
    // the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull()) << "the window closes once the run has ended";
    EXPECT_EQ(principalMostrado, 1);
    // Only the model check went out: the stop ended the run before any read row.
    EXPECT_EQ(meter.requestCount(), 1);
    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join("|").toStdString();
}

TEST_F(Fabrica, EscapeWhileIdleOnlySetsTheStopFlagThatTheNextRunClears)
{
    FrmFabrica& v = abrir();
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // Escape with no run leaves the window open.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.CancelarEnvio) << "the flag is set, but only a run reads it";
    conectar(core::Modelo::Monofasico7315);
    // Monofasico7315 fails the model check. One request shows that the run started, instead of
    // stopping at once on the old flag.
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_EQ(meter.requestCount(), 1) << "a run clears the flag when it starts";
}

TEST_F(Fabrica, DoubleClickOnTheConnectionPanelShowsTheTraceInManufacturerModeOnly)
{
    FrmFabrica& v = abrir();
    // Frame1[0] is the connection panel; Frame1[2] is not, and a double-click on it shows nothing.
    QTest::mouseDClick(v.Frame1[0], Qt::LeftButton);
    EXPECT_EQ(trazas, 1);
    QTest::mouseDClick(v.Frame1[2], Qt::LeftButton);
    EXPECT_EQ(trazas, 1);
    // Manufacturer mode is read at each click through the link's modoFabricante, so turning it off
    // here takes effect at once.
    core::programa().ModoFabricante = false;
    QTest::mouseDClick(v.Frame1[0], Qt::LeftButton);
    EXPECT_EQ(trazas, 1);
}

TEST_F(Fabrica, TheDayTableEditorFillsTheSharedTablesAndTheTwoTableLists)
{
    // Tables set before opening are summarised by the panel at start.
    tablas[0] = {"00:00 - T3", "08:00 - T1"};
    tablas[1] = {"00:00 - T4"};
    FrmFabrica& v = abrir();
    EXPECT_EQ(v.PanelTablas().LblTablas[0]->text(), "00:00-T3, 08:00-T1") << "summaries of earlier tables at start";
    config::FrmTablasDias& editor = v.TablasDias();
    // The editor's actions are queued so that they run inside the event loop the panel's button
    // opens, once the editor is up; Cmd[3] then ends the edit.
    QTimer::singleShot(0, &editor, [&editor] {
        editor.IgualarTablasLV();
        editor.Cmd[3]->click();
    });
    v.PanelTablas().CmdTonto3->click();
    // Table 6, its summary and the panel's two lists are filled once the editor returns.
    EXPECT_EQ(tablas[6][1], "08:00 - T1");
    EXPECT_EQ(v.PanelTablas().LblTablas[6]->text(), "00:00-T3, 08:00-T1");
    EXPECT_EQ(v.PanelTablas().Listas()[0], QStringList({"00:00 - T3", "08:00 - T1"}));
    EXPECT_EQ(v.PanelTablas().Listas()[1], QStringList({"00:00 - T4"}));
}

TEST_F(Fabrica, TheWholeFileIsSavedAndLoadedThroughTheWindowsButtons)
{
    FrmFabrica& v = abrir();
    conectar(core::Modelo::Trifasico8423);
    v.PanelTablas().PonerListas({"00:00 - T3", "08:00 - T1"}, {"22:00 - T2"});
    // The year the automatic change dates ask for.
    dialogos.promptAnswers = {QStringLiteral("2025")};
    v.PanelCambios().LstCambiosFechaAutomatico();
    const QStringList catalogo = v.PanelDisplay().Catalogo();
    ASSERT_GE(catalogo.size(), 2);
    // Two catalogue pages in reverse order, to see that the order is saved too.
    v.PanelDisplay().PonerProgramadas({catalogo[1], catalogo[0]});
    const factory::ListasFabrica antes = v.Listas();

    const QString ruta = dir.filePath("fabrica.ini");
    dialogos.filePaths = {ruta};
    // The file dialog is asked for a path in save mode, and text 82 is the last box.
    v.CmdFabrica[FrmFabrica::kBotonGrabarFichero]->click();
    ASSERT_EQ(dialogos.files.size(), 1u);
    EXPECT_EQ(dialogos.files[0].mode, platform::FileDialogMode::Save);
    EXPECT_EQ(dialogos.texts().last(), T(82));

    // Every list is emptied before loading, so that what comes back comes from the file.
    v.PanelTablas().VaciarListas();
    v.PanelCambios().CmdFechasCambio[factory::PanelCambiosFabrica::kVaciar]->click();
    v.PanelDisplay().CmdDisplay[factory::PanelDisplayFabrica::kVaciar]->click();
    dialogos.filePaths = {ruta};
    v.CmdFabrica[FrmFabrica::kBotonCargarFichero]->click();
    EXPECT_EQ(dialogos.texts().last(), T(79));
    const factory::ListasFabrica despues = v.Listas();
    EXPECT_EQ(despues.LstTou, antes.LstTou);
    EXPECT_EQ(despues.LstCambiosFecha, antes.LstCambiosFecha);
    EXPECT_EQ(despues.LstDisplayProgramados, antes.LstDisplayProgramados);

    // A panel's own save asks before replacing the file and keeps its part alone.
    dialogos.filePaths = {ruta};
    dialogos.messages.clear();
    // The file already exists, so the panel asks first (text 80, Yes by default), then shows a
    // second box.
    v.PanelCambios().CmdFechasCambio[factory::PanelCambiosFabrica::kGrabar]->click();
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, T(80));
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, platform::BoxAnswer::Yes);
    // The file now holds only the change dates; the tables section saved before is gone.
    EXPECT_EQ(core::LeerIniFichero("TABLA0", "R0", ruta), "");
    EXPECT_EQ(core::LeerIniFichero("CAMBIOS_F", "R00", ruta), antes.LstCambiosFecha[0]);

    // Refusing the question writes nothing.
    dialogos.filePaths = {ruta};
    // No to the replace question leaves the file as it was, with no table section.
    dialogos.answers = {platform::BoxAnswer::No};
    dialogos.messages.clear();
    v.PanelTablas().CmdDiscriminaHorariaLeeGraba[1]->click();
    EXPECT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(core::LeerIniFichero("TABLA0", "R0", ruta), "");
}

// A catalogue file that cannot be read (a pipe another user of the group's
// folder put at its name) leaves the page list of every model empty: the window
// tells it once, naming the file and why, not again at each model picked.
TEST_F(Fabrica, ACatalogueThatCannotBeReadIsToldOnceInTheWindow)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // The test needs a folder shared with a group; where none can be had, it is skipped with the
    // reason.
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(HacerCarpetaDelGrupo(carpeta.path()));
    const QString catalogo = carpeta.filePath(QStringLiteral("DISPLAY01.TXT"));
    // A named pipe at the catalogue's path: it exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(catalogo).constData(), 0666), 0);
    factory::EnlaceFabrica e = enlace();
    e.ficheroCatalogo = [catalogo] { return catalogo; };
    ventana = new FrmFabrica(std::move(e));
    ventana->show();
    // Picking a model three times, with the first again at the end, finds the list empty each
    // time.
    for (core::Modelo m : {core::Modelo::Trifasico8423, core::Modelo::Monofasico7315, core::Modelo::Trifasico8423}) {
        conectar(m);
        EXPECT_TRUE(ventana->PanelDisplay().Catalogo().isEmpty());
    }
    // A single box for all three picks.
    ASSERT_EQ(dialogos.messages.size(), 1u) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(dialogos.messages[0].text, T(688) + QStringLiteral("\r\n") + catalogo + QStringLiteral(": not a regular file"));
}

TEST_F(Fabrica, FileAndStopButtonsShowPictures)
{
    FrmFabrica& v = abrir();
    // Each of the file and stop buttons has an icon that draws at 16x16 and a tooltip.
    for (int i : {FrmFabrica::kBotonCargarFichero, FrmFabrica::kBotonGrabarFichero, FrmFabrica::kBotonParar}) {
        SCOPED_TRACE(i);
        QPushButton* b = v.CmdFabrica[static_cast<size_t>(i)];
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->icon().pixmap(16, 16).isNull());
        EXPECT_FALSE(b->toolTip().trimmed().isEmpty());
    }
    // Load and save have different pictures.
    EXPECT_NE(v.CmdFabrica[FrmFabrica::kBotonCargarFichero]->icon().cacheKey(),
              v.CmdFabrica[FrmFabrica::kBotonGrabarFichero]->icon().cacheKey());
    // No button of the window or its panels is blank, but the captionless bars
    // and the panel's idle picture button.
    const QStringList sinNada = {QStringLiteral("CmdTonto_0"), QStringLiteral("CmdTonto_1"), QStringLiteral("CmdTonto_2")};
    // Every other button of the window and its panels, found by type, has a caption or an icon.
    for (QPushButton* b : v.findChildren<QPushButton*>()) {
        if (sinNada.contains(b->objectName()))
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(!b->text().trimmed().isEmpty() || !b->icon().isNull());
    }
}
