#pragma once
// The factory window's daylight-saving panel (Frame1(3)): the meter's 25-year
// table of change dates as a list of 35-character rows
// "dd/mm/yyyy hh:mm - dd/mm/yyyy hh:mm", edited by hand (the same checks as the
// configuration window's dialog), filled with the last Sundays of March and
// October, cleared without a question; the write plan's checks make its rows
// into the frames sent to the meter.
#include "config/dst_dates.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace quelvo::factory {

class PanelCambiosFabrica : public QObject {
    Q_OBJECT
public:
    // Boxes of TxtHora2, by role.
    enum Caja : int {
        kDiaVerano = 0, kMesVerano, kAnio, kHoraVerano, kMinutoVerano,
        kDiaInvierno, kMesInvierno, kAnioInvierno, kHoraInvierno, kMinutoInvierno,
    };
    // Buttons of CmdFechasCambio, by action.
    enum Boton : int { kAnadir = 0, kVaciar, kAutomatico, kCargar, kGrabar };

    PanelCambiosFabrica(std::function<QString(int)> textos, QString titulo, QWidget* padre);

    QGroupBox* Marco = nullptr;            // Frame1(3)
    QLabel* LblVerano = nullptr;           // LblC(6)
    QLabel* LblInvierno = nullptr;         // LblC(3)
    QListWidget* LstCambiosFecha = nullptr;
    std::array<QLineEdit*, 10> TxtHora2{};
    std::array<QPushButton*, 5> CmdFechasCambio{};
    QPushButton* CmdTonto1 = nullptr;      // a disabled bar without caption

    // The file buttons' action (the window's): kCargar or kGrabar.
    std::function<void(int boton)> fichero;

    void Idiomas();
    QStringList Filas() const;
    void PonerFilas(const QStringList& filas);

    // Handlers, callable as the controls call them.
    void CmdFechasCambio_Click(int indice);
    void LstCambiosFechaAnadirReg();
    void LstCambiosFechaAutomatico();
    void LstCambiosFecha_Click();   // the selected row into the ten boxes
    void BorrarFila();              // Delete key on the list

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void error(const QString& texto);
    std::function<QString(int)> textos_;
    QString titulo_;
    QWidget* padre_;
    QWidget* cabeceras_ = nullptr;  // the headings and captions over the list's columns
};

}  // namespace quelvo::factory
