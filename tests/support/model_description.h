#pragma once
// A model's description shown with the model's picture: whole, however many
// lines it wraps to, within the window and clear of the picture, and the picture
// at the same place for every model, whatever the number of lines.
#include "support/fixtures/test_database.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace quelvo::test {

// The delivered models (data/seed.sql), indexes 1 to 7.
inline constexpr int kModelosEntregados = 7;

// The place of a widget in the window.
inline QRect EnVentana(const QWidget& w, const QWidget& ventana)
{
    return QRect(w.mapTo(&ventana, QPoint(0, 0)), w.size());
}

// The path of the delivered picture of model m (0: the fallback).
inline QString ImagenEntregada(int m)
{
    return CarpetaFuentes() + QStringLiteral("/data/server/images/%1.jpg").arg(m, 2, 10, QChar('0'));
}

// Checks one window's description for one model after another.
class ComprobacionDescripcionModelo {
public:
    // Model's description `texto` in `descripcion`, shown whole within `ventana`
    // and clear of `imagen`, which shows a picture and stands where it stood for
    // the models checked before (since the last `otraVentana`).
    void comprobar(const QString& texto, const QLabel& descripcion, const QLabel& imagen, const QWidget& ventana)
    {
        ASSERT_FALSE(texto.isEmpty());
        EXPECT_EQ(descripcion.text(), texto);
        EXPECT_FALSE(imagen.pixmap().isNull()) << "the delivered picture";

        // Every line of the text, wrapped at the label's width, lies within it.
        const QRect caja = descripcion.contentsRect();
        const QRect lineas = descripcion.fontMetrics().boundingRect(
            QRect(0, 0, caja.width(), 10000), static_cast<int>(descripcion.alignment()) | Qt::TextWordWrap, texto);
        EXPECT_LE(lineas.width(), caja.width());
        EXPECT_LE(lineas.height(), caja.height())
            << texto.toStdString() << " takes " << lineas.height() << " px in " << caja.height();
        if (lineas.height() > descripcion.fontMetrics().lineSpacing() + 1)
            algunaEnVariasLineas_ = true;

        // Shown, within the window, and no part of it on the picture.
        EXPECT_TRUE(descripcion.isVisible());
        const QRect sitio = EnVentana(descripcion, ventana);
        const QRect sitioImagen = EnVentana(imagen, ventana);
        EXPECT_TRUE(ventana.rect().contains(sitio));
        EXPECT_FALSE(sitio.intersects(sitioImagen))
            << "description at y " << sitio.y() << '-' << sitio.bottom() << ", picture from y " << sitioImagen.y();
        // The picture stays where it was for a description of fewer lines.
        if (!primerSitioImagen_)
            primerSitioImagen_ = sitioImagen.topLeft();
        EXPECT_EQ(sitioImagen.topLeft(), *primerSitioImagen_);
    }

    // The next models are shown by a window of its own.
    void otraVentana() { primerSitioImagen_.reset(); }

    // Some description checked took more than one line.
    bool algunaEnVariasLineas() const { return algunaEnVariasLineas_; }

private:
    std::optional<QPoint> primerSitioImagen_;
    bool algunaEnVariasLineas_ = false;
};

}  // namespace quelvo::test
