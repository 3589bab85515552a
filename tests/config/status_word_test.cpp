// Status word: the text of the set bits by model and the lamps each model sets.
#include "config/status_word.h"

#include <gtest/gtest.h>

using namespace quelvo::config;

namespace {

// Bit texts "B0" to "B15", so each expected string shows which bits were named.
std::array<QString, 16> textos()
{
    std::array<QString, 16> t;
    for (int b = 0; b < 16; ++b)
        t[static_cast<size_t>(b)] = QStringLiteral("B%1").arg(b);
    return t;
}

// Each case starts from the reset state, so lamp and label results depend only on the model and
// the word under test.
Indicadores reiniciados()
{
    Indicadores ind = IndicadoresIniciales();
    ResetIconosEventos(ind);
    return ind;
}

const Lampara& lampara(const Indicadores& ind, int i)
{
    return ind.lamparas[static_cast<size_t>(i)];
}

}  // namespace

TEST(StatusWord, ResetEmptiesLampsButKeepsTheInformationImage)
{
    // Every lamp and label is set away from its reset value first, so the reset's effect on each
    // field can be seen.
    Indicadores ind = IndicadoresIniciales();
    for (Lampara& l : ind.lamparas) {
        l.visible = true;
        l.imagen = ImagenLampara::CircularEncendida;
        l.consejo = QStringLiteral("x");
    }
    ind.etiquetaVisible = {true, true, true};
    ind.etiquetaLinea = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    ResetIconosEventos(ind);
    // The reset clears every tooltip and hides every lamp except the information lamp.
    for (int i = 0; i < kNumLamparas; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lampara(ind, i).consejo.isEmpty());
        EXPECT_EQ(lampara(ind, i).visible, i == kLamparaInformacion);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lampara(ind, i).imagen, ImagenLampara::CircularApagada);
    EXPECT_EQ(lampara(ind, kLamparaInformacion).imagen, ImagenLampara::CircularEncendida);  // kept as it was
    EXPECT_EQ(ind.etiquetaVisible, (std::array<bool, 3>{false, false, false}));
    // The first line caption survives the reset; the other two are cleared.
    EXPECT_EQ(ind.etiquetaLinea, (std::array<QString, 3>{QStringLiteral("A"), QString(), QString()}));
}

TEST(StatusWord, TextsOfTheSetBitsByModel)
{
    struct Caso {
        int modelo;
        int palabra;
        const char* texto;
    };
    // The text is a space, then each named bit's text followed by ", ", then a final space: an
    // empty word gives two spaces, and 4224 (bits 7 and 12) gives " B7, B12,  ". Model 6 names
    // nothing even with all sixteen bits set, and models 7 and 0 give no text for bit 0.
    for (const Caso c : {Caso{2, 0, "  "}, Caso{2, 4224, " B7, B12,  "}, Caso{1, 0x8001, " B0, B15,  "},
                         Caso{3, 0x0010, " B4,  "}, Caso{4, 0xFFFF, nullptr}, Caso{5, 0x0050, " B4, B6,  "},
                         Caso{6, 0xFFFF, "  "}, Caso{7, 0x0001, "  "}, Caso{0, 0x0001, "  "}}) {
        SCOPED_TRACE(testing::Message() << c.modelo << " " << c.palabra);
        Indicadores ind = reiniciados();
        const QString t = StatusTextos(c.modelo, c.palabra, textos(), ind);
        if (c.texto)
            EXPECT_EQ(t, QLatin1String(c.texto));
        else
            EXPECT_EQ(t.count(QStringLiteral(", ")), 16);
        // Whatever text is returned is also put on the information lamp's tooltip.
        EXPECT_EQ(lampara(ind, kLamparaInformacion).consejo, t);
    }
    // A text holding a comma is shown as it stands; a missing text adds only ", ".
    auto t = textos();
    t[3] = QStringLiteral("Cover, open");
    t[5].clear();
    Indicadores ind = reiniciados();
    EXPECT_EQ(StatusTextos(2, 0x0028, t, ind), QStringLiteral(" Cover, open, ,  "));
}

TEST(StatusWord, ThreePhaseLampsOfBits7And12)
{
    Indicadores ind = reiniciados();
    // Bit 7 lights circular lamps 0 and 2, but only lamp 0 gets its text. Bit 12 lights line lamp
    // 5 with its text, while line lamp 6 stays off.
    StatusTextos(2, 4224, textos(), ind);
    EXPECT_EQ(lampara(ind, 0).imagen, ImagenLampara::CircularEncendida);
    EXPECT_EQ(lampara(ind, 0).consejo, QStringLiteral("B7"));
    EXPECT_EQ(lampara(ind, 2).imagen, ImagenLampara::CircularEncendida);
    EXPECT_TRUE(lampara(ind, 2).consejo.isEmpty());
    EXPECT_EQ(lampara(ind, 1).imagen, ImagenLampara::CircularApagada);
    EXPECT_EQ(lampara(ind, 5).imagen, ImagenLampara::LineaEncendida);
    EXPECT_EQ(lampara(ind, 5).consejo, QStringLiteral("B12"));
    EXPECT_EQ(lampara(ind, 6).imagen, ImagenLampara::LineaApagada);
    for (int i : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_TRUE(lampara(ind, i).visible) << i;
    EXPECT_EQ(lampara(ind, 4).imagen, ImagenLampara::AnchaApagada);
    EXPECT_EQ(ind.etiquetaVisible, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(ind.etiquetaLinea[1], QStringLiteral("L2"));
    EXPECT_EQ(ind.etiquetaLinea[2], QStringLiteral("L3"));

    // Bit 4 lights the wide lamp of model 2 only; bits 6 and 15 lamp 1.
    Indicadores dos = reiniciados();
    StatusTextos(2, 0x8050, textos(), dos);
    EXPECT_EQ(lampara(dos, 4).imagen, ImagenLampara::AnchaEncendida);
    EXPECT_EQ(lampara(dos, 4).consejo, QStringLiteral("B4"));
    EXPECT_EQ(lampara(dos, 1).imagen, ImagenLampara::CircularEncendida);
    // Bits 6 and 15 both light lamp 1, and its tooltip ends up holding bit 15's text.
    EXPECT_EQ(lampara(dos, 1).consejo, QStringLiteral("B15"));
    Indicadores tres = reiniciados();
    StatusTextos(3, 0x0010, textos(), tres);
    // Model 3 hides the wide lamp and leaves it unlit despite bit 4.
    EXPECT_FALSE(lampara(tres, 4).visible);
    EXPECT_EQ(lampara(tres, 4).imagen, ImagenLampara::AnchaApagada);
}

TEST(StatusWord, LampsOfTheOtherModels)
{
    // Model 1: one line lamp, no circular lamps, empty captions of L2 and L3.
    Indicadores uno = reiniciados();
    // Bits 12 to 14 are set, yet for model 1 lamp 5 stays off, unlike model 2, where bit 12 lights
    // it.
    StatusTextos(1, 0x7000, textos(), uno);
    EXPECT_TRUE(lampara(uno, 5).visible);
    EXPECT_EQ(lampara(uno, 5).imagen, ImagenLampara::LineaApagada);
    EXPECT_FALSE(lampara(uno, 6).visible);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(lampara(uno, i).visible);
    EXPECT_TRUE(uno.etiquetaLinea[1].isEmpty());

    // Model 5, bit 4: wide lamp 10 hidden, circular lamp 1 lit without a tooltip.
    Indicadores cinco = reiniciados();
    // Bit 12 lights line lamp 5 with its text, as it does for model 2.
    StatusTextos(5, 0x1010, textos(), cinco);
    EXPECT_TRUE(lampara(cinco, 9).visible);
    EXPECT_FALSE(lampara(cinco, 10).visible);
    EXPECT_TRUE(lampara(cinco, 11).visible);
    EXPECT_EQ(lampara(cinco, 1).imagen, ImagenLampara::CircularEncendida);
    EXPECT_TRUE(lampara(cinco, 1).consejo.isEmpty());
    EXPECT_TRUE(lampara(cinco, 1).visible);
    EXPECT_EQ(lampara(cinco, 5).imagen, ImagenLampara::LineaEncendida);
    EXPECT_EQ(lampara(cinco, 5).consejo, QStringLiteral("B12"));
    EXPECT_EQ(lampara(cinco, 2).imagen, ImagenLampara::CircularApagada);

    // Model 4: bits 15 and 6 swap wide lamps 9 and 11; its circular lamps stay hidden.
    Indicadores cuatro = reiniciados();
    StatusTextos(4, 0x8040, textos(), cuatro);
    EXPECT_FALSE(lampara(cuatro, 9).visible);
    EXPECT_TRUE(lampara(cuatro, 10).visible);
    EXPECT_FALSE(lampara(cuatro, 11).visible);
    // Lamps 0 and 2 are lit even though lamp 0 is hidden, so the image alone does not tell whether
    // a lamp is shown.
    EXPECT_EQ(lampara(cuatro, 0).imagen, ImagenLampara::CircularEncendida);
    EXPECT_EQ(lampara(cuatro, 2).imagen, ImagenLampara::CircularEncendida);
    EXPECT_FALSE(lampara(cuatro, 0).visible);
    EXPECT_EQ(cuatro.etiquetaVisible, (std::array<bool, 3>{false, false, false}));

    // Models 6 and 7: circular lamps and labels visible in their reset state.
    for (int modelo : {6, 7}) {
        Indicadores ind = reiniciados();
        StatusTextos(modelo, 0xFFFF, textos(), ind);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(lampara(ind, i).visible);
            EXPECT_EQ(lampara(ind, i).imagen, ImagenLampara::CircularApagada);
        }
        for (int i : {3, 4, 5, 6, 7, 9, 10, 11})
            EXPECT_FALSE(lampara(ind, i).visible);
        EXPECT_EQ(ind.etiquetaVisible, (std::array<bool, 3>{true, true, true}));
    }
}

TEST(StatusWord, LineLabelsOnlyBesideTheirLamps)
{
    // The caption of L1 is never emptied, but a label is shown only beside its lamp.
    Indicadores inicial = reiniciados();
    EXPECT_EQ(inicial.etiquetaLinea[0], QStringLiteral("L1"));
    // Even with the caption present, no label counts as visible while its line lamp is hidden.
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(EtiquetaLineaVisible(inicial, k)) << k;
    struct Caso {
        int modelo;
        std::array<bool, 3> visibles;
    };
    // Bits 12 to 14 are set for every model. A label counts as visible exactly when line lamp 5 +
    // k is visible, so models 6 and 7 report false here although their etiquetaVisible entries are
    // true.
    for (const Caso c : {Caso{1, {true, false, false}}, Caso{2, {true, true, true}}, Caso{3, {true, true, true}},
                         Caso{4, {true, true, true}}, Caso{5, {true, true, true}}, Caso{6, {false, false, false}},
                         Caso{7, {false, false, false}}}) {
        SCOPED_TRACE(c.modelo);
        Indicadores ind = reiniciados();
        StatusTextos(c.modelo, 0x7000, textos(), ind);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(EtiquetaLineaVisible(ind, k), c.visibles[static_cast<size_t>(k)]) << k;
            EXPECT_EQ(EtiquetaLineaVisible(ind, k), lampara(ind, 5 + k).visible) << k;
        }
    }
    // An index past the three lines reports false.
    EXPECT_FALSE(EtiquetaLineaVisible(inicial, 3));
}

TEST(StatusWord, CatalogueSectionAndKeys)
{
    // The model number is zero-padded to two digits after "MODEL", and the bit number to two
    // digits after "R".
    EXPECT_EQ(SeccionModeloEstado(5), QStringLiteral("MODEL05"));
    EXPECT_EQ(ClaveBitEstado(0), QStringLiteral("R00"));
    EXPECT_EQ(ClaveBitEstado(15), QStringLiteral("R15"));
}
