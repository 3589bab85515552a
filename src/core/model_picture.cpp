// The model's description above its picture.
#include "core/model_picture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace quelvo::core {

void PrepararDescripcionModelo(QLabel& descripcion, int ancho)
{
    descripcion.setAlignment(Qt::AlignCenter);
    descripcion.setWordWrap(true);
    descripcion.setFixedWidth(ancho);
    descripcion.setMinimumHeight(2 * descripcion.fontMetrics().lineSpacing());
    descripcion.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QVBoxLayout* DescripcionSobreImagen(QLabel& descripcion, QWidget& imagen)
{
    auto* columna = new QVBoxLayout;
    columna->addWidget(&descripcion);
    columna->addWidget(&imagen);
    columna->addStretch(1);
    return columna;
}

}  // namespace quelvo::core
