#pragma once
// A model's picture and its description as the windows show them: the
// description right above the picture, as wide as it, wrapped to as many lines
// as it takes, so no line lies over the meter drawn in the picture; and at
// least two lines high, so the picture stays in place from one model to the next.
#include <QSize>

class QLabel;
class QWidget;

namespace quelvo::core {

// The size of the model pictures.
inline constexpr QSize kTamanoImagenModelo{240, 200};

// Makes `descripcion` a model's description: centred, wrapped, `ancho` wide (the
// width of the picture it stands over), as high as its lines at that width and
// two lines at least.
void PrepararDescripcionModelo(QLabel& descripcion, int ancho = kTamanoImagenModelo.width());

// A column with the description over the picture at its top. The height of the
// wrapped description depends on its width; the column keeps that to itself, so
// the window around it still shrinks to its minimum height before it scrolls.
QWidget* DescripcionSobreImagen(QLabel& descripcion, QWidget& imagen);

}  // namespace quelvo::core
