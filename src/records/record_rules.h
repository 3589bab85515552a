#pragma once
// The rules of an equipment record, written once for every window that makes or
// shows one: the record editor, the command line and its dialog, and the main
// window's display. Pure functions: the language texts and the model pictures are
// the only outside inputs.
#include "core/meter_kinds.h"

#include <QString>
#include <QStringList>

#include <array>

namespace quelvo::records {

// The text a record stores for a value its kind or model does not use.
inline const QString kSinValor = QStringLiteral("-");

// The fields as a window holds them.
struct CamposFicha {
    QString descripcion;
    QString cliente;
    QString instalacion;
    QString direccion;  // text of the address box
    QString puerto;     // text of the port box
    QString ip;         // IP address or host; the IMEI for kind 5
    QString telefono;
    std::array<QString, 3> lineas;  // names of lines L1..L3
    int modelo = -1;    // selected rows, -1 when none is selected
    int conexion = -1;
    int setting = -1;
};

// What is stored, after the checks, and the failed checks.
struct FichaVerificada {
    QString errores;  // one " - <text>\r\n" line per failed check, in order
    QString descripcion;
    QString cliente;
    QString instalacion;
    int direccion = 0;
    int puerto = 0;
    QString ip;
    QString telefono;
    std::array<QString, 3> lineas;
    int modelo = -1;
    int conexion = -1;
    int setting = -1;
    bool valida() const { return errores.isEmpty(); }
};

// Where the windows' checks differ.
struct ReglasFicha {
    // Models whose records keep their line names; the others store "-".
    bool (*guardaLineas)(const core::ModeloMedidor& modelo);
    // TCP/IP and gateway records need a dotted IPv4 address; otherwise any host
    // text of 1 to 40 characters.
    bool ipConPuntos;
    // A GSM phone of just "-" counts as missing.
    bool guionSinTelefono;
};

constexpr bool LineasDe3x1(const core::ModeloMedidor& m) { return m.tresPorUno; }
constexpr bool LineasDe3x1ConCurva(const core::ModeloMedidor& m) { return m.curva3x1; }

// The record editor: every 3x1 meter keeps its line names; a host name may stand
// for the address.
inline constexpr ReglasFicha kReglasEditor{LineasDe3x1, false, true};
// The command line and its dialog: only the 3x1 meter with a load curve keeps its
// line names; the address must be dotted.
inline constexpr ReglasFicha kReglasLineaComando{LineasDe3x1ConCurva, true, false};

// True when records of this model index keep their line names under `reglas`.
bool GuardaLineas(const ReglasFicha& reglas, int modelo);

// True for a model whose display and editors show the three line names.
bool MuestraLineas(int modelo);

// Picture of a model: rutaImagenes + model index in two digits + ".jpg", else
// "00.jpg" there, else empty (no picture).
QString RutaImagenModelo(const QString& rutaImagenes, int modelo);

// The texts of the connection kinds, in kind order: L409 (none), L410 (serial),
// L411 (TCP/IP), L412 (GSM), L413 (gateway) and L579 (IMEI lookup).
QStringList TextosConexion();

// The kind of a selected row or stored number: rows outside the kinds are Ninguna.
core::TipoConexion ConexionDeIndice(int indice);

// Values the kind does not use become "-": serial, IP and phone; TCP/IP and
// gateway, the phone; GSM, the IP text. The IMEI kind keeps both, and so does a
// record without a kind.
void QuitarCamposSinUso(core::TipoConexion tipo, QString& ip, QString& telefono);

// The checks of every field, in order: client, installation, description,
// address 1..247, model (and the line names of the models that keep them),
// connection kind with its port, IP text or IMEI and phone. Address and port are
// the numeric values of their boxes. Values that the kind or the model does not
// use become "-", whether or not a check failed. No selected kind is refused
// like kind 0.
FichaVerificada VerificarFicha(const CamposFicha& campos, const ReglasFicha& reglas = kReglasEditor);

// The text of the box that lists the failed checks: L061, CR LF, the lines.
QString TextoErroresFicha(const QString& errores);

// The row of a list of `entradas` that a stored number selects: its numeric
// value, or row 0 when that is below 0 or not below the number of entries.
int IndiceEnLista(const QString& texto, int entradas);

// Whole number of an address or port box: its numeric value rounded, 0 when it
// is no number that fits.
int NumeroDeCaja(const QString& texto);

}  // namespace quelvo::records
