/*
 * Shows one of several frames in a single place through a stacked layout. orden_ holds the
 * stacking order and ocultos_ the hidden frames. Every change runs actualizar, which puts the
 * first frame that is not hidden in front, or a blank widget when none is left.
 */
#include "config/frame_stack.h"

#include <QStackedLayout>

#include <algorithm>

namespace quelvo::config {

PilaMarcos::PilaMarcos(std::vector<QWidget*> marcos, QWidget* parent) : QWidget(parent), orden_(std::move(marcos))
{
    capa_ = new QStackedLayout(this);
    capa_->setContentsMargins(0, 0, 0, 0);
    for (QWidget* m : orden_)
        capa_->addWidget(m);
    // The blank page shown when every frame is hidden or the list is empty.
    vacio_ = new QWidget;
    capa_->addWidget(vacio_);
    actualizar();
}

void PilaMarcos::AlFrente(QWidget* marco)
{
    mover(marco, true);
}

void PilaMarcos::AlFondo(QWidget* marco)
{
    mover(marco, false);
}

void PilaMarcos::Mostrar(QWidget* marco, bool visible)
{
    if (visible)
        ocultos_.erase(marco);
    else
        ocultos_.insert(marco);
    actualizar();
}

QWidget* PilaMarcos::Frente() const
{
    for (QWidget* m : orden_)
        if (!ocultos_.count(m))
            return m;
    return nullptr;
}

void PilaMarcos::mover(QWidget* marco, bool frente)
{
    auto it = std::find(orden_.begin(), orden_.end(), marco);
    // A frame not in the list is ignored. Mostrar, by contrast, records any pointer, with no
    // effect on what is shown.
    if (it == orden_.end())
        return;
    orden_.erase(it);
    if (frente)
        orden_.insert(orden_.begin(), marco);
    else
        orden_.push_back(marco);
    actualizar();
}

void PilaMarcos::actualizar()
{
    QWidget* f = Frente();
    capa_->setCurrentWidget(f ? f : vacio_);
}

}  // namespace quelvo::config
