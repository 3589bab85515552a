// The main program's command line, any text (as start-up hands it over: no
// double quotation marks).
// Asserts: a line accepted without the dialog holds a description without
// quotation marks, an address of 1..247, a listed model, serial settings and
// connection kind, a port of 1 up to its kind's limit, a dotted IP for TCP/IP,
// an IP for a gateway and a phone number for a modem; the language is always one
// of "00".."05".
#include "core/helpers.h"
#include "core/meter_kinds.h"
#include "records/command_line.h"
#include "records/connection_fields.h"
#include "support/fuzz_input.h"

using namespace quelvo::records;
using quelvo::core::TipoConexion;

namespace {

std::optional<int> Numero(const QString& s)
{
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok && QString::number(n) == s ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString linea = QString::fromUtf8(quelvo::fuzz::Bytes(data, size));
    linea.remove(QLatin1Char('"'));
    const LecturaLineaComando l = LeerLineaComando(linea);
    const ParametrosLineaComando& p = l.parametros;
    const QString que = linea + QStringLiteral(" -> ") + l.error;
    const QStringList idiomas{"00", "01", "02", "03", "04", "05"};
    FUZZ_CHECK(idiomas.contains(p[kSlotIdioma]), que);
    if (!l.error.isEmpty())
        return 0;
    FUZZ_CHECK(!p[kSlotTexto].isEmpty() && !p[kSlotTexto].contains(QLatin1Char('\'')), que);
    const std::optional<int> dir = Numero(p[kSlotDireccion]);
    FUZZ_CHECK(dir && *dir >= 1 && *dir <= 247, que);
    const std::optional<int> modelo = Numero(p[kSlotModelo]);
    FUZZ_CHECK(modelo && *modelo >= 1 && *modelo <= static_cast<int>(quelvo::core::kModelos.size()), que);
    const std::optional<int> set = Numero(p[kSlotSetting]);
    FUZZ_CHECK(set && *set >= 0 && *set <= 2, que);
    const std::optional<int> conexion = Numero(p[kSlotConexion]);
    FUZZ_CHECK(conexion && *conexion >= 1 && *conexion <= 4, que);
    const TipoConexion tipo = quelvo::core::ConexionDe(*conexion);
    const std::optional<int> puerto = Numero(p[kSlotPuerto]);
    FUZZ_CHECK(puerto && *puerto >= 1 && *puerto <= PuertoMaximo(tipo), que);
    if (tipo == TipoConexion::Tcp)
        FUZZ_CHECK(quelvo::core::DireccionIPNoValida(p[kSlotIp]) == 0, que);
    if (tipo == TipoConexion::Pasarela)
        FUZZ_CHECK(!p[kSlotIp].isEmpty(), que);
    if (tipo == TipoConexion::Modem)
        FUZZ_CHECK(!p[kSlotTelefono].isEmpty(), que);
    return 0;
}
