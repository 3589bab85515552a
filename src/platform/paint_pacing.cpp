/*
 * Spaces out a window's repaints while the program waits in a nested wait or under a modal dialog.
 * An event filter on the window lets an update request through only when the interval has passed
 * since the last one went through. Any other request is swallowed, marked pending, and a
 * single-shot retry is armed. The retry timer and a wait-start hook post one low-priority request
 * for the held regions, and destruction posts a last one.
 */
#include "platform/paint_pacing.h"

#include "platform/clock.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace quelvo::platform {

PintadoEspaciado::PintadoEspaciado(QWidget* control, int intervaloMs)
    : ventana_(control ? control->window() : nullptr), intervaloMs_(intervaloMs), profundidad_(waitDepth())
{
    reintento_.setSingleShot(true);
    connect(&reintento_, &QTimer::timeout, this, [this] { pedirPintado(); });
    if (!ventana_)
        return;
    ventana_->installEventFilter(this);
    gancho_ = addWaitStartHook([this] { alEmpezarEspera(); });
}

PintadoEspaciado::~PintadoEspaciado()
{
    if (gancho_)
        removeWaitStartHook(gancho_);
    if (!ventana_)
        return;
    ventana_->removeEventFilter(this);
    // This request is posted after the filter is gone, so the held regions paint unfiltered.
    pedirPintado();
}

qint64 PintadoEspaciado::restante() const
{
    // With a 100 ms interval and 30 ms elapsed, this gives 70; before any paint went through, it
    // gives 0.
    return ultimo_.isValid() ? std::max<qint64>(0, intervaloMs_ - ultimo_.elapsed()) : 0;
}

void PintadoEspaciado::alEmpezarEspera()
{
    if (restante() == 0)
        pedirPintado();
}

void PintadoEspaciado::pedirPintado()
{
    // The window keeps its held regions: one request paints them all.
    if (ventana_ && pendiente_)
        QCoreApplication::postEvent(ventana_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool PintadoEspaciado::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::UpdateRequest || objeto != ventana_)
        return false;
    const bool esperando = waitDepth() > profundidad_ || QApplication::activeModalWidget() != nullptr;
    if (restante() == 0 && esperando) {
        ultimo_.start();
        pendiente_ = false;
        reintento_.stop();
        ++pintados_;
        return false;
    }
    ++retenidos_;
    pendiente_ = true;
    if (!reintento_.isActive())
        reintento_.start(static_cast<int>(restante() + intervaloMs_));
    return true;
}

}  // namespace quelvo::platform
