/*
 * Runs the shared programming sequence. Programar asks, lets the command prepare its plan, builds
 * one table that starts with the enable row, hands that table to a sender, and then shows whatever
 * result box the order asks for. The runner overload only adds a busy check and a sender built on
 * the runner. NumeroTecleado and TextoConNumero help the commands with their fields and status
 * texts.
 */
#include "config/programming.h"

#include "comms/modbus_codec.h"
#include "core/language.h"
#include "core/numbers.h"
#include "platform/dialogs.h"

#include <quelvo_deploy.h>

namespace quelvo::config {

comms::FilaPeticion FilaDesbloqueo(const QString& estado)
{
    comms::FilaPeticion fila = comms::FilaEscritura(kRegistroDesbloqueo, comms::EnteroABytes(deploy::kWriteKey),
                                                    comms::kIdRespuestaSinDatos, estado);
    fila.secreto = true;  // the key is a setting of the build, never traced in clear
    return fila;
}

QString TextoConNumero(int texto, int numero)
{
    // Example: TextoConNumero(t, 2) gives text t, a blank and "2".
    return core::TextoIdioma(texto) + QChar(' ') + QString::number(numero);
}

std::optional<int> NumeroTecleado(const QString& texto, int maximo, int cifras)
{
    const QString t = texto.trimmed();
    // Blanks are trimmed before the length check, so " 0042 " counts four characters; an empty or
    // all-blank text is refused.
    if (t.isEmpty() || t.size() > cifras)
        return std::nullopt;
    // A 64-bit accumulator cannot overflow for up to 18 digits, so the range check sees the true
    // value. For example, "5001" with maximo 5000 builds 5001 and is refused, while "0042" gives
    // 42.
    qint64 valor = 0;
    for (QChar c : t) {
        if (!core::CifraAscii(c))
            return std::nullopt;
        valor = valor * 10 + (c.unicode() - '0');
    }
    if (valor > maximo)
        return std::nullopt;
    return static_cast<int>(valor);
}

comms::TablaPeticiones TablaProgramacion(const PlanProgramacion& plan, const QString& estadoDesbloqueo)
{
    // The enable row always comes first, so every table sent unlocks the meter before any write;
    // the read-back follows the writes.
    comms::TablaPeticiones tabla{FilaDesbloqueo(estadoDesbloqueo)};
    tabla.insert(tabla.end(), plan.escrituras.begin(), plan.escrituras.end());
    tabla.insert(tabla.end(), plan.lectura.begin(), plan.lectura.end());
    return tabla;
}

FinProgramacion Programar(const EnvioTabla& enviar, const OrdenProgramacion& orden, const QString& titulo,
                          QWidget* padre)
{
    // The order is question, then confirmar, then preparar, and nothing is prepared or sent unless
    // both said yes. Any answer but Yes ends as NoConfirmado.
    if (!orden.pregunta.isEmpty()) {
        platform::MessageRequest r;
        r.icon = platform::BoxIcon::Question;
        r.buttons = platform::BoxButtons::YesNo;
        r.title = orden.tituloPregunta.isEmpty() ? titulo : orden.tituloPregunta;
        r.text = orden.pregunta;
        r.defaultAnswer = platform::BoxAnswer::No;
        if (platform::messageBox(r, padre) != platform::BoxAnswer::Yes)
            return FinProgramacion::NoConfirmado;
    }
    if (orden.confirmar && !orden.confirmar())
        return FinProgramacion::NoConfirmado;
    // Without preparar the plan is empty, and the table sent holds only the enable row.
    const PlanProgramacion plan = orden.preparar ? orden.preparar() : PlanProgramacion{};
    if (!plan.error.isEmpty()) {
        platform::showMessage(plan.iconoError, titulo, plan.error, padre);
        return FinProgramacion::NoValido;
    }
    // The buttons come back on whatever way the run ended, and before any result box.
    if (orden.botones)
        orden.botones(false);
    const comms::FinEnvio fin = enviar(TablaProgramacion(plan, orden.estadoDesbloqueo));
    if (orden.botones)
        orden.botones(true);
    switch (fin) {
    case comms::FinEnvio::Completo:
        if (!orden.textoExito.isEmpty())
            platform::showMessage(platform::BoxIcon::Information, titulo, orden.textoExito, padre);
        return FinProgramacion::Completo;
    case comms::FinEnvio::Fallo:
        if (!orden.textoFallo.isEmpty())
            platform::showMessage(platform::BoxIcon::Critical, titulo, orden.textoFallo, padre);
        return FinProgramacion::Fallo;
    case comms::FinEnvio::Cancelado:
        break;
    }
    // Cancelado shows no box, and any end not handled above also returns Cancelado.
    return FinProgramacion::Cancelado;
}

FinProgramacion Programar(comms::EjecutorPeticiones& ejecutor, const OrdenProgramacion& orden, const QString& titulo,
                          QWidget* padre)
{
    // IndicadorOcupado may be null; in that case only the runner's own EnCurso counts.
    const bool* ocupado = ejecutor.Parametros().IndicadorOcupado;
    if (ejecutor.EnCurso() || (ocupado && *ocupado))
        return FinProgramacion::Ocupado;
    // The sender runs the table with Enviando, then reports the end the runner holds, read through
    // Fin.
    auto enviar = [&ejecutor](const comms::TablaPeticiones& tabla) {
        ejecutor.Enviando(tabla);
        return ejecutor.Fin();
    };
    return Programar(enviar, orden, titulo, padre);
}

}  // namespace quelvo::config
