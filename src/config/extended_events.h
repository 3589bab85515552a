#pragma once
// The rules of the extended-events window, apart from its window: for each line
// L1..L3 the meter keeps four event records (one of voltage, three of current),
// each a 16-bit value and the meter date at which it was recorded. Here: the
// registers of a record, the read table, the clear plans and the decoding of one
// record with its scaling.
//
// Record index n = 4 x line + kind (line 0..2, kind 0..3); answer tag of a read
// row = 10 x kind + line.
#include "comms/request_runner.h"
#include "config/answer_decoding.h"
#include "config/programming.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace quelvo::config {

inline constexpr int kLineasEventos = 3;
inline constexpr int kClasesEventos = 4;  // 0 voltage, 1..3 current
inline constexpr int kNumEventos = kLineasEventos * kClasesEventos;
inline constexpr int kRegistrosEvento = 4;  // value, then a six-byte meter date
inline constexpr int kSaltoLineaEventos = 16;
inline constexpr std::array<int, kClasesEventos> kBaseEventos{1040, 1088, 1136, 1200};

// First register of the record of a kind and line.
int RegistroEvento(int clase, int linea);

// Status texts: the magnitude text of each kind (the window's LblMag captions).
using TextosMagnitud = std::array<QString, kClasesEventos>;

// The twelve reads, kind by kind and within a kind line by line; status text the
// kind's magnitude, " L" and the line number 1..3.
comms::TablaPeticiones TablaLecturaEventos(const TextosMagnitud& magnitudes);

// The writes of the three clears (each writes 0 to a record's first register;
// the enable row is the programming sequence's) with the full read-back.
PlanProgramacion PlanBorrarEvento(int indice, const TextosMagnitud& magnitudes);   // indice 0..11
PlanProgramacion PlanBorrarLinea(int linea, const TextosMagnitud& magnitudes);     // linea 0..2
PlanProgramacion PlanBorrarEventos(const TextosMagnitud& magnitudes);

// Scaling of the current records.
struct EscalaEventos {
    double divisor = 100;   // DivisorEscala
    double relacion = 1;    // RelacionIntensidad
};

// One decoded record: its index and its value ("0.00" with a point: a voltage
// word / 10, a current word / divisor x ratio) and date.
struct EventoAmpliado {
    int indice = 0;  // 4 x line + kind
    Evento evento;
};

// The record of a read answer; nullopt for a tag that names no record, for an
// answer shorter than a record, or for a current record with a divisor of 0.
std::optional<EventoAmpliado> DecodificarEvento(int IdRespuesta, const QByteArray& datos,
                                                const EscalaEventos& escala);

}  // namespace quelvo::config
