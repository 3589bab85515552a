#pragma once
// Load-curve answers: what each answer of the curve windows' plans holds and
// whether it is accepted. Pure functions of the data bytes (the answer after
// address, function code and byte count); every one checks the length before it
// reads. EstadoCurva (curve_state.h) applies them to the window's state.
#include "readings/curve_times.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::readings {

// Answer tags of the curve windows' rows.
enum class EtiquetaCurva : int {
    Cabecera = 1,            // header; the end picker takes the newest sample's time
    MuestrasCalculadas = 2,  // samples stamped back from the newest by plain arithmetic
    Relacion = 3,            // transformer ratio (ordinary window, model index 6)
    Modelo = 4,              // model code (3x1 window: firmware and model code)
    CabeceraFechas = 5,      // header; the sample-time list is rebuilt
    MuestrasLista = 6,       // samples stamped from the sample-time list
    AnoBase = 7,             // first year of the daylight-saving table
    Cambios = 10,            // daylight-saving rows 0-4; 11..14 the next groups of five
    Espera = 98,             // a 1000 ms wait, never accepted
};
inline constexpr int kGruposCambios = 5;
inline constexpr int EtiquetaNumero(EtiquetaCurva e) { return static_cast<int>(e); }

// ---- Header (registers 0x4000..0x4005) -------------------------------------

inline constexpr int kBytesCabecera = 12;
inline constexpr int kCapacidadMaxima = 9000;

// Why a header is refused (Valida when it is not).
enum class FalloCabecera {
    Valida,
    Corta,          // fewer than 12 bytes
    Periodo,        // not 5, 15, 30 or 60 minutes
    Capacidad,      // below 1 or above 9000
    Registradas,    // below 1 or above the capacity
    Fecha,          // a field out of range, or a date that does not exist (31/02)
};

struct CabeceraCurva {
    // Fields as read, also when refused (-1 for a field the answer did not hold).
    int periodo = -1;
    int capacidad = -1;
    int registradas = -1;
    std::optional<HoraCurva> ultima;  // time of the newest sample (seconds dropped)
    FalloCabecera fallo = FalloCabecera::Corta;
    bool valida() const { return fallo == FalloCabecera::Valida; }
};
CabeceraCurva DecodificarCabecera(const QByteArray& datos);
// A whole header of a curve that holds no sample (a meter just installed, or its
// curve just cleared): period and capacity valid, 0 samples recorded, whatever
// the newest sample's time reads. The windows refuse it; to the automatic
// reading it is a curve read with nothing to store.
bool CurvaSinMuestras(const CabeceraCurva& c);

// ---- Model check ------------------------------------------------------------

// The firmware of register 536: its four hexadecimal digits read as a decimal
// number, divided by 1000 (0x26 0x01 is 2.601). Digits A-F end the number there.
double FirmwareCurva(const QByteArray& dosBytes);
inline constexpr double kFirmwareMinimo3x1 = 2.601;

struct VeredictoModeloCurva {
    bool acepta = false;
    int codigo = -1;      // the model code read (-1 when the answer was short)
    QString mensaje;      // the box shown before refusing, empty when none
};
// Ordinary window: register 537, accepted when it is the selected model and not
// a 3x1 model. 3x1 window: registers 536-537, accepted for the 3x1 model whose
// curve this window reads, with firmware 2.601 or later.
VeredictoModeloCurva VerificarModeloCurva(const QByteArray& datos, int modeloSeleccionado, bool ventana3x1);

// ---- Transformer ratio (register 540) ----------------------------------------
std::optional<qint64> DecodificarRelacion(const QByteArray& datos);

// ---- Daylight-saving table ----------------------------------------------------

inline constexpr int kAnoBaseMaximo = 49;
// Register 767; nullopt when short. Accepted below 50.
std::optional<int> DecodificarAnoBase(const QByteArray& datos);

inline constexpr int kFilasPorGrupo = 5;
inline constexpr int kBytesFilaCambio = 8;

struct CambiosGrupo {
    QStringList filas;  // rows of the reference year or the year before, as listed
    bool acepta = false;
};
// One group of five rows (tags 10..14): row i has the year anoBase + grupo x 5 + i.
// A row is listed ("dd/mm/yy hh:nn - dd/mm/yy hh:nn", 31 characters) when its
// year is the reference year or the one before and no row so far was invalid; a
// field out of range refuses the group and lists nothing after it.
CambiosGrupo DecodificarCambios(int grupo, const QByteArray& datos, int anoBase, int anoReferencia);

// ---- Sample words -------------------------------------------------------------

// The words of a sample answer, oldest first; nullopt when a byte is left over.
std::optional<QVector<quint16>> PalabrasMuestras(const QByteArray& datos);

}  // namespace quelvo::readings
