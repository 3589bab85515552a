/*
 * Applies a connection kind's field rule to one window's controls. Every show or hide goes through
 * helpers that skip absent controls, and the port and IP boxes are also enabled or disabled along
 * with their visibility.
 */
#include "records/connection_fields.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

namespace quelvo::records {
namespace {

void Mostrar(QWidget* control, bool visible)
{
    if (control)
        control->setVisible(visible);
}

void MostrarCaja(QLineEdit* caja, bool visible)
{
    if (!caja)
        return;
    caja->setVisible(visible);
    caja->setEnabled(visible);
}

}  // namespace

void MostrarCamposConexion(const ControlesConexion& c, core::TipoConexion tipo)
{
    const CamposConexion campos = CamposDeConexion(tipo);
    // IMEI fields count only when the window gave an IMEI label; otherwise the IMEI kind shows
    // none of the fields.
    const bool imei = campos.imei && c.etiquetaImei;
    Mostrar(c.etiquetaPuerto, campos.puerto || imei);
    MostrarCaja(c.puerto, campos.puerto || imei);
    Mostrar(c.etiquetaIp, campos.ip);
    Mostrar(c.etiquetaImei, imei);
    // The IP box also carries the IMEI, so it shows for either case.
    MostrarCaja(c.ip, campos.ip || imei);
    Mostrar(c.etiquetaAjustes, campos.ajustes);
    Mostrar(c.ajustes, campos.ajustes);
    Mostrar(c.etiquetaTelefono, campos.telefono);
    Mostrar(c.telefono, campos.telefono);
    if (c.puerto) {
        // Room for a two-digit COM number and the box's frame.
        const int estrecho = c.puerto->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16;
        // Non-GSM kinds get QWIDGETSIZE_MAX, which undoes an earlier GSM narrowing.
        c.puerto->setMaximumWidth(campos.telefono ? estrecho : QWIDGETSIZE_MAX);
    }
}

}  // namespace quelvo::records
