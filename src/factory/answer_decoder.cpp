/*
 * Decodes one factory answer in two steps: DecodificarRespuestaFabrica first checks that the data
 * holds the bytes its tag needs, then turns them into one alternative of RespuestaFabrica.
 * PonerRespuesta writes that value into the window's result, its panel lists, the shared day
 * tables or the holidays. presenta_Datos joins both steps, and derives the year of the next
 * daylight-saving row from the base and the rows already read. CambiosBase clears the rows and
 * sets the base, so it has to come before the CambiosFilas blocks for their years to count from
 * it.
 */
#include "factory/answer_decoder.h"

#include "comms/modbus_codec.h"
#include "config/answer_decoding.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "core/answer_bytes.h"
#include "core/meter_kinds.h"
#include "core/overloaded.h"
#include "factory/read_plan.h"

#include <algorithm>
#include <variant>

namespace quelvo::factory {
namespace {

inline constexpr int kBytesTablaDia = core::kLongitudTramaTablaDia;
inline constexpr int kBytesFestivos = core::kLongitudTramaFestivos;
// A daylight-saving block is taken as exactly 40 bytes; any bytes past them are cut off with
// left().
inline constexpr int kBytesBloqueCambios = 40;
// The clock and the last energy clear both need six bytes.
inline constexpr int kBytesReloj = 6;
inline constexpr int kBytesSerie = 4;
inline constexpr int kBytesPalabra = 2;
// The weekday answer is two words: the day, then its type.
inline constexpr int kBytesDiaSemana = 4;
// Day types run 0..3: 0 is a working day, and 1..3 map onto consecutive texts from
// kTextoPrimerTipoDia.
inline constexpr int kTiposDia = 4;

int palabra(const QByteArray& datos, int desde = 0)
{
    return core::PalabraEn(datos, desde);
}

// True when n lies in the run of cuantos tags from primero; with primero numbered 100 and cuantos
// 12, tags 100..111 are in and 112 is out.
bool entre(int n, IdFabrica primero, int cuantos)
{
    return n >= Numero(primero) && n < Numero(primero) + cuantos;
}

// Day tables 0 and 1 (also shown in LstTou) and 2..7.
bool esTablaDia(int id)
{
    return id == Numero(IdFabrica::TablaLista0) || id == Numero(IdFabrica::TablaLista1) ||
           entre(id, IdFabrica::Tabla2, core::kNumTablasDia - 2);
}

int indiceCurva(int minutos)
{
    // The search skips index 0. A period of 0, or any value not in the table, therefore gives 0
    // ("No Definido"); 15 minutes is found at index 2.
    const auto it = std::find(kPeriodosCurvaFabrica.begin() + 1, kPeriodosCurvaFabrica.end(), minutos);
    return it == kPeriodosCurvaFabrica.end() ? 0 : static_cast<int>(it - kPeriodosCurvaFabrica.begin());
}

QString textoEstacion(int palabra, const config::Textos& textos)
{
    // Only the exact words kEstacionInvierno and kEstacionVerano are named; any other word shows
    // the unknown text.
    if (palabra == kEstacionInvierno)
        return textos(kTextoInvierno);
    if (palabra == kEstacionVerano)
        return textos(kTextoVerano);
    return textos(kTextoDesconocido);
}

QString textoDiaSemana(int dia, int tipo, const config::Textos& textos)
{
    // Day 0..6 picks text kTextoPrimerDiaSemana + day, and 7 or more shows unknown. Type 0 is a
    // working day, type 1..3 gives kTextoPrimerTipoDia + type - 1 (type 2 gives 481), and 4 or
    // more gives unknown.
    const QString d = dia < 7 ? textos(kTextoPrimerDiaSemana + dia) : textos(kTextoDesconocido);
    QString t = textos(kTextoDesconocido);
    if (tipo == 0)
        t = textos(kTextoDiaLaborable);
    else if (tipo < kTiposDia)
        t = textos(kTextoPrimerTipoDia + tipo - 1);
    return d + QChar('\n') + t;
}

}  // namespace

RespuestaFabrica DecodificarRespuestaFabrica(int id, const QByteArray& datos, const ContextoDecodificador& c,
                                             int primerAnioCambios, const config::Textos& textos)
{
    // Works out whether the answer is too short for its tag. A CambiosFilas block needs 40 bytes,
    // and a day table and a holiday month need their frame lengths. The clock and the energy clear
    // need 6 bytes, the weekday and the serial number 4, and every other tag one word. An unknown
    // tag needs only 2 bytes here and still decodes to monostate below.
    const bool corta = [&datos, id] {
        const auto falta = [&datos](int bytes) { return datos.size() < bytes; };
        if (entre(id, IdFabrica::CambiosFilas, config::kBloquesCambios))
            return falta(kBytesBloqueCambios);
        if (esTablaDia(id))
            return falta(kBytesTablaDia);
        if (entre(id, IdFabrica::Festivos, 12))
            return falta(kBytesFestivos);
        switch (static_cast<IdFabrica>(id)) {
        case IdFabrica::Reloj:
        case IdFabrica::BorradoEnergia:
            return falta(kBytesReloj);
        case IdFabrica::DiaSemana:
            return falta(kBytesDiaSemana);
        case IdFabrica::NumeroSerie:
            return falta(kBytesSerie);
        case IdFabrica::Display:
            // Display is never too short here; what few or no bytes yield is left to
            // PaginasDeBytes.
            return false;
        default:
            return falta(kBytesPalabra);
        }
    }();
    if (corta)
        return std::monostate{};

    // The block's rows get years counting up from primerAnioCambios.
    if (entre(id, IdFabrica::CambiosFilas, config::kBloquesCambios)) {
        FilasCambiosFabrica f;
        for (const config::FechaCambio& fecha :
             config::DecodificarFechasCambio(datos.left(kBytesBloqueCambios), primerAnioCambios))
            f.filas << config::FilaFabrica(fecha);
        return f;
    }
    if (esTablaDia(id)) {
        // A tag below Tabla2 counts from TablaLista0. From Tabla2 on, the table is the offset plus
        // 2, so Tabla2 + 3 is table 5.
        const int tabla = id < Numero(IdFabrica::Tabla2) ? id - Numero(IdFabrica::TablaLista0)
                                                         : id - Numero(IdFabrica::Tabla2) + 2;
        const QStringList periodos = config::DecodificarTablaDia(datos.left(kBytesTablaDia));
        // At most kPeriodosPorTabla periods are kept; slots past the decoded ones keep what they
        // held when the value is put.
        return TablaDiaFabrica{tabla, periodos.mid(0, core::kPeriodosPorTabla)};
    }
    if (entre(id, IdFabrica::Festivos, 12)) {
        // The month is 1-based: Festivos gives month 1 and Festivos + 11 gives month 12.
        const int mes = id - Numero(IdFabrica::Festivos) + 1;
        const QStringList claves = config::DecodificarFestivosMes(mes, datos.left(kBytesFestivos));
        return FestivosFabrica{mes, claves.mid(0, core::kFestivosPorMes)};
    }

    switch (static_cast<IdFabrica>(id)) {
    case IdFabrica::Modelo:
        return ModeloFabrica{core::IndiceDeCodigoModelo(palabra(datos))};
    case IdFabrica::Firmware:
        // The two firmware bytes are passed separately, in byte order, not as one word.
        return FirmwareFabrica{config::TextoFirmware(static_cast<quint8>(datos[0]), static_cast<quint8>(datos[1]))};
    case IdFabrica::Curva:
        return TipoCurvaFabrica{indiceCurva(palabra(datos))};
    case IdFabrica::Reloj: {
        RelojFabrica r;
        // A clock that does not decode gives an empty text, and that text is still checked against
        // c.ahora for its colour.
        r.texto = config::DecodificarReloj(datos).value_or(QString());
        r.color = config::RelojDesfasado(r.texto, c.ahora) ? kColorFechaDesfasada : kColorFechaNormal;
        return r;
    }
    case IdFabrica::BorradoEnergia:
        return BorradoEnergiaFabrica{config::DecodificarBorradoEnergia(datos).value_or(QString())};
    case IdFabrica::CambiosBase:
        return BaseCambiosFabrica{palabra(datos)};
    case IdFabrica::Display:
        // Without a catalogue the decoded list is empty, and putting it empties the programmed
        // pages.
        return DisplayFabrica{c.catalogo ? config::PaginasDeBytes(datos, *c.catalogo, c.indiceModelo) : QStringList()};
    case IdFabrica::Estacion:
        return EstacionFabrica{textoEstacion(palabra(datos), textos)};
    case IdFabrica::DiaSemana:
        // The weekday is in the first word and the day type in the second (bytes 2 and 3).
        return DiaSemanaFabrica{textoDiaSemana(palabra(datos), palabra(datos, 2), textos)};
    case IdFabrica::NumeroSerie:
        // The four bytes form one double word, shown in decimal.
        return NumeroSerieFabrica{QString::number(comms::BytesAPalabraDoble(datos))};
    default:
        return std::monostate{};
    }
}

void PonerRespuesta(const RespuestaFabrica& respuesta, DestinoLectura& d)
{
    ResultadoLectura& r = d.resultado;
    // One handler per alternative; std::visit picks one by the decoded type, and a missing handler
    // would not compile.
    std::visit(core::Sobrecarga{
                   [](std::monostate) {},
                   [&r](const ModeloFabrica& m) { r.IndiceModeloLeido = m.indice; },
                   [&r](const FirmwareFabrica& f) { r.TxtFirmware = f.texto; },
                   [&r](const TipoCurvaFabrica& t) { r.LstTipoCurva = t.indice; },
                   [&r](const RelojFabrica& f) {
                       r.TxtFechaEquipo = f.texto;
                       r.ColorFechaEquipo = f.color;
                   },
                   [&r](const BorradoEnergiaFabrica& b) { r.TxtFechaclear = b.fecha; },
                   [&r, &d](const BaseCambiosFabrica& b) {
                       r.AnoBaseCambios = b.base;
                       // The base comes ahead of the rows, so the list is emptied here and the
                       // CambiosFilas blocks that follow append from the start.
                       d.listas.LstCambiosFecha.clear();
                   },
                   [&d](const FilasCambiosFabrica& f) { d.listas.LstCambiosFecha << f.filas; },
                   [&d](const TablaDiaFabrica& t) {
                       // Each period overwrites its slot by position in the shared table t.tabla.
                       auto& fila = d.tablas[static_cast<std::size_t>(t.tabla)];
                       for (int k = 0; k < t.periodos.size(); ++k) {
                           const QString& p = t.periodos[k];
                           fila[static_cast<std::size_t>(k)] = p;
                           // Only tables 0 and 1 also feed LstTou. upper_bound inserts each period
                           // after any equal ones, which keeps the list sorted, and the periods
                           // are added to what the list already holds.
                           if (t.tabla < static_cast<int>(d.listas.LstTou.size())) {
                               QStringList& lista = d.listas.LstTou[static_cast<std::size_t>(t.tabla)];
                               lista.insert(std::upper_bound(lista.begin(), lista.end(), p), p);
                           }
                       }
                   },
                   [&d](const FestivosFabrica& f) {
                       // The row is picked by f.mes itself, 1..12, not by mes - 1.
                       auto& fila = d.festivos[static_cast<std::size_t>(f.mes)];
                       for (int k = 0; k < f.claves.size(); ++k)
                           fila[static_cast<std::size_t>(k)] = f.claves[k];
                   },
                   [&d](const DisplayFabrica& p) { d.listas.LstDisplayProgramados = p.paginas; },
                   [&r](const EstacionFabrica& e) { r.LblEstacion = e.texto; },
                   [&r](const DiaSemanaFabrica& e) { r.LblDiaSemana = e.texto; },
                   [&r](const NumeroSerieFabrica& n) { r.TxtSerialNumber = n.texto; },
               },
               respuesta);
}

bool presenta_Datos(int id, const QByteArray& datos, const ContextoDecodificador& c, const config::Textos& textos,
                    DestinoLectura& d)
{
    // The year of the next row is base + 2000 + the rows already read: base 24 with 5 rows read
    // gives 2029 for the next block's first row.
    const int primerAnioCambios =
        static_cast<int>(d.listas.LstCambiosFecha.size()) + d.resultado.AnoBaseCambios + 2000;
    const RespuestaFabrica r = DecodificarRespuestaFabrica(id, datos, c, primerAnioCambios, textos);
    // monostate covers both an unknown tag and a short answer, and nothing is written then.
    if (std::holds_alternative<std::monostate>(r))
        return false;
    PonerRespuesta(r, d);
    return true;
}

}  // namespace quelvo::factory
