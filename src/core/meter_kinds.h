#pragma once
// Named kinds shared by both programs: how a record reaches its meter, and the
// table of meter models with what each one has, the model check and its message.
// Nothing else in the tree holds a bare connection-kind number, model index or
// model code. Target quelvo_models, linked by both programs.
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

namespace quelvo::core {

// How a record reaches its meter; the numbers are those stored in the database
// and given on the command line.
enum class TipoConexion : int {
    Ninguna = 0,   // not set
    Serie = 1,     // serial RS-485 (COM port, serial settings)
    Tcp = 2,       // TCP/IP carrying RTU frames (IP address, TCP port)
    Modem = 3,     // GSM modem call over the serial port (COM port, settings, phone)
    Pasarela = 4,  // gateway spoken to in Modbus TCP framing (IP address, TCP port)
    Imei = 5,      // TCP/IP (RTU framing) to the address the IMEI lookup gives
};

inline constexpr int kConexionMaxima = 5;

// The kind of a stored or typed number; anything outside 0..5 is Ninguna.
constexpr TipoConexion ConexionDe(long long numero)
{
    return numero >= 0 && numero <= kConexionMaxima ? static_cast<TipoConexion>(numero) : TipoConexion::Ninguna;
}

constexpr int NumeroConexion(TipoConexion tipo)
{
    return static_cast<int>(tipo);
}

// The kinds whose requests travel over a TCP socket.
constexpr bool ConexionPorRed(TipoConexion tipo)
{
    return tipo == TipoConexion::Tcp || tipo == TipoConexion::Pasarela || tipo == TipoConexion::Imei;
}

// The kinds whose requests travel over the serial port.
constexpr bool ConexionSerie(TipoConexion tipo)
{
    return tipo == TipoConexion::Serie || tipo == TipoConexion::Modem;
}

// One meter model. Its index is the row of the models table (1..7) and the value
// the records keep; its code is what the meter reports in register 537.
struct ModeloMedidor {
    int indice = 0;
    int codigo = 0;
    bool monofasico = false;      // single-phase: single-phase analyser, 14 display pages
    bool tresPorUno = false;      // 3x1: three single-phase lines L1..L3, relays
    bool transformador = false;   // transformer-connected: ratios in 539/540
    int divisor = 100;            // raw currents, powers and curve samples are divided by it
    bool curvaCarga = true;       // has a load curve
    bool curva3x1 = false;        // its load curve is read in the 3x1 window
    bool relacionEnergias = false;  // has a transformer ratio (540), kept in RELACION; the energies window reads it first
    // What the configuration reads besides what every model has:
    bool releUnico = false;       // one relay, 625..628
    bool prepago = false;         // prepaid balances of the three lines, 256..261
    bool unidadDisplay = false;   // energy unit of the display, 641
    bool numeroSerie = false;     // serial number, 526..527
};

enum class Modelo : int {
    Ninguno = 0,
    Monofasico7315 = 1,
    Trifasico8423 = 2,
    Trifasico20417 = 3,
    TresPorUno8422 = 4,
    TresPorUno8421 = 5,
    Transformador917 = 6,
    Monofasico4906 = 7,
};

inline constexpr std::array<ModeloMedidor, 7> kModelos{{
    {1, 7315, true, false, false, 100, true, false, false, false, false, false, true},
    {2, 8423, false, false, false, 100, true, false, false, true, false, false, false},
    {3, 20417, false, false, false, 100, true, false, false, false, false, false, true},
    {4, 8422, false, true, false, 100, false, false, true, false, true, false, false},
    {5, 8421, false, true, false, 100, true, true, false, false, false, false, false},
    {6, 917, false, false, true, 1000, true, false, true, false, false, true, true},
    {7, 4906, true, false, false, 100, true, false, false, false, false, false, false},
}};

inline constexpr int kModeloMinimo = 1;
inline constexpr int kModeloMaximo = static_cast<int>(kModelos.size());

// The model of an index 1..7; nullptr for any other index.
constexpr const ModeloMedidor* ModeloPorIndice(int indice)
{
    return indice >= kModeloMinimo && indice <= kModeloMaximo ? &kModelos[static_cast<std::size_t>(indice - 1)]
                                                              : nullptr;
}

constexpr const ModeloMedidor* ModeloPorIndice(Modelo modelo)
{
    return ModeloPorIndice(static_cast<int>(modelo));
}

// The model that reports `codigo` in register 537; nullptr when no model does.
constexpr const ModeloMedidor* ModeloPorCodigo(long long codigo)
{
    for (const ModeloMedidor& m : kModelos)
        if (m.codigo == codigo)
            return &m;
    return nullptr;
}

constexpr int IndiceModelo(Modelo modelo)
{
    return static_cast<int>(modelo);
}

constexpr bool EsModelo(int indice, Modelo modelo)
{
    return indice == static_cast<int>(modelo);
}

// Model index 1..7 of the model code of register 537, 0 when unknown.
int IndiceDeCodigoModelo(int codigo);

// What the model code a meter reports says of the model its record expects; the
// numbers are those of the classic check.
enum class VeredictoModelo : int {
    OtroModelo = 0,   // the code of another model of the table
    Coincide = 1,     // the code of the expected model
    Desconocido = 2,  // a code that no model of the table reports
};

VeredictoModelo VerificarModelo(int codigo, int indiceEsperado);

// The message of a refused check: L467, `blancos` blanks, the code in decimal and
// L468 for another model; L469, the blanks, the code and L470 for an unknown
// code; empty when the model matches. `textos` gives language text n. The record
// editor and the load-curve windows put one blank, the energy and configuration
// windows two.
QString TextoVeredictoModelo(VeredictoModelo veredicto, int codigo, int blancos,
                             const std::function<QString(int)>& textos);

// Input registers the reading windows share: the model code every meter reports,
// and the current-transformer ratio of the models that have one.
inline constexpr int kRegistroModelo = 537;
inline constexpr int kRegistroRelacion = 540;

// The ratio values are multiplied by, and the one a record keeps: the ratio read
// from kRegistroRelacion, 0 counting as 1 (a meter that reports no ratio must
// not turn every value into 0).
constexpr qint64 RelacionSinCero(qint64 leida)
{
    return leida == 0 ? 1 : leida;
}

}  // namespace quelvo::core
