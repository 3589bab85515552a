#include "comms/exchange.h"

#include "comms/modbus_codec.h"
#include "comms/tcp_frame.h"

#include <algorithm>
#include <exception>

namespace quelvo::comms {
namespace {

bool Interrumpida(const TransporteEnvio& t)
{
    return t.interrupcion && t.interrupcion() != Interrupcion::Ninguna;
}

QByteArray Trama(const PeticionEnvio& p, int idTransaccion)
{
    return p.entramado == Entramado::ModbusTcp ? TramaTCP(idTransaccion, p.eq, p.ord, p.datos)
                                               : TramaRTU(p.eq, p.ord, p.datos);
}

// What one try gave.
struct Intento {
    Causa causa = Causa::Ninguna;
    int excepcion = 0;
    QString razon;
    QByteArray datos;
};

// What a try that the link interrupted gave.
Intento Interrumpido(const TransporteEnvio& t, Interrupcion i)
{
    Intento r;
    r.causa = i == Interrupcion::PuertoPerdido ? Causa::PuertoPerdido : Causa::Cancelada;
    if (r.causa == Causa::PuertoPerdido && t.razonPerdida)
        r.razon = t.razonPerdida();
    return r;
}

// Sends the frame and waits for its answer. The check made by the wait's last
// look at the bytes is kept; it is made again only when the bytes differ from
// what that look saw (they only grow during a try: the same size is the same
// bytes).
Intento EnviarYEsperar(const PeticionEnvio& p, const TransporteEnvio& t, const QByteArray& trama)
{
    Intento r;
    const bool enviada = t.enviar(trama);
    if (!enviada && p.entramado == Entramado::ModbusTcp) {
        r.causa = Causa::EnlaceNoListo;
        return r;
    }
    const auto comprobar = p.entramado == Entramado::ModbusTcp ? ComprobarRespuestaTCP : ComprobarRespuestaRTU;
    ComprobacionRespuesta c;
    qsizetype visto = -1;
    const QByteArray recibido = t.esperar([&](const QByteArray& b) {
        c = comprobar(trama, b);
        visto = b.size();
        return c.veredicto != Veredicto::Incompleta || Interrumpida(t);
    });
    if (t.interrupcion) {
        if (const Interrupcion i = t.interrupcion(); i != Interrupcion::Ninguna)
            return Interrumpido(t, i);
    }
    if (visto != recibido.size())
        c = comprobar(trama, recibido);
    r.causa = CausaDeComprobacion(c, recibido.size());
    r.excepcion = c.excepcion;
    r.datos = c.datos;
    return r;
}

// Whether a try with this cause ends the call.
bool Final(Causa causa)
{
    switch (causa) {
    case Causa::Ninguna:
    case Causa::Excepcion:
    case Causa::PuertoNoAbierto:
    case Causa::PuertoPerdido:
    case Causa::Cancelada:
    case Causa::PeticionRechazada:
    case Causa::ErrorEjecucion:
        return true;
    default:
        return false;
    }
}

// The result code after a try: 0 on success, 2 after a busy answer, 100 when the
// link did not open, 1 when the port was lost; anything else keeps it.
int Codigo(Causa causa, int codigo)
{
    switch (causa) {
    case Causa::Ninguna: return kResultadoExito;
    case Causa::Ocupado: return kResultadoOcupado;
    case Causa::PuertoNoAbierto: return kResultadoSinPuerto;
    case Causa::PuertoPerdido: return kResultadoFallo;
    default: return codigo;
    }
}

// Books a try into the result: code, data, cause and the call's text.
void Anotar(ResultadoEnvio& r, const Intento& i, int ord, const TextosEnvio& textos)
{
    r.causa = i.causa;
    r.excepcion = i.excepcion;
    r.razon = i.razon;
    r.codigo = Codigo(i.causa, r.codigo);
    if (i.causa == Causa::Ninguna)
        r.DatosRecib = i.datos;
    if (const std::optional<QString> texto = TextoCausa(i.causa, i.excepcion, i.razon, ord, textos))
        r.TxtRespuesta = *texto;
}

// One try: open, drop what waits, start, frame, send and wait, end.
Intento UnIntento(const PeticionEnvio& p, const TiemposEnlace& tiempos, const TransporteEnvio& t)
{
    // A call stopped from outside opens nothing and sends nothing. (A lost port is
    // looked at only once the link is open again: the opening opens it afresh.)
    if (t.interrupcion && t.interrupcion() == Interrupcion::Cancelada)
        return Interrumpido(t, Interrupcion::Cancelada);
    Intento r;
    if (t.abrir) {
        const Apertura a = t.abrir();
        if (!a.abierta) {
            r.causa = Causa::PuertoNoAbierto;
            r.razon = a.razon;
            return r;
        }
    }
    if (t.descartar)
        t.descartar();
    t.comenzar(tiempos.espera);
    if (t.interrupcion) {
        if (const Interrupcion i = t.interrupcion(); i != Interrupcion::Ninguna) {
            t.terminar();
            return Interrumpido(t, i);
        }
    }
    const int id = p.entramado == Entramado::ModbusTcp && p.siguienteId ? p.siguienteId() : 0;
    r = EnviarYEsperar(p, t, Trama(p, id));
    t.terminar();
    return r;
}

}  // namespace

std::optional<QString> TextoCausa(Causa causa, int excepcion, const QString& razon, int ord, const TextosEnvio& textos)
{
    switch (causa) {
    case Causa::Ninguna: return textos.exito;
    case Causa::Silencio: return textos.silencio;
    case Causa::Basura: return textos.basura;
    case Causa::Cortada: return textos.cortada;
    case Causa::CrcErroneo: return textos.crc;
    case Causa::EcoErroneo: return textos.eco;
    case Causa::ConteoErroneo: return textos.conteo;
    case Causa::Invalida: return textos.invalida;
    case Causa::OtraTransaccion: return textos.otraTransaccion;
    case Causa::EnlaceNoListo: return textos.noListo;
    case Causa::Ocupado:
    case Causa::Excepcion: {
        if (const auto it = textos.excepciones.find(excepcion); it != textos.excepciones.end())
            return it->second;
        const QString& separador = ord == kFuncionEscritura ? textos.separadorEscritura : textos.separador;
        return textos.excepcionOtra + separador + QString::number(excepcion);
    }
    case Causa::PuertoNoAbierto:
        // The device and the reason follow, when the transport told them.
        return razon.isEmpty() ? textos.sinPuerto : textos.sinPuerto + QStringLiteral(" (") + razon + QLatin1Char(')');
    case Causa::PuertoPerdido: return textos.puertoPerdido;
    case Causa::Cancelada: return textos.cancelada;
    case Causa::PeticionRechazada:
    case Causa::ErrorEjecucion: return textos.error + razon;
    }
    return std::nullopt;
}

Causa CausaDeComprobacion(const ComprobacionRespuesta& c, qsizetype recibidos)
{
    switch (c.veredicto) {
    case Veredicto::Valida: return Causa::Ninguna;
    case Veredicto::Excepcion: return c.excepcion == kExcepcionOcupado ? Causa::Ocupado : Causa::Excepcion;
    case Veredicto::CrcErroneo: return Causa::CrcErroneo;
    case Veredicto::EcoErroneo: return Causa::EcoErroneo;
    case Veredicto::Invalida: return c.comenzada ? Causa::ConteoErroneo : Causa::Invalida;
    case Veredicto::OtraTransaccion: return Causa::OtraTransaccion;
    case Veredicto::Incompleta: break;
    }
    // The time-out came first.
    if (recibidos == 0)
        return Causa::Silencio;
    if (c.ajena)
        return Causa::OtraTransaccion;
    return c.comenzada ? Causa::Cortada : Causa::Basura;
}

TramaTrazable TramaConValoresOcultos(const QByteArray& trama, Entramado entramado)
{
    // Function code, then start register, register count and byte count.
    const int funcion = entramado == Entramado::Rtu ? 1 : 7;
    const int valores = funcion + 6;
    if (trama.size() <= valores || static_cast<quint8>(trama.at(funcion)) != kFuncionEscritura)
        return {trama, false};
    // Everything from the values on: an RTU frame's CRC would give the values
    // back at once, so it goes with them.
    return {trama.left(valores), true};
}

ResultadoEnvio EnviarConIntentos(const PeticionEnvio& peticion, const TiemposEnlace& tiempos,
                                 const TransporteEnvio& transporte, const TextosEnvio& textos)
{
    ResultadoEnvio r;
    try {
        // Refuses what does not fit the frame before anything is opened.
        Trama(peticion, 1);
        for (int n = 1; n <= tiempos.intentos; ++n) {
            const Intento intento = UnIntento(peticion, tiempos, transporte);
            r.intentos = n;
            Anotar(r, intento, peticion.ord, textos);
            if (Final(intento.causa))
                break;
            if (n < tiempos.intentos) {
                transporte.pausa(tiempos.pausa);
                if (Interrumpida(transporte)) {
                    Anotar(r, Interrumpido(transporte, transporte.interrupcion()), peticion.ord, textos);
                    break;
                }
            }
        }
    } catch (const ErrorCodec& e) {
        Intento i;
        i.causa = Causa::PeticionRechazada;
        i.razon = QString::fromLocal8Bit(e.what());
        Anotar(r, i, peticion.ord, textos);
    } catch (const std::exception& e) {
        Intento i;
        i.causa = Causa::ErrorEjecucion;
        i.razon = QString::fromLocal8Bit(e.what());
        Anotar(r, i, peticion.ord, textos);
    }
    if (transporte.finalizar)
        transporte.finalizar();
    return r;
}

}  // namespace quelvo::comms
