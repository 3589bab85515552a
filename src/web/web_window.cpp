#include "web/web_window.h"

#include "core/program_state.h"
#include "core/window_fit.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quelvo::web {
namespace {

// The most a local page or picture served from the program folder may hold.
constexpr qint64 kPaginaMax = 64 * 1024 * 1024;

// Serves the scheme "quelvo": files of the folder, read-only, and the XML requests.
class ManejadorEsquema : public QWebEngineUrlSchemeHandler {
public:
    ManejadorEsquema(QString carpeta, ServicioXml& servicio, std::function<void(const RespuestaServicio&)> despues,
                     QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), carpeta_(std::move(carpeta)), servicio_(servicio),
          despues_(std::move(despues))
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QUrl url = job->requestUrl();
        const QString ruta = url.path();
        if (QFileInfo(ruta).fileName().compare(QStringLiteral("XML.PHP"), Qt::CaseInsensitive) == 0) {
            // The same request line a page sends to the socket service. The address
            // arrives normalised ("%2E" already turned into "."), so the page sends its
            // percent signs escaped as "%25" and they are restored here; nothing else
            // is decoded, as over the socket.
            QString consulta = url.query(QUrl::FullyEncoded);
            consulta.replace(QStringLiteral("%25"), QStringLiteral("%"));
            const QString peticion = QStringLiteral("GET /XML.PHP?") + consulta + QStringLiteral(" HTTP/1.1\r\n");
            const RespuestaServicio r = servicio_.procesa(peticion);
            responder(job, r.texto.toUtf8(), QByteArrayLiteral("text/plain;charset=utf-8"));
            if (despues_)
                despues_(r);
            return;
        }
        const QString fichero = ResolverRutaWeb(carpeta_, ruta);
        // Only a regular file is served, never waiting on what stands at its name
        // (a pipe another user of a shared folder left there).
        platform::SmallFile f;
        if (!fichero.isEmpty())
            f = platform::readSmallFile(fichero, kPaginaMax);
        if (fichero.isEmpty() || f.missing || !f.usable()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QByteArray tipo = QMimeDatabase().mimeTypeForFile(fichero, QMimeDatabase::MatchExtension).name().toLatin1();
        responder(job, f.bytes, tipo);
    }

private:
    static void responder(QWebEngineUrlRequestJob* job, const QByteArray& datos, const QByteArray& tipo)
    {
        auto* buffer = new QBuffer(job);
        buffer->setData(datos);
        buffer->open(QIODevice::ReadOnly);
        job->reply(tipo, buffer);
    }

    QString carpeta_;
    ServicioXml& servicio_;
    std::function<void(const RespuestaServicio&)> despues_;
};

}  // namespace

void RegistrarEsquemaWeb()
{
    static bool registrado = false;
    if (registrado)
        return;
    registrado = true;
    QWebEngineUrlScheme esquema(kEsquemaWeb.toLatin1());
    esquema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    esquema.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    esquema.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                     QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(esquema);
}

QWebEngineView* NavegadorEsquemaWeb(QWidget* parent, const QString& carpeta, ServicioXml& servicio,
                                    std::function<void(const RespuestaServicio&)> despues)
{
    auto* vista = new QWebEngineView(parent);
    auto* perfil = new QWebEngineProfile;  // off the record: nothing of the page is kept on disk
    perfil->installUrlSchemeHandler(kEsquemaWeb.toLatin1(),
                                    new ManejadorEsquema(carpeta, servicio, std::move(despues), perfil));
    auto* pagina = new QWebEnginePage(perfil, vista);
    // A child goes after its parent's own destructor has run: the page has let go
    // of the profile by then.
    perfil->setParent(pagina);
    vista->setPage(pagina);
    // The web engine shuts down after the event loop, with the application, and
    // takes every profile with it: a page still alive then outlives its profile.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, vista, [vista] { delete vista; });
    return vista;
}

QString PrepararMotorWeb()
{
#ifdef Q_OS_UNIX
    if (getuid() != 0 && geteuid() != 0)
        return {};
    // The engine reads the variable when it starts; one the user set is kept.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return QStringLiteral("Running as root: the web view runs without its sandbox");
#else
    return {};
#endif
}

QString ResolverRutaWeb(const QString& carpeta, const QString& rutaUrl)
{
    const QString raiz = QFileInfo(carpeta).canonicalFilePath();
    if (raiz.isEmpty() || rutaUrl.contains(u'\\') || rutaUrl.contains(QChar(0)))
        return {};
    // Every step of the path is checked before the folder is asked: no "..", no
    // empty or hidden steps.
    const QStringList pasos = rutaUrl.split(u'/', Qt::SkipEmptyParts);
    if (pasos.isEmpty())
        return {};
    for (const QString& paso : pasos)
        if (paso == QStringLiteral(".") || paso == QStringLiteral("..") || paso.startsWith(u'.'))
            return {};
    const QFileInfo info(raiz + u'/' + pasos.join(u'/'));
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile() || !real.startsWith(raiz + u'/'))
        return {};
    return real;
}

MF::Opciones MF::Opciones::Programa()
{
    Opciones o;
    o.servicios = ServiciosWeb::Programa();
    o.programa = core::ServiciosVentana::Programa();
    o.carpeta = core::programa().RutaApp;
    o.saliendo = [] { return core::programa().Saliendo != 0; };
    return o;
}

MF::MF(Opciones opciones, QWidget* parent)
    : QWidget(parent), opciones_(std::move(opciones)), servicio_(opciones_.servicios), servidor_(servicio_)
{
    setObjectName(QStringLiteral("MF"));
    setWindowTitle(opciones_.programa.titulo);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xA1, 0xB3, 0xBC));
    setPalette(pal);
    resize(1380, 656);
    core::AjustarAPantalla(this);

    crearControles();
    if (opciones_.conNavegador) {
        crearNavegador();
    } else {
        auto* principal = static_cast<QVBoxLayout*>(layout());
        principal->addWidget(LblStatus);
        principal->addWidget(FrameContenedor, 1);
    }
    conectarServicio();

    // Form_Load: the listener first, then the page.
    AbrirSocket();
    RecargarWeb();
}

// The log frame with its box and buttons, and the state text.
void MF::crearControles()
{
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);

    FrameContenedor = new QGroupBox(QStringLiteral("Analizador"), this);
    auto* marco = new QVBoxLayout(FrameContenedor);
    TxtLog = new QPlainTextEdit(FrameContenedor);
    TxtLog->setReadOnly(true);
    TxtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fuente(QStringLiteral("Courier New"));
    fuente.setPointSizeF(8.25);
    TxtLog->setFont(fuente);
    marco->addWidget(TxtLog);
    auto* botones = new QHBoxLayout;
    CmdReserLog = new QPushButton(FrameContenedor);
    CmdReserLog->setToolTip(QStringLiteral("Borra fichero Log"));
    Command1 = new QPushButton(FrameContenedor);
    botones->addWidget(CmdReserLog);
    botones->addWidget(Command1);
    botones->addStretch();
    marco->addLayout(botones);
    LblStatus = new QLabel(QStringLiteral("-"), this);
    LblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(CmdReserLog, &QPushButton::clicked, this, [this] {
        log_.clear();
        TxtLog->clear();
    });
    connect(Command1, &QPushButton::clicked, this, &MF::ocultarYVolver);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &MF::ocultarYVolver);
}

// The embedded browser on the whole window, with its own profile serving the
// scheme; it covers the log frame and the state text, as they are normally not seen.
void MF::crearNavegador()
{
    WebBrowser1 = NavegadorEsquemaWeb(this, opciones_.carpeta, servicio_,
                                      [this](const RespuestaServicio& r) { despuesDeResponder(r); });
    static_cast<QVBoxLayout*>(layout())->addWidget(WebBrowser1, 1);
    FrameContenedor->hide();
    LblStatus->hide();
}

void MF::conectarServicio()
{
    servicio_.registro = [this](const QString& t) { log(t); };
    connect(&servidor_, &ServidorXml::registro, this, [this](const QString& t) { log(t); });
    connect(&servidor_, &ServidorXml::estadoCambiado, this, &MF::StatusSocket);
    connect(&servidor_, &ServidorXml::volverPrincipal, this, &MF::ocultarYVolver);
    connect(&servidor_, &ServidorXml::exportacionPedida, this, &MF::exportar);
    // Told from the event loop, once the window is built (at start-up, before the
    // main window shows, as the start-up's own messages); the service keeps
    // trying meanwhile and the program goes on after the box.
    connect(&servidor_, &ServidorXml::noDisponible, this, &MF::avisarNoDisponible, Qt::QueuedConnection);
}

void MF::avisarNoDisponible(quint16 puerto, const QString& razon)
{
    const auto texto = [this](int n) { return opciones_.programa.textos ? opciones_.programa.textos(n) : QString(); };
    platform::showMessage(platform::BoxIcon::Critical, opciones_.programa.titulo,
                          texto(647) + core::kSaltoLinea + QStringLiteral("127.0.0.1:%1  ").arg(puerto) + razon +
                              core::kSaltoLinea + texto(648));
}

MF::~MF()
{
    servidor_.cerrar();
    // The browser answers through the service: it goes first.
    delete WebBrowser1;
}

QWebEngineView* MF::navegador() const
{
    return WebBrowser1.data();
}

void MF::RecargarWeb()
{
    if (WebBrowser1)
        WebBrowser1->setUrl(QUrl(kPaginaWeb));
}

void MF::ActualizarPagina()
{
    if (WebBrowser1)
        WebBrowser1->page()->runJavaScript(QStringLiteral("if (window.actualizarDatos) window.actualizarDatos();"));
}

void MF::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ActualizarPagina();
}

void MF::AbrirSocket()
{
    servidor_.AbrirSocket(opciones_.puerto);
}

void MF::log(const QString& texto, const QString& prefijo)
{
    const QString entrada = prefijo + texto + QStringLiteral("\r\n");
    log_ += entrada;
    // The box shows the same lines (without the CRs and the last line end).
    auto mostrado = [](QString t) { return t.remove(u'\r').chopped(1); };
    if (log_.size() > kMaxLog) {
        log_ = log_.right(kLogRecortado);
        TxtLog->setPlainText(mostrado(log_));
    } else if (log_.size() == entrada.size()) {
        TxtLog->setPlainText(mostrado(log_));
    } else {
        TxtLog->appendPlainText(mostrado(entrada));
    }
}

QString MF::textoLog() const
{
    return log_;
}

void MF::StatusSocket(const QString& texto)
{
    LblStatus->setText(texto);
}

void MF::AjustarNavegador()
{
    // The layout keeps the browser on the whole window; nothing else to fit.
    if (WebBrowser1)
        WebBrowser1->updateGeometry();
}

void MF::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AjustarNavegador();
}

void MF::ocultarYVolver()
{
    hide();
    platform::processEvents();
    if (opciones_.programa.mostrarPrincipal)
        opciones_.programa.mostrarPrincipal();
}

void MF::closeEvent(QCloseEvent* e)
{
    if (cierreDefinitivo_ || (opciones_.saliendo && opciones_.saliendo())) {
        // The program ends: the link goes with the window that holds it.
        if (opciones_.cerrarEnlace)
            opciones_.cerrarEnlace();
        e->accept();
        return;
    }
    e->ignore();
    ocultarYVolver();
}

void MF::exportar(const TrabajoExportacion& trabajo)
{
    // After the answer has gone: the save dialog runs from the event loop with the
    // texts of the request that asked for it.
    QTimer::singleShot(0, this, [this, trabajo] {
        EjecutarExportacion(trabajo, opciones_.programa.textos, this);
    });
}

// After an answer of the browser's scheme: order 5 swaps the windows, an export
// request opens its save dialog.
void MF::despuesDeResponder(const RespuestaServicio& r)
{
    if (r.volverPrincipal)
        QTimer::singleShot(0, this, &MF::ocultarYVolver);
    if (!r.exportacion.csv.isEmpty())
        exportar(r.exportacion);
}

}  // namespace quelvo::web
