/*
 * Loads and saves the four connection keys of the CONFIG section through the platform INI
 * functions. Loading checks each number against its range and falls back to a default. Saving
 * writes the window's texts as they stand, tries all four keys even after a failure, and reports
 * the first reason.
 */
#include "relaytool/tool_settings.h"

#include "core/helpers.h"
#include "platform/ini_file.h"
#include "core/numbers.h"

namespace quelvo::relaytool {
namespace {

// The key's whole number, or fallback when it is outside minimo..maximo or too
// large for 32 bits. A key without a leading number reads as 0.
int Numero(const QString& fichero, const QString& clave, int minimo, int maximo, int fallback)
{
    // An empty optional from EnteroDeTexto, or a value outside the range, gives the fallback.
    const auto v = core::EnteroDeTexto(platform::iniRead(fichero, kSeccionConfig, clave));
    if (!v || *v < minimo || *v > maximo)
        return fallback;
    return *v;
}

}  // namespace

AjustesRele CargarAjustes(const QString& fichero)
{
    AjustesRele a;
    a.ip = platform::iniRead(fichero, kSeccionConfig, QStringLiteral("IP"));
    // When the IP check returns 1, the stored text is replaced by kIpPorDefecto.
    if (core::DireccionIPNoValida(a.ip) == 1)
        a.ip = kIpPorDefecto;
    a.puerto = Numero(fichero, QStringLiteral("PO"), 1, 65535, 2);
    // A CO of 3 or −1 falls back to 2, the gateway.
    a.conexion = Numero(fichero, QStringLiteral("CO"), 0, 2, 2);
    a.equipo = Numero(fichero, QStringLiteral("EQ"), 1, 300, 1);
    return a;
}

bool GrabarAjustes(const QString& fichero, const QString& ip, const QString& puerto, int conexion,
                   const QString& equipo, QString* razon)
{
    bool ok = true;
    // Each failed write clears ok. The reason is copied only while ok is still true, so razon
    // keeps the first failure, and later keys are still tried.
    auto escribir = [&](const QString& clave, const QString& valor) {
        QString r;
        if (platform::iniWrite(fichero, kSeccionConfig, clave, valor, &r))
            return;
        if (ok && razon)
            *razon = r;
        ok = false;
    };
    escribir(QStringLiteral("IP"), ip);
    escribir(QStringLiteral("PO"), puerto);
    escribir(QStringLiteral("CO"), QString::number(conexion));
    escribir(QStringLiteral("EQ"), equipo);
    return ok;
}

}  // namespace quelvo::relaytool
