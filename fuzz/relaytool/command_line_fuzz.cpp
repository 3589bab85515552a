// The relay tool's command line, any text (trimmed and in capitals, as the
// program hands it over).
// Asserts: an accepted line sets an address of 1..999, a connection, a port
// within its connection's limit (1..16 serial, 1..65535 TCP/IP and gateway), an
// IP that the IP check passes for TCP/IP and gateway, and a pause of at most
// 1000 s when one is given; a refused line lists its errors after the fixed
// heading; the title is at most 30 characters.
#include "core/helpers.h"
#include "relaytool/command_line.h"
#include "relaytool/relay_plan.h"
#include "support/fuzz_input.h"

using namespace quelvo::relaytool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString linea = LineaDeComandos({QString::fromUtf8(quelvo::fuzz::Bytes(data, size))});
    const ResultadoComandos r = ProcesarComandos(linea);
    const QString que = linea + QStringLiteral(" -> ") + r.errores;
    FUZZ_CHECK(r.titulo.size() <= 30 || r.titulo == QStringLiteral(" - NO CAPTION - "), que);
    if (!r.errores.isEmpty()) {
        FUZZ_CHECK(r.errores.startsWith(kErrorComandos), que);
        return 0;
    }
    const CamposComando& c = r.campos;
    FUZZ_CHECK(c.direccion && c.conexion && c.puerto, que);
    bool ok = false;
    const int direccion = c.direccion->toInt(&ok);
    FUZZ_CHECK(ok && direccion >= 1 && direccion <= 999, que);
    const int puerto = c.puerto->toInt(&ok);
    const int limite = *c.conexion == kConexionSerie ? 16 : 65535;
    FUZZ_CHECK(ok && puerto >= 1 && puerto <= limite, que);
    if (*c.conexion != kConexionSerie)
        FUZZ_CHECK(c.ip && quelvo::core::DireccionIPNoValida(*c.ip) == 0, que);
    if (r.pausaActiva)
        FUZZ_CHECK(r.segundosPausa <= 1000, que);
    return 0;
}
