#include "web/xml_service.h"

#include "core/database.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>
#include <cmath>

namespace quelvo::web {
namespace {

std::array<FuenteCurvaLeida, 2>& fuentesCurva()
{
    static std::array<FuenteCurvaLeida, 2> fuentes;
    return fuentes;
}

const QString kInicioPeticion = QStringLiteral("GET /XML.PHP?");

}  // namespace

void FijarFuenteCurvaLeida(int tipoVentana, FuenteCurvaLeida fuente)
{
    fuentesCurva()[tipoVentana == 1 ? 1 : 0] = std::move(fuente);
}

QString RespuestaCurvaLeida(int tipoVentana)
{
    const auto& fuente = fuentesCurva()[tipoVentana == 1 ? 1 : 0];
    return Web_SolicitarCurvaCargasLeida(fuente ? fuente() : QVector<FilaCurvaLeida>{});
}

// ----------------------------------------------------------------- ServicioXml

ServicioXml::ServicioXml(core::BaseDatosEquipos* base) : base_(base) {}

void ServicioXml::log(const QString& texto)
{
    if (registro)
        registro(texto);
}

RespuestaServicio ServicioXml::procesa(const QString& peticion)
{
    RespuestaServicio r;
    log(QStringLiteral("\r\nRX:"));
    log(peticion);

    r.texto = [&]() -> QString {
        if (peticion.size() <= 20)
            return kOrdenNoProcesable;
        const QString texto = peticion.toUpper();
        const int p = texto.indexOf(kInicioPeticion);
        const int h = texto.indexOf(QStringLiteral("HTTP"));
        const int desde = p + kInicioPeticion.size();
        if (p < 0 || h <= desde)
            return kOrdenNoProcesable;
        const QStringList partes = texto.mid(desde, h - desde).split(u'&');
        if (partes.size() != 8)
            return kOrdenNoProcesable;
        std::array<int, 8> digitos{};
        for (int i = 0; i < 8; ++i) {
            const QString& parte = partes.at(i);
            const QChar c = parte.size() > 1 ? parte.at(1) : QChar();
            digitos[i] = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
            if (digitos[i] > 7)
                return kOrdenNoProcesable;
        }
        for (int i = 0; i < 8; ++i)
            parametros_[digitos[i]] = partes.at(i).mid(3);

        const double valor = core::ValorNumerico(parametros_[1]);
        const int orden = (valor >= 0 && valor <= 10 && valor == std::floor(valor)) ? static_cast<int>(valor) : -1;
        const QString construida = despachar(orden, r);
        return construida.isEmpty() ? kErrorOrden + parametros_[1] : construida;
    }();

    log(QStringLiteral("Respondiendo:\r\nTX:") + r.texto);
    return r;
}

QString ServicioXml::despachar(int orden, RespuestaServicio& r)
{
    auto& programa = core::programa();
    core::BaseDatosEquipos& base = base_ ? *base_ : core::baseDatos();
    ContextoWeb ctx;
    ctx.db = base.db();
    ctx.textosWeb = programa.TextosWeb;
    ctx.precios = programa.PreciosTarifa;
    ctx.separadores = SeparadoresConfigurados(programa.Configuracion);
    TextosExportacion ex;
    const ParametrosWeb& p = parametros_;

    QString texto;
    bool exporta = false;
    switch (orden) {
    case 0:
    case 9:
        exporta = orden == 0;
        texto = Web_SolicitarIncrementales(p, exporta, ctx, ex);
        for (int k = 1; k <= 4; ++k)
            programa.PreciosTarifa[k] = ctx.precios[k];
        break;
    case 1:
        texto = Web_VerificarAcceso(ctx.textosWeb, ctx.precios);
        break;
    case 2:
        texto = Web_SolicitarEquipos(p[1], EquiposCargados(base));
        break;
    case 3:
    case 7:
        exporta = orden == 7;
        texto = Web_SolicitarAcumulados(p, exporta, ctx, ex);
        break;
    case 4:
    case 8:
    case 10:
        exporta = orden != 4;
        texto = Web_SolicitarCurvaCargas(p, exporta, ctx, ex);
        r.exportacion.conTarificacion = orden == 8;
        break;
    case 5:
        r.volverPrincipal = true;
        texto = QStringLiteral("-");
        break;
    case 6:
        texto = RespuestaCurvaLeida(programa.TipoVentanaCurva);
        break;
    default:
        break;
    }
    if (exporta && !ex.csv.isEmpty()) {
        r.exportacion.csv = ex.csv;
        r.exportacion.tar = ex.tar;
    }
    return texto;
}

// ----------------------------------------------------------------- ServidorXml

ServidorXml::ServidorXml(ServicioXml& servicio, QObject* parent)
    : QObject(parent), servicio_(servicio), servidor_(new QTcpServer(this))
{
    TimerError.setSingleShot(true);
    TimerError.setInterval(platform::realMs(kReintentoMs));
    connect(&TimerError, &QTimer::timeout, this, [this] {
        TimerError.stop();
        AbrirSocket(puertoPedido_);
    });
    connect(servidor_, &QTcpServer::newConnection, this, &ServidorXml::aceptar);
    connect(servidor_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        StatusSocket();
        AbrirSocket(puertoPedido_);
    });
}

ServidorXml::~ServidorXml() = default;

QString ServidorXml::TextoEstado(int estado)
{
    static const char* const textos[] = {"Socket Cerrado",     "Socket Abierto",  "Socket Escuchando", "Socket Pendiente",
                                         "Socket Resolviendo", "Socket Resuelto", "Socket Conectando", "Socket Conectado",
                                         "Socket Cerrando",    "Socket Error"};
    return estado >= 0 && estado <= 9 ? QString::fromLatin1(textos[estado]) : QString();
}

int ServidorXml::estado() const
{
    return servidor_->isListening() ? 2 : 0;
}

bool ServidorXml::escuchando() const
{
    return servidor_->isListening();
}

quint16 ServidorXml::puerto() const
{
    return servidor_->serverPort();
}

void ServidorXml::StatusSocket()
{
    const QString texto = TextoEstado(estado());
    emit estadoCambiado(texto);
    emit registro(QStringLiteral("  ") + texto);
}

void ServidorXml::cerrar()
{
    TimerError.stop();
    servidor_->close();
}

void ServidorXml::AbrirSocket(quint16 puerto)
{
    puertoPedido_ = puerto;
    emit registro(QStringLiteral("Estado anterior"));
    StatusSocket();
    if (servidor_->isListening()) {
        emit registro(QStringLiteral("Forzando Cierre"));
        servidor_->close();
        StatusSocket();
    }
    emit registro(QStringLiteral("Escuchando Socket"));
    // Only this computer's pages may ask: the service listens on the loopback address.
    const bool bien = servidor_->listen(QHostAddress::LocalHost, puerto);
    StatusSocket();
    if (!bien) {
        emit registro(QStringLiteral("Error Apertura:%1, %2")
                          .arg(static_cast<int>(servidor_->serverError()))
                          .arg(servidor_->errorString()));
        TimerError.setInterval(platform::realMs(kReintentoMs));
        TimerError.start();
    }
}

void ServidorXml::aceptar()
{
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
        emit registro(QStringLiteral("ConnectionRequest"));
        atender(s);
    }
}

// One connection: gather the request until its header ends, the peer stops sending
// (quiet time or end of its data) or the size limit is reached; answer it once and
// close. A connection that sends nothing is closed at the time limit.
void ServidorXml::atender(QTcpSocket* s)
{
    auto* plazo = new QTimer(s);
    auto* silencio = new QTimer(s);
    plazo->setSingleShot(true);
    silencio->setSingleShot(true);
    auto respondido = std::make_shared<bool>(false);
    QPointer<QTcpSocket> conexion(s);

    auto responder = [this, conexion, plazo, silencio, respondido]() {
        if (!conexion || *respondido)
            return;
        *respondido = true;
        plazo->stop();
        silencio->stop();
        const QByteArray datos = conexion->readAll().left(kMaxPeticion);
        const RespuestaServicio r = servicio_.procesa(platform::fromCp1252(datos));
        const QByteArray salida = r.texto.toUtf8();
        auto pendiente = std::make_shared<qint64>(salida.size());
        connect(conexion, &QTcpSocket::bytesWritten, this, [this, pendiente](qint64 n) {
            *pendiente -= n;
            if (*pendiente == 0)
                emit registro(QStringLiteral("Envio completo"));
        });
        conexion->write(salida);
        conexion->disconnectFromHost();
        if (r.volverPrincipal)
            emit volverPrincipal();
        if (!r.exportacion.csv.isEmpty())
            emit exportacionPedida(r.exportacion);
    };

    // Complete at the blank line that ends a request's header, or at the size limit.
    auto completa = [](QTcpSocket* c) {
        const QByteArray visto = c->peek(kMaxPeticion);
        return visto.size() >= kMaxPeticion || visto.contains("\r\n\r\n") || visto.contains("\n\n");
    };

    connect(s, &QTcpSocket::readyRead, this, [this, conexion, silencio, responder, completa, respondido]() {
        if (!conexion || *respondido)
            return;
        emit registro(QStringLiteral("Recepción Datos"));
        if (completa(conexion))
            responder();
        else
            silencio->start(platform::realMs(kSilencioMs));
    });
    connect(silencio, &QTimer::timeout, this, responder);
    connect(s, &QTcpSocket::readChannelFinished, this, [conexion, responder]() {
        if (conexion && conexion->bytesAvailable() > 0)
            responder();
    });
    connect(plazo, &QTimer::timeout, this, [conexion, responder]() {
        if (!conexion)
            return;
        if (conexion->bytesAvailable() > 0)
            responder();
        else
            conexion->abort();
    });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::errorOccurred, this, [conexion](QAbstractSocket::SocketError e) {
        if (conexion && e != QAbstractSocket::RemoteHostClosedError)
            conexion->abort();
    });
    plazo->start(platform::realMs(kTiempoPeticionMs));
    if (s->bytesAvailable() > 0 && completa(s))
        responder();
}

}  // namespace quelvo::web
