/*
 * Builds the programming orders for clock, address, load-curve period and user password. Each
 * order gets its question and result texts from orden(), plus a preparar function that returns
 * either a plan of writes (sometimes with a read-back) or a refusal plan that carries only an
 * error text and icon. The programming sequence calls preparar when the order runs. For the clock,
 * the typed text is parsed here field by field into the six-byte frame.
 */
#include "config/meter_settings_programming.h"

#include "comms/modbus_codec.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QTime>

#include <memory>

namespace quelvo::config {

namespace {

// The two characters at `pos` as a number: two digits, or a blank and a digit.
std::optional<int> campo(const QString& texto, int pos)
{
    // Callers pass pos 0, 3, 6, 9, 12 and 15, which are the two-character fields between the
    // separators already checked.
    const QChar a = texto.at(pos);
    const QChar b = texto.at(pos + 1);
    if (!core::CifraAscii(b) || !(core::CifraAscii(a) || a == QLatin1Char(' ')))
        return std::nullopt;
    // " 7" gives 0 x 10 + 7 = 7, and "07" gives 7; "7 " is refused, because only the first
    // character may be a blank.
    return (a == QLatin1Char(' ') ? 0 : a.unicode() - '0') * 10 + (b.unicode() - '0');
}

QByteArray bytesDe(const TramaReloj& trama)
{
    QByteArray b;
    for (quint8 x : trama)
        b.append(static_cast<char>(x));
    return b;
}

PlanProgramacion rechazo(const QString& texto, platform::BoxIcon icono)
{
    PlanProgramacion plan;
    plan.error = texto;
    plan.iconoError = icono;
    return plan;
}

comms::FilaPeticion escrituraValor(int registro, int valor, const QString& estado)
{
    return comms::FilaEscritura(registro, comms::EnteroABytes(valor), comms::kIdRespuestaSinDatos, estado);
}

OrdenProgramacion orden(const Textos& textos, int pregunta, int exito, int fallo,
                        std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o;
    o.pregunta = textos(pregunta);
    o.estadoDesbloqueo = textos(108);
    o.textoExito = textos(exito);
    o.textoFallo = textos(fallo);
    o.botones = std::move(botones);
    return o;
}

}  // namespace

// ---- Clock ----------------------------------------------------------------------

TramaReloj TramaRelojDe(const QDateTime& momento)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    // The year is sent as its last two digits, matching the 2000 + yy that TramaRelojDeTexto
    // assumes.
    return {static_cast<quint8>(d.year() % 100), static_cast<quint8>(d.month()), static_cast<quint8>(d.day()),
            static_cast<quint8>(t.hour()),       static_cast<quint8>(t.minute()), static_cast<quint8>(t.second())};
}

std::optional<TramaReloj> TramaRelojDeTexto(const QString& texto)
{
    // dd/mm/yy hh:mm:ss
    if (texto.size() != 17 || texto.at(2) != QLatin1Char('/') || texto.at(5) != QLatin1Char('/') ||
        texto.at(8) != QLatin1Char(' ') || texto.at(11) != QLatin1Char(':') || texto.at(14) != QLatin1Char(':'))
        return std::nullopt;
    // The fields are read in text order (day first), and the frame below is built in year, month,
    // day order.
    std::array<int, 6> v{};  // day, month, year, hour, minute, second
    for (int i = 0; i < 6; ++i) {
        const auto n = campo(texto, 3 * i);
        if (!n)
            return std::nullopt;
        v[static_cast<size_t>(i)] = *n;
    }
    const auto [dia, mes, ano, hora, minuto, segundo] = v;
    // QTime::isValid also refuses an hour of 24 or a minute or second of 60.
    if (!QDate::isValid(2000 + ano, mes, dia) || !QTime::isValid(hora, minuto, segundo))
        return std::nullopt;
    return TramaReloj{static_cast<quint8>(ano),  static_cast<quint8>(mes),    static_cast<quint8>(dia),
                      static_cast<quint8>(hora), static_cast<quint8>(minuto), static_cast<quint8>(segundo)};
}

PlanProgramacion PlanReloj(const std::optional<TramaReloj>& trama, const Textos& textos)
{
    if (!trama)
        return rechazo(textos(196), platform::BoxIcon::None);
    PlanProgramacion plan;
    plan.escrituras.push_back(comms::FilaEscritura(kRegistroReloj, bytesDe(*trama), comms::kIdRespuestaEspera,
                                                   textos(110)));
    plan.lectura.push_back(FilaLeer(kRegistroReloj, kRegistrosReloj, IdRespuesta::Reloj, textos(179)));
    return plan;
}

OrdenProgramacion OrdenReloj(bool desdePc, std::function<QDateTime()> ahora, const QString& texto,
                             const Textos& textos, std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o = orden(textos, 193, 194, 195, std::move(botones));
    // The typed text is copied when the order is built, so later edits to the field do not reach
    // it. The PC clock, in contrast, is read only when preparar runs.
    o.preparar = [desdePc, ahora = std::move(ahora), texto, textos] {
        return PlanReloj(desdePc ? std::optional(TramaRelojDe(ahora())) : TramaRelojDeTexto(texto), textos);
    };
    return o;
}

// ---- Modbus address -----------------------------------------------------------------

std::optional<int> DireccionNueva(const QString& texto)
{
    // Values below 2 are refused here: "1" gives nullopt.
    const auto d = NumeroTecleado(texto, kDireccionMaxima, 3);
    if (!d || *d < kDireccionMinima)
        return std::nullopt;
    return d;
}

OrdenProgramacion OrdenDireccion(const QString& texto, const Textos& textos,
                                 std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o = orden(textos, 200, 202, 203, std::move(botones));
    // The check runs inside preparar, so a bad address shows up as the plan's error text (L204)
    // when the order runs.
    o.preparar = [texto, textos] {
        const auto d = DireccionNueva(texto);
        if (!d)
            return rechazo(textos(204), platform::BoxIcon::None);
        PlanProgramacion plan;
        plan.escrituras.push_back(escrituraValor(kRegistroDireccion, *d, textos(201)));
        return plan;
    };
    return o;
}

// ---- Load-curve period --------------------------------------------------------------

int PeriodoCurva(const QString& entrada)
{
    return core::EnteroDeTexto(entrada).value_or(0);
}

OrdenProgramacion OrdenTipoCurva(const QString& entrada, const Textos& textos,
                                 std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o = orden(textos, 197, 472, 473, std::move(botones));
    // This replaces the question orden() set to L197 alone.
    o.pregunta = textos(197) + core::kSaltoLinea + QString(20, QLatin1Char(' ')) + textos(198);
    // The period is worked out once, when the order is built. An entry with no leading number
    // gives 0, and 0 is what gets written.
    const int periodo = PeriodoCurva(entrada);
    o.preparar = [periodo, textos] {
        PlanProgramacion plan;
        plan.escrituras.push_back(escrituraValor(kRegistroPeriodoCurva, periodo, textos(199)));
        // Written after the period, in the plan's order.
        plan.escrituras.push_back(escrituraValor(kRegistroMuestrasCurva, 0, textos(117)));
        return plan;
    };
    return o;
}

// ---- User password ------------------------------------------------------------------

std::optional<int> ClaveUsuario(const QString& respuesta)
{
    const auto c = NumeroTecleado(respuesta, kClaveMaxima, 4);
    // 0 is refused, so "0000" gives nullopt.
    if (!c || *c < 1)
        return std::nullopt;
    return c;
}

OrdenProgramacion OrdenClaveUsuario(const Textos& textos, std::function<void(bool habilitar)> botones,
                                    QWidget* padre)
{
    OrdenProgramacion o = orden(textos, 230, 236, 237, std::move(botones));
    o.tituloPregunta = textos(231);
    // The answer lives only as long as the command.
    auto respuesta = std::make_shared<QString>();
    o.confirmar = [respuesta, textos, padre] {
        platform::PromptRequest r;
        r.title = textos(234);
        r.label = textos(233);
        *respuesta = platform::prompt(r, padre).value_or(QString()).trimmed();
        return !respuesta->isEmpty();
    };
    o.preparar = [respuesta, textos] {
        const auto clave = ClaveUsuario(*respuesta);
        // Emptied before the check, so the answer is not kept even when it is refused.
        respuesta->clear();
        if (!clave)
            return rechazo(textos(232), platform::BoxIcon::Critical);
        PlanProgramacion plan;
        comms::FilaPeticion fila = escrituraValor(kRegistroClaveUsuario, *clave, textos(235));
        fila.secreto = true;  // the trace shows it masked
        plan.escrituras.push_back(fila);
        return plan;
    };
    return o;
}

}  // namespace quelvo::config
