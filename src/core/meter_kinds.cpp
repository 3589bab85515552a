/*
 * Turns the model code a meter reports into its table index, judges it against the model a record
 * expects, and builds the refusal message from a pair of consecutive language texts for each
 * verdict.
 */
#include "core/meter_kinds.h"

namespace quelvo::core {

namespace {

constexpr int kTextoOtroModelo = 467;          // then 468
constexpr int kTextoModeloDesconocido = 469;  // then 470

}  // namespace

int IndiceDeCodigoModelo(int codigo)
{
    const ModeloMedidor* m = ModeloPorCodigo(codigo);
    return m ? m->indice : 0;
}

VeredictoModelo VerificarModelo(int codigo, int indiceEsperado)
{
    const int indice = IndiceDeCodigoModelo(codigo);
    // Index 0 is tested before comparing, so an unknown code is Desconocido even when the expected
    // index is 0.
    if (indice == 0)
        return VeredictoModelo::Desconocido;
    return indice == indiceEsperado ? VeredictoModelo::Coincide : VeredictoModelo::OtroModelo;
}

QString TextoVeredictoModelo(VeredictoModelo veredicto, int codigo, int blancos,
                             const std::function<QString(int)>& textos)
{
    if (veredicto == VeredictoModelo::Coincide)
        return {};
    // For unknown code 1234 with one blank, the message is text 469 + " " + "1234" + text 470.
    const int primero = veredicto == VeredictoModelo::OtroModelo ? kTextoOtroModelo : kTextoModeloDesconocido;
    return textos(primero) + QString(blancos, QLatin1Char(' ')) + QString::number(codigo) + textos(primero + 1);
}

}  // namespace quelvo::core
