#include "platform/display_probe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace quelvo::platform {
namespace {

// A display server that takes the connection but does not answer it whole
// (stopped, hung, or a listener left by something else) would keep the window
// platform waiting for ever: a display counts as reachable only when its name is
// looked up, its connection taken and its first request answered whole within
// this bound. Its server's answer comes at once.
constexpr int kEsperaRespuestaMs = 2000;
// A local listener whose queue is full is asked again this often until the bound.
constexpr int kReintentoColaMs = 20;
// Both protocols' first answers start with an 8-byte header that tells their length.
constexpr qsizetype kCabecera = 8;
// The largest Wayland message there is.
constexpr quint32 kMayorMensajeWayland = 4096;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// How a try on one address ended: `conectado` tells whether something took the
// connection (then no other address of the same display is tried, as the window
// platform would keep that connection).
struct Intento {
    DisplayReach reach;
    bool conectado;
};

// One address of a display's host, with its port.
struct Direccion {
    sockaddr_storage a{};
    socklen_t longitud = 0;
};

// The first request of each protocol, which its server answers at once whatever
// it then decides (an X server accepts, refuses or asks for authentication; a
// Wayland compositor answers a sync with its callback).
QByteArray saludoX11()
{
    // Byte order 'B' (most significant byte first), protocol 11.0, no
    // authorization name or data.
    return QByteArray("B\0\0\x0b\0\0\0\0\0\0\0\0", 12);
}

QByteArray saludoWayland()
{
    // wl_display (object 1) request 0, sync, with new callback object 2; 12 bytes,
    // in the machine's own byte order as the protocol wants.
    const quint32 palabras[] = {1, (12u << 16) | 0u, 2};
    return QByteArray(reinterpret_cast<const char*>(palabras), sizeof(palabras));
}

// How many bytes the whole answer holds, told from its first bytes (`cabecera`,
// up to kCabecera of them): 0 while they do not tell yet, -1 when they cannot
// be the answer of a display server of the protocol.
using Medida = qsizetype (*)(const QByteArray& cabecera);

// The X connection set-up reply, in the byte order asked for (most significant
// first): byte 0 says Failed (0), Success (1) or Authenticate (2); a Failed or
// Success reply carries the protocol major version 11 in bytes 2-3; bytes 6-7
// count the 4-byte units that follow the 8-byte header. The 16-bit count bounds
// a reply at 8 + 4 * 65535 bytes.
qsizetype medidaX11(const QByteArray& cabecera)
{
    if (cabecera.isEmpty())
        return 0;
    const auto byte = [&cabecera](int i) { return static_cast<quint8>(cabecera[i]); };
    const quint8 estado = byte(0);
    if (estado > 2)
        return -1;  // not an X server (another protocol's greeting, garbage)
    if (cabecera.size() < kCabecera)
        return 0;
    if (estado != 2 && ((byte(2) << 8) | byte(3)) != 11)
        return -1;
    return kCabecera + 4 * ((byte(6) << 8) | byte(7));
}

// The first event after a sync, in the machine's byte order: object id, then
// size (high 16 bits) and opcode (low 16 bits), then the arguments. It is the
// callback's done (object 2, opcode 0, 12 bytes with its serial), or an event of
// the display itself (object 1: an error, a deleted id), of a size a Wayland
// message may have.
qsizetype medidaWayland(const QByteArray& cabecera)
{
    if (cabecera.size() < kCabecera)
        return 0;
    quint32 objeto = 0;
    quint32 palabra = 0;
    std::memcpy(&objeto, cabecera.constData(), 4);
    std::memcpy(&palabra, cabecera.constData() + 4, 4);
    const quint32 tamano = palabra >> 16;
    const quint32 codigo = palabra & 0xffffu;
    if (objeto == 2)
        return codigo == 0 && tamano == 12 ? 12 : -1;
    if (objeto == 1 && tamano >= kCabecera && tamano % 4 == 0 && tamano <= kMayorMensajeWayland)
        return tamano;
    return -1;
}

int restante(const QDeadlineTimer& limite)
{
    return static_cast<int>(qMax<qint64>(0, limite.remainingTime()));
}

// On a connected socket: sends the greeting and reads until its whole answer has
// come or `limite` ends. A server that closes the connection before, answers
// what cannot be the protocol's answer, or stays silent past the bound (also
// after a part of its answer), does not serve a display.
DisplayReach respuesta(int fd, const QByteArray& saludo, Medida medida, const QDeadlineTimer& limite)
{
    qsizetype enviado = 0;
    while (enviado < saludo.size()) {
        const ssize_t n = ::send(fd, saludo.constData() + enviado, static_cast<std::size_t>(saludo.size() - enviado),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            enviado += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, restante(limite)) > 0)
                continue;
        }
        return DisplayReach::Gone;
    }
    QByteArray cabecera;
    qsizetype recibido = 0;
    char trozo[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, restante(limite));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return DisplayReach::Gone;  // silent past the bound
        const ssize_t n = ::recv(fd, trozo, sizeof(trozo), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return DisplayReach::Gone;  // closed before its whole answer
        cabecera.append(trozo, qMin<qsizetype>(n, kCabecera - cabecera.size()));
        recibido += n;
        const qsizetype total = medida(cabecera);
        if (total < 0)
            return DisplayReach::Gone;
        if (total > 0 && recibido >= total)
            return DisplayReach::Reachable;
    }
}

// Connects to a local socket and asks it. `abstract`: the name lies in the
// abstract namespace, not in the file system. A listener whose queue is full
// (EAGAIN) is asked again until the bound.
Intento unixSocketReach(const QByteArray& path, bool abstract, const QByteArray& saludo, Medida medida,
                        const QDeadlineTimer& limite)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || offset + static_cast<std::size_t>(path.size()) >= sizeof(a.sun_path))
        return {DisplayReach::Gone, false};
    std::memcpy(a.sun_path + offset, path.constData(), static_cast<std::size_t>(path.size()));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                               (abstract ? 0 : 1));
    for (;;) {
        const Descriptor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (s.get() < 0)
            return {DisplayReach::Gone, false};
        if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), length) == 0)
            return {respuesta(s.get(), saludo, medida, limite), true};
        if (errno == EAGAIN || errno == EINPROGRESS) {
            if (limite.hasExpired())
                return {DisplayReach::Gone, true};  // there, but taking no one
            ::poll(nullptr, 0, qMin(kReintentoColaMs, restante(limite)));
            continue;
        }
        return {DisplayReach::Gone, false};
    }
}

// Connects to one TCP address within the bound and asks it for the X set-up.
Intento tcpReach(const Direccion& d, const QDeadlineTimer& limite)
{
    const Descriptor s(::socket(d.a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.get() < 0)
        return {DisplayReach::Gone, false};
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&d.a), d.longitud) != 0) {
        if (errno != EINPROGRESS)
            return {DisplayReach::Gone, false};  // refused, unreachable, no such address here
        pollfd p{s.get(), POLLOUT, 0};
        int r = 0;
        do
            r = ::poll(&p, 1, restante(limite));
        while (r < 0 && errno == EINTR);
        if (r <= 0)
            return {DisplayReach::Gone, true};  // still pending: the bound is spent
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return {DisplayReach::Gone, false};
    }
    return {respuesta(s.get(), saludoX11(), medidaX11, limite), true};
}

std::vector<Direccion> copiarDirecciones(const addrinfo* lista)
{
    std::vector<Direccion> direcciones;
    for (const addrinfo* i = lista; i; i = i->ai_next) {
        if ((i->ai_family != AF_INET && i->ai_family != AF_INET6) || i->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Direccion d;
        std::memcpy(&d.a, i->ai_addr, i->ai_addrlen);
        d.longitud = i->ai_addrlen;
        direcciones.push_back(d);
    }
    return direcciones;
}

// A name lookup handed to the system's resolver, which answers on a helper
// thread of its own; kept alive as long as the resolver may still write to it.
struct Consulta {
    QByteArray nombre;
    QByteArray servicio;
    addrinfo pistas{};
    gaicb peticion{};
};

// The addresses of a display's host with `puerto`, within the bound. An address
// is read at once; "localhost" is both loopback addresses, without a lookup; a
// name is looked up by the resolver, and when the bound ends first the lookup is
// left to end by itself and the host counts as not found.
std::vector<Direccion> direcciones(const QString& host, quint16 puerto, const QDeadlineTimer& limite)
{
    if (host == QStringLiteral("localhost")) {
        std::vector<Direccion> bucle(2);
        auto* v4 = reinterpret_cast<sockaddr_in*>(&bucle[0].a);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(puerto);
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bucle[0].longitud = sizeof(sockaddr_in);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&bucle[1].a);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(puerto);
        v6->sin6_addr = in6addr_loopback;
        bucle[1].longitud = sizeof(sockaddr_in6);
        return bucle;
    }
    auto consulta = std::make_unique<Consulta>();
    consulta->nombre = host.toUtf8();
    consulta->servicio = QByteArray::number(puerto);
    consulta->pistas.ai_family = AF_UNSPEC;
    consulta->pistas.ai_socktype = SOCK_STREAM;
    consulta->pistas.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* lista = nullptr;
    if (::getaddrinfo(consulta->nombre.constData(), consulta->servicio.constData(), &consulta->pistas, &lista) == 0) {
        std::vector<Direccion> leidas = copiarDirecciones(lista);
        ::freeaddrinfo(lista);
        return leidas;
    }
    consulta->pistas.ai_flags = AI_NUMERICSERV;
    consulta->peticion.ar_name = consulta->nombre.constData();
    consulta->peticion.ar_service = consulta->servicio.constData();
    consulta->peticion.ar_request = &consulta->pistas;
    gaicb* peticiones[] = {&consulta->peticion};
    sigevent aviso{};
    aviso.sigev_notify = SIGEV_NONE;
    if (::getaddrinfo_a(GAI_NOWAIT, peticiones, 1, &aviso) != 0)
        return {};
    while (::gai_error(&consulta->peticion) == EAI_INPROGRESS) {
        if (limite.hasExpired()) {
            // A lookup under way cannot be taken back: the resolver keeps writing
            // to it, so it is left to the resolver (once in a run) rather than freed.
            if (::gai_cancel(&consulta->peticion) == EAI_NOTCANCELED) {
                (void)consulta.release();
                return {};
            }
            break;
        }
        const int ms = restante(limite);
        const timespec espera{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
        const gaicb* enCurso[] = {&consulta->peticion};
        ::gai_suspend(enCurso, 1, &espera);  // ends at the answer, the bound or a signal
    }
    std::vector<Direccion> halladas;
    if (::gai_error(&consulta->peticion) == 0) {
        halladas = copiarDirecciones(consulta->peticion.ar_result);
        ::freeaddrinfo(consulta->peticion.ar_result);
    }
    return halladas;
}

// A display on a host: the first of its addresses that takes the connection
// answers for it, as the window platform would keep that connection.
DisplayReach hostReach(const QString& host, quint16 puerto, const QDeadlineTimer& limite)
{
    for (const Direccion& d : direcciones(host, puerto, limite)) {
        const Intento i = tcpReach(d, limite);
        if (i.conectado)
            return i.reach;
    }
    return DisplayReach::Gone;
}

}  // namespace

DisplayReach x11DisplayReach(const QString& display, const QString& socketFolder)
{
    const QDeadlineTimer limite(kEsperaRespuestaMs);
    if (display.isEmpty())
        return DisplayReach::None;
    // "[protocol/][host]:number[.screen]", read as the X library reads it: the
    // protocol up to the last "/", the host up to the last ":".
    const qsizetype barra = display.lastIndexOf(QChar('/'));
    const bool conProtocolo = barra >= 0;
    const QString protocolo = display.left(qMax<qsizetype>(barra, 0));
    const QString resto = display.mid(barra + 1);
    const qsizetype colon = resto.lastIndexOf(QChar(':'));
    if (colon < 0)
        return DisplayReach::Gone;
    static const QRegularExpression kNumero(QStringLiteral("^([0-9]+)(\\.[0-9]+)?$"));
    const QRegularExpressionMatch numero = kNumero.match(resto.mid(colon + 1));
    bool ok = false;
    const uint number = numero.hasMatch() ? numero.captured(1).toUInt(&ok) : 0;
    if (!ok || number > 59535)
        return DisplayReach::Gone;
    QString host = resto.left(colon);
    const bool local = protocolo == QStringLiteral("unix");
    const bool tcp = protocolo == QStringLiteral("tcp") || protocolo == QStringLiteral("inet") ||
                     protocolo == QStringLiteral("inet6");
    if (conProtocolo && !local && !tcp)
        return DisplayReach::Gone;  // a way of connecting that the window platform does not have
    if (local || (!tcp && (host.isEmpty() || host == QStringLiteral("unix")))) {
        const QByteArray path = QFile::encodeName(socketFolder + QStringLiteral("/X%1").arg(number));
        const Intento abstract = unixSocketReach(path, true, saludoX11(), medidaX11, limite);
        return abstract.conectado ? abstract.reach
                                  : unixSocketReach(path, false, saludoX11(), medidaX11, limite).reach;
    }
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    else if (host.size() > 2 && host.startsWith(QChar('[')) && host.endsWith(QChar(']')))
        host = host.mid(1, host.size() - 2);  // an IPv6 address in brackets
    return hostReach(host, static_cast<quint16>(6000 + number), limite);
}

DisplayReach waylandDisplayReach(const QString& display, const QString& runtimeFolder)
{
    if (display.isEmpty())
        return DisplayReach::None;
    const QDeadlineTimer limite(kEsperaRespuestaMs);
    if (display.startsWith(QChar('/')))
        return unixSocketReach(QFile::encodeName(display), false, saludoWayland(), medidaWayland, limite).reach;
    if (runtimeFolder.isEmpty())
        return DisplayReach::Gone;
    return unixSocketReach(QFile::encodeName(runtimeFolder + QChar('/') + display), false, saludoWayland(),
                           medidaWayland, limite)
        .reach;
}

}  // namespace quelvo::platform
