#pragma once
// The modem dialog: sets up the GSM data call for the selected equipment
// ("Realizar conexión": reset, set-up strings, dial) and ends it ("Finalizar
// conexión": escape and hang-up). The call stays up when the dialog closes;
// every request then goes over it until it is hung up here.
#include <QDialog>
#include <QString>

#include <functional>
#include <map>

class QLabel;
class QPushButton;

namespace quelvo::comms {

class EnlaceModem;
struct AjustesModem;
struct EstadoModem;

// What the dialog reads of the selected equipment each time a sequence starts.
struct EquipoGSM {
    int puerto = 0;      // COM port number
    QString config;      // serial settings text, e.g. "9600,N,8,1"
    QString telefono;    // phone number as typed
};

class FrmGSM : public QDialog {
    Q_OBJECT
public:
    // `enlace` is the serial link of the call (the program passes
    // EnlaceModemSerie()); `equipo` gives the selected equipment;
    // `mostrarLblModem` shows or hides the main window's "modem connected" label.
    // The modem settings and the call state are the program's.
    FrmGSM(EnlaceModem& enlace, std::function<EquipoGSM()> equipo, std::function<void(bool)> mostrarLblModem,
           QWidget* parent = nullptr);

    void CmdFichaEquipo_Click(int index);
    void mensa(const QString& texto, int pausa);
    void BotonesOnOff(bool h);
    void CerrarVentana();
    void ModemConectar();
    void ModemDesconectar();
    bool Ocupado() const { return ocupado_; }

    std::map<int, QPushButton*> CmdFichaEquipo;  // 0 connect, 1 hang up, 2 cancel, 99 close
    QLabel* lblMensa = nullptr;

public slots:
    void reject() override;  // Esc and the close box: CerrarVentana

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Idiomas();
    void Inicio();
    std::function<EquipoGSM()> equipo_;
    std::function<void(bool)> mostrarLblModem_;
    EnlaceModem& enlace_;
    std::function<AjustesModem()> ajustes_;
    bool& conectado_;  // the call state: a data call is up
    bool& cancelar_;   // the user's Cancel
    bool ocupado_ = false;
};

}  // namespace quelvo::comms
