// IMEI lookup: the answer rules and the exchange against a fake lookup server.
#include "comms/lookup.h"

#include "lookup_server/fake_lookup_server.h"
#include "platform/clock.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using comms::RespuestaDns;
using Estado = RespuestaDns::Estado;
using test::FakeLookupServer;

// The request is the IMEI, a semicolon, the port in decimal and a closing "#". An empty IMEI with
// port 0 still keeps both separators, giving ";0#".
TEST(LookupRequest, ImeiSemicolonPortHash)
{
    EXPECT_EQ(comms::PeticionDns(QStringLiteral("356938035643809"), 502), QByteArray("356938035643809;502#"));
    EXPECT_EQ(comms::PeticionDns(QString(), 0), QByteArray(";0#"));
}

TEST(LookupAnswer, Table)
{
    // Each row holds the received bytes, the expected state and text, and the expected address and
    // port. The address and port are compared only for accepted rows.
    struct Caso {
        const char* recibido;
        Estado estado;
        const char* ip;
        int puerto;
        const char* texto;
    };
    // Together the rows pin down the parser's rules. The answer must begin with uppercase "OK;"
    // and hold exactly two fields before the first "#". Spaces around a field are trimmed, and a
    // blank address is unexpected. Bytes after "#" are ignored unless they contain uppercase
    // "ERROR", which turns even a valid answer into a rejection. Lowercase "error#" is only
    // unexpected.
    const Caso casos[] = {
        {"OK;192.168.10.20;5000#", Estado::Aceptada, "192.168.10.20", 5000, "IMEI respuesta OK 192.168.10.20:5000"},
        // "#" as the 13th character is the shortest accepted answer.
        {"OK;1.2.3.4;7#", Estado::Aceptada, "1.2.3.4", 7, "IMEI respuesta OK 1.2.3.4:7"},
        // The same with an empty port field: "#" is the 12th character.
        {"OK;1.2.3.4;#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;  10.0.0.1  ; 502 #", Estado::Aceptada, "10.0.0.1", 502, "IMEI respuesta OK 10.0.0.1:502"},
        {"OK;10.0.0.1;502#trailing", Estado::Aceptada, "10.0.0.1", 502, "IMEI respuesta OK 10.0.0.1:502"},
        {"OK;10.0.0.1;502;9#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;;5020000000#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;      ;50200#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"xOK;10.0.0.1;502#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"ok;10.0.0.1;502#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        // The port must be a usable TCP port.
        {"OK;10.0.0.1;abc#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;10.0.0.1;0#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;10.0.0.1;65536#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;10.0.0.1;99999999999#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
        {"OK;10.0.0.1;65535#", Estado::Aceptada, "10.0.0.1", 65535, "IMEI respuesta OK 10.0.0.1:65535"},
        {"ERROR IMEI#", Estado::Rechazada, "", 0, "IMEI NO VALIDO"},
        {"OK;10.0.0.1;502#ERROR", Estado::Rechazada, "", 0, "IMEI NO VALIDO"},
        {"error#", Estado::Inesperada, "", 0, "IMEI Error respuesta inesperada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.recibido);
        const RespuestaDns r = comms::AnalizarRespuestaDns(QByteArray(c.recibido));
        EXPECT_EQ(r.estado, c.estado);
        EXPECT_EQ(r.texto, QString::fromLatin1(c.texto));
        // For rejected and unexpected rows the address and port are left unchecked, so these rows
        // set no rule for what those fields hold.
        if (c.estado == Estado::Aceptada) {
            EXPECT_EQ(r.ip, QString::fromLatin1(c.ip));
            EXPECT_EQ(r.puerto, c.puerto);
        }
    }
}

namespace {

// A link over a plain socket with its own buffer and timer, standing in for
// the link layer's TCP link.
class EnlaceSocket : public comms::EnlaceDns {
public:
    EnlaceSocket()
    {
        // Arriving bytes pile up in buffer until VaciarRecepcion clears it. After each append,
        // platform::wakeWaits is called so a pending wait can look at Recepcion again.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            platform::wakeWaits();
        });
        // An expiry only raises agotado, which TiempoAgotado reports. The flag stays set until the
        // next ArrancarTemporizador.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            agotado = true;
            platform::wakeWaits();
        });
    }
    // Any earlier connection is aborted before a new one is made, so a try after a server close
    // starts on a fresh socket. The open blocks for up to 3000 ms, and its result is whether the
    // connect finished in that time.
    bool AbrirIP(const QString& host, int puerto) override
    {
        ++aperturas;
        socket.abort();
        socket.connectToHost(host, static_cast<quint16>(puerto));
        return socket.waitForConnected(3000);
    }
    bool Conectado() override { return socket.state() == QAbstractSocket::ConnectedState; }
    void Escribir(const QByteArray& b) override
    {
        socket.write(b);
        socket.flush();
    }
    // This clears only the local buffer. Bytes still queued in the socket are added on the next
    // readyRead.
    void VaciarRecepcion() override { buffer.clear(); }
    QByteArray Recepcion() override { return buffer; }
    void ArrancarTemporizador(int ms) override
    {
        // The flag is cleared before the timer starts, so an expiry from an earlier wait cannot
        // end this one at once.
        agotado = false;
        // realMs converts the requested milliseconds to real time under the scale set by
        // platform::setTimeScale.
        timer.start(platform::realMs(ms));
    }
    void PararTemporizador() override { timer.stop(); }
    bool TiempoAgotado() override { return agotado; }
    void TrazaLinea(const QString& l) override { traza << l; }
    void TrazaTrama(const QByteArray& b, int sentido) override
    {
        // Direction 0 is marked ">" and any other value "<". The bytes follow as Latin-1.
        traza << (sentido == 0 ? QStringLiteral(">") : QStringLiteral("<")) + QString::fromLatin1(b);
    }

    QTcpSocket socket;
    QTimer timer;
    QByteArray buffer;
    bool agotado = false;
    int aperturas = 0;
    QStringList traza;
};

class LookupExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An answer wait stays 200 ms of real time, longer than a loaded
        // machine's turn.
        platform::setTimeScale(10);
        ASSERT_TRUE(server.start());
    }
    // The scale is put back to 1 so tests that run later see normal timings.
    void TearDown() override { platform::setTimeScale(1); }

    int Run()
    {
        // The host has spaces around it, so a success here also shows the host is trimmed before
        // the connect. ip and puerto go in as the IMEI and port to ask about, and come back as the
        // found address only when the call returns 0.
        return comms::SolicitarDatosDnsZelmo(enlace, QStringLiteral(" 127.0.0.1 "), server.port(), ip, puerto,
                                             respuesta);
    }

    FakeLookupServer server;
    EnlaceSocket enlace;
    QString ip = QStringLiteral("356938035643809");
    int puerto = 502;
    QString respuesta;
};

using Reply = FakeLookupServer::Reply;

}  // namespace

TEST_F(LookupExchange, FoundOnFirstTry)
{
    server.script({Reply::answer("OK;10.20.30.40;5000#")});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ip, QStringLiteral("10.20.30.40"));
    EXPECT_EQ(puerto, 5000);
    EXPECT_EQ(respuesta, QStringLiteral("IMEI respuesta OK 10.20.30.40:5000"));
    // A single request shows that an accepted answer stops any further try.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], QByteArray("356938035643809;502#"));
    EXPECT_TRUE(enlace.traza.contains(QStringLiteral("Abriendo TcpIP DNS 356938035643809;502#")));
    EXPECT_TRUE(enlace.traza.contains(QStringLiteral("Enviando 356938035643809;502#")));
    EXPECT_TRUE(enlace.traza.contains(QStringLiteral("IMEI respuesta OK 10.20.30.40:5000")));
}

TEST_F(LookupExchange, FailedTriesAreRepeatedAndLeaveAddressUnchanged)
{
    struct Caso {
        const char* nombre;
        std::vector<Reply> replies;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {"refused", {Reply::answer("ERROR"), Reply::answer("ERROR#"), Reply::answer("IMEI ERROR#")}, "IMEI NO VALIDO"},
        {"malformed", {Reply::answer("OK;1.2.3.4;#"), Reply::answer("OK;;77#"), Reply::answer("KO;1.2.3.4;5#")},
         "IMEI Error respuesta inesperada"},
        {"silence", {Reply::silence(), Reply::silence(), Reply::silence()}, "DNS Sin respuesta"},
        // A try that times out after an answered one keeps that answer's text.
        {"refused then silence", {Reply::answer("ERROR#"), Reply::silence(), Reply::silence()}, "IMEI NO VALIDO"},
        // An answer without "#" ends only on the time-out and is not examined.
        {"no end mark", {Reply::answer("OK;1.2.3.4;55"), Reply::silence(), Reply::silence()}, "DNS Sin respuesta"},
    };
    // Each case starts its own server, so scripted replies and request counts never carry over
    // between cases. The link is still the fixture's, shared by all cases. In every case the call
    // is expected to make three requests, return 1, and leave ip and puerto unchanged.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FakeLookupServer s;
        ASSERT_TRUE(s.start());
        for (const Reply& r : c.replies)
            s.script({r});
        // The in-out arguments are reset so each case starts from the same IMEI and port.
        ip = QStringLiteral("356938035643809");
        puerto = 502;
        EXPECT_EQ(comms::SolicitarDatosDnsZelmo(enlace, QStringLiteral("127.0.0.1"), s.port(), ip, puerto, respuesta),
                  1);
        EXPECT_EQ(respuesta, QString::fromLatin1(c.texto));
        EXPECT_EQ(s.requests.size(), 3);
        EXPECT_EQ(ip, QStringLiteral("356938035643809"));
        EXPECT_EQ(puerto, 502);
    }
}

TEST_F(LookupExchange, MalformedThenFound)
{
    // The first answer has port 0, which makes it unexpected, so a second try is made. Its
    // accepted answer ends the run after two requests.
    server.script({Reply::answer("OK;10.0.0.1;0#"), Reply::answer("OK;10.0.0.9;6001#")});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(ip, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(puerto, 6001);
}

TEST_F(LookupExchange, ServerClosingAfterAnAnswerIsReconnected)
{
    // On the first try the server closes the connection, so the second try must open a new one.
    // The server then counts two connections.
    server.script({Reply::close(), Reply::answer("OK;10.0.0.9;6001#")});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(puerto, 6001);
}

TEST_F(LookupExchange, ServerNotListening)
{
    // The port is saved before the server stops, so the connect goes to a port where nothing
    // listens. A failed open returns 1 with "DNS Error apertura" and leaves ip as the IMEI.
    const quint16 port = server.port();
    server.stop();
    EXPECT_EQ(comms::SolicitarDatosDnsZelmo(enlace, QStringLiteral("127.0.0.1"), port, ip, puerto, respuesta), 1);
    EXPECT_EQ(respuesta, QStringLiteral("DNS Error apertura"));
    EXPECT_TRUE(enlace.traza.contains(QStringLiteral("FAIL Apertura TcpIP DNS")));
    EXPECT_EQ(ip, QStringLiteral("356938035643809"));
}
