// The configuration window's decoding by answer tag (its presenta_Datos): the
// window started over (lists, tables and holidays emptied) for a model index,
// then a run of answers (a tag of the window's
// read plans or any other, data bytes of any length) as its runs hand them on.
// Asserts: every answer is taken (the window never refuses one); daylight-saving
// rows of two-digit fields read back as rows of the window's list; the two-table
// lists hold periods; the shared day tables hold periods with tariffs 1..4 or
// nothing, and the holidays six-character keys or nothing; the prepaid balances
// are whole numbers; the relay and curve lists keep a choice of their own.
#include "config/config_window.h"
#include "config/day_tables.h"
#include "config/dst_dates.h"
#include "config/read_plans.h"
#include "support/fuzz_input.h"
#include "support/window_answers.h"

#include <QComboBox>
#include <QListWidget>

#include <memory>

using namespace quelvo;
using namespace quelvo::config;
using quelvo::fuzz::FuzzInput;

namespace {

// Tags the window's plans use, so that most answers reach a decoder.
const int kEtiquetas[] = {
    Numero(IdRespuesta::Reloj),          Numero(IdRespuesta::Configuracion),   Numero(IdRespuesta::InicioTemporada1),
    Numero(IdRespuesta::InicioTemporada2), Numero(IdRespuesta::TablaAntigua1), Numero(IdRespuesta::TablaAntigua2),
    Numero(IdRespuesta::Curva),          Numero(IdRespuesta::BorradoEnergiaMono), Numero(IdRespuesta::EventoMono),
    Numero(IdRespuesta::Rele),           Numero(IdRespuesta::CambiosBase),     Numero(IdRespuesta::CambiosFilas),
    Numero(IdRespuesta::Relaciones),     Numero(IdRespuesta::Modelo),          Numero(IdRespuesta::Reles3x1),
    Numero(IdRespuesta::Festivos),       Numero(IdRespuesta::TablaDia),        Numero(IdRespuesta::BorradoEnergia),
    Numero(IdRespuesta::DemandaActiva),  Numero(IdRespuesta::DemandaReactiva), Numero(IdRespuesta::FalloTension),
    Numero(IdRespuesta::Saldos),         Numero(IdRespuesta::PrepagoEstado),   Numero(IdRespuesta::Historial),
    Numero(IdRespuesta::NumeroSerie),    Numero(IdRespuesta::UnidadDisplay),
};

bool Periodo(const QString& p)
{
    return p.isEmpty() || (FormaPeriodo(p) && p.at(9) >= QLatin1Char('1') && p.at(9) <= QLatin1Char('4'));
}

bool Entero(const QString& t)
{
    bool ok = false;
    t.toLongLong(&ok);
    return ok;
}

// One window for the whole run (building one takes a quarter of a second): each
// input starts it over with empty lists, tables and holidays and its own model.
struct Ventana {
    core::TablasDia tablas{};
    core::Festivos festivos{};
    core::EquipoMostrado equipo;
    std::unique_ptr<FrmConfig> v;
};

Ventana* g_ventana = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    quelvo::fuzz::IniciarVentanas(argc, argv);
    g_ventana = new Ventana;
    g_ventana->equipo.IdEquipo = QStringLiteral("5");
    g_ventana->equipo.Direccion = QStringLiteral("1");
    EnlaceConfig e;
    e.programa.equipo = [] { return g_ventana->equipo; };
    e.guardarEquipo = [](const core::TipoEquipo& f) { return f.IdEquipo; };
    e.recargarYMostrar = [](const QString&) {};
    quelvo::fuzz::ProgramaFijo(e, QDateTime(QDate(2024, 5, 6), QTime(10, 0)), false);
    e.ocultarPrincipal = [] {};
    e.servicios.enviar = [](const comms::PeticionMedidor&) { return comms::ResultadoEnvio{}; };
    e.servicios.conexion = [] { return comms::ConexionMedidor{}; };
    e.servicios.pausa = [](int) {};
    e.consultaDns = [](QString&, int&, QString&) { return 1; };
    e.tablas = &g_ventana->tablas;
    e.festivos = &g_ventana->festivos;
    g_ventana->v = std::make_unique<FrmConfig>(e);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    core::TablasDia& tablas = g_ventana->tablas;
    core::Festivos& festivos = g_ventana->festivos;
    const core::EquipoMostrado& equipo = g_ventana->equipo;
    FrmConfig& v = *g_ventana->v;
    tablas = {};
    festivos = {};
    g_ventana->equipo.Modelo = static_cast<int>(in.entre(0, 8));
    v.LstCambiosFecha->clear();
    for (QListWidget* l : v.LstTou)
        l->clear();
    v.AnoBaseCambios = 0;

    for (int n = 0; n < 24 && !in.vacia(); ++n) {
        const int tag = quelvo::fuzz::EtiquetaRespuesta(in, kEtiquetas);
        const QByteArray datos = in.trozo(64);
        const QString que = QStringLiteral("model %1 tag %2 data %3").arg(equipo.Modelo).arg(tag).arg(quelvo::fuzz::Hex(datos));
        FUZZ_CHECK(v.presenta_Datos(tag, datos), que);

        for (int i = 0; i < v.LstCambiosFecha->count(); ++i) {
            const QString f = v.LstCambiosFecha->item(i)->text();
            FUZZ_CHECK(f.size() >= 38 && (f.size() > 38 || LeerFilaConfig(f)), que + QStringLiteral(" row ") + f);
        }
        for (QListWidget* l : v.LstTou)
            for (int i = 0; i < l->count(); ++i)
                FUZZ_CHECK(l->item(i)->text().contains(QStringLiteral(" - T")), que + l->item(i)->text());
        for (const auto& tabla : tablas)
            for (const QString& p : tabla)
                FUZZ_CHECK(Periodo(p), que + QStringLiteral(" period ") + p);
        for (const auto& mes : festivos)
            for (const QString& k : mes)
                FUZZ_CHECK(k.isEmpty() || k.size() == 6, que + QStringLiteral(" holiday ") + k);
        for (int l = 0; l < 3; ++l)
            FUZZ_CHECK(v.PasarReg(l, 0).isEmpty() || Entero(v.PasarReg(l, 0)), que + v.PasarReg(l, 0));
        for (QComboBox* c : {v.LstTipoCurva, v.LstReleEstado, v.LstReleModoReposicion})
            FUZZ_CHECK(c->currentIndex() < c->count(), que);
    }
    return 0;
}
