// The IMEI lookup exchange over the link layer's TCP socket.
#include "comms/lookup.h"

#include "platform/clock.h"

namespace quelvo::comms {

int SolicitarDatosDnsZelmo(EnlaceDns& enlace, const QString& servidor, int puertoServidor, QString& ip, int& puerto,
                           QString& respuesta)
{
    respuesta = kDnsErrorApertura;
    enlace.PararTemporizador();
    const QByteArray peticion = PeticionDns(ip, puerto);
    enlace.TrazaLinea(QStringLiteral("Abriendo TcpIP DNS ") + QString::fromLatin1(peticion));
    if (!enlace.AbrirIP(servidor.trimmed(), puertoServidor)) {
        enlace.TrazaLinea(QStringLiteral("FAIL Apertura TcpIP DNS"));
        enlace.PararTemporizador();
        return 1;
    }
    respuesta = kDnsSinRespuesta;
    if (!enlace.Conectado()) {
        enlace.TrazaLinea(QStringLiteral("FAIL Envio TcpIP DNS, el puerto está cerrado"));
        enlace.PararTemporizador();
        return 1;
    }

    for (int intento = 0; intento < kDnsIntentos; ++intento) {
        enlace.PararTemporizador();
        platform::pause(kDnsPausaAntes);
        // A server that closed the connection after an earlier answer is
        // connected to again; when that fails the try counts as unanswered.
        if (!enlace.Conectado() && !enlace.AbrirIP(servidor.trimmed(), puertoServidor)) {
            enlace.TrazaLinea(QStringLiteral("FAIL Envio TcpIP DNS, el puerto está cerrado"));
            platform::pause(kDnsPausaFallo);
            continue;
        }
        enlace.VaciarRecepcion();
        enlace.ArrancarTemporizador(kDnsEspera);
        enlace.TrazaLinea(QStringLiteral("Enviando ") + QString::fromLatin1(peticion));
        enlace.TrazaTrama(peticion, 0);
        enlace.Escribir(peticion);
        platform::waitFor([&] { return enlace.Recepcion().contains('#') || enlace.TiempoAgotado(); },
                          kDnsEspera + 1000);
        const QByteArray recibido = enlace.Recepcion();
        bool exito = false;
        if (recibido.contains('#')) {
            const RespuestaDns r = AnalizarRespuestaDns(recibido);
            respuesta = r.texto;
            if (r.estado == RespuestaDns::Estado::Aceptada) {
                ip = r.ip;
                puerto = r.puerto;
                exito = true;
            }
        }
        enlace.TrazaTrama(recibido, 1);
        enlace.TrazaLinea(respuesta);
        enlace.PararTemporizador();
        if (exito)
            return 0;
        platform::pause(kDnsPausaFallo);
    }
    enlace.PararTemporizador();
    return 1;
}

}  // namespace quelvo::comms
