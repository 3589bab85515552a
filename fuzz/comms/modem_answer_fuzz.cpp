// The modem answer matcher: what arrives after an AT command, judged against
// the usual answers or answers of the input's own.
// Asserts: the echo of the command (any part of it received) is never taken for
// an answer; what is left after the echo is judged success when it holds a
// success text, else refusal when it holds a refusal text, else no answer; an
// empty expected text matches nothing.
#include "comms/modem.h"
#include "support/fuzz_input.h"

using namespace quelvo::comms;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    OrdenModem orden = OrdenHabitual(in.trozo(40), 1500);
    if (in.flag()) {
        orden.respuesta1 = in.trozo(6);
        orden.respuesta2 = in.trozo(6);
        orden.mError1 = in.trozo(6);
        orden.mError2 = in.trozo(6);
    }
    const QByteArray recibido = in.resto();
    const QString que = Hex(orden.tr) + QStringLiteral(" <- ") + Hex(recibido);

    // Only the echo arrived so far: no answer yet.
    for (qsizetype k = 0; k <= orden.tr.size(); ++k)
        FUZZ_CHECK(ClasificarRespuesta(QuitarEco(orden.tr.left(k), orden.tr), orden) == kModemSinRespuesta,
                   que + QStringLiteral(" echo cut at %1").arg(k));

    const QByteArray respuesta = QuitarEco(recibido, orden.tr);
    FUZZ_CHECK(recibido.endsWith(respuesta) && orden.tr.startsWith(recibido.left(recibido.size() - respuesta.size())),
               que);
    const auto tiene = [&](const QByteArray& t) { return !t.isEmpty() && respuesta.contains(t); };
    const int esperado = tiene(orden.respuesta1) || tiene(orden.respuesta2) ? kModemExito
                         : tiene(orden.mError1) || tiene(orden.mError2)     ? kModemRechazo
                                                                            : kModemSinRespuesta;
    FUZZ_CHECK(ClasificarRespuesta(respuesta, orden) == esperado, que);

    // A dial command carries only dialling characters after its prefix.
    const QString telefono = QString::fromLatin1(orden.tr);
    if (TelefonoValido(telefono)) {
        const QByteArray comando = ComandoMarcacion(static_cast<int>(recibido.size() % 3), telefono);
        FUZZ_CHECK(!comando.left(comando.size() - 2).contains('\r') && !comando.left(comando.size() - 2).contains('\n') &&
                       !comando.contains(';'),
                   QString::fromLatin1(comando));
    }
    return 0;
}
