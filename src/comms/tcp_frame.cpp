/*
 * Builds Modbus TCP request frames and judges the bytes received against the frame that was sent.
 * TramaTCP checks the unit, the function and the size, then puts the transaction id, a zero
 * protocol field and a length before unit, function and data. ComprobarRespuestaTCP first lets
 * SaltarAjenas step over whole answers whose first four bytes differ from the request's. It then
 * checks the own answer's header length and passes its unit-function-data part to ComprobarParte.
 * All three fill one ComprobacionRespuesta in turn, and the default one is returned while the
 * answer is still short.
 */
#include "comms/tcp_frame.h"

#include "comms/modbus_codec.h"
#include "core/answer_bytes.h"

#include <cstring>

namespace quelvo::comms {

using core::ByteEn;

int SiguienteIdTransaccion(int actual)
{
    // The unsigned sum wraps instead of overflowing, and the mask keeps 16 bits. For example, 255
    // gives 256, which is above 255, so the result is 1; -1 gives 0, so also 1; 41 gives 42.
    const unsigned siguiente = (static_cast<unsigned>(actual) + 1u) & 0xFFFFu;
    return (siguiente > 255u || siguiente == 0u) ? 1 : static_cast<int>(siguiente);
}

QByteArray TramaTCP(int idTransaccion, int eq, int ord, const QByteArray& datos)
{
    if (!DireccionValida(eq))
        throw ErrorCodec("Modbus address " + std::to_string(eq) + " outside 1..247");
    if (!FuncionValida(ord))
        throw ErrorCodec("Modbus function " + std::to_string(ord) + " outside 1..127");
    // The length field counts unit, function and data, and the frame adds 6 header bytes, so datos
    // holds at most 252 bytes: 6 + 2 + 252 = 260.
    if (datos.size() + 2 > kMaximoTCP - 6)
        throw ErrorCodec("request data longer than a Modbus TCP frame holds");
    QByteArray unidad;
    unidad.append(static_cast<char>(eq));
    unidad.append(static_cast<char>(ord));
    unidad.append(datos);
    QByteArray trama = EnteroABytes(idTransaccion & 0xFFFF);
    // These two zero bytes are the protocol field. The length then counts unit, function and data,
    // for example 6 for four data bytes.
    trama.append('\0');
    trama.append('\0');
    trama.append(EnteroABytes(unidad.size()));
    trama.append(unidad);
    return trama;
}

namespace {

// Skips whole answers of other transactions at the start of `recibido`. Returns
// where the own answer begins, or -1 when the verdict is already in `r` (a
// foreign answer still arriving, or one that cannot be skipped).
qsizetype SaltarAjenas(const QByteArray& enviada, const QByteArray& recibido, ComprobacionRespuesta& r)
{
    qsizetype inicio = 0;
    // The first four bytes are the id and the protocol. For example, a foreign answer with length
    // 5 spans 11 bytes, so the scan resumes at offset 11.
    while (recibido.size() - inicio >= kCabeceraTCP &&
           std::memcmp(recibido.constData() + inicio, enviada.constData(), 4) != 0) {
        const int largo = core::PalabraEn(recibido, inicio + 4);
        // Without a plausible length, the end of that answer cannot be found.
        if (largo < 2 || largo > kMaximoTCP - 6) {
            r.veredicto = Veredicto::OtraTransaccion;
            return -1;
        }
        r.ajena = true;
        // The verdict stays at its default, with ajena set.
        if (recibido.size() - inicio < 6 + largo)
            return -1;  // the rest of it is still to come
        inicio += 6 + largo;
    }
    return inicio;
}

// Judges the whole part of an own answer (unit, function, data) against the request.
void ComprobarParte(const QByteArray& enviada, const QByteArray& parte, ComprobacionRespuesta& r)
{
    // Bytes 6 and 7 of the request are its unit and its function.
    const quint8 eq = ByteEn(enviada, 6);
    const quint8 ord = ByteEn(enviada, 7);
    if (ByteEn(parte, 0) != eq) {
        r.veredicto = Veredicto::OtraTransaccion;
        return;
    }
    const quint8 funcion = ByteEn(parte, 1);
    // An exception answer shorter than 3 bytes falls through to Invalida below.
    if (funcion == (ord | 0x80) && parte.size() >= 3) {
        r.veredicto = Veredicto::Excepcion;
        r.excepcion = ByteEn(parte, 2);
        return;
    }
    if (funcion != ord) {
        r.veredicto = Veredicto::Invalida;
        return;
    }
    if (ord == kFuncionEscritura) {
        // The echo is unit, function, start and count, 6 bytes, which must match request bytes
        // 8..11.
        r.veredicto = (parte.size() == 6 && parte.mid(2, 4) == enviada.mid(8, 4)) ? Veredicto::Valida
                                                                                 : Veredicto::EcoErroneo;
        return;
    }
    // The byte count must equal what follows it. For example, reading 2 registers gives a part of
    // 7 bytes with count 4 = 2 * 2.
    const bool cuentaLargo = parte.size() >= 3 && ByteEn(parte, 2) == parte.size() - 3;
    // Other functions get -1, which skips the register check.
    const int pedidos = ord == kFuncionLectura ? RegistrosPedidos(enviada.mid(8)) : -1;
    if (!cuentaLargo || (pedidos >= 0 && ByteEn(parte, 2) != 2 * pedidos)) {
        r.veredicto = Veredicto::Invalida;
        return;
    }
    r.veredicto = Veredicto::Valida;
    r.datos = parte.mid(3);
}

}  // namespace

ComprobacionRespuesta ComprobarRespuestaTCP(const QByteArray& enviada, const QByteArray& recibido)
{
    ComprobacionRespuesta r;
    // A request without unit and function cannot be judged, so the result stays undecided.
    if (enviada.size() < 8)
        return r;
    const qsizetype inicio = SaltarAjenas(enviada, recibido, r);
    if (inicio < 0)
        return r;
    if (recibido.size() - inicio < kCabeceraTCP) {
        // ajena survives only when nothing followed the skipped answers. A partial header of the
        // own answer clears it.
        r.ajena = r.ajena && recibido.size() == inicio;
        return r;
    }
    r.ajena = false;
    r.comenzada = true;
    const int largo = core::PalabraEn(recibido, inicio + 4);
    if (largo < 2 || largo > kMaximoTCP - 6) {
        r.veredicto = Veredicto::Invalida;
        return r;
    }
    // Only largo bytes after the header are passed on, so any later bytes are ignored.
    if (recibido.size() - inicio < 6 + largo)
        return r;
    ComprobarParte(enviada, recibido.mid(inicio + 6, largo), r);
    return r;
}

}  // namespace quelvo::comms
