#pragma once
// Import of equipment records, with their stored energies and load-curve samples,
// from another database file of the program's kind. Records that already exist
// (same description, address, model, client and installation name, text compared
// without regard to letter case in every alphabet, as the record search does) are
// skipped; the others get new ids and their stored rows follow them.
//
// The source file is opened read-only, through the user's links. Nothing at its
// name is told as a missing file (L650); what stands at its name or at the name
// of a journal of it (-journal, -wal, -shm) and is not a regular file (a pipe, a
// folder, a socket) is told with its name and why before SQLite opens anything,
// never waited on (core::EntradaNoUtilizable), and nothing is imported. The
// whole import is one transaction and each record is copied with its rows in a
// savepoint of its own: a failure stops the import, names the stage it was in
// and the record at fault, and leaves that record out, while the records copied
// before it are kept (a record that cannot be read names the reading of the
// records as its stage, not the record before it). A table or column missing
// from the source is no record's fault: the failure then names the stage alone,
// and its reason the source file after the table or column.
// When the final commit fails nothing is kept, and the import reports that
// failure; so it goes when SQLite, having read a damaged page of the source,
// refuses to commit. Whatever the failure, the
// import ends its transaction and detaches the source before it returns: the
// next store or import on the connection works.
#include "core/database.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quelvo::records {

class FrmFichas;

struct ResultadoImportacion {
    int importados = 0;       // records copied and kept
    bool duplicado = false;   // at least one record was skipped
    bool conFilas = false;    // the source held at least one record
    QString etapa;            // the stage text last set (named by a failure)
    // The source record the import stopped on, as "<description> (IdEquipo <id
    // in the source>)", the id alone for a record without a description; empty
    // when the failure was no record's (opening, reading, a table or column
    // missing, the final commit).
    QString fichaFallida;
    // Set when the import stopped on a failure: the database's number and text,
    // or the import's own reason.
    std::optional<core::ErrorBaseDatos> fallo;
};

// Copies the records of `fichero` into `destino`. `duplicado` is called with the
// description of each record skipped, before the import goes on.
ResultadoImportacion ImportarFichasDesde(const QString& fichero, QSqlDatabase destino,
                                         const std::function<void(const QString& descripcion)>& duplicado = {});

// A reason of the database's in which the source stands under the name it is
// attached under ("no such table: quelvo_origen.equipos"): the table and the
// file named instead ("no such table: equipos (<L667> /home/ana/old.db)"), the
// file alone where no table follows the name (as after a column missing from the
// source: "no such column: T4 (<L667> /home/ana/old.db)").
QString SinAlias(const QString& motivo, const QString& fichero);

// The text of the failure box: L570, a blank and the stage text last set; on a
// line of its own the database's reason (number and text) or the import's own,
// where the source file stands by its path, never by the name it is attached
// under; on the next, L665, a blank and the record the import stopped on, when
// there is one; last, L666, ": " and the count of records imported and kept.
QString TextoImportacionFallida(const ResultadoImportacion& r);

// The main window's import command: asks for the file (cancel does nothing),
// imports into the program's database with a box per duplicate, then the summary
// or the failure box, and reloads the main list showing its first row.
void ImportarFichas(FrmFichas* ventana);

}  // namespace quelvo::records
