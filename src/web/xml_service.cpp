/*
 * Runs the local XML service over TCP. ServidorXml listens on the loopback address, and each
 * accepted socket gets a Recogida that buffers bytes until the header ends, the size or time limit
 * is hit, or the peer stops sending, then hands them over exactly once. responder decodes the
 * bytes and refuses requests that were cut or are not local. The rest go to ServicioXml::procesa,
 * which stores the eight parameters by their digit into parametros_ (kept across requests) and
 * dispatches on the order in parameter 1. The answer is written as UTF-8 and the socket is closed;
 * an export or a return to the main window is signalled after the write.
 */
#include "web/xml_service.h"

#include "core/database.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace quelvo::web {
namespace {

const QString kInicioPeticion = QStringLiteral("GET /XML.PHP?");

// Where a request's header ends (the index after its blank line), or -1.
qsizetype finCabecera(const QByteArray& datos)
{
    const qsizetype crlf = datos.indexOf("\r\n\r\n");
    const qsizetype lf = datos.indexOf("\n\n");
    qsizetype fin = crlf >= 0 ? crlf + 4 : -1;
    // The LF LF end replaces the CR LF end only when it ends earlier. Example: CR LF CR LF at 10
    // gives 14 and LF LF at 20 gives 22, so 14 is kept.
    if (lf >= 0 && (fin < 0 || lf + 2 < fin))
        fin = lf + 2;
    return fin;
}

// One connection's request, gathered until the blank line that ends its header,
// the size limit, the end of the peer's data or the time limit, and then handed
// over once. A connection that sends nothing is closed at the time limit. Lives
// as long as its socket.
class Recogida : public QObject {
public:
    // datos: what came, at most kMaxPeticion bytes; cortada: more came than that
    // without the header ending within it.
    using Entrega = std::function<void(const QByteArray& datos, bool cortada)>;

    // The Recogida is a child of the socket, so it is deleted together with it.
    Recogida(QTcpSocket* s, int plazoMs, std::function<void()> alRecibir, Entrega entrega)
        : QObject(s), s_(s), alRecibir_(std::move(alRecibir)), entrega_(std::move(entrega))
    {
        plazo_.setSingleShot(true);
        connect(&plazo_, &QTimer::timeout, this, &Recogida::alPlazo);
        connect(s, &QTcpSocket::readyRead, this, &Recogida::leer);
        // When the peer stops sending, whatever is buffered is delivered even without a complete
        // header; with nothing buffered, the timer decides.
        connect(s, &QTcpSocket::readChannelFinished, this, [this] {
            if (s_->bytesAvailable() > 0)
                entregar();
        });
        plazo_.start(plazoMs);
        // Bytes may already be buffered before readyRead was connected, so the check runs once
        // here.
        if (s->bytesAvailable() > 0 && completa())
            entregar();
    }

private:
    bool completa() const
    {
        // peek leaves the bytes in the socket so that entregar can still read them all; reaching
        // kMaxPeticion bytes counts as complete even without a header end.
        const QByteArray visto = s_->peek(ServidorXml::kMaxPeticion);
        return visto.size() >= ServidorXml::kMaxPeticion || finCabecera(visto) >= 0;
    }

    void leer()
    {
        if (entregado_)
            return;
        // Called on every readyRead until delivery; the server uses it to log "Recepción Datos".
        alRecibir_();
        if (completa())
            entregar();
    }

    void alPlazo()
    {
        if (entregado_)
            return;
        // At the time limit, partial data is still delivered; it counts as cut only if it reached
        // the size limit.
        if (s_->bytesAvailable() > 0)
            entregar();
        else
            s_->abort();
    }

    void entregar()
    {
        // readyRead, readChannelFinished and the timer can each trigger delivery, so this flag
        // keeps it to one call.
        if (entregado_)
            return;
        entregado_ = true;
        plazo_.stop();
        const QByteArray todo = s_->readAll();
        const QByteArray datos = todo.left(ServidorXml::kMaxPeticion);
        // Only the first kMaxPeticion bytes are handed over. Example: 9000 bytes with the header
        // ending at 500 give 8192 bytes and cortada false; 9000 bytes with no header end give
        // cortada true.
        entrega_(datos, todo.size() >= ServidorXml::kMaxPeticion && finCabecera(datos) < 0);
    }

    QTcpSocket* s_;
    QTimer plazo_;
    std::function<void()> alRecibir_;
    Entrega entrega_;
    bool entregado_ = false;
};

}  // namespace

namespace {

std::size_t indiceTipo(int tipoVentana)
{
    // Any kind other than kVentanaCurva3x1 maps to the ordinary slot, so the index is always 0 or
    // 1.
    return tipoVentana == kVentanaCurva3x1 ? kVentanaCurva3x1 : kVentanaCurvaOrdinaria;
}

}  // namespace

void CurvasLeidas::FijarFuente(int tipoVentana, FuenteCurvaLeida fuente)
{
    fuentes_[indiceTipo(tipoVentana)] = std::move(fuente);
}

void CurvasLeidas::FijarTipoVentana(int tipoVentana)
{
    tipo_ = static_cast<int>(indiceTipo(tipoVentana));
}

QVector<FilaCurvaLeida> CurvasLeidas::Lista() const
{
    const FuenteCurvaLeida& fuente = fuentes_[indiceTipo(tipo_)];
    // A slot with no source, or an emptied one, yields the empty list.
    return fuente ? fuente() : QVector<FilaCurvaLeida>{};
}

// ----------------------------------------------------------------- ServicioXml

ServiciosWeb ServiciosWeb::Programa()
{
    ServiciosWeb s;
    s.base = &core::baseDatos();
    // Each lambda reads core::programa() when called, so every request sees the texts, prices and
    // separators in force at that moment.
    s.textosWeb = [] { return core::programa().TextosWeb; };
    s.precios = [] { return core::programa().PreciosTarifa; };
    s.fijarPrecios = [](const std::array<float, 5>& precios) {
        // Only indices 1..4 are copied back; index 0 of the program's prices is left as it is.
        for (int k = 1; k <= 4; ++k)
            core::programa().PreciosTarifa[static_cast<size_t>(k)] = precios[static_cast<size_t>(k)];
    };
    s.separadores = [] { return SeparadoresConfigurados(core::programa().Configuracion); };
    return s;
}

ServicioXml::ServicioXml(ServiciosWeb servicios) : servicios_(std::move(servicios)) {}

void ServicioXml::log(const QString& texto)
{
    // Without a registro callback, logging does nothing.
    if (registro)
        registro(texto);
}

void ServicioXml::logPeticion(const QString& peticion)
{
    log(QStringLiteral("\r\nRX:"));
    log(peticion);
}

RespuestaServicio ServicioXml::procesa(const QString& peticion)
{
    RespuestaServicio r;
    logPeticion(peticion);
    // r is passed in so that despachar can fill in the export work and volverPrincipal while the
    // text is built.
    r.texto = respuesta(peticion, r);
    log(QStringLiteral("Respondiendo:\r\nTX:") + r.texto);
    return r;
}

RespuestaServicio ServicioXml::noProcesable(const QString& peticion)
{
    logPeticion(peticion);
    log(QStringLiteral("Respondiendo:\r\nTX:") + kOrdenNoProcesable);
    // respuesta is not called here, so the stored parameters stay unchanged.
    return {kOrdenNoProcesable, {}, false};
}

RespuestaServicio ServicioXml::rechazada(const QString& peticion)
{
    logPeticion(peticion);
    log(QStringLiteral("Rechazada: no viene de una página local"));
    // The answer text is empty and nothing is parsed or stored.
    return {};
}

namespace {

// The values of a request's eight parameters and the digit each one names.
struct PartesPeticion {
    QStringList valores;
    std::array<int, 8> digitos{};
};

// The parameters of a request, or nothing when the service cannot take it: not
// longer than 20 characters, no "GET /XML.PHP?" with "HTTP" after it, not eight
// parameters, or a parameter digit of 8 or 9.
std::optional<PartesPeticion> partirPeticion(const QString& peticion)
{
    if (peticion.size() <= 20)
        return std::nullopt;
    // The whole request is uppercased, so the parameter values arrive in upper case as well.
    const QString texto = peticion.toUpper();
    const int p = texto.indexOf(kInicioPeticion);
    // This is the first "HTTP" anywhere in the text; if it does not come after the prefix, the
    // request is refused.
    const int h = texto.indexOf(QStringLiteral("HTTP"));
    const int desde = p + kInicioPeticion.size();
    if (p < 0 || h <= desde)
        return std::nullopt;
    const QStringList partes = texto.mid(desde, h - desde).split(u'&');
    if (partes.size() != 8)
        return std::nullopt;
    PartesPeticion r;
    for (int i = 0; i < 8; ++i) {
        const QString& parte = partes.at(i);
        // The digit is the second character of each part. Example: "P3=ABC" gives digit 3 and
        // value "ABC"; a part without a digit there gets 0.
        const QChar c = parte.size() > 1 ? parte.at(1) : QChar();
        const int digito = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        // Digits 8 and 9 have no slot in ParametrosWeb, so the whole request is refused.
        if (digito > 7)
            return std::nullopt;
        r.digitos[static_cast<size_t>(i)] = digito;
        r.valores << parte.mid(3);
    }
    return r;
}

// The order of parameter 1 (its leading number), or -1 when it names none.
int ordenDe(const QString& parametro1)
{
    const double valor = core::ValorNumerico(parametro1);
    // Only whole values from 0 to 10 name an order. Example: 7 gives 7, while 3.5 or 11 give -1.
    return (valor >= 0 && valor <= kOrdenMaxima && valor == std::floor(valor)) ? static_cast<int>(valor) : -1;
}

}  // namespace

QString ServicioXml::respuesta(const QString& peticion, RespuestaServicio& r)
{
    const std::optional<PartesPeticion> partes = partirPeticion(peticion);
    if (!partes)
        return kOrdenNoProcesable;
    // Values go into the slot named by their digit, not their position. When two parts share a
    // digit the later one wins, and slots no part names keep the values of earlier requests.
    for (int i = 0; i < 8; ++i)
        parametros_[static_cast<size_t>(partes->digitos[static_cast<size_t>(i)])] = partes->valores.at(i);
    const QString construida = despachar(ordenDe(parametros_[1]), r);
    // An unknown order, or a builder that returned nothing, gives "ERROR ORDEN " followed by
    // parameter 1.
    return construida.isEmpty() ? kErrorOrden + parametros_[1] : construida;
}

ContextoWeb ServicioXml::contexto() const
{
    ContextoWeb ctx;
    ctx.db = servicios_.base->db();
    ctx.textosWeb = servicios_.textosWeb();
    ctx.precios = servicios_.precios();
    ctx.separadores = servicios_.separadores();
    return ctx;
}

QString ServicioXml::despachar(int orden, RespuestaServicio& r)
{
    // The context is read fresh on every request.
    ContextoWeb ctx = contexto();
    TextosExportacion ex;
    const ParametrosWeb& p = parametros_;

    QString texto;
    bool exporta = false;
    switch (static_cast<OrdenWeb>(orden)) {
    case OrdenWeb::IncrementalesExportar:
    case OrdenWeb::Incrementales:
        exporta = orden == static_cast<int>(OrdenWeb::IncrementalesExportar);
        texto = Web_SolicitarIncrementales(p, exporta, ctx, ex);
        // The price check may have changed ctx.precios, and the result is always handed back to
        // the program for orders 0 and 9.
        servicios_.fijarPrecios(ctx.precios);
        break;
    case OrdenWeb::Acceso:
        texto = Web_VerificarAcceso(ctx.textosWeb, ctx.precios);
        break;
    case OrdenWeb::Equipos:
        texto = Web_SolicitarEquipos(p[1], EquiposCargados(*servicios_.base));
        break;
    case OrdenWeb::Acumulados:
    case OrdenWeb::AcumuladosExportar:
        exporta = orden == static_cast<int>(OrdenWeb::AcumuladosExportar);
        texto = Web_SolicitarAcumulados(p, exporta, ctx, ex);
        break;
    case OrdenWeb::Curva:
    case OrdenWeb::CurvaTarificacion:
    case OrdenWeb::CurvaExportar:
        // Orders 8 and 10 export; order 4 only answers.
        exporta = orden != static_cast<int>(OrdenWeb::Curva);
        texto = Web_SolicitarCurvaCargas(p, exporta, ctx, ex);
        r.exportacion.conTarificacion = orden == static_cast<int>(OrdenWeb::CurvaTarificacion);
        break;
    case OrdenWeb::VolverPrincipal:
        r.volverPrincipal = true;
        // A non-empty text, so this order does not turn into "ERROR ORDEN".
        texto = QStringLiteral("-");
        break;
    case OrdenWeb::CurvaLeida:
        texto = Web_SolicitarCurvaCargasLeida(servicios_.curvaLeida ? servicios_.curvaLeida() : QVector<FilaCurvaLeida>{});
        break;
    default:
        break;
    }
    // Export work is passed on only for exporting orders that produced a CSV text; the server
    // signals nothing when the CSV is empty.
    if (exporta && !ex.csv.isEmpty()) {
        r.exportacion.csv = ex.csv;
        r.exportacion.tar = ex.tar;
    }
    return texto;
}

bool PeticionLocal(const QByteArray& peticion, quint16 puerto)
{
    const qsizetype fin = finCabecera(peticion);
    // Lines are split on LF, and trimmed() below removes a trailing CR.
    QList<QByteArray> lineas = (fin >= 0 ? peticion.left(fin) : peticion).split('\n');
    if (!lineas.isEmpty())
        lineas.removeFirst();  // the request line
    const QByteArray puertoTexto = ':' + QByteArray::number(puerto);
    for (const QByteArray& linea : lineas) {
        const qsizetype dosPuntos = linea.indexOf(':');
        // Lines without a name before the colon are skipped.
        if (dosPuntos <= 0)
            continue;
        const QByteArray nombre = linea.left(dosPuntos).trimmed().toLower();
        const QByteArray valor = linea.mid(dosPuntos + 1).trimmed().toLower();
        if (nombre == "sec-fetch-site" && valor != "same-origin" && valor != "none")
            return false;
        // The value must include the port. Example: with port 6060, "localhost:6060" is accepted,
        // but a bare "localhost" is refused. If a header repeats, any offending copy refuses the
        // request.
        if (nombre == "host" && valor != "127.0.0.1" + puertoTexto && valor != "localhost" + puertoTexto)
            return false;
    }
    return true;
}

// ----------------------------------------------------------------- ServidorXml

ServidorXml::ServidorXml(ServicioXml& servicio, QObject* parent)
    : QObject(parent), servicio_(servicio), servidor_(new QTcpServer(this))
{
    // The retry timer is single-shot; AbrirSocket restarts it after each failed listen.
    TimerError.setSingleShot(true);
    TimerError.setInterval(platform::realMs(kReintentoMs));
    connect(&TimerError, &QTimer::timeout, this, [this] {
        TimerError.stop();
        // The retry uses the port last asked for.
        AbrirSocket(puertoPedido_);
    });
    connect(servidor_, &QTcpServer::newConnection, this, &ServidorXml::aceptar);
    // After an accept error the state is logged and listening is restarted.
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
    // Ten texts for states 0..9; any other value gives an empty text.
    return estado >= 0 && estado <= 9 ? QString::fromLatin1(textos[estado]) : QString();
}

int ServidorXml::estado() const
{
    // Only 0 or 2 can come out of this, so only two of the texts are used.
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
    // An existing listener is closed first, so that the listen below can take the requested port.
    if (servidor_->isListening()) {
        emit registro(QStringLiteral("Forzando Cierre"));
        servidor_->close();
        StatusSocket();
    }
    emit registro(QStringLiteral("Escuchando Socket"));
    // Only this computer's pages may ask: the service listens on the loopback address.
    const bool bien = servidor_->listen(QHostAddress::LocalHost, puerto);
    StatusSocket();
    if (bien) {
        // Resetting the flag lets the next failure be reported again.
        fallaDicho_ = false;
        return;
    }
    const QString razon = servidor_->errorString();
    emit registro(QStringLiteral("Error Apertura:%1, %2").arg(static_cast<int>(servidor_->serverError())).arg(razon));
    TimerError.setInterval(platform::realMs(kReintentoMs));
    TimerError.start();
    // noDisponible fires only once per run of failures.
    if (!fallaDicho_) {
        fallaDicho_ = true;
        emit noDisponible(puerto, razon);
    }
}

void ServidorXml::aceptar()
{
    // Every pending connection is taken, not just one per signal.
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
        emit registro(QStringLiteral("ConnectionRequest"));
        atender(s);
    }
}

// One connection: its request gathered, answered once, then closed.
void ServidorXml::atender(QTcpSocket* s)
{
    // The socket may be deleted after a disconnect before its request is delivered; the QPointer
    // becomes null then, and nothing is written.
    QPointer<QTcpSocket> conexion(s);
    new Recogida(
        s, platform::realMs(kTiempoPeticionMs), [this] { emit registro(QStringLiteral("Recepción Datos")); },
        [this, conexion](const QByteArray& datos, bool cortada) {
            const RespuestaServicio r = responder(datos, cortada);
            if (conexion)
                enviar(conexion, r.texto.toUtf8());
            if (r.volverPrincipal)
                emit volverPrincipal();
            if (!r.exportacion.csv.isEmpty())
                emit exportacionPedida(r.exportacion);
        });
    // The socket is deleted after it disconnects, and its Recogida child goes with it.
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::errorOccurred, this, [conexion](QAbstractSocket::SocketError e) {
        // A remote close is left to the disconnected handler; any other error aborts the
        // connection.
        if (conexion && e != QAbstractSocket::RemoteHostClosedError)
            conexion->abort();
    });
}

// A request cut at the size limit is not taken (its end, with the headers that
// tell where it comes from, is missing); one that a page of another site sent
// changes nothing and gets the empty answer.
RespuestaServicio ServidorXml::responder(const QByteArray& datos, bool cortada)
{
    // The bytes are decoded as Windows-1252 before logging and parsing.
    const QString texto = platform::fromCp1252(datos);
    if (cortada)
        return servicio_.noProcesable(texto);
    // Checked against the port actually being listened on.
    if (!PeticionLocal(datos, puerto()))
        return servicio_.rechazada(texto);
    return servicio_.procesa(texto);
}

void ServidorXml::enviar(QTcpSocket* s, const QByteArray& salida)
{
    // A shared count of the bytes still to be written; "Envio completo" is logged when it reaches
    // 0.
    auto pendiente = std::make_shared<qint64>(salida.size());
    connect(s, &QTcpSocket::bytesWritten, this, [this, pendiente](qint64 n) {
        *pendiente -= n;
        if (*pendiente == 0)
            emit registro(QStringLiteral("Envio completo"));
    });
    s->write(salida);
    // Qt's disconnectFromHost closes only after the pending data has been written.
    s->disconnectFromHost();
}

}  // namespace quelvo::web
