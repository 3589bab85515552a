// Read plans of the configuration window: the rows each model gets, in order,
// with their registers, counts and status texts.
#include "config/read_plans.h"

#include "comms/rtu_frame.h"

#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace quelvo::config;

namespace {

// Builds the status text the plans receive as their text source: "L" and the number zero-padded to
// three digits, so 7 gives "L007" and 179 gives "L179". This lets expected status texts be written
// as literals.
QString clave(int n)
{
    return QStringLiteral("L%1").arg(n, 3, 10, QChar('0'));
}

// Register and count of every tag, as the meter's register map gives them.
const std::map<int, std::pair<int, int>>& registrosPorEtiqueta()
{
    // Built once, on the first call, by an immediately invoked lambda. The table rows and the
    // month rows are filled by the loops below rather than listed.
    static const std::map<int, std::pair<int, int>> m = [] {
        std::map<int, std::pair<int, int>> r{
            {1, {544, 3}},    {2, {528, 10}},   {7, {16384, 6}},  {21, {539, 2}},   {14, {625, 4}},
            {23, {627, 9}},   {400, {256, 6}},  {8, {1024, 3}},   {9, {1040, 4}},   {10, {1056, 4}},
            {11, {1072, 4}},  {12, {1088, 4}},  {13, {1104, 4}},  {300, {1024, 3}}, {301, {1184, 4}},
            {302, {1248, 4}}, {303, {1264, 4}}, {2810, {641, 1}}, {526, {526, 2}},
        };
        const int tablas[8] = {592, 608, 656, 672, 688, 704, 720, 736};
        // Tags 200 to 207 take the eight listed registers in order, each with a count of 12; tag
        // 201, for example, gets 608, 12.
        for (int t = 0; t < 8; ++t)
            r[200 + t] = {tablas[t], 12};
        // Tags 101 to 112 sit 32 registers apart starting at 2048, each with a count of 25: tag
        // 101 gets 2048 and tag 112 gets 2048 + 32 × 11 = 2400.
        for (int m = 1; m <= 12; ++m)
            r[100 + m] = {2048 + 32 * (m - 1), 25};
        return r;
    }();
    return m;
}

// The 20 tags every case shares, in the order the plans must list them: 200 to 207 first, then 101
// to 112.
std::vector<int> tablasYFestivos()
{
    std::vector<int> t;
    for (int i = 200; i <= 207; ++i)
        t.push_back(i);
    for (int i = 101; i <= 112; ++i)
        t.push_back(i);
    return t;
}

// Takes the first list by value, so the nested calls in the cases can append to temporaries; b's
// elements follow a's.
std::vector<int> unir(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads the first two data bytes as a big-endian number. The quint8 casts keep bytes above 0x7F
// from sign-extending, so 40 00 gives 16384.
int registro(const QByteArray& d)
{
    return static_cast<quint8>(d[0]) * 256 + static_cast<quint8>(d[1]);
}

// Reads bytes 2 and 3 the same way. Both helpers need at least four bytes, which the test asserts
// before calling them.
int cantidad(const QByteArray& d)
{
    return static_cast<quint8>(d[2]) * 256 + static_cast<quint8>(d[3]);
}

}  // namespace

TEST(ReadPlans, EachModelGetsItsRowsInOrder)
{
    const std::vector<int> tf = tablasYFestivos();
    struct Caso {
        int codigo;
        size_t filas;
        std::vector<int> etiquetas;
    };
    // filas repeats the length of etiquetas, so each row count is checked twice: 9 leading tags +
    // 20 + 1 trailing tag gives 30 for 7315, and 7 + 20 gives 27 for 1234.
    const std::vector<Caso> casos = {
        {7315, 30, unir(unir({1, 2, 7, 8, 9, 10, 11, 12, 13}, tf), {526})},
        {8423, 28, unir({1, 2, 7, 14, 300, 301, 302, 303}, tf)},
        {20417, 28, unir(unir({1, 2, 7, 300, 301, 302, 303}, tf), {526})},
        {8422, 29, unir({1, 2, 7, 23, 400, 300, 301, 302, 303}, tf)},
        {8421, 28, unir({1, 2, 7, 23, 300, 301, 302, 303}, tf)},
        {917, 30, unir(unir({1, 2, 7, 21, 300, 301, 302, 303}, tf), {2810, 526})},
        {4906, 29, unir({1, 2, 7, 8, 9, 10, 11, 12, 13}, tf)},
        // A code no model has: the rows every model has and the three-phase events.
        {1234, 27, unir({1, 2, 7, 300, 301, 302, 303}, tf)},
        {953, 28, unir({1, 2, 7, 21, 300, 301, 302, 303}, tf)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const PlanLectura plan = PlanLecturaConfig(c.codigo, clave);
        ASSERT_EQ(plan.size(), c.filas);
        ASSERT_EQ(plan.size(), c.etiquetas.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            SCOPED_TRACE(i);
            const quelvo::comms::FilaPeticion& f = plan[i];
            EXPECT_EQ(f.IdRespuesta, c.etiquetas[i]);
            EXPECT_EQ(f.funcion, quelvo::comms::kFuncionLectura);
            ASSERT_EQ(f.datos.size(), 4);
            // at() throws if the plan yields a tag the map lacks, so an unknown tag fails the test
            // instead of being compared against a default.
            const auto esperado = registrosPorEtiqueta().at(c.etiquetas[i]);
            EXPECT_EQ(registro(f.datos), esperado.first);
            EXPECT_EQ(cantidad(f.datos), esperado.second);
        }
    }
}

TEST(ReadPlans, FirstRowsAndStatusTexts)
{
    const PlanLectura plan = PlanLecturaConfig(8422, clave);
    // Rows up to index 28 are read below, so a plan with fewer than 29 rows stops the test here.
    ASSERT_GE(plan.size(), 29u);
    // 544, 3 is 02 20 00 03 on the wire.
    EXPECT_EQ(plan[0].datos, QByteArray::fromHex("02200003"));
    EXPECT_EQ(plan[0].estado, QStringLiteral("L179"));
    // 0x0210 is 528 with a count of 0x0a, which is 10; 0x4000 is 16384 with a count of 6. These
    // match tags 2 and 7.
    EXPECT_EQ(plan[1].datos, QByteArray::fromHex("0210000a"));
    EXPECT_EQ(plan[1].estado, QStringLiteral("L180"));
    EXPECT_EQ(plan[2].datos, QByteArray::fromHex("40000006"));
    EXPECT_EQ(plan[2].estado, QStringLiteral("L183"));
    // For 8422, rows 3 and 4 are tags 23 and 400, and both carry the same text.
    EXPECT_EQ(plan[3].estado, QStringLiteral("L343"));  // relay block
    EXPECT_EQ(plan[4].estado, QStringLiteral("L343"));  // balances
    EXPECT_EQ(plan[5].estado, QStringLiteral("L184"));
    EXPECT_EQ(plan[6].estado, QStringLiteral("L187"));
    EXPECT_EQ(plan[8].estado, QStringLiteral("L189"));
    // Rows 9 to 16 are tags 200 to 207, so the first and last table rows carry L499 and L506,
    // seven apart.
    EXPECT_EQ(plan[9].estado, QStringLiteral("L499"));
    EXPECT_EQ(plan[16].estado, QStringLiteral("L506"));
    // Rows 17 to 28 are tags 101 to 112. Their status joins two texts with a space, and the second
    // text, L483, is the same at both ends.
    EXPECT_EQ(plan[17].estado, QStringLiteral("L151 L483"));
    EXPECT_EQ(plan[28].estado, QStringLiteral("L162 L483"));

    const PlanLectura mono = PlanLecturaConfig(7315, clave);
    // For 7315, rows 4 to 8 hold tags 9 to 13, whose texts run consecutively from L185 to L189.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(mono[static_cast<size_t>(4 + n)].estado, clave(185 + n));
    // The last row of 7315 is tag 526; for 917, the second-to-last row is tag 2810.
    EXPECT_EQ(mono.back().estado, QStringLiteral("L589"));
    const PlanLectura t917 = PlanLecturaConfig(917, clave);
    EXPECT_EQ(t917[t917.size() - 2].estado, QStringLiteral("L587"));
    // Row 3 of 8423 is tag 14, so it carries L190.
    EXPECT_EQ(PlanLecturaConfig(8423, clave)[3].estado, QStringLiteral("L190"));
}

TEST(ReadPlans, IdentityReadIsOneRowOfFirmwareAndModel)
{
    const PlanLectura plan = PlanIdentidad(clave);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].funcion, quelvo::comms::kFuncionLectura);
    // 0x0218 is 536, with a count of 2.
    EXPECT_EQ(plan[0].datos, QByteArray::fromHex("02180002"));
    EXPECT_EQ(plan[0].IdRespuesta, Numero(IdRespuesta::Modelo));
    // Checks both the enumerator's number and its literal value, so renumbering IdRespuesta is
    // caught.
    EXPECT_EQ(plan[0].IdRespuesta, 22);
    EXPECT_EQ(plan[0].estado, QStringLiteral("L279"));
}
