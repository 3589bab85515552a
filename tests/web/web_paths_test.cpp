// Which files the page's scheme may serve from the program folder.
#include "web/web_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::web;

namespace {

// Builds a folder "prog" inside a temporary directory, so that secreto.txt lies beside it: outside
// the folder, yet one ".." away from it. Each row of the table then names a request path and the
// file ResolverRutaWeb must give, or refuse.
TEST(WebPaths, OnlyFilesInsideTheProgramFolder)
{
    QTemporaryDir fuera;
    ASSERT_TRUE(fuera.isValid());
    const QString raiz = fuera.filePath(QStringLiteral("prog"));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/server/images")));
    // An ASSERT inside the lambda returns only from the lambda, so a failed open skips the write
    // but lets the test go on.
    auto crear = [](const QString& ruta) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    crear(raiz + QStringLiteral("/server/QuelvoBus.html"));
    crear(raiz + QStringLiteral("/server/images/00.jpg"));
    crear(raiz + QStringLiteral("/server/.oculto"));
    crear(fuera.filePath(QStringLiteral("secreto.txt")));
    // The link sits inside server/ but leads to the outside file, so its refusal rests on where
    // the link leads, not on the text of its path.
    ASSERT_TRUE(QFile::link(fuera.filePath(QStringLiteral("secreto.txt")), raiz + QStringLiteral("/server/enlace.txt")));

    struct Caso {
        const char* ruta;
        const char* esperado;  // relative to the program folder; "" = refused
    };
    const Caso casos[] = {
        {"/server/QuelvoBus.html", "server/QuelvoBus.html"},
        {"/server//images/00.jpg", "server/images/00.jpg"},
        {"/server/images/../QuelvoBus.html", ""},
        {"/../secreto.txt", ""},
        {"/server/enlace.txt", ""},   // a link leading out of the folder
        {"/server/.oculto", ""},
        {"/server", ""},              // a folder
        {"/", ""},
        {"/server/missing.html", ""},
        {"/server\\QuelvoBus.html", ""},
    };
    // Accepted paths are compared with the canonical form of the folder plus the expected relative
    // path, e.g. "/server//images/00.jpg" gives canonical(prog) + "/server/images/00.jpg", with
    // the double slash gone. A refused row must give an empty string, and the failure message
    // prints whatever came back.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta);
        const QString r = ResolverRutaWeb(raiz, QString::fromLatin1(c.ruta));
        if (*c.esperado)
            EXPECT_EQ(r, QDir(raiz).canonicalPath() + u'/' + QString::fromLatin1(c.esperado));
        else
            EXPECT_TRUE(r.isEmpty()) << r.toStdString();
    }
}

}  // namespace
