// The chart page of the load-curve window in the embedded browser: loaded through
// the program's scheme from the delivered file, it asks the local XML service for
// order 6 and draws one point per listed sample, in the order received. The mask
// hides the chart while the list is rebuilt and goes once the page has reloaded.
// This executable has its own main: the scheme must be registered before the
// application exists.
#include "support/text_keys_dump.h"
#include "readings/curve_window.h"

#include "core/program_state.h"
#include "platform/clock.h"
#include "support/fixtures/test_database.h"
#include "support/program_texts.h"
#include "support/scripted_dialogs.h"
#include "web/web_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quelvo;
using namespace quelvo::readings;

namespace {

FilaMuestra fila(const char* fecha, const char* valor, int posicion)
{
    const auto h = HoraCurva::DeTexto(QString::fromLatin1(fecha));
    FilaMuestra f;
    f.fecha = h->Texto();
    f.clave = h->Clave();
    f.valor = QString::fromLatin1(valor);
    f.bruto = QStringLiteral("1");
    f.posicion = posicion;
    return f;
}

class CurveChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta_.isValid());
        ASSERT_TRUE(QDir().mkpath(carpeta_.filePath(QStringLiteral("curva"))));
        ASSERT_TRUE(QFile::copy(test::CarpetaFuentes() + QStringLiteral("/data/curva/FlexGrafica.html"),
                                carpeta_.filePath(QStringLiteral("curva/FlexGrafica.html"))));
        ASSERT_TRUE(bd_.abrirYCargar(base_));

        ServiciosCurva s;
        s.base = &base_;
        s.carpeta = carpeta_.path();
        s.programa.equipo = [] {
            core::EquipoMostrado e;
            e.IdEquipo = QStringLiteral("1");
            e.Modelo = 2;
            return e;
        };
        ventana_ = std::make_unique<FrmCurva>(s);
        ventana_->resize(1200, 800);
        ventana_->show();
        QObject::connect(ventana_.get(), &FrmCurva::paginaCargada, [this] {
            ++cargas_;
            platform::wakeWaits();
        });
    }
    void TearDown() override
    {
        ventana_.reset();
    }

    QVariant js(const QString& codigo)
    {
        QVariant r;
        bool listo = false;
        ventana_->WebBrowser1->page()->runJavaScript(codigo, [&](const QVariant& v) {
            r = v;
            listo = true;
            platform::wakeWaits();
        });
        EXPECT_TRUE(platform::waitFor([&] { return listo; }, 20000));
        return r;
    }

    // Waits until the page has drawn what it received.
    bool dibujada(int puntos)
    {
        return platform::waitFor(
            [&] {
                bool listo = false;
                int n = -1;
                ventana_->WebBrowser1->page()->runJavaScript(
                    QStringLiteral("document.body ? document.body.getAttribute('data-puntos') : null"),
                    [&](const QVariant& v) {
                        n = v.isNull() ? -1 : v.toInt();
                        listo = true;
                        platform::wakeWaits();
                    });
                platform::waitFor([&] { return listo; }, 5000);
                return n == puntos;
            },
            60000);
    }

    test::ProgramaDePrueba programa_;
    QTemporaryDir carpeta_;
    test::BaseDatosPrueba bd_;
    core::BaseDatosEquipos base_{QStringLiteral("curve_chart_test")};
    std::unique_ptr<FrmCurva> ventana_;
    int cargas_ = 0;
};

TEST_F(CurveChart, PageDrawsTheListedSamplesInReceivedOrder)
{
    // The page loaded with the window: an empty list, an empty chart, still masked.
    ASSERT_TRUE(platform::waitFor([&] { return cargas_ >= 1; }, 60000)) << "the chart page did not load";
    ASSERT_TRUE(dibujada(0));
    EXPECT_TRUE(ventana_->PicMascara->isVisible());

    // A read's list, newest first: the page receives it oldest first.
    auto& e = ventana_->estado();
    e.lista = {fila("27/10/24 00:15", "1.10", 3), fila("27/10/24 00:00", "3.50", 2), fila("26/10/24 23:45", "0.00", 1),
               fila("26/10/24 23:30", "2.00", 0)};
    e.QuitarMascara = true;
    ventana_->RecargarWeb();
    ASSERT_TRUE(platform::waitFor([&] { return cargas_ >= 2; }, 60000));
    ASSERT_TRUE(dibujada(4));
    EXPECT_FALSE(ventana_->PicMascara->isVisible()) << "the load completion takes the mask away";

    // One point per sample, left to right in received order; taller for larger values.
    const QVariantList xs = js(QStringLiteral("dibujados.map(function(p){return p.x;})")).toList();
    const QVariantList ys = js(QStringLiteral("dibujados.map(function(p){return p.y;})")).toList();
    ASSERT_EQ(xs.size(), 4);
    ASSERT_EQ(ys.size(), 4);
    EXPECT_LT(xs[0].toDouble(), xs[1].toDouble());
    EXPECT_LT(xs[2].toDouble(), xs[3].toDouble());
    // Values 2.00, 0.00, 3.50, 1.10 (canvas y grows downwards).
    EXPECT_LT(ys[2].toDouble(), ys[0].toDouble());
    EXPECT_LT(ys[0].toDouble(), ys[3].toDouble());
    EXPECT_LT(ys[3].toDouble(), ys[1].toDouble());
    EXPECT_EQ(js(QStringLiteral("puntos.map(function(p){return p.etiqueta;}).join('|')")).toString(),
              QStringLiteral("26/10 23:30| 23:45|27/10 00:00| 00:15"));
    // The bar of the largest value is painted: its pixel is not the background.
    const QVariantList pixel =
        js(QStringLiteral("(function(){var c=document.getElementById('grafica'),s=window.devicePixelRatio||1;"
                          "var d=c.getContext('2d').getImageData(Math.round(dibujados[2].x*s),"
                          "Math.round((dibujados[2].y+4)*s),1,1).data;return [d[0],d[1],d[2]];})()"))
            .toList();
    ASSERT_EQ(pixel.size(), 3);
    EXPECT_FALSE(pixel[0].toInt() == 255 && pixel[1].toInt() == 255 && pixel[2].toInt() == 255);

    // A rebuilt list masks the chart again.
    ventana_->ListView1_Ini();
    EXPECT_TRUE(ventana_->PicMascara->isVisible());
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    web::RegistrarEsquemaWeb();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return quelvo::test::TerminarPrueba(RUN_ALL_TESTS(), argv[0]);
}
