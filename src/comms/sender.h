#pragma once
// The request sender: the one entry point through which the windows send one
// Modbus request (function 4 or 16) to one meter and get its answer. It chooses
// the transport by connection kind (0, 1, 3 serial RTU; 2, 5 TCP with RTU framing;
// 4 gateway in Modbus TCP framing), opens or reuses the link, sends, gathers and
// checks the answer (header, echo, length, byte count, CRC, exception), retries as
// the communication settings say and returns a result code:
//   0 answered and every check passed    1 failed
//   2 the meter answered busy (exception 6) and no later attempt decided
//   100 the port or the connection could not be opened
// On success of a read DatosRecib holds the answer's data bytes (two per register,
// big-endian); TxtRespuesta is "Enviando Datos" on success, otherwise the text of
// the last attempt's outcome (texts L376..L387 of the language file).
//
// All three use the program's link (enlace()); see Enlace for the seam the modem
// dialogue and the IMEI lookup use.
#include <QByteArray>
#include <QString>

namespace quelvo::comms {

class Enlace;

inline constexpr int kResultadoExito = 0;
inline constexpr int kResultadoFallo = 1;
inline constexpr int kResultadoOcupado = 2;
inline constexpr int kResultadoSinPuerto = 100;

inline const QString kTextoAperturaPuerto = QStringLiteral("Apertura Puerto");
inline const QString kTextoEnviandoDatos = QStringLiteral("Enviando Datos");

// Answer time-out, pause between attempts and number of attempts of one request.
struct TiemposEnlace {
    int espera = 2000;
    int pausa = 500;
    int intentos = 2;
};
// By connection kind: TCP settings for kinds 2, 4 and 5; modem settings while a
// modem call is up (programa().ModemConectado); serial settings otherwise.
TiemposEnlace TiemposPorConexion(int TipoConex);

int Enviador(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto, int TipoConex,
             int MODELO, const QString& ip, QByteArray& DatosRecib, QString& TxtRespuesta);
int EnviadorTramaRTU(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                     int TipoConex, int MODELO, const QString& ip, QByteArray& DatosRecib, QString& TxtRespuesta);
int EnviadorTramaPASARELA(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                          int TipoConex, int MODELO, const QString& ip, QByteArray& DatosRecib,
                          QString& TxtRespuesta);

// The same over a given link (tests, or a second link of one's own).
int EnviadorTramaRTU(Enlace& enlace, int eq, int ord, const QByteArray& datos, int puerto,
                     const QString& ConfigPuerto, int TipoConex, const QString& ip, QByteArray& DatosRecib,
                     QString& TxtRespuesta);
int EnviadorTramaPASARELA(Enlace& enlace, int eq, int ord, const QByteArray& datos, int puerto, const QString& ip,
                          QByteArray& DatosRecib, QString& TxtRespuesta);

// Result and outputs in one value, for callers that prefer it.
struct ResultadoEnvio {
    int codigo = kResultadoFallo;
    QByteArray DatosRecib;
    QString TxtRespuesta;
};
ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                      int TipoConex, const QString& ip);

// Text of an exception code: L379, L380, L381 for 1 to 3, L382 for 6 (busy), else
// L383 followed by `separador` and the code in decimal.
QString TextoExcepcion(int codigo, const QString& separador);

}  // namespace quelvo::comms
