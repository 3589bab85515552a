// Keeping or replacing the open link between two meters: kept only for the same
// kind and the same target; serial and modem meters never share a port.
#include "autoread/link_choice.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::autoread;
using core::TipoConexion;

namespace {

// Default serial settings shared by the serial and modem helpers.
const QString k9600 = QStringLiteral("9600,N,8,1");

// Fields are filled in order: kind, port, serial settings, address, phone. Serial targets leave
// the address and phone empty.
DestinoMedidor Serie(int puerto, const QString& config = k9600)
{
    return {TipoConexion::Serie, puerto, config, {}, {}};
}
// A modem target uses the same port settings as serial and adds the number to dial.
DestinoMedidor Modem(int puerto, const QString& telefono)
{
    return {TipoConexion::Modem, puerto, k9600, {}, telefono};
}
// Network targets carry an address and a port but no serial settings.
DestinoMedidor Red(TipoConexion tipo, const QString& ip, int puerto)
{
    return {tipo, puerto, {}, ip, {}};
}

// The state left by a link to the given meter: the serial port is open with that meter's port and
// settings. conectado marks a modem call that is still up.
EnlaceActual SerieAbierta(const DestinoMedidor& medidor, bool conectado = false)
{
    EnlaceActual a;
    a.medidor = medidor;
    a.serieAbierta = true;
    a.puertoSerie = medidor.puerto;
    a.configSerie = medidor.config;
    a.modemConectado = conectado;
    return a;
}

// The state left by a network link: the socket is both open and connected to the meter's address
// and port.
EnlaceActual SocketAbierto(const DestinoMedidor& medidor)
{
    EnlaceActual a;
    a.medidor = medidor;
    a.socketAbierto = a.socketConectado = true;
    a.ipRemota = medidor.ip;
    a.puertoRemoto = medidor.puerto;
    return a;
}

}  // namespace

TEST(DecidirEnlace, KeepsOnlyTheSameKindAndTarget)
{
    const DestinoMedidor tcpA = Red(TipoConexion::Tcp, QStringLiteral("127.0.0.1"), 5020);
    EnlaceActual nada;
    // The port and socket are flagged open, but no previous meter is recorded. Nothing can be
    // kept, so both are closed.
    EnlaceActual puertoDeOtraVentana;
    puertoDeOtraVentana.serieAbierta = true;
    puertoDeOtraVentana.puertoSerie = 7;
    puertoDeOtraVentana.configSerie = k9600;
    puertoDeOtraVentana.socketAbierto = true;
    EnlaceActual socketCaido = SocketAbierto(tcpA);
    // The socket is still open, but its connection has dropped.
    socketCaido.socketConectado = false;

    // Rules traced by the table: a serial link is kept for the same port and the same settings,
    // compared without case. A modem link is kept only for the same number with the call still up.
    // Leaving a modem whose call is up hangs up first. TCP and gateway links share a socket for
    // the same host and port. An IMEI target is never kept.
    const struct {
        const char* caso;
        EnlaceActual actual;
        DestinoMedidor pedido;
        DecisionEnlace esperado;  // mantener, colgar, cerrarSerie, cerrarSocket
    } casos[] = {
        {"first meter, nothing open", nada, Serie(7), {false, false, false, false}},
        {"first meter, a port left open by another window", puertoDeOtraVentana, Serie(7), {false, false, true, true}},
        {"serial, same port and settings (case aside)", SerieAbierta(Serie(7, QStringLiteral("9600,n,8,1"))), Serie(7),
         {true, false, false, false}},
        {"serial, other port", SerieAbierta(Serie(7)), Serie(8), {false, false, true, false}},
        {"serial, other settings", SerieAbierta(Serie(7)), Serie(7, QStringLiteral("19200,N,8,1")),
         {false, false, true, false}},
        {"serial then modem on the same port", SerieAbierta(Serie(7)), Modem(7, QStringLiteral("555")),
         {false, false, true, false}},
        {"modem then serial on the same port: hung up first", SerieAbierta(Modem(7, QStringLiteral("555")), true),
         Serie(7), {false, true, true, false}},
        {"modem, same number with the call up", SerieAbierta(Modem(7, QStringLiteral("555")), true),
         Modem(7, QStringLiteral("555")), {true, false, false, false}},
        {"modem, same number but no call up: dialled again", SerieAbierta(Modem(7, QStringLiteral("555"))),
         Modem(7, QStringLiteral("555")), {false, false, true, false}},
        {"modem, other number", SerieAbierta(Modem(7, QStringLiteral("555")), true), Modem(7, QStringLiteral("556")),
         {false, true, true, false}},
        {"TCP, same host and port", SocketAbierto(tcpA), tcpA, {true, false, false, false}},
        {"TCP, other host", SocketAbierto(tcpA), Red(TipoConexion::Tcp, QStringLiteral("127.0.0.2"), 5020),
         {false, false, false, true}},
        {"TCP, other port", SocketAbierto(tcpA), Red(TipoConexion::Tcp, QStringLiteral("127.0.0.1"), 5021),
         {false, false, false, true}},
        {"gateway after TCP on the same host and port", SocketAbierto(tcpA),
         Red(TipoConexion::Pasarela, QStringLiteral("127.0.0.1"), 5020), {true, false, false, false}},
        {"TCP, the connection dropped meanwhile", socketCaido, tcpA, {false, false, false, true}},
        {"TCP then serial", SocketAbierto(tcpA), Serie(7), {false, false, false, true}},
        {"an IMEI meter is always looked up afresh", SocketAbierto(Red(TipoConexion::Imei, QStringLiteral("1.2.3.4"), 80)),
         Red(TipoConexion::Imei, QStringLiteral("1.2.3.4"), 80), {false, false, false, true}},
    };
    // Each case runs under its own trace, so a failure names the case that broke.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // All four flags are compared separately, so a wrong close or hang-up is caught even when
        // mantener is right.
        const DecisionEnlace d = DecidirEnlace(c.actual, c.pedido);
        EXPECT_EQ(d.mantener, c.esperado.mantener);
        EXPECT_EQ(d.colgar, c.esperado.colgar);
        EXPECT_EQ(d.cerrarSerie, c.esperado.cerrarSerie);
        EXPECT_EQ(d.cerrarSocket, c.esperado.cerrarSocket);
    }
}
