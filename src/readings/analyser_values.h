#pragma once
// What the real-time analysers ask and show: their three read requests, and the
// decoding of each answer into the texts of the value fields, scaled by model and
// transformer ratio. Pure functions over plain data; the windows only show the
// texts.
#include "core/meter_kinds.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <map>

namespace quelvo::readings {

// The requests of the polling loop (function 4), by their index in the loop.
enum class PeticionAnalizador : int {
    Tensiones = 0,  // registers 70..78: voltages, voltages between lines, currents
    Potencias = 1,  // registers 79..98: powers, power factors, frequency, angles
    Relacion = 2,   // register 540: current-transformer ratio (three-phase, transformer meters)
};

inline constexpr int kRegistroTensiones = 70;
inline constexpr int kCuentaTensiones = 9;
inline constexpr int kRegistroPotencias = 79;
inline constexpr int kCuentaPotencias = 20;
using core::kRegistroRelacion;
inline constexpr int kCuentaRelacion = 1;

int RegistroInicial(PeticionAnalizador p);
int CuentaRegistros(PeticionAnalizador p);
// Function 4 request data of one request.
QByteArray DatosPeticion(PeticionAnalizador p);

// ---- Scaling ------------------------------------------------------------------

// A ratio read from register 540: 0 or above kRelacionMaxima counts as 1.
inline constexpr qint32 kRelacionMaxima = 5000;
qint32 RelacionValida(quint16 palabra);
// Divisor of raw currents and powers: that of the model (1000 for the
// transformer-connected meter), 100 for an unknown index.
int DivisorModelo(int modelo);
// Format of currents and powers for a ratio: "0.00", "0.0" above 99, "0" above 900.
QString FormatoRelacion(qint32 relacion);

// ---- Shown values -------------------------------------------------------------

// Number of value fields LblMag(1)..LblMag(33).
inline constexpr int kCamposAnalizador = 33;
// A field with no value yet.
inline const QString kSinValor = QStringLiteral(".");

// The texts of the value fields and of the power-factor marks, by control index.
struct ValoresAnalizador {
    ValoresAnalizador();
    // Every value field back to kSinValor; the marks keep their texts.
    void Reiniciar();

    std::array<QString, kCamposAnalizador + 1> LblMag;  // [1]..[33]; [0] unused
    std::map<int, QString> LblMagCos;                  // marks "Ind." / "Cap."
};

// Indexes of the power-factor marks of the three-phase window (L1, L2, L3, total).
inline constexpr std::array<int, 4> kMarcasTrifasico{26, 27, 28, 6};
// The current sum of the three-phase window.
inline constexpr int kCampoSumaCorrientes = 2;

// Decodes a three-phase answer into `v`. The ratio answer (Relacion) sets
// `relacion` (RelacionValida) and writes no field; the others use the model's
// divisor, `relacion` and its format. An answer shorter than the request's
// registers writes nothing and answers false.
bool DecodificarTrifasico(PeticionAnalizador p, const QByteArray& datos, int modelo, qint32& relacion,
                          ValoresAnalizador& v);

// Decodes a single-phase answer into `v` (line L1 only, divisor 100, no ratio).
bool DecodificarMonofasico(PeticionAnalizador p, const QByteArray& datos, ValoresAnalizador& v);

}  // namespace quelvo::readings
