#pragma once
// IMEI lookup: meters behind a cellular modem change address and port, so the
// record keeps the modem's IMEI and the program asks the lookup server of
// section DNS for the current address before talking to the meter.
//
// Wire format, plain text over one TCP connection:
//   request  "<imei>;<port>#"
//   answer   "OK;<ip>;<port>#" when found, any text holding "ERROR" when refused.
#include "comms/answer_channel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quelvo::comms {

// Status texts left in `respuesta` by SolicitarDatosDnsZelmo.
inline const QString kDnsErrorApertura = QStringLiteral("DNS Error apertura");
inline const QString kDnsSinRespuesta = QStringLiteral("DNS Sin respuesta");
inline const QString kImeiRespuestaInesperada = QStringLiteral("IMEI Error respuesta inesperada");
inline const QString kImeiNoValido = QStringLiteral("IMEI NO VALIDO");
inline const QString kImeiRespuestaOk = QStringLiteral("IMEI respuesta OK ");
// Status line of a window while its lookup runs.
inline const QString kSolicitandoDns = QStringLiteral("Solicitando IP DNS...");

// The request text: the IMEI as passed, ";", the port in decimal, "#".
QByteArray PeticionDns(const QString& imei, int puerto);

// How one received answer reads.
struct RespuestaDns {
    enum class Estado { Aceptada, Rechazada, Inesperada };
    Estado estado = Estado::Inesperada;
    QString ip;      // Aceptada only: the address without surrounding blanks
    int puerto = 0;  // Aceptada only: 1..65535
    QString texto;   // the status text for this answer
};

// Examines everything received in one try (it must hold a "#"). Accepted only
// when the text begins with "OK;", its first "#" is its 13th character or later,
// the part between "OK;" and that "#" splits at ";" into exactly two fields, the
// address field is not blank and the port field reads as a port 1..65535.
// Any text holding "ERROR" is a refusal. Comparisons are case-sensitive.
RespuestaDns AnalizarRespuestaDns(const QByteArray& recibido);

// Results of a lookup.
inline constexpr int kDnsEncontrado = 0;  // ip and port hold what the server gave
inline constexpr int kDnsFallo = 1;       // ip and port unchanged; the reason in the status text

// Timings of the exchange, in ms of the program's clock.
inline constexpr int kDnsIntentos = 3;
inline constexpr int kDnsPausaAntes = 1500;
inline constexpr int kDnsEspera = 2000;
inline constexpr int kDnsPausaFallo = 100;

// The link the lookup runs over: the TCP socket, the shared receive buffer, the
// answer timer and the trace of the link layer (EnlaceDnsDe); tests may supply
// their own.
class EnlaceDns : public CanalRespuesta {
public:
    // Connects to host:port or reuses the connection; false when not connected.
    virtual bool AbrirIP(const QString& host, int puerto) = 0;
    virtual bool Conectado() = 0;
    // The trace: a plain line, or a frame (sentido 0 sent, 1 received).
    virtual void TrazaLinea(const QString& linea) = 0;
    virtual void TrazaTrama(const QByteArray& bytes, int sentido) = 0;
};

class Enlace;

// The lookup's view of a link of the link layer.
std::unique_ptr<EnlaceDns> EnlaceDnsDe(Enlace& enlace);
// The program's link (enlace()).
EnlaceDns& EnlaceDnsPrograma();

// The lookup over a given link and server.
int SolicitarDatosDnsZelmo(EnlaceDns& enlace, const QString& servidor, int puertoServidor, QString& ip, int& puerto,
                           QString& respuesta);

// Program-wide: the program's link and the server of the settings (DNSDIR,
// DNSPORT, or the build's default host). Asks for the current address of
// the IMEI in `ip` and the port in `puerto`. kDnsEncontrado: `ip` and `puerto`
// now hold the address and port given by the server; kDnsFallo: unchanged. `respuesta`
// always receives the status text. Each step goes to the trace window.
// Up to three tries, each a 1500 ms pause, the request and a 2000 ms wait.
int SolicitarDatosDnsZelmo(QString& ip, int& puerto, QString& respuesta);

// Address and port that the IMEI lookup gave for a kind-5 meter.
struct DestinoRed {
    QString host;
    int puerto = 0;
};

// An IMEI lookup as a caller gets it (SolicitarDatosDnsZelmo): host (the IMEI on
// entry) and port are replaced by the meter's address on kDnsEncontrado;
// kDnsFallo leaves them.
using FuncionConsultaDns = std::function<int(QString& host, int& puerto, QString& respuesta)>;

// The address of a kind-5 meter, looked up once until reset: a window keeps it
// until it closes, an unattended run until it opens the link again. The request
// runner asks it before the first row of a run.
class DestinoImei {
public:
    DestinoImei() = default;
    explicit DestinoImei(FuncionConsultaDns consulta) : consulta_(std::move(consulta)) {}

    // Whether there is a lookup to make (tests and tools may run without one).
    bool PuedeConsultar() const { return static_cast<bool>(consulta_); }
    // Looks `imei` (with the record's port) up unless an address is kept already.
    // True when an address is kept; false when the lookup failed (nothing is
    // kept) or there is no lookup, with the lookup's status text in `respuesta`.
    bool Resolver(const QString& imei, int puerto, QString& respuesta);
    // The kept address; nullopt until a lookup succeeds and after Reiniciar.
    const std::optional<DestinoRed>& Destino() const { return destino_; }
    bool Resuelto() const { return destino_.has_value(); }
    // Forgets the kept address: the next run looks the meter up again.
    void Reiniciar() { destino_.reset(); }

private:
    FuncionConsultaDns consulta_;
    std::optional<DestinoRed> destino_;
};

}  // namespace quelvo::comms
