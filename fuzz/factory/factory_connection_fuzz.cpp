// The factory window's own connection values: section PRODUCCION of the
// program's settings file as any user may have edited it (five values and the
// number of models), and the connection fields typed before a run.
// Asserts: the values a start takes are always usable (VEL1 and VEL2 0..2,
// MODELO 0..the number of models, DIRECCION a whole number 1..247 and PUERTO one
// of 1..15, else "2"); the check passes only an address of digits 1..247, a port
// of digits 1..16 and a chosen model, and otherwise names each failing field on
// a line of its own.
#include "factory/factory_window_settings.h"
#include "support/fuzz_input.h"

#include <QMap>

using namespace quelvo::factory;

namespace {

bool enteroEntre(const QString& texto, int lo, int hi)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int v = t.toInt();
    return v >= lo && v <= hi;
}

QString texto(int n)
{
    return QStringLiteral("<%1>").arg(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quelvo::fuzz::FuzzInput in(data, size);
    const int numModelos = static_cast<int>(in.entre(0, 20));
    QMap<QString, QString> claves;
    for (const char* clave : {"VEL1", "VEL2", "MODELO", "DIRECCION", "PUERTO"})
        claves[QLatin1String(clave)] = in.textoHasta('\0');
    const AjustesProduccion a = LeerAjustesProduccion(
        [&claves](const QString& seccion, const QString& clave) {
            return seccion == kSeccionProduccion ? claves.value(clave) : QString();
        },
        numModelos);
    const QString que = QStringList(claves.values()).join(QStringLiteral(" | "));
    FUZZ_CHECK(a.VEL1 >= 0 && a.VEL1 <= 2 && a.VEL2 >= 0 && a.VEL2 <= 2, que);
    FUZZ_CHECK(a.MODELO >= 0 && a.MODELO <= numModelos, que);
    FUZZ_CHECK(enteroEntre(a.DIRECCION, 1, 247), que);
    FUZZ_CHECK(enteroEntre(a.PUERTO, 1, 15), que);

    CamposConexion c;
    c.direccion = in.textoHasta('\0');
    c.puerto = in.textoHasta('\0');
    c.modelo = static_cast<int>(in.entre(0, 7));
    c.programar = in.flag();
    c.borrarCurva = in.flag();
    c.tipoCurva = static_cast<int>(in.entre(0, 4));
    const QString fallos = FallosConexion(c, texto);
    const QString caso = c.direccion + QStringLiteral(" | ") + c.puerto + QStringLiteral(" -> ") + fallos;
    FUZZ_CHECK(fallos.contains(texto(kTextoDireccion)) != enteroEntre(c.direccion, 1, 247), caso);
    FUZZ_CHECK(fallos.contains(texto(kTextoPuerto)) != enteroEntre(c.puerto, 1, 16), caso);
    FUZZ_CHECK(fallos.contains(texto(kTextoModelo)) == (c.modelo == 0), caso);
    FUZZ_CHECK(fallos.isEmpty() || fallos.endsWith(QStringLiteral("\r\n")), caso);
    return 0;
}
