#pragma once
// Programming of the relays: the single relay of model index 2 and the relay
// block of the 3x1 meters (one relay per line, time and maximum current shared).
// Each relay button writes one setting after the enable row, then reads the
// relay block and the meter's settings back. The table of buttons, the values
// the window's lists and boxes give and the checks are plain data and functions;
// the window gathers the field of the pressed button and runs the order.
#include "config/programming.h"
#include "config/read_plans.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quelvo::config {

// What one relay button sets.
enum class AjusteRele { Modo, Estado, Tiempo, Intensidad };

struct BotonRele {
    int boton = 0;          // CmdFichaEquipo(n)
    bool tresPorUno = false;  // the 3x1 block (else the single relay)
    int linea = -1;         // 0..2 for a 3x1 line's mode or state, else -1
    AjusteRele ajuste = AjusteRele::Modo;
    int registro = 0;
    int textoAjuste = 0;    // status text of the write, also in the result
    int textoError = 0;     // refusal of a time or current field (0: no check)
    int maximo = 0;         // largest value of that field
};

inline constexpr int kMaximoTiempoRele = 65535;   // seconds
inline constexpr int kMaximoIntensidadRele = 90;  // amperes
inline constexpr quint16 kEstadoReleOn = 0xFF00;
inline constexpr quint16 kEstadoReleOff = 0;

// Every relay button: 9, 10, 11 and 13 of the single relay, 18 to 25 of the 3x1
// block.
const std::vector<BotonRele>& BotonesRele();
// The entry of button `boton`; nothing for any other button.
std::optional<BotonRele> BotonReleDe(int boton);

// Values of the window's fields: a reset-mode list gives its entry's position
// from 1 (0 with no entry chosen); a state list gives 0xFF00 for its first entry
// (On) and 0 for any other or none.
int ValorModoRele(int indice);
int ValorEstadoRele(int indice);
// A time or current box: digits only (blanks around them dropped, five at most),
// not empty, at most `maximo`. A sign, a point or any other character is refused.
std::optional<int> ValorCampoRele(const QString& texto, int maximo);

// What the window gives for the pressed button: the list's current index for a
// mode or state, the box's text for a time or current.
struct CampoRele {
    int indice = -1;
    QString texto;
};

// The write of the button's setting, then the read-back of its relay block
// (625 x 4, tag 14, L190; or 627 x 9, tag 23, L343) and of the settings (528 x
// 10, tag 2, L180); or the check's refusal (critical).
PlanProgramacion PlanRele(const BotonRele& boton, const CampoRele& campo, const Textos& textos);
// The whole command: question L205, the plan, results L212, the setting's text
// and L213 (or L214). `antes` runs just before the run (the 3x1 block clears the
// status lamps there); the relay commands leave the window's buttons as they are.
OrdenProgramacion OrdenRele(const BotonRele& boton, const CampoRele& campo, const Textos& textos,
                            std::function<void()> antes);

}  // namespace quelvo::config
