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
    if (ventana_)
        ventana_->installEventFilter(this);
}

PintadoEspaciado::~PintadoEspaciado()
{
    if (!ventana_)
        return;
    ventana_->removeEventFilter(this);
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
    const qint64 pasado = ultimo_.isValid() ? ultimo_.elapsed() : intervaloMs_;
    const bool esperando = waitDepth() > profundidad_ || QApplication::activeModalWidget() != nullptr;
    if (pasado >= intervaloMs_ && esperando) {
        ultimo_.start();
        pendiente_ = false;
        reintento_.stop();
        ++pintados_;
        return false;
    }
    ++retenidos_;
    pendiente_ = true;
    if (!reintento_.isActive())
        reintento_.start(static_cast<int>(std::max<qint64>(1, intervaloMs_ - pasado)));
    return true;
}

}  // namespace quelvo::platform
