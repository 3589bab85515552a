/*
 * Sends one Modbus request over a link by wrapping the link's opening, writing, waiting, trace and
 * end-of-try steps into a TransporteEnvio and handing it, with a request, timings and texts, to
 * EnviarConIntentos, which drives the tries. The framing follows the connection kind: only a
 * gateway gets Modbus TCP framing, every other kind RTU. Timings come from the communication
 * settings by kind and modem state, clamped before use. Enviar is the program-wide form over the
 * program's link.
 */
#include "comms/sender.h"

#include "comms/meter_link.h"
#include "comms/tcp_frame.h"
#include "comms/trace_window.h"
#include "core/language.h"
#include "core/settings.h"
#include "platform/clock.h"

#include <algorithm>

namespace quelvo::comms {
namespace {

using core::TextoIdioma;

// The link's side of an exchange: opening, bytes, answer timer and trace.
TransporteEnvio TransporteDe(Enlace& enlace, const DestinoEnvio& destino, Entramado entramado)
{
    const bool red = core::ConexionPorRed(destino.tipo);
    TransporteEnvio t;
    // The lambdas hold the link by reference, so the transport is usable only while that link
    // lives; the destination is copied, so it does not depend on the caller's object, which Enviar
    // builds as a temporary.
    t.abrir = [&enlace, destino, red] {
        const bool ok = red ? enlace.ABRE_PUERTO_IP(destino.ip, destino.puerto, true)
                            : enlace.ABRE_PUERTO_Serie(destino.puerto, destino.ConfigPuerto);
        return Apertura{ok, ok ? QString() : enlace.DetalleApertura()};
    };
    t.descartar = [&enlace, red] { enlace.DescartarPendientes(red); };
    t.comenzar = [&enlace](int ms) { enlace.ComenzarIntento(ms); };
    t.enviar = [&enlace, red, entramado](const QByteArray& trama) {
        // A port or socket that is not open makes the send fail at once, with nothing traced or
        // written.
        if (!(red ? enlace.SocketConectado() : enlace.SerieAbierta()))
            return false;
        // Only the traced copy is masked when the link hides values; the frame written below is
        // always the real one.
        const TramaTrazable t = enlace.ValoresOcultos() ? TramaConValoresOcultos(trama, entramado)
                                                        : TramaTrazable{trama, false};
        enlace.Traza(t.bytes, kTrazaEnviado, t.oculta ? kTrazaBytesOcultos : kTrazaBytes);
        if (red)
            enlace.EscribirSocket(trama);
        else
            enlace.EscribirSerie(trama);
        return true;
    };
    t.esperar = [&enlace](const std::function<bool(const QByteArray&)>& decidido) {
        enlace.Esperar(decidido);
        // The caller's predicate decides when the wait may end; the link's receive buffer is what
        // gets judged.
        return enlace.BufferRecepcion();
    };
    // The program's end abandons the exchange under way (its wait ends at once)
    // and every later one: no further try, no opening, nothing sent.
    t.interrupcion = [&enlace, red] {
        if (enlace.FinPedido())
            return Interrupcion::Cancelada;
        // A lost port is checked only for serial kinds, and the program's end takes precedence
        // over it.
        return !red && enlace.SeriePerdida() ? Interrupcion::PuertoPerdido : Interrupcion::Ninguna;
    };
    if (!red)
        t.razonPerdida = [&enlace] { return enlace.RazonPerdida(); };
    // Everything received in the try, possibly nothing, goes to the trace.
    t.terminar = [&enlace] { enlace.Traza(enlace.TerminarIntento(), kTrazaRecibido, kTrazaBytes); };
    t.pausa = [](int ms) { platform::pause(ms); };
    t.finalizar = [&enlace] { enlace.PararT_1(); };
    return t;
}

ResultadoEnvio EnviarEntramado(Enlace& enlace, const TiemposEnlace& tiempos, int eq, int ord,
                               const QByteArray& datos, const DestinoEnvio& destino, Entramado entramado)
{
    PeticionEnvio p;
    p.eq = eq;
    p.ord = ord;
    p.datos = datos;
    p.entramado = entramado;
    // One identifier for the whole program, advanced before every try.
    p.siguienteId = [&enlace] { return enlace.AvanzarIdTransaccion(); };
    return EnviarConIntentos(p, tiempos, TransporteDe(enlace, destino, entramado), TextosPrograma(entramado));
}

Entramado EntramadoDe(core::TipoConexion tipo)
{
    // TCP with RTU framing stays Rtu; only Pasarela switches framing.
    return tipo == core::TipoConexion::Pasarela ? Entramado::ModbusTcp : Entramado::Rtu;
}

}  // namespace

TiemposEnlace TiemposPorConexion(core::TipoConexion tipo, const core::ConfiguracionComunicaciones& c,
                                 bool modemConectado)
{
    TiemposEnlace t;
    if (core::ConexionPorRed(tipo))
        t = {c.TCP1, c.TCP2, c.TCP3};
    else if (modemConectado)
        t = {c.MODEMASDU0, c.MODEMASDU1, c.MODEMASDU2};
    else
        t = {c.ASDU0, c.ASDU1, c.ASDU2};
    // The clamps keep at least one try, a wait of at least 1 ms and no negative pause: settings of
    // 0 tries, 0 ms and -5 ms become 1, 1 and 0.
    t.intentos = std::max(1, t.intentos);
    t.espera = std::max(1, t.espera);
    t.pausa = std::max(0, t.pausa);
    return t;
}

TextosEnvio TextosPrograma(Entramado entramado)
{
    const bool rtu = entramado == Entramado::Rtu;
    TextosEnvio t;
    t.exito = kTextoEnviandoDatos;
    t.silencio = TextoIdioma(385);
    t.basura = TextoIdioma(384);
    // A gateway retries a truncated answer, another transaction and a connection
    // that was down without a text of their own.
    t.cortada = rtu ? TextoIdioma(378) : kTextoEnviandoDatos;
    t.crc = TextoIdioma(376);
    t.eco = TextoIdioma(377);
    t.conteo = TextoIdioma(384);
    t.invalida = TextoIdioma(384);
    t.otraTransaccion = kTextoEnviandoDatos;
    t.noListo = kTextoEnviandoDatos;
    t.excepciones = {{kExcepcionFuncion, TextoIdioma(379)},
                     {kExcepcionDireccion, TextoIdioma(380)},
                     {kExcepcionDato, TextoIdioma(381)},
                     {kExcepcionOcupado, TextoIdioma(382)}};
    t.excepcionOtra = TextoIdioma(383);
    t.separador = QStringLiteral(" ");
    // The write separator differs by framing: "= " for RTU, a plain space for a gateway.
    t.separadorEscritura = rtu ? QStringLiteral("= ") : QStringLiteral(" ");
    t.sinPuerto = TextoIdioma(386);
    t.puertoPerdido = TextoIdioma(585);
    t.error = TextoIdioma(387) + QLatin1Char(' ');
    return t;
}

ResultadoEnvio EnviarPor(Enlace& enlace, const TiemposEnlace& tiempos, int eq, int ord, const QByteArray& datos,
                         const DestinoEnvio& destino)
{
    return EnviarEntramado(enlace, tiempos, eq, ord, datos, destino, EntramadoDe(destino.tipo));
}

// ---- Program-wide ------------------------------------------------------------------

ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                      core::TipoConexion tipo, const QString& ip)
{
    // The one-argument TiemposPorConexion is called on every request, so changed settings or modem
    // state apply from the next request on.
    return EnviarPor(enlace(), TiemposPorConexion(tipo), eq, ord, datos, {tipo, puerto, ConfigPuerto, ip});
}

}  // namespace quelvo::comms
