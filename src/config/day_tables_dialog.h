#pragma once
// The modal editor of the eight tariff day tables and the holiday calendar. An
// opener empties it (ResetList), fills it from the shared tables (Rellenar) and
// shows it with exec(); an accept writes the shared tables back, a cancel or the
// close box leaves them as they were. Hidden, never destroyed, between openings.
#include "config/day_tables.h"
#include "core/tariff_tables.h"
#include "core/window_services.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvo::config {

class FrmTablasDias : public QDialog {
    Q_OBJECT
public:
    // The tables it fills from and hands back to (the program's shared ones at the
    // edge, a test's own elsewhere); `programa`: texts and the boxes' title.
    FrmTablasDias(core::TablasDia& tablas, core::Festivos& festivos, core::ServiciosVentana programa,
                  QWidget* owner = nullptr);

    // Called after an accept with the weekday summer and winter tables, so the
    // factory window's two-table lists follow them (the factory window sets it).
    std::function<void(const QStringList& verano, const QStringList& invierno)> CopiarTablasFabrica;

    // Controls, by the names the rest of the program knows.
    std::array<QGroupBox*, 5> Frame1{};
    std::array<QListWidget*, core::kNumTablasDia> LstTou{};
    std::array<QLineEdit*, core::kNumTablasDia> TxtHora{};
    std::array<QLineEdit*, core::kNumTablasDia> TxtTarifa{};
    std::array<QPushButton*, core::kNumTablasDia> CmdDiscriminaHorariaModifReg{};
    std::array<QLabel*, 13> LblC{};
    QListWidget* LstTouI = nullptr;
    QLineEdit* TxtFecha = nullptr;
    QPushButton* CmdFestivos = nullptr;
    // 0 load, 1 save, 2 cancel, 3 accept, 4 clear, 5 copy the weekday tables.
    std::array<QPushButton*, 6> Cmd{};

    void ResetList();
    void Rellenar();
    void Idioma();
    void ActualizarTablas();
    void LeerFicheroTablas();
    void GrabarFicheroTablas();
    void IgualarTablasLV();

    // The lists as they stand, and filling them.
    ContenidoTablas Contenido() const;
    void MostrarContenido(const ContenidoTablas& contenido);

    // Handlers, callable as the controls call them.
    void AnadirPeriodoTabla(int t);     // CmdDiscriminaHorariaModifReg(t)
    void SeleccionPeriodo(int t);       // click on LstTou(t)
    void BorrarPeriodo(int t);          // Delete key on LstTou(t)
    void AnadirFestivoLista();          // CmdFestivos
    void SeleccionFestivo();            // click on LstTouI
    void BorrarFestivo();               // Delete key on LstTouI

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void error(const QString& texto);
    QString texto(int n) const { return programa_.textos(n); }
    QString preguntaBorrar(const QString& fila) const;

    core::TablasDia& tablas_;
    core::Festivos& festivos_;
    core::ServiciosVentana programa_;
};

}  // namespace quelvo::config
