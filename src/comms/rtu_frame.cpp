#include "comms/rtu_frame.h"

#include "comms/crc16.h"
#include "comms/modbus_codec.h"
#include "core/answer_bytes.h"

namespace quelvo::comms {

using core::ByteEn;

bool DireccionValida(int eq) { return eq >= kDireccionMinima && eq <= kDireccionMaxima; }

bool FuncionValida(int ord) { return ord >= 1 && ord <= 127; }

QByteArray TramaRTU(int eq, int ord, const QByteArray& datos)
{
    if (!DireccionValida(eq))
        throw ErrorCodec("Modbus address " + std::to_string(eq) + " outside 1..247");
    if (!FuncionValida(ord))
        throw ErrorCodec("Modbus function " + std::to_string(ord) + " outside 1..127");
    if (datos.size() > 252)
        throw ErrorCodec("request data longer than an RTU frame holds");
    QByteArray trama;
    trama.append(static_cast<char>(eq));
    trama.append(static_cast<char>(ord));
    trama.append(datos);
    return AnadirCRC(trama);
}

namespace {

// A write answer: the echo of the request's first 6 bytes and their CRC.
void ComprobarEcoRTU(const QByteArray& enviada, const QByteArray& recibido, ComprobacionRespuesta& r)
{
    if (recibido.size() < 8)
        return;
    if (recibido.left(6) != enviada.left(6)) {
        r.veredicto = Veredicto::EcoErroneo;
        return;
    }
    r.veredicto = recibido.mid(6, 2) == CalcularCRC(recibido.left(6)) ? Veredicto::Valida : Veredicto::CrcErroneo;
}

// Any other answer: byte count n, n data bytes and the CRC.
void ComprobarDatosRTU(const QByteArray& enviada, const QByteArray& recibido, ComprobacionRespuesta& r)
{
    const int n = ByteEn(recibido, 2);
    if (ByteEn(enviada, 1) == kFuncionLectura) {
        // The byte count must be what was asked: a meter that answers fewer
        // or more registers would make the decoders read the wrong values.
        const int pedidos = RegistrosPedidos(enviada.mid(2, enviada.size() - 4));
        if (pedidos >= 0 && n != 2 * pedidos) {
            r.veredicto = Veredicto::Invalida;
            return;
        }
    }
    if (recibido.size() < n + 5)
        return;
    if (recibido.mid(n + 3, 2) == CalcularCRC(recibido.left(n + 3))) {
        r.veredicto = Veredicto::Valida;
        r.datos = recibido.mid(3, n);
    } else {
        r.veredicto = Veredicto::CrcErroneo;
    }
}

// An exception answer: exactly 5 bytes, the function + 128, the code and the CRC.
void ComprobarExcepcionRTU(const QByteArray& enviada, const QByteArray& recibido, ComprobacionRespuesta& r)
{
    const bool excepcion = ByteEn(recibido, 0) == ByteEn(enviada, 0) &&
                           ByteEn(recibido, 1) == (ByteEn(enviada, 1) | 0x80) && recibido.size() == 5;
    if (!excepcion) {
        r.veredicto = Veredicto::Invalida;
        return;
    }
    if (recibido.mid(3, 2) != CalcularCRC(recibido.left(3))) {
        r.veredicto = Veredicto::CrcErroneo;
        return;
    }
    r.veredicto = Veredicto::Excepcion;
    r.excepcion = ByteEn(recibido, 2);
}

}  // namespace

ComprobacionRespuesta ComprobarRespuestaRTU(const QByteArray& enviada, const QByteArray& recibido)
{
    ComprobacionRespuesta r;
    if (enviada.size() < 4 || recibido.size() < 5)
        return r;
    if (ByteEn(recibido, 0) != ByteEn(enviada, 0) || ByteEn(recibido, 1) != ByteEn(enviada, 1)) {
        ComprobarExcepcionRTU(enviada, recibido, r);
        return r;
    }
    r.comenzada = true;
    if (ByteEn(enviada, 1) == kFuncionEscritura)
        ComprobarEcoRTU(enviada, recibido, r);
    else
        ComprobarDatosRTU(enviada, recibido, r);
    return r;
}

}  // namespace quelvo::comms
