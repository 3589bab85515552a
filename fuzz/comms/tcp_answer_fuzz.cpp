// Modbus TCP answer check: a request of function 4, 16 or another, then either
// raw bytes or well-formed answers built from the input: whole answers of other
// transactions (another id or protocol) followed by this request's answer (read,
// echo or exception), perhaps with one byte changed. Every prefix is judged as a
// sender judges the bytes after each arrival.
// Asserts: an accepted answer follows only whole answers of other transactions,
// carries the request's transaction id, protocol, unit and function, a length of
// 2..254 and, for function 4, a byte count of length - 3 = twice the registers
// asked; once accepted, later bytes change nothing; no strict prefix of a
// well-formed sequence is judged at all.
#include "comms/answer_prefixes.h"
#include "comms/modbus_codec.h"
#include "comms/tcp_frame.h"
#include "support/fuzz_input.h"

#include <cstring>

using namespace quelvo::comms;
using namespace quelvo::fuzz;

namespace {

quint8 u8(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b.at(i)); }
int Largo(const QByteArray& b, qsizetype i) { return u8(b, i + 4) * 256 + u8(b, i + 5); }

struct Peticion : PeticionModbus {
    QByteArray trama;
};

Peticion LeerPeticion(FuzzInput& in)
{
    const int id = SiguienteIdTransaccion(in.u16());
    Peticion p{LeerPeticionModbus(in), {}};
    p.trama = TramaTCP(id, p.eq, p.ord, p.datos);
    return p;
}

QByteArray Cabecera(const QByteArray& cuatro, qsizetype largo)
{
    return cuatro + EnteroABytes(largo);
}

// A whole answer of another transaction.
QByteArray Ajena(const Peticion& p, FuzzInput& in)
{
    QByteArray cuatro = p.trama.left(4);
    if (in.flag())
        cuatro[1] = static_cast<char>(cuatro[1] ^ (in.byte() | 1));  // another id
    else
        cuatro[2 + in.byte() % 2] = static_cast<char>(in.byte() | 1);  // another protocol
    QByteArray parte = in.bytes(in.entre(2, kMaximoTCP - 6));
    parte.append(QByteArray(2 - qMin<qsizetype>(parte.size(), 2), '\0'));
    return Cabecera(cuatro, parte.size()) + parte;
}

// This request's well-formed answer.
QByteArray Propia(const Peticion& p, FuzzInput& in)
{
    QByteArray parte = p.trama.mid(6, 2);
    if (in.flag()) {
        parte[1] = static_cast<char>(p.ord | 0x80);
        parte.append(static_cast<char>(in.byte()));
    } else if (p.ord == kFuncionEscritura) {
        parte.append(p.trama.mid(8, 4));
    } else {
        const int n = p.registros >= 0 ? 2 * p.registros : static_cast<int>(in.entre(0, 251));
        QByteArray datos = in.bytes(n);
        datos.append(QByteArray(n - datos.size(), '\0'));
        parte.append(static_cast<char>(n));
        parte.append(datos);
    }
    return Cabecera(p.trama.left(4), parte.size()) + parte;
}

// An accepted answer, judged apart from the code under test.
void ComprobarAceptada(const Peticion& p, const QByteArray& recibido, const ComprobacionRespuesta& c)
{
    if (c.veredicto != Veredicto::Valida && c.veredicto != Veredicto::Excepcion)
        return;
    const QString que = Hex(p.trama) + QStringLiteral(" <- ") + Hex(recibido);
    qsizetype i = 0;
    while (std::memcmp(recibido.constData() + i, p.trama.constData(), 4) != 0) {
        FUZZ_CHECK(recibido.size() - i >= 6, que);
        const int largo = Largo(recibido, i);
        FUZZ_CHECK(largo >= 2 && largo <= kMaximoTCP - 6, que);
        i += 6 + largo;
        FUZZ_CHECK(recibido.size() - i >= 7, que);
    }
    const int largo = Largo(recibido, i);
    FUZZ_CHECK(largo >= 2 && largo <= kMaximoTCP - 6 && recibido.size() - i >= 6 + largo, que);
    const QByteArray parte = recibido.mid(i + 6, largo);
    FUZZ_CHECK(u8(parte, 0) == u8(p.trama, 6), que);
    FUZZ_CHECK(c.comenzada && !c.ajena, que);
    if (c.veredicto == Veredicto::Excepcion) {
        FUZZ_CHECK(u8(parte, 1) == (p.ord | 0x80) && largo >= 3 && c.excepcion == u8(parte, 2), que);
        return;
    }
    FUZZ_CHECK(u8(parte, 1) == p.ord, que);
    if (p.ord == kFuncionEscritura) {
        FUZZ_CHECK(largo == 6 && parte.mid(2, 4) == p.trama.mid(8, 4), que);
        return;
    }
    FUZZ_CHECK(largo >= 3 && u8(parte, 2) == largo - 3, que);
    FUZZ_CHECK(c.datos == parte.mid(3), que);
    if (p.registros >= 0)
        FUZZ_CHECK(c.datos.size() == 2 * p.registros, que);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const Peticion p = LeerPeticion(in);
    QByteArray respuesta;
    if (in.flag()) {
        for (int n = static_cast<int>(in.entre(0, 3)); n > 0; --n)
            respuesta += Ajena(p, in);
        respuesta += Propia(p, in);
        ComprobarBienFormada(ComprobarRespuestaTCP, p.trama, respuesta);
        CambiarUnByte(in, respuesta);
    }
    respuesta.append(in.resto());
    ComprobarPrefijos(
        ComprobarRespuestaTCP, p.trama, respuesta,
        [&p](const QByteArray& recibido, const ComprobacionRespuesta& c) { ComprobarAceptada(p, recibido, c); }, true);
    return 0;
}
