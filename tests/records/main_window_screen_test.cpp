// The main window and the record editor on a 1366 x 768 laptop screen, in every
// delivered language: for each delivered model, its description from the
// delivered database is shown whole, however many lines it wraps to, above the
// delivered picture and clear of it, and the picture stays in place from one
// model to the next.
#include "records/main_window.h"
#include "records/record_editor.h"

#include "core/program_state.h"
#include "support/fixtures/test_database.h"
#include "support/screen_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using quelvo::records::FrmEditarFicha;
using quelvo::records::FrmFichas;
using quelvo::test::BaseDatosPrueba;

namespace {

constexpr int kModelosEntregados = 7;

// The place of a widget in the window.
QRect EnVentana(const QWidget& w, const QWidget& ventana)
{
    return QRect(w.mapTo(&ventana, QPoint(0, 0)), w.size());
}

// The delivered database with one record of each delivered model, the delivered
// pictures, the laptop screen.
class FichasEnPortatil : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        for (int m = 1; m <= kModelosEntregados; ++m) {
            quelvo::core::TipoEquipo e = BaseDatosPrueba::equipo(QStringLiteral("Modelo %1").arg(m));
            e.Modelo = m;
            ASSERT_EQ(bd.anadirEquipo(e, m), m) << bd.error().toStdString();
        }
        QString error;
        ASSERT_TRUE(bd.abrirYCargar(base, &error)) << error.toStdString();
        ASSERT_EQ(base.Modelos().size(), kModelosEntregados + 1);
        quelvo::core::programa().RutaImagenes = quelvo::test::CarpetaFuentes() + QStringLiteral("/data/server/images/");
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), quelvo::test::kPantallaPortatil);
    }

    // Model m's description in `descripcion`, shown whole within `ventana` and
    // clear of the picture, which stands at the same place for every model.
    void ComprobarModelo(int m, const QLabel& descripcion, const QLabel& imagen, const QWidget& ventana)
    {
        const QString texto = base.Modelos().at(m).Descripcion.trimmed();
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
            algunaEnVariasLineas = true;

        // Shown, within the window, and no part of it on the picture.
        EXPECT_TRUE(descripcion.isVisible());
        const QRect sitio = EnVentana(descripcion, ventana);
        const QRect sitioImagen = EnVentana(imagen, ventana);
        EXPECT_TRUE(ventana.rect().contains(sitio));
        EXPECT_FALSE(sitio.intersects(sitioImagen))
            << "description at y " << sitio.y() << '-' << sitio.bottom() << ", picture from y " << sitioImagen.y();
        // The picture stays where it was for a description of fewer lines.
        if (!primerSitioImagen)
            primerSitioImagen = sitioImagen.topLeft();
        EXPECT_EQ(sitioImagen.topLeft(), *primerSitioImagen);
    }

    BaseDatosPrueba bd;
    quelvo::core::BaseDatosEquipos base{QStringLiteral("main_window_screen_test")};
    std::optional<QPoint> primerSitioImagen;
    bool algunaEnVariasLineas = false;
};

TEST_F(FichasEnPortatil, MainWindowShowsEachModelsDescriptionWholeAndClearOfItsPicture)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(quelvo::test::CargarIdiomaEntregado(idioma));
        auto ventana = std::make_unique<FrmFichas>(base);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        EXPECT_TRUE(libre.contains(ventana->frameGeometry()));

        primerSitioImagen.reset();
        for (int m = 1; m <= kModelosEntregados; ++m) {
            SCOPED_TRACE(testing::Message() << "model " << m);
            ASSERT_TRUE(ventana->MostrarFicha(QString::number(m)));
            QApplication::processEvents();
            ComprobarModelo(m, *ventana->LblFichaEquipoDescripcion, *ventana->PicFichaEquipoImagen, *ventana);
        }
    }
    EXPECT_TRUE(algunaEnVariasLineas) << "the longest description wraps at the picture's width";
}

// The editor as its command opens it from the main window, its model chosen
// from the list.
TEST_F(FichasEnPortatil, RecordEditorShowsEachModelsDescriptionWholeAndClearOfItsPicture)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(quelvo::test::CargarIdiomaEntregado(idioma));
        auto ventana = std::make_unique<FrmFichas>(base);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        ventana->NuevaEditarFicha(1);
        FrmEditarFicha* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<FrmEditarFicha*>(w); e && e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));

        primerSitioImagen.reset();
        for (int m = 1; m <= kModelosEntregados; ++m) {
            SCOPED_TRACE(testing::Message() << "model " << m);
            editor->CboFichaEquipoModelos->setCurrentIndex(m);
            QApplication::processEvents();
            ComprobarModelo(m, *editor->LblFichaEquipoDescripcion, *editor->PicFichaEquipoImagen, *editor);
            EXPECT_TRUE(libre.contains(editor->frameGeometry()))
                << "editor at " << editor->frameGeometry().x() << ',' << editor->frameGeometry().y() << ' '
                << editor->frameGeometry().width() << 'x' << editor->frameGeometry().height();
        }
    }
    EXPECT_TRUE(algunaEnVariasLineas) << "the longest description wraps at the picture's width";
}

}  // namespace
