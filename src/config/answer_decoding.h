#pragma once
// The configuration answers turned into values, one function per answer tag.
// Each takes the data bytes of a read answer (two per register, big-endian) and
// returns what the window shows; an answer shorter than its registers gives
// nullopt (nothing is read past the end), bytes beyond them are ignored.
//
// Common forms: a meter date is six bytes year (two digits), month, day, hour,
// minute, second, shown "dd/mm/yy hh:mm:ss"; numbers use a point as decimal
// separator whatever the locale.
#include "config/dst_dates.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quelvo::config {

// ---- Fixed lists of the window's combos (index: entry) ----------------------
QStringList ListaVelocidades();      // CboVel: "1200", "2400", "4800", "9600"
QStringList ListaTramas();           // CboSet: "N,8,1", "O,8,1", "E,8,1"
QStringList ListaConexionado();      // CbowMode: "V3P4", "V3P3"
QStringList ListaTensiones();        // CbovMode: "100 V.", "230 V.", "400 V.", "127 V."
QStringList ListaIntensidades();     // CboiMode: "1.5 A.", " 5. A", "10 A."
QStringList ListaPeriodosCurva();    // LstTipoCurva: " 5 min.", "15 min.", "30 min.", "60 min."
QStringList ListaUnidadesDisplay();  // CboMagni917Display: "kWh/kvarh", "MWh/Mvarh"
inline constexpr int kIndiceVelocidad9600 = 3;

// ---- Tag 1: clock -----------------------------------------------------------
std::optional<QString> DecodificarReloj(const QByteArray& datos);
// How far apart the clock text "dd/mm/yy hh:mm:ss" (years 20yy) and `ahora` are,
// both as naive local clock times: true when more than 20 seconds either way, and
// also when the text is not a valid date and time (a clock of all zeros).
inline constexpr int kDesfaseRelojMaximo = 20;
bool RelojDesfasado(const QString& texto, const QDateTime& ahora);

// ---- Tag 2: configuration block 528..537 --------------------------------------
struct Configuracion {
    int direccion = 0;
    int velocidad = 0;    // CboVel index; above 3 counts as 0
    int trama = 0;        // CboSet index; above 2 counts as 0
    int conexionado = 0;  // CbowMode index; above 1 counts as 0
    int tension = 0;      // CbovMode index; above 3 counts as 0
    int intensidad = 0;   // CboiMode index; above 2 counts as 0
    int estado = 0;       // status word (535)
    QString firmware;     // TextoFirmware of 536
    int modelo = 0;       // model code (537)
};
std::optional<Configuracion> DecodificarConfiguracion(const QByteArray& datos);
// Firmware word as its four hexadecimal digits read as a decimal number over 1000:
// 0x26 0x01 gives "2.601", 0x01 0x05 "0.105". Digits A..F are shown as they are,
// in the same place ("2.6A1"), never read as something else.
QString TextoFirmware(quint8 alto, quint8 bajo);
// Serial settings shown for the speed and frame indexes: "9600,N,8,1".
QString TextoAjustesSerie(int velocidad, int trama);

// ---- Tag 22: identity read ----------------------------------------------------
// The model code (register 537) of the 536..537 answer.
std::optional<int> DecodificarModelo(const QByteArray& datos);

// ---- Tag 7: load-curve information --------------------------------------------
struct InfoCurva {
    int periodo = 0;   // LstTipoCurva index: 5 -> 0, 15 -> 1, 30 -> 2, 60 -> 3, else 1
    int capacidad = 0;
    int muestras = 0;
    QString fecha;     // last sample
};
std::optional<InfoCurva> DecodificarCurva(const QByteArray& datos);

// ---- Tags 14 and 23: relays -----------------------------------------------------
inline constexpr int kReleOn = 0;    // state list index of "On"
inline constexpr int kReleOff = 1;   // state list index of "Off"
struct Rele {
    int estado = kReleOn;  // Off only for a state word of 0
    int modo = 0;          // 0 timer and Modbus (mode 1), 1 key and Modbus (mode 2), 2 Modbus (any other)
    int tiempo = 0;
    int intensidad = 0;
};
std::optional<Rele> DecodificarRele(const QByteArray& datos);

struct Reles3x1 {
    int tiempo = 0;
    int intensidad = 0;
    std::array<int, 3> estado{};  // per line: Off only for a state word of 0
    std::array<int, 3> modo{};    // per line: mode 1..3 gives 0..2, any other 0
};
std::optional<Reles3x1> DecodificarReles3x1(const QByteArray& datos);

// ---- Tag 21: transformer ratios -----------------------------------------------
struct Relaciones {
    int tension = 0;
    int intensidad = 0;  // as read; the current ratio of later scaling
};
std::optional<Relaciones> DecodificarRelaciones(const QByteArray& datos);

// ---- Tag 2810: display unit; tag 526: serial number ---------------------------
std::optional<int> DecodificarUnidadDisplay(const QByteArray& datos);  // above 1 counts as 0
std::optional<quint32> DecodificarNumeroSerie(const QByteArray& datos);

// ---- Events ---------------------------------------------------------------------
struct Evento {
    QString valor;
    QString fecha;
};
// Tags 8 and 300: the date of the last energy clear.
std::optional<QString> DecodificarBorradoEnergia(const QByteArray& datos);
// Tags 9..13, event n = 0..4: value word and date; the value is word / 10 in
// "0.0" (voltage), word / 100 in "0.00" (current, active, reactive) or the word
// (n = 4).
std::optional<Evento> DecodificarEventoMono(int n, const QByteArray& datos);
// Tags 301 and 302: word / divisor x ratio in "0.00", and the date.
std::optional<Evento> DecodificarDemanda(const QByteArray& datos, double divisor, double relacion);
// Tag 303: the word as a whole value, and the date.
std::optional<Evento> DecodificarFalloTension(const QByteArray& datos);

// ---- Tags 3, 4, 5 and 6: the two-table tariff -------------------------------
// Season start "dd/mm" from the month and day bytes.
std::optional<QString> DecodificarInicioTemporada(const QByteArray& datos);
// One item "hh:mm - Tt" for each group of hour, minute, tariff whose tariff is not 0.
QStringList DecodificarTablaAntigua(const QByteArray& datos);

// ---- Tags 200..207 and 101..112: day tables and holidays ----------------------
// The periods "hh:mm - Tt" of the groups whose tariff is 1..4 and whose hour
// and minute have two digits (0..99), packed in the meter's order (at most eight).
QStringList DecodificarTablaDia(const QByteArray& datos);
// The holidays "yymmdd" of month 1..12 ("**" for year byte 255) of the pairs day,
// year whose day is 1..99 and whose year is 0..99 or 255, packed in the meter's
// order (at most 25).
QStringList DecodificarFestivosMes(int mes, const QByteArray& datos);

// ---- Tags 15..20: daylight-saving rows ------------------------------------------
// Tag 15: register 767, the first year of the table minus 2000.
std::optional<int> DecodificarBaseCambios(const QByteArray& datos);
// Tags 16..20: one row per eight bytes (day, month, hour, minute of the change to
// summer time, then to winter time): " dd/mm/yyyy hh:mm  -  dd/mm/yyyy hh:mm",
// 38 characters for a four-digit year. The first row's year is
// base + 2000 + filasPrevias, one more each row.
QStringList DecodificarFilasCambios(const QByteArray& datos, int base, int filasPrevias);
// The same rows as values: eight bytes a row, the first row's year `primerAnio`,
// one more each row; no byte is tested.
std::vector<FechaCambio> DecodificarFechasCambio(const QByteArray& datos, int primerAnio);

// ---- Tags 400, 402..404: prepayment ----------------------------------------------
std::optional<std::array<qint32, 3>> DecodificarSaldos(const QByteArray& datos);
// The increment history: two line breaks, then per entry whose year byte is not
// 255 a blank, the date, two blanks, the value right-aligned in eight characters
// (a longer value whole, never cut), "  W." and two line breaks.
std::optional<QString> DecodificarHistorial(const QByteArray& datos);

// ---- One answer by its tag ----------------------------------------------------
// What decoding an answer needs besides its bytes: values of earlier answers of
// the same read, the model's demand divisor and the PC's clock.
struct ContextoRespuesta {
    double divisorEscala = 100;     // demand word divisor of the model
    double relacionIntensidad = 1;  // current ratio of the last ratio answer (tag 21)
    int anoBaseCambios = 0;         // first year of the daylight-saving table, minus 2000 (tag 15)
    int filasCambiosPrevias = 0;    // daylight-saving rows read so far
    std::function<QDateTime()> ahora;  // the PC's clock as a naive local time, asked for a clock answer only
};

// The decoded values, one type per kind of answer (the rest are the structs above).
struct RelojLeido {                 // tag 1
    QString texto;                  // "dd/mm/yy hh:mm:ss"
    bool desfasado = false;         // RelojDesfasado against the context's clock
};
struct CodigoModeloLeido {                // tag 22
    int codigo = 0;
};
struct UnidadDisplayLeida {         // tag 2810: CboMagni917Display index
    int indice = 0;
};
struct NumeroSerieLeido {           // tag 526
    quint32 numero = 0;
};
struct BorradoEnergiaMonoLeido {    // tag 8: the single-phase models' last energy clear
    QString fecha;
};
struct BorradoEnergiaLeido {        // tag 300: the other models' last energy clear
    QString fecha;
};
struct EventoMonoLeido {            // tags 9..13: event n = 0..4 of the single-phase models
    int n = 0;
    Evento evento;
};
// The rows of the other models' counted events, in the window's order (row 0 is
// the last energy clear, BorradoEnergiaLeido).
enum class FilaEventoN : int { BorradoEnergia = 0, DemandaActiva = 1, DemandaReactiva = 2, FalloTension = 3 };
struct EventoNLeido {               // tags 301..303
    FilaEventoN fila = FilaEventoN::DemandaActiva;
    Evento evento;
};
struct InicioTemporadaLeido {       // tags 3 and 4: season 0 or 1 of the two-table tariff
    int temporada = 0;
    QString inicio;                 // "dd/mm"
};
struct TablaAntiguaLeida {          // tags 5 and 6: day table 0 or 1 of the two-table tariff
    int tabla = 0;
    QStringList periodos;
};
struct BaseCambiosLeida {           // tag 15: starts the daylight-saving rows over
    int base = 0;
};
struct FilasCambiosLeidas {         // tags 16..20: rows to add to the daylight-saving list
    QStringList filas;
};
struct SaldosLeidos {               // tag 400: balances of L1..L3
    std::array<qint32, 3> saldos{};
};
struct HistorialLeido {             // tags 402..404: increment history of line 0..2
    int linea = 0;
    QString texto;
};
struct TablaDiaLeida {              // tags 200..207: day table 0..7 (always counts as read)
    int tabla = 0;
    QStringList periodos;
};
struct FestivosLeidos {             // tags 101..112: holidays of month 1..12 (always counts as read)
    int mes = 1;
    QStringList claves;
};

// Nothing to show (std::monostate): a tag without a decoder, or an answer too
// short for its registers where the answer shows nothing then.
using RespuestaDecodificada =
    std::variant<std::monostate, RelojLeido, Configuracion, CodigoModeloLeido, InfoCurva, Rele, Reles3x1, Relaciones,
                 UnidadDisplayLeida, NumeroSerieLeido, BorradoEnergiaMonoLeido, BorradoEnergiaLeido, EventoMonoLeido,
                 EventoNLeido, InicioTemporadaLeido, TablaAntiguaLeida, BaseCambiosLeida, FilasCambiosLeidas,
                 SaldosLeidos, HistorialLeido, TablaDiaLeida, FestivosLeidos>;

// The answer of tag `etiqueta` (Numero of an IdRespuesta) decoded by its decoder.
// Day tables, holidays, daylight-saving rows and two-table lists give their value
// (maybe empty) whatever the length; every other kind gives std::monostate when
// its decoder finds the answer short.
RespuestaDecodificada DecodificarRespuesta(int etiqueta, const QByteArray& datos, const ContextoRespuesta& contexto);

}  // namespace quelvo::config
