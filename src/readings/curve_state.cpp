/*
 * Keeps the state of a load-curve window between answers: header values and summary texts,
 * daylight-saving rows, the sample-time list and the rows of the sample list. presenta_Datos is
 * the entry for each answer; it routes by tag to the decoders and updates the state. Samples are
 * refused when neither ultima nor the time list gives them a time, so an accepted header must come
 * before them. PrepararLista clears the rows and sets divisor, format and titles for a new read,
 * and the sorts order by time or column text with arrival position breaking ties.
 */
#include "readings/curve_state.h"

#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"

#include <algorithm>

namespace quelvo::readings {
namespace {

// Shown as the summary Txt[4] when a header is refused, or a model answer that held a code.
const QString kError = QStringLiteral("ERROR");

// Captions of OpPeriodo(0..3): 15, 30, 60 and 5 minutes.
constexpr std::array<int, 4> kPeriodoDeOpcion{15, 30, 60, 5};
// Language texts of the four period options, paired by position with kPeriodoDeOpcion.
constexpr std::array<int, 4> kTextoDeOpcion{127, 128, 129, 466};

// The time key compares the whole times: a sample stamped in 1999 (a meter whose
// clock restarted at 01/01/00) stays before 2000, where its two-digit key "99..."
// would put it after 2099. For times from 2000 on it is the order of the key texts.
int compararHoras(const FilaMuestra& a, const FilaMuestra& b)
{
    return a.hora < b.hora ? -1 : (b.hora < a.hora ? 1 : 0);
}

}  // namespace

// Any column number beyond the named ones returns the mark, so an unknown column sorts by mark.
const QString& FilaMuestra::Columna(int c) const
{
    switch (c) {
    case kColumnaBruto:
        return bruto;
    case kColumnaClave:
        return clave;
    case kColumnaFecha:
        return fecha;
    case kColumnaValor:
        return valor;
    default:
        return marca;
    }
}

QString TextoLecturaDetenida(int leidas, int pedidas)
{
    return core::TextoIdioma(610) + QStringLiteral(" %1 / %2").arg(leidas).arg(pedidas);
}

int IndiceOpcionPeriodo(int periodo)
{
    // Example: 5 minutes gives option 3; a period outside the table gives -1.
    for (std::size_t i = 0; i < kPeriodoDeOpcion.size(); ++i)
        if (kPeriodoDeOpcion[i] == periodo)
            return static_cast<int>(i);
    return -1;
}

EstadoCurva::EstadoCurva(TipoCurva tipo) : tipo_(tipo)
{
    // pausa starts as a function that does nothing, so a wait row does not block unless a window
    // sets its own.
    ResetInfoCurva();
    pausa = [](int) {};
}

void EstadoCurva::ResetInfoCurva()
{
    opcionPeriodo = -1;
    Txt[0] = Txt[1] = Txt[2] = QStringLiteral("-");
    Txt[3] = Txt[4] = QStringLiteral("?");
}

void EstadoCurva::PrepararLista(int modelo, int magnitud, const QString& entradaLinea)
{
    lista.clear();
    lista.shrink_to_fit();
    // Arrival positions restart at 0 for each read; every sort uses them to break ties.
    siguientePosicion_ = 0;
    titulos = {QStringLiteral("Id"), core::TextoIdioma(166), core::TextoIdioma(166), QString(), QString()};
    // The 3x1 list always divides by 100 and titles the value with the line's name; the ordinary
    // list takes the model's divisor, or 100 for an unknown index, only for a magnitude in range,
    // otherwise divisor, format and ratio keep their previous values.
    if (tresPorUno()) {
        DivisorCurva = 100;
        FormatoValor = QStringLiteral("0.00");
        titulos[kColumnaValor] = entradaLinea + u' ' + core::TextoIdioma(167);
    } else {
        if (magnitud >= 0 && magnitud < kMagnitudesCurva) {
            titulos[kColumnaValor] = core::TextoIdioma(167 + magnitud);
            RelacionAplicada = RelacionCurva;
            const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
            DivisorCurva = m ? m->divisor : 100;
            FormatoValor = QStringLiteral("0.00");
        }
    }
    titulos[kColumnaMarca] = core::TextoIdioma(582);
    // A new list is shown newest first.
    columnaOrden = kColumnaClave;
    descendente = true;
}

void EstadoCurva::ResetearRegistroFechasDeCambio()
{
    fechasCambio = readings::ResetearRegistroFechasDeCambio(LstCambiosFecha);
}

QString EstadoCurva::Resumen() const
{
    const QString fin = core::kSaltoLinea;
    // Summary order: period, count line, oldest sample time, newest sample time, each followed by
    // the line break.
    return Txt[2] + fin + Txt[1] + fin + Txt[3] + fin + Txt[0] + fin;
}

void EstadoCurva::CurvaCargasCalculoDeRegistros(int pasosMaximos)
{
    // With a header time, the sample times are counted back from the newest through the
    // daylight-saving changes; without one a default-made TiemposMuestras replaces the list, and
    // Txt[3] falls back to "?" when it has no oldest time.
    if (ultima)
        LstFechasRegistros =
            readings::CurvaCargasCalculoDeRegistros(*ultima, PeriodoCurva, MuestrasRegistradas, fechasCambio, pasosMaximos);
    else
        LstFechasRegistros = TiemposMuestras();
    const auto antigua = LstFechasRegistros.MasAntigua();
    Txt[3] = antigua ? antigua->Texto() : QStringLiteral("?");
    // consejoPickers shows the pickers' range as " oldest ~ newest ".
    consejoPickers = u' ' + Txt[3] + QStringLiteral(" ~ ") + Txt[0] + u' ';
    Txt[4] = Resumen();
}

void EstadoCurva::cabecera(const CabeceraCurva& c, bool fechas, HoraCurva ahora)
{
    // Each field is copied only when the answer held it, so a short header keeps the previous
    // values of the fields it did not reach.
    if (c.periodo >= 0)
        PeriodoCurva = c.periodo;
    if (c.capacidad >= 0)
        CapacidadCurva = c.capacidad;
    if (c.registradas >= 0)
        MuestrasRegistradas = c.registradas;
    // A period outside the four options shows its number with "? min." and leaves opcionPeriodo as
    // it was.
    if (c.periodo >= 0) {
        const int opcion = IndiceOpcionPeriodo(c.periodo);
        if (opcion >= 0) {
            opcionPeriodo = opcion;
            Txt[2] = core::TextoIdioma(kTextoDeOpcion[static_cast<std::size_t>(opcion)]);
        } else {
            Txt[2] = QString::number(c.periodo) + QStringLiteral("? min.");
        }
    }
    // A refused header sets the pickers' maximum, start and end to the current time and writes
    // ERROR; ultima and the other texts are left as they were.
    if (!c.valida()) {
        maximo = ahora;
        inicio = fin = ahora;
        Txt[4] = kError;
        return;
    }
    // A valid header always holds ultima, since a missing time refuses it as Fecha.
    ultima = c.ultima;
    Txt[0] = ultima->Texto();
    Txt[1] = QString::number(MuestrasRegistradas) + u' ' + core::TextoIdioma(476) + u' ' +
             QString::number(CapacidadCurva);
    maximo = ultima;
    // inicio and fin are pulled back so neither lies after the newest sample.
    inicio = std::min(inicio, *maximo);
    fin = std::min(fin, *maximo);
    Txt[4] = Resumen();
    // A read by dates rebuilds the sample-time list; a read of the last samples only moves the end
    // to the newest sample.
    if (fechas)
        CurvaCargasCalculoDeRegistros();
    else
        fin = *ultima;
}

bool EstadoCurva::muestras(const QByteArray& datos, bool porLista)
{
    const auto palabras = PalabrasMuestras(datos);
    if (!palabras)
        return false;
    for (quint16 palabra : *palabras) {
        std::optional<HoraCurva> hora;
        // The list stamp moves forward through the time list from IndiceMuestra; the calculated
        // stamp counts back from the newest sample, so the index steps +1 or -1 per word.
        if (porLista) {
            if (IndiceMuestra >= 0 && IndiceMuestra < LstFechasRegistros.size())
                hora = LstFechasRegistros.Hora(static_cast<int>(IndiceMuestra));
        } else if (ultima) {
            hora = FechaRegistroCurvaCalculado(*ultima, PeriodoCurva, IndiceMuestra);
        }
        // The first word without a time refuses the whole answer, but rows already pushed from it
        // stay in the list.
        if (!hora)
            return false;
        // The ratio is taken from RelacionCurva on every word, so a ratio answer that came after
        // PrepararLista still applies.
        RelacionAplicada = RelacionCurva;
        const ValorMuestra v = formatearValorMagnitud(palabra, DivisorCurva, RelacionAplicada);
        MuestraAusente = v.ausente;
        FilaMuestra f;
        f.bruto = v.sinformato;
        f.clave = hora->Clave();
        f.fecha = hora->Texto();
        f.hora = *hora;
        f.valor = v.valor;
        // A sample not recorded reads 0 like a period without consumption: the mark
        // tells the two apart, in both windows' lists and CSV files.
        if (v.ausente)
            f.marca = core::TextoIdioma(583);
        // posicion records arrival order across the whole read; the sorts use it to keep both
        // samples of a repeated hour in meter order.
        f.posicion = siguientePosicion_++;
        lista.push_back(std::move(f));
        IndiceMuestra += porLista ? 1 : -1;
    }
    return true;
}

DecisionDecodificador EstadoCurva::presenta_Datos(int etiqueta, const QByteArray& datos, int modelo, HoraCurva ahora)
{
    DecisionDecodificador d;
    const int primerGrupo = EtiquetaNumero(EtiquetaCurva::Cambios);
    switch (etiqueta) {
    // The wait row only pauses; d stays refused, as for any tag not handled.
    case EtiquetaNumero(EtiquetaCurva::Espera):
        if (pausa)
            pausa(1000);
        break;
    case EtiquetaNumero(EtiquetaCurva::Cabecera):
    case EtiquetaNumero(EtiquetaCurva::CabeceraFechas): {
        const CabeceraCurva c = DecodificarCabecera(datos);
        cabecera(c, etiqueta == EtiquetaNumero(EtiquetaCurva::CabeceraFechas), ahora);
        // The state is updated even from a refused header; only the acceptance depends on
        // validity.
        d.acepta = c.valida();
        break;
    }
    case EtiquetaNumero(EtiquetaCurva::MuestrasCalculadas):
        d.acepta = muestras(datos, false);
        break;
    case EtiquetaNumero(EtiquetaCurva::MuestrasLista):
        d.acepta = muestras(datos, true);
        break;
    case EtiquetaNumero(EtiquetaCurva::Relacion):
        // The 3x1 window never asks for the ratio and has no use for it.
        if (!tresPorUno()) {
            if (const auto r = DecodificarRelacion(datos)) {
                RelacionCurva = *r;
                // The record keeps the ratio the samples are multiplied by.
                if (guardarRelacion)
                    guardarRelacion(RelacionEfectiva(*r));
                d.acepta = true;
            }
        }
        break;
    case EtiquetaNumero(EtiquetaCurva::Modelo): {
        const VeredictoModeloCurva v = VerificarModeloCurva(datos, modelo, tresPorUno());
        d.acepta = v.acepta;
        d.mensaje = v.mensaje;
        // ERROR is written only when a model code was read; a short answer is refused without
        // touching the summary.
        if (!v.acepta && v.codigo >= 0)
            Txt[4] = kError;
        break;
    }
    case EtiquetaNumero(EtiquetaCurva::AnoBase):
        if (const auto a = DecodificarAnoBase(datos)) {
            AnoBaseCambios = *a;
            // The base year is stored even above 49, but the answer is then refused.
            d.acepta = *a <= kAnoBaseMaximo;
        }
        break;
    default:
        if (etiqueta >= primerGrupo && etiqueta < primerGrupo + kGruposCambios) {
            // The reference is the newest sample's year in two digits; without a header time it is
            // 0, so only rows of year 0 can be listed.
            const int referencia = ultima ? ultima->anio() % 100 : 0;
            const CambiosGrupo g = DecodificarCambios(etiqueta - primerGrupo, datos, AnoBaseCambios, referencia);
            // Rows are appended across groups even when the group is refused, so a refused group
            // still adds the rows listed before its bad row.
            LstCambiosFecha << g.filas;
            d.acepta = g.acepta;
        }
        break;
    }
    return d;
}

void EstadoCurva::Ordenar(int columna, bool desc)
{
    // The date column sorts by time, because its dd/mm/yy text would not order by year.
    const int c = columna == kColumnaFecha ? kColumnaClave : columna;
    std::stable_sort(lista.begin(), lista.end(), [c, desc](const FilaMuestra& a, const FilaMuestra& b) {
        // Other columns compare as plain text, so values order by characters: "10.00" comes before
        // "9.00".
        const int r = c == kColumnaClave ? compararHoras(a, b) : QString::compare(a.Columna(c), b.Columna(c));
        if (r != 0)
            return desc ? r > 0 : r < 0;
        // Ties fall back to arrival position in the same direction as the sort.
        return desc ? a.posicion > b.posicion : a.posicion < b.posicion;
    });
    // Recording the column and direction lets the next click on that column reverse it.
    columnaOrden = c;
    descendente = desc;
}

void EstadoCurva::OrdenarNuevasPrimero()
{
    Ordenar(kColumnaClave, true);
}

void EstadoCurva::OrdenarPorFecha()
{
    Ordenar(kColumnaClave, false);
}

void EstadoCurva::ClicColumna(int columna)
{
    // A date click always reverses the current direction; a first click on another column sorts it
    // descending, a second ascending, a third descending again.
    if (columna == kColumnaFecha)
        Ordenar(kColumnaClave, !descendente);
    else
        Ordenar(columna, !(columna == columnaOrden && descendente));
}

std::vector<const FilaMuestra*> EstadoCurva::FilasAscendentes() const
{
    std::vector<const FilaMuestra*> v;
    v.reserve(lista.size());
    for (const auto& f : lista)
        v.push_back(&f);
    // Pointers are sorted so the list keeps its own order; equal times fall back to arrival
    // position, so a repeated hour keeps the meter's order.
    std::sort(v.begin(), v.end(), [](const FilaMuestra* a, const FilaMuestra* b) {
        const int r = compararHoras(*a, *b);
        return r != 0 ? r < 0 : a->posicion < b->posicion;
    });
    return v;
}

}  // namespace quelvo::readings
