/*
 * Carries Modbus requests to the one meter over a serial line or a TCP socket and gathers the
 * answer bytes, while the shared exchange core decides tries, checks and outcome texts. Enviar
 * hands the core a TransporteEnvio of lambdas over buffer_, the T_1 timer and the flags. Incoming
 * bytes, errors and timer ticks all call platform::wakeWaits so a waiting call re-checks its
 * condition. A run opens the link first and calls Cerrar after; Detener cuts short the connect
 * wait, the pause between tries and the running call.
 */
#include "relaytool/relay_link.h"

#include "comms/modbus_codec.h"
#include "comms/link_device.h"
#include "comms/tcp_frame.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

namespace quelvo::relaytool {

using comms::Entramado;

// Builds the outcome texts for one framing: RTU and Modbus TCP differ only in the cut-answer,
// byte-count and write-separator entries.
comms::TextosEnvio TextosRele(Entramado entramado)
{
    const bool rtu = entramado == Entramado::Rtu;
    const QString fallida = QStringLiteral("Failed Response");
    const QString largo = QStringLiteral("Incorrect length");
    comms::TextosEnvio t;
    // A success leaves the call's text as it was, and so do a gateway's truncated
    // answer, another transaction or unit, and a connection that was down.
    t.silencio = QStringLiteral("Unanswered");
    t.basura = fallida;
    // Only RTU framing sets a text for a cut answer; under Modbus TCP cortada stays as TextosEnvio
    // leaves it.
    if (rtu)
        t.cortada = largo;
    t.crc = QStringLiteral("Wrong Crc");
    t.eco = QStringLiteral("Incorrect header");
    // A read answer with another byte count began right but has the wrong length.
    t.conteo = rtu ? largo : fallida;
    t.invalida = fallida;
    t.excepciones = {{comms::kExcepcionFuncion, QStringLiteral("ERROR Incorrect function value")},
                     {comms::kExcepcionDireccion, QStringLiteral("ERROR Incorrect address value")},
                     {comms::kExcepcionDato, QStringLiteral("ERROR Incorrect data value")},
                     {comms::kExcepcionOcupado, QStringLiteral("ERROR Busy module")}};
    t.excepcionOtra = QStringLiteral("ERROR Unknown value");
    t.separador = QStringLiteral(" ");
    t.separadorEscritura = rtu ? QStringLiteral("= ") : QStringLiteral(" ");
    t.puertoPerdido = QStringLiteral("ERROR Port lost");
    t.cancelada = QStringLiteral("ERROR Run stopped");
    t.error = QStringLiteral("ERROR ");
    return t;
}

QString TextoFalloPuerto(const QString& dispositivo, const platform::SerialDiagnosis& d)
{
    static const platform::SerialRefusalWords kPalabras{
        QStringLiteral("no such device"), QStringLiteral("permission denied to user"),
        QStringLiteral("add the user to group %1 and log in again"), QStringLiteral("in use by another program"),
        QStringLiteral("process"), QStringLiteral("the user is in group %1, but this login is not yet: log out and in again"),
        QStringLiteral("the lock file %1 names a program that has ended, and this user cannot remove it: when no "
                       "program uses the line, remove it as its owner or root"),
        QStringLiteral("the lock file %1 names no process or is larger than a lock file: when no program uses the "
                       "line, remove it as its owner or root"),
        QStringLiteral("the entry %1 is not a lock file: when no program uses the line, remove it as its owner or root"),
        QStringLiteral("the lock file %1 names no program (its process number is a kernel thread's), and this user "
                       "cannot remove it: when no program uses the line, remove it as its owner or root"),
        QStringLiteral("a running program holds the lock file %1, which may be this line's under one of more names "
                       "in /dev than are looked through: end that program to open the port")};
    return dispositivo + QStringLiteral(": ") + platform::serialRefusalReason(d, kPalabras);
}

EnlaceRele::EnlaceRele(QObject* parent) : QObject(parent), conexion_([] { return ConexionRele::Serie; })
{
    // T_1 repeats, so once it times out it keeps setting TiempoAgotado until PararT1 stops it
    // after each wait.
    T_1.setSingleShot(false);
    T_1.setTimerType(Qt::PreciseTimer);
    connect(&T_1, &QTimer::timeout, this, [this] {
        TiempoAgotado = true;
        platform::wakeWaits();
    });
    // Serial and socket bytes go to the same buffer_; only the channel that the current kind
    // selects is written to.
    connect(&serie_, &QSerialPort::readyRead, this, [this] { Recibir(serie_.readAll()); });
    connect(&serie_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { alErrorSerie(e); });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { Recibir(socket_.readAll()); });
    // A socket error closes the socket and reports nothing: the run sees a lost link.
    connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        socket_.abort();
        platform::wakeWaits();
    });
    connect(&socket_, &QAbstractSocket::stateChanged, this, [] { platform::wakeWaits(); });
}

EnlaceRele::~EnlaceRele()
{
    T_1.stop();
    if (serie_.isOpen())
        serie_.close();
    socket_.abort();
}

// Bytes accumulate across readyRead signals; only a try's start (comenzar) empties buffer_.
void EnlaceRele::Recibir(const QByteArray& bytes)
{
    buffer_.append(bytes);
    platform::wakeWaits();
}

void EnlaceRele::alErrorSerie(QSerialPort::SerialPortError e)
{
    // A device that went away (an unplugged adapter) keeps signalling: the port is
    // closed at once so nothing spins, and the running call ends.
    if (!comms::DispositivoPerdido(e) || !serie_.isOpen())
        return;
    // The flag outlives the close so the exchange's interrupcion reports PuertoPerdido; the next
    // open clears it.
    puertoPerdido_ = true;
    serie_.close();
    platform::wakeWaits();
}

void EnlaceRele::Detener()
{
    detener_ = true;
    platform::wakeWaits();
}

bool EnlaceRele::ABRE_PUERTO_Serie(int puerto)
{
    puertoPerdido_ = false;
    razonApertura_.clear();
    if (serie_.isOpen())
        serie_.close();
    // Numbers outside 1..255 fail without touching any device and leave RazonApertura empty:
    // puerto 0 or 256 returns false.
    bool ok = puerto >= 1 && puerto <= 255;
    if (ok) {
        const QString dispositivo = platform::serialPortDevice(ficheroIni_, puerto);
        serie_.setBaudRate(QSerialPort::Baud9600);
        serie_.setParity(QSerialPort::NoParity);
        serie_.setDataBits(QSerialPort::Data8);
        serie_.setStopBits(QSerialPort::OneStop);
        serie_.setFlowControl(QSerialPort::NoFlowControl);
        // A line that another program holds through its lock file is not taken
        // over.
        platform::SerialDiagnosis rechazo;
        ok = platform::openSerialPort(serie_, dispositivo, &rechazo);
        if (!ok)
            razonApertura_ = TextoFalloPuerto(dispositivo, rechazo);
    }
    if (ok) {
        // A pseudo-terminal has no modem lines: failing to set them is no failure.
        serie_.setDataTerminalReady(true);
        serie_.setRequestToSend(false);
        // clearError resets the error state that a refused modem-line call may have set on the
        // port.
        serie_.clearError();
    } else if (serie_.isOpen()) {
        serie_.close();
    }
    platform::processEvents();
    return ok;
}

bool EnlaceRele::ABRE_PUERTO_IP(const QString& ip, int puerto)
{
    puertoPerdido_ = false;
    socket_.abort();
    platform::processEvents();
    // A stopped link never starts connecting; port 0 or 65536 fails the same way.
    if (puerto < 1 || puerto > 65535 || detener_) {
        platform::processEvents();
        return false;
    }
    socket_.connectToHost(ip.trimmed(), static_cast<quint16>(puerto));
    platform::processEvents();
    // Waits for the connected state or a stop, at most kEsperaConexion; socket signals wake the
    // wait early.
    platform::waitFor([this] { return SocketConectado() || detener_; }, kEsperaConexion);
    if (SocketConectado() && !detener_) {
        platform::processEvents();
        return true;
    }
    // A timeout, failure or stop aborts the attempt, so the socket is unconnected again for the
    // next run.
    socket_.abort();
    platform::processEvents();
    return false;
}

void EnlaceRele::Cerrar()
{
    if (serie_.isOpen())
        serie_.close();
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.abort();
        platform::processEvents();
    }
}

void EnlaceRele::ArmarT1(int ms)
{
    T_1.stop();
    T_1.setInterval(platform::realMs(ms));
    T_1.start();
}

void EnlaceRele::PararT1() { T_1.stop(); }

void EnlaceRele::PausaEntreIntentos(int ms)
{
    // Ends at the tick deadline or on a stop: with ms 200 at tick 1000 it returns once tickCount
    // reaches 1200.
    const qint64 fin = platform::tickCount() + ms;
    platform::waitFor([this, fin] { return detener_ || platform::tickCount() >= fin; }, ms);
}

comms::TransporteEnvio EnlaceRele::Transporte()
{
    comms::TransporteEnvio t;
    // The run opens the link: the senders never open or close it. What waits at
    // it is delivered first, and the try's start empties it away.
    t.descartar = [this] {
        if (conexion_() == ConexionRele::Serie) {
            if (serie_.isOpen())
                comms::PasarPendientes(&serie_, serie_.handle());
        } else if (SocketConectado()) {
            comms::PasarPendientes(&socket_, socket_.socketDescriptor());
        }
    };
    // The timer is armed first, then old bytes and the old timeout flag are cleared, so each try
    // judges only its own answer.
    t.comenzar = [this](int ms) {
        ArmarT1(ms);
        buffer_.clear();
        TiempoAgotado = false;
    };
    // The kind is read at every send: Tcp and Pasarela both write to the socket, Serie to the
    // serial port; a closed channel gives false.
    t.enviar = [this](const QByteArray& trama) {
        if (conexion_() != ConexionRele::Serie) {
            if (!SocketConectado())
                return false;
            socket_.write(trama);
        } else {
            if (!serie_.isOpen())
                return false;
            serie_.write(trama);
        }
        return true;
    };
    t.esperar = [this](const std::function<bool(const QByteArray&)>& decidido) {
        // Returns once decidido accepts the bytes so far or T_1 has fired; the bound of 2 × 2500 =
        // 5000 ms ends the wait even without a tick.
        platform::waitFor([&] { return decidido(buffer_) || TiempoAgotado; }, 2 * kTiempoRespuesta);
        PararT1();
        return buffer_;
    };
    t.interrupcion = [this] {
        if (detener_)
            return comms::Interrupcion::Cancelada;
        // A stop wins over a lost port, and a lost device counts only under Serie; a dropped
        // socket shows instead as enviar returning false.
        const bool perdido = puertoPerdido_ && conexion_() == ConexionRele::Serie;
        return perdido ? comms::Interrupcion::PuertoPerdido : comms::Interrupcion::Ninguna;
    };
    t.terminar = [this] { PararT1(); };
    t.pausa = [this](int ms) { PausaEntreIntentos(ms); };
    t.finalizar = [this] { PararT1(); };
    return t;
}

comms::ResultadoEnvio EnlaceRele::Enviar(int eq, int ord, const QByteArray& datos)
{
    // Only Pasarela uses Modbus TCP framing; Tcp carries the same RTU frames as Serie.
    const bool pasarela = conexion_() == ConexionRele::Pasarela;
    comms::PeticionEnvio p;
    p.eq = eq;
    p.ord = ord;
    p.datos = datos;
    p.entramado = pasarela ? Entramado::ModbusTcp : Entramado::Rtu;
    // The transaction identifier belongs to one call: its first try sends 1, the second 2.
    int id = 0;
    // id lives in this call, so each Enviar numbers its tries afresh.
    p.siguienteId = [&id] { return id = comms::SiguienteIdTransaccion(id); };
    // A gateway call gets a 2500 ms answer time, 400 ms between tries and 2 tries; RTU pauses 200
    // ms instead.
    const comms::TiemposEnlace tiempos{kTiempoRespuesta, pasarela ? kPausaPasarela : kPausaRTU, kIntentos};
    return comms::EnviarConIntentos(p, tiempos, Transporte(), TextosRele(p.entramado));
}

int EnlaceRele::Enviador(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib, QString& TxtRespuesta)
{
    // Unpacks Enviar's result into the out-arguments and returns its code.
    const comms::ResultadoEnvio r = Enviar(eq, ord, datos);
    DatosRecib = r.DatosRecib;
    TxtRespuesta = r.TxtRespuesta;
    return r.codigo;
}

}  // namespace quelvo::relaytool
