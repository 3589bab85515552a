#pragma once
// A small world for the web answers: three meters, stored energies and a load
// curve in a temporary database, page texts "W0".."W70", program texts
// "G0".."G699", prices and separators, handed to the service as its services.
#include "core/language.h"
#include "web/xml_service.h"
#include "core/database.h"
#include "core/program_state.h"
#include "support/fixtures/test_database.h"

#include <gtest/gtest.h>

namespace quelvo::test {

class WebMundo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bd_.ok()) << bd_.error().toStdString();
        for (int i = 0; i <= core::kUltimoTextoIdioma; ++i)
            textosIdioma_ << QStringLiteral("G%1").arg(i);
        textosIdioma_[24] = QStringLiteral("Ninguno");
        for (int i = 0; i <= 70; ++i)
            textosWeb_ << QStringLiteral("W%1").arg(i);
        precios_ = {0.0f, 0.15f, 0.15f, 0.15f, 0.15f};
        separadores_ = {u';', u',', u'-', u'*'};

        auto a = BaseDatosPrueba::equipo(QStringLiteral("Meter A"));
        a.Modelo = 3;
        ASSERT_EQ(bd_.anadirEquipo(a, 1, 5), 1);
        auto b = BaseDatosPrueba::equipo(QStringLiteral("O'Brien <&> \"x\""));
        b.Modelo = 0;
        ASSERT_EQ(bd_.anadirEquipo(b, 2), 2);
        auto c = BaseDatosPrueba::equipo(QStringLiteral("  Trafo  "));
        c.Modelo = 6;
        ASSERT_EQ(bd_.anadirEquipo(c, 3, 0), 3);

        // Months of meter 1, magnitude 0 (tenths), one outside the range, one of another code.
        ASSERT_TRUE(bd_.anadirAcumulado(1, 2305, 0, 1, 1, 1, 1, 1));
        ASSERT_TRUE(bd_.anadirAcumulado(1, 2311, 0, 10000, 4000, 3000, 2000, 1000));
        ASSERT_TRUE(bd_.anadirAcumulado(1, 2312, 0, 10125, 4050, 3035, 2025, 1015));
        ASSERT_TRUE(bd_.anadirAcumulado(1, 2401, 0, 9000, 3000, 3000, 2000, 1000));
        ASSERT_TRUE(bd_.anadirAcumulado(1, 2312, 10, 7, 7, 7, 7, 7));
        // Load curve of meter 1 (ratio 5, divisor 100) and meter 3 (model 6, ratio 0: divisor 1000).
        ASSERT_TRUE(bd_.anadirCurva(1, 2401152345LL, 0, 250));
        ASSERT_TRUE(bd_.anadirCurva(1, 2401160000LL, 0, 3));
        ASSERT_TRUE(bd_.anadirCurva(1, 2401160015LL, 0, 1));
        ASSERT_TRUE(bd_.anadirCurva(1, 2401170000LL, 0, 99));
        ASSERT_TRUE(bd_.anadirCurva(1, 2401160000LL, 1, 99));
        ASSERT_TRUE(bd_.anadirCurva(3, 2401160000LL, 0, 1235));

        // The model list's entry 0 is named by program text 24 as the database loads it.
        guardado_ = core::programa();
        core::programa().TextosIdioma = textosIdioma_;
        ASSERT_TRUE(bd_.abrirYCargar(base_));
    }
    void TearDown() override
    {
        core::programa() = guardado_;
    }

    // The service's view of this world: each value read when a request needs it.
    web::ServiciosWeb servicios()
    {
        web::ServiciosWeb s;
        s.base = &base_;
        s.textosWeb = [this] { return textosWeb_; };
        s.precios = [this] { return precios_; };
        s.fijarPrecios = [this](const std::array<float, 5>& p) { precios_ = p; };
        s.separadores = [this] { return separadores_; };
        s.curvaLeida = [this] { return curvasLeidas_.Lista(); };
        return s;
    }

    // A request line with the eight parameters 0..7.
    static QString peticion(const QString& orden, const QString& id = {}, const QString& desde = {},
                            const QString& hasta = {}, const QString& magnitud = {}, const QString& precios = {})
    {
        return QStringLiteral("GET /XML.PHP?a0=0&a1=%1&a2=%2&a3=%3&a4=%4&a5=%5&a6=%6&a7=0 HTTP/1.1\r\n")
            .arg(orden, id, desde, hasta, magnitud, precios);
    }

    BaseDatosPrueba bd_;
    core::BaseDatosEquipos base_{QStringLiteral("web_test_base")};
    QStringList textosIdioma_;
    QStringList textosWeb_;
    std::array<float, 5> precios_{};
    web::SeparadoresCsv separadores_;
    web::CurvasLeidas curvasLeidas_;  // what the load-curve windows report
    core::Programa guardado_;
};

// Expected texts, written out by hand.
inline const QString kCR = QStringLiteral("\r");
inline const QString kEquiposEsperados =
    QStringLiteral("<respuesta>\r   <id>2</id>\r  <datos>\r"
                   "    <eq Id='1' M='Contador trifásico' N='Meter A' IdMod='3' I='images/03.jpg'/>\r"
                   "    <eq Id='2' M='Ninguno' N='O&apos;Brien &lt;&amp;&gt; &quot;x&quot;' IdMod='0' I='images/00.jpg'/>\r"
                   "    <eq Id='3' M='Contador trifásico para transformadores' N='Trafo' IdMod='6' I='images/06.jpg'/>\r"
                   "   </datos>\r </respuesta>\r");

}  // namespace quelvo::test
