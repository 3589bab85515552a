// The program-wide services of the meter link, read at the edges in this one
// place: the program's link with its settings and its message box, the sender's
// timings from the communication settings and the modem state, the modem's and
// the lookup's views of the program's link, the modem settings and call state,
// and the lookup server of section DNS. Everything else in the link takes these
// through its arguments.
#include "comms/lookup.h"
#include "comms/meter_link.h"
#include "comms/modem.h"
#include "comms/sender.h"
#include "core/program_state.h"
#include "platform/dialogs.h"

namespace quelvo::comms {
namespace {

constexpr int kUnidadEsperaTcp = 864;  // ms: one hundred-thousandth of a day

AjustesEnlace AjustesEnlacePrograma()
{
    const auto& p = core::programa();
    AjustesEnlace a;
    a.dtr = p.Configuracion.ASDUDTR == 1;
    a.rts = p.Configuracion.ASDURTS == 1;
    a.esperaConexion = p.Configuracion.TCP0 * kUnidadEsperaTcp;
    a.ficheroPuertos = p.FicheroIni;
    return a;
}

// A run-time error of a connection, shown in a box titled with the program's name.
void AvisoPrograma(const QString& descripcion)
{
    platform::showMessage(platform::BoxIcon::None, core::programa().TituloPrograma.trimmed(), descripcion);
}

}  // namespace

Enlace& enlace()
{
    // Lives until the program ends. Once its end is asked (Saliendo: the main
    // window closed, or a request to end from outside), an exchange still under
    // way in a window is abandoned and nothing more goes to a meter.
    static Enlace* instancia = [] {
        auto* e = new Enlace(AjustesEnlacePrograma, AvisoPrograma);
        e->FijarFinPedido([] { return core::programa().Saliendo == 1; });
        return e;
    }();
    return *instancia;
}

void CerrarEnlacePrograma()
{
    Enlace& e = enlace();
    e.CerrarSerie();
    e.CerrarSocket();
}

TiemposEnlace TiemposPorConexion(core::TipoConexion tipo)
{
    const auto& p = core::programa();
    return TiemposPorConexion(tipo, p.Configuracion, p.ModemConectado);
}

EnlaceModem& EnlaceModemSerie()
{
    static const std::unique_ptr<EnlaceModem> serie = EnlaceModemDe(enlace());
    return *serie;
}

AjustesModem AjustesModemPrograma()
{
    const auto& c = core::programa().Configuracion;
    AjustesModem a;
    a.reset = c.MODEMRESET;
    a.colgar = c.MODEMCOLGAR;
    a.config1 = c.MODEMCONFIG1;
    a.config2 = c.MODEMCONFIG2;
    a.marcacion = c.MODEMMARCACION;
    a.tiempo = c.MODEMTIEMPO;
    return a;
}

EstadoModem EstadoModemPrograma()
{
    auto& p = core::programa();
    return {p.ModemConectado, p.CancelarModem};
}

EnlaceDns& EnlaceDnsPrograma()
{
    static const std::unique_ptr<EnlaceDns> dns = EnlaceDnsDe(enlace());
    return *dns;
}

int SolicitarDatosDnsZelmo(QString& ip, int& puerto, QString& respuesta)
{
    const auto& c = core::programa().Configuracion;
    return SolicitarDatosDnsZelmo(EnlaceDnsPrograma(), c.DNSDIR.trimmed(), c.DNSPORT, ip, puerto, respuesta);
}

}  // namespace quelvo::comms
