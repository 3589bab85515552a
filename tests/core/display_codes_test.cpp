/*
 * Checks the fixed table of display codes, the two lookups between a code and its index, and the
 * delivered per-language display catalogues against that table. Each table slot holds a
 * four-character code, or "****" where there is none. ByteCodigoDisplay takes the code at the
 * start of a text and gives its index or -1. CodigoByteDisplay gives the code at an index, or
 * "****" outside the table. The catalogue test reads numbered keys until a value stops looking
 * like a page entry, so the catalogues must stay in step with the table.
 */
#include "core/display_codes.h"

#include "core/settings.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace quelvo::core;

namespace {

class DisplayCodes : public ::testing::Test {};

TEST_F(DisplayCodes, EntriesAtChosenIndexes)
{
    struct Row {
        int index;
        const char* code;
    };
    // The indexes sample both ends of several stretches, such as 2100 at 2 and 2108 at 6, and
    // "****" slots as far as 255.
    const Row rows[] = {
        {0, "0210"},   {1, "0216"},   {2, "2100"},   {6, "2108"},   {7, "2200"},   {21, "2508"},
        {22, "0046"},  {25, "004C"},  {30, "0051"},  {31, "0053"},  {33, "0055"},  {34, "0052"},
        {35, "0057"},  {36, "005E"},  {37, "005F"},  {38, "0410"},  {41, "0440"},  {42, "0222"},
        {43, "0220"},  {44, "0211"},  {45, "0212"},  {46, "****"},  {49, "****"},  {50, "2000"},
        {54, "2008"},  {55, "2300"},  {59, "2308"},  {60, "****"},  {79, "****"},  {80, "0049"},
        {82, "004B"},  {83, "****"},  {95, "****"},  {96, "005B"},  {98, "005D"},  {99, "027F"},
        {100, "2600"}, {104, "2608"}, {105, "2700"}, {145, "2F00"}, {149, "2F08"}, {150, "3000"},
        {154, "3008"}, {185, "3700"}, {189, "3708"}, {190, "****"}, {211, "****"}, {212, "0100"},
        {213, "0102"}, {214, "0104"}, {215, "****"}, {255, "****"},
    };
    const auto& table = CodigosDisplay();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(table[static_cast<size_t>(r.index)], QString::fromLatin1(r.code));
    }
}

TEST_F(DisplayCodes, WholeTableShape)
{
    const auto& table = CodigosDisplay();
    std::set<QString> codes;
    int withCode = 0;
    // Every slot must be exactly four characters. A real code must be hexadecimal and unique, and
    // there must be 156 of them.
    for (int i = 0; i < kNumCodigosDisplay; ++i) {
        const QString& e = table[static_cast<size_t>(i)];
        ASSERT_EQ(e.size(), 4) << i;
        if (e == QLatin1String("****"))
            continue;
        ++withCode;
        // Real codes end at index 214 (0104); every later slot is "****".
        EXPECT_LE(i, 214) << i;
        for (QChar c : e)
            EXPECT_TRUE(QStringLiteral("0123456789ABCDEF").contains(c)) << i;
        // std::set::insert returns false in second when the code is already present, which flags a
        // duplicate.
        EXPECT_TRUE(codes.insert(e).second) << "duplicate code at " << i;
    }
    EXPECT_EQ(withCode, 156);

    // Asked again, the same table.
    EXPECT_EQ(CodigosDisplay(), table);
}

TEST_F(DisplayCodes, CodesAndBytesBothWays)
{
    // Only the leading code counts, so "2100 - Total import" gives index 2.
    EXPECT_EQ(ByteCodigoDisplay(QStringLiteral("2100 - Total import")), 2);
    EXPECT_EQ(ByteCodigoDisplay(QStringLiteral("0052")), 34);
    EXPECT_EQ(ByteCodigoDisplay(QStringLiteral("3708")), 189);
    EXPECT_EQ(ByteCodigoDisplay(QStringLiteral("0104")), 214);
    // A code absent from the table and "****" itself both give -1, so the placeholder never maps
    // back to a slot.
    EXPECT_EQ(ByteCodigoDisplay(QStringLiteral("0999")), -1);
    EXPECT_EQ(ByteCodigoDisplay(QStringLiteral("****")), -1);

    EXPECT_EQ(CodigoByteDisplay(36), QStringLiteral("005E"));
    EXPECT_EQ(CodigoByteDisplay(47), QStringLiteral("****"));
    // Indexes past the table or below zero give "****" rather than failing.
    EXPECT_EQ(CodigoByteDisplay(215), QStringLiteral("****"));
    EXPECT_EQ(CodigoByteDisplay(255), QStringLiteral("****"));
    EXPECT_EQ(CodigoByteDisplay(-1), QStringLiteral("****"));
}

// The delivered catalogues: every page is a code of the table (so it can be
// programmed), keys run without gaps within each section's limit, and every
// language offers the same pages.
TEST_F(DisplayCodes, DeliveredCataloguesUseCodesOfTheTable)
{
    struct Section {
        const char* name;
        int digits;
        int first;
        int limit;
    };
    // digits is the key width, first is the first key number and limit is the most entries
    // allowed; for example, DISPLAY02 keys run R001, R002 and on.
    const Section sections[] = {{"DISPLAY00", 2, 0, 100}, {"DISPLAY01", 2, 0, 100},
                                {"DISPLAY02", 3, 1, 140}, {"DISPLAY03", 3, 1, 140}};
    // A page entry is four hex digits or commas, then " - ", then a visible character.
    const QRegularExpression item(QStringLiteral("^[0-9A-F,]{4} - \\S"));
    std::map<QString, QStringList> reference;
    for (int lang = 0; lang < 6; ++lang) {
        // The catalogue folder is found through the QUELVO_SOURCE_DIR environment variable.
        const QString file = qEnvironmentVariable("QUELVO_SOURCE_DIR") +
                             QStringLiteral("/data/LANG/DISPLAY%1.TXT").arg(lang, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        for (const auto& s : sections) {
            SCOPED_TRACE(std::string(s.name) + " of language " + std::to_string(lang));
            QStringList codes;
            // The loop tries one key past the limit, so a section that is too long collects
            // limit+1 codes and fails the check below. A gap stops the reading at the first
            // non-entry.
            for (int k = s.first; k < s.first + s.limit + 1; ++k) {
                const QString key = QStringLiteral("R%1").arg(k, s.digits, 10, QLatin1Char('0'));
                const QString value = LeerIniFichero(QString::fromLatin1(s.name), key, file);
                if (!item.match(value).hasMatch())
                    break;
                codes << value.left(4);
                EXPECT_GE(ByteCodigoDisplay(value), 0) << value.toStdString();
            }
            EXPECT_GT(codes.size(), 10);
            EXPECT_LE(codes.size(), s.limit);
            // Language 0 sets each section's reference list; every other language must give the
            // same codes in the same order.
            auto& ref = reference[QString::fromLatin1(s.name)];
            if (lang == 0)
                ref = codes;
            else
                EXPECT_EQ(codes, ref);
        }
        // Each of the seven models needs a non-empty text for each of the 16 bits, R00 to R15, in
        // every language.
        for (int model = 1; model <= 7; ++model)
            for (int bit = 0; bit < 16; ++bit)
                EXPECT_FALSE(LeerIniFichero(QStringLiteral("MODEL%1").arg(model, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("R%1").arg(bit, 2, 10, QLatin1Char('0')), file)
                                 .isEmpty())
                    << lang << " " << model << " " << bit;
    }
}

}  // namespace
