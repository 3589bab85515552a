// The automatic-reading window: its loading (clients, tree, time, texts), ticks
// through the tree's own check boxes, the refused arming with its message, the
// log-size question, a whole run started by the switch and the waiting tick, a
// stop while waiting, the refused close, the trace offered in manufacturer
// mode only, and the opening from the main window's button.
#include "auto_window_fixture.h"

#include "app/program_hooks.h"
#include "core/language.h"
#include "core/program_state.h"
#include "records/main_window.h"
#include "run_fixture.h"
#include "simulated_meter.h"
#include "support/language_files.h"
#include "support/scripted_dialogs.h"
#include "support/time_zone.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using namespace quelvo::autoread;
using core::Modelo;
using core::TipoConexion;

namespace {

class VentanaAutomatica : public test::VentanaAutomaticaFixture {
protected:
    // Walks the tree widget in pre-order with QTreeWidgetItemIterator and writes one character per
    // item, 'x' for checked and '.' otherwise. The string therefore follows the tree's display
    // order: root, then each meter followed by its lines.
    QString Marcas() const
    {
        QString s;
        QTreeWidgetItemIterator it(ventana->tvwContinent);
        for (; *it; ++it)
            s += (*it)->checkState(0) == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    }
};

TEST_F(VentanaAutomatica, LoadsClientsTreeTimeAndTexts)
{
    // A 3x1 meter for the client "Ana". Its tree has five items: the root, the meter and its three
    // lines.
    Anadir(QStringLiteral("B3x1"), TipoConexion::Serie, 7, QString(), Modelo::TresPorUno8421, 1, {},
           QStringLiteral("Ana"));
    // A second record under the fixture's default client, so the client list holds two entries.
    Anadir(QStringLiteral("Uno"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423);
    Abrir();

    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("T445"));
    EXPECT_EQ(ventana->TxtFecha->text(), QStringLiteral("15/01/2027 10:00"));
    EXPECT_EQ(ventana->TxtIntentos->text(), QStringLiteral("1"));
    // No tick has run yet, so the clock label still shows its all-zero placeholder.
    EXPECT_EQ(ventana->lblNow->text(), QStringLiteral("00/00/0000 00:00:00"));
    EXPECT_TRUE(ventana->chkAcumulados[0]->isChecked());
    EXPECT_EQ(ventana->chkAcumulados[5]->text(), QStringLiteral("T147"));
    EXPECT_TRUE(ventana->chkCurvas[0]->isEnabled());
    ASSERT_EQ(ventana->CmbListadoClientes->count(), 2);
    // The client list starts on "Ana", and the tree shown is Ana's.
    EXPECT_EQ(ventana->CmbListadoClientes->currentText(), QStringLiteral("Ana"));
    // Root and the 3x1 meter with its three lines.
    EXPECT_EQ(ventana->tvwContinent->topLevelItem(0)->text(0), QStringLiteral("Ana"));
    // No item is ticked after loading. The five characters are root, meter and three lines.
    EXPECT_EQ(Marcas(), QStringLiteral("....."));

    // A tick on a line through the tree's own check box ticks its meter and the root.
    QTreeWidgetItem* linea = ventana->tvwContinent->topLevelItem(0)->child(0)->child(1);
    // Ticking the second line through the widget spreads to its meter and the root. The other two
    // lines stay unticked, which gives "xx.x.".
    linea->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Marcas(), QStringLiteral("xx.x."));
    // Unticking the root clears every item under it.
    ventana->tvwContinent->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Marcas(), QStringLiteral("....."));

    // Choosing the other client loads its tree.
    ventana->CmbListadoClientes->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, because Qt emits that signal only for a user's
    // choice. It is emitted here by hand so the window reacts as it would to a real pick.
    emit ventana->CmbListadoClientes->activated(1);
    EXPECT_EQ(ventana->tvwContinent->topLevelItem(0)->text(0), test::kCliente);
    // The other client's tree has two nodes: the root and the single meter "Uno".
    EXPECT_EQ(ventana->Arbol().Cuenta(), 2);
}

TEST_F(VentanaAutomatica, RefusedArmingShowsTheLastFailingCheck)
{
    Anadir(QStringLiteral("Uno"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423);
    Abrir();
    // Nothing is ticked, so the configuration check fails and arming is refused.
    ventana->PicBoton->click();
    ASSERT_EQ(cajas.messages.size(), 1u);
    EXPECT_EQ(cajas.messages[0].text, QStringLiteral("T456"));
    EXPECT_EQ(cajas.messages[0].title, QStringLiteral("T445"));
    EXPECT_EQ(cajas.messages[0].icon, platform::BoxIcon::Critical);
    // The switch never armed: its tag stays empty, Picture2 stays enabled, the timer is not
    // started and no attempt count is written.
    EXPECT_EQ(ventana->Interruptor().Tag(), QString());
    EXPECT_TRUE(ventana->Picture2->isEnabled());
    EXPECT_FALSE(ventana->T_1.isActive());
    EXPECT_TRUE(intentos.isEmpty());
}

TEST_F(VentanaAutomatica, ALargeLogFileIsOfferedForDeletion)
{
    Anadir(QStringLiteral("Uno"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423);
    Abrir();
    const QString ruta = dir.filePath(QStringLiteral("QuelvoNet.log"));
    // Rewrites the log with exactly the given number of bytes. A failed ASSERT inside the lambda
    // ends only the lambda, not the test.
    const auto escribir = [&](qint64 bytes) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(QByteArray(bytes, 'x')), bytes);
    };
    // A log exactly at the limit raises no question. The only box is the refusal, which comes
    // because no node is ticked.
    escribir(kLimiteFicheroLog);
    EXPECT_FALSE(ventana->CONFIGURACIONCORRECTA());
    ASSERT_EQ(cajas.messages.size(), 1u);  // only the refusal

    // One byte over the limit brings the deletion question. The check still fails because nothing
    // is ticked, so the question and then the refusal make the count three.
    escribir(kLimiteFicheroLog + 1);
    cajas.answers.push_back(platform::BoxAnswer::No);
    EXPECT_FALSE(ventana->CONFIGURACIONCORRECTA());
    ASSERT_EQ(cajas.messages.size(), 3u);
    EXPECT_EQ(cajas.messages[1].text, QStringLiteral("T457\r\nT458"));
    EXPECT_EQ(cajas.messages[1].title, QStringLiteral("T459"));
    EXPECT_EQ(cajas.messages[1].defaultAnswer, platform::BoxAnswer::No);
    // Answering No keeps the file.
    EXPECT_TRUE(QFile::exists(ruta));

    cajas.answers.push_back(platform::BoxAnswer::Yes);
    EXPECT_FALSE(ventana->CONFIGURACIONCORRECTA());
    // Answering Yes deletes it, and the check is still refused for the empty tree.
    EXPECT_FALSE(QFile::exists(ruta));
}

TEST_F(VentanaAutomatica, TheSwitchArmsAndTheTickRunsTheReading)
{
    // The simulated meter listens locally. listenTcpRtu gives its port, which the record uses as
    // its TCP target.
    test::SimulatedMeter medidor(1, 8423);
    const qint64 id = Anadir(QStringLiteral("Uno"), TipoConexion::Tcp, medidor.listenTcpRtu(),
                             QStringLiteral("127.0.0.1"), Modelo::Trifasico8423);
    Abrir();
    // Ticking the root ticks every node, so the run covers the single meter.
    ventana->MarcarNodo(0, true);
    ventana->TxtIntentos->setText(QStringLiteral("3"));
    ventana->PicBoton->click();
    EXPECT_TRUE(cajas.messages.empty());
    // The attempts typed in the box are what gets stored when arming succeeds.
    EXPECT_EQ(intentos, QStringLiteral("3"));
    EXPECT_EQ(ventana->Interruptor().Tag(), QStringLiteral("ON"));
    // While armed, Picture2 is disabled and the T_1 timer drives the waiting ticks.
    EXPECT_FALSE(ventana->Picture2->isEnabled());
    EXPECT_TRUE(ventana->T_1.isActive());

    // The activation time is now: the first tick starts the run.
    ASSERT_TRUE(platform::waitFor([&] { return ventana->Interruptor().Tag() == QStringLiteral("OFF"); }, 20000));
    EXPECT_FALSE(ventana->T_1.isActive());
    EXPECT_TRUE(ventana->Picture2->isEnabled());
    EXPECT_FALSE(ventana->Lectura().EnMarcha);
    EXPECT_TRUE(ventana->txtLog->toPlainText().contains(QStringLiteral("Lectura COMPLETA")));
    // The screen log ends with the summary of processed meters and a blank line.
    EXPECT_TRUE(ventana->txtLog->toPlainText().endsWith(QStringLiteral("Equipos procesados CORRECTAMENTE: Uno,\n\n")));
    ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 13);
    EXPECT_EQ(ventana->ListView1->topLevelItem(1)->text(0), QStringLiteral("2612"));
    EXPECT_FALSE(ventana->ListView1->topLevelItem(1)->text(2).isEmpty());
    EXPECT_TRUE(ventana->ListView1->topLevelItem(2)->text(2).isEmpty());
    // The completed reading stored two rows of accumulated data for this meter's id.
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=?"), {id}).toInt(), 2);
}

TEST_F(VentanaAutomatica, ArmedForATimeTheSpringChangeSkipsItStartsAtTheChange)
{
    // Madrid's clock goes from 02:00 to 03:00 on 29 March 2026, at 01:00 UTC.
    const test::ZonaHoraria madrid("Europe/Madrid");
    // Turns a UTC time on the change day into local time, so the test can step the clock across
    // the missing hour.
    const auto local = [](int h, int m) { return QDateTime(QDate(2026, 3, 29), QTime(h, m), Qt::UTC).toLocalTime(); };
    // 01:00 UTC must read 03:00 local. Otherwise the system has no zone data and the rest would
    // prove nothing.
    ASSERT_EQ(local(1, 0).time(), QTime(3, 0)) << "no zone data for Europe/Madrid";
    test::SimulatedMeter medidor(1, 8423);
    const qint64 id = Anadir(QStringLiteral("Uno"), TipoConexion::Tcp, medidor.listenTcpRtu(),
                             QStringLiteral("127.0.0.1"), Modelo::Trifasico8423);
    // 00:58 UTC is 01:58 local, before the change.
    ahora = local(0, 58);  // 01:58
    Abrir();
    ventana->MarcarNodo(0, true);
    // The armed time, 02:30, does not exist locally on that day because the clock jumps from 02:00
    // to 03:00.
    ventana->TxtFecha->setText(QStringLiteral("29/03/2026 02:30"));
    ventana->PicBoton->click();
    ASSERT_EQ(ventana->Interruptor().Tag(), QStringLiteral("ON"));

    // Waiting up to the change: nothing is asked of the meter.
    for (const QDateTime& t : {local(0, 59), local(0, 59).addSecs(59)}) {
        // Steps to 01:59 and then 01:59:59 local. Each wait lasts until the clock label shows that
        // time, so ticks have really run without starting the reading.
        ahora = t;
        ASSERT_TRUE(platform::waitFor(
            [&] { return ventana->lblNow->text() == t.toString(autoread::kFormatoReloj); }, 5000));
    }
    EXPECT_TRUE(ventana->lblmensa->text().startsWith(QStringLiteral("\nEsperando")));
    EXPECT_EQ(medidor.requestCount(), 0);

    // 03:00: the run starts and reads the meter.
    ahora = local(1, 0);
    // At 01:00 UTC the local clock reads 03:00, the first instant past the missing 02:30. The run
    // starts there and ends with the switch OFF.
    ASSERT_TRUE(platform::waitFor([&] { return ventana->Interruptor().Tag() == QStringLiteral("OFF"); }, 20000));
    EXPECT_TRUE(ventana->txtLog->toPlainText().contains(QStringLiteral("Lectura COMPLETA")));
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=?"), {id}).toInt(), 2);
}

TEST_F(VentanaAutomatica, AttemptsThatCannotBeKeptAreToldAndTheSwitchArmsAllTheSame)
{
    Anadir(QStringLiteral("Uno"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423);
    Abrir();
    // Makes storing the attempt count fail in the fixture, so arming meets a save error.
    intentosGuardados = false;
    ventana->MarcarNodo(0, true);
    ventana->TxtFecha->setText(QStringLiteral("16/01/2027 10:00"));
    ventana->TxtIntentos->setText(QStringLiteral("4"));
    ventana->PicBoton->click();
    ASSERT_EQ(cajas.messages.size(), 1u);
    // The failure is only a warning: arming still goes ahead.
    EXPECT_EQ(cajas.messages[0].icon, platform::BoxIcon::Warning);
    // What failed, the file and the system's reason, each on a line.
    EXPECT_EQ(cajas.messages[0].text, core::TextoIdioma(586) + core::kSaltoLinea +
                                          QStringLiteral("/srv/quelvo/quelvo.INI") + core::kSaltoLinea +
                                          QStringLiteral("No space left on device"));
    // The switch is ON although the count could not be kept.
    EXPECT_EQ(ventana->Interruptor().Tag(), QStringLiteral("ON"));
    // Closing while armed returns false and requests the stop, which then turns the switch OFF.
    EXPECT_FALSE(ventana->close());  // asks the run to stop
    ASSERT_TRUE(platform::waitFor([&] { return ventana->Interruptor().Tag() == QStringLiteral("OFF"); }, 5000));
}

TEST_F(VentanaAutomatica, AStopWhileWaitingTurnsTheModeOffAndCloseOnlyStops)
{
    Anadir(QStringLiteral("Uno"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423);
    Abrir();
    ventana->MarcarNodo(0, true);
    // A date a day after the fixture's current time, so the window arms and then only waits.
    ventana->TxtFecha->setText(QStringLiteral("16/01/2027 10:00"));
    ventana->PicBoton->click();
    ASSERT_EQ(ventana->Interruptor().Tag(), QStringLiteral("ON"));
    ASSERT_TRUE(
        platform::waitFor([&] { return ventana->lblmensa->text().startsWith(QStringLiteral("\nEsperando")); }, 5000));

    // Closing while armed is refused and asks for the stop.
    EXPECT_FALSE(ventana->close());
    // The refused close leaves the window shown and sets the stop request on the switch.
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(ventana->Interruptor().PararSolicitado());
    ASSERT_TRUE(platform::waitFor([&] { return ventana->Interruptor().Tag() == QStringLiteral("OFF"); }, 5000));
    // Once OFF, Picture2 is enabled again and the waiting message is cleared.
    EXPECT_TRUE(ventana->Picture2->isEnabled());
    EXPECT_TRUE(ventana->lblmensa->text().isEmpty());
    EXPECT_TRUE(ventana->Lectura().LogPantalla().isEmpty());  // nothing was read

    // Off: closing hides the window and shows the main window again.
    EXPECT_TRUE(ventana->close());
    // With the switch off, close is accepted and the main window is shown once, as counted by
    // principal.
    EXPECT_EQ(principal, 1);
    EXPECT_FALSE(ventana->isVisible());
}

TEST_F(VentanaAutomatica, TheTraceIsOfferedInManufacturerModeOnly)
{
    Abrir();
    // Double-clicking Label1[9] outside manufacturer mode offers no trace.
    QTest::mouseDClick(ventana->Label1[9], Qt::LeftButton);
    EXPECT_EQ(trazas, 0);
    fabricante = true;
    QTest::mouseDClick(ventana->Label1[9], Qt::LeftButton);
    // In manufacturer mode the same double-click offers the trace once.
    EXPECT_EQ(trazas, 1);
    ventana->Label1_DblClick(13);
    // A double-click on index 13 offers no trace.
    EXPECT_EQ(trazas, 1);
}

// The main window of the program with the automatic reading wired as start-up
// wires it, over a database of the test's own.
class AperturaDesdePrincipal : public test::ConTextosMarcados {
protected:
    // Stores two records, for the clients "Norte" and "Sur", in the test database. It then opens
    // and loads the program's shared database from it, builds the main window over that database
    // and wires the automatic window as start-up does. WA_DontShowOnScreen lets isVisible report
    // true without putting a window on screen.
    void SetUp() override
    {
        ConTextosMarcados::SetUp();
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        for (const char* cliente : {"Norte", "Sur"}) {
            core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Meter ") + QLatin1String(cliente));
            e.Cliente = QLatin1String(cliente);
            ASSERT_GT(bd.anadirEquipo(e), 0);
        }
        ASSERT_TRUE(bd.abrirYCargar(core::baseDatos()));
        principal = std::make_unique<records::FrmFichas>(core::baseDatos());
        app::ConectarVentanaAutomatica(*principal);
        principal->setAttribute(Qt::WA_DontShowOnScreen);
        principal->show();
    }
    void TearDown() override
    {
        // Program state is global, so the modem flag is reset so it cannot leak into later tests.
        core::programa().ModemConectado = false;
        principal.reset();
        // Windows released with deleteLater are destroyed here, before the database they read is
        // closed. Reversing these steps would close the database under live windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::baseDatos().cerrar();
        ConTextosMarcados::TearDown();
    }

    // Collects every top-level widget that qobject_cast identifies as an FrmAutomatico. Other
    // widgets cast to null and are skipped.
    static QList<FrmAutomatico*> Ventanas()
    {
        QList<FrmAutomatico*> v;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<FrmAutomatico*>(w))
                v << a;
        return v;
    }

    test::BaseDatosPrueba bd;
    std::unique_ptr<records::FrmFichas> principal;
    test::ScriptedDialogs cajas;
};

TEST_F(AperturaDesdePrincipal, TheButtonOpensTheWindowInPlaceOfTheMainWindow)
{
    // The button at index 11 of the main window's record buttons opens the automatic window.
    QPushButton* boton = principal->CmdFichaEquipo.at(11);
    ASSERT_TRUE(boton->isVisible());
    ASSERT_TRUE(boton->isEnabled());
    EXPECT_EQ(boton->text(), QStringLiteral("T445"));

    QTest::mouseClick(boton, Qt::LeftButton);
    const QList<FrmAutomatico*> abiertas = Ventanas();
    // One click creates exactly one automatic window.
    ASSERT_EQ(abiertas.size(), 1);
    FrmAutomatico* ventana = abiertas.front();
    EXPECT_TRUE(ventana->isVisible());
    // The automatic window takes the place of the main window, which is hidden.
    EXPECT_FALSE(principal->isVisible());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("T445"));
    // It reads the program's records: both clients, the first one's tree.
    ASSERT_EQ(ventana->CmbListadoClientes->count(), 2);
    // Clients appear in name order: "Norte" first, then "Sur". The first one's tree is loaded.
    EXPECT_EQ(ventana->CmbListadoClientes->itemText(1), QStringLiteral("Sur"));
    EXPECT_EQ(ventana->tvwContinent->topLevelItem(0)->text(0), QStringLiteral("Norte"));
    EXPECT_TRUE(cajas.messages.empty());

    // Closing it brings the main window back and unloads it.
    EXPECT_TRUE(ventana->close());
    // Closing shows the main window again.
    EXPECT_TRUE(principal->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After deferred deletes are run, no automatic window remains, so the closed window was
    // released with deleteLater.
    EXPECT_TRUE(Ventanas().isEmpty());
}

TEST_F(AperturaDesdePrincipal, TheButtonIsRefusedDuringAModemCall)
{
    // While a modem call is flagged, the button must refuse to open the window.
    core::programa().ModemConectado = true;
    QTest::mouseClick(principal->CmdFichaEquipo.at(11), Qt::LeftButton);
    ASSERT_EQ(cajas.messages.size(), 1u);
    EXPECT_EQ(cajas.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(cajas.messages[0].text,
              QStringLiteral("EL MODEM ESTA CONECTADO\r\nAcción no permitida con el MODEM ACTIVADO"));
    // The refusal creates no window and leaves the main window shown.
    EXPECT_TRUE(Ventanas().isEmpty());
    EXPECT_TRUE(principal->isVisible());
}

TEST(TextosAutomatico, EveryTextIsWordedInTheSixLanguages)
{
    // ClavesSinTexto gives the keys that lack a text in some language. An empty list means every
    // key used by the window is worded everywhere.
    EXPECT_EQ(test::ClavesSinTexto({6,   7,   123, 124, 125, 126, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
                                    162, 445, 452, 453, 454, 455, 456, 457, 458, 459, 460, 461, 463, 464, 465, 535}),
              QStringList());
}

}  // namespace
