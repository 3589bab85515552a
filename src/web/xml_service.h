#pragma once
// The local XML service: requests "GET /XML.PHP?" with eight parameters, one per
// connection, answered with the bare text (no status line, no headers).
//
// ServicioXml parses a request and builds its answer; it keeps the parameters from
// one request to the next. ServidorXml is the TCP listener on 127.0.0.1 that
// gathers each request (bounded size and time), answers it and closes the
// connection; several connections are served side by side.
#include "web/web_exports.h"
#include "web/xml_answers.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace quelvo::core {
class BaseDatosEquipos;
}

namespace quelvo::web {

inline const QString kOrdenNoProcesable = QStringLiteral("ORDEN NO PROCESABLE");
inline const QString kErrorOrden = QStringLiteral("ERROR ORDEN ");

// The answer to one request and what follows it.
struct RespuestaServicio {
    QString texto;
    TrabajoExportacion exportacion;  // saved after the answer when its CSV text is not empty
    bool volverPrincipal = false;     // order 5: hide the web window, show the main window
};

// The list of the load-curve window last opened, for order 6: 0 the ordinary
// window, 1 the 3x1 window (programa().TipoVentanaCurva chooses). A window that
// registers nothing answers with the empty list.
using FuenteCurvaLeida = std::function<QVector<FilaCurvaLeida>()>;
void FijarFuenteCurvaLeida(int tipoVentana, FuenteCurvaLeida fuente);
// Answer of order 6 from the source of that kind of window.
QString RespuestaCurvaLeida(int tipoVentana);

class ServicioXml {
public:
    // base: the equipment database whose lists and tables the answers read;
    // nullptr means the program's one (core::baseDatos()).
    explicit ServicioXml(core::BaseDatosEquipos* base = nullptr);

    // Parses one request (as received) and builds its answer. Texts, prices and
    // separators come from programa(); the price check of orders 9 and 0 writes
    // the accepted prices back to programa().PreciosTarifa.
    RespuestaServicio procesa(const QString& peticion);

    const ParametrosWeb& parametros() const { return parametros_; }

    // Receives every log line (text without the line end).
    std::function<void(const QString&)> registro;

private:
    void log(const QString& texto);
    QString despachar(int orden, RespuestaServicio& r);

    core::BaseDatosEquipos* base_;
    ParametrosWeb parametros_;
};

// The listening socket and its connections. Answers go out as UTF-8.
class ServidorXml : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPuerto = 6060;
    static constexpr int kMaxPeticion = 8192;         // bytes gathered at most
    static constexpr int kTiempoPeticionMs = 5000;    // a request must arrive within this
    static constexpr int kSilencioMs = 300;           // quiet time that ends a request without header end
    static constexpr int kReintentoMs = 1500;         // retry of a failed listen

    explicit ServidorXml(ServicioXml& servicio, QObject* parent = nullptr);
    ~ServidorXml() override;

    // (Re)starts listening on 127.0.0.1:puerto (0 picks a free port); a failure is
    // logged as "Error Apertura:" and retried every 1500 ms.
    void AbrirSocket(quint16 puerto = kPuerto);
    void cerrar();

    bool escuchando() const;
    quint16 puerto() const;
    // 0 closed, 2 listening (the state numbers of the log texts).
    int estado() const;
    static QString TextoEstado(int estado);

signals:
    void registro(const QString& texto);
    void estadoCambiado(const QString& texto);
    // After an answer has gone out: what the request asked to save.
    void exportacionPedida(const quelvo::web::TrabajoExportacion& trabajo);
    void volverPrincipal();

private:
    void StatusSocket();
    void aceptar();
    void atender(QTcpSocket* s);

    ServicioXml& servicio_;
    QTcpServer* servidor_;
    QTimer TimerError;
    quint16 puertoPedido_ = kPuerto;
};

}  // namespace quelvo::web
