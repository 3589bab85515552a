/*
 * Turns the data bytes of each load-curve answer into values and a verdict: the header fields with
 * the reason a header is refused, the model check with the 3x1 firmware threshold, the ratio and
 * base-year words, one group of daylight-saving rows and the sample words. None of these functions
 * keeps state, so EstadoCurva can call them in any order its plans produce.
 */
#include "readings/curve_decoder.h"

#include "core/answer_bytes.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

namespace quelvo::readings {

using core::ByteEn;
using core::PalabraEn;

CabeceraCurva DecodificarCabecera(const QByteArray& d)
{
    // Fields not reached keep -1 and fallo starts as Corta, so a 4-byte answer returns periodo and
    // capacidad as read and registradas as -1.
    CabeceraCurva c;
    if (d.size() >= 2)
        c.periodo = PalabraEn(d, 0);
    if (d.size() >= 4)
        c.capacidad = PalabraEn(d, 2);
    if (d.size() >= 6)
        c.registradas = PalabraEn(d, 4);
    // The three words are taken from whatever part arrived; a short answer then stops here with
    // Corta, even when those words look valid.
    if (d.size() < kBytesCabecera) {
        c.fallo = FalloCabecera::Corta;
        return c;
    }
    const int anio = ByteEn(d, 6), mes = ByteEn(d, 7), dia = ByteEn(d, 8);
    const int hora = ByteEn(d, 9), minuto = ByteEn(d, 10), segundo = ByteEn(d, 11);
    // Only the year and seconds are tested here; the other fields are left to HoraCurva::DeCampos,
    // and when it yields no time the chain below refuses the header as Fecha.
    if (anio <= 99 && segundo <= 59)
        c.ultima = HoraCurva::DeCampos(anio, mes, dia, hora, minuto);
    // The first failing check names the reason, in the order capacity, count, date, period, so a
    // header with capacity 0 and period 7 reports Capacidad.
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

// The refusal chain stops at Registradas before it reaches the period, so the period is tested
// here again.
bool CurvaSinMuestras(const CabeceraCurva& c)
{
    // Registradas is judged only once the answer is whole and the capacity valid.
    return c.fallo == FalloCabecera::Registradas && c.registradas == 0 && PeriodoValido(c.periodo);
}

double FirmwareCurva(const QByteArray& dosBytes)
{
    return core::ValorNumerico(core::TextoAHex(dosBytes.left(2), QString())) / 1000.0;
}

VeredictoModeloCurva VerificarModeloCurva(const QByteArray& datos, int modeloSeleccionado, bool ventana3x1)
{
    VeredictoModeloCurva v;
    // In the 3x1 answer the firmware word comes first and the model code follows at byte 2; the
    // ordinary answer is the model code alone.
    const int posicionCodigo = ventana3x1 ? 2 : 0;
    // A short answer returns acepta false with codigo -1 and no message, which is how the caller
    // knows not to show a box.
    if (datos.size() < posicionCodigo + 2)
        return v;
    v.codigo = PalabraEn(datos, posicionCodigo);
    const core::ModeloMedidor* modelo = core::ModeloPorCodigo(v.codigo);
    const core::VeredictoModelo veredicto = core::VerificarModelo(v.codigo, modeloSeleccionado);
    // A code that is not the selected model is refused with the verdict's own text, before the
    // window type is looked at.
    if (veredicto != core::VeredictoModelo::Coincide) {
        v.mensaje = core::TextoVeredictoModelo(veredicto, v.codigo, 1, core::TextoIdioma);
        return v;
    }
    // The 1e-9 margin lets firmware 2.601 pass even when its division by 1000 comes out a hair
    // below the constant.
    if (ventana3x1)
        v.acepta = modelo->curva3x1 && FirmwareCurva(datos) >= kFirmwareMinimo3x1 - 1e-9;
    else
        v.acepta = !modelo->tresPorUno;
    // Both window types show the same text when the model matches but does not suit the window.
    if (!v.acepta)
        v.mensaje = core::TextoIdioma(477);
    return v;
}

std::optional<qint64> DecodificarRelacion(const QByteArray& datos)
{
    return core::PalabraSiHay(datos, 0);
}

std::optional<int> DecodificarAnoBase(const QByteArray& datos)
{
    return core::PalabraSiHay(datos, 0);
}

CambiosGrupo DecodificarCambios(int grupo, const QByteArray& datos, int anoBase, int anoReferencia)
{
    CambiosGrupo g;
    bool valido = true;
    // The loop stops at the first short or invalid row, so later rows are neither checked nor
    // listed, while rows listed before it stay in g.filas.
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
            const int dia = ByteEn(datos, q), mes = ByteEn(datos, q + 1);
            const int hora = ByteEn(datos, q + 2), minuto = ByteEn(datos, q + 3);
            if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || hora > 23 || minuto > 59)
                valido = false;
        }
        if (!valido)
            break;
        // Example: anoBase 20, group 1, row 3 gives year 28; with reference 28, rows of years 27
        // and 28 are listed, though every row is still validated.
        const int anio = anoBase + grupo * kFilasPorGrupo + i;
        if (anio != anoReferencia && anio != anoReferencia - 1)
            continue;
        auto hora = [&](int q) {
            return core::TextoFechaMedidor(ByteEn(datos, q), ByteEn(datos, q + 1), anio, ByteEn(datos, q + 2),
                                           ByteEn(datos, q + 3), std::nullopt);
        };
        g.filas << hora(p) + QStringLiteral(" - ") + hora(p + 4);
    }
    // acepta reflects only validity: a valid group whose years all miss the reference is accepted
    // with no rows.
    g.acepta = valido;
    return g;
}

std::optional<QVector<quint16>> PalabrasMuestras(const QByteArray& datos)
{
    // An odd length means the answer was cut mid-word, so the whole block is refused rather than
    // decoding part of a sample.
    if (datos.size() % 2 != 0)
        return std::nullopt;
    QVector<quint16> v;
    v.reserve(datos.size() / 2);
    for (int i = 0; i < datos.size(); i += 2)
        v.push_back(static_cast<quint16>(PalabraEn(datos, i)));
    return v;
}

}  // namespace quelvo::readings
