/*
 * Builds the ratio and clearing commands on the shared Programar sequence. Each command is an
 * OrdenProgramacion whose preparar returns a plan built here. The current-ratio command chains a
 * second order, the clearing, after a complete ratio run, and then calls the caller's releer.
 * Every box uses the caller's title except in the energy clear, which uses text 220.
 */
#include "config/ratio_programming.h"

#include "comms/modbus_codec.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/dialogs.h"

#include <cmath>

namespace quelvo::config {

namespace {

using core::TextoIdioma;

constexpr int kTextoRelacionNoValida = 344;
// Digits a ratio may be typed with, leading zeros included.
constexpr int kCifrasRelacion = 9;
constexpr int kTextoPreguntaRelacion = 341;
constexpr int kTextoEscribeRelacion = 342;
constexpr int kTextoLeeRelaciones = 343;
constexpr int kTextoFalloRelacion = 442;
constexpr int kTextoPreguntaBorrado = 439;
constexpr int kTextoBorradoHecho = 440;
constexpr int kTextoFalloBorrado = 441;
constexpr int kTextoPreguntaEnergia1 = 218;
constexpr int kTextoPreguntaEnergia2 = 219;
constexpr int kTituloEnergia = 220;
constexpr int kTextoBorraEnergia = 111;

// One write row of a single integer value, with language text `texto` as its status.
comms::FilaPeticion escribir(int registro, int valor, int texto)
{
    return comms::FilaEscritura(registro, comms::EnteroABytes(valor), comms::kIdRespuestaSinDatos, TextoIdioma(texto));
}

// A ratio run: the box is checked before the question.
FinProgramacion programarRelacion(const EnvioTabla& enviar, const QString& texto, int registro, const QString& titulo,
                                  QWidget* padre, const QString& textoFallo)
{
    // Preparing before the order is built lets a bad box be refused without any question. preparar
    // then just returns this copy, so Programar's own error check never fires for a ratio.
    const PlanProgramacion plan = PlanRelacion(texto, registro);
    if (!plan.error.isEmpty()) {
        platform::showMessage(platform::BoxIcon::Critical, titulo, plan.error, padre);
        return FinProgramacion::NoValido;
    }
    OrdenProgramacion orden;
    orden.pregunta = TextoIdioma(kTextoPreguntaRelacion);
    orden.preparar = [plan] { return plan; };
    orden.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    orden.textoFallo = textoFallo;
    return Programar(enviar, orden, titulo, padre);
}

}  // namespace

std::optional<int> RelacionTecleada(const QString& texto)
{
    // A pasted "12abc" or "1e3" is no ratio: the box is a number as a whole or nothing.
    const std::optional<int> v = NumeroTecleado(texto, kRelacionMaxima, kCifrasRelacion);
    // NumeroTecleado already refuses signs, points and values over 5000; this also drops 0, so
    // "000" is refused while "0042" gives 42.
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

PlanProgramacion PlanRelacion(const QString& texto, int registro)
{
    PlanProgramacion plan;
    const std::optional<int> relacion = RelacionTecleada(texto);
    if (!relacion) {
        plan.error = TextoIdioma(kTextoRelacionNoValida);
        return plan;
    }
    plan.escrituras.push_back(escribir(registro, *relacion, kTextoEscribeRelacion));
    // Reads two registers from 539, so both ratios are shown again whichever one was written.
    plan.lectura.push_back(
        FilaLeer(kRegistroRelaciones, 2, IdRespuesta::Relaciones, TextoIdioma(kTextoLeeRelaciones)));
    return plan;
}

PlanProgramacion PlanBorradoTrasRelacion()
{
    PlanProgramacion plan;
    // These are written in this order after the enable row; writing 0 to the sample count (0x4002)
    // empties the load curve.
    plan.escrituras = {
        escribir(kRegistroDemandaActiva, 0, 114),
        escribir(kRegistroDemandaReactiva, 0, 115),
        escribir(kRegistroFalloTension, 0, 295),
        escribir(kRegistroBorrarEnergia, kValorBorrarEnergia, kTextoBorraEnergia),
        escribir(kRegistroMuestrasCurva, 0, 117),
    };
    return plan;
}

PlanProgramacion PlanBorradoEnergia()
{
    PlanProgramacion plan;
    // The same energy-clear row as among the five clears, sent alone.
    plan.escrituras = {escribir(kRegistroBorrarEnergia, kValorBorrarEnergia, kTextoBorraEnergia)};
    return plan;
}

FinProgramacion ProgramarRelacionI(const EnvioTabla& enviar, const QString& texto, const std::function<void()>& releer,
                                   const QString& titulo, QWidget* padre)
{
    const FinProgramacion fin = programarRelacion(enviar, texto, kRegistroRelacionIntensidad, titulo, padre,
                                                  TextoIdioma(kTextoFalloRelacion));
    // Only a complete ratio run goes on to the clearing question; any other end is returned
    // unchanged.
    if (fin != FinProgramacion::Completo)
        return fin;
    OrdenProgramacion borrado;
    borrado.pregunta = TextoIdioma(kTextoPreguntaBorrado);
    borrado.preparar = [] { return PlanBorradoTrasRelacion(); };
    borrado.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    borrado.textoExito = TextoIdioma(kTextoBorradoHecho);
    borrado.textoFallo = TextoIdioma(kTextoFalloBorrado);
    // releer runs after No (NoConfirmado) and after a complete or failed clearing, and is skipped
    // only when the clearing run was Cancelado. The value returned is still the ratio run's end.
    if (Programar(enviar, borrado, titulo, padre) != FinProgramacion::Cancelado && releer)
        releer();
    return fin;
}

FinProgramacion ProgramarRelacionV(const EnvioTabla& enviar, const QString& texto, const QString& titulo,
                                   QWidget* padre)
{
    // An empty failure text means no box of its own follows a failed row.
    return programarRelacion(enviar, texto, kRegistroRelacionTension, titulo, padre, QString());
}

FinProgramacion ProgramarResetEnergia(const EnvioTabla& enviar, QWidget* padre)
{
    OrdenProgramacion orden;
    // The question is text 218, a line break, 20 blanks and text 219. With no result texts set, no
    // box follows the run.
    orden.pregunta = TextoIdioma(kTextoPreguntaEnergia1) + core::kSaltoLinea + QString(20, QChar(' ')) +
                     TextoIdioma(kTextoPreguntaEnergia2);
    orden.preparar = [] { return PlanBorradoEnergia(); };
    orden.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    return Programar(enviar, orden, TextoIdioma(kTituloEnergia), padre);
}

}  // namespace quelvo::config
