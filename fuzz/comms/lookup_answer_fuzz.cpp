// The IMEI lookup server's answer, any bytes.
// Asserts: an answer holding "ERROR" is a refusal; an accepted one begins with
// "OK;", has its first "#" at the 13th character or later, gives a trimmed
// non-blank address that is the first of exactly two fields and a port of
// 1..65535 that is the number its second field begins with; every other answer
// is unexpected.
#include "comms/lookup.h"
#include "support/fuzz_input.h"

#include <QStringList>

using namespace quelvo::comms;
using quelvo::fuzz::Hex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray recibido = quelvo::fuzz::Bytes(data, size);
    const RespuestaDns r = AnalizarRespuestaDns(recibido);
    const QString texto = QString::fromLatin1(recibido);
    const QString que = Hex(recibido);
    if (texto.contains(QStringLiteral("ERROR"))) {
        FUZZ_CHECK(r.estado == RespuestaDns::Estado::Rechazada && r.texto == kImeiNoValido, que);
        return 0;
    }
    FUZZ_CHECK(r.estado != RespuestaDns::Estado::Rechazada, que);
    if (r.estado != RespuestaDns::Estado::Aceptada) {
        FUZZ_CHECK(r.texto == kImeiRespuestaInesperada && r.ip.isEmpty() && r.puerto == 0, que);
        return 0;
    }
    const qsizetype almohadilla = texto.indexOf(u'#');
    FUZZ_CHECK(texto.startsWith(QStringLiteral("OK;")) && almohadilla >= 12, que);
    const QStringList campos = texto.mid(3, almohadilla - 3).split(u';');
    FUZZ_CHECK(campos.size() == 2, que);
    FUZZ_CHECK(!r.ip.isEmpty() && r.ip == campos[0].trimmed(), que);
    FUZZ_CHECK(r.puerto >= 1 && r.puerto <= 65535, que);
    // The port is the number the second field begins with (leading zeros allowed).
    const QString puerto = campos[1].trimmed();
    qsizetype cifras = 0;
    while (cifras < puerto.size() && puerto.at(cifras) >= u'0' && puerto.at(cifras) <= u'9')
        ++cifras;
    FUZZ_CHECK(puerto.left(cifras).toInt() == r.puerto, que);
    FUZZ_CHECK(r.texto == kImeiRespuestaOk + r.ip + u':' + QString::number(r.puerto), que);
    return 0;
}
