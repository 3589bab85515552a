/*
 * Asks a web server for the newest program version and turns its answer into the text and icon of
 * a final box. Verificar drives one check. conectar closes any old socket, starts the single-shot
 * timer and waits. preguntar writes the request and waits for data. terminar stops the timer and
 * closes the socket. The socket and timer handlers only set tiempoAgotado_ or respuesta_ and wake
 * the waits, so every waiting loop ends on one of those two flags.
 */
#include "settings/update_check.h"

#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

#include <quelvo_deploy.h>

namespace quelvo::settings {

namespace {

const QByteArray kEstadoOk = QByteArrayLiteral("HTTP/1.1 200 OK");
const QByteArray kMarcaInicio = QByteArrayLiteral("***- ULTIMA VERSION: ");
const QByteArray kMarcaFin = QByteArrayLiteral("---*");

}  // namespace

// HTTP/1.0 lets the server close the connection after answering, which winsock_Error ignores. The
// body's 15 bytes give "Content-Length: 15".
QByteArray PeticionUltimaVersion(const QString& host)
{
    const QByteArray cuerpo = QByteArrayLiteral("software=quelvo");
    QByteArray r;
    r += "POST /infoversionessoftware.php HTTP/1.0\r\n";
    r += "Host: " + host.toLatin1() + "\r\n";
    r += "Content-Type: application/x-www-form-urlencoded\r\n";
    r += "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n";
    r += "\r\n";
    r += cuerpo;
    return r;
}

QString TextoRespuestaVersion(const QByteArray& bloque, const QString& etiqueta)
{
    if (!bloque.contains(kEstadoOk))
        return QStringLiteral("*");
    // Positions from 1, 0 when missing.
    const qsizetype p = bloque.indexOf(kMarcaInicio) + 1;
    const qsizetype q = bloque.indexOf(kMarcaFin) + 1;
    // p and q count from 1, so the version is q - p - 21 bytes long (21 is the start marker's
    // size), and q > p + 23 keeps it at three or more. For example, a marker at offset 0 gives p =
    // 1, and "2.15" followed by "---*" puts q at 26, so mid(21, 4) yields "2.15".
    if (p <= 0 || q <= p + 23)
        return QStringLiteral("*");
    const QByteArray version = bloque.mid(p - 1 + kMarcaInicio.size(), q - p - kMarcaInicio.size());
    const QString crlf = core::kSaltoLinea;
    return crlf + crlf + QStringLiteral("- ") + etiqueta + QStringLiteral(": ") +
           platform::fromCp1252(version) + crlf + crlf;
}

DestinoVersion DestinoUltimaVersion()
{
    return {QString::fromUtf8(deploy::kUpdateHost), 80};
}

VerificadorVersion::VerificadorVersion(QString etiqueta, QWidget* ventana)
    : etiqueta_(std::move(etiqueta)), ventana_(ventana), winsock_(new QTcpSocket(this)), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);  // the 2 s limit must not end early
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(winsock_, &QTcpSocket::readyRead, this, [this] { winsock_DataArrival(); });
    connect(winsock_, &QTcpSocket::connected, this, [] { platform::wakeWaits(); });
    connect(winsock_, &QTcpSocket::errorOccurred, this, [this] { winsock_Error(); });
}

VerificadorVersion::~VerificadorVersion()
{
    // Signals are cut before the abort, so nothing it raises reaches the handlers of an object
    // being destroyed.
    winsock_->disconnect(this);
    winsock_->abort();
}

void VerificadorVersion::Timer1_Timer()
{
    timer_->stop();
    tiempoAgotado_ = true;
    platform::wakeWaits();
}

void VerificadorVersion::winsock_DataArrival()
{
    // The data is read even outside a check, so a late block is drained from the socket and then
    // dropped.
    const QByteArray datos = winsock_->readAll();
    if (!enCurso_)
        return;
    // The wait in preguntar ends on the first block. A block without the status line or the
    // markers gives "*", which counts as no answer.
    respuesta_ = TextoRespuestaVersion(datos, etiqueta_);
    platform::wakeWaits();
}

void VerificadorVersion::winsock_Error()
{
    // The server closing the connection after its answer is no error.
    if (winsock_->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString descripcion = winsock_->errorString();
    cerrarSocket();
    platform::showMessage(platform::BoxIcon::None, QCoreApplication::applicationName(), kErrorConexionTcp + descripcion,
                          ventana_);
    platform::wakeWaits();
}

void VerificadorVersion::cerrarSocket()
{
    winsock_->abort();
}

ResultadoVersion VerificadorVersion::Verificar(const DestinoVersion& destino)
{
    ResultadoVersion r{kErrorConexionTcp, platform::BoxIcon::Critical};
    enCurso_ = true;
    const QByteArray peticion = conectar(destino);
    if (winsock_->state() == QAbstractSocket::ConnectedState)
        r = preguntar(peticion);
    terminar();
    return r;
}

QByteArray VerificadorVersion::conectar(const DestinoVersion& destino)
{
    cerrarSocket();
    platform::processEvents();
    const QByteArray peticion = PeticionUltimaVersion(destino.host);
    platform::processEvents();
    platform::processEvents();
    winsock_->connectToHost(destino.host, destino.puerto);
    tiempoAgotado_ = false;
    timer_->start(platform::realMs(kTiempoVerificacionMs));
    // Ends on the connection or when Timer1_Timer sets tiempoAgotado_. After a socket error the
    // socket never connects, so only the timer ends it.
    platform::waitFor([this] { return winsock_->state() == QAbstractSocket::ConnectedState || tiempoAgotado_; }, -1);
    return peticion;
}

ResultadoVersion VerificadorVersion::preguntar(const QByteArray& peticion)
{
    // Connecting and answering share the one run of the timer.
    ResultadoVersion r{kErrorSendData, platform::BoxIcon::Critical};
    // The timer keeps its run from conectar, so the loop below also ends once the timer is no
    // longer active.
    tiempoAgotado_ = false;
    respuesta_.clear();
    if (winsock_->write(peticion) != peticion.size()) {
        // The request could not be handed to the socket.
        r.texto = kErrorConexionTcp + core::kSaltoLinea + r.texto + core::kSaltoLinea +
                  QString::number(static_cast<int>(winsock_->error())) + QLatin1Char(' ') + winsock_->errorString();
        return r;
    }
    winsock_->flush();
    platform::waitFor([this] { return !respuesta_.isEmpty() || tiempoAgotado_ || !timer_->isActive(); }, -1);
    if (!respuesta_.isEmpty() && respuesta_ != QLatin1String("*") && !tiempoAgotado_) {
        r.texto = respuesta_;
        r.icono = platform::BoxIcon::Information;
    }
    return r;
}

void VerificadorVersion::terminar()
{
    timer_->stop();
    // Cleared before closing, so winsock_DataArrival discards any data that comes afterwards.
    enCurso_ = false;
    cerrarSocket();
    platform::processEvents();
    platform::processEvents();
}

}  // namespace quelvo::settings
