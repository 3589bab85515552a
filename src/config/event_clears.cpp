/*
 * Maps a CmdFichaEquipoReset button index to the event records it clears, and runs the clear as a
 * programming command followed by a read-back. EventosDelBoton decides everything:
 * PlanBorradoEventos writes 0 to each of its records in turn, and ProgramarResetsEventos refuses
 * any index it gives nothing for.
 */
#include "config/event_clears.h"

#include "comms/modbus_codec.h"
#include "core/language.h"
#include "platform/dialogs.h"

namespace quelvo::config {

namespace {

using core::TextoIdioma;

constexpr int kTextoPregunta = 221;
constexpr int kTextoHecho1 = 222;
constexpr int kTextoHecho2 = 223;
constexpr int kTextoFallo = 224;

constexpr int kPrimerBotonAntiguo = 8;   // 8: all old events; 9..13: one each
constexpr int kUltimoBotonAntiguo = 13;
constexpr int kBotonTodosNuevos = 3;     // 0..2: one new event each; 3: all of them

const std::vector<BorradoEvento> kAntiguos{{1040, 112}, {1056, 113}, {1072, 114}, {1088, 115}, {1104, 116}};
const std::vector<BorradoEvento> kNuevos{
    {kRegistroDemandaActiva, 114}, {kRegistroDemandaReactiva, 115}, {kRegistroFalloTension, 295}};

bool antiguo(int boton)
{
    return boton >= kPrimerBotonAntiguo && boton <= kUltimoBotonAntiguo;
}

}  // namespace

std::vector<BorradoEvento> EventosDelBoton(int boton)
{
    if (boton == kPrimerBotonAntiguo)
        return kAntiguos;
    // Example: button 11 takes kAntiguos[11 - 8 - 1], the third record, 1072 with text 114.
    if (antiguo(boton))
        return {kAntiguos[static_cast<size_t>(boton - kPrimerBotonAntiguo - 1)]};
    if (boton == kBotonTodosNuevos)
        return kNuevos;
    if (boton >= 0 && boton < kBotonTodosNuevos)
        return {kNuevos[static_cast<size_t>(boton)]};
    // Buttons 4..7, and any index outside 0..13, clear nothing.
    return {};
}

PlanProgramacion PlanBorradoEventos(int boton)
{
    PlanProgramacion plan;
    for (const BorradoEvento& e : EventosDelBoton(boton))
        plan.escrituras.push_back(comms::FilaEscritura(e.registro, comms::EnteroABytes(0), comms::kIdRespuestaSinDatos,
                                                       TextoIdioma(e.texto)));
    return plan;
}

PlanLectura LecturaEventosBoton(int boton)
{
    return PlanEventos(antiguo(boton), [](int n) { return TextoIdioma(n); });
}

FinProgramacion ProgramarResetsEventos(const EnvioTabla& enviar, int boton, const QString& titulo, QWidget* padre)
{
    // An index without a clear returns NoValido before any question is asked.
    if (EventosDelBoton(boton).empty())
        return FinProgramacion::NoValido;
    OrdenProgramacion orden;
    orden.pregunta = TextoIdioma(kTextoPregunta);
    orden.preparar = [boton] { return PlanBorradoEventos(boton); };
    orden.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    // No success text is set; the done message is shown here instead, after the read-back.
    orden.textoFallo = TextoIdioma(kTextoFallo);
    const FinProgramacion fin = Programar(enviar, orden, titulo, padre);
    // A cancelled or failed clear returns as it is, and nothing is read back.
    if (fin != FinProgramacion::Completo)
        return fin;
    // Whatever the read-back gives, the clears are done.
    if (enviar(LecturaEventosBoton(boton)) == comms::FinEnvio::Cancelado)
        return FinProgramacion::Cancelado;
    platform::showMessage(platform::BoxIcon::Information, titulo,
                          TextoIdioma(kTextoHecho1) + QChar(' ') + TextoIdioma(kTextoHecho2), padre);
    return fin;
}

}  // namespace quelvo::config
