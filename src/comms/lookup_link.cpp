// The IMEI lookup over the program's link (socketDatos, BufferRecepcion, T_1)
// with the server of section DNS.
#include "comms/meter_link.h"
#include "comms/lookup.h"
#include "core/program_state.h"
#include "core/settings.h"

namespace quelvo::comms {

namespace {

// Calls enlace() at every step instead of keeping a reference, so each call acts on whatever link
// enlace() returns at that moment.
class EnlaceDnsEnlace : public EnlaceDns {
public:
    bool AbrirIP(const QString& host, int puerto) override { return enlace().ABRE_PUERTO_IP(host, puerto, true); }
    bool Conectado() override { return enlace().SocketConectado(); }
    void Escribir(const QByteArray& bytes) override { enlace().EscribirSocket(bytes); }
    void VaciarRecepcion() override { enlace().VaciarRecepcion(); }
    QByteArray Recepcion() override { return enlace().BufferRecepcion(); }
    // Arms T_1, empties the buffer, clears TiempoAgotado and gathers bytes.
    void ArrancarTemporizador(int ms) override { enlace().ComenzarIntento(ms); }
    void PararTemporizador() override
    {
        if (enlace().IntentoEnCurso())
            enlace().TerminarIntento();
        else
            enlace().PararT_1();
    }
    bool TiempoAgotado() override { return enlace().TiempoAgotado(); }
    void TrazaLinea(const QString& linea) override { enlace().Traza(linea.toLatin1(), 0, 99); }
    void TrazaTrama(const QByteArray& bytes, int sentido) override { enlace().Traza(bytes, sentido, 0); }
};

}  // namespace

EnlaceDns& EnlaceDnsPrograma()
{
    // A function-local static: built on the first call, then shared by every caller.
    static EnlaceDnsEnlace e;
    return e;
}

int SolicitarDatosDnsZelmo(QString& ip, int& puerto, QString& respuesta)
{
    // The settings are read on each call, so a changed DNSDIR or DNSPORT applies to the next
    // lookup. The server text is trimmed here and again inside the exchange.
    const auto& c = core::programa().Configuracion;
    return SolicitarDatosDnsZelmo(EnlaceDnsPrograma(), c.DNSDIR.trimmed(), c.DNSPORT, ip, puerto, respuesta);
}

}  // namespace quelvo::comms
