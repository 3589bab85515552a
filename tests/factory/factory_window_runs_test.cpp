// The factory window's runs against the simulated meter: the read of every
// group into the fields, the panels and the shared tables; the clock's colour;
// stopping a run; the pre-checks before programming and what a programming run
// writes.
#include "factory_window_fixture.h"

#include "comms/trace_window.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "support/traced_frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <quelvo_deploy.h>

#include <array>

using namespace quelvo;
using namespace quelvo::test;
using factory::FrmFabrica;
using factory::GrupoEscritura;
using factory::GrupoLectura;

namespace {

// The line break the window puts between the lines of one box text; the expected texts below are
// built with it.
const QString kFin = QStringLiteral("\r\n");

// Each run test opens the fixture's window on COM 7 and picks Trifasico8423, the model the
// fixture's meter answers as, so the model check that opens every run passes.
class Ejecucion : public VentanaFabricaFixture {
protected:
    FrmFabrica& preparar()
    {
        FrmFabrica& v = abrir();
        conectar(core::Modelo::Trifasico8423);
        return v;
    }
    // Ticks or unticks one read group's box; the group's value is the index into the box array.
    void lectura(GrupoLectura g, bool marcado) { ventana->ChkkLectura[static_cast<size_t>(g)]->setChecked(marcado); }
    // Only ticks. A test that needs a write group unticked sets the box directly.
    void escritura(GrupoEscritura g) { ventana->Check1[static_cast<size_t>(g)]->setChecked(true); }
    // The clock field's style sheet. Its background tells a clock that is off (ff8080) from one
    // that is not (e0e0e0).
    QString fondoFecha() const { return ventana->TxtFechaEquipo->styleSheet(); }
};

}  // namespace

TEST_F(Ejecucion, ReadingEveryGroupFillsTheFieldsThePanelsAndTheSharedTables)
{
    FrmFabrica& v = preparar();
    // With the serial number ticked as well as the groups ticked at start, the read covers every
    // group: one request for the model check and 35 for the rows.
    lectura(GrupoLectura::NumeroSerie, true);
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join("|").toStdString();
    EXPECT_EQ(meter.requestCount(), 1 + 35);
    EXPECT_EQ(v.TxtFirmware->text(), "2.601");
    EXPECT_EQ(v.TxtSerialNumber->text(), "1234567");
    EXPECT_EQ(v.LstTipoCurva->currentText(), "15 min.");
    // The meter's clock reads 02:30:15 against the PC's 02:30:10 set by the fixture. That is 5 s
    // off, within the limit, so the field stays grey.
    EXPECT_EQ(v.TxtFechaEquipo->text(), "31/03/24 02:30:15");
    EXPECT_TRUE(fondoFecha().contains("e0e0e0")) << fondoFecha().toStdString();
    EXPECT_EQ(v.TxtFechaclear->text(), "01/12/23 10:20:30");
    EXPECT_EQ(v.LblDiaSemana->text(), T(491) + "\n" + T(498));
    const QStringList cambios = v.PanelCambios().Filas();
    // One pair of change dates per year, from 2024 to 2048, with 24 kept as the base year.
    ASSERT_EQ(cambios.size(), 25);
    EXPECT_EQ(cambios[0], "31/03/2024 02:00 - 27/10/2024 03:00");
    EXPECT_EQ(cambios[24], "28/03/2048 02:00 - 24/10/2048 03:00");
    EXPECT_EQ(v.AnoBaseCambios, 24);
    EXPECT_EQ(tablas[0][0], "00:00 - T3");
    EXPECT_EQ(tablas[7][2], "22:30 - T2");
    EXPECT_EQ(festivos[12][1], "241222");
    // The panel's second list and the summary of table 7 come from what the tables group read. The
    // summary drops the spaces around the dash and joins the rows with a comma.
    EXPECT_EQ(v.PanelTablas().Listas()[1], QStringList({"01:00 - T3", "08:05 - T1", "22:30 - T2"}));
    EXPECT_EQ(v.PanelTablas().LblTablas[7]->text(), "07:00-T3, 08:35-T1, 22:30-T2");
    // The bar's maximum is 34, against the 35 rows read.
    EXPECT_EQ(v.ProgressBar1->maximum(), 34);
    EXPECT_TRUE(v.LblMensa->text().isEmpty());
    EXPECT_TRUE(v.Picture1->isEnabled());
}

TEST_F(Ejecucion, AReadOfTheSerialNumberAloneStillEmptiesTheListsAndFields)
{
    FrmFabrica& v = preparar();
    // Values left from before the run, in the panels' lists, the change dates, a field and a
    // shared table, to see which of them the read clears.
    v.PanelTablas().PonerListas({"08:00 - T1"}, {"09:00 - T2"});
    v.PanelCambios().PonerFilas({"30/03/2025 02:00 - 26/10/2025 03:00"});
    v.TxtFirmware->setText("9.999");
    // Unticks every group but the serial number.
    for (int g = 0; g < factory::kGruposLectura; ++g)
        v.ChkkLectura[static_cast<size_t>(g)]->setChecked(g == static_cast<int>(GrupoLectura::NumeroSerie));
    tablas[3][0] = "10:00 - T4";
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    // The model check plus two requests, all for the serial number.
    EXPECT_EQ(meter.requestCount(), 1 + 2);
    EXPECT_EQ(v.TxtSerialNumber->text(), "1234567");
    EXPECT_TRUE(v.PanelTablas().Listas()[0].isEmpty());
    EXPECT_TRUE(v.PanelCambios().Filas().isEmpty());
    EXPECT_TRUE(v.TxtFirmware->text().isEmpty());
    EXPECT_EQ(tablas[3][0], "10:00 - T4") << "the shared tables are emptied only when their group is read";
}

TEST_F(Ejecucion, NothingTickedIsRefusedAfterTheModelCheck)
{
    FrmFabrica& v = preparar();
    // With no group ticked the model check still goes out (one request), and only then is the run
    // refused with text 438.
    for (QCheckBox* c : v.ChkkLectura)
        c->setChecked(false);
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({T(438)}));
    EXPECT_EQ(meter.requestCount(), 1);
}

TEST_F(Ejecucion, TheClockTurnsRedWhenItIsOffByMoreThanTwentySecondsOrNoDateAtAll)
{
    FrmFabrica& v = preparar();
    // Only the first group stays ticked. The clock field's value comes from the six bytes set at
    // register 544 below.
    for (int g = 1; g < factory::kGruposLectura; ++g)
        v.ChkkLectura[static_cast<size_t>(g)]->setChecked(false);
    struct Caso {
        QByteArray reloj;
        bool rojo;
    };
    // Each case is the six clock bytes the meter returns and whether the field must turn red. The
    // PC's time is the fixture's 31/03/24 02:30:10.
    const Caso casos[] = {
        {QByteArray::fromHex("18031f021e0f"), false},  // 5 s after the PC
        {QByteArray::fromHex("18031f021d3d"), true},   // 21 s before
        {QByteArray::fromHex("180d201e3c3c"), true},   // month 13, hour 30: no date
        {QByteArray(6, '\0'), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.reloj.toHex().toStdString());
        meter.setBytes(544, c.reloj);
        v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
        // Even a clock that is no date is shown as some text.
        EXPECT_FALSE(v.TxtFechaEquipo->text().isEmpty());
        EXPECT_EQ(fondoFecha().contains("ff8080"), c.rojo) << fondoFecha().toStdString();
    }
    EXPECT_TRUE(dialogos.messages.empty());
    // Every run starts grey with an empty clock.
    meter.pushFault(Fault::exceptionCode(2));
    // The exception queued above fails the first request, the model check. The run ends before any
    // read, and the field keeps the empty, grey state every run starts with.
    v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
    EXPECT_TRUE(v.TxtFechaEquipo->text().isEmpty());
    EXPECT_TRUE(fondoFecha().contains("e0e0e0"));
}

TEST_F(Ejecucion, StopOrEscapeEndsTheReadAfterTheCurrentRowAndKeepsWhatWasRead)
{
    FrmFabrica& v = preparar();
    // Escape only reaches the window when it is active, so the test waits for that before any key
    // is sent.
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // The configuration group is left out so that the twelfth request falls on the holidays'
    // February row.
    lectura(GrupoLectura::Configuracion, false);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "stop button");
        // Each pass starts from an empty request log and no boxes, so the counts and texts are
        // those of this pass only.
        meter.clearLog();
        dialogos.messages.clear();
        // Read, program, load, save, stop: during the run only stop is usable.
        const std::array<QPushButton*, 5> botones{
            v.CmdProgramarLeer[FrmFabrica::kBotonLeer], v.CmdProgramarLeer[FrmFabrica::kBotonProgramar],
            v.CmdFabrica[FrmFabrica::kBotonCargarFichero], v.CmdFabrica[FrmFabrica::kBotonGrabarFichero],
            v.CmdFabrica[FrmFabrica::kBotonParar]};
        // One character per button, x for enabled and a dot for disabled, in the order of the
        // array above.
        const auto usables = [&botones] {
            QString s;
            for (QPushButton* b : botones)
                s += b->isEnabled() ? QLatin1Char('x') : QLatin1Char('.');
            return s;
        };
        QString duranteLaLectura;
        // The model check, 537, eight tables, then the holidays: stop while
        // February's row is out.
        const QMetaObject::Connection c = QObject::connect(&meter, &SimulatedMeter::requestReceived, &v, [&] {
            // Request 12 is counted as the model check (1), 537 (2), the eight tables (3 to 10),
            // then January (11) and February (12).
            if (meter.requestCount() != 12)
                return;
            duranteLaLectura = usables();
            if (escape)
                QTest::keyClick(&v, Qt::Key_Escape);
            else
                v.CmdFabrica[FrmFabrica::kBotonParar]->click();
        });
        v.CmdProgramarLeer[FrmFabrica::kBotonLeer]->click();
        // The connection is removed once the click returns, so the next pass installs its own.
        QObject::disconnect(c);
        EXPECT_EQ(duranteLaLectura, "....x");
        EXPECT_EQ(usables(), "xxxxx");
        // A stopped run ends with text 408 alone.
        EXPECT_EQ(dialogos.texts(), QStringList({T(408)}));
        EXPECT_EQ(meter.requestCount(), 12);
        EXPECT_EQ(festivos[2][0], "**0201") << "the row being read when stopped completes";
        EXPECT_TRUE(festivos[3][0].isEmpty());
        // Table 7 was read before the stop, while the change dates were never reached.
        EXPECT_EQ(tablas[7][0], "07:00 - T3");
        EXPECT_TRUE(v.PanelCambios().Filas().isEmpty());
    }
}

TEST_F(Ejecucion, PreChecksListEveryFaultInOrderAndSendNothing)
{
    FrmFabrica& v = preparar();
    // No write group is ticked: the box joins text 433 and a fixed Spanish line with the window's
    // break.
    v.CmdProgramarLeer[FrmFabrica::kBotonProgramar]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({T(433) + kFin + "No existen opciones de programación seleccionadas"}));

    // Every day table but 2 and 7 gets a row, so exactly those two are reported, each on its own
    // line after 433.
    for (int t = 0; t < core::kNumTablasDia; ++t)
        if (t != 2 && t != 7)
            tablas[static_cast<size_t>(t)][0] = "00:00 - T1";
    escritura(GrupoEscritura::Tablas);
    escritura(GrupoEscritura::Password);
    // 70000 is above the 65535 the pre-check allows.
    v.TxtNuevoPassword->setText("70000");
    dialogos.messages.clear();
    v.CmdProgramarLeer[FrmFabrica::kBotonProgramar]->click();
    // All the faults come in one box, in the order tables, then password.
    EXPECT_EQ(dialogos.texts(),
              QStringList({T(433) + kFin + T(501) + kFin + T(506) + kFin + "Error Valor Password (0~65535)"}));

    // A serial number is digits only: a sign or a point is refused.
    v.Check1[static_cast<size_t>(GrupoEscritura::Tablas)]->setChecked(false);
    v.Check1[static_cast<size_t>(GrupoEscritura::Password)]->setChecked(false);
    escritura(GrupoEscritura::NumeroSerie);
    // Empty, eight digits, a point, a sign of either kind and a letter all give the same line.
    for (const char* serie : {"", "10000000", "12.5", "-1", "+7", "12a"}) {
        SCOPED_TRACE(serie);
        v.TxtSerialNumber->setText(serie);
        dialogos.messages.clear();
        v.CmdProgramarLeer[FrmFabrica::kBotonProgramar]->click();
        EXPECT_EQ(dialogos.texts(), QStringList({T(433) + kFin + "Error Valor Nº de serie (0~9999999)"}));
    }
    // None of the refused runs wrote a register.
    EXPECT_TRUE(meter.writes().isEmpty());
}

TEST_F(Ejecucion, ProgrammingWritesTheEnableValueFirstThenTheTickedGroups)
{
    FrmFabrica& v = preparar();
    // The PC time the clock write takes. 2024-03-05 14:07:09 becomes 0x1803 (year 24, month 3),
    // 0x050E (day 5, hour 14) and 0x0709 (minute 7, second 9) below.
    ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    escritura(GrupoEscritura::Reloj);
    escritura(GrupoEscritura::BorradoEnergia);
    escritura(GrupoEscritura::Password);
    escritura(GrupoEscritura::FormatoTrama);
    escritura(GrupoEscritura::NumeroSerie);
    // 65535, the highest password, is written as 0xFFFF; frame format index 2 goes to register 530
    // as 2; serial 9999999 is 0x98967F, written as the two words 0x0098 and 0x967F.
    v.TxtNuevoPassword->setText("65535");
    v.CboSetting2->setCurrentIndex(2);
    v.TxtSerialNumber->setText("9999999");
    // The clear date shown before the run, to see that it is not read back.
    v.TxtFechaclear->setText("01/01/24 00:00:00");
    QList<TramaTrazada> trazadas;  // frames sent, as the trace shows them
    // Records each frame the link sends as the trace receives it.
    GuardarTramasEnviadas(comms::enlace(), trazadas);
    v.CmdProgramarLeer[FrmFabrica::kBotonProgramar]->click();
    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join("|").toStdString();
    const QList<SimulatedMeter::Write> w = meter.writes();
    ASSERT_EQ(w.size(), 6);
    // Register 513 gets the enable key before any group, then the ticked groups follow in the
    // order listed.
    EXPECT_EQ(w[0].start, 513);
    EXPECT_EQ(w[0].values, QVector<quint16>{deploy::kWriteKey});
    EXPECT_EQ(w[1].start, 544);
    EXPECT_EQ(w[1].values, QVector<quint16>({0x1803, 0x050E, 0x0709}));
    EXPECT_EQ(w[2].start, 624);
    EXPECT_EQ(w[2].values, QVector<quint16>{0xFF00});
    EXPECT_EQ(w[3].start, 514);
    EXPECT_EQ(w[3].values, QVector<quint16>{0xFFFF});
    EXPECT_EQ(w[4].start, 530);
    EXPECT_EQ(w[4].values, QVector<quint16>{2});
    EXPECT_EQ(w[5].start, 526);
    EXPECT_EQ(w[5].values, QVector<quint16>({0x0098, 0x967F}));
    // Nothing is read back: the fields keep what they showed.
    EXPECT_EQ(v.TxtFechaclear->text(), "01/01/24 00:00:00");
    EXPECT_TRUE(v.LblMensa->text().isEmpty());

    // The trace shows the enable key and the new password masked, their CRC
    // included (the two value bytes follow from it); every other frame as sent.
    struct Fila {
        int registro;
        bool secreta;
    };
    // For each write, its register and whether the trace must mask its value.
    const Fila filas[] = {{513, true}, {544, false}, {624, false}, {514, true}, {530, false}, {526, false}};
    const QList<QByteArray> enviadas = meter.requests();
    // One request more than writes, for the model check sent first.
    ASSERT_EQ(enviadas.size(), 1 + static_cast<qsizetype>(std::size(filas)));  // the model check first
    ASSERT_EQ(trazadas.size(), enviadas.size());
    // The model check's frame is traced exactly as sent.
    EXPECT_EQ(trazadas[0].bytes, enviadas[0]);
    EXPECT_EQ(trazadas[0].pasarela, comms::kTrazaBytes);
    for (std::size_t i = 0; i < std::size(filas); ++i) {
        SCOPED_TRACE(filas[i].registro);
        const QByteArray& e = enviadas[static_cast<qsizetype>(i) + 1];
        const TramaTrazada& t = trazadas[static_cast<qsizetype>(i) + 1];
        EXPECT_EQ(w[static_cast<qsizetype>(i)].start, filas[i].registro);
        if (filas[i].secreta) {
            ComprobarTrazaOculta(t, e);  // address, function, register, count, byte count, then the mark
        } else {
            EXPECT_EQ(t.bytes, e);
            EXPECT_EQ(t.pasarela, comms::kTrazaBytes);
        }
    }
}
