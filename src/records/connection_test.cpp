// Connection test and bus search of the record editor.
#include "records/connection_test.h"

#include "comms/sender.h"
#include "comms/lookup.h"
#include "comms/request_runner.h"
#include "core/answer_bytes.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/program_state.h"

namespace quelvo::records {

using core::kSaltoLinea;
using core::TextoIdioma;

// Both the test and each address of the search send these four bytes with the read function; the
// first two bytes of the answer are then read as the model code.
QByteArray PeticionModelo()
{
    // Register 537 and count 1, each big-endian.
    return QByteArray("\x02\x19\x00\x01", 4);
}

namespace {

// An empty status function is allowed, and the text is then dropped, so callers without a status
// line can pass nothing.
void Mensa(const FuncionMensa& mensa, const QString& t)
{
    if (mensa)
        mensa(t);
}

}  // namespace

ResultadoTest EjecutarTest(const DatosConexion& datos, const FuncionEnviador& enviar,
                           const FuncionConsultaDns& consultar, const FuncionMensa& mensa)
{
    // The result starts as success, so for links other than IMEI it is the sender's code alone
    // that decides the outcome.
    ResultadoTest r;
    Mensa(mensa, TextoIdioma(63));
    QString host = datos.host;
    int puerto = datos.puerto;
    QString estado;
    QString razon;  // a port or connection not opened: the device and the reason
    // Starts true so that other link kinds go straight to the request; for IMEI the lookup
    // rewrites host and puerto in place, and the request below uses the rewritten values.
    bool consultada = true;
    if (datos.conexion == core::TipoConexion::Imei) {
        Mensa(mensa, QStringLiteral("Solicitando Ip DNS "));
        consultada = consultar(host, puerto, estado) == comms::kDnsEncontrado;
        if (!consultada)
            r.resultado = comms::kResultadoFallo;
    }
    QByteArray recibido;
    if (consultada) {
        Mensa(mensa, QStringLiteral("Solicitando Conexión con el equipo"));
        const comms::ResultadoEnvio e =
            enviar(datos.direccion, comms::kFuncionLectura, PeticionModelo(), puerto, datos.config, datos.conexion, host);
        // estado and razon come from the sender here and feed the failure texts built below.
        r.resultado = e.codigo;
        recibido = e.DatosRecib;
        estado = e.TxtRespuesta;
        razon = e.razon;
        // An answer that passed the sender but carries no model code is a
        // failed exchange, not a model of its own.
        if (e.exito() && recibido.size() < 2) {
            r.resultado = comms::kResultadoFallo;
            estado = kRespuestaIncompleta;
        }
    }

    // Critical is the default icon, so a model that does not match is also shown as an error; only
    // a matching model sets Information.
    r.icono = platform::BoxIcon::Critical;
    if (r.resultado == comms::kResultadoExito) {
        // Reads the model code from the first bytes of the answer.
        r.codigo = core::PalabraEn(recibido, 0);
        const core::VeredictoModelo veredicto = core::VerificarModelo(r.codigo, datos.modelo);
        if (veredicto == core::VeredictoModelo::Coincide) {
            r.icono = platform::BoxIcon::Information;
            r.texto = TextoIdioma(64);
        } else {
            r.texto = core::TextoVeredictoModelo(veredicto, r.codigo, 1, TextoIdioma);
        }
    } else if (r.resultado == comms::kResultadoSinPuerto) {
        // Only a port or connection that did not open gets the sender's detailed failure text.
        // Other failures, including a failed lookup whose status sits in estado, show text 65
        // followed by that status.
        r.texto = comms::TextoFalloComunicacion(r.resultado, estado, razon);
    } else {
        r.texto = TextoIdioma(65) + kSaltoLinea + estado;
    }
    return r;
}

namespace {

// Where an address goes in the search's lists; false when the search must end
// because the link did not open.
bool AnotarDireccion(ResultadoBusqueda& r, int n, const comms::ResultadoEnvio& e)
{
    // For address 5 answering code 1234, "5(1234), " is added to the found list. An answer shorter
    // than two bytes is never listed as found.
    const QString numero = QString::number(n);
    if (e.exito() && e.DatosRecib.size() >= 2) {
        r.encontrados += numero + u'(' + QString::number(core::PalabraEn(e.DatosRecib, 0)) + QStringLiteral("), ");
    } else if (e.codigo == comms::kResultadoSinPuerto) {
        return false;
    } else if (e.causa == comms::Causa::Silencio) {
        r.noEncontrados += numero + QStringLiteral(", ");
    } else {
        r.incidencias += numero + QStringLiteral(", ");
    }
    return true;
}

// The summary box text.
QString Resumen(const ResultadoBusqueda& r)
{
    QString resumen = r.puertoNoAbierto ? TextoIdioma(65) : QString();
    // When the search was cancelled, this header replaces the text set on the line above instead
    // of following it.
    if (r.cancelada)
        resumen = QStringLiteral("PROCESO CANCELADO") + kSaltoLinea;
    if (!r.encontrados.isEmpty())
        resumen += QStringLiteral("Equipos ENCONTRADOS: ") + r.encontrados + kSaltoLinea;
    if (!r.noEncontrados.isEmpty())
        resumen += QStringLiteral("Equipos NO ENCONTRADOS: ") + r.noEncontrados + kSaltoLinea;
    if (!r.incidencias.isEmpty())
        resumen += QStringLiteral("Equipos CON INCIDENCIAS: ") + r.incidencias + kSaltoLinea;
    return resumen;
}

}  // namespace

ResultadoBusqueda EjecutarBusqueda(const DatosConexion& datos, const FuncionEnviador& enviar,
                                   const FuncionConsultaDns& consultar, const FuncionMensa& mensa,
                                   const bool& cancelar)
{
    ResultadoBusqueda r;
    Mensa(mensa, TextoIdioma(63));

    QString host = datos.host;
    int puerto = datos.puerto;
    bool abierto = true;
    if (datos.conexion == core::TipoConexion::Imei) {
        QString estado;
        if (consultar(host, puerto, estado) != comms::kDnsEncontrado) {
            abierto = false;
            r.aviso = TextoIdioma(65) + kSaltoLinea + estado;
        }
    }

    // A failed lookup leaves abierto false, so no address is asked and preguntadas stays 0. For
    // example, starting at 240 with a maximum of 247 asks at most eight addresses.
    for (int n = datos.direccion; abierto && n <= comms::kDireccionMaxima; ++n) {
        Mensa(mensa, QStringLiteral("Buscando Equipo ") + QString::number(n));
        const comms::ResultadoEnvio e =
            enviar(n, comms::kFuncionLectura, PeticionModelo(), puerto, datos.config, datos.conexion, host);
        ++r.preguntadas;
        if (!AnotarDireccion(r, n, e)) {
            abierto = false;
            r.aviso = comms::TextoFalloComunicacion(e.codigo, e.TxtRespuesta, e.razon);
        }
        // The empty text clears the status line after each address, before the cancel flag is
        // looked at.
        Mensa(mensa, QString());
        if (cancelar)
            break;
    }
    r.puertoNoAbierto = !abierto;
    // The flag is read again at return, so a cancel that came during the last address asked is
    // still reported.
    r.cancelada = cancelar;
    r.resumen = Resumen(r);
    return r;
}

}  // namespace quelvo::records

namespace quelvo::records {

FuncionEnviador EnviadorPrograma()
{
    // Passes every argument unchanged to comms::Enviar, so the test and search logic can take
    // another function in its place.
    return [](int eq, int ord, const QByteArray& datos, int puerto, const QString& config, core::TipoConexion tipo,
              const QString& ip) { return comms::Enviar(eq, ord, datos, puerto, config, tipo, ip); };
}

FuncionConsultaDns ConsultaDnsPrograma()
{
    // The lookup fills ip and puerto through its references, which is how EjecutarTest and
    // EjecutarBusqueda get the address they then use.
    return [](QString& ip, int& puerto, QString& respuesta) {
        return comms::SolicitarDatosDnsZelmo(ip, puerto, respuesta);
    };
}

}  // namespace quelvo::records
