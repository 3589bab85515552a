#pragma once
// The local XML service: requests "GET /XML.PHP?" with eight parameters, one per
// connection, answered with the bare text (no status line, no headers).
//
// ServicioXml parses a request and builds its answer; it keeps the parameters from
// one request to the next. ServidorXml is the TCP listener on 127.0.0.1 that
// gathers each request up to the end of its header (bounded size and time),
// refuses what a web page of another site sends, answers it and closes the
// connection; several connections are served side by side.
#include "web/web_exports.h"
#include "web/xml_answers.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace quelvo::core {
class BaseDatosEquipos;
}

namespace quelvo::web {

inline const QString kOrdenNoProcesable = QStringLiteral("ORDEN NO PROCESABLE");
inline const QString kErrorOrden = QStringLiteral("ERROR ORDEN ");

// The orders of parameter 1.
enum class OrdenWeb : int {
    IncrementalesExportar = 0,  // increments and costs, CSV saved after the answer
    Acceso = 1,                 // page texts and prices
    Equipos = 2,                // the meter list
    Acumulados = 3,             // monthly energies
    Curva = 4,                  // stored load curve
    VolverPrincipal = 5,        // hide the web window, show the main window
    CurvaLeida = 6,             // the list of the load-curve window last opened
    AcumuladosExportar = 7,     // monthly energies, CSV saved
    CurvaTarificacion = 8,      // load curve, CSV or binary tariff file saved
    Incrementales = 9,          // increments and costs
    CurvaExportar = 10,         // load curve, CSV saved
};
inline constexpr int kOrdenMaxima = 10;

// The answer to one request and what follows it.
struct RespuestaServicio {
    QString texto;
    TrabajoExportacion exportacion;  // saved after the answer when its CSV text is not empty
    bool volverPrincipal = false;     // order 5: hide the web window, show the main window
};

// The lists of the two load-curve windows as order 6 answers them: each window
// gives the source of its list while it lives, the kind opened last is noted,
// and order 6 answers from that kind's source (the empty list when it gave none).
inline constexpr int kVentanaCurvaOrdinaria = 0;
inline constexpr int kVentanaCurva3x1 = 1;
using FuenteCurvaLeida = std::function<QVector<FilaCurvaLeida>()>;
class CurvasLeidas {
public:
    // An empty source takes that kind's list away.
    void FijarFuente(int tipoVentana, FuenteCurvaLeida fuente);
    void FijarTipoVentana(int tipoVentana);
    int TipoVentana() const { return tipo_; }
    // The list of the kind opened last, newest first.
    QVector<FilaCurvaLeida> Lista() const;

private:
    std::array<FuenteCurvaLeida, 2> fuentes_;
    int tipo_ = kVentanaCurvaOrdinaria;
};

// What the answers read of the program, each read when a request needs it, and
// where the price check leaves the prices it took.
struct ServiciosWeb {
    core::BaseDatosEquipos* base = nullptr;           // the equipment database (required)
    std::function<QStringList()> textosWeb;           // web texts (section F), by number
    std::function<std::array<float, 5>()> precios;    // tariff prices 1..4 in force
    std::function<void(const std::array<float, 5>&)> fijarPrecios;  // prices after the price check
    std::function<SeparadoresCsv()> separadores;      // CSV separators in force
    // Order 6: the list of the load-curve window opened last; empty: no list.
    std::function<QVector<FilaCurvaLeida>()> curvaLeida;

    // The program's own database, texts, prices and settings; the load-curve list
    // is the wiring's to give.
    static ServiciosWeb Programa();
};

class ServicioXml {
public:
    explicit ServicioXml(ServiciosWeb servicios);

    // Parses one request (as received) and builds its answer; the price check of
    // orders 9 and 0 hands the accepted prices to fijarPrecios.
    RespuestaServicio procesa(const QString& peticion);
    // Answers a request that cannot be taken as it came (cut at the size limit):
    // "ORDEN NO PROCESABLE", logged as procesa logs, nothing stored.
    RespuestaServicio noProcesable(const QString& peticion);
    // Logs a request that a web page of another site sent; its answer is empty and
    // it changes nothing.
    RespuestaServicio rechazada(const QString& peticion);

    const ParametrosWeb& parametros() const { return parametros_; }

    // Receives every log line (text without the line end).
    std::function<void(const QString&)> registro;

private:
    void log(const QString& texto);
    void logPeticion(const QString& peticion);
    QString respuesta(const QString& peticion, RespuestaServicio& r);
    QString despachar(int orden, RespuestaServicio& r);
    ContextoWeb contexto() const;

    ServiciosWeb servicios_;
    ParametrosWeb parametros_;
};

// Whether a request may act: false when a browser marks it as sent by a page of
// another site (header Sec-Fetch-Site present and neither "same-origin" nor
// "none"), or when its Host header names anything but 127.0.0.1 or localhost with
// the service's port. A local program that sends neither header may act. Header
// names are matched without regard to case.
bool PeticionLocal(const QByteArray& peticion, quint16 puerto);

// The listening socket and its connections. Answers go out as UTF-8.
class ServidorXml : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPuerto = 6060;
    static constexpr int kMaxPeticion = 8192;         // bytes gathered at most
    static constexpr int kTiempoPeticionMs = 5000;    // a request's header must arrive within this
    static constexpr int kReintentoMs = 1500;         // retry of a failed listen

    explicit ServidorXml(ServicioXml& servicio, QObject* parent = nullptr);
    ~ServidorXml() override;

    // (Re)starts listening on 127.0.0.1:puerto (0 picks a free port); a failure is
    // logged as "Error Apertura:" and retried every 1500 ms, and the first failure
    // after a start or after listening is told through noDisponible.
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
    // The service could not listen (the port is taken, by another program or
    // another user's copy): local clients are not answered by this program, and
    // may be answered by the other one. Once until it listens again.
    void noDisponible(quint16 puerto, const QString& razon);

private:
    void StatusSocket();
    void aceptar();
    void atender(QTcpSocket* s);
    RespuestaServicio responder(const QByteArray& datos, bool cortada);
    void enviar(QTcpSocket* s, const QByteArray& salida);

    ServicioXml& servicio_;
    QTcpServer* servidor_;
    QTimer TimerError;
    quint16 puertoPedido_ = kPuerto;
    bool fallaDicho_ = false;  // noDisponible sent since the last successful listen
};

}  // namespace quelvo::web
