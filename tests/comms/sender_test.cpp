// The request sender against the simulated meter: the shared fault table with
// the main program's results, texts and causes over the serial line (a
// pseudo-terminal), TCP with RTU framing and a Modbus TCP gateway; the trace,
// the opening failures, a serial device that goes away, late gateway answers,
// the program's end during an exchange.
#include "comms/trace_window.h"
#include "comms/sender.h"
#include "comms/modbus_codec.h"
#include "core/language.h"
#include "sender_fixture.h"
#include "support/cpu_time.h"
#include "support/refusing_port.h"
#include "support/sender_faults.h"

#include <QTimer>

#include <cerrno>

using namespace quelvo;
using namespace quelvo::comms;
using core::TipoConexion;
using quelvo::test::CasoFallo;
using quelvo::test::Fault;

namespace {

QByteArray hex(const char* s) { return QByteArray::fromHex(s); }
QString L(int n) { return core::TextoIdioma(n); }

QString TextoEsperado(const test::TextoPrograma& t)
{
    return t.clave == 0 ? kTextoEnviandoDatos : L(t.clave) + QString::fromLatin1(t.resto);
}

void Comprobar(const CasoFallo& c, const ResultadoEnvio& r, test::SimulatedMeter& meter, int unidad)
{
    EXPECT_EQ(r.codigo, c.resultadoPrograma);
    EXPECT_EQ(r.TxtRespuesta, TextoEsperado(c.textoPrograma));
    EXPECT_EQ(r.causa, c.causa);
    EXPECT_EQ(meter.requestCount(), c.peticiones);
    if (c.resultadoPrograma == kResultadoExito && c.ord == kFuncionLectura)
        EXPECT_EQ(r.DatosRecib, meter.bytes(537, 2, unidad));
    else
        EXPECT_TRUE(r.DatosRecib.isEmpty());
}

}  // namespace

class SenderRtu : public test::SenderFixture {
protected:
    void RecorrerTabla(TipoConexion tipo, int puerto, const QString& ip)
    {
        test::RecorrerFallos(meter, test::FallosRtu(), [&](const CasoFallo& c) {
            Comprobar(c, Enviar(1, c.ord, test::DatosCaso(c.ord), tipo, puerto, ip), meter, 1);
        });
    }
};

TEST_F(SenderRtu, FaultTableOverTheSerialLine)
{
    meter.setRegisters(537, {8421, 0xFFFE});
    RecorrerTabla(TipoConexion::Serie, kCom, {});
}

TEST_F(SenderRtu, FaultTableOverTcpWithRtuFraming)
{
    const quint16 puerto = meter.listenTcpRtu();
    meter.setRegisters(537, {20417, 7});
    RecorrerTabla(TipoConexion::Tcp, puerto, QStringLiteral("127.0.0.1"));
    // Every request above went over the one connection.
    EXPECT_EQ(meter.connectionsAccepted(), 1);
}

TEST_F(SenderRtu, SuccessTracesOneLineEachWayAndNoPause)
{
    tiempos.pausa = 5000;
    const qint64 antes = platform::tickCount();
    const ResultadoEnvio r = EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1));
    ASSERT_EQ(r.codigo, kResultadoExito);
    EXPECT_EQ(r.intentos, 1);
    EXPECT_LT(platform::tickCount() - antes, 5000);
    ASSERT_EQ(traza.size(), 2u);
    EXPECT_EQ(traza[0].bytes, hex("010402190001E1B5"));
    EXPECT_EQ(traza[0].sentido, 0);
    EXPECT_EQ(traza[1].sentido, 1);
    EXPECT_EQ(traza[1].bytes.left(5), hex("01040220E5"));  // 8421 = 0x20E5
    EXPECT_EQ(BytesAPalabra(r.DatosRecib), 8421);
}

TEST_F(SenderRtu, EveryAttemptTracesWhatArrivedEvenNothing)
{
    meter.pushFaults({Fault::silence(), Fault::silence()});
    EXPECT_EQ(EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1)).codigo, kResultadoFallo);
    ASSERT_EQ(traza.size(), 4u);
    EXPECT_EQ(traza[1].sentido, 1);
    EXPECT_TRUE(traza[1].bytes.isEmpty());
    EXPECT_TRUE(traza[3].bytes.isEmpty());
}

TEST_F(SenderRtu, PortThatCannotOpenGives100WithoutTrace)
{
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM9", dir.filePath("no-such-device")));
    ResultadoEnvio r = Enviar(1, kFuncionLectura, DatosLectura(537, 1), TipoConexion::Serie, 9);
    EXPECT_EQ(r.codigo, kResultadoSinPuerto);
    EXPECT_EQ(r.causa, Causa::PuertoNoAbierto);
    // The device and the reason, in the status text too.
    const QString dispositivo = dir.filePath("no-such-device");
    EXPECT_EQ(r.razon, dispositivo + ": " + L(620));
    EXPECT_EQ(r.TxtRespuesta, L(386) + " (" + r.razon + ")");
    EXPECT_FALSE(enlace.RazonApertura().isEmpty());  // the system's words
    EXPECT_TRUE(traza.empty());
    EXPECT_FALSE(enlace.SerieAbierta());
    // The box of result 100 keeps its text and adds that line.
    EXPECT_EQ(comms::TextoFalloComunicacion(r.codigo, r.TxtRespuesta, r.razon), L(65) + "\r\n" + r.razon);
    EXPECT_EQ(comms::TextoFalloComunicacion(r.codigo, r.TxtRespuesta), L(65));
    // Settings the port refuses count the same, told in the system's words.
    r = Enviar(1, kFuncionLectura, DatosLectura(537, 1), TipoConexion::Serie, kCom, {}, "9600,X,8,1");
    EXPECT_EQ(r.codigo, kResultadoSinPuerto);
    EXPECT_TRUE(r.razon.endsWith(": Invalid argument")) << r.razon.toStdString();
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(SenderRtu, ConnectionThatCannotOpenGives100WithoutTrace)
{
    const quelvo::test::PuertoQueRechaza cerrado;
    ASSERT_NE(cerrado.puerto(), 0);
    const quint16 puerto = cerrado.puerto();
    for (TipoConexion tipo : {TipoConexion::Tcp, TipoConexion::Pasarela}) {
        SCOPED_TRACE(core::NumeroConexion(tipo));
        const ResultadoEnvio r = Enviar(1, kFuncionLectura, DatosLectura(537, 1), tipo, puerto, "127.0.0.1");
        EXPECT_EQ(r.codigo, kResultadoSinPuerto);
        EXPECT_EQ(r.causa, Causa::PuertoNoAbierto);
        EXPECT_EQ(r.razon, QStringLiteral("127.0.0.1:%1: ").arg(puerto) + L(622));
        EXPECT_EQ(r.TxtRespuesta, L(386) + " (" + r.razon + ")");
        EXPECT_TRUE(traza.empty());
    }
}

TEST(OpeningFailure, NamesTheDeviceAndTheReason)
{
    const struct {
        comms::FalloApertura fallo;
        int texto;  // 0: the system's words
    } casos[] = {{comms::FalloApertura::SinDispositivo, 620},
                 {comms::FalloApertura::Rechazada, 622},
                 {comms::FalloApertura::SinRespuesta, 623},
                 {comms::FalloApertura::Otro, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(comms::TextoFalloApertura("/dev/ttyUSB0", c.fallo, "Some words"),
                  QStringLiteral("/dev/ttyUSB0: ") + (c.texto ? core::TextoIdioma(c.texto) : QStringLiteral("Some words")));
    }
}

TEST_F(SenderRtu, AddressesThatDoNotFitAreRefusedBeforeSending)
{
    meter.addAddress(0);  // would answer a wrapped 256 if it were ever sent
    const quint16 puerto = meter.listenModbusTcp();
    for (int eq : {0, 248, 256, 257, -1}) {
        SCOPED_TRACE(eq);
        for (const ResultadoEnvio& r :
             {EnviarSerie(eq, kFuncionLectura, DatosLectura(537, 1)),
              Enviar(eq, kFuncionLectura, DatosLectura(537, 1), TipoConexion::Pasarela, puerto, "127.0.0.1")}) {
            EXPECT_EQ(r.codigo, kResultadoFallo);
            EXPECT_EQ(r.causa, Causa::PeticionRechazada);
            EXPECT_EQ(r.intentos, 0);
            EXPECT_EQ(r.TxtRespuesta, L(387) + " " + r.razon);
            EXPECT_FALSE(r.razon.isEmpty());
        }
    }
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_TRUE(traza.empty());
}

TEST_F(SenderRtu, OpenPortIsReusedAndReopenedOnOtherSettings)
{
    ASSERT_EQ(EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1)).codigo, kResultadoExito);
    EXPECT_TRUE(enlace.SerieAbierta());
    ASSERT_EQ(Enviar(1, kFuncionLectura, DatosLectura(537, 1), TipoConexion::Serie, kCom, {}, "19200,E,8,1").codigo,
              kResultadoExito);
    EXPECT_EQ(enlace.ConfigSerie(), "19200,E,8,1");
    EXPECT_TRUE(enlace.SerieAbierta());
}

TEST_F(SenderRtu, TimingFollowsConnectionKindAndModemState)
{
    core::ConfiguracionComunicaciones c;
    c.ASDU0 = 1100; c.ASDU1 = 110; c.ASDU2 = 1;
    c.TCP1 = 2200; c.TCP2 = 220; c.TCP3 = 2;
    c.MODEMASDU0 = 3300; c.MODEMASDU1 = 330; c.MODEMASDU2 = 3;
    for (TipoConexion tipo : {TipoConexion::Tcp, TipoConexion::Pasarela, TipoConexion::Imei}) {
        EXPECT_EQ(TiemposPorConexion(tipo, c, false).espera, 2200);
        EXPECT_EQ(TiemposPorConexion(tipo, c, true).pausa, 220);
    }
    for (TipoConexion tipo : {TipoConexion::Ninguna, TipoConexion::Serie, TipoConexion::Modem}) {
        EXPECT_EQ(TiemposPorConexion(tipo, c, false).intentos, 1);
        EXPECT_EQ(TiemposPorConexion(tipo, c, true).pausa, 330);
    }
    // Settings out of range still give one try of at least 1 ms.
    c.ASDU0 = 0; c.ASDU1 = -5; c.ASDU2 = 0;
    EXPECT_EQ(TiemposPorConexion(TipoConexion::Serie, c, false).espera, 1);
    EXPECT_EQ(TiemposPorConexion(TipoConexion::Serie, c, false).pausa, 0);
    EXPECT_EQ(TiemposPorConexion(TipoConexion::Serie, c, false).intentos, 1);

    // The program-wide form reads the program's settings and modem state.
    core::programa().Configuracion.MODEMASDU2 = 3;
    core::programa().ModemConectado = true;
    EXPECT_EQ(TiemposPorConexion(TipoConexion::Serie).intentos, 3);
    // The timings apply to the exchange itself: three attempts.
    meter.setStandingFault(Fault::silence());
    tiempos = TiemposPorConexion(TipoConexion::Serie);
    EXPECT_EQ(EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1)).codigo, kResultadoFallo);
    EXPECT_EQ(meter.requestCount(), 3);
}

TEST_F(SenderRtu, BusSearchTellsSilenceByItsCause)
{
    meter.addAddress(3, 917);
    meter.addAddress(5, 4906);
    int respondieron = 0;
    for (int eq = 1; eq <= 6; ++eq) {
        SCOPED_TRACE(eq);
        const ResultadoEnvio r = EnviarSerie(eq, kFuncionLectura, DatosLectura(537, 1));
        if (r.exito()) {
            ++respondieron;
            EXPECT_EQ(BytesAPalabra(r.DatosRecib), eq == 1 ? 8421 : eq == 3 ? 917 : 4906);
        } else {
            EXPECT_EQ(r.causa, Causa::Silencio);
            EXPECT_EQ(r.TxtRespuesta, L(385));
        }
    }
    EXPECT_EQ(respondieron, 3);
}

TEST_F(SenderRtu, SerialDeviceThatGoesAwayEndsTheExchangeAtOnceAndIsReopenedWhenBack)
{
    meter.setStandingFault(Fault::silence());
    ASSERT_EQ(EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1)).causa, Causa::Silencio);
    ASSERT_TRUE(enlace.SerieAbierta());
    // The adapter is unplugged while the meter is being asked, on the real clock:
    // the exchange ends at once, having idled (not spun) while it waited.
    platform::setTimeScale(1);
    tiempos.espera = 4000;
    // A read that meets end-of-file leaves errno as it was, so the port's error is
    // whatever an earlier call left there; with nothing left it reads as a plain
    // read error (the simulated meter's own reads would otherwise leave EAGAIN).
    QTimer::singleShot(100, &meter, [this] {
        meter.close();
        errno = 0;
    });
    ResultadoEnvio r;
    const test::Coste coste = test::Medir([&] { r = EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1)); });
    platform::setTimeScale(20);
    EXPECT_LT(coste.realMs, 1500) << "no time-out ran out";
    EXPECT_LT(coste.cpuMs, 600) << "the wait idled; " << coste.realMs << " ms took " << coste.cpuMs << " ms of CPU";
    EXPECT_EQ(r.codigo, kResultadoFallo);
    EXPECT_EQ(r.causa, Causa::PuertoPerdido);
    EXPECT_EQ(r.intentos, 1);
    EXPECT_FALSE(r.razon.isEmpty());
    EXPECT_EQ(r.TxtRespuesta, L(585));
    EXPECT_FALSE(enlace.SerieAbierta());
    // While it is away (its device node is gone) the port does not open.
    ASSERT_TRUE(core::EscribirIni(QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(kCom), dir.filePath("gone")));
    r = EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1));
    EXPECT_EQ(r.codigo, kResultadoSinPuerto);
    // Back again (under a new device name): the next request opens it.
    meter.clearFaults();
    ASSERT_TRUE(core::EscribirIni(QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(kCom), meter.openPty()));
    r = EnviarSerie(1, kFuncionLectura, DatosLectura(537, 1));
    EXPECT_EQ(r.codigo, kResultadoExito);
    EXPECT_EQ(BytesAPalabra(r.DatosRecib), 8421);
}

// The program's end asked while a silent meter's answer is awaited (the line let
// go with it): the exchange is abandoned after its one request, with no further
// try, and a later call neither opens the line again nor sends anything.
TEST_F(SenderRtu, TheProgramsEndAbandonsTheExchangeUnderWayAndOpensNothingAfter)
{
    const quint16 puertoTcp = meter.listenTcpRtu();
    ASSERT_NE(puertoTcp, 0);
    const struct {
        const char* nombre;
        TipoConexion tipo;
        int puerto;
        QString ip;
    } casos[] = {
        {"serial", TipoConexion::Serie, kCom, QString()},
        {"TCP", TipoConexion::Tcp, puertoTcp, QStringLiteral("127.0.0.1")},
    };
    meter.setStandingFault(Fault::silence());
    tiempos.intentos = 3;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        bool fin = false;
        enlace.FijarFinPedido([&fin] { return fin; });
        meter.clearLog();
        const QMetaObject::Connection conexion =
            QObject::connect(&meter, &test::SimulatedMeter::requestReceived, &meter, [&] {
                fin = true;
                enlace.CerrarSerie();
                enlace.CerrarSocket();
            });
        ResultadoEnvio r = Enviar(1, kFuncionLectura, DatosLectura(537, 1), c.tipo, c.puerto, c.ip);
        QObject::disconnect(conexion);
        EXPECT_EQ(r.causa, Causa::Cancelada);
        EXPECT_EQ(r.intentos, 1);
        EXPECT_NE(r.codigo, kResultadoExito);
        r = Enviar(1, kFuncionEscritura, DatosEscritura(528, hex("0009")), c.tipo, c.puerto, c.ip);
        EXPECT_EQ(r.causa, Causa::Cancelada);
        EXPECT_FALSE(enlace.SerieAbierta());
        EXPECT_FALSE(enlace.SocketConectado());
        platform::pause(3 * tiempos.espera);
        EXPECT_EQ(meter.requestCount(), 1);
        enlace.FijarFinPedido({});
    }
}

class SenderGateway : public test::SenderFixture {
protected:
    ResultadoEnvio EnviarPasarela(int eq, int ord, const QByteArray& datos)
    {
        return Enviar(eq, ord, datos, TipoConexion::Pasarela, puerto, QStringLiteral("127.0.0.1"));
    }
    quint16 puerto = meter.listenModbusTcp();
};

TEST_F(SenderGateway, FaultTableInModbusTcpFraming)
{
    meter.addAddress(5);
    meter.setRegisters(537, {0x1234, 0x5678}, 5);
    test::RecorrerFallos(meter, test::FallosPasarela(), [&](const CasoFallo& c) {
        Comprobar(c, EnviarPasarela(5, c.ord, test::DatosCaso(c.ord)), meter, 5);
    });
    EXPECT_EQ(meter.connectionsAccepted(), 1);
}

TEST_F(SenderGateway, FunctionCodeOfTheAnswerIsCompared)
{
    // Function 3 answered to a function 4 request: a failed attempt, not data.
    const QByteArray otra = hex("0001000000070103041234ABCD");
    meter.pushFaults({Fault::rawAnswer(otra), Fault::silence()});
    const ResultadoEnvio r = EnviarPasarela(1, kFuncionLectura, DatosLectura(537, 2));
    EXPECT_EQ(r.codigo, kResultadoFallo);
    EXPECT_TRUE(r.DatosRecib.isEmpty());
    EXPECT_EQ(meter.requestCount(), 2);
}

TEST_F(SenderGateway, TransactionIdsStartAtOneAndNeverReachZero)
{
    ASSERT_EQ(EnviarPasarela(1, kFuncionLectura, DatosLectura(537, 1)).codigo, kResultadoExito);
    EXPECT_EQ(meter.requests().at(0), hex("000100000006010402190001"));
    // Retries carry new identifiers.
    meter.pushFault(Fault::silence());
    ASSERT_EQ(EnviarPasarela(1, kFuncionLectura, DatosLectura(537, 1)).codigo, kResultadoExito);
    EXPECT_EQ(meter.requests().at(1).left(2), hex("0002"));
    EXPECT_EQ(meter.requests().at(2).left(2), hex("0003"));
    for (int i = 0; i < 253; ++i)
        enlace.AvanzarIdTransaccion();
    EXPECT_EQ(enlace.IdTransaccion(), 1);
}

TEST_F(SenderGateway, LateAnswerToAnEarlierTryDoesNotEndTheRetry)
{
    // The first try's answer comes after its time-out, during the second try,
    // and the second try's own answer a moment later: it is taken.
    platform::setTimeScale(2);  // the order of the two answers must hold on a loaded machine
    tiempos = {1000, 200, 2};
    meter.pushFaults({Fault::delayed(1400), Fault::delayed(600)});
    const ResultadoEnvio r = EnviarPasarela(1, kFuncionLectura, DatosLectura(537, 1));
    EXPECT_EQ(r.codigo, kResultadoExito);
    EXPECT_EQ(r.causa, Causa::Ninguna);
    EXPECT_EQ(r.TxtRespuesta, kTextoEnviandoDatos);
    EXPECT_EQ(BytesAPalabra(r.DatosRecib), 8421);
    EXPECT_EQ(r.intentos, 2);
    ASSERT_EQ(meter.requestCount(), 2);
    // The trace of the second try shows both answers, the late one first.
    ASSERT_EQ(traza.size(), 4u);
    EXPECT_EQ(traza[3].bytes.left(2), hex("0001"));
    EXPECT_EQ(traza[3].bytes.mid(11, 2), hex("0002"));
}

TEST_F(SenderRtu, ProgramWideSenderChoosesTheTransportByConnectionKind)
{
    const quint16 rtu = meter.listenTcpRtu();
    const quint16 gateway = meter.listenModbusTcp();
    // Time-outs far above any answer's time: one try each, even on a loaded machine
    // where the process may sit unscheduled for a good part of a second. An answer
    // ends the wait when it arrives, so a long time-out costs nothing here.
    core::programa().Configuracion.ASDU0 = 60000;
    core::programa().Configuracion.TCP1 = 60000;
    core::programa().Configuracion.TCP0 = 70;  // connection wait, units of 0.864 s
    struct CasoK {
        TipoConexion tipo;
        int puerto;
    };
    const CasoK casos[] = {
        {TipoConexion::Ninguna, kCom}, {TipoConexion::Serie, kCom}, {TipoConexion::Modem, kCom},
        {TipoConexion::Tcp, rtu},      {TipoConexion::Imei, rtu},   {TipoConexion::Pasarela, gateway},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(core::NumeroConexion(c.tipo));
        meter.clearLog();
        const ResultadoEnvio r = comms::Enviar(1, kFuncionLectura, DatosLectura(537, 1), c.puerto, "9600,N,8,1",
                                               c.tipo, "127.0.0.1");
        EXPECT_EQ(r.codigo, kResultadoExito);
        EXPECT_EQ(BytesAPalabra(r.DatosRecib), 8421);
        ASSERT_EQ(meter.requestCount(), 1);
        // RTU frames start with address and function; Modbus TCP with the transaction id.
        if (c.tipo == TipoConexion::Pasarela)
            EXPECT_EQ(meter.requests().at(0).size(), 12);
        else
            EXPECT_EQ(meter.requests().at(0).left(2), hex("0104"));
    }
    // The program's trace window got every frame.
    EXPECT_TRUE(analizador().Texto().contains("Tx 01,04,02,19,00,01,E1,B5,"));
    comms::enlace().CerrarSerie();
    comms::enlace().CerrarSocket();
}
