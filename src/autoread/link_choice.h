#pragma once
// Whether the link left open by the previous meter serves the next one, or must
// be closed (hanging up a modem call) and opened afresh. One rule above all: a
// link is kept only for the same connection kind and the same target, so one
// meter's answers can never be taken for another's. TCP (RTU framing) and the
// gateway share a socket when host and port are the same; serial and modem
// meters on the same port never share it; an IMEI meter's address is looked up
// each time, so its link is always opened afresh.
#include "core/meter_kinds.h"

#include <QString>

namespace quelvo::autoread {

// Where one meter is reached.
struct DestinoMedidor {
    core::TipoConexion tipo = core::TipoConexion::Ninguna;
    int puerto = 0;      // COM number, or TCP port
    QString config;      // serial settings text
    QString ip;          // host (trimmed)
    QString telefono;    // phone number (trimmed)
};

// What is open now, and for whom.
struct EnlaceActual {
    // The meter the open link was set up for; kind Ninguna before the first one.
    DestinoMedidor medidor;
    bool serieAbierta = false;
    int puertoSerie = 0;
    QString configSerie;
    bool socketAbierto = false;   // any state but closed
    bool socketConectado = false;
    QString ipRemota;
    int puertoRemoto = 0;
    bool modemConectado = false;  // a data call is up
};

struct DecisionEnlace {
    bool mantener = false;    // the open link serves: send at once
    bool colgar = false;      // hang up the call first
    bool cerrarSerie = false;
    bool cerrarSocket = false;
};

DecisionEnlace DecidirEnlace(const EnlaceActual& actual, const DestinoMedidor& pedido);

}  // namespace quelvo::autoread
