// The real-time analysers' decoders: a run of answers (request, data bytes of
// any length) for a three-phase meter of any model index and for a
// single-phase one, as the polling loop hands them over.
// Asserts: an answer shorter than its request's registers is refused and
// changes nothing; a longer one is taken; the ratio is always 1..5000; every
// value field shows "." or a plain number (angles followed by "º"); every
// power-factor mark is "Ind." or "Cap.".
#include "readings/analyser_values.h"
#include "support/fuzz_input.h"

using namespace quelvo::readings;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

void ComprobarValores(const ValoresAnalizador& v, const QString& que)
{
    for (int i = 1; i <= kCamposAnalizador; ++i) {
        QString t = v.LblMag[static_cast<size_t>(i)];
        if (t == kSinValor)
            continue;
        if (t.endsWith(QStringLiteral("º")))
            t.chop(1);
        bool ok = false;
        t.toDouble(&ok);
        FUZZ_CHECK(ok || t.isEmpty(), que + QStringLiteral(" field %1 '%2'").arg(i).arg(v.LblMag[static_cast<size_t>(i)]));
    }
    for (const auto& [indice, marca] : v.LblMagCos)
        FUZZ_CHECK(marca == QStringLiteral("Ind.") || marca == QStringLiteral("Cap."), que + marca);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int modelo = static_cast<int>(in.entre(-1, 9));
    qint32 relacion = 1;
    ValoresAnalizador tri;
    ValoresAnalizador mono;
    while (!in.vacia()) {
        const auto p = static_cast<PeticionAnalizador>(in.byte() % 3);
        const bool trifasico = in.flag();
        const QByteArray datos = in.trozo(2 * CuentaRegistros(p) + 4);
        ValoresAnalizador& v = trifasico ? tri : mono;
        const ValoresAnalizador antes = v;
        const qint32 relacionAntes = relacion;
        const bool tomada = trifasico ? DecodificarTrifasico(p, datos, modelo, relacion, v)
                                      : DecodificarMonofasico(p, datos, v);
        const QString que = QStringLiteral("request %1 %2 ").arg(static_cast<int>(p)).arg(trifasico) + Hex(datos);
        const bool cabe = datos.size() >= 2 * CuentaRegistros(p);
        FUZZ_CHECK(tomada == (cabe && (trifasico || p != PeticionAnalizador::Relacion)), que);
        if (!tomada)
            FUZZ_CHECK(v.LblMag == antes.LblMag && v.LblMagCos == antes.LblMagCos && relacion == relacionAntes, que);
        FUZZ_CHECK(relacion >= 1 && relacion <= kRelacionMaxima, que);
        ComprobarValores(v, que);
    }
    return 0;
}
