// libmodbus as the oracle of the framing: for the same request our frames equal
// what libmodbus sends, libmodbus serving as a meter answers our sender (over TCP
// with Modbus TCP framing and over a serial line made of a pseudo-terminal pair),
// and libmodbus as a client reads and writes the simulated meter.
#include "comms/sender.h"
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "comms/tcp_frame.h"
#include "core/language.h"
#include "sender_fixture.h"

#include <quelvo_deploy.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace quelvo;
using namespace quelvo::comms;

namespace {

QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

// One request for both libmodbus and our builders.
struct Peticion {
    int eq;
    int ord;
    int inicio;
    std::vector<uint16_t> valores;  // function 16 values; function 4: count in `cuenta`
    int cuenta;
};

const std::vector<Peticion> kPeticiones = {
    {1, 4, 537, {}, 1},     {5, 4, 16390, {}, 25},         {247, 4, 0, {}, 125},
    {1, 16, 513, {0x5A3C}, 1}, {17, 16, 627, {0xFF00, 0, 0xFF00}, 3}, {200, 16, 544, {0x1203, 0x0C0F, 0x1E00}, 3},
};

QByteArray datosDe(const Peticion& p)
{
    if (p.ord == 4)
        return DatosLectura(p.inicio, p.cuenta);
    QByteArray v;
    for (uint16_t w : p.valores)
        v += EnteroABytes(w);
    return DatosEscritura(p.inicio, v);
}

void enviarConLibmodbus(modbus_t* ctx, const Peticion& p)
{
    modbus_set_slave(ctx, p.eq);
    // Long enough that the request has left the line before libmodbus gives up
    // waiting and flushes it, even on a loaded machine.
    modbus_set_response_timeout(ctx, 0, 300000);
    uint16_t destino[125];
    if (p.ord == 4)
        modbus_read_input_registers(ctx, p.inicio, p.cuenta, destino);
    else
        modbus_write_registers(ctx, p.inicio, static_cast<int>(p.valores.size()), p.valores.data());
}

QByteArray leerTodo(int fd)
{
    QByteArray r;
    char buf[512];
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0)
            break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        r.append(buf, static_cast<int>(n));
    }
    return r;
}

// A libmodbus server in a thread of its own: it blocks, the program's thread
// does not. Input registers 0..999 hold i * 3 + 1; writes land in the holding
// registers of the same numbers.
class ServidorLibmodbus {
public:
    ServidorLibmodbus()
    {
        mapa_ = modbus_mapping_new_start_address(0, 0, 0, 0, 0, 1000, 0, 1000);
        for (int i = 0; i < 1000; ++i)
            mapa_->tab_input_registers[i] = static_cast<uint16_t>(i * 3 + 1);
    }
    ~ServidorLibmodbus()
    {
        parar_ = true;
        if (hilo_.joinable())
            hilo_.join();
        if (escucha_ >= 0)
            ::close(escucha_);
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
        modbus_mapping_free(mapa_);
    }

    // Modbus TCP on 127.0.0.1; returns the port.
    int arrancarTcp()
    {
        ctx_ = modbus_new_tcp("127.0.0.1", 0);
        escucha_ = modbus_tcp_listen(ctx_, 1);
        sockaddr_in a{};
        socklen_t l = sizeof a;
        ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &l);
        hilo_ = std::thread([this] {
            while (!parar_) {
                pollfd pfd{escucha_, POLLIN, 0};
                if (::poll(&pfd, 1, 50) > 0) {
                    modbus_tcp_accept(ctx_, &escucha_);
                    servir();
                }
            }
        });
        return ntohs(a.sin_port);
    }

    // RTU as slave `eq` on a serial device.
    bool arrancarRtu(const QString& dispositivo, int eq)
    {
        ctx_ = modbus_new_rtu(dispositivo.toLocal8Bit().constData(), 9600, 'N', 8, 1);
        modbus_set_slave(ctx_, eq);
        if (modbus_connect(ctx_) != 0)
            return false;
        hilo_ = std::thread([this] { servir(); });
        return true;
    }

    uint16_t registroEscrito(int r) const { return mapa_->tab_registers[r]; }
    int respondidas() const { return respondidas_; }

private:
    void servir()
    {
        modbus_set_indication_timeout(ctx_, 0, 50000);
        uint8_t peticion[MODBUS_MAX_ADU_LENGTH];
        while (!parar_) {
            const int n = modbus_receive(ctx_, peticion);
            if (n > 0) {
                // Counted before the answer leaves: once our side has the answer,
                // the count already holds it.
                ++respondidas_;
                modbus_reply(ctx_, peticion, n, mapa_);
            } else if (n < 0 && errno != ETIMEDOUT) {
                break;
            }
        }
    }

    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* mapa_ = nullptr;
    int escucha_ = -1;
    std::thread hilo_;
    std::atomic<bool> parar_{false};
    std::atomic<int> respondidas_{0};
};

// Two linked pseudo-terminals made by socat, as a null-modem cable.
class ParPseudoTerminales {
public:
    explicit ParPseudoTerminales(const QString& carpeta)
        : a_(carpeta + "/ttyA"), b_(carpeta + "/ttyB")
    {
        socat_.start("socat", {"-d", QStringLiteral("pty,raw,echo=0,link=%1").arg(a_),
                               QStringLiteral("pty,raw,echo=0,link=%1").arg(b_)});
        listo_ = socat_.waitForStarted(5000) &&
                 platform::waitFor([&] { return QFileInfo::exists(a_) && QFileInfo::exists(b_); }, 5000);
    }
    ~ParPseudoTerminales()
    {
        socat_.terminate();
        socat_.waitForFinished(3000);
    }
    bool listo() const { return listo_; }
    QString a() const { return QFileInfo(a_).canonicalFilePath(); }
    QString b() const { return QFileInfo(b_).canonicalFilePath(); }

private:
    QString a_, b_;
    QProcess socat_;
    bool listo_ = false;
};

}  // namespace

TEST(LibmodbusFrames, RtuFramesEqualWhatLibmodbusSends)
{
    int master = -1, slave = -1;
    char nombre[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, nombre, nullptr, nullptr), 0);
    modbus_t* ctx = modbus_new_rtu(nombre, 9600, 'N', 8, 1);
    ASSERT_EQ(modbus_connect(ctx), 0);
    for (const auto& p : kPeticiones) {
        SCOPED_TRACE(p.inicio);
        enviarConLibmodbus(ctx, p);
        EXPECT_EQ(TramaRTU(p.eq, p.ord, datosDe(p)).toHex(), leerTodo(master).toHex());
    }
    modbus_close(ctx);
    modbus_free(ctx);
    ::close(master);
    ::close(slave);
}

TEST(LibmodbusFrames, ModbusTcpFramesEqualWhatLibmodbusSends)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", servidor.serverPort());
    ASSERT_EQ(modbus_connect(ctx), 0);  // completes in the listen queue
    ASSERT_TRUE(servidor.waitForNewConnection(2000));
    QTcpSocket* s = servidor.nextPendingConnection();
    for (const auto& p : kPeticiones) {
        SCOPED_TRACE(p.inicio);
        enviarConLibmodbus(ctx, p);
        QByteArray enviado;
        while (s->waitForReadyRead(100))
            enviado += s->readAll();
        enviado += s->readAll();
        ASSERT_GE(enviado.size(), 2);
        // libmodbus numbers its transactions itself: take its identifier.
        const int id = static_cast<quint8>(enviado[0]) * 256 + static_cast<quint8>(enviado[1]);
        EXPECT_EQ(TramaTCP(id, p.eq, p.ord, datosDe(p)).toHex(), enviado.toHex());
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

// A peer in another thread (or behind socat) needs real time to answer: the
// clock runs only a little faster here than in the other sender tests.
class LibmodbusPeer : public test::SenderFixture {
protected:
    void SetUp() override
    {
        test::SenderFixture::SetUp();
        platform::setTimeScale(4);
    }
};

TEST_F(LibmodbusPeer, GatewayServedByLibmodbus)
{
    ServidorLibmodbus servidor;
    const int puerto = servidor.arrancarTcp();
    auto pasarela = [&](int ord, const QByteArray& datos) {
        return Enviar(9, ord, datos, core::TipoConexion::Pasarela, puerto, QStringLiteral("127.0.0.1"));
    };
    ResultadoEnvio r = pasarela(kFuncionLectura, DatosLectura(537, 3));
    ASSERT_EQ(r.codigo, kResultadoExito);
    EXPECT_EQ(r.DatosRecib, hex("064C064F0652"));  // 537 * 3 + 1 = 1612 = 0x064C, ...
    EXPECT_EQ(r.TxtRespuesta, kTextoEnviandoDatos);

    ASSERT_EQ(pasarela(kFuncionEscritura, DatosEscritura(513, hex("5A3C0007"))).codigo, kResultadoExito);
    EXPECT_EQ(servidor.registroEscrito(513), 0x5A3C);
    EXPECT_EQ(servidor.registroEscrito(514), 7);

    // Registers it does not hold: exception 2, no second attempt.
    const int antes = servidor.respondidas();
    r = pasarela(kFuncionLectura, DatosLectura(990, 20));
    EXPECT_EQ(r.codigo, kResultadoFallo);
    EXPECT_EQ(r.causa, Causa::Excepcion);
    EXPECT_EQ(r.excepcion, kExcepcionDireccion);
    EXPECT_EQ(r.TxtRespuesta, core::TextoIdioma(380));
    EXPECT_EQ(servidor.respondidas(), antes + 1);
    enlace.CerrarSocket();
}

TEST_F(LibmodbusPeer, SerialLineServedByLibmodbus)
{
    ParPseudoTerminales par(dir.path());
    ASSERT_TRUE(par.listo());
    ServidorLibmodbus servidor;
    ASSERT_TRUE(servidor.arrancarRtu(par.a(), 12));
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM3", par.b()));
    auto serie = [&](int eq, int ord, const QByteArray& datos) {
        return Enviar(eq, ord, datos, core::TipoConexion::Serie, 3);
    };
    ResultadoEnvio r = serie(12, kFuncionLectura, DatosLectura(100, 2));
    ASSERT_EQ(r.codigo, kResultadoExito) << r.TxtRespuesta.toStdString();
    EXPECT_EQ(r.DatosRecib, hex("012D0130"));  // 301, 304
    r = serie(12, kFuncionEscritura, DatosEscritura(629, hex("FF000000")));
    ASSERT_EQ(r.codigo, kResultadoExito);
    EXPECT_TRUE(r.DatosRecib.isEmpty());
    EXPECT_EQ(servidor.registroEscrito(629), 0xFF00);
    EXPECT_EQ(servidor.registroEscrito(630), 0);
    // Another address on the line: libmodbus stays silent.
    r = serie(13, kFuncionLectura, DatosLectura(100, 2));
    EXPECT_EQ(r.codigo, kResultadoFallo);
    EXPECT_EQ(r.causa, Causa::Silencio);
    EXPECT_EQ(r.TxtRespuesta, core::TextoIdioma(385));
    enlace.CerrarSerie();
}

TEST_F(LibmodbusPeer, SimulatedMeterAnswersLibmodbus)
{
    const quint16 puerto = meter.listenModbusTcp();
    meter.setRegisters(537, {8421, 2, 3});
    std::atomic<int> leidos{-2};
    std::atomic<int> escritos{-2};
    uint16_t valores[3] = {};
    std::thread cliente([&] {
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", puerto);
        modbus_set_slave(ctx, 1);
        if (modbus_connect(ctx) == 0) {
            leidos = modbus_read_input_registers(ctx, 537, 3, valores);
            const uint16_t w[2] = {deploy::kWriteKey, 9};
            escritos = modbus_write_registers(ctx, 513, 2, w);
        }
        modbus_close(ctx);
        modbus_free(ctx);
    });
    platform::waitFor([&] { return escritos != -2; }, 10000);
    cliente.join();
    EXPECT_EQ(leidos, 3);
    EXPECT_EQ(valores[0], 8421);
    EXPECT_EQ(valores[2], 3);
    EXPECT_EQ(escritos, 2);
    EXPECT_EQ(meter.registerValues(513, 2), (QVector<quint16>{deploy::kWriteKey, 9}));
}

// The simulated meter as a real one is programmed: libmodbus, the independent
// client, sees writes refused until the enable row, then their effects.
TEST_F(LibmodbusPeer, SimulatedMeterTakesWritesOnlyAfterTheEnableRow)
{
    const quint16 puerto = meter.listenModbusTcp();
    meter.setCurveHeader(15, 4320, 3, {24, 3, 31, 2, 15, 0});
    meter.setCurveBank(0, {11, 12, 13});
    meter.setCurveBank(3, {31});
    struct Paso {
        int eq;
        int inicio;
        std::vector<uint16_t> valores;  // empty: read one register
        int resultado = -2;             // what libmodbus returned
        int error = 0;                  // errno on failure
        uint16_t leido = 0;
    };
    std::vector<Paso> pasos = {
        {1, 627, {30}},                          // 0: refused, not enabled
        {1, 513, {static_cast<uint16_t>(deploy::kWriteKey ^ 1)}},  // 1: taken, but not the key
        {1, 627, {30}},                          // 2: still refused
        {1, 513, {deploy::kWriteKey}},           // 3: enabled
        {1, 627, {30}},                          // 4: taken
        {1, 528, {248}},                         // 5: not an address
        {1, 0x4002, {0}},                        // 6: empties the curve
        {1, 528, {12}},                          // 7: answered at 1, then at 12
        {1, 528, {}},                            // 8: nobody at 1 any more
        {12, 528, {}},                           // 9: the meter at 12
    };
    std::atomic<bool> hecho{false};
    std::thread cliente([&] {
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", puerto);
        modbus_set_response_timeout(ctx, 0, 500000);
        if (modbus_connect(ctx) == 0) {
            for (Paso& p : pasos) {
                modbus_set_slave(ctx, p.eq);
                errno = 0;
                p.resultado = p.valores.empty()
                                  ? modbus_read_input_registers(ctx, p.inicio, 1, &p.leido)
                                  : modbus_write_registers(ctx, p.inicio, static_cast<int>(p.valores.size()),
                                                           p.valores.data());
                p.error = p.resultado < 0 ? errno : 0;
            }
        }
        modbus_close(ctx);
        modbus_free(ctx);
        hecho = true;
    });
    platform::waitFor([&] { return hecho.load(); }, 20000);
    cliente.join();

    const int bloqueada = MODBUS_ENOBASE + test::SimulatedMeter::kExcepcionBloqueada;
    EXPECT_EQ(pasos[0].error, bloqueada);
    EXPECT_EQ(pasos[1].resultado, 1);
    EXPECT_EQ(pasos[2].error, bloqueada);
    EXPECT_EQ(pasos[3].resultado, 1);
    EXPECT_EQ(pasos[4].resultado, 1);
    EXPECT_EQ(pasos[5].error, static_cast<int>(EMBXILVAL));
    EXPECT_EQ(pasos[6].resultado, 1);
    EXPECT_EQ(pasos[7].resultado, 1);
    EXPECT_EQ(pasos[8].resultado, -1);
    EXPECT_EQ(pasos[9].resultado, 1);
    EXPECT_EQ(pasos[9].leido, 12);

    EXPECT_EQ(meter.addresses(), QList<int>{12});
    EXPECT_EQ(meter.registerValue(627, 12), 30);
    EXPECT_EQ(meter.registerValue(0x4002, 12), 0);
    EXPECT_EQ(meter.registerValues(test::SimulatedMeter::kCurveFirstSample, 3, 12), (QVector<quint16>{0, 0, 0}));
    EXPECT_EQ(meter.registerValue(test::SimulatedMeter::kCurveFirstSample + 3 * test::SimulatedMeter::kCurveBankSize, 12), 0);
    EXPECT_EQ(meter.registerValue(0x4000, 12), 15);  // the period stays
    // Only the writes it took, in order.
    ASSERT_EQ(meter.writes().size(), 5);
    EXPECT_EQ(meter.writes()[4].start, 528);
}
