#pragma once
// The relay tool's link to its one meter: a serial line or a TCP connection,
// opened for a request run and closed after it, and the request sender with its
// RTU and gateway (Modbus TCP) exchanges. The tries, the answer checks and the
// cause of each outcome come from the shared exchange core; this class carries
// bytes, the answer timer and pauses, and gives the tool's own texts.
#include "comms/exchange.h"
#include "platform/serial_port_cause.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace quelvo::relaytool {

// The tool's connection kinds: the index of its connection list.
enum class ConexionRele : int {
    Serie = 0,     // serial line, RTU frames
    Tcp = 1,       // TCP/IP carrying RTU frames
    Pasarela = 2,  // gateway, Modbus TCP framing
};
// The kind of a list index; anything outside the list is the serial line.
constexpr ConexionRele ConexionReleDe(int indice)
{
    return indice == static_cast<int>(ConexionRele::Tcp)        ? ConexionRele::Tcp
           : indice == static_cast<int>(ConexionRele::Pasarela) ? ConexionRele::Pasarela
                                                                 : ConexionRele::Serie;
}

// Fixed timing of the link (program milliseconds).
inline constexpr int kTiempoRespuesta = 2500;    // one answer wait covers a whole try
inline constexpr int kIntentos = 2;
inline constexpr int kPausaRTU = 200;            // between the tries of an RTU call
inline constexpr int kPausaPasarela = 400;       // between the tries of a gateway call
inline constexpr int kEsperaConexion = 2592;     // 3/100000 of a day
// Result codes of a sender call: those of the exchange core.
using comms::kResultadoExito;
using comms::kResultadoFallo;
using comms::kResultadoOcupado;

// The tool's texts for an exchange in this framing.
comms::TextosEnvio TextosRele(comms::Entramado entramado);

// Why a serial device would not open, as the tool's log tells it: the device and
// its cause (in use, and by which process where known; missing; refused to this
// user, with the group that user lacks), or the system's words.
QString TextoFalloPuerto(const QString& dispositivo, const platform::SerialDiagnosis& d);

class EnlaceRele : public QObject {
    Q_OBJECT
public:
    explicit EnlaceRele(QObject* parent = nullptr);
    ~EnlaceRele() override;

    // The connection kind, read at each call and, by the RTU exchange, at each try.
    void setConexion(std::function<ConexionRele()> conexion) { conexion_ = std::move(conexion); }
    // Settings file whose section PUERTOS names the serial devices.
    void setFicheroIni(const QString& fichero) { ficheroIni_ = fichero; }

    // Opens the serial port number `puerto` (9600 8N1, DTR raised, RTS lowered).
    // On failure RazonApertura says why (TextoFalloPuerto).
    bool ABRE_PUERTO_Serie(int puerto);
    QString RazonApertura() const { return razonApertura_; }
    // Connects to ip (trimmed) and port, waiting at most kEsperaConexion; an open
    // connection is closed first, never reused.
    bool ABRE_PUERTO_IP(const QString& ip, int puerto);
    // Closes the serial port if open and the socket if not closed.
    void Cerrar();

    bool PuertoAbierto() const { return serie_.isOpen(); }
    bool SocketConectado() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool SocketCerrado() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    // The serial device went away during the run (an unplugged adapter): the port
    // was closed at once and the call then running failed; the next run opens it
    // afresh.
    bool PuertoPerdido() const { return puertoPerdido_; }

    // One request and its answer, with its cause: result 0, 1 or 2, the answer's
    // data bytes (read answers only) and the text of the call.
    comms::ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos);
    // The same through the arguments.
    int Enviador(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib, QString& TxtRespuesta);

    // Ends the waits of a running call at once (the window is closing); every later
    // call fails at once.
    void Detener();
    bool Detenido() const { return detener_; }

    // Every byte received since the current try began.
    const QByteArray& BufferRecepcion() const { return buffer_; }

private:
    comms::TransporteEnvio Transporte();
    void ArmarT1(int ms);
    void PararT1();
    void Recibir(const QByteArray& bytes);
    void alErrorSerie(QSerialPort::SerialPortError error);
    // Pauses between tries; a stop ends it at once.
    void PausaEntreIntentos(int ms);

    QSerialPort serie_;
    QTcpSocket socket_;
    QTimer T_1;
    QByteArray buffer_;
    bool TiempoAgotado = false;
    bool detener_ = false;
    bool puertoPerdido_ = false;
    QString razonApertura_;
    QString ficheroIni_;
    std::function<ConexionRele()> conexion_;
};

}  // namespace quelvo::relaytool
