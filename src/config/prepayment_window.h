#pragma once
// The prepayment dialog FrmPepago of the 3x1 meter: for each line the balance
// and the history of its last five credit increments as the configuration
// window last read them, and a box and button that program a credit increment.
//
// The dialog holds no link of its own: the configuration window (hidden while
// the dialog is up) hands it the values read and runs the programming. Closing
// hands the balances shown back to the configuration window. While an increment
// is being programmed the user's close (Escape, close box) does nothing: the
// write, the read-back and the result box go on to their end. The program's own
// close at its end stops that run first, then closes.
#include "comms/window_operation.h"
#include "core/window_services.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo::config {

inline constexpr int kLineasPepago = 3;

// What the dialog needs of the program and of the configuration window.
struct EnlacePepago {
    core::ServiciosVentana programa;  // texts and the boxes' title
    // PasarReg: the cell (line 0..2, kind 0 balance / 1 history text) last read.
    std::function<QString(int linea, int tipo)> PasarReg;
    // ProgramarPrepagos: writes the increment and reads everything again; true
    // when both went through.
    std::function<bool(int linea, qint32 incremento)> ProgramarPrepagos;
    // Stops the programming in progress after its current row.
    std::function<void()> detener;
    // The dialog has closed: the configuration window shows itself again and takes
    // the three balances as shown.
    std::function<void(const std::array<QString, kLineasPepago>& saldos)> alCerrar;
    QString titulo;                                  // caption (before two blanks)
    std::array<QString, kLineasPepago> nombres;      // line names
};

class FrmPepago : public QWidget {
    Q_OBJECT
public:
    explicit FrmPepago(EnlacePepago enlace, QWidget* owner = nullptr);

    std::array<QLabel*, 2 * kLineasPepago> LblC{};  // 0..2 line names, 3..5 the increment captions
    std::array<QLabel*, kLineasPepago> LblReg{};
    std::array<QLabel*, kLineasPepago> LblEnergiaActualPrepago{};
    std::array<QLineEdit*, kLineasPepago> Txt{};
    std::array<QPushButton*, kLineasPepago> CmdFichaEquipo{};
    QLabel* LblInfo = nullptr;
    QPushButton* Command1 = nullptr;

    // Load: texts, then the values.
    void Inicio();
    void presentaRegistros();
    void BotonesOnOff(bool activar);
    // Programs the increment typed for a line: a text that is not a whole number
    // within range is refused with its text and nothing is sent.
    void CmdFichaEquipo_Click(int index);
    // The user's close: nothing while an increment is being programmed.
    void cerrar();

    // An increment is being programmed.
    bool Ocupado() const { return operacion_.EnCurso(); }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void Idioma();
    QString texto(int n) const { return enlace_.programa.textos(n); }

    EnlacePepago enlace_;
    comms::OperacionVentana operacion_;  // the increment in progress; a close waits for it
    bool cerrada_ = false;
};

}  // namespace quelvo::config
