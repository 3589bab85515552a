// Building the IMEI lookup request and reading its answer (no link involved).
#include "comms/lookup.h"

#include <QStringList>

namespace quelvo::comms {

QByteArray PeticionDns(const QString& imei, int puerto)
{
    return imei.toLatin1() + ';' + QByteArray::number(puerto) + '#';
}

namespace {

// The port field: the number its text begins with, once blanks are removed.
// Only a whole port 1..65535 is usable; anything else gives 0.
int LeerPuerto(const QString& campo)
{
    const QString t = campo.trimmed();
    qint64 valor = 0;
    int digitos = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            break;
        valor = valor * 10 + (c.unicode() - u'0');
        if (valor > 65535)
            return 0;
        ++digitos;
    }
    return digitos == 0 ? 0 : static_cast<int>(valor);
}

}  // namespace

RespuestaDns AnalizarRespuestaDns(const QByteArray& recibido)
{
    RespuestaDns r;
    r.texto = kImeiRespuestaInesperada;
    const QString texto = QString::fromLatin1(recibido);
    if (texto.contains(QStringLiteral("ERROR"))) {
        r.estado = RespuestaDns::Estado::Rechazada;
        r.texto = kImeiNoValido;
        return r;
    }
    const qsizetype almohadilla = texto.indexOf(u'#');
    // "#" must be at least the 13th character: "OK;" + 7-character address + ";" + 1 digit.
    if (!texto.startsWith(QStringLiteral("OK;")) || almohadilla < 12)
        return r;
    const QStringList campos = texto.mid(3, almohadilla - 3).split(u';');
    if (campos.size() != 2)
        return r;
    const QString ip = campos[0].trimmed();
    const int puerto = LeerPuerto(campos[1]);
    if (ip.isEmpty() || puerto < 1)
        return r;
    r.estado = RespuestaDns::Estado::Aceptada;
    r.ip = ip;
    r.puerto = puerto;
    r.texto = kImeiRespuestaOk + ip + u':' + QString::number(puerto);
    return r;
}

}  // namespace quelvo::comms
