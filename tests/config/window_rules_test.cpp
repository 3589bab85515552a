// Rules of the configuration window without its controls: frames by model, table
// summaries, what a read brought in, and the record written after an address change.
#include "config/table_summaries.h"
#include "config/window_rules.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;

// Each case pairs a model number with the layout DisposicionModelo must give it: models 0 and 3
// share model 1's right and centre frames, differing only in the old-events flag, which models 1
// and 7 alone set.
TEST(WindowRules, FramesInFrontByModel)
{
    struct Caso {
        int modelo;
        bool antiguos;
        FrenteDerecho derecho;
        FrenteCentro centro;
        bool unidad;
        bool lineas;
        // The number compared with textoEventosExtendidos; it is 536 for models 4 and 5 and 522
        // for every other case.
        int texto;
    };
    for (const Caso c : {
             Caso{1, true, FrenteDerecho::Telon, FrenteCentro::Curva, false, false, 522},
             Caso{2, false, FrenteDerecho::ReleUnico, FrenteCentro::Curva, false, false, 522},
             Caso{3, false, FrenteDerecho::Telon, FrenteCentro::Curva, false, false, 522},
             Caso{4, false, FrenteDerecho::Reles3x1, FrenteCentro::Prepago, false, true, 536},
             Caso{5, false, FrenteDerecho::Reles3x1, FrenteCentro::Curva, false, true, 536},
             Caso{6, false, FrenteDerecho::Relaciones, FrenteCentro::Curva, true, false, 522},
             Caso{7, true, FrenteDerecho::Telon, FrenteCentro::Curva, false, false, 522},
             Caso{0, false, FrenteDerecho::Telon, FrenteCentro::Curva, false, false, 522},
         }) {
        SCOPED_TRACE(c.modelo);
        const Disposicion d = DisposicionModelo(c.modelo);
        EXPECT_EQ(d.eventosAntiguos, c.antiguos);
        EXPECT_EQ(d.derecho, c.derecho);
        EXPECT_EQ(d.centro, c.centro);
        EXPECT_EQ(d.unidadDisplay, c.unidad);
        EXPECT_EQ(d.nombresLineas, c.lineas);
        EXPECT_EQ(d.textoEventosExtendidos, c.texto);
    }
    // ConsejoLinea trims, then pads one space on each side: "  Kitchen " becomes " Kitchen ".
    // TituloLinea trims and appends " :", so " Kitchen  " becomes "Kitchen :".
    EXPECT_EQ(ConsejoLinea(QStringLiteral("  Kitchen ")), QStringLiteral(" Kitchen "));
    EXPECT_EQ(TituloLinea(QStringLiteral(" Kitchen  ")), QStringLiteral("Kitchen :"));
}

// The title keeps at most three periods and adds ",.." when a fourth is present, while the tool
// tip lists them all; in both, " - " inside an entry closes up to "-".
TEST(WindowRules, TableSummaries)
{
    using Tabla = std::array<QString, core::kPeriodosPorTabla>;
    struct Caso {
        Tabla tabla;
        const char* titulo;
        const char* texto;
    };
    // Each of these entries is exactly ten characters long, so each counts as a period.
    const QString t3 = QStringLiteral("00:00 - T3"), t1 = QStringLiteral("08:00 - T1"), t2 = QStringLiteral("22:00 - T2");
    for (const Caso& c : {
             Caso{Tabla{t3, t1, t2}, "00:00-T3, 08:00-T1, 22:00-T2", "00:00-T3, 08:00-T1, 22:00-T2"},
             Caso{Tabla{t3, t1, t2, QStringLiteral("23:00 - T4")}, "00:00-T3, 08:00-T1, 22:00-T2,..",
                  "00:00-T3, 08:00-T1, 22:00-T2, 23:00-T4"},
             Caso{Tabla{QStringLiteral("06:00 - T4")}, "06:00-T4", "06:00-T4"},
             Caso{Tabla{}, "", ""},
             // Only entries of exactly ten characters are periods.
             Caso{Tabla{QStringLiteral("6:00 - T4"), QString(), t2}, "22:00-T2", "22:00-T2"},
         }) {
        SCOPED_TRACE(c.texto);
        const ResumenTabla r = ResumenTablaDia(c.tabla);
        EXPECT_EQ(r.titulo, QLatin1String(c.titulo));
        // Whatever the table holds, the tool tip carries one leading and one trailing space, even
        // when it is empty.
        EXPECT_EQ(r.consejo, QChar(' ') + QLatin1String(c.texto) + QChar(' '));
    }
}

// A fresh TablasLeidas misses 20 items. Marking 8 tables and 2 months leaves 10, so those items
// are 8 tables and 12 months. The clave lambda zero-pads to three digits, so 5 becomes "L005".
TEST(WindowRules, TablesReadAndWhatIsMissing)
{
    TablasLeidas t;
    auto clave = [](int n) { return QStringLiteral("L%1").arg(n, 3, 10, QChar('0')); };
    EXPECT_FALSE(t.Completas());
    EXPECT_EQ(t.Faltan(clave).size(), 20);
    for (int i = 0; i < 8; ++i)
        t.MarcarTabla(i);
    t.MarcarMes(1);
    t.MarcarMes(2);
    t.MarcarTabla(8);   // out of range: ignored
    // Month 13 is past twelve, so the count below still stays at ten.
    t.MarcarMes(13);
    EXPECT_FALSE(t.Completas());
    const QStringList faltan = t.Faltan(clave);
    ASSERT_EQ(faltan.size(), 10);
    EXPECT_EQ(faltan.first(), QStringLiteral("L153 L483"));
    EXPECT_EQ(faltan.last(), QStringLiteral("L162 L483"));
    for (int m = 3; m <= 12; ++m)
        t.MarcarMes(m);
    EXPECT_TRUE(t.Completas());
    EXPECT_TRUE(t.Faltan(clave).isEmpty());
    // Reiniciar drops every mark, table 0 included, and Faltan then starts with "L499".
    t.Reiniciar();
    EXPECT_FALSE(t.TablaLeida(0));
    EXPECT_EQ(t.Faltan(clave).first(), QStringLiteral("L499"));
}

// FichaConDireccionNueva turns the shown record back into a stored one. It trims the text fields,
// parses "12  " to 12 and " 5020 " to 5020, and writes the new address 33 as "33".
TEST(WindowRules, RecordAfterAnAddressChangeKeepsItsLineNames)
{
    core::EquipoMostrado e;
    e.IdEquipo = QStringLiteral("12  ");
    e.Descripcion = QStringLiteral(" Plant A ");
    e.Cliente = QStringLiteral(" ACME ");
    e.Nombre = QStringLiteral(" North ");
    e.Direccion = QStringLiteral("17");
    // Model 2 is used because, as the first test shows, its layout has no line names.
    e.Modelo = 2;
    e.Conexion = 2;
    e.Puerto = QStringLiteral(" 5020 ");
    e.IP = QStringLiteral(" 10.0.0.9 ");
    e.SetPort = 3;
    e.Telefono = QStringLiteral(" 600 ");
    e.Lineas = {QStringLiteral(" Pump "), QStringLiteral("Fan"), QStringLiteral("Light ")};
    const core::TipoEquipo f = FichaConDireccionNueva(e, 33);
    EXPECT_EQ(f.IdEquipo, 12);
    EXPECT_EQ(f.Descripcion, QStringLiteral("Plant A"));
    EXPECT_EQ(f.Direccion, QStringLiteral("33"));
    EXPECT_EQ(f.Modelo, 2);
    EXPECT_EQ(f.Conexion, 2);
    EXPECT_EQ(f.Puerto, 5020);
    EXPECT_EQ(f.IP, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(f.SetPort, 3);
    // The phone number goes through untrimmed, unlike the other text fields.
    EXPECT_EQ(f.Telefono, QStringLiteral(" 600 "));
    EXPECT_EQ(f.Cliente, QStringLiteral("ACME"));
    EXPECT_EQ(f.Nombre, QStringLiteral("North"));
    // Model 2 has no line names on screen, yet the record keeps its own.
    EXPECT_EQ(f.L1, QStringLiteral("Pump"));
    EXPECT_EQ(f.L2, QStringLiteral("Fan"));
    EXPECT_EQ(f.L3, QStringLiteral("Light"));
}
