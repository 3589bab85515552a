/*
 * Turns raw register answers from the analysers into the texts of the value fields. Tables of
 * Campo rows map each register to a LblMag index and a formatting rule. The shared Decodificar
 * checks that an answer covers every register and only then formats each field through the Modbus
 * codec helpers, using one Escala (divisor, ratio, format). DecodificarTrifasico and
 * DecodificarMonofasico choose the tables and the scale for their window; the three-phase one also
 * takes the ratio answer and works out the current sum from the texts it has just written.
 */
#include "readings/analyser_values.h"

#include "comms/modbus_codec.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

#include <span>

namespace quelvo::readings {
namespace {

// How one register becomes the text of its field.
enum class Lectura {
    Tension,         // unsigned / 10, "0.0"
    SinSigno,        // unsigned / D x R, format F (currents, apparent powers)
    ConSigno,        // signed / D x R, format F (active and reactive powers)
    FactorPotencia,  // power-factor rule / 1000, "0.00", with its mark
    Frecuencia,      // unsigned / 100, "0.00"
    Angulo,          // unsigned / 100, "0", then "º"
};

// One row: the register, the LblMag index it fills, its rule and, for a power factor, the
// LblMagCos key that gets the Ind./Cap. mark.
struct Campo {
    int registro;
    int LblMag;
    Lectura lectura;
    int marca = 0;  // LblMagCos index of a power factor
};

// Rows follow register order, but the field indexes follow the three-phase window, e.g. registers
// 73..75 fill fields 8..10.
constexpr Campo kTrifasicoTensiones[] = {
    {70, 11, Lectura::Tension},  {71, 12, Lectura::Tension},  {72, 13, Lectura::Tension},
    {73, 8, Lectura::Tension},   {74, 9, Lectura::Tension},   {75, 10, Lectura::Tension},
    {76, 14, Lectura::SinSigno}, {77, 15, Lectura::SinSigno}, {78, 16, Lectura::SinSigno},
};

// Each register from 79 to 98 appears once, so a full 20-register answer fills twenty fields.
constexpr Campo kTrifasicoPotencias[] = {
    {79, 17, Lectura::ConSigno},           {80, 18, Lectura::ConSigno},
    {81, 19, Lectura::ConSigno},           {82, 3, Lectura::ConSigno},
    {83, 23, Lectura::ConSigno},           {84, 24, Lectura::ConSigno},
    {85, 25, Lectura::ConSigno},           {86, 5, Lectura::ConSigno},
    {87, 20, Lectura::SinSigno},           {88, 21, Lectura::SinSigno},
    {89, 22, Lectura::SinSigno},           {90, 4, Lectura::SinSigno},
    {91, 26, Lectura::FactorPotencia, 26}, {92, 27, Lectura::FactorPotencia, 27},
    {93, 28, Lectura::FactorPotencia, 28}, {94, 6, Lectura::FactorPotencia, 6},
    {95, 7, Lectura::Frecuencia},          {96, 29, Lectura::Angulo},
    {97, 30, Lectura::Angulo},             {98, 31, Lectura::Angulo},
};

// The currents of L1..L3 whose shown texts make the current sum.
constexpr int kCamposCorriente[] = {14, 15, 16};

// Only L1 is shown. The length check still needs all nine registers of the request, although
// 71..75, 77 and 78 are never read.
constexpr Campo kMonofasicoTensiones[] = {
    {70, 1, Lectura::Tension},
    {76, 2, Lectura::SinSigno},
};

// The power factor fills field 6 but writes its mark under key 26, the key of the single-phase
// window's mark.
constexpr Campo kMonofasicoPotencias[] = {
    {79, 3, Lectura::ConSigno},           {87, 4, Lectura::SinSigno},   {83, 5, Lectura::ConSigno},
    {91, 6, Lectura::FactorPotencia, 26}, {95, 7, Lectura::Frecuencia},
};

constexpr int kDivisorMonofasico = 100;

// One scale serves every SinSigno and ConSigno field of an answer.
struct Escala {
    double divisor;
    double relacion;
    QString formato;
};

// Writes the fields of `campos` from an answer to request `p`; false, writing
// nothing, when the answer lacks any register the request asked for (also one
// no field shows: a cut answer is not read in part).
bool Decodificar(std::span<const Campo> campos, PeticionAnalizador p, const QByteArray& datos, const Escala& e,
                 ValoresAnalizador& v)
{
    // Register r sits at byte 2*(r - inicio). For example, register 76 in a Tensiones answer,
    // which starts at 70, takes bytes 12..13.
    const int inicio = RegistroInicial(p);
    if (datos.size() < 2 * CuentaRegistros(p))
        return false;
    // Every bound is checked before any field is written, so a failure leaves `v` unchanged.
    for (const Campo& c : campos)
        if (2 * (c.registro - inicio) + 2 > datos.size())
            return false;
    for (const Campo& c : campos) {
        const QByteArray b = datos.mid(2 * (c.registro - inicio), 2);
        QString& texto = v.LblMag[static_cast<std::size_t>(c.LblMag)];
        switch (c.lectura) {
        case Lectura::Tension:
            texto = comms::FormatoPalabra(b, 10, QStringLiteral("0.0"));
            break;
        case Lectura::SinSigno:
            texto = comms::FormatoPalabraRelacion(b, e.divisor, e.relacion, e.formato);
            break;
        case Lectura::ConSigno:
            texto = comms::FormatoEnteroRelacion(b, e.divisor, e.relacion, e.formato);
            break;
        case Lectura::FactorPotencia:
            // std::map::operator[] creates the mark entry when it is missing, so the formatter
            // always has a string to write the mark into.
            texto = comms::FormatoFactorPotencia(b, 1000, QStringLiteral("0.00"), v.LblMagCos[c.marca]);
            break;
        case Lectura::Frecuencia:
            texto = comms::FormatoPalabra(b, 100, QStringLiteral("0.00"));
            break;
        case Lectura::Angulo:
            // Angles show as a whole number followed by the degree sign.
            texto = comms::FormatoPalabra(b, 100, QStringLiteral("0")) + QStringLiteral("º");
            break;
        }
    }
    return true;
}

}  // namespace

int RegistroInicial(PeticionAnalizador p)
{
    switch (p) {
    case PeticionAnalizador::Tensiones: return kRegistroTensiones;
    case PeticionAnalizador::Potencias: return kRegistroPotencias;
    case PeticionAnalizador::Relacion: return kRegistroRelacion;
    }
    // Reached only by an out-of-range enum value.
    return kRegistroTensiones;
}

int CuentaRegistros(PeticionAnalizador p)
{
    switch (p) {
    case PeticionAnalizador::Tensiones: return kCuentaTensiones;
    case PeticionAnalizador::Potencias: return kCuentaPotencias;
    case PeticionAnalizador::Relacion: return kCuentaRelacion;
    }
    return kCuentaTensiones;
}

QByteArray DatosPeticion(PeticionAnalizador p)
{
    return comms::DatosLectura(RegistroInicial(p), CuentaRegistros(p));
}

qint32 RelacionValida(quint16 palabra)
{
    // Examples: 0 gives 1, 250 gives 250, 5000 gives 5000, 5001 gives 1.
    return palabra == 0 || palabra > kRelacionMaxima ? 1 : static_cast<qint32>(palabra);
}

int DivisorModelo(int modelo)
{
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    return m ? m->divisor : kDivisorMonofasico;
}

QString FormatoRelacion(qint32 relacion)
{
    // Examples: a ratio of 1000 gives "0", 900 gives "0.0", 150 gives "0.0", 99 gives "0.00".
    if (relacion > 900)
        return QStringLiteral("0");
    if (relacion > 99)
        return QStringLiteral("0.0");
    return QStringLiteral("0.00");
}

ValoresAnalizador::ValoresAnalizador()
{
    // Reiniciar never touches the marks, so the four three-phase marks start as "Ind." and
    // afterwards keep the last text written to them.
    Reiniciar();
    for (int m : kMarcasTrifasico)
        LblMagCos[m] = QStringLiteral("Ind.");
}

void ValoresAnalizador::Reiniciar()
{
    LblMag.fill(kSinValor);
    // Index 0 has no field and stays empty.
    LblMag[0].clear();
}

bool DecodificarTrifasico(PeticionAnalizador p, const QByteArray& datos, int modelo, qint32& relacion,
                          ValoresAnalizador& v)
{
    if (p == PeticionAnalizador::Relacion) {
        // A ratio answer needs one register, two bytes; its word goes through RelacionValida.
        if (datos.size() < 2)
            return false;
        relacion = RelacionValida(static_cast<quint16>(comms::BytesAPalabra(datos)));
        return true;
    }
    // The scale is built on each call from the current `relacion`, so a ratio read at the start of
    // a run scales both later answers of every cycle.
    const Escala e{static_cast<double>(DivisorModelo(modelo)), static_cast<double>(relacion),
                   FormatoRelacion(relacion)};
    if (p == PeticionAnalizador::Tensiones)
        return Decodificar(kTrifasicoTensiones, p, datos, e, v);
    if (!Decodificar(kTrifasicoPotencias, p, datos, e, v))
        return false;
    // The sum of the currents as shown, so it agrees with what the user reads.
    double suma = 0;
    // Fields 14..16 come from the last Tensiones answer. Reading them as shown means that, with
    // "0.00", 1.23 + 4.56 + 7.89 is written as 13.68 in the same format.
    for (int c : kCamposCorriente)
        suma += core::ValorNumerico(v.LblMag[static_cast<std::size_t>(c)]);
    v.LblMag[kCampoSumaCorrientes] = comms::PuntoDecimal(comms::FormatoNumero(suma, e.formato));
    return true;
}

bool DecodificarMonofasico(PeticionAnalizador p, const QByteArray& datos, ValoresAnalizador& v)
{
    // Single-phase uses a fixed divisor of 100, a ratio of 1 and two decimals.
    const Escala e{kDivisorMonofasico, 1, QStringLiteral("0.00")};
    switch (p) {
    case PeticionAnalizador::Tensiones:
        return Decodificar(kMonofasicoTensiones, p, datos, e, v);
    case PeticionAnalizador::Potencias:
        return Decodificar(kMonofasicoPotencias, p, datos, e, v);
    // There is no single-phase ratio table, so this answer fails. Pidiendo never asks it of a
    // single-phase meter.
    case PeticionAnalizador::Relacion:
        break;
    }
    return false;
}

}  // namespace quelvo::readings
