// The factory write plan: its pre-send checks with their texts in order, and the
// rows of the ticked boxes, per model, with their exact frames.
#include "factory/write_plan.h"

#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include <quelvo_deploy.h>

#include "factory/factory_test_support.h"
#include "support/reference_frames.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quelvo;
using namespace quelvo::factory;
using quelvo::test::Bytes;
using quelvo::test::CuentaFila;
using quelvo::test::RegistroFila;
using quelvo::test::TextoMarcado;
using quelvo::test::ValoresFila;

namespace {

// Each fault text ends with CRLF, so expected fault lists are joined with this.
const QString kSalto = QStringLiteral("\r\n");

// Builds one change-date row per year, e.g. the defaults give 2025 through 2049. That is 25
// consecutive rows, which the checks accept.
QStringList filasCambio(int desde = 2025, int cuantas = 25)
{
    QStringList f;
    for (int a = desde; a < desde + cuantas; ++a)
        f << QStringLiteral("30/03/%1 02:00 - 26/10/%1 03:00").arg(a);
    return f;
}

// SetUp fills tables, lists and values so that every group passes its checks. Tests then tick
// groups and spoil single inputs.
class PlanEscritura : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each day table gets a first entry so that none is reported empty. Table 0 also gets a
        // second entry.
        for (auto& t : tablas_)
            t[0] = QStringLiteral("00:00 - T1");
        tablas_[0][1] = QStringLiteral("08:00 - T2");
        festivos_[1][0] = QStringLiteral("**0101");
        listas_.LstCambiosFecha = filasCambio();
        listas_.LstDisplayProgramados = QStringList{"2102 - Date", "005E - Current"};
        valores_.indiceModelo = 2;
        valores_.LstTipoCurva = 2;
        valores_.TxtNuevoPassword = QStringLiteral("1234");
        valores_.CboSetting2 = 2;
        valores_.TxtSerialNumber = QStringLiteral("9999999");
        // A fixed time keeps the clock frame stable: 5 March 2024 14:07:09 becomes the bytes
        // 24,3,5,14,7,9.
        valores_.ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    }
    void marcar(std::initializer_list<GrupoEscritura> grupos)
    {
        // Marks are cleared first, so successive calls replace the ticked set rather than adding
        // to it.
        valores_.marcas = {};
        for (GrupoEscritura g : grupos)
            Marcar(valores_.marcas, g);
    }
    void marcarTodo() { valores_.marcas.fill(true); }
    VerificacionProgramacion verificar() const
    {
        return VerificarProgramacion(valores_, listas_, tablas_, festivos_, TextoMarcado);
    }
    // The plan after checks that must pass.
    comms::TablaPeticiones plan() const
    {
        // Building the plan requires a clean check. Reprogramar takes the check result along with
        // the values, because the result carries prepared data such as tramasCambio.
        const VerificacionProgramacion v = verificar();
        EXPECT_EQ(v.fallos, QString());
        return Reprogramar(valores_, v, TextoMarcado);
    }
    // Also asserts that every row is a write.
    std::vector<int> registros(const comms::TablaPeticiones& p) const
    {
        std::vector<int> r;
        for (const auto& f : p) {
            EXPECT_EQ(f.funcion, comms::kFuncionEscritura);
            r.push_back(RegistroFila(f));
        }
        return r;
    }
    core::TablasDia tablas_{};
    core::Festivos festivos_{};
    ListasFabrica listas_;
    ValoresProgramacion valores_;
};

// Every write plan opens with a row writing deploy::kWriteKey, high byte first, to register 513.
// Here it is followed by the single clear row, whose data is compared byte for byte.
TEST_F(PlanEscritura, EnergyClearAloneIsTheEnableRowAndOneWrite)
{
    marcar({GrupoEscritura::BorradoEnergia});
    const comms::TablaPeticiones p = plan();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].datos, comms::DatosEscritura(513, Bytes({deploy::kWriteKey >> 8, deploy::kWriteKey & 0xFF})));
    EXPECT_EQ(p[0].estado, "L108");
    EXPECT_EQ(p[1].datos, Bytes({0x02, 0x70, 0x00, 0x01, 0x02, 0xFF, 0x00}));
    EXPECT_EQ(p[1].estado, "L111");
    // Neither row expects response data.
    for (const auto& f : p)
        EXPECT_EQ(f.IdRespuesta, comms::kIdRespuestaSinDatos);
}

TEST_F(PlanEscritura, EveryBoxTickedPerModel)
{
    // cabeza lists the 30 rows shared by all models. Model 1 gets 5 event rows where the others
    // get 15. Model 5 lacks 16384. Totals: 30 + 15 + 6 = 51, 30 + 5 + 6 = 41, 30 + 15 + 5 = 50.
    const std::vector<int> cabeza{513, 544, 592, 608, 656, 672, 688, 704, 720, 736, 2048, 2080, 2112, 2144, 2176,
                                  2208, 2240, 2272, 2304, 2336, 2368, 2400, 768, 788, 808, 828, 848, 767, 2000, 624};
    const std::vector<int> eventosMono{1040, 1056, 1072, 1088, 1104};
    const std::vector<int> eventos{1040, 1056, 1072, 1088, 1104, 1120, 1136, 1152, 1168,
                                   1200, 1216, 1232, 1184, 1248, 1264};
    const std::vector<int> conPeriodo{16384, 16386, 16385, 514, 530, 526};
    const std::vector<int> sinPeriodo{16386, 16385, 514, 530, 526};
    auto unir = [&](const std::vector<int>& a, const std::vector<int>& b) {
        std::vector<int> r = cabeza;
        r.insert(r.end(), a.begin(), a.end());
        r.insert(r.end(), b.begin(), b.end());
        return r;
    };
    const struct {
        int modelo;
        std::size_t filas;
        std::vector<int> registros;
    } casos[] = {
        {2, 51, unir(eventos, conPeriodo)},  {1, 41, unir(eventosMono, conPeriodo)},
        {5, 50, unir(eventos, sinPeriodo)},  {7, 51, unir(eventos, conPeriodo)},
        {6, 51, unir(eventos, conPeriodo)},  {3, 51, unir(eventos, conPeriodo)},
    };
    marcarTodo();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        valores_.indiceModelo = c.modelo;
        // The one-page list set for model 1 is never restored, so models 5, 7, 6 and 3 also run
        // with it.
        if (c.modelo == 1 || c.modelo == 7)
            listas_.LstDisplayProgramados = QStringList{"2102 - Date"};
        const comms::TablaPeticiones p = plan();
        EXPECT_EQ(p.size(), c.filas);
        EXPECT_EQ(registros(p), c.registros);
    }
}

TEST_F(PlanEscritura, StatusTextsOfTheRows)
{
    marcarTodo();
    std::vector<QString> estados;
    for (const auto& f : plan())
        estados.push_back(f.estado);
    // The 30 shared rows read L108, L110, eight table texts, twelve months, five L245 rows, then
    // L246, L215 and L111. After them come 15 event rows (12 from the loop plus L114 to L116) and
    // 6 period rows.
    std::vector<QString> esperados{"L108", "L110"};
    for (int t = 499; t <= 506; ++t)
        esperados.push_back(TextoMarcado(t));
    for (int m = 1; m <= 12; ++m)
        esperados.push_back(TextoMarcado(150 + m) + " L483");
    for (int b = 1; b <= 5; ++b)
        esperados.push_back(QStringLiteral("L245 %1").arg(b));
    esperados.insert(esperados.end(), {"L246", "L215", "L111"});
    for (int b = 527; b <= 530; ++b)
        for (int l = 1; l <= 3; ++l)
            esperados.push_back(TextoMarcado(b) + QStringLiteral(" L%1").arg(l));
    esperados.insert(esperados.end(), {"L114", "L115", "L116", "L117", "L117", "L118", "L118", "L119", "L589"});
    EXPECT_EQ(estados, esperados);

    valores_.indiceModelo = 1;
    listas_.LstDisplayProgramados = QStringList{"2102 - Date"};
    marcar({GrupoEscritura::BorradoEventos});
    estados.clear();
    for (const auto& f : plan())
        estados.push_back(f.estado);
    // On model 1, clearing events is the enable row plus five rows whose texts differ from model
    // 2's.
    EXPECT_EQ(estados, (std::vector<QString>{"L108", "L112", "L113", "L114", "L115", "L116"}));
}

TEST_F(PlanEscritura, ExactFramesOfClockSerialNumberPasswordAndFrameFormat)
{
    // Rows follow plan order, not tick order. p[1] to p[4] are clock, password, frame format and
    // serial number.
    marcar({GrupoEscritura::Reloj, GrupoEscritura::Password, GrupoEscritura::FormatoTrama,
            GrupoEscritura::NumeroSerie});
    // The spaces are trimmed, and 65535 is written as 0xFF 0xFF.
    valores_.TxtNuevoPassword = QStringLiteral(" 65535 ");
    const comms::TablaPeticiones p = plan();
    ASSERT_EQ(p.size(), 5u);
    const struct {
        const char* fila;
        QByteArray trama;
    } casos[] = {
        {"clock 14:07:09 on 5 March 2024",
         test::ConCrc({0x02, 0x10, 0x02, 0x20, 0x00, 0x03, 0x06, 24, 3, 5, 14, 7, 9})},
        {"password", test::ConCrc({0x02, 0x10, 0x02, 0x02, 0x00, 0x01, 0x02, 0xFF, 0xFF})},
        {"frame format even", test::ConCrc({0x02, 0x10, 0x02, 0x12, 0x00, 0x01, 0x02, 0x00, 0x02})},
        {"serial number", test::ConCrc({0x02, 0x10, 0x02, 0x0E, 0x00, 0x02, 0x04, 0x00, 0x98, 0x96, 0x7F})},
    };
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].fila);
        // The index is offset by one to skip the enable row. Frames are built for address 2 and
        // compared with a CRC appended. The frame format value 2 comes from CboSetting2. The
        // serial number 9999999 is 0x0098967F, written as four bytes, high first.
        EXPECT_EQ(comms::TramaRTU(2, p[i + 1].funcion, p[i + 1].datos), casos[i].trama);
    }
}

TEST_F(PlanEscritura, PasswordAndSerialNumberTakeDigitsOnly)
{
    const struct {
        const char* texto;
        bool valido;
        int valor;
    } passwords[] = {{"0", true, 0},      {"65535", true, 65535}, {" 42 ", true, 42}, {"65536", false, 0},
                     {"70000", false, 0}, {"", false, 0},         {"  ", false, 0},   {"-1", false, 0},
                     {"+5", false, 0},    {"1.5", false, 0},      {"12a", false, 0},  {"99999999999999999999", false, 0}};
    for (const auto& c : passwords) {
        SCOPED_TRACE(c.texto);
        marcar({GrupoEscritura::Password});
        valores_.TxtNuevoPassword = QString::fromUtf8(c.texto);
        const VerificacionProgramacion v = verificar();
        EXPECT_EQ(v.fallos, c.valido ? QString() : kTextoErrorPassword);
        if (c.valido) {
            // Word 0 of the password row's values holds the parsed number.
            EXPECT_EQ(test::Palabra(ValoresFila(Reprogramar(valores_, v, TextoMarcado)[1]), 0), c.valor);
        }
    }
    const struct {
        const char* texto;
        bool valido;
        QByteArray bytes;
    } series[] = {
        {"9999999", true, Bytes({0x00, 0x98, 0x96, 0x7F})}, {"0", true, Bytes({0, 0, 0, 0})},
        {" 1234 ", true, Bytes({0, 0, 0x04, 0xD2})},       {"10000000", false, {}},
        {"", false, {}},                                     {"12ab", false, {}},
        {"+5", false, {}},                                   {"-5", false, {}},
        {"1.5", false, {}},                                  {"1e3", false, {}},
        {"١٢٣", false, {}},  // digits of another script
    };
    // The serial number accepts plain ASCII digits up to 9999999 and is written to register 526 as
    // four bytes, high first, e.g. 1234 gives 00 00 04 D2. Digits of other scripts fail.
    for (const auto& c : series) {
        SCOPED_TRACE(c.texto);
        marcar({GrupoEscritura::NumeroSerie});
        valores_.TxtSerialNumber = QString::fromUtf8(c.texto);
        const VerificacionProgramacion v = verificar();
        EXPECT_EQ(v.fallos, c.valido ? QString() : kTextoErrorNumeroSerie);
        if (c.valido) {
            const comms::TablaPeticiones p = Reprogramar(valores_, v, TextoMarcado);
            EXPECT_EQ(RegistroFila(p[1]), 526);
            EXPECT_EQ(ValoresFila(p[1]), c.bytes);
        }
    }
}

TEST_F(PlanEscritura, NoBoxTickedSaysSoAlone)
{
    // Even with the tables emptied, the only fault is the no-selection text.
    marcar({});
    tablas_ = {};
    EXPECT_EQ(verificar().fallos, "No existen opciones de programación seleccionadas");
}

TEST_F(PlanEscritura, FaultsComeInTheirOrderEachOnItsOwnLine)
{
    // Table index 2 is reported as L501 and index 7 as L506. A blank first entry counts like an
    // empty one.
    tablas_[2][0].clear();
    tablas_[7][0] = QStringLiteral("  ");
    marcar({GrupoEscritura::Tablas, GrupoEscritura::Password});
    valores_.TxtNuevoPassword = QStringLiteral("70000");
    EXPECT_EQ(verificar().fallos, "L501" + kSalto + "L506" + kSalto + "Error Valor Password (0~65535)");

    marcarTodo();
    // One row fewer gives 24 years. Faults come in this order: tables, change dates, display,
    // password (still "70000"), serial number. Failing change dates leave tramasCambio unset.
    listas_.LstCambiosFecha.removeLast();
    listas_.LstDisplayProgramados.clear();
    valores_.TxtSerialNumber = QStringLiteral("12.5");
    const VerificacionProgramacion v = verificar();
    EXPECT_EQ(v.fallos, "L501" + kSalto + "L506" + kSalto + " - L089 (24)" + kSalto + "L645 Display" + kSalto +
                            "Error Valor Password (0~65535)" + kSalto + "Error Valor Nº de serie (0~9999999)");
    EXPECT_FALSE(v.tramasCambio);
}

TEST_F(PlanEscritura, ChangeDatesAreCheckedAndWrittenBeforeTheirFirstYear)
{
    marcar({GrupoEscritura::Cambios});
    std::optional<config::TramasFechasCambio> tramas;
    QStringList saltan = filasCambio();
    // A jump to 2036 at index 10 breaks the run of consecutive years.
    saltan[10] = QStringLiteral("30/03/2036 02:00 - 26/10/2036 03:00");
    EXPECT_EQ(CrearTramaFechasCambio(saltan, tramas, TextoMarcado),
              " - Años no consecutivos en las fechas de cambio" + kSalto);
    EXPECT_FALSE(tramas);
    QStringList mala = filasCambio();
    // The malformed minutes "3:0" fault is reported with the whole row text.
    mala[3] = QStringLiteral("30/03/2028 02:00 - 26/10/2028 03:0");
    EXPECT_EQ(CrearTramaFechasCambio(mala, tramas, TextoMarcado), " - L087 " + mala[3] + kSalto);
    // Too few rows reports the count found. tramas stays unset after every failure.
    EXPECT_EQ(CrearTramaFechasCambio(filasCambio().mid(0, 24), tramas, TextoMarcado), " - L089 (24)" + kSalto);
    EXPECT_FALSE(tramas);

    // The 25 rows of 8 bytes make 200 bytes, or 100 registers. These go out as five 20-register
    // rows from 768 in steps of 20, then the row count 25 is written to 767.
    const comms::TablaPeticiones p = plan();
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(registros(p), (std::vector<int>{513, 768, 788, 808, 828, 848, 767}));
    EXPECT_EQ(CuentaFila(p[1]), 20);
    // The 2025 row gives day, month, hour and minute for its start and end: 30,3,2,0 and
    // 26,10,3,0.
    EXPECT_EQ(ValoresFila(p[1]).left(8), Bytes({30, 3, 2, 0, 26, 10, 3, 0}));
    EXPECT_EQ(ValoresFila(p[6]), Bytes({0, 25}));
}

TEST_F(PlanEscritura, DisplayPagesBecomeBytesOrStopTheWriteWithTheirName)
{
    // Models 1 and 7 hold 14 display bytes and model 2 holds 30, with unused bytes filled with
    // 0xFF. The same page code can map to different bytes per model: 005B is 36 on models 1 and 7
    // and 96 on model 2. Failing cases skip the plan.
    const struct {
        int modelo;
        QStringList paginas;
        QString fallo;
        QByteArray cabeza;
        int bytes;
    } casos[] = {
        {2, {"2102 - Date", "005E - Current"}, {}, Bytes({3, 36}), 30},
        {7, {"005B - Voltage", "2102 - Date"}, {}, Bytes({36, 3}), 14},
        {1, {"005B - Voltage"}, {}, Bytes({36}), 14},
        {2, {"005B - Voltage"}, {}, Bytes({96}), 30},
        {2, {"2102 - Date", "ABCD - Unknown"}, "L419 ABCD - Unknown", {}, 0},
        {2, {}, "L645 Display", {}, 0},
        {1, QStringList(15, "2102 - Date"), "L319 14", {}, 0},
    };
    marcar({GrupoEscritura::Display});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fallo.toStdString() + std::to_string(c.modelo));
        valores_.indiceModelo = c.modelo;
        listas_.LstDisplayProgramados = c.paginas;
        const VerificacionProgramacion v = verificar();
        EXPECT_EQ(v.fallos, c.fallo);
        if (!c.fallo.isEmpty())
            continue;
        const comms::TablaPeticiones p = Reprogramar(valores_, v, TextoMarcado);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(RegistroFila(p[1]), 2000);
        // The register count is half the byte count: 30 bytes is 15 registers and 14 bytes is 7,
        // as in the read plan.
        EXPECT_EQ(CuentaFila(p[1]), c.bytes / 2);
        const QByteArray valores = ValoresFila(p[1]);
        EXPECT_EQ(valores.left(c.cabeza.size()), c.cabeza);
        EXPECT_EQ(valores.mid(c.cabeza.size()), QByteArray(c.bytes - c.cabeza.size(), static_cast<char>(0xFF)));
    }
}

TEST_F(PlanEscritura, LoadCurveRowsFollowTheModel)
{
    // Models 2 and 3 write a period row to 16384. Period 1 gives 5 minutes and period 4 gives 60.
    // Models 5 and 4 omit that row.
    marcar({GrupoEscritura::BorradoCurva, GrupoEscritura::CapacidadCurva});
    const struct {
        int modelo;
        int periodo;
        std::vector<int> registros;
        int minutos;
    } casos[] = {{2, 1, {513, 16384, 16386, 16385}, 5}, {3, 4, {513, 16384, 16386, 16385}, 60},
                 {5, 0, {513, 16386, 16385}, 0},        {4, 3, {513, 16386, 16385}, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        valores_.indiceModelo = c.modelo;
        valores_.LstTipoCurva = c.periodo;
        const comms::TablaPeticiones p = plan();
        EXPECT_EQ(registros(p), c.registros);
        if (c.minutos) {
            EXPECT_EQ(ValoresFila(p[1]), comms::EnteroABytes(c.minutos));
        }
        // The last two rows always write 0 and then 9000, whatever the model.
        EXPECT_EQ(ValoresFila(p[p.size() - 2]), Bytes({0, 0}));
        EXPECT_EQ(ValoresFila(p.back()), comms::EnteroABytes(9000));
    }
}

TEST_F(PlanEscritura, TablesCheckNamesEveryEmptyTable)
{
    // The SetUp tables pass. A first entry of "08:00 - T" is then reported just like an emptied
    // one.
    EXPECT_EQ(VerificarTablasAntesEnviar(tablas_, TextoMarcado), QString());
    tablas_[2][0].clear();
    tablas_[7][0] = QStringLiteral("08:00 - T");
    EXPECT_EQ(VerificarTablasAntesEnviar(tablas_, TextoMarcado), "L501" + kSalto + "L506" + kSalto);
}

}  // namespace
