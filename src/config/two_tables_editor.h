#pragma once
// The two-table editor of the configuration window (frame Frame2(0)): it works
// the window's lists LstTou(0..1), boxes TxtHora and TxtTarifa, add buttons
// CmdFichaEquipoTabla and file buttons CmdFichaEquipoTablaFichero (0 load, 1
// save); the rules and the file are two_tables.h's. The window programs the lists
// it gives (Tablas) with buttons 6 and 5.
#include "config/two_tables.h"
#include "core/window_services.h"

#include <QObject>
#include <QString>

#include <array>

class QListWidget;
class QLineEdit;
class QPushButton;

namespace quelvo::config {

class EditorDosTablas : public QObject {
    Q_OBJECT
public:
    struct Controles {
        std::array<QListWidget*, kNumDosTablas> LstTou{};
        std::array<QLineEdit*, kNumDosTablas> TxtHora{};
        std::array<QLineEdit*, kNumDosTablas> TxtTarifa{};
        std::array<QPushButton*, kNumDosTablas> CmdFichaEquipoTabla{};
        std::array<QPushButton*, kNumDosTablas> CmdFichaEquipoTablaFichero{};
    };

    // Connects the controls (and enables the editor's own buttons); `padre` owns
    // the boxes, which carry the texts and title of `programa`.
    EditorDosTablas(const Controles& controles, core::ServiciosVentana programa, QWidget* padre);

    void CmdFichaEquipoTabla_Click(int i);         // add or replace the typed entry
    void LstTou_Click(int i);                      // the selected entry into the boxes
    void LstTou_KeyDown(int i);                    // Delete: remove the selected entry
    void CmdFichaEquipoTablaFichero_Click(int i);  // 0 load, 1 save

    DosTablas Tablas() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void error(int n);
    void leer();
    void grabar();
    QString texto(int n) const { return programa_.textos(n); }

    Controles c_;
    core::ServiciosVentana programa_;
    QWidget* padre_;
};

}  // namespace quelvo::config
