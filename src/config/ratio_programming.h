#pragma once
// Programming of the transformer ratios, the clears that may follow a new
// current ratio (demand events, energies, load curve) and the energy clear on its
// own, each through the one programming sequence.
//
//   current ratio (button 17): ratio checked (text 344), question 341, enable row,
//     register 540, read-back of 539..540 (answer 21); a failure: text 442. Then
//     question 439 (No by default): on Yes the clearing run (texts 440 / 441);
//     after it, or on No, the whole configuration is read again.
//   voltage ratio: the same with register 539, and nothing after the run.
//   energy clear (button 2): question 218, a line break, 20 blanks and 219 under
//     the title 220; enable row and 0xFF00 into 624; no result box of its own.
#include "config/programming.h"
#include "config/read_plans.h"
#include "core/meter_kinds.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quelvo::config {

inline constexpr int kRelacionMaxima = 5000;
inline constexpr int kRegistroRelacionTension = kRegistroRelaciones;        // 539
inline constexpr int kRegistroRelacionIntensidad = core::kRegistroRelacion;  // 540
inline constexpr int kRegistroBorrarEnergia = 624;
inline constexpr int kValorBorrarEnergia = 0xFF00;

// The ratio of a box as typed: its value when the text (blanks around it
// dropped) is wholly ASCII digits making a number above 0 and at most 5000.
std::optional<int> RelacionTecleada(const QString& texto);

// The write of the ratio into `registro` (539 or 540) and the read-back of both
// ratios, or text 344 when the box holds no valid ratio.
PlanProgramacion PlanRelacion(const QString& texto, int registro);
// The five clears after a new current ratio: maximum active and reactive demand,
// last voltage loss, energies, load curve.
PlanProgramacion PlanBorradoTrasRelacion();
// The energy clear alone.
PlanProgramacion PlanBorradoEnergia();

// Button 17: returns how the ratio run ended. `releer` reads the whole
// configuration again once the clearing question was answered (and its run, on
// Yes, did not stop for a close).
FinProgramacion ProgramarRelacionI(const EnvioTabla& enviar, const QString& texto, const std::function<void()>& releer,
                                   const QString& titulo, QWidget* padre);
// The voltage ratio: the ratio run alone.
FinProgramacion ProgramarRelacionV(const EnvioTabla& enviar, const QString& texto, const QString& titulo,
                                   QWidget* padre);
// Button 2.
FinProgramacion ProgramarResetEnergia(const EnvioTabla& enviar, QWidget* padre);

}  // namespace quelvo::config
