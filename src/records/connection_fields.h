#pragma once
// Which fields of a record a connection kind uses, and how a window that shows
// or edits a record (main window, record editor, command-line dialog) shows them:
// one rule for the three windows.
#include "core/meter_kinds.h"

class QLineEdit;
class QWidget;

namespace quelvo::records {

struct CamposConexion {
    bool puerto = false;    // the port box and its label
    bool ip = false;        // the IP box and its label
    bool ajustes = false;   // the serial settings list and its label
    bool telefono = false;  // the phone box and its label
    // The IMEI lookup kind: the port, and the IMEI kept in the IP box under a
    // label of its own. Only a window that can edit such a record shows them;
    // elsewhere the kind shows none of the fields above.
    bool imei = false;
};

// The fields of a kind. Kinds: none (nothing), serial (COM port, serial settings),
// TCP/IP and gateway (TCP port, IP address), GSM (COM port, serial settings,
// phone number), IMEI lookup (see CamposConexion::imei).
constexpr CamposConexion CamposDeConexion(core::TipoConexion tipo)
{
    using core::TipoConexion;
    CamposConexion c;
    c.puerto = tipo != TipoConexion::Ninguna && tipo != TipoConexion::Imei;
    c.ip = tipo == TipoConexion::Tcp || tipo == TipoConexion::Pasarela;
    c.ajustes = core::ConexionSerie(tipo);
    c.telefono = tipo == TipoConexion::Modem;
    c.imei = tipo == TipoConexion::Imei;
    return c;
}

// The highest port of a kind: a COM number up to 16 for the kinds over the serial
// port, a TCP port up to 65535 for those over the network; 0 for none.
constexpr int PuertoMaximo(core::TipoConexion tipo)
{
    if (core::ConexionSerie(tipo))
        return 16;
    if (core::ConexionPorRed(tipo))
        return 65535;
    return 0;
}

// The controls of a window that carry the connection fields. The IMEI label is
// given only by a window that edits IMEI records.
struct ControlesConexion {
    QWidget* etiquetaPuerto = nullptr;
    QLineEdit* puerto = nullptr;
    QWidget* etiquetaIp = nullptr;
    QLineEdit* ip = nullptr;
    QWidget* etiquetaImei = nullptr;
    QWidget* etiquetaAjustes = nullptr;
    QWidget* ajustes = nullptr;
    QWidget* etiquetaTelefono = nullptr;
    QWidget* telefono = nullptr;
};

// The connection controls of a record window, named as every record window
// names them: port Label1(5), IP Label1(4), settings Label1(6), phone Label1(7).
// No IMEI label: a window that has one adds it.
template <typename Ventana>
ControlesConexion ControlesDe(Ventana& v)
{
    ControlesConexion c;
    c.etiquetaPuerto = v.Label1[5];
    c.puerto = v.TxtFichaEquipoPuerto;
    c.etiquetaIp = v.Label1[4];
    c.ip = v.TxtFichaEquipoIp;
    c.etiquetaAjustes = v.Label1[6];
    c.ajustes = v.CboSetting;
    c.etiquetaTelefono = v.Label1[7];
    c.telefono = v.TxtTELGSM;
    return c;
}

// Shows the fields of `tipo` and hides the others; a port or IP box is enabled
// exactly when shown. With an IMEI label, the IMEI kind shows the port and the IP
// box under that label. The GSM kind shares the port's row with the phone, so
// the port box narrows to a COM number; every other kind gives it its full width.
void MostrarCamposConexion(const ControlesConexion& controles, core::TipoConexion tipo);

}  // namespace quelvo::records
