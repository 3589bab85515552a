#pragma once
// The meter's status word (register 535) as texts and lamps. The texts of its 16
// bits depend on the model and come from the display catalogue of the language
// (section MODELnn, keys R00..R15); the lamps drawn over the model's picture are
// set by model and bit. The lamps are plain values here; the window draws them.
#include <QString>

#include <array>

namespace quelvo::config {

enum class ImagenLampara {
    Ninguna,
    CircularApagada,
    CircularEncendida,
    AnchaApagada,
    AnchaEncendida,
    LineaApagada,
    LineaEncendida,
    Informacion,
};

struct Lampara {
    bool visible = false;
    ImagenLampara imagen = ImagenLampara::Ninguna;
    QString consejo;  // tooltip
};

inline constexpr int kNumLamparas = 12;
inline constexpr int kLamparaInformacion = 8;  // its tooltip holds the whole status text

// imgLedError(0..11) and the labels LblC(31..33) ("E1".."E3", beside lamps 0..2)
// and LblC(34..36) ("L1".."L3", above line lamps 5..7).
struct Indicadores {
    std::array<Lampara, kNumLamparas> lamparas;
    std::array<bool, 3> etiquetaVisible{};
    std::array<QString, 3> etiquetaLinea;
};

// Whether the line label LblC(34 + k) is shown: only beside its line lamp
// 5 + k, and only with a caption. Its caption is kept either way ("L1" stays).
bool EtiquetaLineaVisible(const Indicadores& indicadores, int k);

// The lamps as designed: circular lamps 0..2 clear, 3 and 4 wide and clear, line
// lamps 5..7 clear, 8 the information image (visible), 9..11 wide and clear; all
// hidden but 8; labels "L1", "L2", "L3".
Indicadores IndicadoresIniciales();

// Back to the empty state before a read: circular lamps 0..2 clear and hidden,
// lamps 3..7 and 9..11 hidden, labels 31..33 hidden, captions of 35 and 36 empty,
// every tooltip empty. Lamp 8 and the caption of 34 keep what they had.
void ResetIconosEventos(Indicadores& indicadores);

// Section and key of a bit's text in the display catalogue: "MODEL05", "R04".
QString SeccionModeloEstado(int modelo);
QString ClaveBitEstado(int bit);

// The status text of `palabra` for model index `modelo`: a blank, then each set
// bit's text followed by ", ", then a blank; models 1..5 examine every bit, other
// models none (two blanks). Sets the model's lamps from the state left by
// ResetIconosEventos, and gives the text as the tooltip of lamp 8.
QString StatusTextos(int modelo, int palabra, const std::array<QString, 16>& textosBits, Indicadores& indicadores);

}  // namespace quelvo::config
