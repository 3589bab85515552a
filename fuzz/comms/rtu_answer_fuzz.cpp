// RTU answer check: a request of function 4, 16 or another, then either raw
// answer bytes or a well-formed answer built from the input (read, echo or
// exception, CRC by the reference), perhaps with one byte changed. Every prefix
// is judged as a sender judges the bytes after each arrival.
// Asserts: an accepted answer has the request's header, the right byte count
// and a CRC that matches; an exception is exactly 5 bytes with its CRC; once
// decided, later bytes change nothing of an accepted answer; no strict prefix of
// a well-formed answer is judged at all.
#include "comms/answer_prefixes.h"
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "support/reference_frames.h"
#include "support/fuzz_input.h"

using namespace quelvo::comms;
using namespace quelvo::fuzz;

namespace {

quint8 u8(const QByteArray& b, int i) { return static_cast<quint8>(b.at(i)); }

struct Peticion : PeticionModbus {
    QByteArray trama;
};

Peticion LeerPeticion(FuzzInput& in)
{
    Peticion p{LeerPeticionModbus(in), {}};
    p.trama = TramaRTU(p.eq, p.ord, p.datos);
    return p;
}

// A well-formed answer to the request, from the input.
QByteArray RespuestaBien(const Peticion& p, FuzzInput& in)
{
    QByteArray cuerpo = p.trama.left(2);
    switch (in.byte() % 2) {
    case 0:  // exception
        cuerpo[1] = static_cast<char>(p.ord | 0x80);
        cuerpo.append(static_cast<char>(in.byte()));
        break;
    default:
        if (p.ord == kFuncionEscritura) {
            cuerpo = p.trama.left(6);
        } else {
            const int n = p.registros >= 0 ? 2 * p.registros : static_cast<int>(in.entre(0, 250));
            QByteArray datos = in.bytes(n);
            datos.append(QByteArray(n - datos.size(), '\0'));
            cuerpo.append(static_cast<char>(n));
            cuerpo.append(datos);
        }
        break;
    }
    return quelvo::test::ConCrc(cuerpo);
}

bool CrcBien(const QByteArray& bytes, int n)
{
    return bytes.size() >= n + 2 && bytes.mid(n, 2) == quelvo::test::ConCrc(bytes.left(n)).mid(n, 2);
}

// The rules an accepted answer or exception (the first `k` bytes judged) meets.
void ComprobarAceptada(const Peticion& p, const QByteArray& recibido, const ComprobacionRespuesta& c)
{
    const QString que = Hex(p.trama) + QStringLiteral(" <- ") + Hex(recibido);
    if (c.veredicto == Veredicto::Excepcion) {
        FUZZ_CHECK(recibido.size() == 5, que);
        FUZZ_CHECK(u8(recibido, 0) == u8(p.trama, 0) && u8(recibido, 1) == (p.ord | 0x80), que);
        FUZZ_CHECK(CrcBien(recibido, 3), que);
        FUZZ_CHECK(c.excepcion == u8(recibido, 2), que);
        return;
    }
    if (c.veredicto != Veredicto::Valida)
        return;
    FUZZ_CHECK(c.comenzada, que);
    FUZZ_CHECK(u8(recibido, 0) == u8(p.trama, 0) && u8(recibido, 1) == p.ord, que);
    if (p.ord == kFuncionEscritura) {
        FUZZ_CHECK(recibido.left(6) == p.trama.left(6) && CrcBien(recibido, 6), que);
        return;
    }
    const int n = u8(recibido, 2);
    FUZZ_CHECK(CrcBien(recibido, n + 3), que);
    FUZZ_CHECK(c.datos == recibido.mid(3, n) && c.datos.size() == n, que);
    if (p.registros >= 0)
        FUZZ_CHECK(n == 2 * p.registros, que);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const Peticion p = LeerPeticion(in);
    const bool bienFormada = in.flag();
    QByteArray respuesta;
    if (bienFormada) {
        respuesta = RespuestaBien(p, in);
        ComprobarBienFormada(ComprobarRespuestaRTU, p.trama, respuesta);
        CambiarUnByte(in, respuesta);
    }
    respuesta.append(in.resto());
    // An exception followed by more bytes is no exception: only an accepted answer stays.
    ComprobarPrefijos(
        ComprobarRespuestaRTU, p.trama, respuesta,
        [&p](const QByteArray& recibido, const ComprobacionRespuesta& c) { ComprobarAceptada(p, recibido, c); }, false);
    return 0;
}
