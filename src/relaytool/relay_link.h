#pragma once
// The relay tool's link to its one meter: a serial line or a TCP connection,
// opened for a request run and closed after it, and the request sender with its
// RTU and gateway (Modbus TCP) exchanges. Framing and answer checks come from the
// shared codec; this class carries bytes, tries, pauses and the texts of each try.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace quelvo::comms {
struct ComprobacionRespuesta;
}

namespace quelvo::relaytool {

// Fixed timing of the link (program milliseconds).
inline constexpr int kTiempoRespuesta = 2500;    // one answer wait covers a whole try
inline constexpr int kIntentos = 2;
inline constexpr int kPausaRTU = 200;            // between the tries of an RTU call
inline constexpr int kPausaPasarela = 400;       // between the tries of a gateway call
inline constexpr int kEsperaConexion = 2592;     // 3/100000 of a day
// Result codes of a sender call.
inline constexpr int kResultadoExito = 0;
inline constexpr int kResultadoFallo = 1;
inline constexpr int kResultadoOcupado = 2;

// Text of a meter exception code; `separador` goes between "ERROR Unknown value"
// and an unknown code.
QString TextoExcepcion(int codigo, const QString& separador);

class EnlaceRele : public QObject {
    Q_OBJECT
public:
    explicit EnlaceRele(QObject* parent = nullptr);
    ~EnlaceRele() override;

    // The connection kind (0 serial, 1 TCP/IP with RTU frames, 2 gateway), read at
    // each call and, by the RTU exchange, at each try.
    void setConexion(std::function<int()> conexion) { conexion_ = std::move(conexion); }
    // Settings file whose section PUERTOS names the serial devices.
    void setFicheroIni(const QString& fichero) { ficheroIni_ = fichero; }

    // Opens the serial port number `puerto` (9600 8N1, DTR raised, RTS lowered).
    bool ABRE_PUERTO_Serie(int puerto);
    // Connects to ip (trimmed) and port, waiting at most kEsperaConexion; an open
    // connection is closed first, never reused.
    bool ABRE_PUERTO_IP(const QString& ip, int puerto);
    // Closes the serial port if open and the socket if not closed.
    void Cerrar();

    bool PuertoAbierto() const { return serie_.isOpen(); }
    bool SocketConectado() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool SocketCerrado() const { return socket_.state() == QAbstractSocket::UnconnectedState; }

    // One request and its answer: result 0, 1 or 2, the answer's data bytes (read
    // answers only) and the text of the call.
    int Enviador(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib, QString& TxtRespuesta);

    // Ends the waits of a running call at once (the window is closing); every later
    // call fails at once.
    void Detener();
    bool Detenido() const { return detener_; }

    // Every byte received since the current try began.
    const QByteArray& BufferRecepcion() const { return buffer_; }

private:
    int EnviadorTramaRTU(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib, QString& TxtRespuesta);
    int EnviadorTramaPASARELA(int eq, int ord, const QByteArray& datos, QByteArray& DatosRecib,
                              QString& TxtRespuesta);
    void ArmarT1();
    void PararT1();
    // Starts a try: the answer timer runs and the buffer is empty. False when the
    // link was stopped (the try sends nothing then).
    bool ComenzarIntento();
    // Waits until `comprobar` decides on what arrived for `trama`, the answer timer
    // runs out or the link is stopped; the timer is stopped after.
    using Comprobador = comms::ComprobacionRespuesta (*)(const QByteArray& enviada, const QByteArray& recibido);
    comms::ComprobacionRespuesta EsperarRespuesta(const QByteArray& trama, Comprobador comprobar);
    void Recibir(const QByteArray& bytes);
    // Pauses between tries; false when the link was stopped meanwhile.
    bool PausaEntreIntentos(int ms);

    QSerialPort serie_;
    QTcpSocket socket_;
    QTimer T_1;
    QByteArray buffer_;
    bool TiempoAgotado = false;
    bool detener_ = false;
    QString ficheroIni_;
    std::function<int()> conexion_;
};

}  // namespace quelvo::relaytool
