#pragma once
// The modal dialog of the daylight-saving change dates: it edits a copy of the
// meter's 25-year table, fills it with the last Sundays of March and October,
// loads and saves it, and on send builds the frames for the meter. The opener
// copies its rows in (CargarFechas), empties Tag, shows it with exec() and
// programs Tramas only when Tag reads "1".
#include "config/dst_dates.h"
#include "core/window_services.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvo::config {

class FrmCambioFechas : public QDialog {
    Q_OBJECT
public:
    // `programa`: texts and the boxes' title.
    explicit FrmCambioFechas(core::ServiciosVentana programa, QWidget* owner = nullptr);

    // Boxes of TxtHora, by role.
    enum Caja : int {
        kDiaVerano = 0, kMesVerano, kAnio, kHoraVerano, kMinutoVerano,
        kDiaInvierno, kMesInvierno, kAnioInvierno, kHoraInvierno, kMinutoInvierno,
    };
    // Buttons of CmdFichaEquipoTablaFichero, by action.
    enum Boton : int {
        kAutomatico = 0, kGrabar, kBorrarTodo, kLeer, kEnviar, kAnadir, kCancelar,
    };

    QListWidget* LstCambiosFecha = nullptr;
    std::array<QLineEdit*, 10> TxtHora{};
    std::array<QPushButton*, 7> CmdFichaEquipoTablaFichero{};
    std::array<QLabel*, 5> LblC{};

    // "1" once a send built the frames; the opener empties it before showing.
    QString Tag;
    // The frames of the last successful send.
    TramasFechasCambio Tramas;

    // Replaces the list by the configuration window's 38-character rows.
    void CargarFechas(const QStringList& filasConfig);
    void Idiomas();
    void TablaCambiosClear();
    void TablaCambiosAutomatico();
    void LstCambiosFechaAnadirReg();
    void LstCambiosFechaEnviar();
    void LeerGrabarFicheroCambios(int tipoDialogo);
    void SeleccionFila();   // click on a row: the row into every box
    void BorrarFila();      // Delete key on the list

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void error(const QString& texto);
    QString texto(int n) const { return programa_.textos(n); }
    void seleccionar(int fila);
    void leerFichero();
    void grabarFichero();

    core::ServiciosVentana programa_;
};

// The opener's side of the hand-shake: the opener hides itself, the dialog takes
// the opener's rows, its Tag is emptied and it is shown modally; afterwards the
// opener shows itself again and, only when the dialog built the frames, programs
// them.
struct EnlaceCambiosHorarios {
    std::function<QStringList()> filas;  // the opener's list of 38-character rows
    std::function<void()> ocultar;
    std::function<void()> mostrar;
    std::function<void(const TramasFechasCambio& tramas)> programar;
};
void VisualizarPantallaFechasCambio(FrmCambioFechas& dialogo, const EnlaceCambiosHorarios& enlace);

// The automatic fill's prompt (program texts 85 and 84 of `textos` with the
// limits "( 2000- 2049 )"): the start year typed, or nullopt when it was
// cancelled or left empty.
std::optional<int> PedirAnioAutomatico(const std::function<QString(int)>& textos, QWidget* padre);

}  // namespace quelvo::config
