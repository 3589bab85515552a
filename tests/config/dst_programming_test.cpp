// Programming the daylight-saving table sent from its dialog: the order of the
// writes (the first year last), the read-back into the window's list, the
// commands around the run and the partial failures, against the simulated meter.
#include "programming_fixture.h"

#include "config/dst_dialog.h"
#include "config/dst_programming.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace quelvo;
using config::FrmConfig;
using platform::BoxIcon;
using test::Fault;

namespace {

// Fixture on the programming window; its two helpers give each test the frames of one year's
// automatic dates and the bytes those frames leave in the meter.
class CambiosHorarios : public test::ProgramacionVentana {
protected:
    // Builds the frames of the automatic change dates of anio: frame 0 carries the year and frames
    // 1 to 5 the blocks of rows, as the plan test below checks.
    static config::TramasFechasCambio Tramas(int anio)
    {
        const auto r = config::CrearTramasFechasCambio(config::FechasAutomaticas(anio));
        EXPECT_TRUE(r.tramas);
        // A failed build is reported by the EXPECT above and yields empty frames, so the test
        // fails on later comparisons rather than on an empty optional.
        return r.tramas.value_or(config::TramasFechasCambio{});
    }
    static QByteArray Filas(const config::TramasFechasCambio& t)
    {
        // The five block frames in write order, which is what the meter's registers from 768 on
        // hold once every block has been written.
        return t[1] + t[2] + t[3] + t[4] + t[5];
    }
};

TEST_F(CambiosHorarios, PlanWritesTheBlocksBeforeTheYearThenReadsBack)
{
    const config::TramasFechasCambio t = Tramas(2030);
    const config::PlanProgramacion p = config::PlanCambiosHorarios(t);
    ASSERT_EQ(p.escrituras.size(), 6u);
    ASSERT_EQ(p.lectura.size(), 6u);
    // Block b starts at 768 + 20 * b; the year register 767 comes last.
    const int registros[] = {768, 788, 808, 828, 848, 767};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.escrituras[i].funcion, 16);
        EXPECT_EQ(p.escrituras[i].IdRespuesta, 99);
        // The first two data bytes are the start register, high byte first: 788 gives 3 and 20,
        // since 3 * 256 + 20 = 788.
        EXPECT_EQ(p.escrituras[i].datos.mid(0, 2), test::Bytes({registros[i] >> 8, registros[i] & 0xFF}));
        // After the five header bytes comes the frame itself: block i + 1 for the first five
        // writes, frame 0 for the year write.
        EXPECT_EQ(p.escrituras[i].datos.mid(5), t[i < 5 ? i + 1 : 0]);
        EXPECT_EQ(p.escrituras[i].estado, i < 5 ? T(245) + QChar(' ') + QString::number(i + 1) : T(246));
    }
    EXPECT_EQ(p.escrituras[5].datos, QByteArray::fromHex("02ff000102001e"));
    // The read-back starts with the year (answer 15), then reads the 20 registers of each block
    // under answers 16 to 20.
    EXPECT_EQ(p.lectura[0].datos, QByteArray::fromHex("02fe0002"));
    EXPECT_EQ(p.lectura[0].IdRespuesta, 15);
    EXPECT_EQ(p.lectura[0].estado, T(247));
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        const auto& f = p.lectura[static_cast<size_t>(b + 1)];
        EXPECT_EQ(f.datos, test::Bytes({(768 + 20 * b) >> 8, (768 + 20 * b) & 0xFF, 0, 20}));
        EXPECT_EQ(f.IdRespuesta, 16 + b);
        EXPECT_EQ(f.estado, T(245) + QChar(' ') + QString::number(b + 1));
    }
}

TEST_F(CambiosHorarios, SentFromTheDialogTheTableIsWrittenAndReadBack)
{
    core::programa().ModoFabricante = true;
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico20417);
    ASSERT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonCambiosHora]->isEnabled());
    test::ScriptedDialogs dialogos;
    dialogos.promptAnswers = {QStringLiteral("2030")};
    // The dialog replaces the meter's table by the automatic one from 2030.
    QTimer::singleShot(0, &v, [&v] {
        config::FrmCambioFechas& d = v.CambioFechas();
        d.CmdFichaEquipoTablaFichero[config::FrmCambioFechas::kAutomatico]->click();
        d.CmdFichaEquipoTablaFichero[config::FrmCambioFechas::kEnviar]->click();
    });
    // The click opens the dialog and returns only once it closes; the zero-delay timer queued
    // above fires inside that dialog's event loop and presses its buttons.
    v.CmdFichaEquipo_Click(FrmConfig::kBotonCambiosHora);

    const config::TramasFechasCambio t = Tramas(2030);
    const auto w = meter.writes();
    // The unlock write at 513 comes first, then the six writes of the plan.
    ASSERT_EQ(w.size(), 7);
    EXPECT_EQ(meter.requests().value(0), tramaDesbloqueo());
    const int registros[] = {513, 768, 788, 808, 828, 848, 767};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w[i].start, registros[i]) << i;
    // The year register holds 30 for 2030.
    EXPECT_EQ(meter.registerValue(767), 30);
    EXPECT_EQ(meter.bytes(768, 100), Filas(t));
    // The read-back follows the plan's order: 766 first, then each block.
    EXPECT_EQ(lecturas(), (std::vector<int>{766, 768, 788, 808, 828, 848}));

    // The list is rebuilt from the read-back, so it matches the automatic dates row for row.
    ASSERT_EQ(v.LstCambiosFecha->count(), 25);
    const auto automaticas = config::FechasAutomaticas(2030);
    EXPECT_EQ(v.LstCambiosFecha->item(0)->text(), config::FilaConfig(automaticas.front()));
    EXPECT_EQ(v.LstCambiosFecha->item(24)->text(), config::FilaConfig(automaticas.back()));
    EXPECT_EQ(dialogos.texts(), QStringList{T(248)});
    EXPECT_EQ(dialogos.messages[0].icon, BoxIcon::Information);
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonProgramarTablas]->isEnabled());
    EXPECT_TRUE(v.isVisible());
}

TEST_F(CambiosHorarios, ARefusedBlockLeavesTheOldYearAndOnlyTheReadCommand)
{
    core::programa().ModoFabricante = true;
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico20417);
    test::ScriptedDialogs dialogos;
    const QByteArray antes = meter.bytes(808, 60);
    // The first three requests answer (unlock, blocks at 768 and 788) and the fourth, the block at
    // 808, is refused with exception 4.
    meter.pushFaults({Fault::none(), Fault::none(), Fault::none(), Fault::exceptionCode(4)});
    v.ProgramarCambiosHorarios(Tramas(2030));

    const config::TramasFechasCambio t = Tramas(2030);
    ASSERT_EQ(meter.writes().size(), 3);
    // 40 registers are 80 bytes: the two blocks that went through.
    EXPECT_EQ(meter.bytes(768, 40), Filas(t).left(80));
    // Blocks 3 to 5, from register 808 on, keep their old bytes.
    EXPECT_EQ(meter.bytes(808, 60), antes);
    EXPECT_EQ(meter.registerValue(767), 24) << "the first year is written last";
    EXPECT_TRUE(lecturas().empty());
    ASSERT_EQ(dialogos.messages.size(), 2u);
    // An error message for the refusal comes first, then the failure summary.
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[1].text, T(249));
    EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Critical);
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
    for (int b : {FrmConfig::kBotonCambiosHora, FrmConfig::kBotonBorrarEnergia, FrmConfig::kBotonProgramarTablas})
        EXPECT_FALSE(v.CmdFichaEquipo[b]->isEnabled()) << b;
    EXPECT_FALSE(v.CmdFichaEquipoReset[0]->isEnabled());
}

TEST_F(CambiosHorarios, AFailedReadBackShowsTheRowsReadBeforeIt)
{
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico20417);
    test::ScriptedDialogs dialogos;
    // Seven writes, the year and two blocks read, then a wrong answer.
    std::vector<Fault> f(10, Fault::none());
    for (const Fault& x : f)
        meter.pushFault(x);
    // The eleventh request, the third block's read, gets a CRC fault, and the standing fault makes
    // each retry fail too.
    meter.pushFault(Fault::crc());
    meter.setStandingFault(Fault::crc());
    v.ProgramarCambiosHorarios(Tramas(2030));
    EXPECT_EQ(meter.writes().size(), 7);
    EXPECT_EQ(meter.registerValue(767), 30);
    // Two blocks give ten rows, five per block out of the 25 a full table has.
    EXPECT_EQ(v.LstCambiosFecha->count(), 10);
    ASSERT_GE(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages.back().text, T(249));
    // After the failure, table programming stays off while reading stays on.
    EXPECT_FALSE(v.CmdFichaEquipo[FrmConfig::kBotonProgramarTablas]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
}

}  // namespace
