#pragma once
// An energy read without its window: the request tables (model check, then the
// thirteen blocks of one magnitude of the whole meter or of one line of a 3x1
// meter, with the ratio read first on the models that need it) and the state that
// the answers fill, tag by tag. The energy window runs these through the shared
// runner; a reader without a window can do the same and store the rows with
// FilasAcumulados and core::GuardarAcumulados under CodigoMagnitudEnergia.
#include "comms/request_runner.h"
#include "readings/energy_list.h"
#include "readings/energy_registers.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace quelvo::readings {

// The one-row model check: function 4, register 537, three registers, status L279.
comms::TablaPeticiones TablaModeloEnergias();

// The line a meter of model index `modelo` is read for: the chosen line 0..2 on a
// 3x1 meter, else kEquipoCompleto.
int LineaDeLectura(int modelo, int lineaElegida);

// Status text of block `mes`: L375, a blank, (the line's choice text and a blank),
// the magnitude's choice text, a blank, L163, a blank, and L150 for the current
// period or the number of months back. Choice texts begin with a blank.
QString TextoFilaEnergia(const QString& textoLinea, const QString& textoMagnitud, int mes);

// The 13 rows of a read: function 4, block `mes` of the bank, ten registers, tag
// IdRespuestaBloqueEnergia(mes). textoLinea is empty for a whole meter.
comms::TablaPeticiones TablaEnergias(int magnitud, int linea, const QString& textoLinea,
                                     const QString& textoMagnitud);

// The ratio read that goes before the blocks of a model whose energies the ratio
// multiplies (model indexes 4 and 6); nullopt for the others.
std::optional<comms::FilaPeticion> FilaRelacionEnergias(int modelo);

// What the answers of one read have filled.
struct LecturaEnergias {
    QVector<FilaEnergias> filas;       // the thirteen months, newest first
    quint32 relacion = 1;              // ratio applied to the blocks
    std::optional<quint16> relacionLeida;  // register 540 as read
    std::optional<quint16> modelo;     // model code of register 537
    bool incompleta = false;           // an answer too short for what it should hold

    // Takes one answer by its tag: the model code, the ratio, or a block into its
    // month's row. False for an answer too short for its tag (nothing is taken
    // from bytes outside it) or for a tag that is none of these.
    bool Decodificar(int IdRespuesta, const QByteArray& datos);
    // Every block answered whole: the rows may be stored.
    bool Completa() const { return !incompleta && FilasLeidas(filas); }
};

}  // namespace quelvo::readings
