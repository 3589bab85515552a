/*
 * Tracks a window's nested commands and the program-wide holders of the link turn. Empezar takes
 * the turn only at the outermost level. Terminar runs a deferred close before it gives the turn
 * back. PedirCierre keeps the close in cerrar_ during a command, and otherwise hands it to the
 * runner. TurnoEnlace runs the queued actions in the order they were given whenever its holder
 * count falls to zero.
 */
#include "comms/window_operation.h"

#include <QCloseEvent>

#include <utility>

namespace quelvo::comms {

void TurnoEnlace::Dejar()
{
    // An unmatched Dejar is ignored, so the count never goes negative.
    if (ocupantes_ == 0)
        return;
    if (--ocupantes_ == 0)
        ejecutarPendientes();
}

void TurnoEnlace::AlQuedarLibre(std::function<void()> accion)
{
    pendientes_.push_back(std::move(accion));
    if (!Ocupado())
        ejecutarPendientes();
}

void TurnoEnlace::ejecutarPendientes()
{
    // The busy check is repeated each round, so an action that takes the turn leaves the rest
    // queued. Each action is removed before it runs, so anything it queues lands behind the
    // others.
    while (!Ocupado() && !pendientes_.empty()) {
        std::function<void()> accion = std::move(pendientes_.front());
        pendientes_.erase(pendientes_.begin());
        if (accion)
            accion();
    }
}

bool OperacionVentana::Ejecutar(const std::function<void()>& accion)
{
    if (EnCurso())
        return false;
    Empezar();
    accion();
    Terminar();
    return true;
}

void OperacionVentana::Empezar()
{
    if (nivel_++ > 0)
        return;
    // A close kept from an earlier command is dropped when a new outermost command starts.
    cerrar_ = {};
    if (turno_)
        turno_->Tomar();
}

void OperacionVentana::Terminar()
{
    if (--nivel_ > 0)
        return;
    // Held only by a command that began (a Terminar without its Empezar holds nothing).
    const bool tenia = nivel_ == 0;
    // After an unmatched Terminar the level would be negative; it is reset to zero.
    nivel_ = 0;
    if (std::function<void()> cerrar = std::exchange(cerrar_, {}))
        cerrar();
    // After the close: whatever waited for the turn finds the window's closing done.
    if (tenia && turno_)
        turno_->Dejar();
}

void OperacionVentana::Parar()
{
    if (parar_) {
        parar_();
        return;
    }
    if (!ejecutor_)
        return;
    // The window's cancel flag is set before the runner is asked to stop.
    if (bool* cancelar = ejecutor_->Parametros().IndicadorCancelacion)
        *cancelar = true;
    ejecutor_->PedirParada();
}

bool OperacionVentana::PedirCierre(std::function<void()> cerrarLuego)
{
    const bool enMando = EnCurso();
    // With no command and no run in progress, the caller closes at once.
    if (!enMando && !(ejecutor_ && ejecutor_->EnCurso()))
        return true;
    if (cierre_ == CierreEnCurso::Parar)
        Parar();
    if (enMando)
        cerrar_ = std::move(cerrarLuego);
    else
        ejecutor_->AlTerminar(std::move(cerrarLuego));
    return false;
}

void OperacionVentana::AlCerrar(QCloseEvent* evento, const std::function<void()>& cerrar,
                                const std::function<void()>& delUsuario)
{
    // Only a close from the window system counts as the user's; the program's own close goes on
    // below.
    if (delUsuario && evento->spontaneous()) {
        evento->ignore();
        delUsuario();
        return;
    }
    if (!PedirCierre(cerrar)) {
        evento->ignore();
        return;
    }
    evento->accept();
    if (cerrar)
        cerrar();
}

}  // namespace quelvo::comms
