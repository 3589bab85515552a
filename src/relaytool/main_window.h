#pragma once
// FrmPrincipal: the relay tool's only window. It holds the connection of the one
// meter (address, connection kind, port, IP), the relay choices, the Send button,
// the status line, the log box with its three picture buttons, and the link that
// a request run uses.
#include "relaytool/command_line.h"
#include "relaytool/relay_link.h"
#include "relaytool/tool_state.h"
#include "relaytool/relay_plan.h"

#include <QLabel>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelvo::relaytool {

// A borderless picture that acts as a button: pressed, it moves one pixel right
// and down from its kept place; released over itself, it is clicked.
class BotonImagen : public QLabel {
    Q_OBJECT
public:
    explicit BotonImagen(QWidget* parent = nullptr);
    // The place it returns to after a press.
    void Colocar(const QPoint& posicion);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint posicion_;
};

class FrmPrincipal : public QWidget {
    Q_OBJECT
public:
    // Loading the window reads the settings file into its fields.
    explicit FrmPrincipal(Globales& globales, QWidget* parent = nullptr);
    ~FrmPrincipal() override;

    // Controls (indexed arrays keep their design indexes).
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QLabel*, 6> Label1{};  // 2..5 used
    QLineEdit* TxtFichaEquipoDireccion = nullptr;
    QLineEdit* TxtFichaEquipoPuerto = nullptr;
    QComboBox* CboFichaEquipoConexion = nullptr;
    QLineEdit* TxtFichaEquipoIp = nullptr;
    std::array<QCheckBox*, 4> ChkRele{};       // 1..3
    std::array<QComboBox*, 4> CboReleOnOff{};  // 1..3
    QLabel* LblMensa = nullptr;
    QPushButton* CmdEnviar = nullptr;
    QPlainTextEdit* TxtLog = nullptr;
    std::array<BotonImagen*, 3> PicLoadFile{};
    std::array<int, 3> PosicionIzquierda{};
    std::array<int, 3> PosicionArriba{};

    EnlaceRele& Enlace() { return enlace_; }

    // Settings file. Its values go into the fields; what stands at its name and
    // cannot be read as a settings file (platform::iniFileFault) leaves the
    // defaults there, FalloAjustes() says why, and nothing is saved over it.
    void CargarDeaultIni();
    const QString& FalloAjustes() const { return falloAjustes_; }
    // Saves the connection fields; a failure is told (a box after a start by hand,
    // a log entry and a failed run after an unattended start). False when it failed.
    bool GrabarConfig();

    // Writes the command line's accepted values into the fields.
    void AplicarComandos(const CamposComando& campos);

    // One request run (check, open, relay plan, log, close); ends an unattended
    // start through FinalizarPeticion.
    void IniciarPeticion();
    // End of an unattended run: the pause, then unloading unless told to stay.
    void FinalizarPeticion();

    QString VerificarDatos();
    bool AperturaPuerto(QString& t);
    // Sends the relay plan; true when every row was answered and accepted.
    bool Solicitando();
    bool presenta_Datos(const QString& i, const QByteArray& t);

    void Mensa(const QString& a);
    void OnEstado(bool estado);
    // Appends an entry to the log box and to the log file. An entry the file did
    // not take is told: after an unattended start on standard error (the failure
    // once, then each such entry) with a failed run, after a start by hand in a
    // box at the end of the run.
    void EscribirLog(const QString& texto, int intento = 0);
    void CargarFicheroLog();
    void BorraFicheroLog();
    // Click of Send: a run that never ends the program.
    void CmdEnviar_Click();

    // Unloads the window: saves the connection settings once and hides it; a run
    // in progress is stopped first. The program ends once nothing runs any more.
    void Descargar();

    int PuertoPeticion = 0;
    QString IpPeticion;
    QString TextoRespuesta;

signals:
    // The program has to end now.
    void terminar();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class Ocupado;
    void ReglaConexion();
    void ReglaRele(int n);
    void ColocarBotones();
    void PausaAutomatica(int ms);
    void SalirSiLibre();
    void FalloLog(const QString& texto, const QString& razon);
    void AvisarFalloLog();
    void AvisarFalloFichero(const QString& aviso, const QString& fichero, const QString& razon);

    Globales& g_;
    EnlaceRele enlace_;
    int profundidad_ = 0;  // runs and end-of-run pauses in progress
    bool descargada_ = false;
    bool terminada_ = false;
    QString falloAjustes_;        // why the settings file could not be read; empty when it could
    bool falloLogDicho_ = false;  // unattended: the log failure is on standard error
    QString falloLog_;            // by hand: why an entry of this run missed the file
};

}  // namespace quelvo::relaytool
