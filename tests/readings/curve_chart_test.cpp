// The chart page of the load-curve window in the embedded browser: loaded through
// the program's scheme from the delivered file, it asks the local XML service for
// order 6 and draws one point per listed sample, in the order received. The mask
// hides the chart while the list is rebuilt and goes once the page has reloaded.
// Also the real program: the list its load-curve window reads is what its web
// window's XML service answers to order 6. This executable has its own main: the
// scheme must be registered before the application exists.
#include "support/text_keys_dump.h"
#include "readings/curve_window.h"

#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "records/main_window.h"
#include "simulated_meter.h"
#include "support/fixtures/program_folder.h"
#include "support/fixtures/test_database.h"
#include "support/program_run.h"
#include "support/program_texts.h"
#include "support/scripted_dialogs.h"
#include "web/web_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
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
    f.hora = *h;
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

TEST(CurveProgram, TheWebWindowAnswersOrderSixWithTheListTheCurveWindowRead)
{
    constexpr int kCom = 7;
    test::SimulatedMeter meter(1, 8423);
    // 15 minutes, 96 samples, the newest at 27/10/24 03:15.
    meter.setCurveHeader(15, 9000, 96, {24, 10, 27, 3, 15, 0});
    meter.setDaylightSaving(2020, test::SimulatedMeter::europeanDaylightSaving(2020));
    QVector<quint16> muestras;
    for (int i = 0; i < 96; ++i)
        muestras << static_cast<quint16>(100 + i);
    meter.setCurveBank(0, muestras);
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Nave"));
    e.Modelo = 2;
    e.Direccion = QStringLiteral("1");
    e.Puerto = kCom;
    ASSERT_EQ(bd.anadirEquipo(e, 1, 1), 1);
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    ASSERT_TRUE(carpeta.AjustesConMedidor(meter.openPty(), kCom));

    test::ScriptedDialogs dialogos;
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz()))
        << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    platform::setTimeScale(50);
    auto* principal = test::VentanaAbierta<records::FrmFichas>();
    auto* mf = test::VentanaAbierta<web::MF>();
    ASSERT_NE(principal, nullptr);
    ASSERT_NE(mf, nullptr);
    const QString orden6 = QStringLiteral("GET /XML.PHP?a0=0&a1=6&a2=0&a3=0&a4=0&a5=0&a6=0&a7=0 HTTP/1.1\r\n");
    EXPECT_EQ(mf->servicio().procesa(orden6).texto,
              QStringLiteral("<respuesta>   <id>6</id>   <datos>   </datos> </respuesta>"));

    ASSERT_TRUE(principal->MostrarFicha(QStringLiteral("1")));
    principal->CmdFichaEquipo.at(6)->click();
    auto* curva = test::VentanaAbierta<FrmCurva>();
    ASSERT_NE(curva, nullptr);
    ASSERT_TRUE(curva->isVisible()) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    curva->CmdFichaEquipo[0]->click();
    ASSERT_EQ(curva->estado().lista.size(), 96u) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    const QString xml = mf->servicio().procesa(orden6).texto;
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<d c=' 03:15' v='1.95' />   </datos> </respuesta>"))) << xml.toStdString();
    EXPECT_EQ(xml, curva->Web_SolicitarCurvaCargasLeida());

    curva->CmdFichaEquipo[2]->click();
    EXPECT_TRUE(principal->isVisible());
    QPointer<records::FrmFichas> fichas(principal);
    principal->close();
    // The curve windows belong to the main window: they go with it, before the
    // program's other windows.
    delete fichas.data();
    test::TerminarPrograma();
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
