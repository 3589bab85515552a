// Closing the configuration window while a programming runs: the user's close
// (title bar, Escape) hides the window and shows the main window at once, and the
// programming goes on to its end against the simulated meter: every write, the
// read-back and the result box, shown on its own since its window is hidden; the
// record's new address is stored once the run has returned. The main window may
// show another record meanwhile: the run and the stored address keep to the
// window's own. The program's own close at its end still stops the run.
#include "programming_fixture.h"

#include "config/window_checks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace quelvo;
using config::FrmConfig;
using platform::BoxIcon;
using test::Fault;

namespace {

enum class Cierre { BarraTitulo, Escape, Programa };

const char* nombre(Cierre c)
{
    switch (c) {
    case Cierre::BarraTitulo: return "title bar";
    case Cierre::Escape: return "Escape";
    case Cierre::Programa: return "program's own close";
    }
    return "";
}

class CierreDuranteProgramacion : public test::ProgramacionVentana {
protected:
    void TearDown() override
    {
        QObject::disconnect(conexion_);
        test::ProgramacionVentana::TearDown();
    }

    // Closes the window the way `c` does when the meter receives request number
    // `peticion` of the run (from 1), and notes what the user sees at that moment.
    void cerrarEnPeticion(FrmConfig& v, int peticion, Cierre c, std::function<void()> despues = {})
    {
        QObject::disconnect(conexion_);
        alCerrar = {};
        conexion_ = QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [this, &v, peticion, c, despues] {
            if (meter.requestCount() != peticion || alCerrar.hecho)
                return;
            cerrar(v, c);
            alCerrar = {true, v.isVisible(), principalMostrado, static_cast<int>(guardadas.size())};
            if (despues)
                despues();
        });
    }

    static void cerrar(FrmConfig& v, Cierre c)
    {
        switch (c) {
        case Cierre::BarraTitulo: test::CerrarConLaBarra(&v); break;
        case Cierre::Escape: QTest::keyClick(&v, Qt::Key_Escape); break;
        case Cierre::Programa: v.close(); break;
        }
    }

    // What the user saw right after the close.
    struct AlCerrar {
        bool hecho = false;
        bool visible = true;
        int principalMostrado = 0;
        int guardadas = 0;
    } alCerrar;

    // What the main window shows once the user picks another record there: a
    // three-phase meter at address 3, which the simulated meter does not answer.
    void mostrarOtroEquipo()
    {
        equipo.IdEquipo = QStringLiteral("6");
        equipo.Descripcion = QStringLiteral("Meter 6");
        equipo.Direccion = QStringLiteral("3");
        equipo.Modelo = core::IndiceModelo(core::Modelo::Trifasico8423);
        equipo.Lineas = {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    }

    // The boxes after the first (the question) were shown with no parent: the
    // window they belong to was hidden.
    static void cajasSinVentana(const test::ScriptedDialogs& d)
    {
        ASSERT_EQ(d.parents.size(), d.messages.size());
        for (size_t i = 1; i < d.parents.size(); ++i)
            EXPECT_EQ(d.parents[i], nullptr) << d.messages[i].text.toStdString();
    }

private:
    QMetaObject::Connection conexion_;
};

// The clock from the PC at 31/12/24 23:59:59, as the meter's three registers.
const QVector<quint16> kRelojNuevo{0x180C, 0x1F17, 0x3B3B};

TEST_F(CierreDuranteProgramacion, ClockProgrammingClosedAfterTheEnableRowGoesOnToItsEnd)
{
    for (Cierre c : {Cierre::BarraTitulo, Cierre::Escape, Cierre::Programa}) {
        SCOPED_TRACE(nombre(c));
        principalMostrado = 0;
        FrmConfig& v = abrirModelo(core::Modelo::TresPorUno8421);
        v.activateWindow();
        ahora = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
        ASSERT_TRUE(v.ChkFechaHora->isChecked());
        ASSERT_NE(meter.registerValues(544, 3), kRelojNuevo);
        test::ScriptedDialogs dialogos;
        cerrarEnPeticion(v, 1, c);
        v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);

        ASSERT_TRUE(alCerrar.hecho);
        EXPECT_FALSE(alCerrar.visible) << "hidden at once";
        EXPECT_FALSE(v.isVisible());
        if (c == Cierre::Programa) {
            // At the program's end the run stops after its current row, in silence.
            EXPECT_EQ(escrituras(), (std::vector<std::pair<int, QVector<quint16>>>{desbloqueo()}));
            EXPECT_NE(meter.registerValues(544, 3), kRelojNuevo);
            EXPECT_EQ(dialogos.texts(), QStringList{T(193)});
            EXPECT_EQ(principalMostrado, 0);
            continue;
        }
        EXPECT_EQ(alCerrar.principalMostrado, 1) << "the main window shows at once";
        EXPECT_EQ(escrituras(), (std::vector<std::pair<int, QVector<quint16>>>{desbloqueo(), {544, kRelojNuevo}}));
        EXPECT_EQ(lecturas(), std::vector<int>{544});
        EXPECT_EQ(meter.registerValues(544, 3), kRelojNuevo);
        EXPECT_EQ(v.Txt[0]->text(), QStringLiteral("31/12/24 23:59:59"));
        ASSERT_EQ(dialogos.texts(), (QStringList{T(193), T(194)}));
        EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Information);
        EXPECT_EQ(dialogos.parents[0], &v);
        cajasSinVentana(dialogos);
        EXPECT_EQ(principalMostrado, 1);
    }
}

TEST_F(CierreDuranteProgramacion, AFailingProgrammingClosedMidWayStillShowsItsBoxes)
{
    FrmConfig& v = abrirModelo(core::Modelo::TresPorUno8421);
    meter.pushFault(Fault::none());
    meter.setStandingFault(Fault::exceptionCode(4));
    test::ScriptedDialogs dialogos;
    cerrarEnPeticion(v, 1, Cierre::BarraTitulo);
    v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);

    ASSERT_TRUE(alCerrar.hecho);
    EXPECT_FALSE(alCerrar.visible);
    // The clock write went out and was refused: the runner's box, then the failure.
    EXPECT_EQ(meter.requestCount(), 2);
    ASSERT_EQ(dialogos.messages.size(), 3u) << dialogos.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Critical);
    EXPECT_EQ(dialogos.messages[2].text, T(195));
    EXPECT_EQ(dialogos.messages[2].icon, BoxIcon::Critical);
    cajasSinVentana(dialogos);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(principalMostrado, 1);
}

TEST_F(CierreDuranteProgramacion, ProgrammingsOfSeveralFramesOrTablesClosedMidWaySendThemAll)
{
    using Escrituras = std::vector<std::pair<int, QVector<quint16>>>;
    const struct {
        const char* nombre;
        core::Modelo modelo;
        std::function<void(FrmConfig&)> orden;
        int cerrarEn;  // request of the run at which the window is closed
        std::function<void()> comprobar;
        QStringList cajas;
    } casos[] = {
        {"day tables and holidays: 20 frames after the enable row", core::Modelo::TresPorUno8421,
         [](FrmConfig& v) { v.CmdFichaEquipo_Click(FrmConfig::kBotonProgramarTablas); }, 3,
         [this] {
             const auto w = meter.writes();
             ASSERT_EQ(w.size(), 21);
             EXPECT_EQ(w[0].start, 513);
             EXPECT_EQ(w[1].start, 592);
             EXPECT_EQ(w[20].start, 2048 + 32 * 11);
             EXPECT_TRUE(lecturas().empty());
         },
         {T(258) + QStringLiteral("\r\n") + T(198), T(227)}},
        {"event clears: the clears, then the frame read back", core::Modelo::Trifasico8423,
         [](FrmConfig& v) { v.CmdFichaEquipoReset_Click(3); }, 2,
         [this] {
             EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(), {1184, {0}}, {1248, {0}}, {1264, {0}}}));
             EXPECT_EQ(lecturas(), (std::vector<int>{1024, 1184, 1248, 1264}));
         },
         {T(221), T(222) + QChar(' ') + T(223)}},
    };
    const core::EquipoMostrado propio = equipo;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        principalMostrado = 0;
        equipo = propio;
        FrmConfig& v = abrirModelo(c.modelo);
        test::ScriptedDialogs dialogos;
        // The main window, shown at once, selects another record at another address.
        cerrarEnPeticion(v, c.cerrarEn, Cierre::BarraTitulo, [this] { mostrarOtroEquipo(); });
        c.orden(v);

        ASSERT_TRUE(alCerrar.hecho);
        EXPECT_FALSE(alCerrar.visible);
        c.comprobar();
        EXPECT_EQ(test::Direcciones(meter), QList<int>(meter.requestCount(), 1))
            << "every table of the command goes to the window's own meter";
        EXPECT_EQ(dialogos.texts(), c.cajas);
        ASSERT_EQ(dialogos.messages.size(), 2u);
        EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Information);
        cajasSinVentana(dialogos);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(principalMostrado, 1);
    }
}

// The main window shows another record once the window is closed: the new
// address still goes to the record the window was opened for, and only to it.
TEST_F(CierreDuranteProgramacion, ANewAddressClosedDuringItsRunIsStoredOnceTheRunHasEnded)
{
    FrmConfig& v = abrirModelo(core::Modelo::TresPorUno8421);
    v.Txt[1]->setText(QStringLiteral("9"));
    test::ScriptedDialogs dialogos;
    // Another record selected, then opened again from the main window while the
    // run goes on: no second run.
    int oculto = -1;
    cerrarEnPeticion(v, 1, Cierre::Escape, [this, &oculto] {
        mostrarOtroEquipo();
        const int antes = principalOculto;
        abrir();
        oculto = principalOculto - antes;
    });
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDireccion);

    ASSERT_TRUE(alCerrar.hecho);
    EXPECT_FALSE(alCerrar.visible);
    EXPECT_EQ(alCerrar.guardadas, 0) << "the record waits for the run";
    EXPECT_EQ(oculto, 0);
    EXPECT_EQ(escrituras(), (std::vector<std::pair<int, QVector<quint16>>>{desbloqueo(), {528, {9}}}));
    EXPECT_EQ(meter.requestCount(), 2);
    EXPECT_EQ(meter.addresses(), QList<int>{9});
    EXPECT_EQ(dialogos.texts(), (QStringList{T(200), T(202)}));
    cajasSinVentana(dialogos);
    EXPECT_EQ(v.TagDireccion, QStringLiteral("9"));
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0].IdEquipo, 5);
    EXPECT_EQ(guardadas[0].Descripcion, QStringLiteral("Meter 5"));
    EXPECT_EQ(guardadas[0].Direccion, QStringLiteral("9"));
    EXPECT_EQ(guardadas[0].L1, QStringLiteral("Pump"));
    EXPECT_EQ(recargados, QStringList{QStringLiteral("5")});
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(principalMostrado, 1);
}

}  // namespace
