// The load-curve windows against the simulated meter over TCP (RTU framing): the
// header read with the daylight-saving table, reads by date range in blocks of
// 25, the store, cancel and close during a read, refusals and their boxes, the
// 3x1 window, the IMEI lookup cache, the export and the order-6 answer. The chart
// page itself is tested in the browser (curve_chart_test.cpp); here the window
// runs without a browser, whose page then "loads" at once.
#include "readings/curve_window.h"

#include "core/database.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "simulated_meter.h"
#include "support/fixtures/test_database.h"
#include "support/program_meter.h"
#include "support/program_texts.h"
#include "support/scripted_dialogs.h"
#include "web/xml_service.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace quelvo;
using namespace quelvo::readings;
using test::SimulatedMeter;

namespace {

constexpr qint64 kId = 5;

// Bytes of a function-4 request (without address and CRC).
QByteArray lectura(int registro, int cuenta)
{
    QByteArray b(1, '\x04');
    for (int v : {registro, cuenta}) {
        b.append(static_cast<char>((v >> 8) & 0xFF));
        b.append(static_cast<char>(v & 0xFF));
    }
    return b;
}

class CurveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(bd_.ok()) << bd_.error().toStdString();
        auto& p = core::programa();
        p.FicheroIni = dir_.filePath(QStringLiteral("quelvo.INI"));
        p.Configuracion = core::ConfiguracionComunicaciones{};
        // Room for a loaded machine: the answer time-out lasts 200 ms of real time.
        p.Configuracion.TCP1 = 10000;
        p.ModemConectado = false;
        p.ModoFabricante = false;
        platform::setTimeScale(50);

        core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Nave"));
        e.Modelo = 2;
        ASSERT_EQ(bd_.anadirEquipo(e, kId, 1), kId);
        ASSERT_TRUE(bd_.abrirYCargar(base_));

        puerto_ = meter_.listenTcpRtu();
        // 15 minutes, 96 samples, the newest at the change to winter time + 15 min.
        meter_.setCurveHeader(15, 9000, 96, {24, 10, 27, 3, 15, 0});
        meter_.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
        for (int banco = 0; banco < 4; ++banco) {
            QVector<quint16> muestras;
            for (int i = 0; i < 96; ++i)
                muestras << static_cast<quint16>(1000 * banco + i);
            if (banco == 0)
                muestras[10] = SimulatedMeter::kMissingSample;
            meter_.setCurveBank(banco, muestras);
        }

        equipo_ = test::EquipoEnTcp(puerto_, kId, QStringLiteral("Nave"), 2,
                                    {QStringLiteral("Bomba"), QStringLiteral("Riego"), QStringLiteral("Luz")});
    }

    void TearDown() override
    {
        ventana_.reset();
        platform::setTimeScale(1);
    }

    ServiciosCurva servicios()
    {
        ServiciosCurva s;
        s.base = &base_;
        s.programa.equipo = [this] { return equipo_; };
        s.conNavegador = false;
        s.curvasLeidas = curvasLeidas_;
        s.programa.mostrarPrincipal = [this] { ++principalMostrado_; };
        s.programa.ahora = [] { return QDateTime(QDate(2025, 6, 1), QTime(8, 30), Qt::UTC); };
        s.consultaDns = [this](QString& host, int& puerto, QString& respuesta) {
            ++consultas_;
            respuesta = QStringLiteral("IMEI respuesta OK ");
            if (!dnsBien_) {
                respuesta = QStringLiteral("IMEI NO VALIDO");
                return 1;
            }
            host = QStringLiteral("127.0.0.1");
            puerto = puerto_;
            return 0;
        };
        return s;
    }

    FrmCurva& abrir(bool tresPorUno = false)
    {
        if (tresPorUno)
            ventana_ = std::make_unique<FrmCurva3x1>(servicios());
        else
            ventana_ = std::make_unique<FrmCurva>(servicios());
        ventana_->show();
        return *ventana_;
    }

    // Order 6 as an XML service answers it that reads the lists the windows report.
    QString ordenSeis()
    {
        web::ServiciosWeb s;
        s.base = &base_;
        s.textosWeb = [] { return QStringList(); };
        s.precios = [] { return std::array<float, 5>{}; };
        s.fijarPrecios = [](const std::array<float, 5>&) {};
        s.separadores = [] { return web::SeparadoresCsv{}; };
        s.curvaLeida = [this] { return curvasLeidas_->Lista(); };
        web::ServicioXml servicio(s);
        return servicio.procesa(QStringLiteral("GET /XML.PHP?a0=0&a1=6&a2=0&a3=0&a4=0&a5=0&a6=0&a7=0 HTTP/1.1\r\n")).texto;
    }
    static inline const QString kOrdenSeisVacia = QStringLiteral("<respuesta>   <id>6</id>   <datos>   </datos> </respuesta>");

    // PDUs of the requests the meter saw since the last call.
    QList<QByteArray> pedidas()
    {
        QList<QByteArray> r;
        for (const QByteArray& f : meter_.requests())
            r << f.mid(1, 5);
        meter_.clearLog();
        return r;
    }

    // Rows of CURVACARGAS of the meter: "FECHA=VALOR" in stored order.
    QStringList guardadas(int magnitud)
    {
        QSqlQuery q(bd_.db());
        q.prepare(QStringLiteral("SELECT FECHA, VALOR FROM CURVACARGAS WHERE IDEQUIPO=? AND MAGNITUD=? ORDER BY FECHA"));
        q.addBindValue(kId);
        q.addBindValue(magnitud);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + u'=' + q.value(1).toString();
        return r;
    }

    static QStringList fechas(const FrmCurva& w)
    {
        QStringList r;
        for (const auto& f : w.estado().lista)
            r << f.fecha;
        return r;
    }

    test::ProgramaDePrueba programa_;
    QTemporaryDir dir_;
    test::BaseDatosPrueba bd_;
    core::BaseDatosEquipos base_{QStringLiteral("curve_window_test")};
    SimulatedMeter meter_{1, 8423};
    quint16 puerto_ = 0;
    core::EquipoMostrado equipo_;
    std::shared_ptr<web::CurvasLeidas> curvasLeidas_ = std::make_shared<web::CurvasLeidas>();
    std::unique_ptr<FrmCurva> ventana_;
    test::ScriptedDialogs dialogos_;
    int principalMostrado_ = 0;
    int consultas_ = 0;
    bool dnsBien_ = true;
};

TEST_F(CurveWindow, HeaderReadWithTheDaylightSavingTable)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(pedidas(), (QList<QByteArray>{lectura(537, 1), lectura(0x4000, 6), lectura(767, 1), lectura(768, 20),
                                            lectura(788, 20), lectura(808, 20), lectura(828, 20), lectura(848, 20)}));
    EXPECT_TRUE(dialogos_.messages.empty());
    EXPECT_EQ(w.Txt[0]->text(), QStringLiteral("27/10/24 03:15"));
    EXPECT_EQ(w.Txt[1]->text(), QStringLiteral("96 G476 9000"));
    EXPECT_EQ(w.Txt[2]->text(), QStringLiteral("G127"));
    EXPECT_TRUE(w.OpPeriodo[0]->isChecked());
    // 96 samples back from 03:15 across the change at 03:00: the hour from 02:00
    // is listed twice, so the oldest is 22 h 15 min before 02:45.
    EXPECT_EQ(w.Txt[3]->text(), QStringLiteral("26/10/24 04:30"));
    EXPECT_EQ(w.Txt4->toPlainText(), QStringLiteral("G127\n96 G476 9000\n26/10/24 04:30\n27/10/24 03:15"));
    const auto* cambios = static_cast<QStringListModel*>(w.LstCambiosFecha->model());
    EXPECT_EQ(cambios->stringList(), (QStringList{QStringLiteral("26/03/23 02:00 - 29/10/23 03:00"),
                                                  QStringLiteral("31/03/24 02:00 - 27/10/24 03:00")}));
    const QAbstractItemModel* fechas = w.LstFechasRegistros->model();
    ASSERT_EQ(fechas->rowCount(), 96);
    QStringList textos;
    for (int i = 86; i < 94; ++i)
        textos << fechas->index(i, 0).data().toString();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("27/10/24 02:00"), QStringLiteral("27/10/24 02:15"),
                                                        QStringLiteral("27/10/24 02:30"), QStringLiteral("27/10/24 02:45"),
                                                        QStringLiteral("27/10/24 02:00"), QStringLiteral("27/10/24 02:15"),
                                                        QStringLiteral("27/10/24 02:30"), QStringLiteral("27/10/24 02:45")}));
    // Default range: every recorded sample; the pickers stop at the newest.
    EXPECT_EQ(w.DTPickerFechaHora[1]->dateTime(), QDateTime(QDate(2024, 10, 26), QTime(4, 30), Qt::UTC));
    EXPECT_EQ(w.DTPickerFechaHora[0]->dateTime(), QDateTime(QDate(2024, 10, 27), QTime(3, 15), Qt::UTC));
    EXPECT_EQ(w.DTPickerFechaHora[0]->maximumDateTime(), QDateTime(QDate(2024, 10, 27), QTime(3, 15), Qt::UTC));
    EXPECT_EQ(w.DTPickerFechaHora[0]->toolTip(), QStringLiteral(" 26/10/24 04:30 ~ 27/10/24 03:15 "));
    EXPECT_TRUE(w.CmdFichaEquipo[0]->isEnabled());
    EXPECT_FALSE(w.ProgressBar1->isVisible());

    // The information command reads the header again without the table.
    w.CmdFichaEquipo[3]->click();
    EXPECT_EQ(pedidas(), (QList<QByteArray>{lectura(537, 1), lectura(0x4000, 6)}));
    EXPECT_EQ(cambios->stringList().size(), 2);
}

TEST_F(CurveWindow, ReadByDatesListsStoresAndCharts)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true));
    pedidas();
    EXPECT_TRUE(w.PicMascara->isVisible());
    int cargas = 0;
    QObject::connect(&w, &FrmCurva::paginaCargada, [&] { ++cargas; });

    w.CmdFichaEquipo[0]->click();
    ASSERT_TRUE(dialogos_.messages.empty()) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    // The header again (tag 5), then 96 registers in blocks of 25.
    EXPECT_EQ(pedidas(), (QList<QByteArray>{lectura(0x4000, 6), lectura(16390, 25), lectura(16415, 25),
                                            lectura(16440, 25), lectura(16465, 21)}));
    const auto& lista = w.estado().lista;
    ASSERT_EQ(lista.size(), 96u);
    // Newest first; the repeated hour keeps both samples, the later one first.
    EXPECT_EQ(lista[0].fecha, QStringLiteral("27/10/24 03:15"));
    EXPECT_EQ(lista[0].bruto, QStringLiteral("95"));
    EXPECT_EQ(lista[1].fecha, QStringLiteral("27/10/24 03:00"));
    EXPECT_EQ(lista[2].fecha, QStringLiteral("27/10/24 02:45"));
    EXPECT_EQ(lista[2].bruto, QStringLiteral("93"));
    EXPECT_EQ(lista[3].fecha, QStringLiteral("27/10/24 02:45"));
    EXPECT_EQ(lista[3].bruto, QStringLiteral("89"));
    EXPECT_EQ(lista[95].fecha, QStringLiteral("26/10/24 04:30"));
    EXPECT_EQ(lista[95].valor, QStringLiteral("0.00"));
    // The missing sample (bank offset 10).
    EXPECT_EQ(lista[85].bruto, QStringLiteral("0"));
    EXPECT_EQ(lista[85].marca, QStringLiteral("G583"));
    EXPECT_EQ(w.ListView1->model()->rowCount(), 96);
    EXPECT_EQ(w.ListView1->model()->index(0, kColumnaValor).data().toString(), QStringLiteral("0.95"));
    EXPECT_EQ(w.ListView1->model()->headerData(kColumnaValor, Qt::Horizontal).toString(), QStringLiteral("G167"));

    // Stored: raw words, both 02:00 .. 02:45 pairs in the meter's order.
    const QStringList filas = guardadas(0);
    ASSERT_EQ(filas.size(), 96);
    EXPECT_EQ(filas.mid(86, 8), (QStringList{QStringLiteral("2410270200=86"), QStringLiteral("2410270200=90"),
                                          QStringLiteral("2410270215=87"), QStringLiteral("2410270215=91"),
                                          QStringLiteral("2410270230=88"), QStringLiteral("2410270230=92"),
                                          QStringLiteral("2410270245=89"), QStringLiteral("2410270245=93")}));
    EXPECT_EQ(filas[10], QStringLiteral("2410260700=0"));

    // The chart page was reloaded and its load took the mask away.
    ASSERT_TRUE(platform::waitFor([&] { return cargas > 0; }, 2000));
    EXPECT_FALSE(w.PicMascara->isVisible());
    EXPECT_TRUE(w.CmdFichaEquipo[0]->isEnabled());

    // Order 6 of the service that reads what the windows report answers from
    // this window's list: oldest first after the read.
    const QString xml = ordenSeis();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<respuesta>   <id>6</id>   <datos>   <d c='26/10 04:30' v='0.00' />")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<d c=' 03:15' v='0.95' />   </datos> </respuesta>")));
    EXPECT_EQ(xml, w.Web_SolicitarCurvaCargasLeida());

    // A second read of a narrower range of another curve replaces what it covers.
    // The curve is chosen through the accessibility layer's toggle (no click):
    // the option's checked state is what chooses.
    QAccessibleInterface* opcion = QAccessible::queryAccessibleInterface(w.OpMagnitud[2]);
    ASSERT_NE(opcion, nullptr);
    ASSERT_NE(opcion->actionInterface(), nullptr);
    opcion->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(w.OpMagnitud[2]->isChecked());
    EXPECT_TRUE(w.PicMascara->isVisible());
    EXPECT_TRUE(w.estado().lista.empty());
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(2, 37), Qt::UTC));
    w.DTPickerFechaHora[0]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(2, 50), Qt::UTC));
    w.CmdFichaEquipo[0]->click();
    // 02:30 and 02:45 resolve to their later entries (positions 92, 93).
    EXPECT_EQ(pedidas(), (QList<QByteArray>{lectura(0x4000, 6), lectura(34390 + 92, 2)}));
    EXPECT_EQ(fechas(w), (QStringList{QStringLiteral("27/10/24 02:45"), QStringLiteral("27/10/24 02:30")}));
    EXPECT_EQ(w.DTPickerFechaHora[1]->dateTime(), QDateTime(QDate(2024, 10, 27), QTime(2, 30), Qt::UTC));
    EXPECT_EQ(guardadas(2), (QStringList{QStringLiteral("2410270230=2092"), QStringLiteral("2410270245=2093")}));
    EXPECT_EQ(guardadas(0).size(), 96);
    EXPECT_TRUE(ordenSeis().endsWith(QStringLiteral("<d c=' 02:45' v='20.93' />   </datos> </respuesta>")));

    // A window that goes takes its list away with it.
    ventana_.reset();
    EXPECT_EQ(ordenSeis(), kOrdenSeisVacia);
}

TEST_F(CurveWindow, AFailedBlockStoresNothingAndShowsTheRowsInTimeOrder)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true));
    // Header and two blocks answer; the third block gets no answer at all.
    meter_.pushFaults({test::Fault::none(), test::Fault::none(), test::Fault::none(), test::Fault::silence(),
                       test::Fault::silence()});
    int cargas = 0;
    QObject::connect(&w, &FrmCurva::paginaCargada, [&] { ++cargas; });
    w.CmdFichaEquipo[0]->click();
    ASSERT_EQ(dialogos_.messages.size(), 1u);
    EXPECT_EQ(dialogos_.messages[0].text, QStringLiteral("G65\r\nG385"));
    // What arrived, newest first as after a whole read; nothing stored; the status
    // line tells the read stopped with 50 of the 96 samples.
    ASSERT_EQ(w.estado().lista.size(), 50u);
    EXPECT_EQ(w.estado().lista.front().fecha, QStringLiteral("26/10/24 16:45"));
    EXPECT_EQ(w.estado().lista.back().fecha, QStringLiteral("26/10/24 04:30"));
    EXPECT_EQ(w.ListView1->model()->index(0, kColumnaFecha).data().toString(), QStringLiteral("26/10/24 16:45"));
    EXPECT_EQ(w.LblMensa->text(), QStringLiteral("G610 50 / 96"));
    EXPECT_TRUE(guardadas(0).isEmpty());
    EXPECT_TRUE(platform::waitFor([&] { return cargas > 0; }, 2000)) << "the chart is reloaded after a failed read";
    EXPECT_TRUE(w.CmdFichaEquipo[0]->isEnabled());
    // Order 6 after such a read: the chart runs forward in time, oldest first.
    const QString xml = w.Web_SolicitarCurvaCargasLeida();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<respuesta>   <id>6</id>   <datos>   <d c='26/10 04:30' v='0.00' />")))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<d c=' 16:45' v='0.49' />   </datos> </respuesta>"))) << xml.toStdString();
    // The next read that completes leaves the status line empty.
    w.CmdFichaEquipo[0]->click();
    EXPECT_EQ(w.estado().lista.size(), 96u);
    EXPECT_EQ(w.LblMensa->text(), QString());
}

TEST_F(CurveWindow, CancelStopsAfterTheRequestInProgressAndStoresNothing)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true));
    pedidas();
    int vistas = 0;
    QObject::connect(&meter_, &SimulatedMeter::requestReceived, [&](const QByteArray&) {
        // The second sample block is out: the user presses cancel.
        if (++vistas == 3) {
            EXPECT_TRUE(w.CmdFichaEquipo[4]->isEnabled());
            EXPECT_FALSE(w.CmdFichaEquipo[0]->isEnabled());
            w.CmdFichaEquipo[4]->click();
        }
    });
    w.CmdFichaEquipo[0]->click();
    EXPECT_TRUE(dialogos_.messages.empty());
    EXPECT_EQ(pedidas().size(), 3);
    EXPECT_EQ(w.estado().lista.size(), 50u);
    EXPECT_TRUE(guardadas(0).isEmpty());
    EXPECT_FALSE(w.estado().PeticionEnCurso);
    // The two blocks that came, in time order in the list and on the chart, and
    // the status line says the read stopped at 50 of 96 samples.
    const QStringList f = fechas(w);
    EXPECT_EQ(f.front(), QStringLiteral("26/10/24 16:45"));
    EXPECT_EQ(f.back(), QStringLiteral("26/10/24 04:30"));
    EXPECT_TRUE(std::is_sorted(w.estado().lista.begin(), w.estado().lista.end(),
                               [](const FilaMuestra& a, const FilaMuestra& b) { return a.clave > b.clave; }));
    EXPECT_EQ(w.LblMensa->text(), QStringLiteral("G610 50 / 96"));
    const QString xml = w.Web_SolicitarCurvaCargasLeida();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<respuesta>   <id>6</id>   <datos>   <d c='26/10 04:30' v='0.00' />")))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<d c=' 16:45' v='0.49' />   </datos> </respuesta>"))) << xml.toStdString();
}

TEST_F(CurveWindow, ClosingDuringAReadStopsItThenCloses)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true));
    int vistas = 0;
    bool visibleTrasCerrar = false;
    QObject::connect(&meter_, &SimulatedMeter::requestReceived, [&](const QByteArray&) {
        if (++vistas == 2) {
            w.close();
            // Escape and the close button do nothing during the read.
            w.CmdFichaEquipo[2]->click();
            visibleTrasCerrar = w.isVisible();
        }
    });
    w.CmdFichaEquipo[0]->click();
    EXPECT_TRUE(visibleTrasCerrar) << "the window waits for the read to stop";
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(principalMostrado_, 1);
    EXPECT_EQ(vistas, 2);
    EXPECT_TRUE(guardadas(0).isEmpty());
    EXPECT_TRUE(dialogos_.messages.empty());

    // Not reading: the close box hides at once, the window keeps its list.
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(principalMostrado_, 2);
}

TEST_F(CurveWindow, RefusedAnswersShowTheirBoxesAndStopTheRead)
{
    FrmCurva& w = abrir();
    // A period of 10 minutes: refused, "ERROR", the runner's box with the row's text.
    meter_.setRegister(SimulatedMeter::kCurveHeader, 10);
    EXPECT_FALSE(w.PedirInfoCurva(true));
    ASSERT_EQ(dialogos_.messages.size(), 1u);
    EXPECT_EQ(dialogos_.messages[0].text, QStringLiteral("Error 0x4000 G178"));
    EXPECT_EQ(w.Txt4->toPlainText(), QStringLiteral("ERROR"));
    EXPECT_EQ(w.Txt[2]->text(), QStringLiteral("10? min."));
    EXPECT_EQ(pedidas().size(), 2) << "no daylight-saving rows after a refused header";
    // The read by dates refuses to start while "ERROR" stands... once the table is known.
    dialogos_.messages.clear();
    w.CmdFichaEquipo[0]->click();
    ASSERT_EQ(dialogos_.messages.size(), 1u);
    EXPECT_EQ(dialogos_.messages[0].text, QStringLiteral("Error G253"));

    // A meter of another model: the decoder's box, then the runner's.
    meter_.setRegister(SimulatedMeter::kCurveHeader, 15);
    meter_.setRegister(537, 7315);
    dialogos_.messages.clear();
    EXPECT_FALSE(w.PedirInfoCurva(true));
    EXPECT_EQ(dialogos_.texts(), (QStringList{QStringLiteral("G467 7315G468"), QStringLiteral("Error G279")}));
    EXPECT_EQ(pedidas().size(), 1);

    // A daylight-saving table without the newest sample's years.
    meter_.setRegister(537, 8423);
    meter_.setDaylightSaving(2025, SimulatedMeter::europeanDaylightSaving(2025));
    dialogos_.messages.clear();
    EXPECT_FALSE(w.PedirInfoCurva(true));
    EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("ERROR G253")});

    // A good table, then a header whose date does not exist: refused, and the
    // read by dates then refuses with L544.
    meter_.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
    ASSERT_TRUE(w.PedirInfoCurva(true));
    meter_.setCurveHeader(15, 9000, 96, {24, 2, 31, 3, 15, 0});
    dialogos_.messages.clear();
    w.CmdFichaEquipo[3]->click();
    EXPECT_EQ(w.Txt4->toPlainText(), QStringLiteral("ERROR"));
    w.CmdFichaEquipo[0]->click();
    EXPECT_EQ(dialogos_.texts().last(), QStringLiteral("G544"));

    // Start later than end.
    meter_.setCurveHeader(15, 9000, 96, {24, 10, 27, 3, 15, 0});
    ASSERT_TRUE(w.PedirInfoCurva(true));
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(3, 0), Qt::UTC));
    w.DTPickerFechaHora[0]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC));
    pedidas();
    dialogos_.messages.clear();
    w.CmdFichaEquipo[0]->click();
    EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("G543\r\n  G542 < G541")});
    EXPECT_TRUE(pedidas().isEmpty());
}

TEST_F(CurveWindow, ARefusedStoreIsShownInBothWindowsAndTheSamplesStayListed)
{
    ASSERT_TRUE(bd_.anadirCurva(kId, 2410270300, 0, 7));
    // A full disk, as the database reports it.
    QSqlQuery q(bd_.db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON CURVACARGAS "
                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
    meter_.setFirmware(0x2601);
    for (bool tres : {false, true}) {
        SCOPED_TRACE(tres ? "FrmCurva3x1" : "FrmCurva");
        equipo_.Modelo = tres ? 5 : 2;
        meter_.setRegister(537, tres ? 8421 : 8423);
        FrmCurva& w = abrir(tres);
        if (tres)
            static_cast<FrmCurva3x1&>(w).RellenaL1_L3();
        ASSERT_TRUE(w.PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
        w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(2, 45), Qt::UTC));
        dialogos_.messages.clear();
        w.CmdFichaEquipo[0]->click();
        ASSERT_EQ(dialogos_.messages.size(), 1u);
        EXPECT_EQ(dialogos_.messages[0].icon, platform::BoxIcon::Critical);
        EXPECT_TRUE(dialogos_.messages[0].text.startsWith(QStringLiteral("G646\r\n")))
            << dialogos_.messages[0].text.toStdString();
        EXPECT_TRUE(dialogos_.messages[0].text.contains(QStringLiteral("database or disk is full")))
            << dialogos_.messages[0].text.toStdString();
        EXPECT_EQ(w.LblMensa->text(), QStringLiteral("G646"));
        // The samples as read, newest first; nothing stored, the old row kept.
        EXPECT_EQ(fechas(w), (QStringList{QStringLiteral("27/10/24 03:15"), QStringLiteral("27/10/24 03:00"),
                                          QStringLiteral("27/10/24 02:45")}));
        EXPECT_EQ(w.ListView1->model()->rowCount(), 3);
        EXPECT_EQ(guardadas(0), QStringList{QStringLiteral("2410270300=7")});
        EXPECT_TRUE(w.CmdFichaEquipo[0]->isEnabled());
    }
}

TEST_F(CurveWindow, TransformerMeterReadsItsRatioAndKeepsIt)
{
    equipo_.Modelo = 6;
    meter_.setRegister(537, 917);
    meter_.setRegister(540, 200);
    FrmCurva& w = abrir();
    w.ListView1_Ini();
    ASSERT_TRUE(w.PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(pedidas().mid(0, 3), (QList<QByteArray>{lectura(537, 1), lectura(0x4000, 6), lectura(540, 1)}));
    EXPECT_EQ(base_.LeerRelacion(kId), std::optional<qint64>(200));
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(3, 15), Qt::UTC));
    meter_.setRegister(SimulatedMeter::kCurveFirstSample + 95, 1234);
    w.CmdFichaEquipo[0]->click();
    ASSERT_EQ(w.estado().lista.size(), 1u);
    EXPECT_EQ(w.estado().lista[0].valor, QStringLiteral("246.80"));  // 1234 / 1000 x 200

    // A ratio of 0 counts as 1 for the values and for the record.
    meter_.setRegister(540, 0);
    ASSERT_TRUE(w.PedirInfoCurva(false));
    EXPECT_EQ(base_.LeerRelacion(kId), std::optional<qint64>(1));
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(3, 15), Qt::UTC));
    w.CmdFichaEquipo[0]->click();
    ASSERT_EQ(w.estado().lista.size(), 1u);
    EXPECT_EQ(w.estado().lista[0].valor, QStringLiteral("1.23"));
}

TEST_F(CurveWindow, TheThreeByOneWindowReadsItsLines)
{
    equipo_.Modelo = 5;
    meter_.setRegister(537, 8421);
    auto& w = static_cast<FrmCurva3x1&>(abrir(true));
    w.RellenaL1_L3();
    ASSERT_EQ(w.CboLinea8421->count(), 3);
    EXPECT_EQ(w.CboLinea8421->itemText(2), QStringLiteral(" Luz"));
    EXPECT_EQ(w.CboLinea8421->currentIndex(), 0);
    EXPECT_EQ(w.ListView1->model()->columnCount(), 5);
    EXPECT_EQ(w.ListView1->model()->headerData(kColumnaValor, Qt::Horizontal).toString(), QStringLiteral(" Bomba G167"));
    EXPECT_EQ(w.ListView1->model()->headerData(kColumnaMarca, Qt::Horizontal).toString(), QStringLiteral("G582"));

    // Firmware below 2.601: L477, refused.
    meter_.setFirmware(0x2600);
    EXPECT_FALSE(w.PedirInfoCurva(true));
    EXPECT_EQ(pedidas().first(), lectura(536, 2));
    EXPECT_EQ(dialogos_.texts().first(), QStringLiteral("G477"));

    meter_.setFirmware(0x2601);
    dialogos_.messages.clear();
    ASSERT_TRUE(w.PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(pedidas().mid(0, 2), (QList<QByteArray>{lectura(536, 2), lectura(0x4000, 6)}));
    w.CboLinea8421->setCurrentIndex(2);
    EXPECT_EQ(w.ListView1->model()->headerData(kColumnaValor, Qt::Horizontal).toString(), QStringLiteral(" Luz G167"));
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(2, 45), Qt::UTC));
    // The newest sample of line L3 was not recorded; the oldest recorded no consumption.
    meter_.setRegister(SimulatedMeter::kCurveFirstSample + 2 * 9000 + 95, SimulatedMeter::kMissingSample);
    meter_.setRegister(SimulatedMeter::kCurveFirstSample + 2 * 9000 + 93, 0);
    w.CmdFichaEquipo[0]->click();
    EXPECT_EQ(pedidas(), (QList<QByteArray>{lectura(0x4000, 6), lectura(34390 + 93, 3)}));
    ASSERT_EQ(w.estado().lista.size(), 3u);
    // Listed, charted, stored and exported as nothing recorded (0), never as 655.35,
    // and marked so, unlike the real 0.
    const QAbstractItemModel* m = w.ListView1->model();
    const QStringList filas{QStringLiteral("27/10/24 03:15|0.00|G583"), QStringLiteral("27/10/24 03:00|20.94|"),
                            QStringLiteral("27/10/24 02:45|0.00|")};
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList fila;
        for (int c : {kColumnaFecha, kColumnaValor, kColumnaMarca})
            fila << m->index(r, c).data().toString();
        EXPECT_EQ(fila.join(u'|'), filas.value(r));
    }
    EXPECT_FALSE(w.ListView1->isColumnHidden(kColumnaMarca));
    EXPECT_GT(w.ListView1->columnWidth(kColumnaMarca), 0);
    EXPECT_EQ(guardadas(2), (QStringList{QStringLiteral("2410270245=0"), QStringLiteral("2410270300=2094"),
                                         QStringLiteral("2410270315=0")}));
    // Its answers are those of order 6 when it was opened last.
    EXPECT_EQ(ordenSeis(), kOrdenSeisVacia) << "the ordinary window reported no list";
    curvasLeidas_->FijarTipoVentana(web::kVentanaCurva3x1);
    EXPECT_TRUE(ordenSeis().endsWith(QStringLiteral("<d c=' 03:15' v='0.00' />   </datos> </respuesta>")))
        << ordenSeis().toStdString();
    EXPECT_EQ(ordenSeis(), w.Web_SolicitarCurvaCargasLeida());
    // The export command, the file type picked: CSV or the tariff file.
    const auto exportar = [&](const QString& nombre, bool tarificacion) {
        const QString ruta = dir_.filePath(nombre);
        dialogos_.filePaths.push_back(ruta);
        dialogos_.fileFilters.push_back(tarificacion ? 1 : 0);
        w.CmdFichaEquipo[1]->click();
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(exportar(QStringLiteral("l3.csv"), false),
              QByteArray("G177 Nave\r\n\r\nG166; Luz G167;G582;\r\n"
                         "27/10/24 03:15;0.00;G583\r\n27/10/24 03:00;20.94;\r\n27/10/24 02:45;0.00;\r\n"));
    // The tariff file has no room for a mark: both zeros are 0, never 655.35.
    const QByteArray bytes = exportar(QStringLiteral("l3.tar"), true);
    ASSERT_EQ(bytes.size(), 13 * 4);
    EXPECT_EQ(bytes.mid(13 + 9, 4).toHex(), QByteArray("00000000")) << "02:45, oldest first: value 0";
    EXPECT_EQ(bytes.mid(13 * 2 + 9, 4).toHex(), QByteArray("41a7851f")) << "03:00: 20.94";
    EXPECT_EQ(bytes.mid(13 * 3 + 9, 4).toHex(), QByteArray("00000000")) << "03:15: value 0";
    // A header click does nothing here.
    w.ListView1_ColumnClick(kColumnaValor);
    EXPECT_EQ(w.estado().lista[0].fecha, QStringLiteral("27/10/24 02:45"));
}

TEST_F(CurveWindow, ImeiLookupOnceUntilTheWindowCloses)
{
    equipo_.Conexion = 5;
    equipo_.IP = QStringLiteral("356938035643809");
    equipo_.Puerto = QStringLiteral("1");
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(consultas_, 1);
    ASSERT_TRUE(w.PedirInfoCurva(false));
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(3, 15), Qt::UTC));
    w.CmdFichaEquipo[0]->click();
    EXPECT_EQ(consultas_, 1) << "later reads use the cached address";
    EXPECT_EQ(w.estado().lista.size(), 1u);

    // Closed with Escape, opened again: a new lookup; a failed one stops there.
    w.CmdFichaEquipo[2]->click();
    EXPECT_FALSE(w.isVisible());
    w.show();
    dnsBien_ = false;
    pedidas();
    EXPECT_FALSE(w.PedirInfoCurva(true));
    EXPECT_EQ(consultas_, 2);
    EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("G65\r\nIMEI NO VALIDO")});
    EXPECT_TRUE(pedidas().isEmpty());
    EXPECT_FALSE(w.Imei().Resuelto());
}

TEST_F(CurveWindow, ExportSortsAscendingAndHeaderClicksSort)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true));
    w.DTPickerFechaHora[1]->setDateTime(QDateTime(QDate(2024, 10, 27), QTime(1, 45), Qt::UTC));
    w.CmdFichaEquipo[0]->click();
    ASSERT_EQ(w.estado().lista.size(), 11u);
    EXPECT_EQ(w.estado().lista[0].fecha, QStringLiteral("27/10/24 03:15"));

    // Header clicks: the time column first ascending, the value column descending.
    QHeaderView* cabecera = w.ListView1->header();
    w.ListView1_ColumnClick(kColumnaFecha);
    EXPECT_EQ(w.estado().lista[0].fecha, QStringLiteral("27/10/24 01:45"));
    EXPECT_TRUE(cabecera->isSortIndicatorShown());
    EXPECT_EQ(cabecera->sortIndicatorSection(), kColumnaFecha);
    EXPECT_EQ(cabecera->sortIndicatorOrder(), Qt::AscendingOrder);
    w.ListView1_ColumnClick(kColumnaValor);
    EXPECT_EQ(w.estado().lista[0].valor, QStringLiteral("0.95"));
    EXPECT_EQ(cabecera->sortIndicatorOrder(), Qt::DescendingOrder);

    // Tariff file: the list ends ascending, arrows gone, the file whole.
    const QString ruta = dir_.filePath(QStringLiteral("curva.tar"));
    dialogos_.filePaths.push_back(ruta);
    dialogos_.fileFilters.push_back(1);
    w.CmdFichaEquipo[1]->click();
    EXPECT_FALSE(cabecera->isSortIndicatorShown());
    EXPECT_EQ(w.estado().lista[0].fecha, QStringLiteral("27/10/24 01:45"));
    EXPECT_EQ(w.ListView1->model()->index(0, kColumnaFecha).data().toString(), QStringLiteral("27/10/24 01:45"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 13 * 12);
    // Order 6 then runs newest first.
    EXPECT_TRUE(w.Web_SolicitarCurvaCargasLeida().startsWith(
        QStringLiteral("<respuesta>   <id>6</id>   <datos>   <d c='27/10 03:15' v='0.95' />")));
}

TEST_F(CurveWindow, LastSamplesRead)
{
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true));
    pedidas();
    for (const char* malo : {"", "0"}) {
        SCOPED_TRACE(malo);
        dialogos_.messages.clear();
        w.TxtNumMuestras->setText(QString::fromLatin1(malo));
        w.Intro2();
        EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("Error en el número de muestras ( 1 - 9000 )")});
    }
    EXPECT_TRUE(pedidas().isEmpty());

    // More than recorded: N becomes the samples recorded, read from the bank's start.
    dialogos_.messages.clear();
    w.TxtNumMuestras->setText(QStringLiteral("100"));
    w.Intro2();
    EXPECT_TRUE(dialogos_.messages.empty()) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(w.TxtNumMuestras->text(), QStringLiteral("96"));
    EXPECT_EQ(pedidas(), (QList<QByteArray>{lectura(0x4000, 6), lectura(16390, 25), lectura(16415, 25),
                                            lectura(16440, 25), lectura(16465, 21)}));
    ASSERT_EQ(w.estado().lista.size(), 96u);
    // Stamped back from the newest by plain arithmetic: no repeated hour.
    EXPECT_EQ(w.estado().lista[95].fecha, QStringLiteral("26/10/24 03:30"));
    EXPECT_FALSE(w.PicMascara->isVisible());

    // More than the capacity: L175, no sample asked.
    meter_.setCurveHeader(15, 50, 50, {24, 10, 27, 3, 15, 0});
    w.TxtNumMuestras->setText(QStringLiteral("60"));
    w.Intro2();
    EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("G17550 )")});
    EXPECT_EQ(pedidas(), QList<QByteArray>{lectura(0x4000, 6)});
    EXPECT_TRUE(w.PicMascara->isVisible());
}

TEST_F(CurveWindow, SamplesBefore2000AreLeftOutAndTheStatusSaysHowMany)
{
    // The clock restarted at 01/01/00: the newest of 96 samples of 15 minutes is
    // 01/01/00 02:00, and the 87 before midnight are stamped in 1999.
    meter_.setCurveHeader(15, 9000, 96, {0, 1, 1, 2, 0, 0});
    meter_.setDaylightSaving(2000, SimulatedMeter::europeanDaylightSaving(2000));
    ASSERT_TRUE(bd_.anadirCurva(kId, 2306151200, 0, 5));
    const QStringList guardadasEsperadas{QStringLiteral("1010000=87"), QStringLiteral("1010015=88"),
                                         QStringLiteral("1010030=89"), QStringLiteral("1010045=90"),
                                         QStringLiteral("1010100=91"), QStringLiteral("1010115=92"),
                                         QStringLiteral("1010130=93"), QStringLiteral("1010145=94"),
                                         QStringLiteral("1010200=95"), QStringLiteral("2306151200=5")};
    FrmCurva& w = abrir();
    ASSERT_TRUE(w.PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    int cargas = 0;
    QObject::connect(&w, &FrmCurva::paginaCargada, [&] { ++cargas; });

    // The read command over the range it proposes: from the oldest sample on.
    EXPECT_EQ(w.DTPickerFechaHora[1]->dateTime(), QDateTime(QDate(1999, 12, 31), QTime(2, 15), Qt::UTC));
    w.CmdFichaEquipo[0]->click();
    EXPECT_TRUE(dialogos_.messages.empty()) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(w.estado().lista.size(), 96u);
    // In time order: newest first in the list, oldest first on the chart.
    EXPECT_EQ(w.estado().lista.front().fecha, QStringLiteral("01/01/00 02:00"));
    EXPECT_EQ(w.estado().lista.back().fecha, QStringLiteral("31/12/99 02:15"));
    EXPECT_TRUE(w.Web_SolicitarCurvaCargasLeida().startsWith(
        QStringLiteral("<respuesta>   <id>6</id>   <datos>   <d c='31/12 02:15' v='0.00' />")));
    EXPECT_EQ(guardadas(0), guardadasEsperadas);
    // The status line says so, and still does once the read and the chart's reload are over.
    ASSERT_TRUE(platform::waitFor([&] { return cargas > 0; }, 2000));
    platform::pause(500);
    EXPECT_EQ(w.LblMensa->text(), QStringLiteral("G600: 87"));
    EXPECT_TRUE(w.CmdFichaEquipo[0]->isEnabled());

    // The read of the last samples, stamped back from the newest, the same.
    w.LblMensa->clear();
    w.TxtNumMuestras->setText(QStringLiteral("96"));
    w.Intro2();
    EXPECT_TRUE(dialogos_.messages.empty()) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(w.estado().lista.size(), 96u);
    EXPECT_EQ(w.LblMensa->text(), QStringLiteral("G600: 87"));
    EXPECT_EQ(guardadas(0), guardadasEsperadas);
}

TEST_F(CurveWindow, LogKeepsItsLastThousandCharactersPastThirtyThousand)
{
    FrmCurva& w = abrir();
    const QString linea(99, QLatin1Char('x'));
    for (int i = 0; i < 297; ++i)
        w.log(linea, QString());
    EXPECT_EQ(w.textoLog().size(), 297 * 101);
    w.log(linea, QStringLiteral(">"));
    EXPECT_EQ(w.textoLog().size(), 1000);
    EXPECT_TRUE(w.textoLog().endsWith(QStringLiteral(">") + linea + QStringLiteral("\r\n")));
}

TEST_F(CurveWindow, OpeningFromTheMainWindow)
{
    QWidget principal;
    principal.show();
    ServiciosCurva s = servicios();
    s.programa.mostrarPrincipal = {};
    VentanasCurva ventanas(s, &principal);
    ventanas.Abrir(false);
    FrmCurva* w = ventanas.ventana(false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(principal.isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("  G47 Nave"));
    EXPECT_EQ(curvasLeidas_->TipoVentana(), web::kVentanaCurvaOrdinaria);
    // Escape: hidden, the main window again.
    w->CmdFichaEquipo[2]->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(principal.isVisible());

    // A failed first read closes the curve window again; its kind is noted anyway.
    equipo_.Modelo = 5;
    ventanas.Abrir(true);
    EXPECT_EQ(curvasLeidas_->TipoVentana(), web::kVentanaCurva3x1);
    FrmCurva* tres = ventanas.ventana(true);
    ASSERT_NE(tres, nullptr);
    EXPECT_FALSE(tres->isVisible());
    EXPECT_TRUE(principal.isVisible());
    EXPECT_EQ(ventanas.ventana(false), w) << "each window is created once";

    // A window deleted by someone else (a program's end deletes every top-level
    // window) is not deleted twice, and the next opening makes it again.
    delete w;
    EXPECT_EQ(ventanas.ventana(false), nullptr);
    equipo_.Modelo = 2;
    ventanas.Abrir(false);
    ASSERT_NE(ventanas.ventana(false), nullptr);
    EXPECT_TRUE(ventanas.ventana(false)->isVisible());
}

}  // namespace
