#pragma once
// The program settings dialog: communication time-outs, pauses and attempts of
// the serial line, TCP/IP links and modem calls, DTR and RTS, the modem's dial
// wait, dialling mode and commands, the CSV separators and the IMEI lookup
// server. "Actualizar" checks every field, writes sections CONFIG and DNS of the
// settings file and puts the values into programa().Configuracion.
#include "core/settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvo::settings {

class VerificadorVersion;

inline constexpr int kNumCamposConfigPro = 17;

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

// Every failed check, in field order, as the field's error line text (L355 ...).
// Empty when the values can be written.
QStringList ValidarConfigPro(const ValoresConfigPro& v);

// The message of a failed check: "Error ", CR LF, then "  -", the text and CR LF
// for each fault.
QString MensajeFallosConfigPro(const QStringList& fallos);

// Writes the keys of sections CONFIG and DNS in their order and returns the
// settings record they make (texts cut or padded to their widths). Call only with
// values that passed ValidarConfigPro. `escrito` (when given) turns false when a
// key could not be written to the settings file.
core::ConfiguracionComunicaciones EscribirConfigPro(const ValoresConfigPro& v, bool* escrito = nullptr);

// The nine entries of a separator list: each character with a blank before and
// after it, " Tab" for the tab.
QStringList EntradasSeparadores();

class FrmConfigPro : public QDialog {
    Q_OBJECT
public:
    explicit FrmConfigPro(QWidget* parent = nullptr);
    ~FrmConfigPro() override;

    void Cargarvalores();
    void ValoresDefecto();
    // Checks, writes and closes; with faults shows one box and stays open. A
    // settings file that cannot be written is reported (L586 and its path); the
    // values are in force for this run all the same.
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
    VerificadorVersion* verificador_;
};

}  // namespace quelvo::settings
