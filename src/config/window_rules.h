#pragma once
// Rules of the configuration window that need none of its controls: which frames
// a model shows, which day tables and holiday months a read brought in, and the
// equipment record written back after the meter's address was changed.
#include "core/database.h"
#include "core/tariff_tables.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>

namespace quelvo::config {

// Frames that share the bottom-right place; the first is in front.
enum class FrenteDerecho { Relaciones, Reles3x1, Telon, ReleUnico };
// Frames that share the bottom centre-right place.
enum class FrenteCentro { Prepago, Curva };

// What the window shows for a model index (the opener's choices).
struct Disposicion {
    bool eventosAntiguos = false;   // old events frame instead of the new events frame
    FrenteDerecho derecho = FrenteDerecho::Telon;
    FrenteCentro centro = FrenteCentro::Curva;
    bool unidadDisplay = false;     // display-unit label, list and button shown
    bool nombresLineas = false;     // the record's line names on the relay labels
    int textoEventosExtendidos = 0; // language text of the extended-events button
};
Disposicion DisposicionModelo(int modelo);

// The line-name tooltip of a relay label: the trimmed name with a blank on each side.
QString ConsejoLinea(const QString& nombre);
// The caption of a line's label in the events frame: the trimmed name and " :".
QString TituloLinea(const QString& nombre);

// The record to store after the meter took `direccion`: every field from the
// selected equipment as the main window shows it (id, description, client and
// installation trimmed; port the numeric value of the trimmed text; telephone as
// it stands) with the new address. The line names are the record's own, for
// every model.
core::TipoEquipo FichaConDireccionNueva(const core::EquipoMostrado& equipo, int direccion);

// Which of the eight day tables and twelve holiday months the last read brought
// in. A read empties the shared tables first, so what it did not reach is empty.
class TablasLeidas {
public:
    void Reiniciar() { leidas_.reset(); }
    void MarcarTabla(int tabla);  // 0..7
    void MarcarMes(int mes);      // 1..12
    bool TablaLeida(int tabla) const;
    bool MesLeido(int mes) const;
    bool Completas() const { return leidas_.all(); }
    // The names of what was not read, in order: the day tables by their status
    // texts, the months by theirs (`textos` gives program text n).
    QStringList Faltan(const std::function<QString(int)>& textos) const;

private:
    std::bitset<core::kNumTablasDia + 12> leidas_;
};

}  // namespace quelvo::config
