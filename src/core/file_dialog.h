#pragma once
// The program's open and save dialogs, by kind.
#include <QString>

#include <functional>

class QWidget;

namespace quelvo::core {

enum TipoDialogoFichero : int {
    kDialogoGuardarCsv = 0,         // save, L026, CSV
    kDialogoAbrirTablas = 1,        // open, L027, INI
    kDialogoGuardarTablas = 2,      // save, L028, INI
    kDialogoAbrirDisplay = 3,       // open, L029, INI
    kDialogoGuardarDisplay = 4,     // save, L030, INI
    kDialogoAbrirCambioHora = 5,    // open, L031, INI
    kDialogoGuardarCambioHora = 6,  // save, L032, INI
    kDialogoAbrirBaseDatos = 7,     // open, L560, database (L561)
    kDialogoGuardarCurva = 8,       // save, L026, CSV or ".tar"
};

// The filter of a kind as pairs of description and pattern joined by "|"
// ("Csv/Excel (*.csv)|*.csv").
QString FiltroDialogoFichero(int tipo);
// The same with the program texts given by number.
QString FiltroDialogoFichero(int tipo, const std::function<QString(int)>& textos);

// Shows the dialog of the kind (save for even kinds, open for odd ones) and returns
// the chosen path, or the empty text when cancelled or for an unknown kind.
// indiceFiltro receives the number (from 1) of the filter the user picked; when the
// dialog cannot tell, of the filter the chosen path matches (1 when none, or when
// cancelled). A name typed in a save dialog without extension gets the extension
// of that filter ("datos" saved as CSV: "datos.csv"). The dialog itself never asks
// before it names an existing file: callers ask. Pending events run before return.
QString DialogoFichero(int tipo, int& indiceFiltro, QWidget* parent = nullptr);
// The same with the program texts given by number for its title and filter.
QString DialogoFichero(int tipo, int& indiceFiltro, const std::function<QString(int)>& textos,
                       QWidget* parent = nullptr);

}  // namespace quelvo::core
