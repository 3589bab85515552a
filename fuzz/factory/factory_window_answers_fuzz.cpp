// The factory window's decoding by answer tag (its presenta_Datos): the window
// started over (its model index chosen, lists, tables and holidays emptied as
// before a read), then a run of answers (a tag of the factory reads or
// any other, data bytes of any length) as its runs hand them on.
// Asserts: every answer is taken (the factory decoder refuses none); after each
// answer the window's day-table, daylight-saving and display lists and the
// shared day tables and holidays are what the decoder alone makes of the same
// answers with the window's model and catalogue; the curve period keeps a choice
// of its list.
#include "factory/answer_decoder.h"
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "factory/factory_window.h"
#include "factory/read_plan.h"
#include "support/fuzz_input.h"
#include "support/window_answers.h"

#include <QComboBox>
#include <QListWidget>

#include <memory>

using namespace quelvo;
using namespace quelvo::factory;
using quelvo::fuzz::FuzzInput;

namespace {

const int kEtiquetas[] = {
    Numero(IdFabrica::Modelo),         Numero(IdFabrica::Firmware),     Numero(IdFabrica::Curva),
    Numero(IdFabrica::Reloj),          Numero(IdFabrica::TablaLista0),  Numero(IdFabrica::TablaLista1),
    Numero(IdFabrica::CambiosBase),    Numero(IdFabrica::CambiosFilas), Numero(IdFabrica::Display),
    Numero(IdFabrica::BorradoEnergia), Numero(IdFabrica::Tabla2),       Numero(IdFabrica::Festivos),
    Numero(IdFabrica::Estacion),       Numero(IdFabrica::DiaSemana),    Numero(IdFabrica::NumeroSerie),
};

QStringList Items(const QListWidget* l)
{
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
        s << l->item(i)->text();
    return s;
}

// One window for the whole run (building one takes most of a second): each
// input starts it over with its model, empty lists, tables and holidays.
struct Ventana {
    core::TablasDia tablas{};
    core::Festivos festivos{};
    int modelo = 0;
    std::unique_ptr<FrmFabrica> v;
};

Ventana* g_ventana = nullptr;
const QDateTime kAhora(QDate(2024, 3, 5), QTime(14, 7, 9));

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    quelvo::fuzz::IniciarVentanas(argc, argv);
    g_ventana = new Ventana;
    EnlaceFabrica e;
    quelvo::fuzz::ProgramaFijo(e, kAhora, true);
    e.modelos = {QStringLiteral("-")};
    for (const core::ModeloMedidor& m : core::kModelos)
        e.modelos << QStringLiteral("M%1").arg(m.codigo);
    e.leerIni = [](const QString&, const QString&) { return QString(); };
    e.escribirIni = [](const QString&, const QString&, const QString&, QString*) { return true; };
    e.enviar = [](const comms::PeticionMedidor&) { return comms::ResultadoEnvio{}; };
    e.pausa = [](int) {};
    e.tablas = &g_ventana->tablas;
    e.festivos = &g_ventana->festivos;
    g_ventana->v = std::make_unique<FrmFabrica>(e);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    FrmFabrica& v = *g_ventana->v;
    core::TablasDia& tablas = g_ventana->tablas;
    core::Festivos& festivos = g_ventana->festivos;
    const QDateTime& ahora = kAhora;
    const int modelo = static_cast<int>(in.entre(0, core::kModeloMaximo));
    if (modelo != g_ventana->modelo || v.CboFichaEquipoModelos->currentIndex() != modelo) {
        g_ventana->modelo = modelo;
        v.CboFichaEquipoModelos->setCurrentIndex(modelo);
        v.CboFichaEquipoModelos_Click();
    }
    tablas = {};
    festivos = {};
    v.PonerListas(ListasFabrica{}, kFicheroCompleto);
    // What an earlier input read stays in the window until a read overwrites it.
    v.IndiceModeloLeido = 0;
    v.AnoBaseCambios = 0;
    v.ResetValoresAntesDeLeer();

    // The decoder alone, on copies of its own, started over as the window was.
    ResultadoLectura r;
    ListasFabrica l;
    ResetValoresAntesDeLeer(r, l);
    core::TablasDia tablasSolas{};
    core::Festivos festivosSolos{};
    DestinoLectura destino{r, l, tablasSolas, festivosSolos};

    for (int n = 0; n < 24 && !in.vacia(); ++n) {
        const int tag = quelvo::fuzz::EtiquetaRespuesta(in, kEtiquetas);
        const QByteArray datos = in.trozo(64);
        const QString que =
            QStringLiteral("model %1 tag %2 data %3").arg(modelo).arg(tag).arg(quelvo::fuzz::Hex(datos));

        ContextoDecodificador c;
        c.indiceModelo = std::max(0, v.CboFichaEquipoModelos->currentIndex());
        const QStringList catalogo = v.PanelDisplay().Catalogo();
        c.catalogo = &catalogo;
        c.ahora = ahora;
        presenta_Datos(tag, datos, c, quelvo::fuzz::TextoMarcado, destino);
        FUZZ_CHECK(v.presenta_Datos(tag, datos), que);

        FUZZ_CHECK(Items(v.PanelTablas().LstTou[0]) == l.LstTou[0] && Items(v.PanelTablas().LstTou[1]) == l.LstTou[1],
                   que + QStringLiteral(" tariff lists ") + Items(v.PanelTablas().LstTou[0]).join(u','));
        FUZZ_CHECK(Items(v.PanelCambios().LstCambiosFecha) == l.LstCambiosFecha,
                   que + QStringLiteral(" change rows ") + Items(v.PanelCambios().LstCambiosFecha).join(u','));
        FUZZ_CHECK(Items(v.PanelDisplay().LstDisplayProgramados) == l.LstDisplayProgramados,
                   que + QStringLiteral(" pages ") + Items(v.PanelDisplay().LstDisplayProgramados).join(u','));
        FUZZ_CHECK(tablas == tablasSolas && festivos == festivosSolos, que + QStringLiteral(" tables"));
        FUZZ_CHECK(v.LstTipoCurva->currentIndex() >= 0 && v.LstTipoCurva->currentIndex() < v.LstTipoCurva->count(),
                   que);
    }
    return 0;
}
