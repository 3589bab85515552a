// Connection test and bus search of the record editor.
#include "records/connection_test.h"

#include "comms/sender.h"
#include "comms/lookup.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/program_state.h"

namespace quelvo::records {

using core::kSaltoLinea;
using core::TextoIdioma;

QByteArray PeticionModelo()
{
    // Register 537 and count 1, each big-endian.
    return QByteArray("\x02\x19\x00\x01", 4);
}

namespace {

int CodigoDe(const QByteArray& datos)
{
    return (static_cast<unsigned char>(datos[0]) << 8) | static_cast<unsigned char>(datos[1]);
}

void Mensa(const FuncionMensa& mensa, const QString& t)
{
    if (mensa)
        mensa(t);
}

}  // namespace

ResultadoTest EjecutarTest(const DatosConexion& datos, const FuncionEnviador& enviar,
                           const FuncionConsultaDns& consultar, const FuncionMensa& mensa)
{
    ResultadoTest r;
    Mensa(mensa, TextoIdioma(63));
    QString host = datos.host;
    int puerto = datos.puerto;
    QString estado;
    if (datos.conexion == 5) {
        Mensa(mensa, QStringLiteral("Solicitando Ip DNS "));
        r.resultado = consultar(host, puerto, estado);
    }
    QByteArray recibido;
    if (r.resultado == 0) {
        Mensa(mensa, QStringLiteral("Solicitando Conexión con el equipo"));
        r.resultado = enviar(datos.direccion, 4, PeticionModelo(), puerto, datos.config, datos.conexion,
                             datos.modelo, host, recibido, estado);
        // An answer that passed the sender but carries no model code is a
        // failed exchange, not a model of its own.
        if (r.resultado == 0 && recibido.size() < 2) {
            r.resultado = 1;
            estado = kRespuestaIncompleta;
        }
    }

    r.icono = platform::BoxIcon::Critical;
    if (r.resultado == 0) {
        r.codigo = CodigoDe(recibido);
        switch (core::VerificarModelo(r.codigo, datos.modelo)) {
        case 1:
            r.icono = platform::BoxIcon::Information;
            r.texto = TextoIdioma(64);
            break;
        case 0:
            r.texto = TextoIdioma(467) + u' ' + QString::number(r.codigo) + TextoIdioma(468);
            break;
        default:
            r.texto = TextoIdioma(469) + u' ' + QString::number(r.codigo) + TextoIdioma(470);
            break;
        }
    } else if (r.resultado == 100) {
        r.texto = TextoIdioma(65);
    } else {
        r.texto = TextoIdioma(65) + kSaltoLinea + estado;
    }
    return r;
}

ResultadoBusqueda EjecutarBusqueda(const DatosConexion& datos, const FuncionEnviador& enviar,
                                   const FuncionConsultaDns& consultar, const FuncionMensa& mensa,
                                   const bool& cancelar, QWidget* parent)
{
    ResultadoBusqueda r;
    Mensa(mensa, TextoIdioma(63));
    const QString sinRespuesta = TextoIdioma(385);

    QString host = datos.host;
    int puerto = datos.puerto;
    bool abierto = true;
    if (datos.conexion == 5) {
        QString estado;
        if (consultar(host, puerto, estado) != 0) {
            abierto = false;
            platform::showMessage(platform::BoxIcon::Critical, QString(), TextoIdioma(65) + kSaltoLinea + estado,
                                  parent);
        }
    }

    for (int n = datos.direccion; abierto && n <= 247; ++n) {
        Mensa(mensa, QStringLiteral("Buscando Equipo ") + QString::number(n));
        QByteArray recibido;
        QString estado;
        const int resultado =
            enviar(n, 4, PeticionModelo(), puerto, datos.config, datos.conexion, datos.modelo, host, recibido, estado);
        ++r.preguntadas;
        if (resultado == 0 && recibido.size() >= 2) {
            r.encontrados += QString::number(n) + u'(' + QString::number(CodigoDe(recibido)) + QStringLiteral("), ");
        } else if (resultado == 100) {
            abierto = false;
            platform::showMessage(platform::BoxIcon::Critical, QString(), TextoIdioma(65), parent);
        } else if (resultado != 0 && estado == sinRespuesta) {
            r.noEncontrados += QString::number(n) + QStringLiteral(", ");
        } else {
            r.incidencias += QString::number(n) + QStringLiteral(", ");
        }
        Mensa(mensa, QString());
        if (cancelar)
            break;
    }
    r.puertoNoAbierto = !abierto;
    if (r.puertoNoAbierto)
        r.resumen = TextoIdioma(65);

    r.cancelada = cancelar;
    if (r.cancelada)
        r.resumen = QStringLiteral("PROCESO CANCELADO") + kSaltoLinea;
    if (!r.encontrados.isEmpty())
        r.resumen += QStringLiteral("Equipos ENCONTRADOS: ") + r.encontrados + kSaltoLinea;
    if (!r.noEncontrados.isEmpty())
        r.resumen += QStringLiteral("Equipos NO ENCONTRADOS: ") + r.noEncontrados + kSaltoLinea;
    if (!r.incidencias.isEmpty())
        r.resumen += QStringLiteral("Equipos CON INCIDENCIAS: ") + r.incidencias + kSaltoLinea;
    platform::messageBox({platform::BoxIcon::None, platform::BoxButtons::Ok, QString(), r.resumen}, parent);
    return r;
}

}  // namespace quelvo::records

namespace quelvo::records {

FuncionEnviador EnviadorPrograma()
{
    return [](int eq, int ord, const QByteArray& datos, int puerto, const QString& config, int tipo, int modelo,
              const QString& ip, QByteArray& recibido, QString& respuesta) {
        return comms::Enviador(eq, ord, datos, puerto, config, tipo, modelo, ip, recibido, respuesta);
    };
}

FuncionConsultaDns ConsultaDnsPrograma()
{
    return [](QString& ip, int& puerto, QString& respuesta) {
        return comms::SolicitarDatosDnsZelmo(ip, puerto, respuesta);
    };
}

}  // namespace quelvo::records
