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
    // Two lines of the label's own font are the floor, so a one-line description takes as much
    // room as a two-line one.
    descripcion.setMinimumHeight(2 * descripcion.fontMetrics().lineSpacing());
    // Minimum lets wrapping grow the label taller but never shorter than that floor.
    descripcion.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

namespace {

class ColumnaModelo : public QWidget {
public:
    bool hasHeightForWidth() const override { return false; }
};

}  // namespace

QWidget* DescripcionSobreImagen(QLabel& descripcion, QWidget& imagen)
{
    auto* columna = new ColumnaModelo;
    auto* capas = new QVBoxLayout(columna);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(&descripcion);
    capas->addWidget(&imagen);
    // Spare height goes below the picture, keeping both at the column's top.
    capas->addStretch(1);
    return columna;
}

}  // namespace quelvo::core
