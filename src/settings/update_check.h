#pragma once
// Asks the maker's web server for the latest program version: one HTTP/1.0 POST
// over a plain TCP socket, the whole exchange (connection included) bounded by
// one 2000 ms timer on the program's clock. Nothing is downloaded or stored.
#include "platform/dialogs.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace quelvo::settings {

// Texts of the final box.
inline const QString kErrorConexionTcp = QStringLiteral("Error conextion Tcp/Ip ");
inline const QString kErrorSendData = QStringLiteral("Error conexión: SendData");
inline constexpr int kTiempoVerificacionMs = 2000;

// The request as sent: request line, Host, Content-Type, Content-Length, an empty
// line (each ending CR LF) and the body "software=quelvo".
QByteArray PeticionUltimaVersion(const QString& host);

// The answer text that one block of received data gives: "*" when it carries no
// version, else CR LF, CR LF, "- ", the label (text L578), ": ", the version, CR LF,
// CR LF. The block must hold "HTTP/1.1 200 OK" and the version between
// "***- ULTIMA VERSION: " and "---*", at least three characters long.
QString TextoRespuestaVersion(const QByteArray& bloque, const QString& etiqueta);

// Where the question goes.
struct DestinoVersion {
    QString host;
    quint16 puerto = 80;
};
// The deployment's update host on port 80.
DestinoVersion DestinoUltimaVersion();

struct ResultadoVersion {
    QString texto;  // text of the final box
    platform::BoxIcon icono = platform::BoxIcon::Critical;
};

// The socket, timer and answer of one dialog. A socket error shows its own box
// ("Error conextion Tcp/Ip " and the error's description, no icon) and closes the
// socket; the check then waits out its time.
class VerificadorVersion : public QObject {
    Q_OBJECT
public:
    // etiqueta: the program text that names the version found (L578).
    explicit VerificadorVersion(QString etiqueta, QWidget* ventana = nullptr);
    ~VerificadorVersion() override;

    // Runs one check against the destination and gives the final box's text and
    // icon without showing it.
    ResultadoVersion Verificar(const DestinoVersion& destino);

    // True while a check runs (its waits let the dialog's buttons be pressed).
    bool enCurso() const { return enCurso_; }


private:
    // Closes the socket, builds the request, connects and waits for the connection
    // or the end of the timer's one run; gives the request.
    QByteArray conectar(const DestinoVersion& destino);
    // Sends the request and waits for the first block of the answer.
    ResultadoVersion preguntar(const QByteArray& peticion);
    // Stops the timer and closes the socket.
    void terminar();
    void Timer1_Timer();
    void winsock_DataArrival();
    void winsock_Error();
    void cerrarSocket();

    QString etiqueta_;
    QWidget* ventana_;
    QTcpSocket* winsock_;
    QTimer* timer_;
    bool tiempoAgotado_ = false;
    QString respuesta_;
    bool enCurso_ = false;
};

}  // namespace quelvo::settings
