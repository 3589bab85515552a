/*
 * Maps a magnitude, line and month to its register and answer tag, and decodes the answers. It
 * also formats an energy value for display. The tag functions are inverses of each other, so a
 * block's answer finds its month row again.
 */
#include "readings/energy_registers.h"

#include "core/answer_bytes.h"

namespace quelvo::readings {
namespace {

constexpr int kColumnaEtiqueta = 100;

}  // namespace

int IdRespuestaBloqueEnergia(int mes)
{
    // Month 0 gives 201 and month 12 gives 213.
    return kColumnaTotal * kColumnaEtiqueta + mes + 1;
}

std::optional<int> MesDeIdRespuesta(int IdRespuesta)
{
    // Any tag not in the 2xx range, such as 22 or 21, is not a block.
    if (IdRespuesta / kColumnaEtiqueta != kColumnaTotal)
        return std::nullopt;
    const int fila = IdRespuesta % kColumnaEtiqueta;
    // 200 and 214 fall outside the thirteen months. 205 gives month 4.
    if (fila < 1 || fila > kMesesEnergia)
        return std::nullopt;
    return fila - 1;
}

bool EsReactiva(int magnitud)
{
    // Relies on the enum order: ReactivaTotal is 3, so magnitudes 3..5 are reactive.
    return magnitud >= static_cast<int>(MagnitudEnergia::ReactivaTotal);
}

int BancoEnergia(int magnitud, int linea)
{
    if (linea == kEquipoCompleto)
        return kBancoEquipo + kPasoBancoMagnitud * magnitud;
    return kBancoLinea3x1 + kPasoBancoLinea * linea + kPasoBancoMagnitud * magnitud;
}

int RegistroBloqueEnergia(int magnitud, int linea, int mes)
{
    return BancoEnergia(magnitud, linea) + kPasoBloqueEnergia * mes;
}

int CodigoMagnitudEnergia(int magnitud, int linea)
{
    return linea == kEquipoCompleto ? magnitud : 10 * (linea + 1) + magnitud;
}

bool BloqueEnergia::completo() const
{
    for (const auto& v : valores)
        if (!v)
            return false;
    return true;
}

BloqueEnergia DecodificarBloqueEnergia(const QByteArray& datos)
{
    BloqueEnergia b;
    // Value i occupies bytes 4i..4i+3. An 18-byte answer yields values 0..3 and leaves value 4
    // empty.
    for (int i = 0; i < kValoresBloque; ++i)
        if (core::Contiene(datos, 4 * i, 4))
            b.valores[static_cast<std::size_t>(i)] = core::PalabraDobleEn(datos, 4 * i);
    return b;
}

std::optional<quint16> PrimerRegistro(const QByteArray& datos)
{
    return core::PalabraSiHay(datos, 0);
}

quint32 RelacionEnergias(quint16 registro)
{
    return static_cast<quint32>(core::RelacionSinCero(registro));
}

QString TextoEnergia(quint32 valor, quint32 relacion)
{
    // Wh x ratio / 1000 in tenths of a kWh: / 100, halves up (the value is never negative).
    const quint64 decimas = (static_cast<quint64>(valor) * relacion + 50) / 100;
    return QString::number(decimas / 10) + QLatin1Char('.') + QString::number(decimas % 10);
}

}  // namespace quelvo::readings
