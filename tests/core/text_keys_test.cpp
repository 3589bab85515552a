// Runs after every other test of the suite: each program text (section G) and web
// text (section F) that any test made the program ask for is worded in all six
// delivered language files, so no window, box or status line the tests reach
// shows a placeholder in any language.
#include "platform/ini_file.h"
#include "support/fixtures/test_database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

// "G" -> numbers, "F" -> numbers, gathered from every file the tests wrote.
std::map<QString, std::set<int>> numerosPedidos(const QString& carpeta, int* ficheros)
{
    std::map<QString, std::set<int>> pedidos;
    const QDir dir(carpeta);
    for (const QString& nombre : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(dir.filePath(nombre));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++*ficheros;
        for (const QByteArray& linea : f.readAll().split('\n')) {
            const QList<QByteArray> partes = linea.trimmed().split(' ');
            bool ok = false;
            const int n = partes.size() == 2 ? partes[1].toInt(&ok) : 0;
            if (ok)
                pedidos[QString::fromLatin1(partes[0])].insert(n);
        }
    }
    return pedidos;
}

}  // namespace

TEST(TextKeys, EveryTextTheSuiteAskedForIsWordedInEveryLanguage)
{
    const char* carpeta = std::getenv("QUELVO_TEXT_KEYS_DIR");
    if (!carpeta || !*carpeta)
        GTEST_SKIP() << "run through ctest: QUELVO_TEXT_KEYS_DIR names the folder of asked numbers";
    int ficheros = 0;
    const auto pedidos = numerosPedidos(QString::fromLocal8Bit(carpeta), &ficheros);
    if (ficheros == 0)
        GTEST_SKIP() << "no other test ran before this one";
    QStringList faltan;
    for (int idioma = 0; idioma <= 5; ++idioma) {
        const QString codigo = QStringLiteral("%1").arg(idioma, 2, 10, QChar('0'));
        const QString fichero =
            quelvo::test::CarpetaFuentes() + QStringLiteral("/data/LANG/IDIOMA") + codigo + QStringLiteral(".TXT");
        ASSERT_TRUE(QFile::exists(fichero)) << fichero.toStdString();
        for (const auto& [seccion, numeros] : pedidos)
            for (int n : numeros) {
                const QString clave = QStringLiteral("L%1").arg(n, 3, 10, QChar('0'));
                if (quelvo::platform::iniRead(fichero, seccion, clave).trimmed().isEmpty())
                    faltan << QStringLiteral("IDIOMA%1 [%2] %3").arg(codigo, seccion, clave);
            }
    }
    EXPECT_TRUE(faltan.isEmpty()) << faltan.size() << " missing: " << faltan.join(QStringLiteral(", ")).toStdString();
}
