#pragma once
// Key filter of the input fields: each field lets through only the characters of
// its kind, and Enter moves the focus to the next field.
#include <QObject>

class QWidget;

class QLineEdit;

namespace quelvo::core {

// Kinds of input field and the printable characters they take.
enum TipoFiltro : int {
    kFiltroTodo = 0,        // every character (descriptions)
    kFiltroDigitos = 1,     // "0123456789"
    kFiltroDigitosPunto = 2,  // "0123456789." (IP addresses)
    kFiltroFechaHora = 6,   // "0123456789/: "
    kFiltroConSigno = 8,    // "-0123456789"
    kFiltroFecha = 10,      // "0123456789/"
    kFiltroHora = 11,       // "0123456789: "
    kFiltroFestivo = 12,    // "0123456789/*"
};

// The characters a kind lets through; empty for kind 0 (everything passes) and
// for unknown kinds (no printable character passes).
QString CaracteresFiltro(int tipo);

// The key code after filtering, without side effects: a printable code (32 or
// more) not among the kind's characters becomes 0, Enter (13) becomes 0, any other
// code below 32 (Backspace among them) passes.
int FiltrarTecla(int codigo, int tipo);

// FiltrarTecla on the code in place; on Enter also sends a Tab key press to the
// widget that has the focus, so the focus moves to the next control. Returns the
// resulting code.
int FiltroTeclas(int& codigo, int tipo);

// Installs the filter on an input field: typed characters go through
// FiltroTeclas of the kind before the field sees them. The filter object is a
// child of the field. Returns it (its kind can be changed with setTipo).
class FiltroTeclasCampo : public QObject {
    Q_OBJECT
public:
    FiltroTeclasCampo(QWidget* campo, int tipo);
    void setTipo(int tipo) { tipo_ = tipo; }
    int tipo() const { return tipo_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    int tipo_;
};

FiltroTeclasCampo* AplicarFiltroTeclas(QWidget* campo, int tipo);

// Length limits of input boxes hold for typing only: a value put into a box from a
// record or a command line is shown whole (a Qt line edit would cut it to its
// maximum length, and a save would then store the cut text).
void FijarLimiteTecleo(QLineEdit* caja, int limite);
// Puts the text whole into the box, keeping its typing limit for shorter texts.
void PonerTextoEntero(QLineEdit* caja, const QString& texto);

}  // namespace quelvo::core
