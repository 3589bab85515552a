// Arming: the activation time as typed, the configuration check and its
// messages, and the switch with its waiting tick.
#include "autoread/run_setup.h"

#include "core/meter_kinds.h"
#include "support/marked_texts.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::autoread;

// LeerActivacion accepts only dd/MM/yyyy HH:mm with two-digit fields, no extra characters and a
// real calendar date. The result is built in UTC; for example, the leap day of 2024 at 23:59 is
// accepted.
TEST(LeerActivacion, OnlyARealDateInTheExactForm)
{
    EXPECT_EQ(LeerActivacion(QStringLiteral("29/02/2024 23:59")), QDateTime(QDate(2024, 2, 29), QTime(23, 59), Qt::UTC));
    // Each bad string breaks one rule: an impossible day, a one-digit day, a wrong date separator,
    // hour 24, minute 60, a T separator, a trailing space, a non-digit, a dot in the time, or
    // empty text.
    for (const char* malo : {"31/02/2024 10:00", "1/02/2024 10:00", "01-02-2024 10:00", "01/02/2024 24:00",
                             "01/02/2024 10:60", "01/02/2024T10:00", "01/02/2024 10:00 ", "0a/02/2024 10:00",
                             "01/02/2024 10.00", ""})
        EXPECT_FALSE(LeerActivacion(QString::fromLatin1(malo))) << malo;
}

class ComprobacionConfiguracion : public test::ConTextosMarcados {};

TEST_F(ComprobacionConfiguracion, TheLastFailingCheckGivesTheMessage)
{
    core::TipoEquipo trifasico;
    trifasico.IdEquipo = 1;
    trifasico.Modelo = core::IndiceModelo(core::Modelo::Trifasico8423);
    core::TipoEquipo tresPorUno;
    tresPorUno.IdEquipo = 2;
    tresPorUno.Modelo = core::IndiceModelo(core::Modelo::TresPorUno8421);
    core::TipoEquipo tresPorUno8422;
    tresPorUno8422.IdEquipo = 3;
    tresPorUno8422.Modelo = core::IndiceModelo(core::Modelo::TresPorUno8422);
    // Nodes: 1 the three-phase meter, 2 the 8421 with its lines 3..5, 6 the 8422.
    ArbolMedidores ambos;
    // ambos holds the root and the meters numbered in the comment above. soloRaiz has the root
    // with no meters, and sinArbol is never loaded.
    ambos.Cargar(QStringLiteral("C"), {trifasico, tresPorUno, tresPorUno8422});
    ArbolMedidores soloRaiz;
    soloRaiz.Cargar(QStringLiteral("C"), {});
    ArbolMedidores sinArbol;

    // The tree is taken by value, so each marked copy leaves ambos untouched; node 0 is the root.
    auto marcado = [](ArbolMedidores a, std::initializer_list<int> nodos) {
        for (int i : nodos)
            a.MarcarUsuario(i, true);
        return a;
    };
    const ArbolMedidores todos = marcado(ambos, {0});
    const ArbolMedidores soloTresPorUno = marcado(ambos, {2});
    const ArbolMedidores solo8422 = marcado(ambos, {6});
    const ArbolMedidores ambos3x1 = marcado(ambos, {2, 6});
    const ArbolMedidores trifasicoY8422 = marcado(ambos, {1, 6});
    // nada is an unmarked copy, so no meter is ticked.
    const ArbolMedidores nada = ambos;

    // energia asks for accumulated value 0 only, and curva asks for curve 1 only.
    DatosSolicitados energia;
    energia.acumulados[0] = true;
    DatosSolicitados curva;
    curva.curvas[1] = true;
    DatosSolicitados curvaYEnergia = curva;
    curvaYEnergia.acumulados[0] = true;
    const DatosSolicitados ninguno;
    const QString bien = QStringLiteral("01/02/2024 10:00");

    // When several checks fail, the message of the last one wins: a bad date together with no data
    // gives T464, not T460. Attempts of "1" and "9" pass, while "0" or empty fail. Curves asked
    // only of 3x1 models are refused with T535, but an energy alone on those models passes, and so
    // do curves with any other meter ticked.
    const struct {
        const char* caso;
        QString fecha, intentos;
        const ArbolMedidores* arbol;
        DatosSolicitados datos;
        QString mensaje;
    } casos[] = {
        {"everything right", bien, QStringLiteral("1"), &todos, energia, QString()},
        {"nine attempts", bien, QStringLiteral("9"), &todos, energia, QString()},
        {"no date", QString(), QStringLiteral("1"), &todos, energia, QStringLiteral("T460")},
        {"not a date", QStringLiteral("31/02/2024 10:00"), QStringLiteral("1"), &todos, energia, QStringLiteral("T460")},
        {"0 attempts", bien, QStringLiteral("0"), &todos, energia, QStringLiteral("T460")},
        {"no attempts", bien, QString(), &todos, energia, QStringLiteral("T460")},
        {"root alone", bien, QStringLiteral("1"), &soloRaiz, energia, QStringLiteral("No existen Instalaciones")},
        {"nothing ticked", bien, QStringLiteral("1"), &nada, energia, QStringLiteral("T456")},
        {"no tree at all", bien, QStringLiteral("1"), &sinArbol, energia, QStringLiteral("T456")},
        {"curves of 3x1 meters only", bien, QStringLiteral("1"), &soloTresPorUno, curva, QStringLiteral("T535")},
        {"curves of an 8422 only", bien, QStringLiteral("1"), &solo8422, curva, QStringLiteral("T535")},
        {"curves of both 3x1 models only", bien, QStringLiteral("1"), &ambos3x1, curva, QStringLiteral("T535")},
        // The whole run is refused, its energies too.
        {"curves and an energy of 3x1 meters only", bien, QStringLiteral("1"), &ambos3x1, curvaYEnergia,
         QStringLiteral("T535")},
        {"an energy of 3x1 meters only", bien, QStringLiteral("1"), &ambos3x1, energia, QString()},
        {"curves with an 8422 and another meter ticked", bien, QStringLiteral("1"), &trifasicoY8422, curva, QString()},
        {"curves with another meter ticked", bien, QStringLiteral("1"), &todos, curva, QString()},
        {"no data", bien, QStringLiteral("1"), &todos, ninguno, QStringLiteral("T464")},
        {"a date error and no data: only the last", QStringLiteral("x"), QStringLiteral("1"), &todos, ninguno,
         QStringLiteral("T464")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The braced input fills the fields in order: date text, attempts text, tree pointer,
        // requested data.
        EXPECT_EQ(ComprobarConfiguracion({c.fecha, c.intentos, c.arbol, c.datos}), c.mensaje);
    }
}

TEST(InterruptorAutomatico, ArmsWaitsStartsAndStops)
{
    const QDateTime activacion(QDate(2026, 12, 13), QTime(3, 0));
    const QDateTime antes = activacion.addSecs(-60);

    InterruptorAutomatico s;
    EXPECT_EQ(s.Tag(), QString());
    // Pulsar(false) stands for a failed configuration check and leaves the switch off.
    EXPECT_FALSE(s.Pulsar(false));  // a refused check changes nothing
    EXPECT_EQ(s.modo(), InterruptorAutomatico::Modo::Apagado);
    EXPECT_TRUE(s.Pulsar(true));
    EXPECT_EQ(s.Tag(), QStringLiteral("ON"));
    EXPECT_TRUE(s.EnMarcha());

    // The animation runs through its four frames.
    QList<int> fases;
    // Six waiting ticks cycle frames 2 to 5 and wrap back to 2; once the switch is off, the frame
    // is 1.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.Tick(antes, activacion), InterruptorAutomatico::Tic::Esperar);
        fases << s.FaseAnimacion();
    }
    EXPECT_EQ(fases, (QList<int>{2, 3, 4, 5, 2, 3}));

    // A stop request turns it off at the next tick.
    s.Pulsar(true);
    EXPECT_TRUE(s.PararSolicitado());
    EXPECT_EQ(s.Tag(), QStringLiteral("ON"));
    EXPECT_EQ(s.Tick(antes, activacion), InterruptorAutomatico::Tic::Apagar);
    EXPECT_EQ(s.Tag(), QStringLiteral("OFF"));
    EXPECT_FALSE(s.EnMarcha());
    EXPECT_FALSE(s.PararSolicitado());
    EXPECT_EQ(s.FaseAnimacion(), 1);

    // A stop asked for just before the activation instant is not honoured.
    ASSERT_TRUE(s.Pulsar(true));
    s.Pulsar(true);
    EXPECT_EQ(s.Tick(activacion, activacion), InterruptorAutomatico::Tic::Iniciar);
    s.ComenzarLectura();
    EXPECT_EQ(s.modo(), InterruptorAutomatico::Modo::Leyendo);
    EXPECT_FALSE(s.PararSolicitado());
    s.ModoOff();
    EXPECT_EQ(s.Tag(), QStringLiteral("OFF"));

    // An activation time already past starts at the first tick.
    ASSERT_TRUE(s.Pulsar(true));
    // Any now later than the activation starts the run; here now is one day past it.
    EXPECT_EQ(s.Tick(activacion.addDays(1), activacion), InterruptorAutomatico::Tic::Iniciar);
}

TEST(InterruptorAutomatico, StartsWhenTheLocalClockReadsTheTimeTypedOrALaterOne)
{
    // Madrid's clock goes from 02:00 to 03:00 on 29 March 2026 (01:00 UTC) and
    // from 03:00 back to 02:00 on 25 October 2026 (01:00 UTC).
    const test::ZonaHoraria madrid("Europe/Madrid");
    // Turns a UTC instant into local time under the zone that ZonaHoraria sets.
    const auto local = [](int mes, int dia, int h, int m) {
        return QDateTime(QDate(2026, mes, dia), QTime(h, m), Qt::UTC).toLocalTime();
    };
    // Spring-change 01:00 UTC must read 03:00 local; otherwise the system lacks the zone's rules
    // and the rows below would mean nothing.
    ASSERT_EQ(local(3, 29, 1, 0).time(), QTime(3, 0)) << "no zone data for Europe/Madrid";

    struct Fila { const char* tecleada; QDateTime ahora; InterruptorAutomatico::Tic tic; };
    using Tic = InterruptorAutomatico::Tic;
    const Fila filas[] = {
        // Times the spring change skips: reached at 03:00.
        {"29/03/2026 02:30", local(3, 29, 0, 59), Tic::Esperar},  // 01:59
        {"29/03/2026 02:30", local(3, 29, 1, 0), Tic::Iniciar},   // 03:00
        {"29/03/2026 02:00", local(3, 29, 0, 59), Tic::Esperar},
        {"29/03/2026 02:00", local(3, 29, 1, 0), Tic::Iniciar},
        {"29/03/2026 02:59", local(3, 29, 1, 5), Tic::Iniciar},   // armed after the change
        // Around it, as on any other night.
        {"29/03/2026 03:10", local(3, 29, 1, 9), Tic::Esperar},   // 03:09
        {"29/03/2026 03:10", local(3, 29, 1, 10), Tic::Iniciar},
        {"29/03/2026 01:30", local(3, 29, 0, 30), Tic::Iniciar},  // 01:30
        // The hour the autumn change repeats: its first 02:30.
        {"25/10/2026 02:30", local(10, 25, 0, 29), Tic::Esperar},
        {"25/10/2026 02:30", local(10, 25, 0, 30), Tic::Iniciar},
    };
    // Each row arms a fresh switch, so no state carries from one row to the next.
    for (const Fila& f : filas) {
        SCOPED_TRACE(std::string(f.tecleada) + " at " + f.ahora.toString(Qt::ISODate).toStdString());
        const std::optional<QDateTime> activacion = LeerActivacion(QString::fromLatin1(f.tecleada));
        ASSERT_TRUE(activacion);
        InterruptorAutomatico s;
        ASSERT_TRUE(s.Pulsar(true));
        EXPECT_EQ(s.Tick(f.ahora, *activacion), f.tic);
    }
}
