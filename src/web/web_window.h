#pragma once
// The web window MF: an embedded browser showing the local page
// server/QuelvoBus.html of the program folder, and the local XML service that the
// page and other local clients ask (TCP 127.0.0.1:6060). Loaded hidden at start-up
// and kept until the program ends; closing it from its close box or Esc only hides
// it and shows the main window.
//
// The browser loads the page through the in-process scheme "quelvo"
// (quelvo://app/server/QuelvoBus.html): files are served read-only from the program
// folder, and "XML.PHP?" requests go to the same request handler as the socket,
// so the page needs no cross-origin access and no HTTP status line. The page asks
// afresh for the meter list whenever the window is shown.
#include "core/window_services.h"
#include "web/xml_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace quelvo::web {

inline const QString kEsquemaWeb = QStringLiteral("quelvo");
// Address of the local page inside the scheme.
inline const QString kPaginaWeb = QStringLiteral("quelvo://app/server/QuelvoBus.html");

// Registers the scheme "quelvo". Must be called once before the QApplication is
// created (first thing in main()).
void RegistrarEsquemaWeb();

// An embedded browser whose page runs on a profile of its own, kept in memory
// only, that serves the scheme "quelvo": files of `carpeta` read-only, and
// "XML.PHP?" requests answered by `servicio`; `despues` receives each such answer
// once it has gone out. The page goes before its profile, as the web engine needs:
// the profile belongs to the page and is deleted after it, and the browser is
// deleted when the program's event loop ends, before the web engine shuts down,
// also when its window lives on. Windows keep it in a QPointer.
QWebEngineView* NavegadorEsquemaWeb(QWidget* parent, const QString& carpeta, ServicioXml& servicio,
                                    std::function<void(const RespuestaServicio&)> despues = {});

// What the web engine needs before the application exists. As root its sandbox
// cannot start, and the engine would end the program at start-up: the web view
// then runs without it (QTWEBENGINE_DISABLE_SANDBOX). Returns the line that says
// so on standard error, or an empty text.
QString PrepararMotorWeb();

class MF : public QWidget {
    Q_OBJECT
public:
    struct Opciones {
        // What the answers read of the program.
        ServiciosWeb servicios;
        // The window's caption (titulo), the program texts of the save dialogs and
        // their boxes (textos), and the main window shown again when this one
        // hides itself (Esc, close box, order 5: mostrarPrincipal).
        core::ServiciosVentana programa;
        // Folder whose files the browser may load.
        QString carpeta;
        // True while the program ends: a close then goes through.
        std::function<bool()> saliendo;
        // Closes the program's link (serial port and socket), which this window
        // holds until its close at the program's end.
        std::function<void()> cerrarEnlace;
        // TCP port of the service (0 picks a free one; tests).
        quint16 puerto = ServidorXml::kPuerto;
        // false: no embedded browser (for hosts without one); the service still runs.
        bool conNavegador = true;

        // The program's database, texts, prices, settings, folder, title and state.
        static Opciones Programa();
    };

    explicit MF(Opciones opciones, QWidget* parent = nullptr);
    ~MF() override;

    // Lets the next close go through (program exit); otherwise closing hides.
    void permitirCierre() { cierreDefinitivo_ = true; }

    void RecargarWeb();
    // Has the page ask the service afresh for what it shows (the meter list), as
    // it does whenever the window is shown: the records may have changed meanwhile.
    void ActualizarPagina();
    void AbrirSocket();
    void log(const QString& texto, const QString& prefijo = QString());
    void StatusSocket(const QString& texto);
    void AjustarNavegador();

    ServicioXml& servicio() { return servicio_; }
    ServidorXml& servidor() { return servidor_; }
    QWebEngineView* navegador() const;
    QString textoLog() const;

    // Controls.
    QPointer<QWebEngineView> WebBrowser1;
    QGroupBox* FrameContenedor = nullptr;
    QPlainTextEdit* TxtLog = nullptr;
    QPushButton* CmdReserLog = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* LblStatus = nullptr;

    static constexpr int kMaxLog = 30000;
    static constexpr int kLogRecortado = 1000;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void crearControles();
    void crearNavegador();
    void conectarServicio();
    void ocultarYVolver();
    void despuesDeResponder(const RespuestaServicio& r);
    void exportar(const TrabajoExportacion& trabajo);
    void avisarNoDisponible(quint16 puerto, const QString& razon);

    Opciones opciones_;
    ServicioXml servicio_;
    ServidorXml servidor_;
    QString log_;
    bool cierreDefinitivo_ = false;
};

}  // namespace quelvo::web

namespace quelvo::web {

// The file of the program folder that a path of the scheme names ("/server/x.html"),
// or an empty text when it names nothing inside the folder (parent steps, links
// leading out, folders, missing files).
QString ResolverRutaWeb(const QString& carpeta, const QString& rutaUrl);

}  // namespace quelvo::web
