#include "comms/meter_link.h"

#include "comms/link_device.h"
#include "comms/tcp_frame.h"
#include "comms/trace_window.h"
#include "core/language.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QEventLoop>
#include <QHostAddress>
#include <QSerialPort>
#include <QTcpSocket>

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvo::comms {
namespace {

// A serial device's refusal in the program's language: 620, 621 with 653 (the
// group advice) or 624 (log in again), 654 with 655; a lock entry in the way 625
// (of a program that has ended), 626 (naming no process, or too large), 627 (not
// a file at all), 628 (naming a kernel thread) and 629 (a running program's,
// maybe the line's, beyond the names looked through).
platform::SerialRefusalWords PalabrasSerie()
{
    return {core::TextoIdioma(620), core::TextoIdioma(621), core::TextoIdioma(653), core::TextoIdioma(654),
            core::TextoIdioma(655), core::TextoIdioma(624), core::TextoIdioma(625), core::TextoIdioma(626),
            core::TextoIdioma(627), core::TextoIdioma(628), core::TextoIdioma(629)};
}

}  // namespace

QString TextoFalloApertura(const QString& dispositivo, FalloApertura fallo, const QString& sistema)
{
    QString razon;
    switch (fallo) {
    case FalloApertura::SinDispositivo: razon = core::TextoIdioma(620); break;
    case FalloApertura::SinPermiso: {
        platform::SerialDiagnosis d;
        d.cause = platform::SerialRefusal::Denied;
        d.system = sistema;
        razon = platform::serialRefusalReason(d, PalabrasSerie());
        break;
    }
    case FalloApertura::Rechazada: razon = core::TextoIdioma(622); break;
    case FalloApertura::SinRespuesta:
        razon = core::TextoIdioma(623);
        break;
    case FalloApertura::Otro: razon = sistema; break;
    }
    return dispositivo + QStringLiteral(": ") + razon;
}

QString TextoFalloSerie(const QString& dispositivo, const platform::SerialDiagnosis& d)
{
    return dispositivo + QStringLiteral(": ") + platform::serialRefusalReason(d, PalabrasSerie());
}

namespace {

constexpr int kPausaSerie = 10;
constexpr int kPausaReconexion = 2000;

// Writes a frame straight to the descriptor when the device has nothing queued,
// so it leaves at once instead of at the next turn of the event loop; whatever
// the descriptor does not take goes through the device's own buffer.
bool escribirDirecto(QIODevice* dispositivo, int fd, const QByteArray& bytes, bool socket)
{
    qint64 hecho = 0;
    const bool cola = dispositivo->bytesToWrite() > 0;
    if (fd >= 0 && !cola) {
        while (hecho < bytes.size()) {
            const auto resto = static_cast<size_t>(bytes.size() - hecho);
            // A socket whose peer has gone must not raise SIGPIPE.
            const ssize_t n = socket ? ::send(fd, bytes.constData() + hecho, resto, MSG_NOSIGNAL)
                                     : ::write(fd, bytes.constData() + hecho, resto);
            if (n > 0)
                hecho += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    if (hecho == bytes.size())
        return true;
    return dispositivo->write(bytes.constData() + hecho, bytes.size() - hecho) == bytes.size() - hecho;
}

}  // namespace

bool LeerAjustesSerie(const QString& texto, AjustesSerie& ajustes)
{
    const QStringList partes = texto.split(QLatin1Char(','));
    if (partes.size() != 4)
        return false;
    bool ok = false;
    const int baudios = partes[0].trimmed().toInt(&ok);
    if (!ok || baudios <= 0)
        return false;
    const QString p = partes[1].trimmed().toUpper();
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p))
        return false;
    const int datos = partes[2].trimmed().toInt(&ok);
    if (!ok || datos < 5 || datos > 8)
        return false;
    const QString s = partes[3].trimmed();
    int parada = 0;
    if (s == QLatin1String("1"))
        parada = 1;
    else if (s == QLatin1String("2"))
        parada = 2;
    else if (s == QLatin1String("1.5") || s == QLatin1String("1,5"))
        parada = 3;
    else
        return false;
    ajustes.baudios = baudios;
    ajustes.paridad = p.at(0).toLatin1();
    ajustes.datos = datos;
    ajustes.parada = parada;
    return true;
}

Enlace::Enlace(std::function<AjustesEnlace()> ajustes, std::function<void(const QString&)> aviso, QObject* parent)
    : QObject(parent),
      ajustes_(std::move(ajustes)),
      aviso_(std::move(aviso)),
      serie_(std::make_unique<QSerialPort>()),
      socket_(std::make_unique<QTcpSocket>())
{
    if (!ajustes_)
        ajustes_ = [] { return AjustesEnlace{}; };
    // T_1 never ends an answer wait early: a coarse timer may fire up to 5 % before
    // its interval.
    t1_.setSingleShot(false);
    t1_.setTimerType(Qt::PreciseTimer);
    guarda_.setSingleShot(true);
    guarda_.setTimerType(Qt::PreciseTimer);
    connect(&t1_, &QTimer::timeout, this, [this] { T_1_Timer(); });
    connect(serie_.get(), &QSerialPort::readyRead, this, [this] { alLeerSerie(); });
    connect(serie_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { alErrorSerie(e); });
    connect(socket_.get(), &QTcpSocket::readyRead, this, [this] { alLeerSocket(); });
    connect(socket_.get(), &QAbstractSocket::stateChanged, this, [this] { ipRemota_.reset(); });
    // socketDatos_Error: the socket is closed; a waiting sender runs into its time-out.
    connect(socket_.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        socket_->abort();
        platform::wakeWaits();
    });
}

Enlace::~Enlace()
{
    t1_.stop();
    socket_->disconnect(this);
    serie_->disconnect(this);
}

// ---- Serial port -------------------------------------------------------------

void Enlace::alErrorSerie(QSerialPort::SerialPortError e)
{
    // A device that went away (an unplugged adapter, a closed pseudo-terminal)
    // keeps signalling: the port is closed at once so nothing spins, and a
    // waiting exchange ends.
    if (!DispositivoPerdido(e) || !serie_->isOpen())
        return;
    razonPerdida_ = serie_->errorString();
    seriePerdida_ = true;
    serie_->close();
    lineasPuerto_ = nullptr;
    platform::wakeWaits();
}

// Closes whatever is open, opens the device of COM `puerto` and sets its line
// from the settings text. A pseudo-terminal has no line to set: parity, stop
// bits and the like are refused there, and that is no failure.
bool Enlace::AbrirDispositivo(int puerto, const QString& ConfigPuerto)
{
    if (serie_->isOpen()) {
        serie_->close();
        platform::pause(kPausaSerie);
    }
    lineasPuerto_ = nullptr;
    puertoSerie_ = puerto;
    configSerie_ = ConfigPuerto;
    AjustesSerie a;
    const QString dispositivo = platform::serialPortDevice(ajustes_().ficheroPuertos, puerto);
    if (dispositivo.isEmpty() || !LeerAjustesSerie(ConfigPuerto, a)) {
        razonApertura_ = QStringLiteral("Invalid argument");
        detalleApertura_ = TextoFalloApertura(dispositivo.isEmpty() ? QStringLiteral("COM%1").arg(puerto) : dispositivo,
                                              FalloApertura::Otro, razonApertura_);
        return false;
    }
    // Another program on the line (its lock file names a live process) keeps it,
    // even where it did not take the device exclusively.
    platform::SerialDiagnosis rechazo;
    const bool abierto = platform::openSerialPort(*serie_, dispositivo, &rechazo);
    bool ok = abierto;
    const bool pseudoTerminal = QFileInfo(dispositivo).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
    if (ok) {
        ok = serie_->setBaudRate(a.baudios) && serie_->setDataBits(static_cast<QSerialPort::DataBits>(a.datos)) &&
             serie_->setParity(a.paridad == 'E'   ? QSerialPort::EvenParity
                               : a.paridad == 'O' ? QSerialPort::OddParity
                               : a.paridad == 'M' ? QSerialPort::MarkParity
                               : a.paridad == 'S' ? QSerialPort::SpaceParity
                                                  : QSerialPort::NoParity) &&
             serie_->setStopBits(a.parada == 2   ? QSerialPort::TwoStop
                                 : a.parada == 3 ? QSerialPort::OneAndHalfStop
                                                 : QSerialPort::OneStop) &&
             serie_->setFlowControl(QSerialPort::NoFlowControl);
        ok = ok || pseudoTerminal;
    }
    if (!abierto) {
        razonApertura_ = rechazo.system;
        detalleApertura_ = TextoFalloSerie(dispositivo, rechazo);
    } else if (!ok) {
        razonApertura_ = serie_->errorString();
        detalleApertura_ = TextoFalloApertura(dispositivo, FalloApertura::Otro, razonApertura_);
    }
    platform::pause(kPausaSerie);
    return ok;
}

bool Enlace::sinApertura()
{
    // The program is ending: nothing opens, and what is open serves no new
    // exchange. No reason is told: nobody waits for it.
    razonApertura_.clear();
    detalleApertura_.clear();
    return false;
}

// DTR and RTS follow the settings on every call; a line is switched only when
// it is not already in that state since the port was opened. A pseudo-terminal
// refuses the modem-control lines: that is no failure. True when switched.
bool Enlace::AjustarLineas(const AjustesEnlace& a)
{
    const int lineas = (a.dtr ? 1 : 0) | (a.rts ? 2 : 0);
    if (serie_.get() == lineasPuerto_ && lineas == lineas_)
        return false;
    serie_->setDataTerminalReady(a.dtr);
    serie_->setRequestToSend(a.rts);
    serie_->clearError();
    lineas_ = lineas;
    lineasPuerto_ = serie_.get();
    return true;
}

bool Enlace::ABRE_PUERTO_Serie(int puerto, const QString& ConfigPuerto, bool, bool)
{
    if (FinPedido())
        return sinApertura();
    seriePerdida_ = false;
    bool error = false;
    bool cambios = false;  // the port was (re)opened or its lines switched
    if (puerto != puertoSerie_ || ConfigPuerto != configSerie_ || !serie_->isOpen()) {
        cambios = true;
        error = !AbrirDispositivo(puerto, ConfigPuerto);
    }
    if (!error && serie_->isOpen())
        cambios = AjustarLineas(ajustes_()) || cambios;
    if (!serie_->isOpen())
        lineasPuerto_ = nullptr;
    if (error && serie_->isOpen())
        serie_->close();
    if (cambios || !serie_->isOpen())
        platform::processEvents();
    else
        PasarPendientes(serie_.get(), serie_->handle());
    return !error && serie_->isOpen();
}

bool Enlace::SerieAbierta() const { return serie_->isOpen(); }

void Enlace::CerrarSerie()
{
    if (serie_->isOpen())
        serie_->close();
    lineasPuerto_ = nullptr;
}

bool Enlace::EscribirSerie(const QByteArray& bytes)
{
    if (!serie_->isOpen())
        return false;
    return escribirDirecto(serie_.get(), static_cast<int>(serie_->handle()), bytes, false);
}

void Enlace::alLeerSerie() { LeerDe(serie_.get()); }

// ---- TCP socket --------------------------------------------------------------

bool Enlace::ABRE_PUERTO_IP(const QString& ip, int puerto, bool msgPresenta)
{
    if (FinPedido())
        return sinApertura();
    const int espera = ajustes_().esperaConexion;
    if (SocketConectado() && IpRemota() == ip && PuertoRemoto() == puerto) {
        PasarPendientes(socket_.get(), socket_->socketDescriptor());
        return true;
    }
    socket_->abort();
    if (puerto < 1 || puerto > 65535 || ip.trimmed().isEmpty()) {
        // The socket refuses the arguments outright: a run-time error.
        razonApertura_ = QStringLiteral("Invalid argument");
        detalleApertura_ = TextoFalloApertura(ip.trimmed() + QLatin1Char(':') + QString::number(puerto),
                                              FalloApertura::Otro, razonApertura_);
        if (msgPresenta && aviso_)
            aviso_(razonApertura_);
        platform::processEvents();
        return false;
    }
    platform::pause(kPausaReconexion);
    socket_->connectToHost(ip.trimmed(), static_cast<quint16>(puerto));
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    platform::processEvents();
    // The deadline is read to the second, as the connection wait always was.
    const qint64 ahora = platform::tickCount();
    const qint64 limite = (ahora / 1000) * 1000 + espera;
    platform::waitFor([this] { return SocketConectado(); }, static_cast<int>(std::max<qint64>(1, limite - ahora)));
    const bool ok = SocketConectado();
    if (!ok) {
        const QAbstractSocket::SocketError e = socket_->error();
        const bool sinRespuesta = e == QAbstractSocket::UnknownSocketError || e == QAbstractSocket::SocketTimeoutError;
        razonApertura_ = e == QAbstractSocket::UnknownSocketError ? QStringLiteral("Connection timed out")
                                                                  : socket_->errorString();
        detalleApertura_ = TextoFalloApertura(ip.trimmed() + QLatin1Char(':') + QString::number(puerto),
                                              sinRespuesta                                    ? FalloApertura::SinRespuesta
                                              : e == QAbstractSocket::ConnectionRefusedError ? FalloApertura::Rechazada
                                                                                              : FalloApertura::Otro,
                                              razonApertura_);
        socket_->abort();
    }
    platform::processEvents();
    return ok && SocketConectado();
}

bool Enlace::SocketConectado() const { return socket_->state() == QAbstractSocket::ConnectedState; }

int Enlace::EstadoSocket() const
{
    switch (socket_->state()) {
    case QAbstractSocket::HostLookupState: return kSocketResolviendo;
    case QAbstractSocket::ConnectingState: return kSocketConectando;
    case QAbstractSocket::ConnectedState: return kSocketConectado;
    case QAbstractSocket::ClosingState: return kSocketCerrando;
    case QAbstractSocket::ListeningState: return kSocketEscuchando;
    default: return kSocketCerrado;
    }
}

namespace {

// A peer address as text; an IPv4 address mapped into IPv6 reads as IPv4.
QString TextoIp(QHostAddress a)
{
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    if (v4)
        a = QHostAddress(ip4);
    return a.toString();
}

}  // namespace

QString Enlace::IpRemota() const
{
    // Asked before every request on a reused connection: the text is kept until
    // the socket changes state.
    if (!ipRemota_) {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            return TextoIp(socket_->peerAddress());
        ipRemota_ = TextoIp(socket_->peerAddress());
    }
    return *ipRemota_;
}

int Enlace::PuertoRemoto() const { return socket_->peerPort(); }

qintptr Enlace::DescriptorSocket() const { return socket_->socketDescriptor(); }

void Enlace::CerrarSocket() { socket_->abort(); }

bool Enlace::EscribirSocket(const QByteArray& bytes)
{
    if (!SocketConectado())
        return false;
    return escribirDirecto(socket_.get(), static_cast<int>(socket_->socketDescriptor()), bytes, true);
}

void Enlace::alLeerSocket() { LeerDe(socket_.get()); }

// ---- Receive buffer and time-out -----------------------------------------------

void Enlace::AcumularRecibido(const QByteArray& bytes)
{
    if (!recibiendo_ || bytes.isEmpty())
        return;  // no exchange waits for these bytes
    const int cabe = kLimiteRecepcion - buffer_.size();
    if (bytes.size() > cabe) {
        buffer_.append(bytes.left(std::max(0, cabe)));
        desbordados_ += bytes.size() - std::max(0, cabe);
    } else {
        buffer_.append(bytes);
    }
    emit recibido();
    platform::wakeWaits();
}

void Enlace::LeerDe(QIODevice* dispositivo)
{
    // What AcumularRecibido(dispositivo->readAll()) does, read straight into the
    // receive buffer without a copy of its own.
    qint64 hay = dispositivo->bytesAvailable();
    if (hay <= 0)
        return;
    if (!recibiendo_) {
        dispositivo->skip(hay);  // no exchange waits for these bytes
        return;
    }
    while (hay > 0) {
        const qsizetype antes = buffer_.size();
        const qint64 cabe = kLimiteRecepcion - antes;
        if (cabe <= 0) {
            desbordados_ += static_cast<int>(dispositivo->skip(hay));
            break;
        }
        const qint64 tomar = std::min(hay, cabe);
        buffer_.resize(antes + tomar);
        const qint64 leidos = std::max<qint64>(0, dispositivo->read(buffer_.data() + antes, tomar));
        if (leidos < tomar)
            buffer_.resize(antes + leidos);
        if (leidos == 0)
            break;
        hay = leidos == hay ? 0 : dispositivo->bytesAvailable();
    }
    emit recibido();
    platform::wakeWaits();
}

void Enlace::DescartarPendientes(bool red)
{
    if (red && SocketConectado())
        PasarPendientes(socket_.get(), socket_->socketDescriptor());
    else if (!red && serie_->isOpen())
        PasarPendientes(serie_.get(), serie_->handle());
}

void Enlace::VaciarRecepcion()
{
    buffer_.clear();
    desbordados_ = 0;
    recibiendo_ = true;  // an exchange is getting ready to wait for an answer
}

void Enlace::ArrancarT_1(int ms)
{
    t1_.stop();
    t1_.setInterval(platform::realMs(std::max(1, ms)));
    t1_.start();
    tiempoAgotado_ = false;
    recibiendo_ = true;
    if (esperas_ > 0)
        ArmarGuarda();
}

void Enlace::PararT_1()
{
    if (t1_.isActive())
        t1_.stop();
    recibiendo_ = false;
    if (esperas_ > 0)
        ArmarGuarda();
}

void Enlace::ArmarGuarda()
{
    // T_1 was switched off or re-armed while an answer wait runs: from now on its
    // tick may no longer come when that wait expects it, and the guard bounds it.
    if (!guarda_.isActive())
        guarda_.start(static_cast<int>(std::clamp<qint64>(limiteEspera_.remainingTime(), 0, 1 << 30)));
}

void Enlace::ComenzarIntento(int ms)
{
    ArrancarT_1(ms);
    VaciarRecepcion();
    tiempoAgotado_ = false;
}

QByteArray Enlace::TerminarIntento()
{
    PararT_1();
    return buffer_;
}

bool Enlace::IntentoEnCurso() const { return recibiendo_; }

void Enlace::T_1_Timer()
{
    tiempoAgotado_ = true;
    platform::wakeWaits();
}

bool Enlace::Esperar(const std::function<bool(const QByteArray&)>& completo)
{
    bool hecho = completo(buffer_);
    if (hecho || tiempoAgotado_ || !t1_.isActive() || FinPedido())
        return hecho;  // done, timed out, nothing would ever end the wait, or the program ends
    // Each turn sleeps in the event loop until something happens (bytes, a tick
    // of T_1, a click), runs it and checks again: windows stay alive and the
    // thread uses no processor while it waits. The answer is checked once per
    // turn, so the turn that completes it ends the wait at once.
    // While T_1 runs untouched its tick ends the wait. Should someone switch T_1
    // off or re-arm it in the middle of the wait, the guard timer (armed only
    // then) still ends it by the first tick's time plus 100 ms.
    // The wait is registered (for ArrancarT_1 and PararT_1) until it ends,
    // however it ends; a wait around this one gets its own deadline back.
    struct Registro {
        Enlace& e;
        const QDeadlineTimer exterior;
        explicit Registro(Enlace& en) : e(en), exterior(en.limiteEspera_)
        {
            e.limiteEspera_ = QDeadlineTimer(e.t1_.interval() + 100, Qt::PreciseTimer);
            ++e.esperas_;
        }
        ~Registro()
        {
            --e.esperas_;
            e.limiteEspera_ = exterior;
            if (e.esperas_ == 0 && e.guarda_.isActive())
                e.guarda_.stop();
        }
    } registro(*this);
    // A request to end the program from outside that arrives meanwhile finds the
    // exchange under way (the program then ends where it stands, with the line let
    // go: nothing more goes to the meter), not the program at rest. The program's
    // own end asked meanwhile (its main window closed) ends the wait at the turn
    // that asked it.
    const platform::EventPass pase;
    while (!tiempoAgotado_ && t1_.isActive() && !limiteEspera_.hasExpired() && !FinPedido()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        hecho = completo(buffer_);
        if (hecho)
            break;
    }
    return hecho;
}

// ---- Trace -----------------------------------------------------------------------

void Enlace::Traza(const QByteArray& a, int sentido, int pasarela)
{
    if (traza_)
        traza_(a, sentido, pasarela);
    else
        analizador().analiza(a, sentido, pasarela);
}

void Enlace::setTraza(FuncionTraza traza) { traza_ = std::move(traza); }

int Enlace::AvanzarIdTransaccion()
{
    idTransaccion_ = SiguienteIdTransaccion(idTransaccion_);
    return idTransaccion_;
}

}  // namespace quelvo::comms
