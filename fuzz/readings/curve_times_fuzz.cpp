// Load-curve sample times: the walk back from the newest sample across
// daylight-saving changes (change rows built around the newest sample's year, or
// any text), then a search range turned into bank positions, and sample words
// turned into texts.
// Asserts: the walk gives one position per recorded sample, the positions
// without a time all before those with one, no time after the newest sample;
// a search range gives positions RegI <= RegF that have times when any
// position has; a time's text reads back to the same time for years
// 2000..2099; a word is marked missing only as 0xFFFF in the ordinary window.
#include "readings/curve_times.h"
#include "support/fuzz_input.h"

using namespace quelvo::readings;
using quelvo::fuzz::FuzzInput;

namespace {

QString Dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A change row near the newest sample: summer and winter change of a year.
QString FilaCambio(FuzzInput& in, int anio)
{
    auto hora = [&](int mes) {
        return Dos(static_cast<int>(in.entre(1, 31))) + u'/' + Dos(mes) + u'/' + Dos(anio % 100) + u' ' +
               Dos(static_cast<int>(in.entre(0, 23))) + u':' + Dos(static_cast<int>(in.entre(0, 59)));
    };
    const QString verano = hora(static_cast<int>(in.entre(1, 12)));
    return verano + QStringLiteral(" - ") + hora(static_cast<int>(in.entre(1, 12)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::optional<HoraCurva> campos =
        HoraCurva::DeCampos(static_cast<int>(in.entre(0, 99)), static_cast<int>(in.entre(1, 12)),
                            static_cast<int>(in.entre(1, 31)), static_cast<int>(in.entre(0, 23)),
                            static_cast<int>(in.entre(0, 59)));
    const HoraCurva ultima = campos ? *campos : HoraCurva::DeMinutos(in.entre(-1000000000, 1000000000));
    const int periodo = in.flag() ? kPeriodosCurva[in.byte() % 4] : static_cast<int>(in.entre(-1, 120));
    const int registradas = static_cast<int>(in.entre(-1, 9000));
    const int pasos = in.flag() ? kPasosRecorrido : static_cast<int>(in.entre(0, kPasosRecorrido));
    QStringList filas;
    for (int n = static_cast<int>(in.entre(0, 2)); n > 0; --n)
        filas << (in.flag() ? FilaCambio(in, ultima.anio() - static_cast<int>(in.entre(0, 1))) : in.textoHasta('\0'));
    const FechasCambio cambios = ResetearRegistroFechasDeCambio(filas);

    const QString que = ultima.Texto() + QStringLiteral(" every %1 min, %2 samples, ").arg(periodo).arg(registradas) +
                        filas.join(u'|');
    if (ultima.anio() >= 2000 && ultima.anio() <= 2099)
        FUZZ_CHECK(HoraCurva::DeTexto(ultima.Texto()) == ultima, que);

    const TiemposMuestras t = CurvaCargasCalculoDeRegistros(ultima, periodo, registradas, cambios, pasos);
    FUZZ_CHECK(t.size() == (registradas > 0 && periodo > 0 ? registradas : 0), que);
    FUZZ_CHECK(t.PrimeraConHora() >= 0 && t.PrimeraConHora() <= t.size(), que);
    for (int i = 0; i < t.size(); ++i) {
        FUZZ_CHECK(t.TieneHora(i) == (i >= t.PrimeraConHora()), que);
        if (const auto h = t.Hora(i))
            FUZZ_CHECK(*h <= ultima, que + QStringLiteral(" position %1 at ").arg(i) + h->Texto());
    }

    const HoraCurva inicio = ultima - in.entre(-100000, 1000000);
    const HoraCurva fin = ultima - in.entre(-100000, 1000000);
    const RangoMuestras r = ReajustandoFechasDeBusqueda(inicio, fin, periodo, t);
    FUZZ_CHECK(r.RegI <= r.RegF && r.inicio <= r.fin, que);
    if (t.PrimeraConHora() < t.size())
        FUZZ_CHECK(t.TieneHora(r.RegI) && t.TieneHora(r.RegF), que + QStringLiteral(" %1..%2").arg(r.RegI).arg(r.RegF));

    const quint16 palabra = in.u16();
    const ValorMuestra v = formatearValorMagnitud(palabra, in.entre(0, 1000), in.entre(0, 5000));
    FUZZ_CHECK(v.ausente == (palabra == kMuestraAusente), v.sinformato);
    bool ok = false;
    v.valor.toDouble(&ok);
    FUZZ_CHECK(ok && v.valor.indexOf(u'.') == v.valor.size() - 3, v.valor);
    return 0;
}
