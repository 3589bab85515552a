// Shared main of the test executables: a QApplication on the offscreen platform
// (unless the caller chose another), so window tests drive real widgets.
#include "support/text_keys_dump.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int resultado = quelvo::test::TerminarPrueba(RUN_ALL_TESTS(), argv[0]);
    // An entry that may skip names the code ctest counts as skipped (its
    // SKIP_RETURN_CODE): a run in which every test skipped ends with it, so ctest
    // does not report a check that checked nothing as passed.
    const char* codigoSalto = std::getenv("QUELVO_SKIP_RETURN_CODE");
    const ::testing::UnitTest& pruebas = *::testing::UnitTest::GetInstance();
    if (resultado == 0 && codigoSalto && *codigoSalto && pruebas.test_to_run_count() > 0 &&
        pruebas.skipped_test_count() == pruebas.test_to_run_count())
        return std::atoi(codigoSalto);
    return resultado;
}
