// The energy window against the simulated meter over TCP (RTU framing): the exact
// frames of a read per model and line, the values with the ratio, the stored rows
// and codes, cancel and close part-way, failures, the model check, the IMEI
// lookup once per opening, sorting and the CSV export.
#include "readings/energy_window.h"

#include "comms/meter_link.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "lookup_server/fake_lookup_server.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "simulated_meter.h"
#include "support/fixtures/test_database.h"
#include "support/program_meter.h"
#include "support/marked_texts.h"
#include "support/reference_frames.h"
#include "support/scripted_dialogs.h"
#include "web/xml_answers.h"
#include "support/language_files.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace quelvo;
using namespace quelvo::readings;
using test::Fault;
using test::SimulatedMeter;

namespace {

// A function-4 request to address 1.
QByteArray Lectura(int registro, int cuenta)
{
    // Frames a function-4 request: address 1, then register and count each as a high byte and a
    // low byte, with the CRC appended by test::ConCrc. For example, Lectura(537, 3) starts 01 04
    // 02 19 00 03, and the cancel test recognises the model check by those 02 19 register bytes.
    return test::ConCrc({0x01, 0x04, registro >> 8, registro & 0xFF, cuenta >> 8, cuenta & 0xFF});
}

// The frames of a whole read: model check, the ratio where asked, 13 blocks.
QList<QByteArray> FramesLectura(int banco, bool relacion)
{
    // Every read opens with the three-register request at 537, whose answer the window checks
    // against the model in equipo.
    QList<QByteArray> f{Lectura(537, 3)};
    // Only the cases flagged relacion (models 4 and 6 in the read table) send the one-register
    // read at 540 between the model check and the blocks.
    if (relacion)
        f << Lectura(540, 1);
    // Each block is ten 16-bit registers, the twenty bytes DecodificarBloqueEnergia splits into
    // five four-byte values, and blocks are 16 registers apart. For bank 8192 they start at 8192,
    // 8208, ... up to 8192 + 16 * 12 = 8384, the figure RegistroBloqueEnergia gives for the whole
    // meter's last block.
    for (int k = 0; k < 13; ++k)
        f << Lectura(banco + 16 * k, 10);
    return f;
}

// Computes the expected text independently of TextoEnergia, widening to 64 bits so products past
// 2^32 survive. Worked: 123456 Wh x 100 gives (12345600 + 50) / 100 = 123456 tenths, "12345.6"; 49
// x 1 gives 0 tenths, "0.0"; 50 x 1 gives 1 tenth, "0.1".
QString Texto(quint32 wh, quint32 relacion = 1)
{
    // Worked out apart from the program: tenths of a kWh, halves up.
    const quint64 decimas = (static_cast<quint64>(wh) * relacion + 50) / 100;
    // The modulo always leaves one digit, so the tenths need no padding.
    return QStringLiteral("%1.%2").arg(decimas / 10).arg(decimas % 10);
}

// Each test drives a FrmEnergias against a SimulatedMeter at address 1 on a local TCP port with
// RTU framing, backed by a test database holding one meter. The window's services are lambdas
// reading fixture fields, so a test changes the date, configuration, manufacturer mode or program
// exit by assigning those fields. It counts calls through trazas, principal and guardados.
class EnergyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary directory must exist before the INI path below is placed in it.
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        // SetUp overwrites the program-wide state's INI path, configuration, modem flag and texts,
        // so the state is saved here and restored in TearDown.
        anterior_ = core::programa();
        auto& p = core::programa();
        p.FicheroIni = dir_.filePath(QStringLiteral("quelvo.INI"));
        p.Configuracion = core::ConfiguracionComunicaciones{};
        p.ModemConectado = false;
        // Marked texts make every shown string carry its text key, which is why expectations
        // compare against T-numbers rather than wording.
        p.TextosIdioma = test::TextosMarcados();
        // TearDown sets the scale back to 1, so later tests do not inherit it.
        platform::setTimeScale(50);
        // The empty trace callback keeps link traffic quiet, and closing the socket stops a
        // connection from an earlier test from carrying over.
        comms::enlace().setTraza([](const QByteArray&, int, int) {});
        comms::enlace().CerrarSocket();
        // A port of 0 means the simulated meter could not listen; the next line stops the test in
        // that case.
        puerto_ = meter.listenTcpRtu();
        ASSERT_NE(puerto_, 0);

        // The meter row is added before abrirYCargar so that base loads it; an id of 0 means the
        // insert failed.
        id = bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Meter 1")));
        ASSERT_NE(id, 0);
        ASSERT_TRUE(bd.abrirYCargar(base));
        equipo = test::EquipoEnTcp(puerto_, id, QStringLiteral("Meter 1"), 0,
                                   {QStringLiteral("Kitchen"), QStringLiteral("Hall"), QStringLiteral("Garage")});
        // Model 2 paired with 8423 at register 537 passes the model check; this is the first case
        // of the read table.
        ponerModelo(2, 8423);

        // Starts from the program's own services and replaces only the ones the tests observe or
        // steer.
        ServiciosEnergias s = ServiciosEnergias::Programa();
        s.envio.conexion = [this] { return comms::ConexionDeEquipo(equipo); };
        s.envio.titulo = QStringLiteral("Quelvo");
        s.programa.equipo = [this] { return equipo; };
        // Records each ratio the window stores and also writes it through base, so that
        // LeerRelacion reads it back later in the test.
        s.guardarRelacion = [this](qint64 r) {
            relaciones.push_back(r);
            base.RelacionTransformacion(id, equipo.Modelo, true, r);
        };
        // guardados counts every store call, refused ones included. The rows go to the real
        // ACUMULADOS table, so a trigger or a dropped table makes the store fail for real.
        s.guardarAcumulados = [this](int codigo, const QVector<core::FilaAcumulados>& filas) {
            ++guardados;
            return core::GuardarAcumulados(bd.db(), id, codigo, filas);
        };
        // "Now" is noon on hoy, so assigning hoy between reads moves the thirteen months the next
        // read covers.
        s.programa.ahora = [this] { return QDateTime(hoy, QTime(12, 0)); };
        s.configuracion = [this] { return configuracion; };
        s.programa.modoFabricante = [this] { return fabricante; };
        s.programa.mostrarTraza = [this] { ++trazas; };
        s.programa.mostrarPrincipal = [this] { ++principal; };
        s.saliendo = [this] { return saliendo; };
        ventana = std::make_unique<FrmEnergias>(s);
    }

    // The window is destroyed before the socket is closed and the program state restored.
    void TearDown() override
    {
        ventana.reset();
        comms::enlace().CerrarSocket();
        platform::setTimeScale(1);
        core::programa() = anterior_;
    }

    // Sets both sides of the model check: the model the window takes from equipo, and the code the
    // meter answers at 537. Tests mismatch the two to force refusals.
    void ponerModelo(int modelo, quint16 codigo)
    {
        equipo.Modelo = modelo;
        meter.setRegister(537, codigo);
    }

    // The meter falls silent from its n-th request of the next read on (the
    // fault set then already applies to that request).
    void callarDesdePeticion(int n)
    {
        // The counter is shared because the connected lambda outlives this call. It counts only
        // requests made after the call, so n is the request's 1-based position in the next read,
        // model check included. Using the window as context ends the connection when the window
        // goes.
        auto vistas = std::make_shared<int>(0);
        QObject::connect(&meter, &SimulatedMeter::requestReceived, ventana.get(), [this, vistas, n](const QByteArray&) {
            if (++*vistas == n)
                meter.setStandingFault(Fault::silence());
        });
    }

    // Opens the window, chooses the line and magnitude and reads.
    void leer(int magnitud = 0, int linea = 0)
    {
        // Abrir runs only while the window is hidden, so consecutive reads share one opening. The
        // IMEI test relies on this to see one lookup per opening.
        if (!ventana->isVisible())
            ventana->Abrir();
        // The line is chosen before the magnitude. The log is cleared just before the click, so
        // requests() holds this read alone. The tests inspect results as soon as the click
        // returns.
        ventana->CboLinea8421->setCurrentIndex(linea);
        ventana->CboMagnitud->setCurrentIndex(magnitud);
        meter.clearLog();
        ventana->CmdFichaEquipo[FrmEnergias::kLeer]->click();
    }

    // Texts of list row n (0-based, as shown) in columns 1..6.
    QStringList filaMostrada(int n) const
    {
        QStringList r;
        const QTreeWidgetItem* item = ventana->ListView1->topLevelItem(n);
        for (int c = 1; c <= 6; ++c)
            r << (item ? item->text(c) : QStringLiteral("<none>"));
        return r;
    }

    // Line -1 means the whole meter. The meter's own stored values go through Texto with the given
    // ratio to give the five texts a row should show.
    QStringList valoresEsperados(int linea, int magnitud, int mes, quint32 relacion = 1) const
    {
        QStringList r;
        for (int i = 0; i < 5; ++i)
            r << Texto(SimulatedMeter::energyValue(linea, magnitud, mes, i), relacion);
        return r;
    }

    // A complete read stores thirteen rows under the magnitude's stored code.
    int filasGuardadas(int codigo)
    {
        return bd.valor(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=?"),
                        {id, codigo})
            .toInt();
    }

    // The column name is spliced into the SQL text because a column cannot be bound as a
    // parameter. FECHA holds year-month numbers such as 2501 for hoy's month and 2412 for the
    // month before.
    qint64 guardado(const char* columna, int fecha, int codigo)
    {
        return bd.valor(QStringLiteral("SELECT %1 FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=? AND FECHA=?")
                            .arg(QLatin1String(columna)),
                        {id, codigo, fecha})
            .toLongLong();
    }

    QTemporaryDir dir_;
    core::Programa anterior_;
    quint16 puerto_ = 0;

public:
    // Address 1 matches the address every Lectura frame carries.
    SimulatedMeter meter{1};
    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base{QStringLiteral("energy_window_test")};
    qint64 id = 0;
    core::EquipoMostrado equipo;
    // With this date, row 0 is 2501 and row 12 is 2401.
    QDate hoy{2025, 1, 20};
    core::ConfiguracionComunicaciones configuracion;
    bool saliendo = false;
    bool fabricante = false;
    int trazas = 0;
    int principal = 0;
    int guardados = 0;
    std::vector<qint64> relaciones;
    test::ScriptedDialogs dialogos;
    std::unique_ptr<FrmEnergias> ventana;
};

// For each model, code and line choice, refills the line list, reads, then checks the exact
// frames, one status text per request, the thirteen rows, the stored count and the current total.
TEST_F(EnergyWindow, ReadSendsTheFramesOfEachModelAndLine)
{
    const struct {
        int modelo;
        quint16 codigo;
        int magnitud;
        int linea;        // choice in the line list
        int banco;
        bool relacion;    // 540 read before the blocks
        int codigoGuardado;
        int lineaMedidor; // line of the meter's bank, -1 whole meter
    } casos[] = {
        {2, 8423, 0, 0, 8192, false, 0, -1},
        {1, 7315, 4, 2, 0x2400, false, 4, -1},   // a single-phase meter ignores the line choice
        {5, 8421, 5, 2, 0x3700, false, 35, 2},
        {4, 8422, 0, 0, 0x2600, true, 10, 0},
        {4, 8422, 3, 1, 0x2F00, true, 23, 1},
        {6, 917, 2, 0, 0x2200, true, 2, -1},
    };
    // The status line while each request is out.
    QStringList estados;
    // estados is captured by reference and the connection lasts for all cases, so it is cleared
    // before each read.
    QObject::connect(&meter, &SimulatedMeter::requestReceived, ventana.get(),
                     [&](const QByteArray&) { estados << ventana->LblMensa->text(); });
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "model " << c.modelo << " magnitude " << c.magnitud);
        ponerModelo(c.modelo, c.codigo);
        // The line list depends on the model, so it is refilled before leer picks an index in it.
        ventana->RellenaL1_L3();
        estados.clear();
        leer(c.magnitud, c.linea);
        EXPECT_EQ(meter.requests(), FramesLectura(c.banco, c.relacion));
        // One status per request: the first, during the model check, is T279.
        ASSERT_EQ(estados.size(), meter.requestCount());
        EXPECT_EQ(estados.first(), QStringLiteral("T279"));
        // L375, the line's choice text and a blank on a 3x1 meter, the magnitude's
        // choice text, L163, then L150 or the months back.
        const QString linea =
            c.lineaMedidor < 0 ? QString() : QLatin1Char(' ') + equipo.Lineas[std::size_t(c.lineaMedidor)] + QLatin1Char(' ');
        // On a 3x1 meter the line name comes wrapped in spaces and is joined with further spaces,
        // so double spaces appear. The magnitude's key is T142 plus the magnitude, for example
        // T147 for magnitude 5.
        const QString prefijo = QStringLiteral("T375 ") + linea + QStringLiteral(" T14%1 T163 ").arg(2 + c.magnitud);
        // estados[primerBloque + k] is the status while block k is out, so +7 is block 7 and the
        // last entry is block 12.
        const int primerBloque = c.relacion ? 2 : 1;
        if (c.relacion) {
            EXPECT_TRUE(estados[1].isEmpty());  // the ratio read shows no status of its own
        }
        EXPECT_EQ(estados[primerBloque], prefijo + QStringLiteral("T150"));
        EXPECT_EQ(estados[primerBloque + 7], prefijo + QStringLiteral("7"));
        EXPECT_EQ(estados.last(), prefijo + QStringLiteral("12"));
        // Once the read ends the status is cleared and no box has appeared.
        EXPECT_TRUE(ventana->LblMensa->text().isEmpty());
        EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(u'|').toStdString();
        for (int mes = 0; mes < 13; ++mes)
            EXPECT_EQ(filaMostrada(mes).mid(1), valoresEsperados(c.lineaMedidor, c.magnitud, mes)) << mes;
        // With ratio 1 the total is stored in tenths of a kWh, the Wh value divided by 100 and
        // rounded.
        EXPECT_EQ(filasGuardadas(c.codigoGuardado), 13);
        // Current period total, stored in tenths.
        EXPECT_EQ(guardado("T", 2501, c.codigoGuardado),
                  qRound64(SimulatedMeter::energyValue(c.lineaMedidor, c.magnitud, 0, 0) / 100.0));
        // After a good read the window stays open, reading is enabled again and the progress bar
        // is hidden.
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_TRUE(ventana->CmdFichaEquipo[FrmEnergias::kLeer]->isEnabled());
        EXPECT_FALSE(ventana->ProgressBar1->isVisible());
    }
}

TEST_F(EnergyWindow, RatioMultipliesShownAndStoredValues)
{
    // Model 6 reads the ratio at 540 before the blocks.
    ponerModelo(6, 917);
    meter.setRegister(540, 100);
    // The arguments are line -1, magnitude 0, month 0 and value 0. With ratio 100 the row shows
    // 12345.6, and 123456 Wh x 100 / 100 = 123456 tenths is what is stored.
    meter.setEnergy(-1, 0, 0, 0, 123456);
    // 4000000000 x 100 / 100 = 4000000000 tenths, which needs the 64-bit column. It shows as
    // 400000000.0 in month 1 (2412), value 3, stored as T3.
    meter.setEnergy(-1, 0, 1, 3, 4000000000u);  // past 2^31 once multiplied
    leer(0);
    EXPECT_EQ(filaMostrada(0)[1], QStringLiteral("12345.6"));
    EXPECT_EQ(filaMostrada(1)[4], QStringLiteral("400000000.0"));
    // Row 5's label carries the year 2024, and its values are the meter's own multiplied by 100.
    EXPECT_EQ(filaMostrada(5), (QStringList{"T158 2024"} + valoresEsperados(-1, 0, 5, 100)));
    EXPECT_EQ(guardado("T", 2501, 0), 123456);
    EXPECT_EQ(guardado("T3", 2412, 0), 4000000000LL);
    // Exactly one ratio is stored for the one read.
    EXPECT_EQ(relaciones, std::vector<qint64>{100});
    // The local web page's energy answer shows what was read.
    web::ContextoWeb ctx;
    ctx.db = bd.db();
    web::TextosExportacion exportacion;
    const QString xml = web::XmlAcumulados(ctx, QString::number(id), QStringLiteral("2412"),
                                           QStringLiteral("2501"), QStringLiteral("0"), false, exportacion);
    EXPECT_TRUE(xml.contains(QStringLiteral("f='2501' d='")) && xml.contains(QStringLiteral("at='12345.6'")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("a3='400000000.0'"))) << xml.toStdString();
    EXPECT_EQ(base.LeerRelacion(id).value_or(-1), 100);

    // A ratio of 0 counts as 1: the months are stored as read, never as zeros,
    // and the record keeps the ratio 1 they were multiplied by.
    meter.setRegister(540, 0);
    leer(0);
    // Ratio 0 works as 1: 123456 / 100 = 1234.56 tenths, rounded to 1235, shown as "123.5".
    EXPECT_EQ(filaMostrada(0)[1], QStringLiteral("123.5"));
    EXPECT_EQ(guardado("T", 2501, 0), 1235);
    EXPECT_EQ(relaciones.back(), 1);
    EXPECT_EQ(base.LeerRelacion(id).value_or(-1), 1);
    // A ratio beyond a signed 16-bit number is used whole.
    meter.setRegister(540, 40000);
    leer(0);
    // 123456 x 40000 = 4938240000 Wh, which is 49382400 tenths, shown as "4938240.0".
    EXPECT_EQ(filaMostrada(0)[1], QStringLiteral("4938240.0"));
    EXPECT_EQ(base.LeerRelacion(id).value_or(-1), 40000);
    EXPECT_EQ(filasGuardadas(0), 13);  // three reads of the same months: replaced
}

TEST_F(EnergyWindow, RereadingReplacesAndKeepsOtherMonths)
{
    // The list covers 2401 to 2501, so 2312 lies outside it; that row and the magnitude-1 row must
    // survive a reread of magnitude 0.
    ASSERT_TRUE(bd.anadirAcumulado(id, 2312, 0, 77));  // outside the 13 months
    ASSERT_TRUE(bd.anadirAcumulado(id, 2501, 1, 88));  // another magnitude
    leer(0);
    meter.setEnergy(-1, 0, 0, 0, 999900);
    leer(0);
    // Thirteen replaced rows plus the untouched 2312 make 14. The new total 999900 Wh is stored as
    // 9999 tenths.
    EXPECT_EQ(filasGuardadas(0), 14);
    EXPECT_EQ(guardado("T", 2501, 0), 9999);
    EXPECT_EQ(guardado("T", 2312, 0), 77);
    EXPECT_EQ(guardado("T", 2501, 1), 88);
}

TEST_F(EnergyWindow, CancelPartWayStoresNothing)
{
    ASSERT_TRUE(bd.anadirAcumulado(id, 2501, 0, 5));
    int bloques = 0;
    // The model check frame is skipped by its register bytes, so bloques counts blocks only.
    QObject::connect(&meter, &SimulatedMeter::requestReceived, ventana.get(), [&](const QByteArray& f) {
        if (f.mid(2, 2) != QByteArray::fromHex("0219") && ++bloques == 7) {
            // The cancel button while row 7 is out; the close button is refused meanwhile.
            EXPECT_TRUE(ventana->PeticionEnCurso);
            EXPECT_FALSE(ventana->CmdFichaEquipo[FrmEnergias::kLeer]->isEnabled());
            EXPECT_FALSE(ventana->CboMagnitud->isEnabled());
            ventana->CmdFichaEquipo[FrmEnergias::kCancelar]->click();
        }
    });
    leer(0);
    // The seventh block's request is the last one sent. Rows 0 to 6 are filled, so the block
    // already out when cancel was pressed still lands.
    EXPECT_EQ(meter.requestCount(), 1 + 7);
    EXPECT_TRUE(dialogos.messages.empty());
    for (int mes = 0; mes < 13; ++mes)
        EXPECT_EQ(filaMostrada(mes)[1].isEmpty(), mes >= 7) << mes;
    // Nothing of a cancelled read is stored, and the earlier row keeps its 5.
    EXPECT_EQ(guardados, 0);
    EXPECT_EQ(guardado("T", 2501, 0), 5);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(ventana->PeticionEnCurso);
    EXPECT_TRUE(ventana->CmdFichaEquipo[FrmEnergias::kLeer]->isEnabled());

    // The next read clears the flag and stores.
    leer(0);
    // A cancelled read leaves nothing behind that stops the next read from storing.
    EXPECT_EQ(guardados, 1);
}

TEST_F(EnergyWindow, ARefusedStoreIsShownAndTheValuesStayAsRead)
{
    // The seeded value 5 shows that a refused store keeps none of its rows.
    ASSERT_TRUE(bd.anadirAcumulado(id, 2501, 0, 5));
    // A read whose store the database refuses: its reason in a box, the status
    // line, and the values as read.
    const auto leerRechazado = [this](const QString& motivo) {
        dialogos.messages.clear();
        leer(0);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        const auto& caja = dialogos.messages[0];
        EXPECT_EQ(caja.icon, platform::BoxIcon::Critical);
        EXPECT_EQ(caja.title, QStringLiteral("Quelvo"));
        EXPECT_TRUE(caja.text.startsWith(QStringLiteral("T646\r\n")) && caja.text.contains(motivo))
            << caja.text.toStdString();
        EXPECT_EQ(ventana->LblMensa->text(), QStringLiteral("T646"));
        for (int mes = 0; mes < 13; ++mes)
            EXPECT_EQ(filaMostrada(mes).mid(1), valoresEsperados(-1, 0, mes)) << mes;
        EXPECT_TRUE(ventana->CmdFichaEquipo[FrmEnergias::kLeer]->isEnabled());
    };
    // A full disk, as the database reports it: nothing of the store is kept.
    ASSERT_TRUE(
        bd.ejecutar(QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON ACUMULADOS "
                                   "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
    // The trigger fails the first insert, yet the seeded row still holds 5, so the earlier
    // replacement steps were not kept either.
    leerRechazado(QStringLiteral("database or disk is full"));
    EXPECT_EQ(guardado("T", 2501, 0), 5);
    // The table gone.
    ASSERT_TRUE(bd.ejecutar(QStringLiteral("DROP TABLE ACUMULADOS")));
    leerRechazado(QStringLiteral("no such table: ACUMULADOS"));
}

TEST_F(EnergyWindow, SilentMeterStopsTheReadWithOneBox)
{
    ASSERT_TRUE(bd.anadirAcumulado(id, 2501, 0, 5));
    // Request 6 is block 4 (requests 2 to 5 are blocks 0 to 3), so rows 0 to 3 hold values and
    // rows 4 on stay empty.
    callarDesdePeticion(1 + 5);  // the model check, then rows 0-4 answered
    leer(0);
    // Later requests stay silent too, yet the read stops after one box.
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(QStringLiteral("T065\r\n")));
    for (int mes = 0; mes < 13; ++mes)
        EXPECT_EQ(filaMostrada(mes)[1].isEmpty(), mes >= 4) << mes;
    EXPECT_EQ(guardados, 0);
    EXPECT_EQ(guardado("T", 2501, 0), 5);
    EXPECT_TRUE(ventana->isVisible());
}

TEST_F(EnergyWindow, ASecondReadStartsFromEmptyRowsOfItsOwnMonths)
{
    leer(0);  // every row filled
    ASSERT_EQ(guardados, 1);
    // February moves the months to 2402 through 2502, with row 0 now 2502.
    hoy = QDate(2025, 2, 3);
    callarDesdePeticion(1 + 5);
    leer(0);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    // The months of the new read, newest first; the rows it did not reach are
    // empty, not the first read's.
    EXPECT_EQ(ventana->ListView1->topLevelItem(0)->text(0), QStringLiteral("2502"));
    EXPECT_EQ(ventana->ListView1->topLevelItem(12)->text(0), QStringLiteral("2402"));
    for (int mes = 0; mes < 13; ++mes) {
        if (mes < 4)
            EXPECT_EQ(filaMostrada(mes).mid(1), valoresEsperados(-1, 0, mes)) << mes;
        else
            EXPECT_EQ(filaMostrada(mes).mid(1), QStringList(5, QString())) << mes;
    }
    // The failed second read stored nothing, so guardados still counts only the first read.
    EXPECT_EQ(guardados, 1);
}

TEST_F(EnergyWindow, UnansweredRatioSendsNoBlock)
{
    ponerModelo(6, 917);
    ASSERT_TRUE(bd.anadirAcumulado(id, 2501, 0, 5));
    // Request 2 is the 540 read, so only the model check and the ratio frames may appear in the
    // log.
    callarDesdePeticion(2);  // the ratio request
    leer(0);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(QStringLiteral("T065\r\n")));
    for (const QByteArray& f : meter.requests())
        EXPECT_TRUE(f == Lectura(537, 3) || f == Lectura(540, 1));
    EXPECT_EQ(guardados, 0);
    EXPECT_EQ(guardado("T", 2501, 0), 5);
    // A ratio that went unanswered is never stored.
    EXPECT_TRUE(relaciones.empty());
}

TEST_F(EnergyWindow, ModelCheckRefusalsCloseTheWindow)
{
    const struct {
        int modelo;
        quint16 codigo;
        Fault fallo;
        QStringList textos;
    } casos[] = {
        {6, 8423, Fault::none(), {"T467  8423T468"}},
        {2, 1234, Fault::none(), {"T469  1234T470"}},
        {2, 8423, Fault::exceptionCode(2), {"", "T471"}},  // the runner's box, then L471
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        dialogos.messages.clear();
        principal = 0;
        ponerModelo(c.modelo, c.codigo);
        // Faults are cleared before and after each read, so only this case's fault applies to its
        // requests.
        meter.clearFaults();
        meter.setStandingFault(c.fallo);
        leer(0);
        meter.clearFaults();
        ASSERT_GE(meter.requestCount(), 1);
        // However many requests were sent, each is the model check frame; no ratio or block
        // request follows a refusal.
        for (const QByteArray& f : meter.requests())
            EXPECT_EQ(f, Lectura(537, 3));
        ASSERT_EQ(dialogos.messages.size(), static_cast<std::size_t>(c.textos.size()));
        if (c.textos.size() == 2) {
            EXPECT_TRUE(dialogos.messages[0].text.startsWith(QStringLiteral("T065\r\n")));
        }
        EXPECT_EQ(dialogos.messages.back().text, c.textos.last());
        EXPECT_EQ(dialogos.messages.back().icon, platform::BoxIcon::Critical);
        EXPECT_FALSE(ventana->isVisible());
        // Every refusal hides the window and shows the main window once.
        EXPECT_EQ(principal, 1);
        EXPECT_EQ(guardados, 0);
    }
}

TEST_F(EnergyWindow, CloseDuringAReadStopsItThenCloses)
{
    // The three ways of closing are tried in turn. Each must wait for the row in progress, stop
    // the read, and then close.
    const std::function<void()> cierres[] = {
        [this] { ventana->close(); },                                           // close box
        [this] { ventana->CmdFichaEquipo[FrmEnergias::kCerrar]->click(); },    // close button
        [this] { QTest::keyClick(ventana.get(), Qt::Key_Escape); },            // Escape
    };
    for (const auto& cerrar : cierres) {
        principal = 0;
        int vistas = 0;
        // The lambda holds a reference to the loop-local vistas, so the connection is dropped
        // after each read.
        auto conexion = QObject::connect(&meter, &SimulatedMeter::requestReceived, ventana.get(),
                                         [&](const QByteArray&) {
                                             // Request 4 is block 2, so closing arrives while that
                                             // block is out.
                                             if (++vistas == 1 + 3) {
                                                 cerrar();
                                                 // Still open while the row in progress completes.
                                                 EXPECT_TRUE(ventana->isVisible());
                                                 EXPECT_EQ(principal, 0);
                                             }
                                         });
        leer(0);
        QObject::disconnect(conexion);
        // No request follows the one in progress when the close came.
        EXPECT_EQ(meter.requestCount(), 1 + 3);
        EXPECT_FALSE(ventana->isVisible());
        EXPECT_EQ(principal, 1);
        EXPECT_EQ(guardados, 0);
        EXPECT_TRUE(dialogos.messages.empty());
        // The window hides, the main window appears once, nothing is stored and no box is shown.
        EXPECT_FALSE(ventana->Leyendo());
    }
}

TEST_F(EnergyWindow, ImeiLookupOncePerOpening)
{
    test::FakeLookupServer dns;
    ASSERT_TRUE(dns.start());
    // Connection type 5 makes the window ask the lookup server for the meter's address, sending
    // the IMEI held in IP with the port.
    core::programa().Configuracion.DNSDIR = QStringLiteral("127.0.0.1");
    core::programa().Configuracion.DNSPORT = dns.port();
    equipo.Conexion = 5;
    equipo.IP = QStringLiteral("356938035643809");
    equipo.Puerto = QStringLiteral("40001");  // a port above a signed 16-bit number
    // Two identical answers are scripted, but only the reopened window may use the second.
    const QByteArray respuesta = "OK;127.0.0.1;" + QByteArray::number(meter.listenTcpRtu()) + "#";
    dns.script({test::FakeLookupServer::Reply::answer(respuesta), test::FakeLookupServer::Reply::answer(respuesta)});

    leer(0);
    // The request is the IMEI and port joined by ';' and ended by '#', and the port 40001 is
    // passed whole.
    EXPECT_EQ(dns.requests, QList<QByteArray>{"356938035643809;40001#"});
    EXPECT_EQ(guardados, 1);
    ASSERT_TRUE(ventana->Imei.Destino());
    EXPECT_EQ(ventana->Imei.Destino()->puerto, meter.listenTcpRtu());
    // A second read in the same opening uses the resolved destination and sends no new lookup.
    leer(1);
    EXPECT_EQ(dns.requests.size(), 1);
    EXPECT_EQ(guardados, 2);

    ventana->CmdFichaEquipo[FrmEnergias::kCerrar]->click();
    // Closing forgets the result, so the next opening looks up again.
    EXPECT_FALSE(ventana->Imei.Resuelto());
    leer(0);
    EXPECT_EQ(dns.requests.size(), 2);
    EXPECT_EQ(guardados, 3);

    // A refused IMEI: its box, the result forgotten, the window closes.
    ventana->CmdFichaEquipo[FrmEnergias::kCerrar]->click();
    // An ERROR# answer shows T065 with the refusal text, sends nothing to the meter and closes the
    // window.
    dns.script({test::FakeLookupServer::Reply::answer("ERROR#")});
    leer(0);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("T065\r\nIMEI NO VALIDO"));
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_FALSE(ventana->Imei.Resuelto());
}

TEST_F(EnergyWindow, ListRowsTitlesAndChoices)
{
    // A whole meter opened in January: the line choice hidden, no line part.
    ventana->Abrir();
    // The title is the T046 key and the meter's name, both preceded by spaces.
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("  T046 Meter 1"));
    EXPECT_FALSE(ventana->CboLinea8421->isVisible());
    // Column 3 is value 1, labelled T1, and T142 is magnitude 0's key; a whole meter adds no line
    // name.
    EXPECT_EQ(ventana->ListView1->headerItem()->text(3), QStringLiteral(" T142 T1 kWh"));
    EXPECT_EQ(ventana->ListView1->topLevelItemCount(), 13);
    EXPECT_EQ(ventana->ListView1->topLevelItem(0)->text(0), QStringLiteral("2501"));
    EXPECT_EQ(filaMostrada(0)[0], QStringLiteral("T150"));
    EXPECT_EQ(filaMostrada(1)[0], QStringLiteral("T162 2024"));
    EXPECT_EQ(ventana->ListView1->topLevelItem(12)->text(0), QStringLiteral("2401"));
    // The month key column stays hidden, yet it keeps the rows in order by month.
    EXPECT_TRUE(ventana->ListView1->isColumnHidden(0));

    // A double-click on the heading opens the trace only in manufacturer mode.
    QTest::mouseDClick(ventana->LblLisEquip, Qt::LeftButton);
    // The heading's double-click does nothing outside manufacturer mode.
    EXPECT_EQ(trazas, 0);
    fabricante = true;
    QTest::mouseDClick(ventana->LblLisEquip, Qt::LeftButton);
    EXPECT_EQ(trazas, 1);

    // A 3x1 meter: its line names, and the titles name the chosen line.
    ponerModelo(5, 8421);
    ventana->Abrir();
    EXPECT_TRUE(ventana->CboLinea8421->isVisible());
    ASSERT_EQ(ventana->CboLinea8421->count(), 3);
    EXPECT_EQ(ventana->CboLinea8421->itemText(1), QStringLiteral(" Hall"));
    ventana->CboLinea8421->setCurrentIndex(1);
    ventana->CboMagnitud->setCurrentIndex(4);
    // The header names the chosen line, the magnitude key T142 + 4 = T146, value label T149 and
    // the unit; magnitude 4 shows kvarh.
    EXPECT_EQ(ventana->ListView1->headerItem()->text(2), QStringLiteral(" Hall T146 T149 kvarh"));

    // A new choice after a read drops the values.
    leer(4, 1);
    EXPECT_EQ(filaMostrada(0).mid(1), valoresEsperados(1, 4, 0));
    ventana->CboMagnitud->setCurrentIndex(0);
    // Changing the magnitude clears the values and relabels the header with the new magnitude.
    EXPECT_TRUE(filaMostrada(0)[1].isEmpty());
    EXPECT_EQ(ventana->ListView1->headerItem()->text(2), QStringLiteral(" Hall T142 T149 kWh"));
}

TEST_F(EnergyWindow, SortingByColumnsShowsItsArrow)
{
    leer(0);
    auto* lista = ventana->ListView1;
    // Arrow code 2 means descending, 1 ascending and 0 none.
    ventana->ListView1_ColumnClick(4);  // T2, first click: descending
    EXPECT_EQ(ventana->ColumnaOrden(), 4);
    EXPECT_EQ(ventana->Orden(), Qt::DescendingOrder);
    EXPECT_EQ(ventana->FlechaColumna(4), 2);
    QStringList t2;
    for (int i = 0; i < 13; ++i)
        t2 << lista->topLevelItem(i)->text(4);
    QStringList ordenados = t2;
    std::sort(ordenados.begin(), ordenados.end(), [](const QString& a, const QString& b) { return b < a; });
    // Sorting compares texts, not numbers, so "9.0" would come before "10.0" in descending order.
    EXPECT_EQ(t2, ordenados);  // compared as texts

    ventana->ListView1_ColumnClick(4);
    EXPECT_EQ(ventana->Orden(), Qt::AscendingOrder);
    EXPECT_EQ(ventana->FlechaColumna(4), 1);

    // The period column sorts by the hidden key: the order in force reversed.
    ventana->ListView1_ColumnClick(1);
    EXPECT_EQ(ventana->ColumnaOrden(), 0);
    EXPECT_EQ(ventana->Orden(), Qt::DescendingOrder);
    EXPECT_EQ(ventana->FlechaColumna(1), 2);
    EXPECT_EQ(ventana->FlechaColumna(4), 0);
    EXPECT_EQ(lista->topLevelItem(0)->text(0), QStringLiteral("2501"));
    ventana->ListView1_ColumnClick(1);
    EXPECT_EQ(ventana->FlechaColumna(1), 1);
    EXPECT_EQ(lista->topLevelItem(0)->text(0), QStringLiteral("2401"));

    // A header click goes through the same rule.
    ventana->ListView1->header()->sectionClicked(5);
    EXPECT_EQ(ventana->FlechaColumna(5), 2);
}

TEST_F(EnergyWindow, ReadKeepsTheDefaultOrderAndRowsLandByMonth)
{
    ventana->Abrir();
    ventana->ListView1_ColumnClick(1);  // oldest first before the read
    // The read rebuilds the list newest first, overriding the oldest-first order chosen before it.
    leer(0);
    // The read rebuilt the list newest first and filled each month's row.
    EXPECT_EQ(ventana->ListView1->topLevelItem(0)->text(0), QStringLiteral("2501"));
    EXPECT_EQ(filaMostrada(12).mid(1), valoresEsperados(-1, 0, 12));
    // Header clicks during a read are ignored.
    QObject::connect(&meter, &SimulatedMeter::requestReceived, ventana.get(),
                     [&](const QByteArray&) { ventana->ListView1_ColumnClick(3); });
    leer(0);
    EXPECT_EQ(ventana->ColumnaOrden(), 0);
    EXPECT_EQ(ventana->ListView1->topLevelItem(0)->text(0), QStringLiteral("2501"));
    EXPECT_EQ(filaMostrada(0).mid(1), valoresEsperados(-1, 0, 0));
}

TEST_F(EnergyWindow, ExportWritesTheListAsShown)
{
    ponerModelo(5, 8421);
    // Fields are separated by ';' and decimals written with ','.
    configuracion.CSV0 = 1;  // ";"
    configuracion.CSV1 = 2;  // ","
    equipo.Descripcion = QStringLiteral("Peñón");
    ventana->RellenaL1_L3();
    leer(2, 2);
    QTemporaryDir d;
    const QString ruta = d.filePath(QStringLiteral("e.csv"));
    dialogos.filePaths.push_back(ruta);
    ventana->CmdFichaEquipo[FrmEnergias::kExportar]->click();
    ASSERT_TRUE(dialogos.messages.empty());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Latin-1, so ñ and ó are single bytes. Splitting on LF leaves CR at the end of
    // each of the 16 lines, followed by an empty piece.
    const QList<QByteArray> lineas = f.readAll().split('\n');
    ASSERT_EQ(lineas.size(), 17);  // 16 lines, each ended by CR LF
    EXPECT_EQ(lineas[0], QByteArray("T164 Pe\xF1\xF3n   Garage\r"));
    EXPECT_EQ(lineas[1], QByteArray("\r"));
    EXPECT_EQ(lineas[2], QByteArray(" T148 ; Garage T144 T149 kWh; Garage T144 T1 kWh; Garage T144 T2 kWh;"
                                    " Garage T144 T3 kWh; Garage T144 T4 kWh;\r"));
    // Each row field, the period label included, is followed by a ';', and each value has its '.'
    // turned into ','.
    QByteArray esperada = "T150;";
    for (const QString& v : valoresEsperados(2, 2, 0))
        esperada += QString(v).replace(u'.', u',').toLatin1() + ';';
    EXPECT_EQ(lineas[3], esperada + '\r');
    EXPECT_TRUE(lineas[15].startsWith("T151 2024;"));
    EXPECT_EQ(lineas[16], QByteArray());
    f.close();

    // An existing file answered No stays as it was.
    dialogos.filePaths.push_back(ruta);
    dialogos.answers.push_back(platform::BoxAnswer::No);
    // The file is rewritten with "keep", so the No answer can be seen to leave its content alone.
    QFile::remove(ruta);
    {
        QFile g(ruta);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("keep");
    }
    ventana->ExportarEnergias();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("T080"));
    EXPECT_EQ(dialogos.messages[0].title, QStringLiteral("T165"));
    // Yes is the default answer, but the queued No decides.
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, platform::BoxAnswer::Yes);
    QFile g(ruta);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("keep"));

    // A failed write shows L081; cancelling the dialog shows nothing.
    dialogos.messages.clear();
    // A path in a folder that does not exist makes the write fail.
    dialogos.filePaths.push_back(d.filePath(QStringLiteral("missing/e.csv")));
    ventana->ExportarEnergias();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("T081"));
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::None);
    // No path is queued for this call, and it adds no box.
    ventana->ExportarEnergias();
    EXPECT_EQ(dialogos.messages.size(), 1u);
}

TEST_F(EnergyWindow, EveryTextItShowsIsWordedInTheSixLanguages)
{
    // What the window shows on a 3x1 meter, during a read, on export and on a
    // refused model, with each text naming its key.
    QStringList vistos;
    ponerModelo(5, 8421);
    ventana->Abrir();
    vistos << ventana->windowTitle() << ventana->LblLisEquip->text() << ventana->Label1[0]->text();
    for (const auto& [indice, boton] : ventana->CmdFichaEquipo)
        vistos << boton->toolTip();
    for (int i = 0; i < ventana->CboMagnitud->count(); ++i)
        vistos << ventana->CboMagnitud->itemText(i);
    QObject::connect(&meter, &SimulatedMeter::requestReceived, ventana.get(),
                     [&](const QByteArray&) { vistos << ventana->LblMensa->text(); });
    leer(3, 1);
    for (int c = 0; c < ventana->ListView1->columnCount(); ++c)
        vistos << ventana->ListView1->headerItem()->text(c);
    for (int n = 0; n < 13; ++n)
        vistos << filaMostrada(n)[0];
    QTemporaryDir d;
    const QString existente = d.filePath(QStringLiteral("e.csv"));
    dialogos.filePaths.push_back(existente);
    ventana->ExportarEnergias();
    dialogos.filePaths.push_back(existente);
    // The same path again brings up the overwrite question.
    ventana->ExportarEnergias();  // the overwrite question
    dialogos.filePaths.push_back(d.filePath(QStringLiteral("missing/e.csv")));
    ventana->ExportarEnergias();
    QFile csv(existente);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    vistos << QString::fromLatin1(csv.readAll());
    // Reopening on model 5 with these codes brings up the two refusal texts, since each refusal
    // closes the window and leer reopens it.
    for (quint16 codigo : {quint16(8423), quint16(1234)}) {
        ponerModelo(5, codigo);
        leer(0);
    }
    meter.setStandingFault(Fault::exceptionCode(2));
    leer(0);
    for (const auto& m : dialogos.messages)
        vistos << m.title << m.text;

    std::set<int> claves;
    // Each key is a T followed by three digits, taken from every string seen.
    const QRegularExpression clave(QStringLiteral("T(\\d{3})"));
    for (const QString& v : vistos)
        for (const auto& m : clave.globalMatch(v))
            claves.insert(m.captured(1).toInt());
    for (int n : {46, 65, 80, 81, 137, 141, 148, 149, 150, 163, 164, 165, 279, 375, 467, 468, 469, 470, 471})
        EXPECT_TRUE(claves.count(n)) << "L" << n << " not seen";
    // ClavesSinTexto must report none of the keys seen.
    EXPECT_EQ(test::ClavesSinTexto(claves), QStringList());
}

TEST_F(EnergyWindow, ProgramEndingIsNotHeldUp)
{
    ventana->Abrir();
    // While the program is ending, closing is accepted and the main window is not brought back.
    saliendo = true;
    EXPECT_TRUE(ventana->close());
    EXPECT_EQ(principal, 0);
}

}  // namespace
