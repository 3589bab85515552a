/*
 * Turns the data bytes of the meter's read answers into the values the configuration window shows.
 * Each decoder checks that the answer holds its registers, reads big-endian words or single bytes
 * at fixed offsets, and maps codes to combo indexes, replacing out-of-range ones by 0.
 * DecodificarRespuesta picks the decoder by tag. Tag ranges (day tables, holidays, single-phase
 * events, daylight-saving rows, increment history) are matched by their offset from the range's
 * first tag, and single tags by a switch. The result goes into the RespuestaDecodificada variant,
 * with std::monostate for a short answer or an unknown tag. No state is kept between calls: values
 * left by earlier answers and the PC's clock come in through ContextoRespuesta.
 */
#include "config/answer_decoding.h"

#include "config/dst_dates.h"
#include "config/read_plans.h"

#include "comms/modbus_codec.h"
#include "core/answer_bytes.h"
#include "core/numbers.h"
#include "core/program_state.h"

namespace quelvo::config {

namespace {

using core::ByteEn;
using core::FechaMedidorEn;
using core::PalabraEn;

// Pads to two digits: 7 gives "07". A value of 100 or more keeps all its digits ("100"), so
// callers that need two-digit fields skip larger bytes before calling it.
QString dos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar('0'));
}

// The index when it is 0..maximo, else 0.
int indice(int valor, int maximo)
{
    // Only values above maximo are replaced. A speed word of 7 with maximo 3 selects index 0
    // ("1200"), and a word of 2 selects "4800".
    return valor > maximo ? 0 : valor;
}

int indiceEstadoRele(int estado)
{
    // kReleOn is index 0 and kReleOff is index 1, so the mapping inverts the word. A state word of
    // 0 gives 1 (Off); any other word, 1 or 2 alike, gives 0 (On).
    return estado == 0 ? kReleOff : kReleOn;
}

// The largest byte a two-digit field of a period or a holiday can show; a
// holiday's year byte 255 stands for every year.
constexpr int kCampoDosCifras = 99;
constexpr int kAnoComodin = 255;

QString periodo(int hora, int minuto, int tarifa)
{
    // periodo(7, 30, 2) gives "07:30 - T2"; the tariff is not padded.
    return dos(hora) + QChar(':') + dos(minuto) + QStringLiteral(" - T") + QString::number(tarifa);
}

}  // namespace

QStringList ListaVelocidades()
{
    return {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600")};
}
QStringList ListaTramas()
{
    return {QStringLiteral("N,8,1"), QStringLiteral("O,8,1"), QStringLiteral("E,8,1")};
}
QStringList ListaConexionado()
{
    return {QStringLiteral("V3P4"), QStringLiteral("V3P3")};
}
QStringList ListaTensiones()
{
    return {QStringLiteral("100 V."), QStringLiteral("230 V."), QStringLiteral("400 V."), QStringLiteral("127 V.")};
}
QStringList ListaIntensidades()
{
    return {QStringLiteral("1.5 A."), QStringLiteral(" 5. A"), QStringLiteral("10 A.")};
}
QStringList ListaPeriodosCurva()
{
    return {QStringLiteral(" 5 min."), QStringLiteral("15 min."), QStringLiteral("30 min."), QStringLiteral("60 min.")};
}
QStringList ListaUnidadesDisplay()
{
    return {QStringLiteral("kWh/kvarh"), QStringLiteral("MWh/Mvarh")};
}

std::optional<QString> DecodificarReloj(const QByteArray& datos)
{
    // The six date bytes start at offset 0, and bytes after them are ignored.
    if (datos.size() < 6)
        return std::nullopt;
    return FechaMedidorEn(datos, 0);
}

bool RelojDesfasado(const QString& texto, const QDateTime& ahora)
{
    // "dd/mm/yy hh:mm:ss"; both sides are taken as naive clock times (UTC has no
    // daylight-saving gap), so the host's time zone plays no part.
    const QString forma = QStringLiteral("00/00/00 00:00:00");
    // The text must match the pattern exactly: a digit wherever the pattern has '0', and the same
    // separator elsewhere. "5/03/24 10:00:00" is one character short and counts as out of step.
    if (texto.size() != forma.size())
        return true;
    for (int i = 0; i < forma.size(); ++i)
        if ((forma[i] == QChar('0')) != texto[i].isDigit() || (forma[i] != QChar('0') && forma[i] != texto[i]))
            return true;
    // Each field is two digits at a fixed offset. For "05/03/24 10:20:30", campo(6) is 24 (year
    // 2024), campo(3) is 3 and campo(0) is 5.
    auto campo = [&texto](int i) { return texto.mid(i, 2).toInt(); };
    const QDate dia(2000 + campo(6), campo(3), campo(0));
    const QTime hora(campo(9), campo(12), campo(15));
    // An all-zero clock passes the pattern but gives day 0 of month 0, which is an invalid date,
    // so it is reported as out of step.
    if (!dia.isValid() || !hora.isValid())
        return true;
    const QDateTime reloj(dia, hora, Qt::UTC);
    const QDateTime pc(ahora.date(), ahora.time(), Qt::UTC);
    // Either direction counts. A meter 21 seconds ahead or behind gives true; exactly 20 seconds
    // apart gives false.
    return qAbs(pc.secsTo(reloj)) > kDesfaseRelojMaximo;
}

std::optional<Configuracion> DecodificarConfiguracion(const QByteArray& datos)
{
    // Bytes 12 and 13, register 534 of the block, are not decoded.
    if (datos.size() < 2 * kRegistrosConfiguracion)
        return std::nullopt;
    Configuracion c;
    c.direccion = PalabraEn(datos, 0);
    c.velocidad = indice(PalabraEn(datos, 2), 3);
    c.trama = indice(PalabraEn(datos, 4), 2);
    c.conexionado = indice(PalabraEn(datos, 6), 1);
    c.tension = indice(PalabraEn(datos, 8), 3);
    c.intensidad = indice(PalabraEn(datos, 10), 2);
    c.estado = PalabraEn(datos, 14);
    // The two bytes of register 536, high byte first, make the firmware text.
    c.firmware = TextoFirmware(ByteEn(datos, 16), ByteEn(datos, 17));
    c.modelo = PalabraEn(datos, 18);
    return c;
}

QString TextoFirmware(quint8 alto, quint8 bajo)
{
    // Both bytes become four upper-case hexadecimal digits: 0x26, 0x01 gives "2601", and 0x26,
    // 0xA1 gives "26A1".
    const QString digitos = QStringLiteral("%1%2").arg(alto, 2, 16, QChar('0')).arg(bajo, 2, 16, QChar('0')).toUpper();
    bool decimal = false;
    const int numero = digitos.toInt(&decimal, 10);
    // "2601" parses as decimal 2601 and shows as 2601 / 1000 with three decimals, "2.601".
    if (decimal)
        return core::FormatoDecimal(numero / 1000.0, 3);
    // A letter makes the decimal parse fail, so the point goes after the first digit by hand:
    // "26A1" becomes "2.6A1".
    return digitos.left(1) + QChar('.') + digitos.mid(1);
}

QString TextoAjustesSerie(int velocidad, int trama)
{
    const QStringList v = ListaVelocidades();
    const QStringList t = ListaTramas();
    // Indexes above the lists' ends fall back to 0: TextoAjustesSerie(3, 0) gives "9600,N,8,1",
    // and TextoAjustesSerie(9, 1) gives "1200,O,8,1".
    return v.value(indice(velocidad, 3)) + QChar(',') + t.value(indice(trama, 2));
}

std::optional<int> DecodificarModelo(const QByteArray& datos)
{
    // Offset 2 is the answer's second register, 537 of a 536..537 read.
    return core::PalabraSiHay(datos, 2);
}

std::optional<InfoCurva> DecodificarCurva(const QByteArray& datos)
{
    if (datos.size() < 12)
        return std::nullopt;
    InfoCurva c;
    // Maps the curve period in minutes to a LstTipoCurva index. 15 and any unlisted value, 10 for
    // instance, both give 1, the "15 min." entry.
    switch (PalabraEn(datos, 0)) {
    case 5: c.periodo = 0; break;
    case 30: c.periodo = 2; break;
    case 60: c.periodo = 3; break;
    default: c.periodo = 1; break;
    }
    // The capacity is at offset 2, the sample count at 4, and the last sample's date in bytes
    // 6..11, twelve bytes in all.
    c.capacidad = PalabraEn(datos, 2);
    c.muestras = PalabraEn(datos, 4);
    c.fecha = FechaMedidorEn(datos, 6);
    return c;
}

std::optional<Rele> DecodificarRele(const QByteArray& datos)
{
    if (datos.size() < 8)
        return std::nullopt;
    Rele r;
    r.estado = indiceEstadoRele(PalabraEn(datos, 0));
    const int modo = PalabraEn(datos, 2);
    // Mode 1 gives 0 and mode 2 gives 1; anything else, 0 or 7 alike, gives 2.
    r.modo = modo == 1 ? 0 : modo == 2 ? 1 : 2;
    r.tiempo = PalabraEn(datos, 4);
    r.intensidad = PalabraEn(datos, 6);
    return r;
}

std::optional<Reles3x1> DecodificarReles3x1(const QByteArray& datos)
{
    if (datos.size() < 16)
        return std::nullopt;
    Reles3x1 r;
    r.tiempo = PalabraEn(datos, 0);
    r.intensidad = PalabraEn(datos, 2);
    // After time and current, the three state words sit at offsets 4, 6 and 8 and the three mode
    // words at 10, 12 and 14. Here an unlisted mode gives 0, not 2 as for the single relay.
    for (int k = 0; k < 3; ++k) {
        r.estado[static_cast<size_t>(k)] = indiceEstadoRele(PalabraEn(datos, 4 + 2 * k));
        const int modo = PalabraEn(datos, 10 + 2 * k);
        r.modo[static_cast<size_t>(k)] = modo >= 1 && modo <= 3 ? modo - 1 : 0;
    }
    return r;
}

std::optional<Relaciones> DecodificarRelaciones(const QByteArray& datos)
{
    if (datos.size() < 4)
        return std::nullopt;
    // The voltage ratio comes first and the current ratio second.
    return Relaciones{PalabraEn(datos, 0), PalabraEn(datos, 2)};
}

std::optional<int> DecodificarUnidadDisplay(const QByteArray& datos)
{
    if (datos.size() < 2)
        return std::nullopt;
    return indice(PalabraEn(datos, 0), 1);
}

std::optional<quint32> DecodificarNumeroSerie(const QByteArray& datos)
{
    if (datos.size() < 4)
        return std::nullopt;
    return comms::BytesAPalabraDoble(datos);
}

std::optional<QString> DecodificarBorradoEnergia(const QByteArray& datos)
{
    // The clear date has the clock's six-byte layout, so the clock decoder reads it.
    return DecodificarReloj(datos);
}

std::optional<Evento> DecodificarEventoMono(int n, const QByteArray& datos)
{
    // An event number outside 0..kEventosMono - 1 gives nullopt, like a short answer. The value
    // word is at offset 0 and the date in bytes 2..7.
    if (datos.size() < 8 || n < 0 || n >= kEventosMono)
        return std::nullopt;
    const int w = PalabraEn(datos, 0);
    QString valor;
    // A word of 2305 gives "230.5" for n 0, "23.05" for the middle events and "2305" for the last
    // one.
    if (n == 0)
        valor = core::FormatoDecimal(w / 10.0, 1);
    else if (n == kEventosMono - 1)
        valor = QString::number(w);
    else
        valor = core::FormatoDecimal(w / 100.0, 2);
    return Evento{valor, FechaMedidorEn(datos, 2)};
}

std::optional<Evento> DecodificarDemanda(const QByteArray& datos, double divisor, double relacion)
{
    // A zero divisor gives nullopt instead of dividing. Word 1234 with divisor 100 and ratio 5
    // gives 12.34 x 5, shown as "61.70".
    if (datos.size() < 8 || divisor == 0)
        return std::nullopt;
    return Evento{core::FormatoDecimal(PalabraEn(datos, 0) / divisor * relacion, 2), FechaMedidorEn(datos, 2)};
}

std::optional<Evento> DecodificarFalloTension(const QByteArray& datos)
{
    if (datos.size() < 8)
        return std::nullopt;
    return Evento{QString::number(PalabraEn(datos, 0)), FechaMedidorEn(datos, 2)};
}

std::optional<QString> DecodificarInicioTemporada(const QByteArray& datos)
{
    if (datos.size() < 2)
        return std::nullopt;
    // Byte 1 is the day and byte 0 the month: bytes 3, 21 give "21/03".
    return dos(ByteEn(datos, 1)) + QChar('/') + dos(ByteEn(datos, 0));
}

QStringList DecodificarTablaAntigua(const QByteArray& datos)
{
    QStringList items;
    // Reads three bytes per group, and a trailing group of one or two bytes is dropped. Unlike the
    // day tables, there is no limit on the count and no check on the field values.
    for (int i = 0; i + 3 <= datos.size(); i += 3)
        if (ByteEn(datos, i + 2) != 0)
            items << periodo(ByteEn(datos, i), ByteEn(datos, i + 1), ByteEn(datos, i + 2));
    return items;
}

QStringList DecodificarTablaDia(const QByteArray& datos)
{
    QStringList periodos;
    // Scanning stops once eight periods are kept; later groups are not looked at, even valid ones.
    for (int i = 0; i + 3 <= datos.size() && periodos.size() < 8; i += 3) {
        const int tarifa = ByteEn(datos, i + 2);
        const int hora = ByteEn(datos, i);
        const int minuto = ByteEn(datos, i + 1);
        // A field of three digits makes no period text: such a group is skipped
        // like one of another tariff, never kept as a text that no later step reads.
        if (tarifa >= 1 && tarifa <= 4 && hora <= kCampoDosCifras && minuto <= kCampoDosCifras)
            periodos << periodo(hora, minuto, tarifa);
    }
    return periodos;
}

QStringList DecodificarFestivosMes(int mes, const QByteArray& datos)
{
    QStringList festivos;
    // Reads pairs of day and year, and a day of 0 is an empty slot. In month 1, day 6 with year 24
    // gives "240106", and with year 255 it gives "**0106"; at most 25 are kept.
    for (int i = 0; i + 2 <= datos.size() && festivos.size() < 25; i += 2) {
        const int dia = ByteEn(datos, i);
        const int ano = ByteEn(datos, i + 1);
        if (dia == 0 || dia > kCampoDosCifras || (ano > kCampoDosCifras && ano != kAnoComodin))
            continue;
        festivos << (ano == kAnoComodin ? QStringLiteral("**") : dos(ano)) + dos(mes) + dos(dia);
    }
    return festivos;
}

std::optional<int> DecodificarBaseCambios(const QByteArray& datos)
{
    return core::PalabraSiHay(datos, 2);
}

std::vector<FechaCambio> DecodificarFechasCambio(const QByteArray& datos, int primerAnio)
{
    std::vector<FechaCambio> fechas;
    // Every eight bytes give one row. The year is primerAnio plus the rows already pushed, so the
    // third and fourth rows of a 2024 table are 2026 and 2027. A trailing partial row is dropped.
    for (int i = 0; i + 8 <= datos.size(); i += 8) {
        auto cambio = [&](int k) {
            return CambioHora{ByteEn(datos, k), ByteEn(datos, k + 1), ByteEn(datos, k + 2), ByteEn(datos, k + 3)};
        };
        fechas.push_back({primerAnio + static_cast<int>(fechas.size()), cambio(i), cambio(i + 4)});
    }
    return fechas;
}

QStringList DecodificarFilasCambios(const QByteArray& datos, int base, int filasPrevias)
{
    QStringList filas;
    // The year continues from the rows already in the list: base 24 with 5 rows shown gives 2029
    // for this answer's first row. This way the rows of tags 16..20, read in turn, keep counting.
    for (const FechaCambio& f : DecodificarFechasCambio(datos, base + 2000 + filasPrevias))
        filas << FilaConfig(f);
    return filas;
}

std::optional<std::array<qint32, 3>> DecodificarSaldos(const QByteArray& datos)
{
    if (datos.size() < 12)
        return std::nullopt;
    std::array<qint32, 3> saldos{};
    for (int l = 0; l < 3; ++l)
        saldos[static_cast<size_t>(l)] = comms::BytesALong(datos.mid(4 * l, 4));
    return saldos;
}

std::optional<QString> DecodificarHistorial(const QByteArray& datos)
{
    if (datos.size() < 50)
        return std::nullopt;
    // Holds five entries of ten bytes: a four-byte value at the start and the six-byte date at +4.
    QString texto = core::kSaltoLinea + core::kSaltoLinea;
    for (int e = 0; e < 5; ++e) {
        const int i = 10 * e;
        // A year byte of 255 marks an empty entry, which adds nothing to the text.
        if (ByteEn(datos, i + 4) == 255)
            continue;
        const QString valor = QString::number(comms::BytesALong(datos.mid(i, 4)));
        // A value of 1500 gives a blank, the date, two blanks, "    1500" padded to eight
        // characters, "  W." and two line breaks.
        texto += QChar(' ') + FechaMedidorEn(datos, i + 4) + QStringLiteral("  ") + valor.rightJustified(8, QChar(' ')) +
                 QStringLiteral("  W.") + core::kSaltoLinea + core::kSaltoLinea;
    }
    return texto;
}

namespace {

bool enTramo(int etiqueta, IdRespuesta primera, int cuantas)
{
    // The range is half-open: with cuantas 12, tags first..first+11 match and first+12 does not.
    return etiqueta >= Numero(primera) && etiqueta < Numero(primera) + cuantas;
}

// The decoded value, or nothing to show for a short answer.
template <typename T>
RespuestaDecodificada oNada(const std::optional<T>& valor)
{
    if (!valor)
        return std::monostate{};
    return *valor;
}

// The decoded value wrapped as R{extra..., value}, or nothing to show.
template <typename R, typename T, typename... Extra>
RespuestaDecodificada como(const std::optional<T>& valor, Extra... extra)
{
    if (!valor)
        return std::monostate{};
    // Extra values come before the decoded one: como<EventoMonoLeido>(v, n) builds
    // EventoMonoLeido{n, *v}. With no extra, como<CodigoModeloLeido>(v) builds {*v}.
    return R{extra..., *valor};
}

}  // namespace

RespuestaDecodificada DecodificarRespuesta(int etiqueta, const QByteArray& datos, const ContextoRespuesta& c)
{
    // Tag ranges are tried first, each by its offset from the range's first tag. A tag in none of
    // them reaches the switch, whose default gives std::monostate.
    if (enTramo(etiqueta, IdRespuesta::TablaDia, core::kNumTablasDia))
        return TablaDiaLeida{etiqueta - Numero(IdRespuesta::TablaDia), DecodificarTablaDia(datos)};
    if (enTramo(etiqueta, IdRespuesta::Festivos, 12)) {
        // The first holiday tag is month 1, so the offset plus one is the month, 1..12.
        const int mes = etiqueta - Numero(IdRespuesta::Festivos) + 1;
        return FestivosLeidos{mes, DecodificarFestivosMes(mes, datos)};
    }
    if (enTramo(etiqueta, IdRespuesta::EventoMono, kEventosMono)) {
        const int n = etiqueta - Numero(IdRespuesta::EventoMono);
        return como<EventoMonoLeido>(DecodificarEventoMono(n, datos), n);
    }
    // The daylight-saving rows need the base year from the tag 15 answer and the count of rows
    // already shown, both taken from the context.
    if (enTramo(etiqueta, IdRespuesta::CambiosFilas, kBloquesCambios))
        return FilasCambiosLeidas{DecodificarFilasCambios(datos, c.anoBaseCambios, c.filasCambiosPrevias)};
    if (enTramo(etiqueta, IdRespuesta::Historial, 3))
        return como<HistorialLeido>(DecodificarHistorial(datos), etiqueta - Numero(IdRespuesta::Historial));

    switch (static_cast<IdRespuesta>(etiqueta)) {
    case IdRespuesta::Reloj:
        if (const auto r = DecodificarReloj(datos))
            return RelojLeido{*r, RelojDesfasado(*r, c.ahora ? c.ahora() : QDateTime())};
        return std::monostate{};
    case IdRespuesta::Configuracion:
        return oNada(DecodificarConfiguracion(datos));
    case IdRespuesta::Modelo:
        return como<CodigoModeloLeido>(DecodificarModelo(datos));
    case IdRespuesta::Curva:
        return oNada(DecodificarCurva(datos));
    case IdRespuesta::Rele:
        return oNada(DecodificarRele(datos));
    case IdRespuesta::Reles3x1:
        return oNada(DecodificarReles3x1(datos));
    case IdRespuesta::Relaciones:
        return oNada(DecodificarRelaciones(datos));
    case IdRespuesta::UnidadDisplay:
        return como<UnidadDisplayLeida>(DecodificarUnidadDisplay(datos));
    case IdRespuesta::NumeroSerie:
        return como<NumeroSerieLeido>(DecodificarNumeroSerie(datos));
    case IdRespuesta::BorradoEnergiaMono:
        return como<BorradoEnergiaMonoLeido>(DecodificarBorradoEnergia(datos));
    case IdRespuesta::BorradoEnergia:
        return como<BorradoEnergiaLeido>(DecodificarBorradoEnergia(datos));
    // Both demands use the same decoder, divisor and ratio; only the window row differs.
    case IdRespuesta::DemandaActiva:
        return como<EventoNLeido>(DecodificarDemanda(datos, c.divisorEscala, c.relacionIntensidad),
                                   FilaEventoN::DemandaActiva);
    case IdRespuesta::DemandaReactiva:
        return como<EventoNLeido>(DecodificarDemanda(datos, c.divisorEscala, c.relacionIntensidad),
                                   FilaEventoN::DemandaReactiva);
    case IdRespuesta::FalloTension:
        return como<EventoNLeido>(DecodificarFalloTension(datos), FilaEventoN::FalloTension);
    case IdRespuesta::InicioTemporada1:
        return como<InicioTemporadaLeido>(DecodificarInicioTemporada(datos), 0);
    case IdRespuesta::InicioTemporada2:
        return como<InicioTemporadaLeido>(DecodificarInicioTemporada(datos), 1);
    // The two-table lists are built whatever the answer's length, so a short answer gives an empty
    // list, never std::monostate.
    case IdRespuesta::TablaAntigua1:
        return TablaAntiguaLeida{0, DecodificarTablaAntigua(datos)};
    case IdRespuesta::TablaAntigua2:
        return TablaAntiguaLeida{1, DecodificarTablaAntigua(datos)};
    case IdRespuesta::CambiosBase:
        return como<BaseCambiosLeida>(DecodificarBaseCambios(datos));
    case IdRespuesta::Saldos:
        return como<SaldosLeidos>(DecodificarSaldos(datos));
    default:
        return std::monostate{};
    }
}

}  // namespace quelvo::config
