// The local page in the embedded browser: loaded through the in-process scheme, it
// takes its texts and the meter list from the service and sends prices back.
// This executable has its own main: the scheme must be registered before the
// application exists.
#include "support/text_keys_dump.h"
#include "web/web_window.h"
#include "web/web_fixture.h"
#include "platform/clock.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdlib>

using namespace quelvo;
using namespace quelvo::web;
using quelvo::test::WebMundo;

namespace {

class WebPage : public WebMundo {
protected:
    void SetUp() override
    {
        WebMundo::SetUp();
        ASSERT_TRUE(carpeta_.isValid());
        const QString fuente = test::CarpetaFuentes() + QStringLiteral("/data/server/");
        ASSERT_TRUE(QDir().mkpath(carpeta_.filePath(QStringLiteral("server/images"))));
        ASSERT_TRUE(QFile::copy(fuente + QStringLiteral("QuelvoBus.html"),
                                carpeta_.filePath(QStringLiteral("server/QuelvoBus.html"))));
        for (const QString& img : QDir(fuente + QStringLiteral("images")).entryList(QDir::Files))
            QFile::copy(fuente + QStringLiteral("images/") + img, carpeta_.filePath(QStringLiteral("server/images/")) + img);

        MF::Opciones o;
        o.servicios = servicios();
        o.programa.textos = [this](int n) { return core::TextoDeLista(textosIdioma_, n); };
        o.carpeta = carpeta_.path();
        o.puerto = 0;
        o.programa.mostrarPrincipal = [this] { ++principal_; };
        mf_ = std::make_unique<MF>(o);
        mf_->resize(1200, 700);
        mf_->show();
        page_ = mf_->navegador()->page();
        QObject::connect(page_, &QWebEnginePage::titleChanged, [this](const QString& t) {
            titulo_ = t;
            platform::wakeWaits();
        });
    }
    void TearDown() override
    {
        mf_.reset();
        WebMundo::TearDown();
    }

    QVariant js(const QString& codigo)
    {
        QVariant r;
        bool listo = false;
        page_->runJavaScript(codigo, [&](const QVariant& v) {
            r = v;
            listo = true;
            platform::wakeWaits();
        });
        EXPECT_TRUE(platform::waitFor([&] { return listo; }, 20000));
        return r;
    }

    // Waits until a JavaScript condition holds: the page reports it through its
    // title, checked now and after every change of the document.
    bool esperar(const QString& condicion, int ms = 30000)
    {
        const QString marca = QStringLiteral("ok-%1").arg(++marcas_);
        js(QStringLiteral("(function(){var f=function(){try{if(%1){document.title='%2';return true;}}catch(e){}return false;};"
                          "if(!f()){var o=new MutationObserver(function(){if(f())o.disconnect();});"
                          "o.observe(document.documentElement,{childList:true,subtree:true,attributes:true,characterData:true});}})()")
               .arg(condicion, marca));
        return platform::waitFor([&] { return titulo_ == marca; }, ms);
    }

    QTemporaryDir carpeta_;
    std::unique_ptr<MF> mf_;
    QWebEnginePage* page_ = nullptr;
    QString titulo_;
    int principal_ = 0;  // times the main window was asked back
    int marcas_ = 0;
};

TEST_F(WebPage, PageShowsTheMetersAndSendsPricesBack)
{
    ASSERT_TRUE(platform::waitFor([&] { return titulo_ == QStringLiteral("W0"); }, 60000))
        << "the page did not load its texts; title: " << titulo_.toStdString();
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#lista-equipos li').length===3")));
    EXPECT_EQ(js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#lista-equipos .nombre'),"
                                "function(e){return e.textContent;}).join('|')")).toString(),
              QStringLiteral("Meter A|O'Brien <&> \"x\"|Trafo"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('tab-curva').textContent")).toString(), QStringLiteral("W4"));
    // The pictures come from the program folder through the same scheme.
    EXPECT_TRUE(esperar(QStringLiteral("document.querySelector('#lista-equipos img').naturalWidth>0")));

    // Increments of meter 1 with new prices: the prices reach the program.
    js(QStringLiteral("document.querySelectorAll('#lista-equipos li')[0].click();"
                      "document.getElementById('i-anio-desde').value=2023;document.getElementById('i-mes-desde').value=11;"
                      "document.getElementById('i-anio-hasta').value=2024;document.getElementById('i-mes-hasta').value=1;"
                      "['0.1','0.2','0.3','0,25'].forEach(function(v,i){document.getElementById('precio'+(i+1)).value=v;});"
                      "document.getElementById('i-mostrar').click();"));
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#i-tabla tr').length===5")))
        << mf_->textoLog().right(1500).toStdString() << "\nstate: "
        << js(QStringLiteral("document.getElementById('estado').textContent")).toString().toStdString();
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#i-tabla tr')[2].lastChild.textContent")).toString(),
              QStringLiteral("0.38"));
    const auto& precios = precios_;
    EXPECT_FLOAT_EQ(precios[1], 0.1f);
    EXPECT_FLOAT_EQ(precios[4], 0.25f);
    EXPECT_TRUE(mf_->textoLog().contains(QStringLiteral("a6=0%2E1%2D0%2E2%2D0%2E3%2D0%2E25")));

    // Stored load curve with its total, the last curve read, and an export that
    // opens the save dialog after the answer.
    // Dates typed day, month, year, as the program writes them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"))
                    .match(js(QStringLiteral("document.getElementById('c-desde').value")).toString())
                    .hasMatch());
    js(QStringLiteral("document.getElementById('c-desde').value='15/01/2024';"
                      "document.getElementById('c-hasta').value='16/01/2024';"
                      "document.getElementById('c-mostrar').click();"));
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#c-tabla tr').length===4")));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('total-curva').textContent")).toString(), QStringLiteral(" TOTAL: 12.7"));
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#c-tabla tr')[3].firstChild.textContent")).toString(),
              QStringLiteral("00:15"));

    curvasLeidas_.FijarFuente(kVentanaCurvaOrdinaria, [] {
        return QVector<FilaCurvaLeida>{{QStringLiteral("16/01/24 00:15"), QStringLiteral("0.05")},
                                       {QStringLiteral("16/01/24 00:00"), QStringLiteral("0.15")}};
    });
    js(QStringLiteral("document.getElementById('tab-leida').click();"));
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#l-tabla tr').length===3")));

    test::ScriptedDialogs dialogos;
    dialogos.filePaths.push_back(carpeta_.filePath(QStringLiteral("curva.tar")));
    js(QStringLiteral("document.getElementById('c-exportar-tar').click();"));
    ASSERT_TRUE(platform::waitFor([&] { return QFile::exists(carpeta_.filePath(QStringLiteral("curva.tar"))); }, 20000));
    QFile tar(carpeta_.filePath(QStringLiteral("curva.tar")));
    ASSERT_TRUE(tar.open(QIODevice::ReadOnly));
    EXPECT_EQ(tar.size(), 13 + 13 * 3);
    EXPECT_TRUE(tar.readAll().startsWith("ZELMOQUELVODB"));

    // Back to the program (order 5).
    EXPECT_EQ(principal_, 0);
    js(QStringLiteral("document.getElementById('volver').click();"));
    EXPECT_TRUE(platform::waitFor([&] { return principal_ == 1; }, 20000));
    EXPECT_FALSE(mf_->isVisible());
}

// The page asks afresh for the meter list whenever the window is shown and whenever
// one of its views is opened: a meter added after start-up is listed.
TEST_F(WebPage, PageListsMetersAddedAfterStartUp)
{
    ASSERT_TRUE(platform::waitFor([&] { return titulo_ == QStringLiteral("W0"); }, 60000))
        << "the page did not load its texts; title: " << titulo_.toStdString();
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#lista-equipos li').length===3")));
    js(QStringLiteral("document.querySelectorAll('#lista-equipos li')[0].click();"));

    auto anadir = [&](const QString& nombre) {
        ASSERT_GT(bd_.anadirEquipo(test::BaseDatosPrueba::equipo(nombre)), 0);
        ASSERT_TRUE(base_.CargarEquipos().isEmpty());
    };
    anadir(QStringLiteral("Nuevo 1"));
    mf_->hide();
    mf_->show();
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#lista-equipos li').length===4")));
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#lista-equipos .nombre')[3].textContent")).toString(),
              QStringLiteral("Nuevo 1"));
    // The chosen meter stays chosen.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#lista-equipos li.elegido').length")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("document.querySelector('#lista-equipos li.elegido .nombre').textContent")).toString(),
              QStringLiteral("Meter A"));

    anadir(QStringLiteral("Nuevo 2"));
    js(QStringLiteral("document.getElementById('tab-curva').click();"));
    ASSERT_TRUE(esperar(QStringLiteral("document.querySelectorAll('#lista-equipos li').length===5")));

    // A typed date that names no day is refused before anything is asked.
    js(QStringLiteral("document.getElementById('c-desde').value='31/02/2024';"
                      "document.getElementById('c-mostrar').click();"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('estado').textContent")).toString(), QStringLiteral("W67"));
}

// The web engine shuts down with the application, after the event loop, taking
// every profile with it: by then each page and, after it, its profile are gone,
// while the window that held the browser lives on.
TEST_F(WebPage, ThePageThenItsProfileGoWhenTheEventLoopEnds)
{
    QPointer<QWebEnginePage> pagina(page_);
    QPointer<QWebEngineProfile> perfil(page_->profile());
    ASSERT_NE(perfil.data(), QWebEngineProfile::defaultProfile());
    QStringList orden;
    QObject contexto;  // goes before `orden`, and its connections with it
    QObject::connect(pagina, &QObject::destroyed, &contexto, [&orden] { orden << QStringLiteral("page"); });
    QObject::connect(perfil, &QObject::destroyed, &contexto, [&orden] { orden << QStringLiteral("profile"); });

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(mf_->navegador(), nullptr);
    EXPECT_TRUE(pagina.isNull());
    EXPECT_TRUE(perfil.isNull());
    EXPECT_EQ(orden.join(QChar(',')).toStdString(), "page,profile");
    // The window without its browser still answers and closes as before.
    mf_->ActualizarPagina();
    mf_->RecargarWeb();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    quelvo::web::RegistrarEsquemaWeb();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return quelvo::test::TerminarPrueba(RUN_ALL_TESTS(), argv[0]);
}
