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
    const bool enMando = EnCurso();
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
