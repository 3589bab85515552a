/*
 * Checks VerificarModelo, which compares a meter's model code against an index and answers
 * Coincide, OtroModelo or Desconocido, and TextoVeredictoModelo, which builds the message for a
 * verdict from numbered texts.
 */
#include "core/meter_kinds.h"

#include <gtest/gtest.h>

using namespace quelvo::core;

TEST(MeterKinds, ModelCheck)
{
    using V = VeredictoModelo;
    struct Row { int code; int index; V result; };
    // A known code at another index gives OtroModelo (917 at 4). A code not known, including 0 and
    // -1, gives Desconocido whatever the index.
    const Row rows[] = {{917, 6, V::Coincide},     {917, 4, V::OtroModelo},  {1234, 4, V::Desconocido},
                        {7315, 1, V::Coincide},    {8423, 2, V::Coincide},   {20417, 3, V::Coincide},
                        {8422, 4, V::Coincide},    {8421, 5, V::Coincide},   {4906, 7, V::Coincide},
                        {4906, 1, V::OtroModelo},  {0, 0, V::Desconocido},   {-1, 1, V::Desconocido}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(VerificarModelo(r.code, r.index), r.result);
    }
    // The classic numbers of the check.
    EXPECT_EQ(static_cast<int>(V::OtroModelo), 0);
    EXPECT_EQ(static_cast<int>(V::Coincide), 1);
    EXPECT_EQ(static_cast<int>(V::Desconocido), 2);
}

TEST(MeterKinds, ModelCheckMessage)
{
    const auto textos = [](int n) { return QStringLiteral("<%1>").arg(n); };
    struct Caso {
        VeredictoModelo veredicto;
        int codigo;
        int blancos;
        const char* esperado;
    } casos[] = {
        {VeredictoModelo::OtroModelo, 8423, 1, "<467> 8423<468>"},
        {VeredictoModelo::OtroModelo, 8423, 2, "<467>  8423<468>"},
        {VeredictoModelo::Desconocido, 953, 1, "<469> 953<470>"},
        {VeredictoModelo::Desconocido, 65535, 2, "<469>  65535<470>"},
        {VeredictoModelo::Coincide, 917, 2, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        // blancos is the count of blanks put before the code, and Coincide gives no message.
        EXPECT_EQ(TextoVeredictoModelo(c.veredicto, c.codigo, c.blancos, textos), QString::fromLatin1(c.esperado));
    }
}
