// The configuration window's display pages, extended events, prepayment and
// display unit against the simulated meter: each command opens its window with
// this window hidden and is handed back when it closes (the user's close waits
// for a programming to end); the display unit is programmed with the window's
// controls held.
#include "config_window_fixture.h"

#include "config/display_pages_window.h"
#include "config/window_checks.h"
#include "platform/ini_file.h"
#include "config/extended_events_window.h"
#include "config/prepayment_window.h"
#include "support/language_files.h"

#include <quelvo_deploy.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>
#include <set>

using namespace quelvo;
using config::FrmConfig;

namespace {

using VentanaPaginas = test::VentanaConfigFixture;

TEST_F(VentanaPaginas, DisplayButtonOpensThePagesOfTheModelAndComesBack)
{
    modelo(core::Modelo::Monofasico7315);
    meter.setDisplayProgram(QByteArray::fromHex("0024"), 14);
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;
    // Clearing the log here makes the request count below cover only the display command, not the
    // opening read.
    meter.clearLog();
    v.CmdFichaEquipo[FrmConfig::kBotonDisplay]->click();
    auto* d = qobject_cast<config::FrmRegDisplay*>(v.VentanaDisplay());
    ASSERT_NE(d, nullptr);
    // While the pages window is open the configuration window stays hidden; it shows again only
    // when the pages window exits.
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(d->isVisible());
    // MaxRegistrosDisplay comes from the meter: it is the 14 given to setDisplayProgram above, not
    // a count of the programmed entries.
    EXPECT_EQ(d->MaxRegistrosDisplay, 14);
    ASSERT_EQ(d->LstDisplayProgramados->count(), 2);
    EXPECT_TRUE(d->LstDisplayProgramados->item(1)->text().startsWith(QStringLiteral("005B - ")));
    // Opening the pages window costs exactly one request after the cleared log.
    EXPECT_EQ(meter.requestCount(), 1);
    d->CmdDisplay[config::FrmRegDisplay::kSalir]->click();
    EXPECT_TRUE(v.isVisible());
    // The closed pages window goes away only once the posted deferred deletions run, so they are
    // flushed before VentanaDisplay() is expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v.VentanaDisplay(), nullptr);
    EXPECT_TRUE(dialogos.messages.empty());
}

TEST_F(VentanaPaginas, ExtendedEventsOpenWithTheReadScaleAndLineNames)
{
    modelo(core::Modelo::TresPorUno8421);
    // The same record, value 1234, is set for every class and line: 4 classes times 3 lines.
    for (int clase = 0; clase < 4; ++clase)
        for (int linea = 0; linea < 3; ++linea)
            meter.setEventRecord(clase, linea, 1234, {24, 5, 6, 7, 8, 9});
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;
    meter.clearLog();
    ASSERT_TRUE(v.CmdFichaEventosExtendidos->isEnabled());
    v.CmdFichaEventosExtendidos->click();
    auto* e = qobject_cast<config::FrmEventosAmpliados*>(v.VentanaEventos());
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(v.isVisible());
    // Twelve requests, which matches the 4 classes times 3 lines set up above.
    EXPECT_EQ(meter.requestCount(), 12);
    // The frame title joins "L1" with the record's first line name, "Pump" from the fixture.
    EXPECT_EQ(e->FraLinea[0]->title(), QStringLiteral("L1  Pump "));
    // The same stored 1234 shows as 123.40 here and 12.34 in the next field, so the figure depends
    // on the scale the window read, not on the raw value alone.
    EXPECT_EQ(e->TxtEventoNValor[0]->text(), QStringLiteral("123.40"));
    EXPECT_EQ(e->TxtEventoNValor[1]->text(), QStringLiteral("12.34"));
    e->CmdFichaEventosExtendidos[config::FrmEventosAmpliados::kCerrar]->click();
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(dialogos.messages.empty());
}

// A kind-5 meter is reached by the display-page and extended-events windows at
// the address the configuration window looked up, not at its IMEI.
TEST_F(VentanaPaginas, KindFiveWindowsUseTheLookedUpAddress)
{
    // A port of 0 means the simulated meter could not listen, and nothing after this could reach
    // it.
    const quint16 puerto = meter.listenTcpRtu();
    ASSERT_NE(puerto, 0);
    equipo.Conexion = core::NumeroConexion(core::TipoConexion::Imei);
    equipo.IP = QStringLiteral("356938035643809");
    equipo.Puerto = QStringLiteral("9999");
    // The fixture's lookup returns 1 when no consulta is set; this one answers 0 and points at the
    // simulated meter on the local host.
    consulta = [&](QString& host, int& p, QString& respuesta) {
        host = QStringLiteral("127.0.0.1");
        p = puerto;
        respuesta = QStringLiteral("IMEI respuesta OK");
        return 0;
    };
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;

    meter.clearLog();
    v.CmdFichaEquipo[FrmConfig::kBotonDisplay]->click();
    auto* d = qobject_cast<config::FrmRegDisplay*>(v.VentanaDisplay());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(meter.requestCount(), 1);
    d->CmdDisplay[config::FrmRegDisplay::kSalir]->click();

    meter.clearLog();
    v.CmdFichaEventosExtendidos->click();
    auto* e = qobject_cast<config::FrmEventosAmpliados*>(v.VentanaEventos());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(meter.requestCount(), 12);
    e->CmdFichaEventosExtendidos[config::FrmEventosAmpliados::kCerrar]->click();

    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
    // A single lookup serves both windows, so neither one resolves the IMEI again.
    EXPECT_EQ(consultas, 1);
}

TEST_F(VentanaPaginas, PrepaymentButtonReadsOpensProgramsAndHandsBackTheBalances)
{
    modelo(core::Modelo::TresPorUno8422);
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;
    meter.clearLog();
    v.CmdFichaEquipo[FrmConfig::kBotonPrepago]->click();
    // Five requests are made before the dialog opens; a failure in them opens nothing, as
    // FailedPrepaymentReadOpensNothing checks.
    EXPECT_EQ(meter.requestCount(), 5);
    auto* p = qobject_cast<config::FrmPepago*>(v.VentanaPrepago());
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(p->isVisible());
    // Balances are right-aligned in eight characters before "  W.": "   -1500" is three spaces and
    // five characters.
    EXPECT_EQ(p->LblEnergiaActualPrepago[1]->text(), QStringLiteral("   -1500  W."));
    EXPECT_TRUE(p->LblReg[0]->text().contains(QStringLiteral(" 02/01/24 03:04:05      1000  W.")));

    meter.clearLog();
    p->Txt[2]->setText(QStringLiteral("-5"));
    p->CmdFichaEquipo[2]->click();
    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 2);
    EXPECT_EQ(escritas[0].start, config::kRegistroDesbloqueo);
    // Every programming starts by writing the write key to the unlock register.
    EXPECT_EQ(escritas[0].values, QVector<quint16>{deploy::kWriteKey});
    EXPECT_EQ(escritas[1].start, 260);
    // "-5" goes out as two 16-bit words, high word first: -5 in 32 bits is 0xFFFFFFFB, so 0xFFFF
    // then 0xFFFB.
    EXPECT_EQ(escritas[1].values, (QVector<quint16>{0xFFFF, 0xFFFB}));
    // The two writes, then the same five reads as at opening, to read the balances back.
    EXPECT_EQ(meter.requestCount(), 2 + 5);
    EXPECT_EQ(dialogos.texts(), QStringList{T(554)});
    EXPECT_EQ(p->LblEnergiaActualPrepago[2]->text(), QStringLiteral("      -5  W."));

    p->close();
    EXPECT_TRUE(v.isVisible());
    // Closing the dialog hands its balances back to the configuration window: the new -5 and the
    // balance the dialog did not change.
    EXPECT_EQ(v.Txt[18]->text(), QStringLiteral("      -5  W."));
    EXPECT_EQ(v.Txt[16]->text(), QStringLiteral("  123456  W."));
}

// The user's close (close box, Escape) while an increment is programmed does
// nothing: the write, the read-back and the result box all go on; the dialog
// stays open and closes afterwards with the new balance.
TEST_F(VentanaPaginas, PrepaymentClosedByTheUserDuringAnIncrementStaysOpenAndTheRunEnds)
{
    modelo(core::Modelo::TresPorUno8422);
    FrmConfig& v = abrir();
    const struct {
        const char* nombre;
        std::function<void(config::FrmPepago&)> cerrar;
    } formas[] = {
        {"close box", [](config::FrmPepago& p) { test::CerrarConLaBarra(&p); }},
        // Escape presses the dialog's hidden close button.
        {"Escape", [](config::FrmPepago& p) { p.Command1->click(); }},
    };
    for (const auto& f : formas) {
        SCOPED_TRACE(f.nombre);
        test::ScriptedDialogs dialogos;
        v.CmdFichaEquipo[FrmConfig::kBotonPrepago]->click();
        QPointer<config::FrmPepago> p = qobject_cast<config::FrmPepago*>(v.VentanaPrepago());
        ASSERT_NE(p, nullptr);
        meter.clearLog();
        bool cerrada = false;
        // The enable row's arrival is the moment the user closes the dialog.
        const QMetaObject::Connection conexion =
            QObject::connect(&meter, &test::SimulatedMeter::requestReceived, p, [&] {
                if (cerrada)
                    return;
                cerrada = true;
                ASSERT_TRUE(p->Ocupado());
                f.cerrar(*p);
            });
        p->Txt[2]->setText(QStringLiteral("-5"));
        p->CmdFichaEquipo[2]->click();
        // Disconnecting before the second close below keeps that close from being taken for
        // another arrival.
        QObject::disconnect(conexion);
        ASSERT_TRUE(cerrada);
        // The QPointer is still set: the close during the run deleted nothing.
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->isVisible());
        EXPECT_FALSE(v.isVisible());
        const auto escritas = meter.writes();
        ASSERT_EQ(escritas.size(), 2);
        EXPECT_EQ(escritas[1].start, 260);
        EXPECT_EQ(meter.requestCount(), 2 + 5);
        EXPECT_EQ(dialogos.texts(), QStringList{T(554)});
        EXPECT_EQ(p->LblEnergiaActualPrepago[2]->text(), QStringLiteral("      -5  W."));
        // Once the programming has ended the close goes through.
        f.cerrar(*p);
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(v.Txt[18]->text(), QStringLiteral("      -5  W."));
    }
}

TEST_F(VentanaPaginas, FailedPrepaymentReadOpensNothing)
{
    modelo(core::Modelo::TresPorUno8422);
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;
    // The first request of the prepayment read succeeds and the second is refused with exception
    // code 2, so the read fails part-way.
    meter.pushFaults({test::Fault::none(), test::Fault::exceptionCode(2)});
    v.CmdFichaEquipo[FrmConfig::kBotonPrepago]->click();
    EXPECT_EQ(v.VentanaPrepago(), nullptr);
    EXPECT_TRUE(v.isVisible());
    // After the failure both buttons are enabled again, so the user can retry or read.
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonPrepago]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
    ASSERT_EQ(dialogos.messages.size(), 1u);
}

TEST_F(VentanaPaginas, DisplayUnitIsProgrammedWithItsControlsHeld)
{
    modelo(core::Modelo::Transformador917);
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;
    // The meter holds 1: MWh.
    EXPECT_EQ(v.CboMagni917Display->currentIndex(), 1);
    v.CboMagni917Display->setCurrentIndex(0);
    meter.clearLog();
    int vistas = 0;
    // Each request the meter sees checks that the unit button, the unit list and the read button
    // are all disabled while it is in flight.
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, &v, [&] {
        ++vistas;
        EXPECT_FALSE(v.CmdFichaEquipo[FrmConfig::kBotonUnidadDisplay]->isEnabled());
        EXPECT_FALSE(v.CboMagni917Display->isEnabled());
        EXPECT_FALSE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
    });
    v.CmdFichaEquipo[FrmConfig::kBotonUnidadDisplay]->click();
    // Two requests: the unlock write and the unit write, with no read-back.
    EXPECT_EQ(vistas, 2);
    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 2);
    EXPECT_EQ(escritas[0].start, config::kRegistroDesbloqueo);
    EXPECT_EQ(escritas[1].start, 641);
    // The value written is the list's index, 0, the choice made above.
    EXPECT_EQ(escritas[1].values, QVector<quint16>{0});
    EXPECT_EQ(dialogos.texts(), QStringList{T(558)});
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonUnidadDisplay]->isEnabled());
    EXPECT_TRUE(v.CboMagni917Display->isEnabled());

    // The next request, the unlock write, is refused, so the unit is never written.
    meter.pushFault(test::Fault::exceptionCode(2));
    dialogos.messages.clear();
    v.CmdFichaEquipo[FrmConfig::kBotonUnidadDisplay]->click();
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[1].text, T(559));
    // The failed programming leaves the user's choice in the list and does not set it back to the
    // meter's 1.
    EXPECT_EQ(v.CboMagni917Display->currentIndex(), 0);
}

// The language keys in every caption, tooltip and title of a window and its
// controls ("T307" for text 307).
void ClavesMostradas(const QWidget* w, std::set<int>& claves)
{
    // Three digits match the fixture's zero-padded "T%1" texts; the expression is static so it is
    // built once.
    static const QRegularExpression clave(QStringLiteral("T(\\d{3})"));
    QStringList textos{w->windowTitle(), w->toolTip()};
    if (const auto* l = qobject_cast<const QLabel*>(w))
        textos << l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        textos << b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        textos << g->title();
    for (const QString& t : textos)
        for (auto m = clave.globalMatch(t); m.hasNext();)
            claves.insert(m.next().captured(1).toInt());
    // Only direct children are taken, because the recursion reaches the deeper ones; a recursive
    // search would visit each widget several times.
    for (const QWidget* hijo : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        ClavesMostradas(hijo, claves);
}

TEST_F(VentanaPaginas, EveryTextOfTheWindowsIsWordedInEveryLanguage)
{
    modelo(core::Modelo::TresPorUno8422);
    FrmConfig& v = abrir();
    test::ScriptedDialogs dialogos;
    std::set<int> claves;
    v.CmdFichaEquipo[FrmConfig::kBotonDisplay]->click();
    ASSERT_NE(v.VentanaDisplay(), nullptr);
    ClavesMostradas(v.VentanaDisplay(), claves);
    v.VentanaDisplay()->close();
    v.CmdFichaEventosExtendidos->click();
    ASSERT_NE(v.VentanaEventos(), nullptr);
    ClavesMostradas(v.VentanaEventos(), claves);
    v.VentanaEventos()->close();
    v.CmdFichaEquipo[FrmConfig::kBotonPrepago]->click();
    ASSERT_NE(v.VentanaPrepago(), nullptr);
    auto* p = qobject_cast<config::FrmPepago*>(v.VentanaPrepago());
    // The dialog's texts are gathered with BotonesOnOff(false) in force, and it is set back to
    // true before the dialog closes.
    p->BotonesOnOff(false);
    ClavesMostradas(p, claves);
    p->BotonesOnOff(true);
    p->close();
    // And what the boxes and status lines of their commands say.
    for (int n : {108, 640, 215, 216, 217, 318, 319, 320, 321, 419, 421, 422, 423, 424, 550, 554, 555, 558, 559})
        claves.insert(n);
    // The lower bound makes sure the windows really yielded keys, so an empty set cannot pass the
    // check below.
    ASSERT_GT(claves.size(), 40u);
    // ClavesSinTexto lists each key that has no text, and an empty list is expected.
    EXPECT_EQ(test::ClavesSinTexto(claves), QStringList());
}

}  // namespace
