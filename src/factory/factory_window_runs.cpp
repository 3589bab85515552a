// The factory window's runs: the model check, the read plan and the write plan
// through the shared runner, and what each answer shows.
#include "factory/factory_window.h"

#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/meter_kinds.h"
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace quelvo::factory {

namespace {

constexpr int kTextoLeyendoModelo = 434;
constexpr int kIdModelo = 1;

}  // namespace

bool FrmFabrica::LecturaModelo()
{
    IndiceModeloLeido = 0;
    return Enviando({comms::FilaLectura(core::kRegistroModelo, 1, kIdModelo, texto(kTextoLeyendoModelo))});
}

void FrmFabrica::ResetValoresAntesDeLeer()
{
    tablasPanel_->VaciarListas();
    cambiosPanel_->PonerFilas({});
    displayPanel_->PonerProgramadas({});
    LstTipoCurva->setCurrentIndex(0);
    TxtFechaEquipo->clear();
    ponerColorFecha(kColorFechaNormal);
    TxtFirmware->clear();
    TxtFechaclear->clear();
    TxtSerialNumber->clear();
}

void FrmFabrica::LeerDatosEquipo() {}

void FrmFabrica::Programar() {}

bool FrmFabrica::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    if (IdRespuesta == kIdModelo && datos.size() >= 2)
        IndiceModeloLeido = core::IndiceDeCodigoModelo((static_cast<quint8>(datos[0]) << 8) | static_cast<quint8>(datos[1]));
    return true;
}

void FrmFabrica::mostrarLectura(const ResultadoLectura& r)
{
    IndiceModeloLeido = r.IndiceModeloLeido;
    AnoBaseCambios = r.AnoBaseCambios;
    LstTipoCurva->setCurrentIndex(r.LstTipoCurva);
    TxtFechaEquipo->setText(r.TxtFechaEquipo);
    ponerColorFecha(r.ColorFechaEquipo);
    TxtFechaclear->setText(r.TxtFechaclear);
    TxtFirmware->setText(r.TxtFirmware);
    core::PonerTextoEntero(TxtSerialNumber, r.TxtSerialNumber);
    LblEstacion->setText(r.LblEstacion);
    LblDiaSemana->setText(r.LblDiaSemana);
}

}  // namespace quelvo::factory
