// The load-curve windows' answer decoder: a window (ordinary or 3x1), a model
// index, the present time, then a run of answers (tag, sample index, data bytes)
// handed to presenta_Datos as the request runner does, then the list sorted and
// exported.
// Asserts: an accepted header leaves a valid period, 1 <= recorded <= capacity
// <= 9000, the newest sample's time and (tag 5) one sample time per recorded
// sample; an accepted sample answer adds one row per word with a real time and
// a plain value;
// an accepted base year is below 50; the daylight-saving rows listed are of the
// 31-character shape; sorting keeps every row, and the rows given to the store
// ascend by their whole time (bank order within one time); the store keeps
// those from 2000 on in that order and counts the others; the tariff file holds
// one record per row.
#include "readings/curve_decoder.h"
#include "readings/curve_export.h"
#include "readings/curve_state.h"
#include "web/web_exports.h"
#include "support/fuzz_input.h"

using namespace quelvo::readings;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

constexpr int kEtiquetas[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 98, 0, 8, 15};

bool Numero(const QString& t)
{
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    EstadoCurva e(in.flag() ? TipoCurva::TresPorUno : TipoCurva::Ordinaria);
    const int modelo = static_cast<int>(in.entre(0, 8));
    const HoraCurva ahora = HoraCurva::DeMinutos(in.entre(0, 100LL * 366 * 24 * 60));
    e.pausa = [](int) {};
    e.ResetInfoCurva();
    e.PrepararLista(modelo, static_cast<int>(in.entre(0, 3)), QStringLiteral("L1"));

    for (int n = 0; n < 64 && !in.vacia(); ++n) {
        const int etiqueta = kEtiquetas[in.byte() % std::size(kEtiquetas)];
        if (in.flag())
            e.IndiceMuestra = in.entre(-2, 9100);
        if (etiqueta == EtiquetaNumero(EtiquetaCurva::CabeceraFechas) && in.flag())
            e.ResetearRegistroFechasDeCambio();
        const QByteArray datos = in.trozo(250);
        const size_t filas = e.lista.size();
        const DecisionDecodificador d = e.presenta_Datos(etiqueta, datos, modelo, ahora);
        const QString que = QStringLiteral("tag %1 ").arg(etiqueta) + Hex(datos);
        switch (static_cast<EtiquetaCurva>(etiqueta)) {
        case EtiquetaCurva::Cabecera:
        case EtiquetaCurva::CabeceraFechas:
            if (d.acepta) {
                FUZZ_CHECK(PeriodoValido(e.PeriodoCurva) && e.ultima, que);
                FUZZ_CHECK(e.MuestrasRegistradas >= 1 && e.MuestrasRegistradas <= e.CapacidadCurva &&
                               e.CapacidadCurva <= kCapacidadMaxima,
                           que);
                FUZZ_CHECK(HoraCurva::DeTexto(e.ultima->Texto()) == e.ultima, que);
                if (etiqueta == EtiquetaNumero(EtiquetaCurva::CabeceraFechas))
                    FUZZ_CHECK(e.LstFechasRegistros.size() == e.MuestrasRegistradas, que);
            }
            break;
        case EtiquetaCurva::MuestrasCalculadas:
        case EtiquetaCurva::MuestrasLista:
            if (d.acepta)
                FUZZ_CHECK(e.lista.size() == filas + static_cast<size_t>(datos.size() / 2), que);
            for (size_t i = filas; i < e.lista.size(); ++i) {
                const FilaMuestra& f = e.lista[i];
                FUZZ_CHECK(f.fecha.size() == 14 && f.fecha.at(2) == u'/' && f.fecha.at(11) == u':', que + f.fecha);
                FUZZ_CHECK(f.clave.size() == 10 && Numero(f.clave) && Numero(f.valor) && Numero(f.bruto), que + f.valor);
            }
            break;
        case EtiquetaCurva::AnoBase:
            if (d.acepta)
                FUZZ_CHECK(e.AnoBaseCambios >= 0 && e.AnoBaseCambios <= kAnoBaseMaximo, que);
            break;
        default:
            break;
        }
        for (const QString& fila : e.LstCambiosFecha)
            FUZZ_CHECK(fila.size() == 31 && fila.mid(14, 3) == QStringLiteral(" - "), que + fila);
    }

    // The list sorted by every column, then given to the store, the tariff file and order 6.
    const size_t filas = e.lista.size();
    for (int c = 0; c <= kColumnaMarca; ++c)
        e.ClicColumna(c);
    FUZZ_CHECK(e.lista.size() == filas, QStringLiteral("rows lost in sorting"));
    // The store's order is the whole time (a sample before 2000 comes before the
    // ones of 2000, whatever its two-digit key), a repeated time in bank order.
    const std::vector<const FilaMuestra*> ascendentes = e.FilasAscendentes();
    FUZZ_CHECK(ascendentes.size() == filas, QStringLiteral("rows lost for the store"));
    for (size_t i = 1; i < ascendentes.size(); ++i) {
        const FilaMuestra& a = *ascendentes[i - 1];
        const FilaMuestra& b = *ascendentes[i];
        FUZZ_CHECK(a.hora < b.hora || (a.hora == b.hora && a.posicion < b.posicion), a.fecha + u' ' + b.fecha);
    }
    e.OrdenarPorFecha();
    const QByteArray tar = TarCurva(e);
    const qsizetype registro = quelvo::web::CrearRegistroTarificacion(0, 0, 0).size();
    FUZZ_CHECK(tar.startsWith(quelvo::web::kCabeceraTarificacion) &&
                   tar.size() == quelvo::web::kCabeceraTarificacion.size() + registro * static_cast<qsizetype>(filas),
               QString::number(tar.size()));
    CsvCurva(e, QStringLiteral("meter"), {u';', u',', u'/', u':'});
    quelvo::web::Web_SolicitarCurvaCargasLeida(FilasCurvaLeida(e));
    // Every listed sample is stored or counted as left out: the store takes the
    // samples from 2000 on, in the order above, each with its word and key.
    const MuestrasParaAlmacen almacen = MuestrasAlmacen(e);
    FUZZ_CHECK(almacen.muestras.size() + almacen.anterioresA2000 == static_cast<qsizetype>(e.lista.size()),
               QString::number(almacen.anterioresA2000));
    qsizetype guardada = 0;
    for (const FilaMuestra* f : e.FilasAscendentes()) {
        if (f->hora.anio() < 2000)
            continue;
        FUZZ_CHECK(guardada < almacen.muestras.size(), f->fecha);
        const auto& m = almacen.muestras[guardada++];
        FUZZ_CHECK(m.fecha == f->clave && m.valor == f->bruto, f->fecha + u' ' + m.fecha);
    }
    return 0;
}
