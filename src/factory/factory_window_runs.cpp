// The factory window's runs: the model check, the read plan and the write plan
// through the shared runner, and what each answer shows.
#include "factory/factory_window.h"

#include "core/key_filter.h"
#include "core/program_state.h"
#include "factory/answer_decoder.h"
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "factory/read_plan.h"
#include "factory/write_plan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace quelvo::factory {

bool FrmFabrica::LecturaModelo()
{
    IndiceModeloLeido = 0;
    lectura_ = leerCampos();
    lectura_.IndiceModeloLeido = 0;
    listas_ = Listas();
    return Enviando(TablaModelo(enlace_.programa.textos));
}

void FrmFabrica::ResetValoresAntesDeLeer()
{
    lectura_ = leerCampos();
    listas_ = Listas();
    factory::ResetValoresAntesDeLeer(lectura_, listas_);
    mostrarDecodificado();
}

void FrmFabrica::LeerDatosEquipo()
{
    const SeleccionLectura seleccion = Lecturas();
    if (!AlgunGrupo(seleccion)) {
        caja(texto(kTextoNadaQueLeer));
        return;
    }
    ResetValoresAntesDeLeer();
    if (Marcado(seleccion, GrupoLectura::Tablas)) {
        core::BorrarTablasTarifas(true, *enlace_.tablas, *enlace_.festivos);
        tablasPanel_->MarcarTablasBorradas();
    }
    const int modelo = std::max(0, CboFichaEquipoModelos->currentIndex());
    Enviando(PlanLecturaFabrica(seleccion, modelo, enlace_.programa.textos));
    tablasPanel_->Presenta_Tablas();
    if (ejecutor_->Fin() == comms::FinEnvio::Cancelado && !operacion_.CierrePedido())
        caja(texto(kTextoParado));
}

void FrmFabrica::Programar()
{
    ValoresProgramacion v;
    v.indiceModelo = std::max(0, CboFichaEquipoModelos->currentIndex());
    v.marcas = Escrituras();
    v.LstTipoCurva = LstTipoCurva->currentIndex();
    v.TxtNuevoPassword = TxtNuevoPassword->text();
    v.CboSetting2 = CboSetting2->currentIndex();
    v.TxtSerialNumber = TxtSerialNumber->text();
    v.ahora = enlace_.programa.ahora ? enlace_.programa.ahora() : QDateTime::currentDateTime();
    const VerificacionProgramacion verificacion =
        VerificarProgramacion(v, Listas(), *enlace_.tablas, *enlace_.festivos, enlace_.programa.textos);
    if (!verificacion.fallos.isEmpty()) {
        caja(texto(kTextoErrorProgramacion) + core::kSaltoLinea + verificacion.fallos);
        return;
    }
    Enviando(Reprogramar(v, verificacion, enlace_.programa.textos));
    if (ejecutor_->Fin() == comms::FinEnvio::Cancelado && !operacion_.CierrePedido())
        caja(texto(kTextoParado));
}

bool FrmFabrica::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    ContextoDecodificador contexto;
    contexto.indiceModelo = std::max(0, CboFichaEquipoModelos->currentIndex());
    catalogo_ = displayPanel_->Catalogo();
    contexto.catalogo = &catalogo_;
    contexto.ahora = enlace_.programa.ahora ? enlace_.programa.ahora() : QDateTime::currentDateTime();
    DestinoLectura destino{lectura_, listas_, *enlace_.tablas, *enlace_.festivos};
    if (factory::presenta_Datos(IdRespuesta, datos, contexto, enlace_.programa.textos, destino))
        mostrarDecodificado();
    // The factory decoder never refuses an answer.
    return true;
}

void FrmFabrica::mostrarDecodificado()
{
    IndiceModeloLeido = lectura_.IndiceModeloLeido;
    mostrarLectura(lectura_);
    PonerListas(listas_, kFicheroCompleto);
}

ResultadoLectura FrmFabrica::leerCampos() const
{
    ResultadoLectura r;
    r.IndiceModeloLeido = IndiceModeloLeido;
    r.AnoBaseCambios = AnoBaseCambios;
    r.LstTipoCurva = std::max(0, LstTipoCurva->currentIndex());
    r.TxtFechaEquipo = TxtFechaEquipo->text();
    r.ColorFechaEquipo = colorFecha_;
    r.TxtFechaclear = TxtFechaclear->text();
    r.TxtFirmware = TxtFirmware->text();
    r.TxtSerialNumber = TxtSerialNumber->text();
    r.LblEstacion = LblEstacion->text();
    r.LblDiaSemana = LblDiaSemana->text();
    return r;
}

void FrmFabrica::mostrarLectura(const ResultadoLectura& r)
{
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
