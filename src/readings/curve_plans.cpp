/*
 * Builds the request tables of the curve windows, each row a function-4 read with its register,
 * count, answer tag and status text, and computes the register ranges that sample reads cover. The
 * tags set here are the ones EstadoCurva::presenta_Datos switches on, so a row's tag decides how
 * its answer is decoded.
 */
#include "readings/curve_plans.h"

#include "core/language.h"
#include "core/meter_kinds.h"

#include <algorithm>

namespace quelvo::readings {
namespace {

comms::FilaPeticion lectura(int registro, int cuenta, EtiquetaCurva etiqueta, const QString& texto,
                           int desplazamiento = 0)
{
    // desplazamiento is added to the tag so the five daylight-saving groups get tags 10 to 14 from
    // one EtiquetaCurva value.
    return comms::FilaLectura(registro, cuenta, EtiquetaNumero(etiqueta) + desplazamiento, texto);
}

// "0x", the register in upper-case hexadecimal, a blank and the text.
QString textoRegistro(int registro, int texto)
{
    // Example: register 0x4000 gives "0x4000 " followed by the text; 767 would give "0x2FF ".
    return QStringLiteral("0x") + QString::number(registro, 16).toUpper() + u' ' + core::TextoIdioma(texto);
}

}  // namespace

PlanCurva PlanCabecera(TipoCurva tipo, int modelo)
{
    PlanCurva p;
    // The 3x1 read starts at the firmware register and takes two words, which puts the model code
    // at byte 2 of its answer, where VerificarModeloCurva looks.
    if (tipo == TipoCurva::TresPorUno)
        p.push_back(lectura(kRegistroFirmware, 2, EtiquetaCurva::Modelo, core::TextoIdioma(279)));
    else
        p.push_back(lectura(kRegistroModelo, 1, EtiquetaCurva::Modelo, core::TextoIdioma(279)));
    p.push_back(lectura(kRegistroCabeceraCurva, kRegistrosCabeceraCurva, EtiquetaCurva::Cabecera,
                 textoRegistro(kRegistroCabeceraCurva, 178)));
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    // The ratio row is added only for the ordinary window and only when the index names a known
    // transformer-connected model; an unknown index adds no row.
    if (tipo == TipoCurva::Ordinaria && m && m->transformador)
        p.push_back(lectura(kRegistroRelacion, 1, EtiquetaCurva::Relacion, textoRegistro(kRegistroRelacion, 343)));
    return p;
}

PlanCurva PlanCambios()
{
    PlanCurva p;
    p.push_back(lectura(kRegistroAnoBase, 1, EtiquetaCurva::AnoBase, core::TextoIdioma(191)));
    for (int g = 0; g < kGruposCambios; ++g)
        p.push_back(lectura(kRegistroCambios + g * kRegistrosGrupoCambios, kRegistrosGrupoCambios, EtiquetaCurva::Cambios,
                     core::TextoIdioma(192) + QStringLiteral(" %1").arg(g + 1), g));
    return p;
}

PlanCurva PlanCabeceraMuestras(EtiquetaCurva etiqueta)
{
    return {lectura(kRegistroCabeceraCurva, kRegistrosCabeceraCurva, etiqueta, u' ' + core::TextoIdioma(171))};
}

QVector<BloqueMuestras> PlanBloques(int primero, int ultimo)
{
    QVector<BloqueMuestras> b;
    // Example: 100..160 gives blocks (100,25), (125,25) and (150,11); primero above ultimo gives
    // no block.
    for (int r = primero; r <= ultimo; r += kRegistrosPorBloque)
        b.push_back({r, std::min(kRegistrosPorBloque, ultimo - r + 1)});
    return b;
}

PlanCurva PlanMuestras(int primero, int ultimo, EtiquetaCurva etiqueta)
{
    const QVector<BloqueMuestras> bloques = PlanBloques(primero, ultimo);
    const QString texto = core::TextoIdioma(172);
    // K is the last block's index, so the status texts run from 0 / K to K / K; with no block K is
    // -1 and the plan is empty.
    const int K = static_cast<int>(bloques.size()) - 1;
    PlanCurva p;
    p.reserve(bloques.size());
    for (int k = 0; k <= K; ++k) {
        const BloqueMuestras& b = bloques[k];
        const QString estado = etiqueta == EtiquetaCurva::MuestrasLista
                                   ? QStringLiteral("%1 / %2 ").arg(k).arg(K) + texto
                                   : QString::number(b.cuenta) + texto;
        p.push_back(lectura(b.inicio, b.cuenta, etiqueta, estado));
    }
    return p;
}

TramoRegistros RegistrosRango(int banco, int RegI, int RegF)
{
    TramoRegistros t;
    // The first register is held to the bank's last one, and ultimo is counted from it, so the
    // read keeps its length RegF - RegI + 1.
    t.primero = std::min(PrimerRegistroBanco(banco) + RegI, UltimoRegistroBanco(banco));
    t.ultimo = t.primero + (RegF - RegI);
    return t;
}

TramoRegistros RegistrosUltimas(int banco, int n, int registradas, int capacidad)
{
    TramoRegistros t;
    // Counting ends at the newest recorded sample: with 500 recorded in a capacity of 9000 the
    // last register is the bank's first + 499, and n = 100 starts at first + 400.
    t.ultimo = PrimerRegistroBanco(banco) + std::min(registradas, capacidad) - 1;
    t.primero = t.ultimo - n + 1;
    return t;
}

}  // namespace quelvo::readings
