// The factory window's read plan and run values: the rows of each ticked group,
// in order, with register, count, tag and status text.
#include "factory/read_plan.h"

#include "comms/rtu_frame.h"

#include "factory/factory_test_support.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace quelvo;
using namespace quelvo::factory;
using quelvo::test::CuentaFila;
using quelvo::test::RegistroFila;
using quelvo::test::TextoMarcado;

namespace {

// Register, count, tag and status text of a row.
using Fila = std::tuple<int, int, int, QString>;

// Flattens a plan into tuples so whole plans compare in one check. It also checks that every row
// uses the read function. A stray write row is reported at that row, and collection still goes on
// to the rest.
std::vector<Fila> filas(const comms::TablaPeticiones& plan)
{
    std::vector<Fila> r;
    for (const comms::FilaPeticion& f : plan) {
        EXPECT_EQ(f.funcion, comms::kFuncionLectura);
        r.emplace_back(RegistroFila(f), CuentaFila(f), f.IdRespuesta, f.estado);
    }
    return r;
}

// Gives the expected rows of one group in plan order. cuentaDisplay is passed in because the
// display row's register count depends on the model code.
std::vector<Fila> grupo(GrupoLectura g, int cuentaDisplay)
{
    const auto t = TextoMarcado;
    switch (g) {
    case GrupoLectura::Configuracion:
        return {{16384, 1, 3, t(436)}, {544, 3, 4, t(437)}, {1024, 3, 14, t(283)},
                {536, 1, 2, t(435)},   {766, 1, 200, t(435)}, {547, 2, 201, t(435)}};
    case GrupoLectura::Tablas: {
        std::vector<Fila> r{{592, 12, 5, t(499)},  {608, 12, 6, t(500)},  {656, 12, 15, t(501)},
                            {672, 12, 16, t(502)}, {688, 12, 17, t(503)}, {704, 12, 18, t(504)},
                            {720, 12, 19, t(505)}, {736, 12, 20, t(506)}};
        // The twelve month rows are generated. Month m starts at 0x800 + 32*(m-1), so m=1 gives
        // 2048 and m=12 gives 0x800 + 352 = 2400. Each row reads 25 registers under tag 100+m.
        for (int m = 1; m <= 12; ++m)
            r.emplace_back(0x800 + 32 * (m - 1), 25, 100 + m, t(150 + m) + " " + t(483));
        return r;
    }
    case GrupoLectura::Cambios:
        return {{767, 1, 7, t(191)},         {0x300, 20, 8, t(192) + " 1"},  {0x314, 20, 9, t(192) + " 2"},
                {0x328, 20, 10, t(192) + " 3"}, {0x33C, 20, 11, t(192) + " 4"}, {0x350, 20, 12, t(192) + " 5"}};
    case GrupoLectura::Display:
        return {{2000, cuentaDisplay, 13, t(422)}};
    case GrupoLectura::NumeroSerie:
        return {{526, 2, 526, t(589)}};
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

// The model check row. It leads every plan, even one with nothing ticked.
const std::vector<Fila> kModelo{{537, 1, 1, TextoMarcado(434)}};

// The total is 1 model row + 6 configuration + 20 tables (8 + 12 months) + 6 changes + 1 display +
// 1 serial number = 35.
TEST(FactoryReadPlan, EveryGroupTickedGives35RowsInOrder)
{
    const SeleccionLectura todo{true, true, true, true, true};
    std::vector<Fila> esperado = kModelo;
    // Casting 0..kGruposLectura-1 to GrupoLectura assumes the enum values follow the plan's group
    // order. A reordered enum would misplace the expected rows.
    for (int g = 0; g < kGruposLectura; ++g) {
        const auto f = grupo(static_cast<GrupoLectura>(g), 15);
        esperado.insert(esperado.end(), f.begin(), f.end());
    }
    // Model code 2 reads 15 display registers, which matches the 15 passed to grupo above.
    const comms::TablaPeticiones plan = PlanLecturaFabrica(todo, 2, TextoMarcado);
    EXPECT_EQ(plan.size(), 35u);
    EXPECT_EQ(filas(plan), esperado);
}

TEST(FactoryReadPlan, EachGroupAloneFollowsTheModelCode)
{
    for (int g = 0; g < kGruposLectura; ++g) {
        SCOPED_TRACE(g);
        SeleccionLectura s{};
        // SeleccionLectura is indexed by the group's numeric value. Each pass ticks exactly one
        // group on a value-initialised selection.
        s[static_cast<std::size_t>(g)] = true;
        std::vector<Fila> esperado = kModelo;
        const auto f = grupo(static_cast<GrupoLectura>(g), 15);
        esperado.insert(esperado.end(), f.begin(), f.end());
        EXPECT_EQ(filas(PlanLecturaFabrica(s, 3, TextoMarcado)), esperado);
        EXPECT_TRUE(AlgunGrupo(s));
    }
    // With nothing ticked, AlgunGrupo is false, but the plan still holds the model row.
    EXPECT_FALSE(AlgunGrupo(SeleccionLectura{}));
    EXPECT_EQ(filas(PlanLecturaFabrica(SeleccionLectura{}, 3, TextoMarcado)), kModelo);
}

TEST(FactoryReadPlan, DisplayRegistersFollowTheModel)
{
    SeleccionLectura s{};
    Marcar(s, GrupoLectura::Display);
    const struct {
        int modelo;
        int registros;
    } casos[] = {{1, 7}, {7, 7}, {2, 15}, {4, 15}, {5, 15}, {6, 15}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        const comms::TablaPeticiones plan = PlanLecturaFabrica(s, c.modelo, TextoMarcado);
        ASSERT_EQ(plan.size(), 2u);
        EXPECT_EQ(CuentaFila(plan[1]), c.registros);
    }
}

TEST(FactoryReadPlan, ModelCheckIsOneRow)
{
    // TablaModelo on its own is exactly the row that heads every plan.
    EXPECT_EQ(filas(TablaModelo(TextoMarcado)), kModelo);
}

TEST(FactoryRuns, RunnerPausesFiftyMillisecondsBeforeEveryRow)
{
    // Only the addresses of these flags are checked, so their starting values do not matter.
    bool cancelar = true;
    bool ocupado = false;
    const comms::ParametrosEnvio p = ParametrosFabrica(&cancelar, &ocupado);
    EXPECT_EQ(p.PausaLectura, 50);
    EXPECT_EQ(p.PausaEscritura, 50);
    EXPECT_EQ(p.IndicadorCancelacion, &cancelar);
    EXPECT_EQ(p.IndicadorOcupado, &ocupado);
    EXPECT_FALSE(p.DireccionForzada);
    EXPECT_FALSE(p.PasoPrevio);
}

TEST(FactoryRuns, TheLineIsTheWindowsOwnSerialLine)
{
    const struct {
        const char* direccion;
        const char* puerto;
        int ajuste;
        int esperadaDireccion;
        int esperadoPuerto;
        const char* config;
    } casos[] = {
        {"2", "2", 0, 2, 2, "9600,n,8,1"},
        {" 247 ", "16", 1, 247, 16, "9600,o,8,1"},
        {"12", "3", 2, 12, 3, "9600,e,8,1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion);
        // The address text is trimmed (" 247 " gives 247). ajuste 0, 1 and 2 select parity n, o
        // and e in the config string. Model 1, an empty host and a serial connection hold for
        // every case.
        const comms::ConexionMedidor m = ConexionFabrica(c.direccion, c.puerto, c.ajuste);
        EXPECT_EQ(m.direccion, c.esperadaDireccion);
        EXPECT_EQ(m.puerto, c.esperadoPuerto);
        EXPECT_EQ(m.config, c.config);
        EXPECT_EQ(m.conexion, core::NumeroConexion(core::TipoConexion::Serie));
        EXPECT_EQ(m.modelo, 1);
        EXPECT_TRUE(m.host.isEmpty());
    }
}

TEST(FactoryRuns, AReadEmptiesTheShownValuesWhateverIsTicked)
{
    // Every field is preloaded with a non-default value, so each reset shows up as a change.
    ResultadoLectura r;
    r.LstTipoCurva = 3;
    r.TxtFechaEquipo = "01/01/24 00:00:00";
    r.ColorFechaEquipo = kColorFechaDesfasada;
    r.TxtFirmware = "2.601";
    r.TxtFechaclear = "x";
    r.TxtSerialNumber = "123";
    r.LblEstacion = "summer";
    r.IndiceModeloLeido = 2;
    ListasFabrica l;
    l.LstTou[0] = QStringList{"00:00 - T1"};
    l.LstTou[1] = QStringList{"00:00 - T2"};
    l.LstCambiosFecha = QStringList{"row"};
    l.LstDisplayProgramados = QStringList{"page"};
    ResetValoresAntesDeLeer(r, l);
    EXPECT_EQ(r.LstTipoCurva, 0);
    EXPECT_TRUE(r.TxtFechaEquipo.isEmpty());
    EXPECT_EQ(r.ColorFechaEquipo, kColorFechaNormal);
    EXPECT_TRUE(r.TxtFirmware.isEmpty());
    EXPECT_TRUE(r.TxtFechaclear.isEmpty());
    EXPECT_TRUE(r.TxtSerialNumber.isEmpty());
    EXPECT_EQ(r.IndiceModeloLeido, 2);  // the model check's result stands
    EXPECT_TRUE(l.LstTou[0].isEmpty() && l.LstTou[1].isEmpty());
    EXPECT_TRUE(l.LstCambiosFecha.isEmpty());
    EXPECT_TRUE(l.LstDisplayProgramados.isEmpty());
    // The station label is cleared by ResetFechaDispositivo. Its value after the first reset is
    // not checked.
    ResetFechaDispositivo(r);
    EXPECT_TRUE(r.LblEstacion.isEmpty());
}

}  // namespace
