#pragma once
// The factory window's two tariff-table panels, side by side in its right area:
// the summaries of the eight shared day tables with the button that opens the
// day-table editor (Frame1(7)), and the small editor of two period lists that
// the factory settings file keeps (Frame1(4)). A period typed into the two-table
// panel changes only its own list, never the shared tables.
#include "core/tariff_tables.h"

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

class PanelTablasFabrica : public QObject {
    Q_OBJECT
public:
    // The shared day tables it summarises; texts by number; the title of its boxes.
    PanelTablasFabrica(const core::TablasDia& tablas, std::function<QString(int)> textos, QString titulo,
                       QWidget* padre);

    // Frame1(7): summaries and the editor button.
    QGroupBox* Resumen = nullptr;
    std::array<QLabel*, core::kNumTablasDia> LblC1{};
    std::array<QLabel*, core::kNumTablasDia> LblTablas{};
    QPushButton* CmdTonto3 = nullptr;

    // Frame1(4): the two period lists.
    QGroupBox* DosTablas = nullptr;
    std::array<QLabel*, 2> LblCabecera{};  // LblC(2), LblC(12)
    std::array<QListWidget*, 2> LstTou{};
    std::array<QLineEdit*, 2> TxtHora{};
    std::array<QLineEdit*, 2> TxtTarifa{};
    std::array<QPushButton*, 2> CmdDiscriminaHorariaModifReg{};
    std::array<QPushButton*, 2> CmdDiscriminaHorariaLeeGraba{};  // 0 load, 1 save
    QPushButton* CmdTonto2 = nullptr;

    // The editor button's and the file buttons' actions (the window's).
    std::function<void()> abrirEditor;
    std::function<void(int indice)> fichero;

    void Idiomas();
    // The eight summaries of the shared tables.
    void Presenta_Tablas();
    // The summaries marked as emptied (the caption "¿ ?", no tooltip).
    void MarcarTablasBorradas();

    // The two lists, and filling them (each keeps ascending order).
    std::array<QStringList, 2> Listas() const;
    void PonerListas(const QStringList& lista0, const QStringList& lista1);
    void VaciarListas();

    // Handlers, callable as the controls call them.
    void CmdDiscriminaHorariaModifReg_Click(int k);  // add or replace a period
    void LstTou_Click(int k);                        // the selected period into the boxes
    void BorrarPeriodo(int k);                       // Delete key on LstTou(k)

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void error(const QString& texto);
    const core::TablasDia& tablas_;
    std::function<QString(int)> textos_;
    QString titulo_;
    QWidget* padre_;
};

}  // namespace quelvo::factory
