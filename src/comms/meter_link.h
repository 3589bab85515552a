#pragma once
// The meter link of the main program: the serial port (MSComm1), the TCP client
// socket (socketDatos), the shared receive buffer (BufferRecepcion), the answer
// time-out flag (TiempoAgotado) and its timer (T_1). The program keeps one for
// the whole run (enlace(), see program_link.h); the request senders, the modem
// dialogue and the IMEI lookup all use it, one exchange at a time. What it needs
// of the program's settings comes in through its constructor.
//
// An exchange goes: ComenzarIntento(timeout) (T_1 armed, buffer emptied, flag
// cleared), write, Esperar(...) until the bytes are enough or the time-out, then
// TerminarIntento() (T_1 off). Bytes are kept only from the moment an exchange
// empties the buffer or arms T_1 until it switches T_1 off: whatever arrives
// between exchanges, or in the pause between two attempts, is dropped, so a late
// answer cannot be taken for the next one (reopening a link that is kept open
// reads and drops whatever already waits at the device). The buffer is bounded
// (kLimiteRecepcion); bytes beyond it are dropped and counted.
#include "platform/serial_port_cause.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QIODevice;
class QTcpSocket;

namespace quelvo::comms {

// What the link reads of the program's settings at each opening.
struct AjustesEnlace {
    bool dtr = false;             // DTR on (setting ASDUDTR = 1)
    bool rts = false;             // RTS on (setting ASDURTS = 1)
    int esperaConexion = 5 * 864; // connection wait, ms (setting TCP0 x 864)
    QString ficheroPuertos;       // settings file whose section PUERTOS names the COM devices
};

// Why a serial device or a connection could not be opened.
enum class FalloApertura {
    Otro,            // told in the system's words
    SinDispositivo,  // no such device
    SinPermiso,      // the device refuses this user: told with the system's reason
    Rechazada,       // the peer refused the connection
    SinRespuesta,    // the peer did not answer within the connection wait
};

// "<device>: <reason>": the device ("/dev/ttyUSB0", or "address:port" for a
// connection) and the reason as language text 620, 622 or 623, or the system's
// words for any other failure. A device refused to this user names the user and
// the group it lacks (621, 653).
QString TextoFalloApertura(const QString& dispositivo, FalloApertura fallo, const QString& sistema);

// The opening failure of a serial device told from what the system says of it:
// also a device in use (654), with the process that holds it (655) when known.
QString TextoFalloSerie(const QString& dispositivo, const platform::SerialDiagnosis& d);

class Enlace : public QObject {
    Q_OBJECT
public:
    // Far above the longest Modbus answer (260 bytes) and the lookup and modem texts.
    static constexpr int kLimiteRecepcion = 4096;

    // `ajustes` is read at each opening (none: the defaults above); `aviso` shows
    // a run-time error of ABRE_PUERTO_IP when its caller asks for it.
    explicit Enlace(std::function<AjustesEnlace()> ajustes = {},
                    std::function<void(const QString& descripcion)> aviso = {}, QObject* parent = nullptr);
    ~Enlace() override;

    // ---- The program's end ------------------------------------------------
    // `pedido` tells whether the program's end has been asked (none: never). From
    // then on nothing more goes to a meter: no port or connection opens, the wait
    // under way ends at once, and the sender abandons the exchange under way and
    // every later one (no further try, nothing sent).
    void FijarFinPedido(std::function<bool()> pedido) { finPedido_ = std::move(pedido); }
    bool FinPedido() const { return finPedido_ && finPedido_(); }

    // ---- Serial port (MSComm1) -------------------------------------------
    // Opens COM `puerto` with the settings text ("9600,N,8,1") or leaves it open
    // unchanged when number and text are the ones in use. DTR and RTS follow the
    // settings (the two flags are accepted and unused); a port that cannot switch
    // them (a pseudo-terminal) still counts as open. False, with the port closed,
    // when the device or the settings are refused (RazonApertura says why).
    bool ABRE_PUERTO_Serie(int puerto, const QString& ConfigPuerto, bool DTREnable = false, bool RTSEnable = false);
    bool SerieAbierta() const;
    QString ConfigSerie() const { return configSerie_; }
    // COM number of the port last opened (CommPort).
    int PuertoSerie() const { return puertoSerie_; }
    void CerrarSerie();
    // Writes when the port is open; false otherwise.
    bool EscribirSerie(const QByteArray& bytes);
    // The serial device went away (an unplugged adapter) since the port was last
    // opened: the port was closed at once, every wait ends, and the next opening
    // opens it afresh. RazonPerdida gives the system's words.
    bool SeriePerdida() const { return seriePerdida_; }
    QString RazonPerdida() const { return razonPerdida_; }

    // ---- TCP client socket (socketDatos) -----------------------------------
    // Reuses the connection when connected to exactly this numeric address and
    // port; otherwise closes it, pauses 2000 ms and connects, waiting up to the
    // connection wait (to the next whole second). With msgPresenta an argument the
    // socket refuses (a run-time error) goes to the link's aviso.
    bool ABRE_PUERTO_IP(const QString& ip, int puerto, bool msgPresenta);
    // The system's words for the last opening that failed (serial or TCP).
    QString RazonApertura() const { return razonApertura_; }
    // The same failure told to the user: the device (or address and port) and the
    // reason in the program's language (TextoFalloApertura).
    QString DetalleApertura() const { return detalleApertura_; }
    bool SocketConectado() const;
    // Socket state as the numbers the program has always used for it.
    static constexpr int kSocketCerrado = 0;
    static constexpr int kSocketEscuchando = 2;
    static constexpr int kSocketResolviendo = 4;
    static constexpr int kSocketConectando = 6;
    static constexpr int kSocketConectado = 7;
    static constexpr int kSocketCerrando = 8;
    int EstadoSocket() const;
    QString IpRemota() const;
    int PuertoRemoto() const;
    // Descriptor of the socket (-1 when closed), for waiting on it from outside
    // the event loop.
    qintptr DescriptorSocket() const;
    void CerrarSocket();
    bool EscribirSocket(const QByteArray& bytes);

    // ---- Receive buffer and answer time-out ---------------------------------
    const QByteArray& BufferRecepcion() const { return buffer_; }
    bool TiempoAgotado() const { return tiempoAgotado_; }
    // Bytes dropped since the last ComenzarIntento because the buffer was full.
    int Desbordados() const { return desbordados_; }
    // Appends received bytes while an exchange waits (the receive events call it).
    void AcumularRecibido(const QByteArray& bytes);
    // Empties the buffer; bytes are gathered from now on until T_1 is switched off.
    void VaciarRecepcion();
    // Reads and drops whatever already waits at the socket (red) or the serial
    // port, outside an exchange: called before every request is sent.
    void DescartarPendientes(bool red);

    // T_1 off, interval `ms`, T_1 on; buffer emptied; TiempoAgotado False; bytes
    // are gathered from now on.
    void ComenzarIntento(int ms);
    // T_1 off; arriving bytes are dropped from now on. Returns what arrived.
    QByteArray TerminarIntento();
    bool IntentoEnCurso() const;
    // The timer alone, for exchanges that arm it themselves (modem dialogue):
    // ArrancarT_1 clears TiempoAgotado and gathers bytes; PararT_1 stops both.
    void ArrancarT_1(int ms);
    void PararT_1();
    const QTimer& T_1() const { return t1_; }

    // Waits, letting events run, until completo(BufferRecepcion) holds or
    // TiempoAgotado; returns true when complete. Never spins: it wakes on every
    // arrival and every tick. completo is called once at the start and once after
    // each turn of the event loop, and its last call saw the buffer as it is on
    // return (callers may keep what it computed).
    bool Esperar(const std::function<bool(const QByteArray&)>& completo);

    // ---- Trace --------------------------------------------------------------
    // One trace line (FrmAnalizador::analiza by default): sentido 0 sent, 1
    // received; pasarela 0 bytes, 1 bytes and a printable copy, 2 bytes followed
    // by a masked part, 99 a text line.
    using FuncionTraza = std::function<void(const QByteArray& a, int sentido, int pasarela)>;
    void Traza(const QByteArray& a, int sentido, int pasarela);
    // Replaces the trace (tests, benchmarks); an empty function restores the window.
    void setTraza(FuncionTraza traza);
    // While set, the frames sent show the values of a write masked in the trace
    // (TramaConValoresOcultos): a key or a password being written.
    void setValoresOcultos(bool ocultos) { valoresOcultos_ = ocultos; }
    bool ValoresOcultos() const { return valoresOcultos_; }

    // ---- Gateway transaction identifier -------------------------------------
    int IdTransaccion() const { return idTransaccion_; }
    int AvanzarIdTransaccion();

signals:
    // Emitted after received bytes were appended.
    void recibido();

private:
    bool AbrirDispositivo(int puerto, const QString& ConfigPuerto);
    // An opening refused because the program is ending: false.
    bool sinApertura();
    bool AjustarLineas(const AjustesEnlace& a);
    void alErrorSerie(QSerialPort::SerialPortError error);
    void alLeerSerie();
    void alLeerSocket();
    void LeerDe(QIODevice* dispositivo);
    void T_1_Timer();
    void ArmarGuarda();

    std::function<AjustesEnlace()> ajustes_;
    std::function<void(const QString&)> aviso_;
    std::function<bool()> finPedido_;
    std::unique_ptr<QSerialPort> serie_;
    std::unique_ptr<QTcpSocket> socket_;
    int puertoSerie_ = 1;
    QString configSerie_ = QStringLiteral("9600,N,8,1");
    QByteArray buffer_;
    bool tiempoAgotado_ = false;
    bool recibiendo_ = false;
    int desbordados_ = 0;
    QTimer t1_;
    QTimer guarda_;  // bounds Esperar should T_1 be switched off or re-armed meanwhile
    QDeadlineTimer limiteEspera_;  // of the innermost running Esperar
    int esperas_ = 0;              // Esperar calls running (nested through events)
    mutable std::optional<QString> ipRemota_;
    FuncionTraza traza_;
    bool valoresOcultos_ = false;
    int idTransaccion_ = 0;
    const QSerialPort* lineasPuerto_ = nullptr;  // DTR/RTS applied since this open
    int lineas_ = -1;
    bool seriePerdida_ = false;
    QString razonPerdida_;
    QString razonApertura_;
    QString detalleApertura_;
};

// The program's one link, with the program's settings (program_link.cpp).
Enlace& enlace();
// Closes the program's serial port and socket, when open: at the program's end
// (its lock file goes and the device is free for the next opener) and when the
// serial settings change (the next exchange opens the port afresh).
void CerrarEnlacePrograma();

// Serial settings text "baud,parity,data,stop" as the serial settings list gives
// it ("9600,N,8,1"); false when it does not parse.
struct AjustesSerie {
    int baudios = 9600;
    char paridad = 'N';  // N, E, O, M, S
    int datos = 8;       // 5..8
    int parada = 1;      // 1 = one, 2 = two, 3 = one and a half
};
bool LeerAjustesSerie(const QString& texto, AjustesSerie& ajustes);

}  // namespace quelvo::comms
