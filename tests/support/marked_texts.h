#pragma once
// Language texts for tests that name their own key: text n is a letter and n
// ("T065", or "G65" without padding), so an expected message shows which keys it
// is made of.
#include "core/language.h"
#include "core/program_state.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace quelvo::test {

inline QStringList TextosMarcados(QChar letra = u'T', int cifras = 3)
{
    QStringList t;
    for (int n = 0; n <= core::kUltimoTextoIdioma; ++n)
        t << letra + QStringLiteral("%1").arg(n, cifras, 10, QChar('0'));
    return t;
}

// A fixture whose tests run with the marked texts; the former texts come back after each.
class ConTextosMarcados : public ::testing::Test {
protected:
    void SetUp() override
    {
        antes_ = core::programa().TextosIdioma;
        core::programa().TextosIdioma = TextosMarcados();
    }
    void TearDown() override { core::programa().TextosIdioma = antes_; }

private:
    QStringList antes_;
};

}  // namespace quelvo::test
