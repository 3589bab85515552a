// The exchange core over a scripted transport: a request (RTU or Modbus TCP
// framing, perhaps an address or function that does not fit), then per try an
// answer that arrives in pieces. An answer is raw bytes, or raw bytes behind the
// header of the frame sent, or a body framed around the frame sent (RTU: header
// and CRC by the reference; TCP: the frame's transaction header with the body's
// length), so the fuzzer reaches every verdict.
// Asserts: each try stops at the first arrival after which the answer check
// decides, and is judged by what had arrived then; the call ends at the first
// final cause, makes no more tries than asked, gives the data only on success
// and the result code the causes make (0 success, 2 after a busy answer, 1
// otherwise); a request that does not fit is refused before anything is sent.
#include "comms/exchange.h"
#include "comms/modbus_codec.h"
#include "comms/tcp_frame.h"
#include "support/reference_frames.h"
#include "support/fuzz_input.h"

#include <vector>

using namespace quelvo::comms;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

struct Llegada {
    int modo = 0;
    QByteArray bytes;
    std::vector<qsizetype> trozos;  // sizes of the arrivals
};

QByteArray Respuesta(const Llegada& l, const QByteArray& trama, Entramado e)
{
    switch (l.modo) {
    case 1:
        return (e == Entramado::Rtu ? trama.left(2) : trama.left(8)) + l.bytes;
    case 2:
        if (e == Entramado::Rtu)
            return quelvo::test::ConCrc(trama.left(2) + l.bytes);
        return trama.left(4) + EnteroABytes(2 + l.bytes.size()) + trama.mid(6, 2) + l.bytes;
    default:
        return l.bytes;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    PeticionEnvio p;
    p.entramado = in.flag() ? Entramado::ModbusTcp : Entramado::Rtu;
    const bool fuera = in.byte() == 0xFF;  // now and then an address or function that does not fit
    p.eq = fuera ? static_cast<int>(in.entre(-300, 300)) : static_cast<int>(in.entre(1, 247));
    p.ord = fuera ? static_cast<int>(in.entre(-10, 300)) : (in.flag() ? kFuncionLectura : kFuncionEscritura);
    p.datos = p.ord == kFuncionEscritura ? DatosEscritura(in.u16(), in.trozo(16))
                                         : DatosLectura(in.u16(), static_cast<int>(in.entre(0, 125)));
    int id = in.u16();
    p.siguienteId = [&id] { return id = SiguienteIdTransaccion(id); };
    TiemposEnlace tiempos;
    tiempos.intentos = static_cast<int>(in.entre(1, 4));

    std::vector<Llegada> guion(static_cast<size_t>(tiempos.intentos));
    for (Llegada& l : guion) {
        l.modo = in.byte() % 3;
        l.bytes = in.trozo(270);
        for (qsizetype resto = Respuesta(l, QByteArray(12, '\0'), p.entramado).size(); resto > 0;) {
            const qsizetype t = qMin<qsizetype>(resto, in.entre(1, 16));
            l.trozos.push_back(t);
            resto -= t;
        }
    }

    // What the transport saw and what each try should give.
    int intento = 0;
    std::vector<Causa> esperadas;
    std::vector<QByteArray> datosEsperados;
    QByteArray enviada;
    TransporteEnvio t;
    t.comenzar = [](int) {};
    t.enviar = [&](const QByteArray& trama) {
        enviada = trama;
        return true;
    };
    t.esperar = [&](const std::function<bool(const QByteArray&)>& decidido) {
        FUZZ_CHECK(intento < tiempos.intentos, QStringLiteral("more tries than asked"));
        const Llegada& l = guion[static_cast<size_t>(intento++)];
        const QByteArray respuesta = Respuesta(l, enviada, p.entramado);
        const auto comprobar = p.entramado == Entramado::ModbusTcp ? ComprobarRespuestaTCP : ComprobarRespuestaRTU;
        QByteArray recibido;
        ComprobacionRespuesta c = comprobar(enviada, recibido);
        for (qsizetype trozo : l.trozos) {
            recibido += respuesta.mid(recibido.size(), trozo);
            c = comprobar(enviada, recibido);
            const bool decidida = decidido(recibido);
            FUZZ_CHECK(decidida == (c.veredicto != Veredicto::Incompleta),
                       Hex(enviada) + QStringLiteral(" <- ") + Hex(recibido));
            if (decidida)
                break;
        }
        esperadas.push_back(CausaDeComprobacion(c, recibido.size()));
        datosEsperados.push_back(c.veredicto == Veredicto::Valida ? c.datos : QByteArray());
        return recibido;
    };
    t.terminar = [] {};
    t.pausa = [](int) {};

    TextosEnvio textos;
    const ResultadoEnvio r = EnviarConIntentos(p, tiempos, t, textos);

    const QString que = Hex(enviada) + QStringLiteral(" causa %1 codigo %2 intentos %3")
                                          .arg(static_cast<int>(r.causa))
                                          .arg(r.codigo)
                                          .arg(r.intentos);
    if (fuera && (!DireccionValida(p.eq) || !FuncionValida(p.ord))) {
        FUZZ_CHECK(intento == 0 && enviada.isEmpty() && r.causa == Causa::PeticionRechazada, que);
        return 0;
    }
    FUZZ_CHECK(r.intentos == intento && !esperadas.empty(), que);
    int codigo = kResultadoFallo;
    for (size_t i = 0; i < esperadas.size(); ++i) {
        const Causa c = esperadas[i];
        const bool final = c == Causa::Ninguna || c == Causa::Excepcion;
        // Only the last try may end the call early.
        FUZZ_CHECK(final ? i + 1 == esperadas.size() : (i + 1 < esperadas.size() || i + 1 == guion.size()), que);
        if (c == Causa::Ninguna)
            codigo = kResultadoExito;
        else if (c == Causa::Ocupado)
            codigo = kResultadoOcupado;
    }
    FUZZ_CHECK(r.causa == esperadas.back(), que);
    FUZZ_CHECK(r.codigo == codigo, que);
    FUZZ_CHECK(r.exito() == (r.causa == Causa::Ninguna), que);
    FUZZ_CHECK(r.DatosRecib == datosEsperados.back(), que);
    return 0;
}
