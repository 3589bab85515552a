#include "relaytool/relay_link.h"

#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "comms/tcp_frame.h"
#include "core/helpers.h"
#include "platform/clock.h"
#include "relaytool/tool_settings.h"

namespace quelvo::relaytool {
namespace {

const QString kDetenida = QStringLiteral("ERROR Run stopped");

QString Descripcion(const std::exception& e) { return QStringLiteral("ERROR ") + QString::fromUtf8(e.what()); }

// An answer the meter gave, valid or an exception: the call's result, the data of
// a read answer and the try's text. True when it ends the tries (a busy meter is
// tried again).
bool RespuestaDelEquipo(const comms::ComprobacionRespuesta& c, int ord, const QString& separador, int& resultado,
                        QByteArray& DatosRecib, QString& texto)
{
    if (c.veredicto == comms::Veredicto::Valida) {
        resultado = kResultadoExito;
        if (ord != comms::kFuncionEscritura)
            DatosRecib = c.datos;
        return true;
    }
    texto = TextoExcepcion(c.excepcion, separador);
    if (c.excepcion == comms::kExcepcionOcupado) {
        resultado = kResultadoOcupado;
        return false;
    }
    return true;
}

}  // namespace

QString TextoExcepcion(int codigo, const QString& separador)
{
    switch (codigo) {
    case 1: return QStringLiteral("ERROR Incorrect function value");
    case 2: return QStringLiteral("ERROR Incorrect address value");
    case 3: return QStringLiteral("ERROR Incorrect data value");
    case 6: return QStringLiteral("ERROR Busy module");
    default: return QStringLiteral("ERROR Unknown value") + separador + QString::number(codigo);
    }
}

EnlaceRele::EnlaceRele(QObject* parent) : QObject(parent), conexion_([] { return 0; })
{
    T_1.setSingleShot(false);
    T_1.setTimerType(Qt::PreciseTimer);
    connect(&T_1, &QTimer::timeout, this, [this] {
        TiempoAgotado = true;
        platform::wakeWaits();
    });
    connect(&serie_, &QSerialPort::readyRead, this, [this] { Recibir(serie_.readAll()); });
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

void EnlaceRele::Recibir(const QByteArray& bytes)
{
    buffer_.append(bytes);
    platform::wakeWaits();
}

void EnlaceRele::Detener()
{
    detener_ = true;
    platform::wakeWaits();
}

bool EnlaceRele::ABRE_PUERTO_Serie(int puerto)
{
    if (serie_.isOpen())
        serie_.close();
    bool ok = puerto >= 1 && puerto <= 255;
    if (ok) {
        serie_.setPortName(DispositivoSerie(ficheroIni_, puerto));
        serie_.setBaudRate(QSerialPort::Baud9600);
        serie_.setParity(QSerialPort::NoParity);
        serie_.setDataBits(QSerialPort::Data8);
        serie_.setStopBits(QSerialPort::OneStop);
        serie_.setFlowControl(QSerialPort::NoFlowControl);
        ok = serie_.open(QIODevice::ReadWrite);
    }
    if (ok) {
        // A pseudo-terminal has no modem lines: failing to set them is no failure.
        serie_.setDataTerminalReady(true);
        serie_.setRequestToSend(false);
        serie_.clearError();
    } else if (serie_.isOpen()) {
        serie_.close();
    }
    platform::processEvents();
    return ok;
}

bool EnlaceRele::ABRE_PUERTO_IP(const QString& ip, int puerto)
{
    socket_.abort();
    platform::processEvents();
    if (puerto < 1 || puerto > 65535 || detener_) {
        platform::processEvents();
        return false;
    }
    socket_.connectToHost(ip.trimmed(), static_cast<quint16>(puerto));
    platform::processEvents();
    platform::waitFor([this] { return SocketConectado() || detener_; }, kEsperaConexion);
    if (SocketConectado() && !detener_) {
        platform::processEvents();
        return true;
    }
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

void EnlaceRele::ArmarT1()
{
    T_1.stop();
    T_1.setInterval(platform::realMs(kTiempoRespuesta));
    T_1.start();
}

void EnlaceRele::PararT1() { T_1.stop(); }

bool EnlaceRele::ComenzarIntento()
{
    ArmarT1();
    buffer_.clear();
    TiempoAgotado = false;
    return !detener_;
}

comms::ComprobacionRespuesta EnlaceRele::EsperarRespuesta(const QByteArray& trama, Comprobador comprobar)
{
    comms::ComprobacionRespuesta c;
    platform::waitFor(
        [&] {
            c = comprobar(trama, buffer_);
            return c.veredicto != comms::Veredicto::Incompleta || TiempoAgotado || detener_;
        },
        2 * kTiempoRespuesta);
    PararT1();
    return c;
}

bool EnlaceRele::PausaEntreIntentos(int ms)
{
    const qint64 fin = platform::tickCount() + ms;
    platform::waitFor([this, fin] { return detener_ || platform::tickCount() >= fin; }, ms);
    return !detener_;
}

int EnlaceRele::Enviador(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib, QString& TxtRespuesta)
{
    if (conexion_() == 2)
        return EnviadorTramaPASARELA(eq, ord, datos, DatosRecib, TxtRespuesta);
    return EnviadorTramaRTU(eq, ord, datos, DatosRecib, TxtRespuesta);
}

int EnlaceRele::EnviadorTramaRTU(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib,
                                 QString& TxtRespuesta)
{
    DatosRecib.clear();
    TxtRespuesta.clear();
    int resultado = kResultadoFallo;
    QString texto;
    QByteArray trama;
    try {
        // An address that does not fit the frame is refused here, never wrapped.
        trama = comms::TramaRTU(eq, ord, datos);
    } catch (const std::exception& e) {
        TxtRespuesta = Descripcion(e);
        return resultado;
    }
    const QString separador = ord == comms::kFuncionEscritura ? QStringLiteral("= ") : QStringLiteral(" ");

    for (int intento = 1; intento <= kIntentos; ++intento) {
        if (!ComenzarIntento()) {
            texto = kDetenida;
            break;
        }
        if (conexion_() == 1) {
            if (SocketConectado())
                socket_.write(trama);
        } else if (serie_.isOpen()) {
            serie_.write(trama);
        }

        const comms::ComprobacionRespuesta c = EsperarRespuesta(trama, comms::ComprobarRespuestaRTU);
        if (detener_) {
            texto = kDetenida;
            break;
        }

        bool final = false;
        switch (c.veredicto) {
        case comms::Veredicto::Incompleta:
            if (buffer_.isEmpty())
                texto = QStringLiteral("Unanswered");
            else if (c.comenzada)
                texto = QStringLiteral("Incorrect length");
            else
                texto = QStringLiteral("Failed Response");
            break;
        case comms::Veredicto::Valida:
        case comms::Veredicto::Excepcion:
            final = RespuestaDelEquipo(c, ord, separador, resultado, DatosRecib, texto);
            break;
        case comms::Veredicto::CrcErroneo:
            texto = QStringLiteral("Wrong Crc");
            break;
        case comms::Veredicto::EcoErroneo:
            texto = QStringLiteral("Incorrect header");
            break;
        case comms::Veredicto::Invalida:
        case comms::Veredicto::OtraTransaccion:
            // A read answer with another byte count began right but has the wrong length.
            texto = c.comenzada ? QStringLiteral("Incorrect length") : QStringLiteral("Failed Response");
            break;
        }
        if (final)
            break;
        if (intento < kIntentos && !PausaEntreIntentos(kPausaRTU)) {
            texto = kDetenida;
            break;
        }
    }
    TxtRespuesta = texto;
    PararT1();
    return resultado;
}

int EnlaceRele::EnviadorTramaPASARELA(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib,
                                      QString& TxtRespuesta)
{
    DatosRecib.clear();
    TxtRespuesta.clear();
    int resultado = kResultadoFallo;
    QString texto;
    try {
        comms::TramaTCP(1, eq, ord, datos);
    } catch (const std::exception& e) {
        TxtRespuesta = Descripcion(e);
        return resultado;
    }

    int idTransaccion = 0;
    for (int intento = 1; intento <= kIntentos; ++intento) {
        idTransaccion = comms::SiguienteIdTransaccion(idTransaccion);
        const QByteArray trama = comms::TramaTCP(idTransaccion, eq, ord, datos);
        if (!ComenzarIntento()) {
            texto = kDetenida;
            break;
        }
        bool final = false;
        if (SocketConectado()) {
            socket_.write(trama);
            const comms::ComprobacionRespuesta c = EsperarRespuesta(trama, comms::ComprobarRespuestaTCP);
            if (detener_) {
                texto = kDetenida;
                break;
            }
            switch (c.veredicto) {
            case comms::Veredicto::Incompleta:
                // A header that arrived with a missing tail ends the try without a text.
                if (buffer_.isEmpty())
                    texto = QStringLiteral("Unanswered");
                else if (buffer_.size() < comms::kCabeceraTCP)
                    texto = QStringLiteral("Failed Response");
                break;
            case comms::Veredicto::OtraTransaccion:
                break;  // another transaction or unit: the try ends without a text
            case comms::Veredicto::Valida:
            case comms::Veredicto::Excepcion:
                final = RespuestaDelEquipo(c, ord, QStringLiteral(" "), resultado, DatosRecib, texto);
                break;
            case comms::Veredicto::EcoErroneo:
                texto = QStringLiteral("Incorrect header");
                break;
            case comms::Veredicto::CrcErroneo:
            case comms::Veredicto::Invalida:
                // Another function code, a wrong length or byte count.
                texto = QStringLiteral("Failed Response");
                break;
            }
        }
        PararT1();
        if (final)
            break;
        if (intento < kIntentos && !PausaEntreIntentos(kPausaPasarela)) {
            texto = kDetenida;
            break;
        }
    }
    TxtRespuesta = texto;
    PararT1();
    return resultado;
}

}  // namespace quelvo::relaytool
