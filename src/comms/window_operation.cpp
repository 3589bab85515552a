#include "comms/window_operation.h"

#include <QCloseEvent>

#include <utility>

namespace quelvo::comms {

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
    if (nivel_++ == 0)
        cerrar_ = {};
}

void OperacionVentana::Terminar()
{
    if (--nivel_ > 0)
        return;
    nivel_ = 0;
    if (std::function<void()> cerrar = std::exchange(cerrar_, {}))
        cerrar();
}

void OperacionVentana::Parar()
{
    if (parar_) {
        parar_();
        return;
    }
    if (!ejecutor_)
        return;
    if (bool* cancelar = ejecutor_->Parametros().IndicadorCancelacion)
        *cancelar = true;
    ejecutor_->PedirParada();
}

bool OperacionVentana::PedirCierre(std::function<void()> cerrarLuego)
{
    const bool parar = cierre_ == CierreEnCurso::Parar;
    if (EnCurso()) {
        if (parar)
            Parar();
        cerrar_ = std::move(cerrarLuego);
        return false;
    }
    if (ejecutor_ && ejecutor_->EnCurso()) {
        if (parar) {
            Parar();
            ejecutor_->CerrarAlTerminar(std::move(cerrarLuego));
        } else {
            ejecutor_->AlTerminar(std::move(cerrarLuego));
        }
        return false;
    }
    return true;
}

void OperacionVentana::AlCerrar(QCloseEvent* evento, const std::function<void()>& cerrar)
{
    if (!PedirCierre(cerrar)) {
        evento->ignore();
        return;
    }
    evento->accept();
    if (cerrar)
        cerrar();
}

}  // namespace quelvo::comms
