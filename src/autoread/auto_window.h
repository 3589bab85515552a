#pragma once
// The automatic-reading window FrmAutomatico: the user picks a client, ticks
// meters (or single lines of 3x1 meters) in the tree and the energies to read,
// types the activation time and turns the mode on with the switch. The window
// then waits, showing a clock and a small animation, and at the activation time
// runs the automatic reading once (auto_run.h), logging every step on screen and
// in QuelvoNet.log; at the end of the run it turns itself off.
//
// The window only collects and shows: the tree is meter_tree.h, the check and
// the switch run_setup.h, the run auto_run.h. It reads the equipment records,
// never the main window's selected equipment. Closing it while the mode is on
// only asks for the stop; when off it hides, shows the main window and goes.
//
// The trace window (a double click on the date hint) is offered only in
// manufacturer mode: its frames carry the write key and the passwords.
#include "autoread/auto_run.h"
#include "autoread/meter_tree.h"
#include "autoread/run_setup.h"
#include "core/window_services.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quelvo::autoread {

struct ServiciosVentanaAutomatico {
    ServiciosAutomatico lectura;
    core::ServiciosVentana programa;  // texts, mode, main and trace windows
    // Keeps the attempts text (section CONFIG, key INTENTOS); false when the
    // settings file could not be written, with the system's reason in `motivo`.
    std::function<bool(const QString& intentos, QString* motivo)> guardarIntentos;
    QString ficheroIni;  // that settings file, named when it cannot be written

    static ServiciosVentanaAutomatico Programa();
};

class FrmAutomatico : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervaloEspera = 900;  // ms of T_1

    explicit FrmAutomatico(ServiciosVentanaAutomatico servicios = ServiciosVentanaAutomatico::Programa(),
                           QWidget* parent = nullptr);
    ~FrmAutomatico() override;

    // --- Handlers and methods ----------------------------------------------------
    void CmdPuestaenHora_Click();
    void CargarClientes();
    void Cargar_Tree();
    void PicBoton_Click();
    void T_1_Timer();
    void Label1_DblClick(int index);
    bool CONFIGURACIONCORRECTA();
    void ModoOff();
    void DesactivaFrames(bool estado);
    void mensa(const QString& texto);
    // Ticks node i of the tree as the user would.
    void MarcarNodo(int indice, bool marcado);

    // --- State -------------------------------------------------------------------
    const ArbolMedidores& Arbol() const { return arbol_; }
    const InterruptorAutomatico& Interruptor() const { return interruptor_; }
    LecturaAutomatica& Lectura() { return lectura_; }
    DatosSolicitados Datos() const;

    // --- Controls ----------------------------------------------------------------
    QToolButton* PicBoton = nullptr;
    QWidget* Picture2 = nullptr;
    QLineEdit* TxtFecha = nullptr;
    std::map<int, QLabel*> Label1;  // 1, 9, 13, 15
    QToolButton* CmdPuestaenHora = nullptr;
    QLineEdit* TxtIntentos = nullptr;
    QComboBox* CmbListadoClientes = nullptr;
    QTreeWidget* tvwContinent = nullptr;
    std::array<QCheckBox*, kMagnitudesAcumulados> chkAcumulados{};
    std::array<QCheckBox*, kMagnitudesCurva> chkCurvas{};
    std::array<QGroupBox*, 3> Frame2{};
    QLabel* lblNow = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblmensa = nullptr;
    QPlainTextEdit* txtLog = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QTimer T_1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void construir();
    void Idiomas();
    void AnchosLecturas();
    QString Texto(int n) const;  // program text n
    void IniciarAutomatizacion();
    void DibujarArbol();
    void SincronizarMarcas();
    void MostrarLecturas(const QVector<readings::FilaEnergias>& filas);
    void MostrarLog(const QString& texto);
    void PonerInterruptor(bool encendido);
    void MostrarFase(int fase);
    AvisosLectura Avisos();

    ServiciosVentanaAutomatico servicios_;
    ArbolMedidores arbol_;
    InterruptorAutomatico interruptor_;
    LecturaAutomatica lectura_;
    QVector<QTreeWidgetItem*> items_;
    bool dibujando_ = false;
};

}  // namespace quelvo::autoread
