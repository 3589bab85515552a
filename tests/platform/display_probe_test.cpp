// Whether a named display answers: local X sockets (abstract and in the socket
// folder), X over TCP on loopback addresses and names, Wayland sockets. Servers
// made here stand in for the display servers: answering the first request of
// their protocol whole, in pieces or only in part, refusing it, greeting with
// another protocol, silent (a stopped or hung server that still takes
// connections) or closing at once; and a real X server where Xvfb is installed.
#include "platform/display_probe.h"

#include "display/fake_display_server.h"
#include "support/planted_entries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QMultiMap>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>
#include <ostream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace quelvo::platform {
// Failures name the outcome.
void PrintTo(DisplayReach r, std::ostream* os)
{
    static const char* const kNombres[] = {"None", "Reachable", "Gone"};
    *os << kNombres[static_cast<int>(r)];
}
}  // namespace quelvo::platform

using quelvo::platform::DisplayReach;
using quelvo::platform::waylandDisplayReach;
using quelvo::platform::x11DisplayReach;
using quelvo::test::PantallaFalsa;
using quelvo::test::SocketAbandonado;
using Modo = PantallaFalsa::Modo;

namespace {

const auto kX11 = PantallaFalsa::Protocolo::X11;
// The X connection set-up the probe sends: byte order 'B', protocol 11.0, no authorization.
const QByteArray kSetUp("B\0\0\x0b\0\0\0\0\0\0\0\0", 12);


// A loopback port that refuses: one the system gave and then took back.
quint16 PuertoCerrado(const QHostAddress& direccion = QHostAddress::LocalHost)
{
    QTcpServer s;
    return s.listen(direccion) ? s.serverPort() : 0;
}

// The display number of a TCP server made here (its port less 6000).
QString Numero(quint16 puerto)
{
    return QString::number(static_cast<int>(puerto) - 6000);
}

// A host name that the hosts file gives only loopback addresses, other than
// "localhost": the machine's own name where it is listed so, else another (as
// "ip6-localhost"); and its first address. Looked up, it never leaves the machine.
std::pair<QString, QHostAddress> NombreDeBucle()
{
    QFile f(QStringLiteral("/etc/hosts"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QMultiMap<QString, QHostAddress> direcciones;
    QStringList nombres;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        const QString sinComentario = QString::fromLatin1(linea.contains('#') ? linea.left(linea.indexOf('#')) : linea);
        const QStringList campos = sinComentario.simplified().split(QChar(' '), Qt::SkipEmptyParts);
        if (campos.size() < 2)
            continue;
        const QHostAddress direccion(campos[0]);
        for (const QString& nombre : campos.mid(1)) {
            direcciones.insert(nombre.toLower(), direccion);
            nombres << nombre.toLower();
        }
    }
    const QString propio = QHostInfo::localHostName().toLower();
    nombres.prepend(propio);
    for (const QString& nombre : nombres) {
        const QList<QHostAddress> suyas = direcciones.values(nombre);
        if (nombre == QStringLiteral("localhost") || suyas.isEmpty())
            continue;
        if (std::all_of(suyas.begin(), suyas.end(), [](const QHostAddress& a) { return a.isLoopback(); }))
            return {nombre, suyas.last()};  // values() lists the last inserted first
    }
    return {};
}

struct Caso {
    QString display;
    DisplayReach esperado;
};

// Each display name asked, never waited on beyond a short bound however silent
// its server.
void Comprobar(const std::vector<Caso>& casos, const QString& carpeta = QStringLiteral("/tmp/.X11-unix"))
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.display.toStdString());
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(x11DisplayReach(c.display, carpeta), c.esperado);
        EXPECT_LT(reloj.elapsed(), 10000);
    }
}

}  // namespace

TEST(DisplayProbe, LocalXDisplaysAreTriedOnTheirSockets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString carpeta = dir.path();
    PantallaFalsa enFichero(Modo::Contesta, kX11, carpeta + QStringLiteral("/X7"));
    PantallaFalsa abstracto(Modo::Contesta, kX11, carpeta + QStringLiteral("/X8"), true);
    PantallaFalsa callado(Modo::Calla, kX11, carpeta + QStringLiteral("/X5"));
    PantallaFalsa abstractoCallado(Modo::Calla, kX11, carpeta + QStringLiteral("/X4"), true);
    PantallaFalsa cierra(Modo::Cierra, kX11, carpeta + QStringLiteral("/X3"));
    PantallaFalsa rechaza(Modo::Rechaza, kX11, carpeta + QStringLiteral("/X2"));
    PantallaFalsa unByte(Modo::UnByte, kX11, carpeta + QStringLiteral("/X1"), true);
    for (const PantallaFalsa* p : {&enFichero, &abstracto, &callado, &abstractoCallado, &cierra, &rechaza, &unByte})
        ASSERT_TRUE(p->ok());
    ASSERT_TRUE(SocketAbandonado(carpeta + QStringLiteral("/X9")));
    Comprobar(
        {
            {QString(), DisplayReach::None},
            {QStringLiteral(":7"), DisplayReach::Reachable},
            {QStringLiteral(":7.0"), DisplayReach::Reachable},
            {QStringLiteral("unix:7.1"), DisplayReach::Reachable},
            {QStringLiteral("unix/:7"), DisplayReach::Reachable},
            {QStringLiteral(":8"), DisplayReach::Reachable},  // abstract socket only
            // A server at work that refuses this client (no authorization).
            {QStringLiteral(":2"), DisplayReach::Reachable},
            {QStringLiteral(":9"), DisplayReach::Gone},  // a socket file left behind
            {QStringLiteral(":6"), DisplayReach::Gone},  // nothing at all
            {QStringLiteral("unix:6"), DisplayReach::Gone},
            // A stopped or hung server takes the connection and never answers.
            {QStringLiteral(":5"), DisplayReach::Gone},
            {QStringLiteral(":4"), DisplayReach::Gone},  // abstract socket only
            {QStringLiteral(":3"), DisplayReach::Gone},  // closes without a word
            // One byte of a reply and then silence: the window platform would wait
            // for the rest for ever.
            {QStringLiteral(":1"), DisplayReach::Gone},
            // Names the window platform cannot connect with.
            {QStringLiteral("/private/tmp/launch/org.x:0"), DisplayReach::Gone},
            {QStringLiteral("ssh/:7"), DisplayReach::Gone},
            {QStringLiteral(":x"), DisplayReach::Gone},
            {QStringLiteral(":7.x"), DisplayReach::Gone},
            {QStringLiteral("7"), DisplayReach::Gone},
        },
        carpeta);
    // What the answering servers were asked: the X connection set-up.
    EXPECT_EQ(enFichero.peticion(), kSetUp);
    EXPECT_EQ(abstracto.peticion(), kSetUp);
}

// What answers on a display's port (a remote session's forwarded display,
// "localhost:10.0" on TCP port 6010, or whatever listens there now) counts as an
// X server only when its whole set-up reply arrives in time.
TEST(DisplayProbe, AnXDisplayCountsOnlyWithItsWholeSetUpReply)
{
    struct Respuesta {
        const char* nombre;
        Modo modo;
        DisplayReach esperado;
    };
    const Respuesta respuestas[] = {
        {"a whole Success reply", Modo::Contesta, DisplayReach::Reachable},
        {"the longest reply there is, in pieces", Modo::EnTrozos, DisplayReach::Reachable},
        {"a whole Failed reply (no authorization): a server at work", Modo::Rechaza, DisplayReach::Reachable},
        {"one byte, then silence", Modo::UnByte, DisplayReach::Gone},
        {"a header announcing more, then silence", Modo::Cabecera, DisplayReach::Gone},
        {"another protocol's greeting, then silence", Modo::Saluda, DisplayReach::Gone},
        {"a reply of another protocol version", Modo::OtraVersion, DisplayReach::Gone},
        {"silent: a hung server, or a forward that leads nowhere", Modo::Calla, DisplayReach::Gone},
        {"closes at once", Modo::Cierra, DisplayReach::Gone},
    };
    for (const Respuesta& r : respuestas) {
        SCOPED_TRACE(r.nombre);
        PantallaFalsa servidor(r.modo, kX11);
        ASSERT_TRUE(servidor.ok());
        ASSERT_GT(servidor.puerto(), 6000);
        Comprobar({{QStringLiteral("localhost:%1.0").arg(Numero(servidor.puerto())), r.esperado}});
        EXPECT_EQ(servidor.conexiones(), 1);
        if (r.modo != Modo::Cierra) {
            EXPECT_EQ(servidor.peticion(), kSetUp);
        }
    }
}

// Every form of a TCP display name leads to its server: "localhost" on either
// loopback address, addresses of either family (another one than the local
// host's among them), a protocol named, a host name looked up. A silent server
// on another address than localhost is as gone, as on localhost.
TEST(DisplayProbe, XDisplaysOnAHostAreTriedOnTheirPort)
{
    const QHostAddress otra(QStringLiteral("127.0.0.2"));
    PantallaFalsa servidor(Modo::Contesta, kX11);
    PantallaFalsa servidor6(Modo::Contesta, kX11, QHostAddress::LocalHostIPv6);
    PantallaFalsa otraDireccion(Modo::Contesta, kX11, otra);
    PantallaFalsa otraCallada(Modo::Calla, kX11, otra);
    PantallaFalsa otraUnByte(Modo::UnByte, kX11, otra);
    for (const PantallaFalsa* p : {&servidor, &servidor6, &otraDireccion, &otraCallada, &otraUnByte}) {
        ASSERT_TRUE(p->ok());
        ASSERT_GT(p->puerto(), 6000);
    }
    const quint16 cerrado = PuertoCerrado();
    const quint16 otraCerrada = PuertoCerrado(otra);
    ASSERT_GT(cerrado, 6000);
    ASSERT_GT(otraCerrada, 6000);
    const QString abierto = Numero(servidor.puerto());
    const QString abierto6 = Numero(servidor6.puerto());
    std::vector<Caso> casos = {
        {QStringLiteral("localhost:") + abierto, DisplayReach::Reachable},
        {QStringLiteral("127.0.0.1:") + abierto, DisplayReach::Reachable},
        {QStringLiteral("tcp/localhost:") + abierto, DisplayReach::Reachable},
        {QStringLiteral("tcp/:") + abierto, DisplayReach::Reachable},  // no host: localhost
        {QStringLiteral("inet/127.0.0.1:") + abierto + QStringLiteral(".0"), DisplayReach::Reachable},
        {QStringLiteral("::1:") + abierto6, DisplayReach::Reachable},
        {QStringLiteral("[::1]:") + abierto6 + QStringLiteral(".0"), DisplayReach::Reachable},
        {QStringLiteral("127.0.0.2:") + Numero(otraDireccion.puerto()), DisplayReach::Reachable},
        {QStringLiteral("localhost:") + Numero(cerrado), DisplayReach::Gone},
        {QStringLiteral("127.0.0.1:") + Numero(cerrado) + QStringLiteral(".0"), DisplayReach::Gone},
        {QStringLiteral("127.0.0.2:") + Numero(otraCerrada), DisplayReach::Gone},
        {QStringLiteral("127.0.0.2:") + Numero(otraCallada.puerto()), DisplayReach::Gone},
        {QStringLiteral("127.0.0.2:") + Numero(otraUnByte.puerto()), DisplayReach::Gone},
    };
    // A host name, looked up as the window platform would (only where the hosts
    // file gives one that stays on this machine).
    const auto [nombre, direccion] = NombreDeBucle();
    std::unique_ptr<PantallaFalsa> enNombre, calladoEnNombre;
    if (nombre.isEmpty()) {
        // A machine whose hosts file names none: those rows cannot be asked
        // without traffic leaving the machine.
        std::cout << "note: the hosts file names no host on a loopback address but localhost; "
                     "no row looks up a name\n";
    } else {
        enNombre = std::make_unique<PantallaFalsa>(Modo::Contesta, kX11, direccion);
        calladoEnNombre = std::make_unique<PantallaFalsa>(Modo::Calla, kX11, direccion);
        ASSERT_TRUE(enNombre->ok() && calladoEnNombre->ok());
        casos.push_back({nombre + QChar(':') + Numero(enNombre->puerto()), DisplayReach::Reachable});
        casos.push_back({nombre + QChar(':') + Numero(calladoEnNombre->puerto()), DisplayReach::Gone});
    }
    Comprobar(casos);
    for (const PantallaFalsa* p : {&servidor6, &otraDireccion, &otraCallada, &otraUnByte})
        EXPECT_EQ(p->peticion(), kSetUp);
    if (enNombre) {
        EXPECT_EQ(enNombre->conexiones(), 1);
    }
}

// A real X server counts, on its local socket; once it has ended it is gone.
TEST(DisplayProbe, AnXServerAtWorkIsReachable)
{
    quelvo::test::PantallaVirtual xvfb;
    if (!xvfb.instalada())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.ok()) << xvfb.errores().toStdString();
    EXPECT_EQ(x11DisplayReach(xvfb.display()), DisplayReach::Reachable);
    xvfb.parar();
    EXPECT_EQ(x11DisplayReach(xvfb.display()), DisplayReach::Gone);
}

TEST(DisplayProbe, WaylandDisplaysAreTriedOnTheirSockets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.path();
    const auto wayland = PantallaFalsa::Protocolo::Wayland;
    PantallaFalsa servidor(Modo::Contesta, wayland, runtime + QStringLiteral("/wayland-1"));
    PantallaFalsa callado(Modo::Calla, wayland, runtime + QStringLiteral("/wayland-3"));
    PantallaFalsa enTrozos(Modo::EnTrozos, wayland, runtime + QStringLiteral("/wayland-4"));
    PantallaFalsa rechaza(Modo::Rechaza, wayland, runtime + QStringLiteral("/wayland-5"));
    PantallaFalsa unByte(Modo::UnByte, wayland, runtime + QStringLiteral("/wayland-6"));
    PantallaFalsa cabecera(Modo::Cabecera, wayland, runtime + QStringLiteral("/wayland-7"));
    PantallaFalsa saluda(Modo::Saluda, wayland, runtime + QStringLiteral("/wayland-8"));
    for (const PantallaFalsa* p : {&servidor, &callado, &enTrozos, &rechaza, &unByte, &cabecera, &saluda})
        ASSERT_TRUE(p->ok());
    ASSERT_TRUE(SocketAbandonado(runtime + QStringLiteral("/wayland-2")));
    struct CasoWayland {
        QString display;
        QString runtime;
        DisplayReach esperado;
    };
    const CasoWayland casos[] = {
        {QString(), runtime, DisplayReach::None},
        {QStringLiteral("wayland-1"), runtime, DisplayReach::Reachable},
        {runtime + QStringLiteral("/wayland-1"), QString(), DisplayReach::Reachable},
        {QStringLiteral("wayland-4"), runtime, DisplayReach::Reachable},  // its answer in pieces
        {QStringLiteral("wayland-5"), runtime, DisplayReach::Reachable},  // an error: a compositor at work
        {QStringLiteral("wayland-2"), runtime, DisplayReach::Gone},
        {QStringLiteral("wayland-0"), runtime, DisplayReach::Gone},
        // A compositor that takes the connection and never answers, or answers
        // only in part, or something else that listens there.
        {QStringLiteral("wayland-3"), runtime, DisplayReach::Gone},
        {runtime + QStringLiteral("/wayland-3"), QString(), DisplayReach::Gone},
        {QStringLiteral("wayland-6"), runtime, DisplayReach::Gone},
        {QStringLiteral("wayland-7"), runtime, DisplayReach::Gone},
        {QStringLiteral("wayland-8"), runtime, DisplayReach::Gone},
        // A name relative to a runtime folder that is not set names nothing.
        {QStringLiteral("wayland-1"), QString(), DisplayReach::Gone},
    };
    for (const CasoWayland& c : casos) {
        SCOPED_TRACE(c.display.toStdString());
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(waylandDisplayReach(c.display, c.runtime), c.esperado);
        EXPECT_LT(reloj.elapsed(), 10000);
    }
}
