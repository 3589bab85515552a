// The factory window's own connection: the PRODUCCION values at start-up and
// when closing, and the check of the connection fields before a run.
#include "factory/factory_window_settings.h"


#include <QMap>
#include <gtest/gtest.h>

#include <vector>

using namespace quelvo;
using namespace quelvo::factory;

namespace {

// The window's text n as L followed by its number with no padding, so faults show as L93, L94 and
// so on.
QString Texto(int n)
{
    return QStringLiteral("L%1").arg(n);
}

// The break that ends each fault line in the result of FallosConexion.
const QString kFin = QStringLiteral("\r\n");

// A settings section as a map, read the way the settings file reads.
LectorIni Lector(const QMap<QString, QString>& claves)
{
    // Keys of any section other than PRODUCCION read as empty, the same as a missing key.
    return [claves](const QString& seccion, const QString& clave) {
        return seccion == kSeccionProduccion ? claves.value(clave) : QString();
    };
}

}  // namespace

TEST(AjustesProduccion, FirstStartWithoutTheSectionGivesIndexesZeroAndTextsTwo)
{
    // An empty section: the indexes fall to 0 and both text fields to "2". With 7 passed, MODELO 7
    // is kept and 8 is not, as the cases below show.
    const AjustesProduccion a = LeerAjustesProduccion(Lector({}), 7);
    EXPECT_EQ(a.VEL1, 0);
    EXPECT_EQ(a.VEL2, 0);
    EXPECT_EQ(a.MODELO, 0);
    EXPECT_EQ(a.DIRECCION, "2");
    EXPECT_EQ(a.PUERTO, "2");
}

TEST(AjustesProduccion, ValuesOutOfRangeTakeTheirStartValues)
{
    struct Caso {
        const char* clave;
        const char* valor;
        int vel1, vel2, modelo;
        const char* direccion;
        const char* puerto;
    };
    // Each case sets one key alone and the others keep their start values. An out-of-range VEL1
    // falls to 2 but a non-number falls to 0, VEL2 above 2 falls to 0, and DIRECCION keeps only 1
    // to 247.
    const std::vector<Caso> casos = {
        {"VEL1", "1", 1, 0, 0, "2", "2"},
        {"VEL1", "3", 2, 0, 0, "2", "2"},
        {"VEL1", "-1", 2, 0, 0, "2", "2"},
        {"VEL1", "abc", 0, 0, 0, "2", "2"},
        {"VEL2", "2", 0, 2, 0, "2", "2"},
        {"VEL2", "3", 0, 0, 0, "2", "2"},
        {"MODELO", "7", 0, 0, 7, "2", "2"},
        {"MODELO", "8", 0, 0, 0, "2", "2"},
        {"DIRECCION", "247", 0, 0, 0, "247", "2"},
        {"DIRECCION", "248", 0, 0, 0, "2", "2"},
        {"DIRECCION", "0", 0, 0, 0, "2", "2"},
        {"DIRECCION", "12x", 0, 0, 0, "2", "2"},
        {"PUERTO", "15", 0, 0, 0, "2", "15"},
        // A run takes port 16, but it is not restored at start.
        {"PUERTO", "16", 0, 0, 0, "2", "2"},
        {"PUERTO", "", 0, 0, 0, "2", "2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.clave, c.valor).toStdString());
        const AjustesProduccion a = LeerAjustesProduccion(Lector({{c.clave, c.valor}}), 7);
        EXPECT_EQ(a.VEL1, c.vel1);
        EXPECT_EQ(a.VEL2, c.vel2);
        EXPECT_EQ(a.MODELO, c.modelo);
        EXPECT_EQ(a.DIRECCION, c.direccion);
        EXPECT_EQ(a.PUERTO, c.puerto);
    }
}

TEST(AjustesProduccion, ClosingWritesEveryKeyInOrderAsTyped)
{
    std::vector<std::pair<QString, QString>> escritas;
    // Values no start would accept. Closing writes them as they are, without checking them.
    AjustesProduccion a;
    a.VEL1 = 1;
    a.VEL2 = 2;
    a.MODELO = 5;
    a.DIRECCION = "999";
    a.PUERTO = "";
    // The model key fails, then the port key: the keys after the first failure
    // are still written, the whole is a failure, and the first reason is told.
    QString motivo;
    // The writer is called once per key in a fixed order, and it fails on MODELO and on PUERTO.
    const bool ok = GrabarAjustesProduccion(
        [&](const QString& s, const QString& k, const QString& v, QString* m) {
            EXPECT_EQ(s, kSeccionProduccion);
            escritas.emplace_back(k, v);
            if (k != QStringLiteral("MODELO") && k != QStringLiteral("PUERTO"))
                return true;
            *m = QStringLiteral("failed at ") + k;
            return false;
        },
        a, &motivo);
    const std::vector<std::pair<QString, QString>> esperadas = {
        {"VEL1", "1"}, {"VEL2", "2"}, {"MODELO", "5"}, {"DIRECCION", "999"}, {"PUERTO", ""}};
    EXPECT_EQ(escritas, esperadas);
    EXPECT_FALSE(ok);
    // Only the first failure's reason is kept, even though PUERTO failed later.
    EXPECT_EQ(motivo, QStringLiteral("failed at MODELO"));
    // The reason pointer may be left out; a writer that never fails gives true.
    EXPECT_TRUE(
        GrabarAjustesProduccion([](const QString&, const QString&, const QString&, QString*) { return true; }, a));
}

TEST(VerificarDatosConex, NamesEveryFailingFieldInOrder)
{
    CamposConexion c;
    c.direccion = "2";
    c.puerto = "2";
    c.modelo = 2;
    // Address 2, port 2 and model 2 pass with no fault at all.
    EXPECT_EQ(FallosConexion(c, Texto), "");

    struct Caso {
        const char* direccion;
        const char* puerto;
        int modelo;
        QString fallos;
    };
    // Faults come as address (L93), port (L94), then model (L13), each followed by the break.
    // Spaces around the address are ignored, port 16 is accepted and 17 is not, and model 0 counts
    // as none chosen.
    const std::vector<Caso> casos = {
        {"", "2", 2, "L93" + kFin},
        {" 247 ", "16", 1, ""},
        {"248", "2", 1, "L93" + kFin},
        {"0", "0", 1, "L93" + kFin + "L94" + kFin},
        {"1", "17", 0, "L94" + kFin + "L13" + kFin},
        {"1a", "x", 0, "L93" + kFin + "L94" + kFin + "L13" + kFin},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(k.direccion, k.puerto).arg(k.modelo).toStdString());
        c.direccion = k.direccion;
        c.puerto = k.puerto;
        c.modelo = k.modelo;
        EXPECT_EQ(FallosConexion(c, Texto), k.fallos);
    }
}

TEST(VerificarDatosConex, CurveClearWithoutPeriodIsRefusedOnlyWhenProgrammingAModelThatTakesIt)
{
    CamposConexion c;
    c.direccion = "2";
    c.puerto = "2";
    c.borrarCurva = true;
    c.tipoCurva = 0;
    struct Caso {
        int modelo;
        bool programar;
        int tipoCurva;
        bool refusado;
    };
    // A curve clear with period 0 is refused only while programming, and not for model 5; a read,
    // or a period that is set, passes.
    for (const Caso& k : {Caso{1, true, 0, true}, Caso{5, true, 0, false}, Caso{1, false, 0, false},
                          Caso{1, true, 2, false}, Caso{6, true, 0, true}}) {
        SCOPED_TRACE(QStringLiteral("model %1 program %2 curve %3").arg(k.modelo).arg(k.programar).arg(k.tipoCurva).toStdString());
        c.modelo = k.modelo;
        c.programar = k.programar;
        c.tipoCurva = k.tipoCurva;
        EXPECT_EQ(FallosConexion(c, Texto), k.refusado ? "L642" + kFin : QString());
    }
}
