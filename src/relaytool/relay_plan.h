#pragma once
// One relay request run without its window: the check of the connection fields,
// the relay plan (enable writing, model check, relay writes, read-back) and the
// decoding of each answer.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace quelvo::relaytool {

inline constexpr int kRegistroDesbloqueo = 513;  // programming enable
inline constexpr int kRegistroModelo = 537;      // model code
inline constexpr int kRegistroReles = 629;       // relay states L1..L3 (629..631)
inline constexpr int kReleEncendido = 0xFF00;

// Connection list indexes.
inline constexpr int kConexionSerie = 0;
inline constexpr int kConexionTcp = 1;
inline constexpr int kConexionPasarela = 2;

struct DatosVerificados {
    QString error;   // "" when the fields are valid, else "** ERROR data connection " and the faults
    int puerto = 0;  // PuertoPeticion: the port rounded to a whole number (held whole, up to 65534)
    QString ip;      // IpPeticion
};

// Checks the address (1..1000), the port (serial 1..15, TCP 1..65534) and, for TCP
// and gateway, the IP address of the window's boxes.
DatosVerificados VerificarDatos(const QString& direccion, const QString& puerto, const QString& ip, int conexion);

// Address of the requests: the address box rounded to a whole number (halves to
// even); 0 when it is not a number that fits, which the senders refuse.
int DireccionPeticion(const QString& direccion);

struct FilaPeticion {
    int funcion = 0;    // Modbus function code (4 or 16)
    QByteArray datos;   // request data
    QString etiqueta;   // answer tag: "0" enable, "1" model, "2" relay write, "3" relay states
    QString texto;      // status text, also the log text of the row
};

// Relay choice of one relay: ticked or not, and its list index (0 ON, 1 OFF).
struct EleccionRele {
    bool marcado = false;
    int indice = 1;
};

// Text of a relay list item by index: " ON", " OFF", or "" when nothing is chosen.
QString TextoOnOff(int indice);

// The relay plan: enable writing, read the model code, write each ticked relay in
// the order L1, L2, L3 (0xFF00 for ON, 0 otherwise), read the three relay states.
std::vector<FilaPeticion> PlanReles(const std::array<EleccionRele, 3>& reles, quint16 claveEscritura);

struct RespuestaDecodificada {
    bool rechazada = true;
    QString texto;  // TextoRespuesta
};

// Decodes the data bytes of the answer to a row by its tag.
RespuestaDecodificada DecodificarRespuesta(const QString& etiqueta, const QByteArray& datos);

}  // namespace quelvo::relaytool
