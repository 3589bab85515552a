#pragma once
// The event clears of the configuration window's buttons CmdFichaEquipoReset:
// question 221, enable row, 0 into the first register of each record of the
// button, in order; then the events of the button's frame are read back and text
// 222, a blank and text 223 tell that it is done (also after a failed read-back).
// A failed clear shows text 224 and reads nothing back.
//
//   buttons 9..13  old events 1040, 1056, 1072, 1088, 1104 (texts 112..116); 8 all five
//   buttons 0..2   new events 1184, 1248, 1264 (texts 114, 115, 295); 3 all three
#include "config/programming.h"
#include "config/read_plans.h"

#include <QString>

#include <vector>

class QWidget;

namespace quelvo::config {

// One record cleared and the status text of its row.
struct BorradoEvento {
    int registro = 0;
    int texto = 0;
};

// The records of button `boton` of CmdFichaEquipoReset, in order; empty for an
// index without a clear.
std::vector<BorradoEvento> EventosDelBoton(int boton);

// The clears of the button (after the enable row), or nothing for an index
// without a clear.
PlanProgramacion PlanBorradoEventos(int boton);

// The read-back of the button's frame: the old events (with the date of the last
// energy clear) for buttons 8..13, the new ones for 0..3.
PlanLectura LecturaEventosBoton(int boton);

// The whole command; `enviar` runs each table with the window's runner.
FinProgramacion ProgramarResetsEventos(const EnvioTabla& enviar, int boton, const QString& titulo, QWidget* padre);

}  // namespace quelvo::config
