#pragma once
// Programming of the meter's clock, Modbus address, load-curve period and user
// password: what each command checks, the rows it sends after the enable row,
// its read-back and its texts. The window gathers its fields, hands them over
// and runs the order through the one programming sequence (programming.h).
#include "config/programming.h"
#include "config/read_plans.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace quelvo::config {

inline constexpr int kRegistroClaveUsuario = 514;
inline constexpr int kRegistroDireccion = kRegistroConfiguracion;  // 528
inline constexpr int kRegistroPeriodoCurva = kRegistroCurva;       // 0x4000, minutes
inline constexpr int kRegistrosReloj = 3;

// Addresses the address command sends (1 is the factory's, 248 up are not
// addresses).
inline constexpr int kDireccionMinima = 2;
inline constexpr int kDireccionMaxima = 247;
inline constexpr int kClaveMaxima = 9999;

// ---- Clock --------------------------------------------------------------------
// Six bytes, each its number: year within the century, month, day, hour, minute,
// second.
using TramaReloj = std::array<quint8, 6>;
TramaReloj TramaRelojDe(const QDateTime& momento);
// A typed clock "dd/mm/yy hh:mm:ss" (17 characters, a field may begin with a
// blank in place of its 0): its frame when it names a day of the calendar
// (year 20yy) and a time of day; nothing otherwise. 31/04 and 29/02 of a common
// year are refused, never carried over into the next month.
std::optional<TramaReloj> TramaRelojDeTexto(const QString& texto);

// The clock write (tag 98: the meter needs a second) and its read-back (tag 1),
// or the refusal L196 (no icon) when there is no frame.
PlanProgramacion PlanReloj(const std::optional<TramaReloj>& trama, const Textos& textos);
// Button 3: question L193; the PC's clock (`ahora`, taken once the user said
// Yes) when `desdePc`, else the typed `texto`; results L194 and L195.
OrdenProgramacion OrdenReloj(bool desdePc, std::function<QDateTime()> ahora, const QString& texto,
                             const Textos& textos, std::function<void(bool habilitar)> botones);

// ---- Modbus address -----------------------------------------------------------
// The address typed in `texto` (blanks around it allowed, digits only) when it
// is 2..247.
std::optional<int> DireccionNueva(const QString& texto);
// Button 4: question L200, the write of the new address (L201), no read-back;
// refusal L204 (no icon); results L202 and L203. The window takes the new
// address as its own once the run is complete.
OrdenProgramacion OrdenDireccion(const QString& texto, const Textos& textos,
                                 std::function<void(bool habilitar)> botones);

// ---- Load-curve period ----------------------------------------------------------
// The minutes an entry of LstTipoCurva begins with (" 5 min." is 5).
int PeriodoCurva(const QString& entrada);
// Button 8: question L197, a line break, 20 blanks and L198; the period (L199)
// then 0 samples recorded, which clears the curve (L117); results L472 and L473.
OrdenProgramacion OrdenTipoCurva(const QString& entrada, const Textos& textos,
                                 std::function<void(bool habilitar)> botones);

// ---- User password ------------------------------------------------------------
// The password an answer of the prompt gives: 1 to 4 digits (blanks around them
// dropped) of value 1..9999.
std::optional<int> ClaveUsuario(const QString& respuesta);
// Button 7: question L230 titled L231, then the prompt (L233, titled L234; an
// empty answer or Cancel ends the command without a word); refusal L232; the
// write (L235), no read-back; results L236 and L237. The answer is kept only for
// the command and never shown again: the trace shows the write's value masked.
OrdenProgramacion OrdenClaveUsuario(const Textos& textos, std::function<void(bool habilitar)> botones,
                                    QWidget* padre);

}  // namespace quelvo::config
