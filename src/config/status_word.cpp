/*
 * Turns the meter's status word into a status text and the states of twelve lamps held in an
 * Indicadores value that the caller owns. IndicadoresIniciales gives the designed look.
 * ResetIconosEventos clears that state before a read. StatusTextos then shows the lamps of the
 * model and lights them bit by bit, so it relies on the reset having run first. The two key
 * builders give the catalogue names under which the bit texts are looked up.
 */
#include "config/status_word.h"

#include "core/meter_kinds.h"

namespace quelvo::config {

namespace {

using core::Modelo;

constexpr int kLamparaAncha = 4;     // one wide lamp, model 8423
constexpr int kPrimeraLinea = 5;     // line lamps 5..7
constexpr int kPrimeraAncha3x1 = 9;  // wide lamps 9..11 of the 3x1 meters

bool bitActivo(int palabra, int bit)
{
    // Bit 0 is the lowest: palabra 0x0010 with bit 4 gives true.
    return (palabra >> bit) & 1;
}

// Sets only the image and the tooltip. Visibility is left to the caller.
void encender(Lampara& l, ImagenLampara imagen, const QString& consejo)
{
    l.imagen = imagen;
    l.consejo = consejo;
}

}  // namespace

bool EtiquetaLineaVisible(const Indicadores& ind, int k)
{
    // k outside 0..2 is refused before it can index the arrays. Lamp 5 + k must be visible and
    // caption k must be non-empty.
    if (k < 0 || k >= 3)
        return false;
    return ind.lamparas[static_cast<size_t>(kPrimeraLinea + k)].visible &&
           !ind.etiquetaLinea[static_cast<size_t>(k)].isEmpty();
}

Indicadores IndicadoresIniciales()
{
    Indicadores ind;
    for (int i = 0; i < kNumLamparas; ++i) {
        Lampara& l = ind.lamparas[static_cast<size_t>(i)];
        // Lamps 0..2 are circular, 5..7 are line lamps, 8 is the information lamp, and the rest
        // (3, 4, 9, 10 and 11) are wide.
        if (i <= 2)
            l.imagen = ImagenLampara::CircularApagada;
        else if (i >= kPrimeraLinea && i < kPrimeraLinea + 3)
            l.imagen = ImagenLampara::LineaApagada;
        else if (i == kLamparaInformacion)
            l.imagen = ImagenLampara::Informacion;
        else
            l.imagen = ImagenLampara::AnchaApagada;
    }
    // Every other lamp keeps the default visible = false.
    ind.lamparas[kLamparaInformacion].visible = true;
    ind.etiquetaLinea = {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")};
    return ind;
}

void ResetIconosEventos(Indicadores& ind)
{
    for (int i = 0; i < 3; ++i)
        ind.lamparas[static_cast<size_t>(i)].imagen = ImagenLampara::CircularApagada;
    // Lamp 8 is not in this list, so it keeps its visibility. Lamps 0..2 are hidden by the last
    // loop.
    for (int i : {3, 4, 5, 6, 7, 9, 10, 11})
        ind.lamparas[static_cast<size_t>(i)].visible = false;
    // Caption 0 ("L1") is not cleared. StatusTextos writes captions 1 and 2 back for the
    // three-phase and 3x1 models.
    ind.etiquetaLinea[1].clear();
    ind.etiquetaLinea[2].clear();
    for (Lampara& l : ind.lamparas)
        l.consejo.clear();
    for (int i = 0; i < 3; ++i) {
        ind.lamparas[static_cast<size_t>(i)].visible = false;
        ind.etiquetaVisible[static_cast<size_t>(i)] = false;
    }
}

QString SeccionModeloEstado(int modelo)
{
    // The model is padded to two digits with zeros: 5 gives "MODEL05", 12 gives "MODEL12".
    return QStringLiteral("MODEL%1").arg(modelo, 2, 10, QChar('0'));
}

QString ClaveBitEstado(int bit)
{
    // Same padding: bit 4 gives "R04".
    return QStringLiteral("R%1").arg(bit, 2, 10, QChar('0'));
}

QString StatusTextos(int modelo, int palabra, const std::array<QString, 16>& textos, Indicadores& ind)
{
    auto lampara = [&ind](int i) -> Lampara& { return ind.lamparas[static_cast<size_t>(i)]; };

    // The circular lamps and their labels are shown for every model except 7315 and 8422,
    // including models that go through no bit loop.
    const bool circulares = !core::EsModelo(modelo, Modelo::Monofasico7315) && !core::EsModelo(modelo, Modelo::TresPorUno8422);
    for (int i = 0; i < 3; ++i) {
        lampara(i).visible = circulares;
        ind.etiquetaVisible[static_cast<size_t>(i)] = circulares;
    }

    const bool trifasico = core::EsModelo(modelo, Modelo::Trifasico8423) || core::EsModelo(modelo, Modelo::Trifasico20417);
    const bool tresPorUno = core::EsModelo(modelo, Modelo::TresPorUno8422) || core::EsModelo(modelo, Modelo::TresPorUno8421);
    // Only these five models go through the bit loop. For any other model the text stays as two
    // blanks.
    const bool examina = core::EsModelo(modelo, Modelo::Monofasico7315) || trifasico || tresPorUno;

    // Set-up of the model's lamps.
    if (core::EsModelo(modelo, Modelo::Monofasico7315)) {
        // The single-phase meter shows only line lamp 5, and its other two captions are emptied.
        lampara(kPrimeraLinea).visible = true;
        lampara(kPrimeraLinea).imagen = ImagenLampara::LineaApagada;
        ind.etiquetaLinea[1].clear();
        ind.etiquetaLinea[2].clear();
    } else if (trifasico || tresPorUno) {
        ind.etiquetaLinea[1] = QStringLiteral("L2");
        ind.etiquetaLinea[2] = QStringLiteral("L3");
        if (core::EsModelo(modelo, Modelo::Trifasico8423)) {
            lampara(kLamparaAncha).visible = true;
            lampara(kLamparaAncha).imagen = ImagenLampara::AnchaApagada;
        }
        for (int i = kPrimeraLinea; i < kPrimeraLinea + 3; ++i) {
            lampara(i).visible = true;
            lampara(i).imagen = ImagenLampara::LineaApagada;
        }
        // For the 3x1 meters, wide lamps 9..11 are made visible with the image they already had.
        if (tresPorUno)
            for (int i = kPrimeraAncha3x1; i < kPrimeraAncha3x1 + 3; ++i)
                lampara(i).visible = true;
    }

    QString texto = QStringLiteral(" ");
    for (int bit = 0; examina && bit < 16; ++bit) {
        if (!bitActivo(palabra, bit))
            continue;
        const QString& t = textos[static_cast<size_t>(bit)];
        // Every set bit adds its text, even when no lamp reacts to it. Bits 0 and 4 give " t0, t4,
        // " once the closing blank is added.
        texto += t + QStringLiteral(", ");
        // Bits 12..14 map to line lamps 5..7: bit 13 lights lamp 6.
        const bool linea = bit >= 12 && bit <= 14;
        if (trifasico) {
            if (bit == 4 && core::EsModelo(modelo, Modelo::Trifasico8423))
                encender(lampara(kLamparaAncha), ImagenLampara::AnchaEncendida, t);
            else if (bit == 6 || bit == 15)
                encender(lampara(1), ImagenLampara::CircularEncendida, t);
            else if (bit == 7)
                encender(lampara(0), ImagenLampara::CircularEncendida, t);
            else if (linea) {
                encender(lampara(kPrimeraLinea + bit - 12), ImagenLampara::LineaEncendida, t);
                // Any line bit also lights circular lamp 2, changing only its image and leaving
                // its tooltip as it was.
                lampara(2).imagen = ImagenLampara::CircularEncendida;
            }
        } else if (tresPorUno) {
            // Each of bits 15, 4 and 6 swaps a wide lamp for its circular one.
            const int circular = bit == 15 ? 0 : bit == 4 ? 1 : bit == 6 ? 2 : -1;
            // Bit 15 hides wide lamp 9 and lights lamp 0. Bit 4 does the same with lamps 10 and 1,
            // and bit 6 with lamps 11 and 2. These circular lamps get no tooltip.
            if (circular >= 0) {
                lampara(kPrimeraAncha3x1 + circular).visible = false;
                lampara(circular).imagen = ImagenLampara::CircularEncendida;
            } else if (linea) {
                encender(lampara(kPrimeraLinea + bit - 12), ImagenLampara::LineaEncendida, t);
            }
        }
    }
    texto += QChar(' ');
    // The same text is returned and becomes the tooltip of lamp 8.
    lampara(kLamparaInformacion).consejo = texto;
    return texto;
}

}  // namespace quelvo::config
