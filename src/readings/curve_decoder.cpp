#include "readings/curve_decoder.h"

#include "core/helpers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

namespace quelvo::readings {
namespace {

int byteEn(const QByteArray& b, int i)
{
    return static_cast<quint8>(b.at(i));
}

int palabraEn(const QByteArray& b, int i)
{
    return byteEn(b, i) * 256 + byteEn(b, i + 1);
}

QString dos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

CabeceraCurva DecodificarCabecera(const QByteArray& d)
{
    CabeceraCurva c;
    if (d.size() >= 2)
        c.periodo = palabraEn(d, 0);
    if (d.size() >= 4)
        c.capacidad = palabraEn(d, 2);
    if (d.size() >= 6)
        c.registradas = palabraEn(d, 4);
    if (d.size() < kBytesCabecera) {
        c.fallo = FalloCabecera::Corta;
        return c;
    }
    const int anio = byteEn(d, 6), mes = byteEn(d, 7), dia = byteEn(d, 8);
    const int hora = byteEn(d, 9), minuto = byteEn(d, 10), segundo = byteEn(d, 11);
    if (anio <= 99 && segundo <= 59)
        c.ultima = HoraCurva::DeCampos(anio, mes, dia, hora, minuto);
    if (c.capacidad < 1 || c.capacidad > kCapacidadMaxima)
        c.fallo = FalloCabecera::Capacidad;
    else if (c.registradas < 1 || c.registradas > c.capacidad)
        c.fallo = FalloCabecera::Registradas;
    else if (!c.ultima)
        c.fallo = FalloCabecera::Fecha;
    else if (!PeriodoValido(c.periodo))
        c.fallo = FalloCabecera::Periodo;
    else
        c.fallo = FalloCabecera::Valida;
    return c;
}

double FirmwareCurva(const QByteArray& dosBytes)
{
    return core::ValorNumerico(core::TextoAHex(dosBytes.left(2), QString())) / 1000.0;
}

VeredictoModeloCurva VerificarModeloCurva(const QByteArray& datos, int modeloSeleccionado, bool ventana3x1)
{
    VeredictoModeloCurva v;
    const int posicionCodigo = ventana3x1 ? 2 : 0;
    if (datos.size() < posicionCodigo + 2)
        return v;
    v.codigo = palabraEn(datos, posicionCodigo);
    const core::ModeloMedidor* modelo = core::ModeloPorCodigo(v.codigo);
    switch (core::VerificarModelo(v.codigo, modeloSeleccionado)) {
    case 1:
        if (ventana3x1)
            v.acepta = modelo->curva3x1 && FirmwareCurva(datos) >= kFirmwareMinimo3x1 - 1e-9;
        else
            v.acepta = !modelo->tresPorUno;
        if (!v.acepta)
            v.mensaje = core::TextoIdioma(477);
        break;
    case 0:
        v.mensaje = core::TextoIdioma(467) + u' ' + QString::number(v.codigo) + core::TextoIdioma(468);
        break;
    default:
        v.mensaje = core::TextoIdioma(469) + u' ' + QString::number(v.codigo) + core::TextoIdioma(470);
        break;
    }
    return v;
}

std::optional<qint64> DecodificarRelacion(const QByteArray& datos)
{
    if (datos.size() < 2)
        return std::nullopt;
    return palabraEn(datos, 0);
}

std::optional<int> DecodificarAnoBase(const QByteArray& datos)
{
    if (datos.size() < 2)
        return std::nullopt;
    return palabraEn(datos, 0);
}

CambiosGrupo DecodificarCambios(int grupo, const QByteArray& datos, int anoBase, int anoReferencia)
{
    CambiosGrupo g;
    bool valido = true;
    for (int i = 0; i < kFilasPorGrupo && valido; ++i) {
        const int p = i * kBytesFilaCambio;
        if (datos.size() < p + kBytesFilaCambio) {
            valido = false;
            break;
        }
        // Day, month, hour and minute of the change to summer time, then of the
        // change to winter time.
        for (int mitad = 0; mitad < 2; ++mitad) {
            const int q = p + 4 * mitad;
            const int dia = byteEn(datos, q), mes = byteEn(datos, q + 1);
            const int hora = byteEn(datos, q + 2), minuto = byteEn(datos, q + 3);
            if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || hora > 23 || minuto > 59)
                valido = false;
        }
        if (!valido)
            break;
        const int anio = anoBase + grupo * kFilasPorGrupo + i;
        if (anio != anoReferencia && anio != anoReferencia - 1)
            continue;
        auto hora = [&](int q) {
            return dos(byteEn(datos, q)) + u'/' + dos(byteEn(datos, q + 1)) + u'/' + dos(anio) + u' ' +
                   dos(byteEn(datos, q + 2)) + u':' + dos(byteEn(datos, q + 3));
        };
        g.filas << hora(p) + QStringLiteral(" - ") + hora(p + 4);
    }
    g.acepta = valido;
    return g;
}

std::optional<QVector<quint16>> PalabrasMuestras(const QByteArray& datos)
{
    if (datos.size() % 2 != 0)
        return std::nullopt;
    QVector<quint16> v;
    v.reserve(datos.size() / 2);
    for (int i = 0; i < datos.size(); i += 2)
        v.push_back(static_cast<quint16>(palabraEn(datos, i)));
    return v;
}

}  // namespace quelvo::readings
