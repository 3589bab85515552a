#pragma once
// The one programming sequence of the configuration window's commands: ask,
// check what is to be sent, write the build's programming-enable value to
// register 513, send the writes, read back, and tell the result. A command only
// says what differs: its question, how it prepares its rows (or why it cannot)
// and its result texts.
#include "comms/request_runner.h"
#include "platform/dialogs.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quelvo::config {

inline constexpr int kRegistroDesbloqueo = 513;
inline constexpr int kTextoFilaDesbloqueo = 108;  // status text of the enable row

// A row's status text: language text `texto`, a blank and the number ("... 2").
QString TextoConNumero(int texto, int numero);

// The enable row: the build's write key (QUELVO_WRITE_KEY), high byte first, to
// register 513, with its status text; the trace shows the key masked.
comms::FilaPeticion FilaDesbloqueo(const QString& estado);

// What a command sends after the enable row, or why it sends nothing.
struct PlanProgramacion {
    QString error;                     // not empty: shown in an error box, nothing is sent
    platform::BoxIcon iconoError = platform::BoxIcon::Critical;  // the icon of that box
    comms::TablaPeticiones escrituras;  // the writes, in order
    comms::TablaPeticiones lectura;     // the read-back, after the writes
};

struct OrdenProgramacion {
    QString pregunta;                        // Yes/No question, No the default; empty: none
    QString tituloPregunta;                  // its title; empty: the program's
    // A further say of the window after the question (a question of its own, say);
    // false ends the command as not confirmed. Unset: none.
    std::function<bool()> confirmar;
    std::function<PlanProgramacion()> preparar;  // called once the user said Yes
    QString estadoDesbloqueo;                // status text of the enable row
    QString textoExito;                      // information box after a complete run; empty: none
    QString textoFallo;                      // error box after a failed row; empty: none
    // The window's buttons: false before the run, true after it.
    std::function<void(bool habilitar)> botones;
};

enum class FinProgramacion {
    Ocupado,       // another run holds the link: nothing asked, nothing sent
    NoConfirmado,  // the user did not answer Yes
    NoValido,      // preparar refused; its error was shown
    Completo,      // every row succeeded
    Fallo,         // a row failed (the runner showed why), then textoFallo
    Cancelado,     // the window stopped the run
};

// A number typed into a field of a command: ASCII digits only (blanks around
// them dropped), at most `cifras` of them, value at most `maximo`; nothing for an
// empty text, a sign, a point or any other character.
std::optional<int> NumeroTecleado(const QString& texto, int maximo, int cifras);

// The table one run sends: the enable row, the writes, the read-back.
comms::TablaPeticiones TablaProgramacion(const PlanProgramacion& plan, const QString& estadoDesbloqueo);

// How a window runs one table and how the run ended.
using EnvioTabla = std::function<comms::FinEnvio(const comms::TablaPeticiones& tabla)>;

// Runs a command through the window's own way of running a table; the boxes carry
// `titulo`. The window refuses commands while another runs before calling this.
FinProgramacion Programar(const EnvioTabla& enviar, const OrdenProgramacion& orden, const QString& titulo,
                          QWidget* padre);

// The same through a runner: Ocupado while it (or the window's busy flag) holds
// the link.
FinProgramacion Programar(comms::EjecutorPeticiones& ejecutor, const OrdenProgramacion& orden, const QString& titulo,
                          QWidget* padre);

}  // namespace quelvo::config
