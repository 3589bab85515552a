#include "platform/steady_slot.h"

#include <QLabel>

#include <algorithm>

namespace quelvo::platform {

HuecoFijo::HuecoFijo(QWidget* control, QWidget* parent) : QWidget(parent), control_(control)
{
    control_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize HuecoFijo::sizeHint() const
{
    const QSize propio = control_->sizeHint();
    // A label's own height follows its text: the place takes one line, or the
    // label's minimum height when it asks for more (room for a wrapped line).
    if (const auto* etiqueta = qobject_cast<const QLabel*>(control_)) {
        const int linea = control_->fontMetrics().height() + 2 * etiqueta->frameWidth() + 2;
        return {propio.width(), std::max(linea, control_->minimumHeight())};
    }
    return {propio.width(), std::max(propio.height(), control_->minimumHeight())};
}

QSize HuecoFijo::minimumSizeHint() const
{
    return {control_->minimumSizeHint().width(), sizeHint().height()};
}

void HuecoFijo::resizeEvent(QResizeEvent* event)
{
    control_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace quelvo::platform
