/*
 * Checks the meter connection fields, lists the Modbus requests of a relay run and turns each
 * answer into log text. PlanReles tags its rows "0" to "3", and DecodificarRespuesta reads the
 * answer bytes by that tag; the write tags "0" and "2" are never rejected.
 */
#include "relaytool/relay_plan.h"

#include "comms/modbus_codec.h"
#include "core/answer_bytes.h"
#include "core/helpers.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

namespace quelvo::relaytool {

DatosVerificados VerificarDatos(const QString& direccion, const QString& puerto, const QString& ip, int conexion)
{
    DatosVerificados r;
    const double eq = core::ValorNumerico(direccion);
    const double po = core::ValorNumerico(puerto);
    QString errores;
    if (eq < 1 || eq > 1000)
        errores += QStringLiteral("Equipment ");
    // Both limits are exclusive at the top: serial ports run 1..15 and network ports 1..65534, so
    // puerto "16" under Serie fails.
    int limite = 16;
    if (conexion != kConexionSerie) {
        limite = 65535;
        // Only a DireccionIPNoValida result of exactly 1 marks the IP as bad.
        if (core::DireccionIPNoValida(ip) == 1)
            errores += QStringLiteral("Ip ");
    }
    if (po < 1 || po >= limite)
        errores += QStringLiteral("Port ");
    if (!errores.isEmpty())
        r.error = QStringLiteral("** ERROR data connection ") + errores;
    // The rounded port is returned even when a field failed; a value outside int gives 0.
    r.puerto = core::EnteroPar(po).value_or(0);
    r.ip = ip;
    return r;
}

int DireccionPeticion(const QString& direccion) { return core::EnteroDeTexto(direccion).value_or(0); }

QString TextoOnOff(int indice)
{
    switch (indice) {
    case 0: return QStringLiteral(" ON");
    case 1: return QStringLiteral(" OFF");
    default: return QString();
    }
}

// Rows go unlock write, model read, one write per ticked relay, then one read of all three relay
// registers; unticked relays add no row.
std::vector<FilaPeticion> PlanReles(const std::array<EleccionRele, 3>& reles, quint16 claveEscritura)
{
    std::vector<FilaPeticion> plan;
    plan.push_back({16, comms::DatosEscritura(kRegistroDesbloqueo, comms::EnteroABytes(claveEscritura)),
                    QStringLiteral("0"), QStringLiteral("Verifying access")});
    plan.push_back({4, comms::DatosLectura(kRegistroModelo, 1), QStringLiteral("1"), QStringLiteral("Model checking")});
    for (int n = 1; n <= 3; ++n) {
        const EleccionRele& r = reles[n - 1];
        if (!r.marcado)
            continue;
        // List index 0 (ON) writes kReleEncendido, any other index writes 0.
        const int valor = r.indice == 0 ? kReleEncendido : 0;
        plan.push_back({16, comms::DatosEscritura(kRegistroReles + n - 1, comms::EnteroABytes(valor)),
                        QStringLiteral("2"),
                        QStringLiteral("Relay L%1:%2").arg(n).arg(TextoOnOff(r.indice))});
    }
    plan.push_back({4, comms::DatosLectura(kRegistroReles, 3), QStringLiteral("3"),
                    QStringLiteral("Reading State Relay")});
    return plan;
}

RespuestaDecodificada DecodificarRespuesta(const QString& etiqueta, const QByteArray& datos)
{
    RespuestaDecodificada r;
    if (etiqueta == QStringLiteral("0") || etiqueta == QStringLiteral("2")) {
        r.rechazada = false;
    } else if (etiqueta == QStringLiteral("1")) {
        // A missing model word returns at once with " (  ?  ) " and rechazada left at the struct's
        // default.
        const std::optional<quint16> leido = core::PalabraSiHay(datos, 0);
        if (!leido) {
            r.texto = QStringLiteral(" (  ?  ) ");
            return r;
        }
        const int codigo = *leido;
        // Only the 3x1 meters have the relays.
        const core::ModeloMedidor* modelo = core::ModeloPorCodigo(codigo);
        // An unknown code or a meter without tresPorUno rejects the row and shows the code.
        r.rechazada = !(modelo && modelo->tresPorUno);
        if (r.rechazada)
            r.texto = QStringLiteral(" (  %1 ) ").arg(codigo);
    } else if (etiqueta == QStringLiteral("3")) {
        for (int n = 1; n <= 3; ++n) {
            QString estado = QStringLiteral("? Error");
            // Relay n's word starts at byte 2(n-1), so bytes 0, 2 and 4; a short answer or any
            // other value shows "? Error".
            const int desde = 2 * (n - 1);
            if (core::Contiene(datos, desde, 2)) {
                const quint16 palabra = core::PalabraEn(datos, desde);
                if (palabra == kReleEncendido)
                    estado = QStringLiteral("ON");
                else if (palabra == 0)
                    estado = QStringLiteral("OFF");
            }
            r.texto += QStringLiteral(" L%1:%2 ").arg(n).arg(estado);
        }
        r.rechazada = false;
    }
    return r;
}

}  // namespace quelvo::relaytool
