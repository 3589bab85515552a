// The configuration window's commands for the meter's clock, address, load-curve
// period, user password and relays: each gathers its field and runs its order
// (meter_settings_programming.h, relay_programming.h) through the one
// programming sequence.
#include "config/config_window.h"

#include "config/meter_settings_programming.h"
#include "config/programming.h"
#include "config/relay_programming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace quelvo::config {

namespace {

// Where each relay button takes its value from.
CampoRele campoRele(const FrmConfig& v, const BotonRele& b)
{
    // c starts empty and each case fills one field: a list's index for mode and state, a box's
    // text for time and intensity.
    CampoRele c;
    switch (b.ajuste) {
    case AjusteRele::Modo:
        // A three-by-one button reads the list of its own line, b.linea; any other reads the one
        // shared list.
        c.indice = b.tresPorUno ? v.LstReleModoReposicion8421[static_cast<size_t>(b.linea)]->currentIndex()
                                : v.LstReleModoReposicion->currentIndex();
        break;
    case AjusteRele::Estado:
        c.indice = b.tresPorUno ? v.LstReleEstado8421[static_cast<size_t>(b.linea)]->currentIndex()
                                : v.LstReleEstado->currentIndex();
        break;
    case AjusteRele::Tiempo:
        // Time comes from box 15 for three-by-one buttons and box 7 otherwise; at() throws if Txt
        // is shorter.
        c.texto = v.Txt.at(b.tresPorUno ? 15 : 7)->text();
        break;
    case AjusteRele::Intensidad:
        c.texto = v.Txt.at(b.tresPorUno ? 14 : 8)->text();
        break;
    }
    return c;
}

}  // namespace

void FrmConfig::ProgramarFecha()
{
    programar(OrdenReloj(ChkFechaHora->isChecked(), enlace_.programa.ahora, Txt[0]->text(), enlace_.programa.textos,
                         botonesProgramacion()));
}

void FrmConfig::ProgramarDireccion()
{
    const QString texto = Txt[1]->text();
    // The address tag changes only when the order finished completely; an address DireccionNueva
    // cannot read is stored as 0.
    if (programar(OrdenDireccion(texto, enlace_.programa.textos, botonesProgramacion())) == FinProgramacion::Completo)
        TagDireccion = QString::number(DireccionNueva(texto).value_or(0));
}

void FrmConfig::ProgramarUserPassword()
{
    programar(OrdenClaveUsuario(enlace_.programa.textos, botonesProgramacion(), this));
}

void FrmConfig::ProgramarTipoCurva()
{
    programar(OrdenTipoCurva(LstTipoCurva->currentText(), enlace_.programa.textos, botonesProgramacion()));
}

void FrmConfig::ProgramarRele(int boton)
{
    const auto b = BotonReleDe(boton);
    // Each handler takes only its own kind of button: an unknown button, or one of the other kind,
    // does nothing.
    if (!b || b->tresPorUno)
        return;
    programar(OrdenRele(*b, campoRele(*this, *b), enlace_.programa.textos, {}));
}

void FrmConfig::ProgramarRele8421(int boton)
{
    const auto b = BotonReleDe(boton);
    if (!b || !b->tresPorUno)
        return;
    // Unlike the plain relays, which pass an empty function, the 8421 relays hand
    // ResetIconosEventos to their order.
    programar(OrdenRele(*b, campoRele(*this, *b), enlace_.programa.textos, [this] { ResetIconosEventos(); }));
}

}  // namespace quelvo::config
