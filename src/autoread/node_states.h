#pragma once
// Node states of an automatic run: for every node of the tree, the node's key,
// a state digit and what is still to be read of it (four load-curve flags, six
// energy flags; "0" still to read, "1" nothing to read). Also the line written
// after a node and the closing summary of the nodes grouped by state.
//
// The state text reads: the key, "e", the digit, "c", the curve flags, "a", the
// energy flags ("Eq0012Mo02En00e8c1111a111111").
#include "autoread/meter_tree.h"

#include <QString>
#include <QVector>

#include <array>

namespace quelvo::autoread {

inline constexpr int kMagnitudesCurva = 4;
inline constexpr int kMagnitudesAcumulados = 6;

// State digits.
enum class EstadoNodo : int {
    NoProcesado = 0,      // ticked, not reached (yet)
    Incompleto = 1,       // linked and model checked; something requested was not read
    SinConexion = 2,      // no link could be opened
    SinRespuesta = 3,     // the model or ratio request failed
    ModeloIncorrecto = 6, // the meter answered another model's code, or one of no model
    SinFicha = 7,         // the record is no longer in the equipment list
    Completo = 8,         // everything requested was read
    Omitido = 9,          // unticked, or the meter node of a 3x1 meter (its lines are read)
};

struct EstadoLectura {
    QString clave;
    ClaveNodo datos;
    EstadoNodo estado = EstadoNodo::Omitido;
    std::array<bool, kMagnitudesCurva> curvaPendiente{};
    std::array<bool, kMagnitudesAcumulados> energiaPendiente{};

    QString Texto() const;
    bool NadaPendiente() const;
};

// What the user asked for: the ticked boxes.
struct DatosSolicitados {
    std::array<bool, kMagnitudesCurva> curvas{};
    std::array<bool, kMagnitudesAcumulados> acumulados{};
    bool Alguno() const;
};

// True for the models whose load curves the run does not read: the 3x1 models
// (the 8421 keeps one curve per line, read in its own window; the 8422 has none).
bool SinCurvasAutomaticas(int modelo);

// The states at a run's start, one per node (index 0, the root, too: Omitido).
// A node of a 3x1 meter (either model) gets no curve to read, and is unticked
// when no energy is asked for; the meter node of a model-index-5 meter is
// skipped (its lines carry the reading); an unticked node is skipped.
QVector<EstadoLectura> EstadoComuReset(ArbolMedidores& arbol, const DatosSolicitados& datos);

// The line written after a node with this state ("Lectura COMPLETA", ...); empty
// for NoProcesado and Omitido.
QString LineaNodo(EstadoNodo estado);

// The closing summary: one line per non-empty group, in the order complete,
// incomplete, not processed, badly configured, read error, connection error:
// the group's title, a blank, each node's text followed by ",", and CR LF.
QString Resumen(const ArbolMedidores& arbol, const QVector<EstadoLectura>& estados);

}  // namespace quelvo::autoread
