#include "display/fake_display_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace quelvo::test {
namespace {

// An X reply's 16- and 32-bit numbers in the byte order the client asked for
// ('B' most significant byte first, 'l' least).
void anadir(QByteArray& b, quint32 valor, int bytes, char orden)
{
    for (int i = 0; i < bytes; ++i) {
        const int desplazamiento = orden == 'B' ? 8 * (bytes - 1 - i) : 8 * i;
        b.append(static_cast<char>((valor >> desplazamiento) & 0xffu));
    }
}

void rellenar(QByteArray& b)
{
    while (b.size() % 4 != 0)
        b.append('\0');
}

// Wayland messages are in the machine's own byte order.
QByteArray mensajeWayland(std::initializer_list<quint32> palabras, const QByteArray& cola = {})
{
    QByteArray b;
    for (const quint32 p : palabras)
        b.append(reinterpret_cast<const char*>(&p), sizeof(p));
    return b + cola;
}

// The pause between the pieces of an answer sent in pieces.
void pausa()
{
    ::poll(nullptr, 0, 20);
}

}  // namespace

PantallaFalsa::PantallaFalsa(Modo modo, Protocolo protocolo, const QString& ruta, bool abstracta)
    : modo_(modo), protocolo_(protocolo)
{
    if (::pipe(parada_) != 0)
        return;
    if (ruta.isEmpty()) {
        escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t l = sizeof(a);
        if (escucha_ < 0 || ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &l) != 0)
            return;
        puerto_ = ntohs(a.sin_port);
    } else {
        escucha_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray nombre = QFile::encodeName(ruta);
        const std::size_t desde = abstracta ? 1 : 0;
        if (escucha_ < 0 || desde + static_cast<std::size_t>(nombre.size()) >= sizeof(a.sun_path))
            return;
        std::memcpy(a.sun_path + desde, nombre.constData(), static_cast<std::size_t>(nombre.size()));
        const auto l = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + desde + nombre.size() +
                                              (abstracta ? 0 : 1));
        if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), l) != 0)
            return;
    }
    escuchar();
}

PantallaFalsa::PantallaFalsa(Modo modo, Protocolo protocolo, const QHostAddress& direccion)
    : modo_(modo), protocolo_(protocolo)
{
    if (::pipe(parada_) != 0)
        return;
    sockaddr_storage a{};
    socklen_t l = 0;
    if (direccion.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(direccion.toIPv4Address());
        l = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
        v6->sin6_family = AF_INET6;
        const Q_IPV6ADDR ip = direccion.toIPv6Address();
        std::memcpy(&v6->sin6_addr, ip.c, sizeof(ip.c));
        l = sizeof(sockaddr_in6);
    }
    escucha_ = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (escucha_ < 0 || ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), l) != 0 ||
        ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &l) != 0)
        return;
    puerto_ = ntohs(a.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&a)->sin_port
                                           : reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    escuchar();
}

void PantallaFalsa::escuchar()
{
    if (::listen(escucha_, 8) != 0)
        return;
    ok_ = true;
    hilo_ = std::thread([this] { servir(); });
}

PantallaFalsa::~PantallaFalsa()
{
    if (hilo_.joinable()) {
        const char c = 0;
        (void)!::write(parada_[1], &c, 1);
        hilo_.join();
    }
    for (int fd : {escucha_, parada_[0], parada_[1]})
        if (fd >= 0)
            ::close(fd);
}

// A client that has given up (a probe that found no display) has closed its
// connections before the test asks, but the server's thread may not have taken
// or read them yet: the test waits until no connection waits to be taken (one
// is taken only with the lock held) and every one taken has been read to its end.
void PantallaFalsa::esperarClientes() const
{
    std::unique_lock<std::mutex> l(mutex_);
    cambio_.wait_for(l, std::chrono::seconds(20), [this] {
        pollfd p{escucha_, POLLIN, 0};
        return abiertas_ == 0 && ::poll(&p, 1, 0) == 0;
    });
}

QByteArray PantallaFalsa::peticion() const
{
    esperarClientes();
    const std::lock_guard<std::mutex> l(mutex_);
    return peticion_;
}

int PantallaFalsa::conexiones() const
{
    esperarClientes();
    const std::lock_guard<std::mutex> l(mutex_);
    return conexiones_;
}

// The first request whole and well formed: an X connection set-up (byte order,
// protocol 11, no authorization), or a Wayland request to object 1 of the size
// it says.
bool PantallaFalsa::completa(const QByteArray& b) const
{
    if (b.size() < 12)
        return false;
    if (protocolo_ == Protocolo::X11) {
        const bool grande = b[0] == 'B';
        if (!grande && b[0] != 'l')
            return false;
        const auto palabra = [&](int i) {
            const auto alto = static_cast<unsigned char>(b[grande ? i : i + 1]);
            const auto bajo = static_cast<unsigned char>(b[grande ? i + 1 : i]);
            return (alto << 8) | bajo;
        };
        return palabra(2) == 11 && palabra(6) == 0 && palabra(8) == 0;
    }
    quint32 objeto = 0, tamano = 0;
    std::memcpy(&objeto, b.constData(), 4);
    std::memcpy(&tamano, b.constData() + 4, 4);
    return objeto == 1 && (tamano >> 16) == 12;
}

// The whole answer to the first request, in the byte order `orden` it asked for.
QByteArray PantallaFalsa::respuesta(char orden) const
{
    if (protocolo_ == Protocolo::Wayland) {
        if (modo_ == Modo::Rechaza)  // wl_display.error: object 1, code 0, message "falla"
            return mensajeWayland({1, 28u << 16, 1, 0, 6}, QByteArray("falla\0\0\0", 8));
        return mensajeWayland({2, 12u << 16, 1});  // wl_callback.done of callback 2, serial 1
    }
    QByteArray b;
    if (modo_ == Modo::Rechaza) {
        // Failed: the reason's length, protocol 11.0, the reason in 4-byte units.
        const QByteArray motivo("No protocol specified");
        b.append('\0');
        b.append(static_cast<char>(motivo.size()));
        anadir(b, 11, 2, orden);
        anadir(b, 0, 2, orden);
        anadir(b, static_cast<quint32>((motivo.size() + 3) / 4), 2, orden);
        b.append(motivo);
        rellenar(b);
        return b;
    }
    // Success: protocol 11.0 (10.0 for another version); then the fixed part, the
    // vendor and no pixmap formats or screens (of the greatest length: zeros up to
    // 65535 units).
    const QByteArray vendedor("Pantalla falsa");
    const quint32 unidades = modo_ == Modo::EnTrozos ? 65535u : static_cast<quint32>(8 + (vendedor.size() + 3) / 4);
    b.append('\1');
    b.append('\0');
    anadir(b, modo_ == Modo::OtraVersion ? 10 : 11, 2, orden);
    anadir(b, 0, 2, orden);
    anadir(b, unidades, 2, orden);
    anadir(b, 1, 4, orden);            // release
    anadir(b, 0x00400000u, 4, orden);  // resource id base
    anadir(b, 0x001fffffu, 4, orden);  // resource id mask
    anadir(b, 256, 4, orden);          // motion buffer size
    anadir(b, static_cast<quint32>(vendedor.size()), 2, orden);
    anadir(b, 65535, 2, orden);  // greatest request length
    b.append(QByteArray("\0\0\0\0\x20\x20\x08\xff\0\0\0\0", 12));  // screens, formats, orders, scanline, keycodes
    b.append(vendedor);
    rellenar(b);
    b.resize(8 + 4 * static_cast<qsizetype>(unidades), '\0');
    return b;
}

void PantallaFalsa::contestar(int cliente, char orden) const
{
    const QByteArray entera = respuesta(orden);
    std::vector<QByteArray> trozos;
    switch (modo_) {
    case Modo::Contesta:
    case Modo::Rechaza:
    case Modo::OtraVersion:
        trozos = {entera};
        break;
    case Modo::EnTrozos:
        // The header first, then the rest in pieces (a byte at a time for a
        // Wayland event, 64 KiB at a time for the X reply).
        trozos.push_back(entera.left(8));
        for (qsizetype i = 8; i < entera.size();) {
            const qsizetype n = protocolo_ == Protocolo::X11 ? 65536 : 1;
            trozos.push_back(entera.mid(i, n));
            i += n;
        }
        break;
    case Modo::UnByte:
        trozos = {entera.left(1)};
        break;
    case Modo::Cabecera:
        trozos = {entera.left(8)};
        break;
    case Modo::Saluda:
    case Modo::Calla:
    case Modo::Cierra:
        break;
    }
    for (std::size_t t = 0; t < trozos.size(); ++t) {
        if (t > 0)
            pausa();
        for (qsizetype hecho = 0; hecho < trozos[t].size();) {
            const ssize_t n = ::send(cliente, trozos[t].constData() + hecho,
                                     static_cast<std::size_t>(trozos[t].size() - hecho), MSG_NOSIGNAL);
            if (n <= 0)
                return;  // the other end gave up
            hecho += n;
        }
    }
}

void PantallaFalsa::servir()
{
    std::vector<int> clientes;
    std::vector<QByteArray> recibido;
    for (;;) {
        std::vector<pollfd> p{{parada_[0], POLLIN, 0}, {escucha_, POLLIN, 0}};
        for (int c : clientes)
            p.push_back({c, static_cast<short>(c >= 0 ? POLLIN : 0), 0});
        if (::poll(p.data(), p.size(), -1) < 0)
            continue;
        if (p[0].revents)
            break;
        // Only the clients this poll watched: one taken below is read on the next turn.
        const std::size_t vigilados = p.size() - 2;
        if (p[1].revents & POLLIN) {
            // Taken with the lock held (the listener never blocks), so a test that
            // waits sees a connection either waiting or taken.
            const std::lock_guard<std::mutex> l(mutex_);
            const int c = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0)
                ++conexiones_;
            if (c >= 0 && modo_ == Modo::Cierra) {
                ::close(c);
            } else if (c >= 0) {
                if (modo_ == Modo::Saluda)
                    (void)!::send(c, "SSH-2.0-OpenSSH_9.2\r\n", 21, MSG_NOSIGNAL);
                clientes.push_back(c);
                recibido.emplace_back();
                ++abiertas_;
            }
            cambio_.notify_all();
        }
        for (std::size_t i = 0; i < vigilados; ++i) {
            if (clientes[i] < 0 || !(p[i + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char b[64];
            const ssize_t n = ::read(clientes[i], b, sizeof(b));
            if (n <= 0) {
                ::close(clientes[i]);
                clientes[i] = -1;
                const std::lock_guard<std::mutex> l(mutex_);
                --abiertas_;
                cambio_.notify_all();
                continue;
            }
            const bool antes = completa(recibido[i]);
            recibido[i].append(b, n);
            {
                const std::lock_guard<std::mutex> l(mutex_);
                peticion_ = recibido[i];
            }
            if (!antes && completa(recibido[i]))
                contestar(clientes[i], recibido[i][0]);
        }
    }
    for (int c : clientes)
        if (c >= 0)
            ::close(c);
}

PantallaVirtual::PantallaVirtual()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    instalada_ = !xvfb.isEmpty();
    if (!instalada_)
        return;
    servidor_.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: the server picks a free display and writes its number.
    servidor_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1366x768x24")});
    if (!servidor_.waitForStarted(10000))
        return;
    QByteArray numero;
    QElapsedTimer reloj;
    reloj.start();
    while (!numero.contains('\n') && reloj.elapsed() < 30000 && servidor_.state() == QProcess::Running) {
        servidor_.waitForReadyRead(200);
        numero += servidor_.readAllStandardOutput();
    }
    if (numero.contains('\n'))
        display_ = QLatin1Char(':') + QString::fromLatin1(numero.trimmed());
}

PantallaVirtual::~PantallaVirtual()
{
    parar();
}

void PantallaVirtual::parar()
{
    if (servidor_.state() == QProcess::NotRunning)
        return;
    // Asked to end, as at a logout, it closes its connections and takes its
    // socket and lock file away.
    servidor_.terminate();
    if (!servidor_.waitForFinished(10000)) {
        servidor_.kill();
        servidor_.waitForFinished(10000);
    }
}

}  // namespace quelvo::test
