// The request sender against the simulated meter: the attempt loop, the checks
// and the status texts of each fault, over the serial line (a pseudo-terminal),
// TCP with RTU framing and a Modbus TCP gateway.
#include "comms/trace_window.h"
#include "comms/sender.h"
#include "comms/modbus_codec.h"
#include "core/language.h"
#include "sender_fixture.h"

#include <QTcpServer>

using namespace quelvo;
using namespace quelvo::comms;
using quelvo::test::Fault;

namespace {

QByteArray hex(const char* s) { return QByteArray::fromHex(s); }
QString L(int n) { return core::TextoIdioma(n); }

struct Caso {
    const char* que;
    std::vector<Fault> fallos;
    int ord;
    int resultado;
    QString texto;
    int peticiones;  // requests the meter saw
};

// Read of 537..538 or write of 513 (the programming-enable register).
QByteArray datosDe(int ord)
{
    return ord == 4 ? DatosLectura(537, 2) : DatosEscritura(513, hex("5A3C"));
}

// Exception 6 whose CRC is wrong: not taken for a busy meter.
Fault ocupadoSinCrc()
{
    Fault f = Fault::busy();
    f.badCrc = true;
    return f;
}

std::vector<Caso> casosRtu()
{
    const QString ok = kTextoEnviandoDatos;
    // Echo of a write with another register count (01 10 0201 0002) and its CRC, low byte first.
    const Fault otroEco = Fault::rawAnswer(hex("01100201000211B0"));
    return {
        {"answered at once", {}, 4, 0, ok, 1},
        {"silence then answer", {Fault::silence()}, 4, 0, ok, 2},
        {"busy then answer", {Fault::busy()}, 4, 0, ok, 2},
        {"busy then silence", {Fault::busy(), Fault::silence()}, 4, 2, L(385), 2},
        {"busy then bad crc keeps busy", {Fault::busy(), Fault::crc()}, 4, 2, L(376), 2},
        {"exception 2 ends at once", {Fault::exceptionCode(2)}, 4, 1, L(380), 1},
        {"exception 1", {Fault::exceptionCode(1)}, 4, 1, L(379), 1},
        {"exception 3", {Fault::exceptionCode(3)}, 4, 1, L(381), 1},
        {"exception 4 to a read", {Fault::exceptionCode(4)}, 4, 1, L(383) + " 4", 1},
        {"exception 4 to a write", {Fault::exceptionCode(4)}, 16, 1, L(383) + "= 4", 1},
        {"bad crc every time", {Fault::crc(), Fault::crc()}, 4, 1, L(376), 2},
        {"exception with bad crc", {ocupadoSinCrc(), ocupadoSinCrc()}, 4, 1, L(376), 2},
        {"short answer", {Fault::truncated(7), Fault::truncated(7)}, 4, 1, L(378), 2},
        {"three bytes only", {Fault::truncated(3), Fault::truncated(3)}, 4, 1, L(384), 2},
        {"trailing bytes ignored", {Fault::trailingBytes(hex("0102"))}, 4, 0, ok, 1},
        {"answer split over several writes", {Fault::split(4, 5)}, 4, 0, ok, 1},
        {"byte count not what was asked", {Fault::byteCount(), Fault::byteCount()}, 4, 1, L(384), 2},
        {"answer from another address", {Fault::otherUnit(), Fault::otherUnit()}, 4, 1, L(384), 2},
        {"silence every time", {Fault::silence(), Fault::silence()}, 4, 1, L(385), 2},
        {"write echoed", {}, 16, 0, ok, 1},
        {"write echo stops after 6 bytes", {Fault::truncated(6), Fault::truncated(6)}, 16, 1, L(378), 2},
        {"write echo with other count", {otroEco, otroEco}, 16, 1, L(377), 2},
    };
}

void comprobar(const Caso& c, int resultado, const QByteArray& datos, const QString& texto,
               test::SimulatedMeter& meter)
{
    EXPECT_EQ(resultado, c.resultado);
    EXPECT_EQ(texto, c.texto);
    EXPECT_EQ(meter.requestCount(), c.peticiones);
    if (c.resultado == 0 && c.ord == 4)
        EXPECT_EQ(datos, meter.bytes(537, 2));
    else
        EXPECT_TRUE(datos.isEmpty());
}

}  // namespace

class SenderRtu : public test::SenderFixture {};

TEST_F(SenderRtu, AttemptLoopOverTheSerialLine)
{
    meter.setRegisters(537, {8421, 0xFFFE});
    for (const auto& c : casosRtu()) {
        SCOPED_TRACE(c.que);
        meter.clearFaults();
        meter.clearLog();
        for (const auto& f : c.fallos)
            meter.pushFault(f);
        QByteArray datos = "junk";
        QString texto;
        const int r = EnviadorTramaRTU(enlace, 1, c.ord, datosDe(c.ord), kCom, "9600,N,8,1", 1, {}, datos, texto);
        comprobar(c, r, datos, texto, meter);
    }
}

TEST_F(SenderRtu, AttemptLoopOverTcpWithRtuFraming)
{
    const quint16 puerto = meter.listenTcpRtu();
    meter.setRegisters(537, {20417, 7});
    for (const auto& c : casosRtu()) {
        SCOPED_TRACE(c.que);
        meter.clearFaults();
        meter.clearLog();
        for (const auto& f : c.fallos)
            meter.pushFault(f);
        QByteArray datos;
        QString texto;
        const int r = EnviadorTramaRTU(enlace, 1, c.ord, datosDe(c.ord), puerto, {}, 2, "127.0.0.1", datos, texto);
        comprobar(c, r, datos, texto, meter);
    }
    // Every request above went over the one connection.
    EXPECT_EQ(meter.connectionsAccepted(), 1);
}

TEST_F(SenderRtu, SuccessTracesOneLineEachWayAndNoPause)
{
    core::programa().Configuracion.ASDU1 = 5000;
    const qint64 antes = platform::tickCount();
    QByteArray datos;
    QString texto;
    ASSERT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), kCom, "9600,N,8,1", 1, {}, datos, texto), 0);
    EXPECT_LT(platform::tickCount() - antes, 5000);
    ASSERT_EQ(traza.size(), 2u);
    EXPECT_EQ(traza[0].bytes, hex("010402190001E1B5"));
    EXPECT_EQ(traza[0].sentido, 0);
    EXPECT_EQ(traza[1].sentido, 1);
    EXPECT_EQ(traza[1].bytes.left(5), hex("01040220E5"));  // 8421 = 0x20E5
    EXPECT_EQ(BytesAPalabra(datos), 8421);
}

TEST_F(SenderRtu, EveryAttemptTracesWhatArrivedEvenNothing)
{
    meter.pushFaults({Fault::silence(), Fault::silence()});
    QByteArray datos;
    QString texto;
    EXPECT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), kCom, "9600,N,8,1", 1, {}, datos, texto), 1);
    ASSERT_EQ(traza.size(), 4u);
    EXPECT_EQ(traza[1].sentido, 1);
    EXPECT_TRUE(traza[1].bytes.isEmpty());
    EXPECT_TRUE(traza[3].bytes.isEmpty());
}

TEST_F(SenderRtu, PortThatCannotOpenGives100WithoutTrace)
{
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM9", dir.filePath("no-such-device")));
    QByteArray datos;
    QString texto;
    EXPECT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), 9, "9600,N,8,1", 1, {}, datos, texto), 100);
    EXPECT_EQ(texto, L(386));
    EXPECT_TRUE(traza.empty());
    EXPECT_FALSE(enlace.SerieAbierta());
    // Settings the port refuses count the same.
    EXPECT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), kCom, "9600,X,8,1", 1, {}, datos, texto), 100);
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(SenderRtu, ConnectionThatCannotOpenGives100WithoutTrace)
{
    QTcpServer cerrado;
    ASSERT_TRUE(cerrado.listen(QHostAddress::LocalHost, 0));
    const quint16 puerto = cerrado.serverPort();
    cerrado.close();
    QByteArray datos;
    QString texto;
    EXPECT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), puerto, {}, 2, "127.0.0.1", datos, texto), 100);
    EXPECT_EQ(texto, L(386));
    EXPECT_TRUE(traza.empty());
    EXPECT_EQ(EnviadorTramaPASARELA(enlace, 1, 4, DatosLectura(537, 1), puerto, "127.0.0.1", datos, texto), 100);
    EXPECT_EQ(texto, L(386));
    EXPECT_TRUE(traza.empty());
}

TEST_F(SenderRtu, AddressesThatDoNotFitAreRefusedBeforeSending)
{
    meter.addAddress(0);  // would answer a wrapped 256 if it were ever sent
    const quint16 puerto = meter.listenModbusTcp();
    for (int eq : {0, 248, 256, 257, -1}) {
        SCOPED_TRACE(eq);
        QByteArray datos;
        QString texto;
        EXPECT_EQ(EnviadorTramaRTU(enlace, eq, 4, DatosLectura(537, 1), kCom, "9600,N,8,1", 1, {}, datos, texto), 1);
        EXPECT_TRUE(texto.startsWith(L(387) + " "));
        EXPECT_EQ(EnviadorTramaPASARELA(enlace, eq, 4, DatosLectura(537, 1), puerto, "127.0.0.1", datos, texto), 1);
        EXPECT_TRUE(texto.startsWith(L(387) + " "));
    }
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_TRUE(traza.empty());
}

TEST_F(SenderRtu, OpenPortIsReusedAndReopenedOnOtherSettings)
{
    QByteArray datos;
    QString texto;
    ASSERT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), kCom, "9600,N,8,1", 1, {}, datos, texto), 0);
    EXPECT_TRUE(enlace.SerieAbierta());
    ASSERT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), kCom, "19200,E,8,1", 1, {}, datos, texto), 0);
    EXPECT_EQ(enlace.ConfigSerie(), "19200,E,8,1");
    EXPECT_TRUE(enlace.SerieAbierta());
}

TEST_F(SenderRtu, TimingFollowsConnectionKindAndModemState)
{
    auto& c = core::programa().Configuracion;
    c.ASDU0 = 1100; c.ASDU1 = 110; c.ASDU2 = 1;
    c.TCP1 = 2200; c.TCP2 = 220; c.TCP3 = 2;
    c.MODEMASDU0 = 3300; c.MODEMASDU1 = 330; c.MODEMASDU2 = 3;
    for (int kind : {2, 4, 5})
        EXPECT_EQ(TiemposPorConexion(kind).espera, 2200);
    for (int kind : {0, 1, 3})
        EXPECT_EQ(TiemposPorConexion(kind).intentos, 1);
    core::programa().ModemConectado = true;
    EXPECT_EQ(TiemposPorConexion(1).pausa, 330);
    EXPECT_EQ(TiemposPorConexion(2).pausa, 220);
    // The modem timings apply to the exchange itself: three attempts.
    meter.setStandingFault(Fault::silence());
    QByteArray datos;
    QString texto;
    EXPECT_EQ(EnviadorTramaRTU(enlace, 1, 4, DatosLectura(537, 1), kCom, "9600,N,8,1", 3, {}, datos, texto), 1);
    EXPECT_EQ(meter.requestCount(), 3);
}

TEST_F(SenderRtu, BusSearchAddressesOnOneLine)
{
    meter.addAddress(3, 917);
    meter.addAddress(5, 4906);
    int respondieron = 0;
    for (int eq = 1; eq <= 6; ++eq) {
        QByteArray datos;
        QString texto;
        const int r = EnviadorTramaRTU(enlace, eq, 4, DatosLectura(537, 1), kCom, "9600,N,8,1", 1, {}, datos, texto);
        if (r == 0) {
            ++respondieron;
            EXPECT_EQ(BytesAPalabra(datos), eq == 1 ? 8421 : eq == 3 ? 917 : 4906);
        } else {
            EXPECT_EQ(texto, L(385));
        }
    }
    EXPECT_EQ(respondieron, 3);
}

class SenderGateway : public test::SenderFixture {};

TEST_F(SenderGateway, ExchangesInModbusTcpFraming)
{
    const quint16 puerto = meter.listenModbusTcp();
    meter.addAddress(5);
    meter.setRegister(537, 0x1234, 5);
    const QString ok = kTextoEnviandoDatos;
    struct CasoG {
        const char* que;
        std::vector<Fault> fallos;
        int ord;
        int resultado;
        QString texto;
        int peticiones;
    };
    const std::vector<CasoG> casos = {
        {"read", {}, 4, 0, ok, 1},
        {"write", {}, 16, 0, ok, 1},
        {"exception 2", {Fault::exceptionCode(2)}, 4, 1, L(380), 1},
        {"exception 7", {Fault::exceptionCode(7)}, 16, 1, L(383) + " 7", 1},
        {"busy on every attempt", {Fault::busy(), Fault::busy()}, 4, 2, L(382), 2},
        {"busy then answer", {Fault::busy()}, 4, 0, ok, 2},
        {"other transaction every time", {Fault::otherTransaction(), Fault::otherTransaction()}, 4, 1, ok, 2},
        {"other transaction then answer", {Fault::otherTransaction()}, 4, 0, ok, 2},
        {"other unit", {Fault::otherUnit(), Fault::otherUnit()}, 4, 1, ok, 2},
        {"truncated", {Fault::truncated(9), Fault::truncated(9)}, 4, 1, ok, 2},
        {"silence", {Fault::silence(), Fault::silence()}, 4, 1, L(385), 2},
        {"header cut short", {Fault::truncated(4), Fault::truncated(4)}, 4, 1, L(384), 2},
        {"byte count not what was asked", {Fault::byteCount(), Fault::byteCount()}, 4, 1, L(384), 2},
        {"split answer", {Fault::split(3)}, 4, 0, ok, 1},
        {"trailing bytes", {Fault::trailingBytes(hex("AABB"))}, 4, 0, ok, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        meter.clearFaults();
        meter.clearLog();
        for (const auto& f : c.fallos)
            meter.pushFault(f);
        QByteArray datos = "junk";
        QString texto;
        const int r = EnviadorTramaPASARELA(enlace, 5, c.ord, datosDe(c.ord), puerto, "127.0.0.1", datos, texto);
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(texto, c.texto);
        EXPECT_EQ(meter.requestCount(), c.peticiones);
        if (c.resultado == 0 && c.ord == 4)
            EXPECT_EQ(datos, meter.bytes(537, 2, 5));
        else
            EXPECT_TRUE(datos.isEmpty());
    }
    EXPECT_EQ(meter.connectionsAccepted(), 1);
}

TEST_F(SenderGateway, FunctionCodeOfTheAnswerIsCompared)
{
    const quint16 puerto = meter.listenModbusTcp();
    // Function 3 answered to a function 4 request: a failed attempt, not data.
    const QByteArray otra = hex("0001000000070103041234ABCD");
    meter.pushFaults({Fault::rawAnswer(otra), Fault::silence()});
    QByteArray datos;
    QString texto;
    EXPECT_EQ(EnviadorTramaPASARELA(enlace, 1, 4, DatosLectura(537, 2), puerto, "127.0.0.1", datos, texto), 1);
    EXPECT_TRUE(datos.isEmpty());
    EXPECT_EQ(meter.requestCount(), 2);
}

TEST_F(SenderGateway, TransactionIdsStartAtOneAndNeverReachZero)
{
    const quint16 puerto = meter.listenModbusTcp();
    QByteArray datos;
    QString texto;
    ASSERT_EQ(EnviadorTramaPASARELA(enlace, 1, 4, DatosLectura(537, 1), puerto, "127.0.0.1", datos, texto), 0);
    EXPECT_EQ(meter.requests().at(0), hex("000100000006010402190001"));
    // Retries carry new identifiers.
    meter.pushFault(Fault::silence());
    ASSERT_EQ(EnviadorTramaPASARELA(enlace, 1, 4, DatosLectura(537, 1), puerto, "127.0.0.1", datos, texto), 0);
    EXPECT_EQ(meter.requests().at(1).left(2), hex("0002"));
    EXPECT_EQ(meter.requests().at(2).left(2), hex("0003"));
    for (int i = 0; i < 253; ++i)
        enlace.AvanzarIdTransaccion();
    EXPECT_EQ(enlace.IdTransaccion(), 1);
}

TEST_F(SenderRtu, EnviadorChoosesTheTransportByConnectionKind)
{
    const quint16 rtu = meter.listenTcpRtu();
    const quint16 gateway = meter.listenModbusTcp();
    struct CasoK {
        int tipo;
        int puerto;
        QByteArray cabecera;  // how the request reached the meter
    };
    const CasoK casos[] = {
        {0, kCom, hex("0104")},  {1, kCom, hex("0104")}, {3, kCom, hex("0104")},
        {2, rtu, hex("0104")},   {5, rtu, hex("0104")},  {4, gateway, hex("0000")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        meter.clearLog();
        const ResultadoEnvio r = Enviar(1, 4, DatosLectura(537, 1), c.puerto, "9600,N,8,1", c.tipo, "127.0.0.1");
        EXPECT_EQ(r.codigo, 0);
        EXPECT_EQ(BytesAPalabra(r.DatosRecib), 8421);
        ASSERT_EQ(meter.requestCount(), 1);
        // RTU frames start with address and function; Modbus TCP with the id's high byte.
        if (c.tipo == 4)
            EXPECT_EQ(meter.requests().at(0).size(), 12);
        else
            EXPECT_EQ(meter.requests().at(0).left(2), c.cabecera);
    }
    // The program's trace window got every frame.
    EXPECT_TRUE(analizador().Texto().contains("Tx 01,04,02,19,00,01,E1,B5,"));
    comms::enlace().CerrarSerie();
    comms::enlace().CerrarSocket();
}
