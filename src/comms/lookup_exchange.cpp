// The IMEI lookup exchange over the link layer's TCP socket.
#include "comms/lookup.h"

#include "comms/meter_link.h"
#include "comms/trace_window.h"
#include "platform/clock.h"

namespace quelvo::comms {
namespace {

// The lookup over a link of the link layer: socketDatos, BufferRecepcion, T_1.
class EnlaceDnsEnlace : public EnlaceDns {
public:
    // Keeps only a reference, so the link must outlive this view and every call goes straight to
    // it.
    explicit EnlaceDnsEnlace(Enlace& enlace) : e_(enlace) {}
    // The link reuses a connection already open to the same address and port; with msgPresenta
    // true, a refused host or port is also reported through the link's notice callback.
    bool AbrirIP(const QString& host, int puerto) override { return e_.ABRE_PUERTO_IP(host, puerto, true); }
    bool Conectado() override { return e_.SocketConectado(); }
    void Escribir(const QByteArray& bytes) override { e_.EscribirSocket(bytes); }
    void VaciarRecepcion() override { e_.VaciarRecepcion(); }
    QByteArray Recepcion() override { return e_.BufferRecepcion(); }
    // Arms T_1, empties the buffer, clears TiempoAgotado and gathers bytes.
    void ArrancarTemporizador(int ms) override { e_.ComenzarIntento(ms); }
    // Both branches end in PararT_1, which stops T_1 and ends gathering. TerminarIntento's
    // returned buffer is not needed here.
    void PararTemporizador() override
    {
        if (e_.IntentoEnCurso())
            e_.TerminarIntento();
        else
            e_.PararT_1();
    }
    bool TiempoAgotado() override { return e_.TiempoAgotado(); }
    void TrazaLinea(const QString& linea) override { e_.Traza(linea.toLatin1(), kTrazaEnviado, kTrazaTexto); }
    void TrazaTrama(const QByteArray& bytes, int sentido) override { e_.Traza(bytes, sentido, kTrazaBytes); }

private:
    Enlace& e_;
};

}  // namespace

std::unique_ptr<EnlaceDns> EnlaceDnsDe(Enlace& enlace) { return std::make_unique<EnlaceDnsEnlace>(enlace); }

int SolicitarDatosDnsZelmo(EnlaceDns& enlace, const QString& servidor, int puertoServidor, QString& ip, int& puerto,
                           QString& respuesta)
{
    // The status text is set before each step, so an early return leaves the reason of the step
    // that failed.
    respuesta = kDnsErrorApertura;
    // Stops any timer or gathering left from an earlier exchange, so its tick cannot mark this
    // lookup timed out.
    enlace.PararTemporizador();
    // `ip` holds the IMEI on entry: for IMEI "123" and port 5000 the request is "123;5000#".
    const QByteArray peticion = PeticionDns(ip, puerto);
    enlace.TrazaLinea(QStringLiteral("Abriendo TcpIP DNS ") + QString::fromLatin1(peticion));
    if (!enlace.AbrirIP(servidor.trimmed(), puertoServidor)) {
        enlace.TrazaLinea(QStringLiteral("FAIL Apertura TcpIP DNS"));
        enlace.PararTemporizador();
        return kDnsFallo;
    }
    respuesta = kDnsSinRespuesta;
    if (!enlace.Conectado()) {
        enlace.TrazaLinea(QStringLiteral("FAIL Envio TcpIP DNS, el puerto está cerrado"));
        enlace.PararTemporizador();
        return kDnsFallo;
    }

    // An unanswered try takes about 1500 + 2000 + 100 = 3600 ms, so three take about 10.8 s.
    for (int intento = 0; intento < kDnsIntentos; ++intento) {
        // Gathering is off during the pause, so stray bytes arriving then are dropped rather than
        // read as the answer.
        enlace.PararTemporizador();
        platform::pause(kDnsPausaAntes);
        // A server that closed the connection after an earlier answer is
        // connected to again; when that fails the try counts as unanswered.
        if (!enlace.Conectado() && !enlace.AbrirIP(servidor.trimmed(), puertoServidor)) {
            enlace.TrazaLinea(QStringLiteral("FAIL Envio TcpIP DNS, el puerto está cerrado"));
            platform::pause(kDnsPausaFallo);
            continue;
        }
        // The buffer is emptied and gathering armed before the write, so an answer that arrives
        // quickly is not lost.
        enlace.VaciarRecepcion();
        enlace.ArrancarTemporizador(kDnsEspera);
        enlace.TrazaLinea(QStringLiteral("Enviando ") + QString::fromLatin1(peticion));
        enlace.TrazaTrama(peticion, kTrazaEnviado);
        enlace.Escribir(peticion);
        // The extra 1000 ms bounds the wait in case the tick of T_1 never sets TiempoAgotado.
        platform::waitFor([&] { return enlace.Recepcion().contains('#') || enlace.TiempoAgotado(); },
                          kDnsEspera + 1000);
        const QByteArray recibido = enlace.Recepcion();
        bool exito = false;
        // Without a "#", the status text keeps its previous value: kDnsSinRespuesta, or the text
        // of an earlier try's answer.
        if (recibido.contains('#')) {
            const RespuestaDns r = AnalizarRespuestaDns(recibido);
            respuesta = r.texto;
            // A refusal or an unexpected answer does not end the loop; the next try still runs.
            if (r.estado == RespuestaDns::Estado::Aceptada) {
                ip = r.ip;
                puerto = r.puerto;
                exito = true;
            }
        }
        enlace.TrazaTrama(recibido, kTrazaRecibido);
        enlace.TrazaLinea(respuesta);
        enlace.PararTemporizador();
        if (exito)
            return kDnsEncontrado;
        platform::pause(kDnsPausaFallo);
    }
    // Every try failed, so `ip` and `puerto` still hold what the caller passed.
    enlace.PararTemporizador();
    return kDnsFallo;
}

bool DestinoImei::Resolver(const QString& imei, int puerto, QString& respuesta)
{
    // Once an address is kept, later calls cost no lookup until Reiniciar.
    if (destino_)
        return true;
    if (!consulta_)
        return false;
    // Copies, so a lookup that fails or alters its arguments leaves the caller's IMEI and port
    // untouched.
    QString host = imei;
    int p = puerto;
    if (consulta_(host, p, respuesta) != kDnsEncontrado)
        return false;
    destino_ = DestinoRed{host, p};
    return true;
}

}  // namespace quelvo::comms
