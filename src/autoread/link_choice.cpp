/*
 * Decides from what is open now and the next meter's target whether the open link is kept, or
 * which parts of it must be closed. DecidirEnlace sends a first meter, any change of kind and any
 * IMEI meter to CerrarTodo. Otherwise it compares the target for each kind: the same port and
 * serial settings for serial; those plus an up call to the same phone for a modem; a connected
 * socket to the same host and port for TCP or the gateway.
 */
#include "autoread/link_choice.h"

namespace quelvo::autoread {
namespace {

using core::TipoConexion;

// TCP and the gateway reach their meter through the same kind of socket.
bool MismoTipo(TipoConexion a, TipoConexion b)
{
    const auto red = [](TipoConexion t) { return t == TipoConexion::Tcp || t == TipoConexion::Pasarela; };
    return a == b || (red(a) && red(b));
}

bool MismaSerie(const EnlaceActual& a, const DestinoMedidor& p)
{
    // Settings compare ignoring case, so "9600,n,8,1" and "9600,N,8,1" name the same port setup.
    return a.serieAbierta && a.puertoSerie == p.puerto && a.configSerie.compare(p.config, Qt::CaseInsensitive) == 0;
}

// Everything that is open goes: the call, the port, the socket.
DecisionEnlace CerrarTodo(const EnlaceActual& a)
{
    DecisionEnlace d;
    // A hang-up is asked only when a modem call is up on an open port; an open port or socket is
    // closed whatever the kind.
    d.colgar = a.medidor.tipo == TipoConexion::Modem && a.serieAbierta && a.modemConectado;
    d.cerrarSerie = a.serieAbierta;
    d.cerrarSocket = a.socketAbierto;
    return d;
}

}  // namespace

DecisionEnlace DecidirEnlace(const EnlaceActual& a, const DestinoMedidor& p)
{
    const TipoConexion abierto = a.medidor.tipo;
    if (abierto == TipoConexion::Ninguna || !MismoTipo(abierto, p.tipo) || p.tipo == TipoConexion::Imei)
        return CerrarTodo(a);

    DecisionEnlace mantener;
    mantener.mantener = true;
    switch (abierto) {
    case TipoConexion::Serie:
        return MismaSerie(a, p) ? mantener : CerrarTodo(a);
    case TipoConexion::Modem:
        return MismaSerie(a, p) && a.modemConectado && a.medidor.telefono == p.telefono ? mantener : CerrarTodo(a);
    case TipoConexion::Tcp:
    case TipoConexion::Pasarela:
        return a.socketConectado && a.ipRemota == p.ip && a.puertoRemoto == p.puerto ? mantener : CerrarTodo(a);
    case TipoConexion::Ninguna:
    case TipoConexion::Imei: break;
    }
    return CerrarTodo(a);
}

}  // namespace quelvo::autoread
