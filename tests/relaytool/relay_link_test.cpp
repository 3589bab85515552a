// The relay tool's senders against the simulated meter: RTU frames over TCP and
// over a pseudo-terminal, Modbus TCP frames to a gateway, with the meter's faults.
#include "relaytool/relay_link.h"

#include "meter/simulated_meter.h"
#include "platform/clock.h"
#include "reference_frames.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelvo::relaytool;
using quelvo::test::Bytes;
using quelvo::test::ConCrc;
using quelvo::test::Fault;
using quelvo::test::SimulatedMeter;

namespace {

const QByteArray kLeerModelo = Bytes({0x02, 0x19, 0x00, 0x01});            // register 537, one register
const QByteArray kEscribirRele = Bytes({0x02, 0x75, 0x00, 0x01, 0x02, 0xFF, 0x00});  // 629 = 0xFF00

struct Llamada {
    int resultado = -1;
    QByteArray datos;
    QString texto;
};

class EnlaceTest : public ::testing::Test {
protected:
    void SetUp() override { quelvo::platform::setTimeScale(25); }
    void TearDown() override { quelvo::platform::setTimeScale(1); }

    Llamada Enviar(EnlaceRele& e, int eq, int ord, const QByteArray& datos)
    {
        Llamada l;
        l.resultado = e.Enviador(eq, ord, datos, l.datos, l.texto);
        return l;
    }

    SimulatedMeter meter;
};

}  // namespace

TEST_F(EnlaceTest, RtuOverTcpTriesTextsAndResults)
{
    EnlaceRele e;
    e.setConexion([] { return 1; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral(" 127.0.0.1 "), meter.listenTcpRtu()));

    struct Caso {
        const char* nombre;
        std::vector<Fault> fallos;
        int ord;
        int resultado;
        const char* texto;
        int peticiones;
    };
    const QByteArray eco = ConCrc({0x01, 0x10, 0x02, 0x76, 0x00, 0x01});  // echoes another register
    const std::vector<Caso> casos = {
        {"good read", {}, 4, 0, "", 1},
        {"trailing bytes ignored", {Fault::trailingBytes(Bytes({0x55, 0x66}))}, 4, 0, "", 1},
        {"good write", {}, 16, 0, "", 1},
        {"wrong CRC twice", {Fault::crc(), Fault::crc()}, 4, 1, "Wrong Crc", 2},
        {"silent then good", {Fault::silence()}, 4, 0, "Unanswered", 2},
        {"silent twice", {Fault::silence(), Fault::silence()}, 4, 1, "Unanswered", 2},
        {"busy then good", {Fault::busy()}, 4, 0, "ERROR Busy module", 2},
        {"busy twice", {Fault::busy(), Fault::busy()}, 4, 2, "ERROR Busy module", 2},
        {"busy then address exception", {Fault::busy(), Fault::exceptionCode(2)}, 4, 2,
         "ERROR Incorrect address value", 2},
        {"address exception ends the call", {Fault::exceptionCode(2)}, 4, 1, "ERROR Incorrect address value", 1},
        {"function exception", {Fault::exceptionCode(1)}, 16, 1, "ERROR Incorrect function value", 1},
        {"data exception", {Fault::exceptionCode(3)}, 4, 1, "ERROR Incorrect data value", 1},
        {"unknown exception on a read", {Fault::exceptionCode(5)}, 4, 1, "ERROR Unknown value 5", 1},
        {"unknown exception on a write", {Fault::exceptionCode(5)}, 16, 1, "ERROR Unknown value= 5", 1},
        {"exception with a wrong CRC", {Fault::rawAnswer(Bytes({0x01, 0x84, 0x02, 0x00, 0x00})),
                                        Fault::rawAnswer(Bytes({0x01, 0x84, 0x02, 0x00, 0x00}))},
         4, 1, "Wrong Crc", 2},
        {"exception with one byte more", {Fault::rawAnswer(ConCrc({0x01, 0x84, 0x02}) + Bytes({0})),
                                          Fault::rawAnswer(ConCrc({0x01, 0x84, 0x02}) + Bytes({0}))},
         4, 1, "Failed Response", 2},
        {"short answer", {Fault::truncated(3), Fault::truncated(3)}, 4, 1, "Failed Response", 2},
        {"answer cut after its header", {Fault::truncated(6), Fault::truncated(6)}, 4, 1, "Incorrect length", 2},
        {"write answer cut", {Fault::truncated(6), Fault::truncated(6)}, 16, 1, "Incorrect length", 2},
        {"another byte count", {Fault::byteCount(), Fault::byteCount()}, 4, 1, "Incorrect length", 2},
        {"write echo of another register", {Fault::rawAnswer(eco), Fault::rawAnswer(eco)}, 16, 1,
         "Incorrect header", 2},
        {"another address answers", {Fault::otherUnit(), Fault::otherUnit()}, 4, 1, "Failed Response", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        meter.clearFaults();
        meter.clearLog();
        for (const auto& f : c.fallos)
            meter.pushFault(f);
        const Llamada l = Enviar(e, 1, c.ord, c.ord == 4 ? kLeerModelo : kEscribirRele);
        EXPECT_EQ(l.resultado, c.resultado);
        EXPECT_EQ(l.texto, QString::fromLatin1(c.texto));
        EXPECT_EQ(meter.requestCount(), c.peticiones);
        if (c.resultado == 0 && c.ord == 4)
            EXPECT_EQ(l.datos, Bytes({0x20, 0xE5}));  // model code 8421
        else
            EXPECT_TRUE(l.datos.isEmpty());
        // Late bytes of a faulty answer must not leak into the next case.
        quelvo::platform::pause(50);
    }
    // The exact frame of a read.
    meter.clearLog();
    Enviar(e, 1, 4, kLeerModelo);
    ASSERT_EQ(meter.requestCount(), 1);
    EXPECT_EQ(meter.requests().first(), ConCrc({0x01, 0x04, 0x02, 0x19, 0x00, 0x01}));
}

TEST_F(EnlaceTest, PausesBetweenTriesAndTimesOutEachTry)
{
    EnlaceRele e;
    e.setConexion([] { return 1; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenTcpRtu()));
    meter.pushFaults({Fault::crc(), Fault::crc()});
    qint64 inicio = quelvo::platform::tickCount();
    EXPECT_EQ(Enviar(e, 1, 4, kLeerModelo).resultado, 1);
    EXPECT_GE(quelvo::platform::tickCount() - inicio, kPausaRTU);
    EXPECT_LT(quelvo::platform::tickCount() - inicio, 2 * kTiempoRespuesta);  // no answer wait ran out

    meter.pushFaults({Fault::silence(), Fault::silence()});
    inicio = quelvo::platform::tickCount();
    EXPECT_EQ(Enviar(e, 1, 4, kLeerModelo).texto, QStringLiteral("Unanswered"));
    // Two full answer waits and the pause (a few ms of timer granularity allowed).
    EXPECT_GE(quelvo::platform::tickCount() - inicio, 2 * kTiempoRespuesta + kPausaRTU - 60);
}

TEST_F(EnlaceTest, AddressesThatDoNotFitTheFrameAreRefusedBeforeSending)
{
    EnlaceRele e;
    e.setConexion([] { return 1; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenTcpRtu()));
    for (int conexion : {1, 2}) {
        e.setConexion([conexion] { return conexion; });
        for (int eq : {0, 256, 1000, -1}) {
            SCOPED_TRACE(eq);
            const qint64 inicio = quelvo::platform::tickCount();
            const Llamada l = Enviar(e, eq, 4, kLeerModelo);
            EXPECT_EQ(l.resultado, 1);
            EXPECT_TRUE(l.texto.startsWith(QStringLiteral("ERROR "))) << l.texto.toStdString();
            EXPECT_LT(quelvo::platform::tickCount() - inicio, kTiempoRespuesta);  // no try was made
        }
    }
    quelvo::platform::pause(50);
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(EnlaceTest, GatewayFramesTransactionsAndFaults)
{
    EnlaceRele e;
    e.setConexion([] { return 2; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenModbusTcp()));

    struct Caso {
        const char* nombre;
        std::vector<Fault> fallos;
        int ord;
        int resultado;
        const char* texto;
        int peticiones;
    };
    // A read answer given to a write request.
    const QByteArray lectura2 = Bytes({0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x01, 0x04, 0x02, 0x20, 0xE5});
    const QByteArray lectura1 = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x04, 0x02, 0x20, 0xE5});
    const std::vector<Caso> casos = {
        {"good read", {}, 4, 0, "", 1},
        {"good write", {}, 16, 0, "", 1},
        {"another transaction twice", {Fault::otherTransaction(), Fault::otherTransaction()}, 4, 1, "", 2},
        {"another unit twice", {Fault::otherUnit(), Fault::otherUnit()}, 4, 1, "", 2},
        {"missing tail twice", {Fault::truncated(8), Fault::truncated(8)}, 4, 1, "", 2},
        {"short answer", {Fault::truncated(4), Fault::truncated(4)}, 4, 1, "Failed Response", 2},
        {"silent twice", {Fault::silence(), Fault::silence()}, 4, 1, "Unanswered", 2},
        {"busy twice", {Fault::busy(), Fault::busy()}, 4, 2, "ERROR Busy module", 2},
        {"busy then good", {Fault::busy()}, 16, 0, "ERROR Busy module", 2},
        {"address exception", {Fault::exceptionCode(2)}, 16, 1, "ERROR Incorrect address value", 1},
        {"unknown exception", {Fault::exceptionCode(5)}, 16, 1, "ERROR Unknown value 5", 1},
        {"another byte count", {Fault::byteCount(), Fault::byteCount()}, 4, 1, "Failed Response", 2},
        {"read answer to a write", {Fault::rawAnswer(lectura1), Fault::rawAnswer(lectura2)}, 16, 1,
         "Failed Response", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        meter.clearFaults();
        meter.clearLog();
        for (const auto& f : c.fallos)
            meter.pushFault(f);
        const Llamada l = Enviar(e, 1, c.ord, c.ord == 4 ? kLeerModelo : kEscribirRele);
        EXPECT_EQ(l.resultado, c.resultado);
        EXPECT_EQ(l.texto, QString::fromLatin1(c.texto));
        ASSERT_EQ(meter.requestCount(), c.peticiones);
        // The first try of every call carries transaction 1, the second 2.
        for (int i = 0; i < meter.requestCount(); ++i)
            EXPECT_EQ(meter.requests()[i].left(4), Bytes({0x00, i + 1, 0x00, 0x00}));
        if (c.resultado == 0 && c.ord == 4)
            EXPECT_EQ(l.datos, Bytes({0x20, 0xE5}));
        quelvo::platform::pause(50);
    }
    meter.clearLog();
    Enviar(e, 1, 16, kEscribirRele);
    ASSERT_EQ(meter.requestCount(), 1);
    EXPECT_EQ(meter.requests().first(),
              Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x01, 0x10, 0x02, 0x75, 0x00, 0x01, 0x02, 0xFF, 0x00}));

    // A lost link: both tries end at once without a text, after the 400 ms pause.
    e.Cerrar();
    meter.clearLog();
    const qint64 inicio = quelvo::platform::tickCount();
    const Llamada l = Enviar(e, 1, 4, kLeerModelo);
    EXPECT_EQ(l.resultado, 1);
    EXPECT_EQ(l.texto, QString());
    EXPECT_GE(quelvo::platform::tickCount() - inicio, kPausaPasarela);
    EXPECT_LT(quelvo::platform::tickCount() - inicio, 2 * kTiempoRespuesta);
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(EnlaceTest, SerialLineOverAPseudoTerminal)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quelvorele.INI"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[PUERTOS]\r\nCOM3=") + meter.openPty().toUtf8() + "\r\n");
    }
    EnlaceRele e;
    e.setFicheroIni(ini);
    e.setConexion([] { return 0; });
    EXPECT_FALSE(e.ABRE_PUERTO_Serie(4));  // /dev/ttyUSB3 does not exist here
    EXPECT_FALSE(e.PuertoAbierto());
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    meter.setRegisters(629, {0xFF00, 0x0000, 0x0001});
    Llamada l = Enviar(e, 1, 4, Bytes({0x02, 0x75, 0x00, 0x03}));
    EXPECT_EQ(l.resultado, 0);
    EXPECT_EQ(l.datos, Bytes({0xFF, 0x00, 0x00, 0x00, 0x00, 0x01}));
    meter.pushFaults({Fault::split(3), Fault::busy(), Fault::busy()});
    EXPECT_EQ(Enviar(e, 1, 4, kLeerModelo).resultado, 0);  // an answer in pieces
    l = Enviar(e, 1, 16, kEscribirRele);
    EXPECT_EQ(l.resultado, 2);
    EXPECT_EQ(l.texto, QStringLiteral("ERROR Busy module"));
    // Reopening closes first; closing leaves nothing open.
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    e.Cerrar();
    EXPECT_FALSE(e.PuertoAbierto());
    // With the port closed nothing is sent and each try runs to its time-out.
    meter.clearLog();
    l = Enviar(e, 1, 4, kLeerModelo);
    EXPECT_EQ(l.resultado, 1);
    EXPECT_EQ(l.texto, QStringLiteral("Unanswered"));
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(EnlaceTest, ConnectingToAClosedPortFailsAtTheDeadline)
{
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
    const quint16 puerto = libre.serverPort();
    libre.close();
    EnlaceRele e;
    const qint64 inicio = quelvo::platform::tickCount();
    EXPECT_FALSE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), puerto));
    EXPECT_GE(quelvo::platform::tickCount() - inicio, kEsperaConexion);
    EXPECT_TRUE(e.SocketCerrado());
    // A second opening connects afresh rather than reusing a connection.
    const quint16 bueno = meter.listenTcpRtu();
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), bueno));
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), bueno));
    quelvo::platform::pause(50);
    EXPECT_EQ(meter.connectionsAccepted(), 2);
}
