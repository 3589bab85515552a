#pragma once
// The program settings dialog: communication time-outs, pauses and attempts of
// the serial line, TCP/IP links and modem calls, DTR and RTS, the modem's dial
// wait, dialling mode and commands, the CSV separators and the IMEI lookup
// server. "Actualizar" checks every field, writes sections CONFIG and DNS of the
// settings file and puts the values in force through its services.
#include "core/settings.h"
#include "core/window_services.h"
#include "settings/update_check.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvo::settings {

inline constexpr int kNumCamposConfigPro = 17;
// Fields of Txt with rules of their own.
inline constexpr int kCampoConfig1 = 10;  // MODEMCONFIG1: empty only with MODEMCONFIG2 empty
inline constexpr int kCampoConfig2 = 11;  // MODEMCONFIG2
inline constexpr int kCampoDnsDir = 15;   // DIR of section DNS
inline constexpr int kCampoDnsPuerto = 16;  // PORT of section DNS

// The dialog's values as typed.
struct ValoresConfigPro {
    std::array<QString, kNumCamposConfigPro> Txt;  // Txt(0)..Txt(16)
    bool DTR = true;
    bool RTS = false;
    int Marcacion = 0;                  // 0 tone, 1 pulse, 2 none
    std::array<int, 4> Csv{1, 0, 3, 4};  // separator indexes 0..8
};

// The values of the "Valores por defecto" button.
ValoresConfigPro ValoresPorDefectoConfigPro();

// The values shown for a settings record.
ValoresConfigPro ValoresDeConfiguracion(const core::ConfiguracionComunicaciones& c);

// Every failed check, in field order, as the field's error line text (L355 ...,
// from the program texts given by number). Empty when the values can be written.
QStringList ValidarConfigPro(const ValoresConfigPro& v, const std::function<QString(int)>& textos);

// The message of a failed check: "Error ", CR LF, then "  -", the text and CR LF
// for each fault.
QString MensajeFallosConfigPro(const QStringList& fallos);

// Writes the keys of sections CONFIG and DNS of the settings file in their order;
// false when a key could not be written, and then `motivo` (when given) receives
// the system's words for the first failure. Call only with values that passed
// ValidarConfigPro.
bool EscribirConfigPro(const ValoresConfigPro& v, const QString& ficheroIni, QString* motivo = nullptr);

// The settings record the values make (texts cut or padded to their widths).
core::ConfiguracionComunicaciones ConfiguracionDeValores(const ValoresConfigPro& v);

// True when the serial line's settings (answer time-out, pause, attempts, DTR,
// RTS) differ.
bool CambiaLineaSerie(const core::ConfiguracionComunicaciones& antes, const core::ConfiguracionComunicaciones& despues);

// The nine entries of a separator list: each character with a blank before and
// after it, " Tab" for the tab.
QStringList EntradasSeparadores();

// What the dialog needs of the program.
struct ServiciosConfigPro {
    core::ConfiguracionComunicaciones configuracion;  // the settings in force, shown at opening
    // Puts the accepted settings in force for the next exchanges.
    std::function<void(const core::ConfiguracionComunicaciones&)> aplicar;
    // Closes the serial port once the serial line's settings have changed, so the
    // next exchange opens it afresh with them.
    std::function<void()> cerrarPuertoSerie;
    QString ficheroIni;                  // the settings file "Actualizar" writes
    core::ServiciosVentana programa;     // texts, and the title of boxes that name one
    DestinoVersion destinoVersion;       // where the update check asks

    // The program's settings, file, texts, title and update server.
    static ServiciosConfigPro Programa();
};

class FrmConfigPro : public QDialog {
    Q_OBJECT
public:
    // The dialog over the program's own settings.
    explicit FrmConfigPro(QWidget* parent = nullptr);
    explicit FrmConfigPro(ServiciosConfigPro servicios, QWidget* parent = nullptr);
    ~FrmConfigPro() override;

    void Cargarvalores();
    void ValoresDefecto();
    // Checks, writes and closes; with faults shows one box and stays open. A
    // settings file that cannot be written is reported (L586, its path and the
    // system's reason); the
    // values are in force for this run all the same. A change of the serial line's
    // settings closes the serial port.
    void Actualizar();
    void Salir();
    void Idiomas();
    void VerificarUltimaVersion();

    ValoresConfigPro Valores() const;
    void MostrarValores(const ValoresConfigPro& v);

    std::array<QLineEdit*, kNumCamposConfigPro> Txt{};
    QCheckBox* ChkDTR;
    QCheckBox* ChkRTS;
    std::array<QRadioButton*, 3> OpMarcaModem{};
    QString TagMarcaModem;  // the Tag of OpMarcaModem(0): the dialling mode chosen
    std::array<QComboBox*, 4> CboCsv{};
    std::array<QPushButton*, 4> CmdFichaEquipo{};
    std::array<QGroupBox*, 9> Frame1{};
    std::array<QLabel*, 29> LblC{};

private:
    void crearControles();
    void disponerControles();
    void disponerVentana();
    void conectarBotones();
    QString texto(int n) const;

    ServiciosConfigPro servicios_;
    VerificadorVersion* verificador_;
};

}  // namespace quelvo::settings
