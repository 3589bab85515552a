// The main window and the record editor on a 1366 x 768 laptop screen, in every
// delivered language: for each delivered model, its description from the
// delivered database is shown whole, however many lines it wraps to, above the
// delivered picture and clear of it, and the picture stays in place from one
// model to the next.
#include "records/main_window.h"
#include "records/record_editor.h"

#include "core/program_state.h"
#include "support/fixtures/test_database.h"
#include "support/model_description.h"
#include "support/screen_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using quelvo::records::FrmEditarFicha;
using quelvo::records::FrmFichas;
using quelvo::test::BaseDatosPrueba;

namespace {

using quelvo::test::kModelosEntregados;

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

    // The main window in language `idioma`, shown on the screen and within its free
    // area; null (with the failure recorded) when it could not be shown.
    std::unique_ptr<FrmFichas> VentanaMostrada(int idioma)
    {
        if (!quelvo::test::CargarIdiomaEntregado(idioma)) {
            ADD_FAILURE() << "language " << idioma << " not loaded";
            return nullptr;
        }
        auto ventana = std::make_unique<FrmFichas>(base);
        ventana->show();
        if (!QTest::qWaitForWindowExposed(ventana.get())) {
            ADD_FAILURE() << "main window not shown";
            return nullptr;
        }
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(ventana->frameGeometry()));
        return ventana;
    }

    // Model m's description from the delivered database.
    QString Descripcion(int m) const { return base.Modelos().at(m).Descripcion.trimmed(); }

    BaseDatosPrueba bd;
    quelvo::core::BaseDatosEquipos base{QStringLiteral("main_window_screen_test")};
    quelvo::test::ComprobacionDescripcionModelo comprobacion;
};

TEST_F(FichasEnPortatil, MainWindowShowsEachModelsDescriptionWholeAndClearOfItsPicture)
{
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        const auto ventana = VentanaMostrada(idioma);
        ASSERT_NE(ventana, nullptr);

        comprobacion.otraVentana();
        for (int m = 1; m <= kModelosEntregados; ++m) {
            SCOPED_TRACE(testing::Message() << "model " << m);
            ASSERT_TRUE(ventana->MostrarFicha(QString::number(m)));
            QApplication::processEvents();
            comprobacion.comprobar(Descripcion(m), *ventana->LblFichaEquipoDescripcion, *ventana->PicFichaEquipoImagen,
                                   *ventana);
        }
    }
    EXPECT_TRUE(comprobacion.algunaEnVariasLineas()) << "the longest description wraps at the picture's width";
}

// The editor as its command opens it from the main window, its model chosen
// from the list.
TEST_F(FichasEnPortatil, RecordEditorShowsEachModelsDescriptionWholeAndClearOfItsPicture)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        const auto ventana = VentanaMostrada(idioma);
        ASSERT_NE(ventana, nullptr);
        ventana->NuevaEditarFicha(1);
        FrmEditarFicha* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<FrmEditarFicha*>(w); e && e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));

        comprobacion.otraVentana();
        for (int m = 1; m <= kModelosEntregados; ++m) {
            SCOPED_TRACE(testing::Message() << "model " << m);
            editor->CboFichaEquipoModelos->setCurrentIndex(m);
            QApplication::processEvents();
            comprobacion.comprobar(Descripcion(m), *editor->LblFichaEquipoDescripcion, *editor->PicFichaEquipoImagen,
                                   *editor);
            EXPECT_TRUE(libre.contains(editor->frameGeometry()))
                << "editor at " << editor->frameGeometry().x() << ',' << editor->frameGeometry().y() << ' '
                << editor->frameGeometry().width() << 'x' << editor->frameGeometry().height();
        }
    }
    EXPECT_TRUE(comprobacion.algunaEnVariasLineas()) << "the longest description wraps at the picture's width";
}

}  // namespace
