/*
 * Checks, mostly through data tables, the functions that turn text typed for several table rows
 * into one value per row. Text normalising and the percent and boolean parsers are tested alone;
 * then comes the mapping from table kind and column to a numeric edit policy, and last the
 * conversion that applies such a policy to a list of rows. The parsers must leave their output
 * untouched on failure, and the conversion returns either a value for each row or an empty list
 * with an error text. Policy numbers mean the same in the last two tables.
 */
#include "OrvTest.h"

#include "lightwindows/common/LightTableBatchEdit.h"

#include <cmath>

using namespace Orvalis::Light;

namespace {

// Rows whose other fields differ from their footprints, so a conversion that
// read the wrong field would show.
QList<PatchBatchEditRow> rowsWithFootprints(const QList<int> &footprints)
{
    QList<PatchBatchEditRow> rows;
    for (qsizetype i = 0; i < footprints.size(); ++i) {
        PatchBatchEditRow row;
        // The ranges are kept apart: table rows from 10, user numbers from 100, addresses from
        // 300. A series or address run built from one of them would not match any expected list.
        row.row = int(10 + i);
        row.fixtureUuid = QStringLiteral("fixture-%1").arg(i);
        row.userNumber = int(100 + i);
        row.footprint = footprints.at(i);
        row.dmxAddress = int(300 + i);
        row.universe = 2;
        row.column = 7;
        row.value = QStringLiteral("old");
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestLightTableBatchEdit : public QObject
{
    Q_OBJECT
private slots:
    // Tabs and line breaks count as blanks too: each inner run becomes one space and both ends are
    // trimmed.
    void normalizedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inner runs") << QStringLiteral("  Front \t  Wash\n left ") << QStringLiteral("Front Wash left");
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
        QTest::newRow("untouched") << QStringLiteral("Par 3") << QStringLiteral("Par 3");
    }
    void normalizedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizedBatchText(text), expected);
    }

    // The keywords column says whether words such as "full" and "zero" are accepted besides
    // numbers. In rows with ok false the level is a filler, since the test then checks that the
    // output was not written.
    void percent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keywords");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("level");
        QTest::newRow("full in lower case") << QStringLiteral("full") << true << true << 1.0;
        QTest::newRow("zero any case") << QStringLiteral("Zero") << true << true << 0.0;
        QTest::newRow("50 % with blanks around") << QStringLiteral("  50 %  ") << true << true << 0.5;
        QTest::newRow("50%") << QStringLiteral("50%") << true << true << 0.5;
        QTest::newRow("plain 50") << QStringLiteral("50") << true << true << 0.5;
        // A number is a percentage even below 1, with or without the sign: 0.5 / 100 = 0.005, not
        // half.
        QTest::newRow("0.5 is a percentage") << QStringLiteral("0.5") << true << true << 0.005;
        // Numbers out of range are accepted and bounded, not refused: 150 gives 1.0 and -3 gives
        // 0.0.
        QTest::newRow("above 100 bounded") << QStringLiteral("150") << true << true << 1.0;
        QTest::newRow("255 bounded") << QStringLiteral("255") << true << true << 1.0;
        QTest::newRow("negative gives 0") << QStringLiteral("-3") << true << true << 0.0;
        // Parses as a number but compares with nothing, so bounding has to turn it into 0
        // explicitly.
        QTest::newRow("nan gives 0") << QStringLiteral("nan") << true << true << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << true << false << 0.0;
        // With keywords off the word is refused like other text, while the next row shows that
        // numbers still work.
        QTest::newRow("FULL without keywords") << QStringLiteral("FULL") << false << false << 0.0;
        QTest::newRow("number without keywords") << QStringLiteral("25") << false << true << 0.25;
        QTest::newRow("empty") << QString() << true << false << 0.0;
        QTest::newRow("blanks only") << QStringLiteral("   ") << true << false << 0.0;
        QTest::newRow("percent only") << QStringLiteral("%") << true << false << 0.0;
        QTest::newRow("two percent signs") << QStringLiteral("50%%") << true << false << 0.0;
        // The comma is neither a decimal sign nor a group separator, so 12,5 becomes neither 12.5
        // nor 125.
        QTest::newRow("decimal comma refused") << QStringLiteral("12,5") << true << false << 0.0;
        QTest::newRow("comma is no thousands separator") << QStringLiteral("0,500") << true << false << 0.0;
        QTest::newRow("two numbers") << QStringLiteral("50 60") << true << false << 0.0;
    }
    void percent()
    {
        QFETCH(QString, text);
        QFETCH(bool, keywords);
        QFETCH(bool, ok);
        QFETCH(double, level);
        // A value that no row expects, so a write on a refused input would show.
        const double untouched = 0.4242;
        double out = untouched;
        QCOMPARE(parsePercentValue(text, &out, keywords), ok);
        // Uses an absolute tolerance, because QCOMPARE on doubles is relative and gives no slack
        // around the expected 0.0.
        if (ok)
            QVERIFY2(std::abs(out - level) < 1e-12, qPrintable(QString::number(out)));
        else
            QCOMPARE(out, untouched);
    }

    // French and English words are accepted in any case and with blanks around them. In rows with
    // ok false the value column is not used.
    void boolean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("value");
        QTest::newRow("OUI") << QStringLiteral("OUI") << true << true;
        QTest::newRow("Non") << QStringLiteral("Non") << true << false;
        QTest::newRow("yes with blanks") << QStringLiteral("  yes ") << true << true;
        QTest::newRow("1") << QStringLiteral("1") << true << true;
        QTest::newRow("0") << QStringLiteral("0") << true << false;
        QTest::newRow("On") << QStringLiteral("On") << true << true;
        QTest::newRow("OFF") << QStringLiteral("OFF") << true << false;
        QTest::newRow("True") << QStringLiteral("True") << true << true;
        QTest::newRow("false") << QStringLiteral("false") << true << false;
        QTest::newRow("no") << QStringLiteral("no") << true << false;
        QTest::newRow("digit 2") << QStringLiteral("2") << false << false;
        // The digits are matched as text, not as a number, otherwise 01 would pass as 1.
        QTest::newRow("01 is not 1") << QStringLiteral("01") << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("split word") << QStringLiteral("o ui") << false << false;
        QTest::newRow("other word") << QStringLiteral("peut-etre") << false << false;
    }
    void boolean()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, value);
        // Start from the opposite, so a parser that set nothing would show.
        for (const bool start : {false, true}) {
            bool out = start;
            QCOMPARE(parseBooleanValue(text, &out), ok);
            // On failure the output must keep its starting value, whichever of the two it was.
            QCOMPARE(out, ok ? value : start);
        }
    }

    // Valid texts are used, so the null pointer is the one reason to fail. "full" is tried as well
    // because a keyword may be handled apart from numbers.
    void nullOutputsFail()
    {
        QVERIFY(!parseBooleanValue(QStringLiteral("oui"), nullptr));
        QVERIFY(!parsePercentValue(QStringLiteral("50"), nullptr, true));
        QVERIFY(!parsePercentValue(QStringLiteral("full"), nullptr, true));
    }

    // Policies are plain ints here. As the batch table below shows, 0 keeps the text, 1 counts up,
    // 2 advances by footprint, 3 reads a boolean, 4 collapses blanks, and 6 forbids editing.
    void columnPolicy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("policy");
        // The index is the column of table kind 0: column 0 is a series, 7 an address and 10 a
        // boolean. Inserting a column in that table shifts all the entries after it.
        const QList<int> patchSheet{1, 4, 4, 6, 6, 4, 0, 2, 6, 6, 3, 6, 4, 6, 6};
        for (int column = 0; column < patchSheet.size(); ++column)
            QTest::addRow("patch sheet column %d", column) << 0 << column << patchSheet.at(column);
        // An unknown kind or column falls back to 6, so a cell that is not recognised cannot be
        // edited.
        QTest::newRow("patch sheet negative column") << 0 << -1 << 6;
        QTest::newRow("kind 1 column 0") << 1 << 0 << 0;
        QTest::newRow("kind 3 column 12") << 3 << 12 << 0;
        // One past the last editable column of kind 3, which the row above pins at 12.
        QTest::newRow("kind 3 column 13") << 3 << 13 << 6;
        QTest::newRow("kind 6 column 5") << 6 << 5 << 0;
        QTest::newRow("kind 3 negative column") << 3 << -1 << 6;
        QTest::newRow("kind 7") << 7 << 0 << 6;
        QTest::newRow("negative kind") << -1 << 0 << 6;
    }
    void columnPolicy()
    {
        QFETCH(int, kind);
        QFETCH(int, column);
        QFETCH(int, policy);
        QCOMPARE(patchColumnEditPolicy(kind, column), policy);
    }

    // Each row gives a policy, the typed value and one footprint per target row, then the values
    // or the error expected. An error goes with an empty list: no row gets a value when one of
    // them cannot.
    void batchValues_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<int>>("footprints");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<QString>("error");
        const QString badStart = QStringLiteral("Valeur de depart invalide");
        const QString badAddress = QStringLiteral("Adresse de depart invalide");
        const QString badBoolean = QStringLiteral("Valeur booleenne invalide");
        const QString forbidden = QStringLiteral("Politique d'edition interdite");
        // Makes a QVariant holding a QString, as the types of the results are compared too.
        const auto s = [](const char *text) { return QVariant(QString::fromUtf8(text)); };

        QTest::newRow("series from 5") << 1 << s("5") << QList<int>{1, 1, 1} << QVariantList{5, 6, 7} << QString();
        QTest::newRow("series from an int value") << 1 << QVariant(3) << QList<int>{1, 1} << QVariantList{3, 4}
                                                  << QString();
        // Footprints of 0 do not matter to a series, which goes up by one per row.
        QTest::newRow("series with blanks") << 1 << s(" 12 ") << QList<int>{0, 0} << QVariantList{12, 13} << QString();
        QTest::newRow("series from 0") << 1 << s("0") << QList<int>{1, 1, 1} << QVariantList{} << badStart;
        QTest::newRow("series from -2") << 1 << s("-2") << QList<int>{1} << QVariantList{} << badStart;
        QTest::newRow("series from 1.5") << 1 << s("1.5") << QList<int>{1} << QVariantList{} << badStart;
        QTest::newRow("series from words") << 1 << s("abc") << QList<int>{1} << QVariantList{} << badStart;
        QTest::newRow("series start too large") << 1 << s("99999999999") << QList<int>{1} << QVariantList{}
                                                << badStart;
        QTest::newRow("series at the int limit") << 1 << s("2147483647") << QList<int>{1} << QVariantList{2147483647}
                                                 << QString();
        // The second row would need 2147483648, which no int holds, so the first value is withheld
        // as well.
        QTest::newRow("series past the int limit") << 1 << s("2147483647") << QList<int>{1, 1} << QVariantList{}
                                                   << badStart;
        QTest::newRow("series without targets") << 1 << s("5") << QList<int>{} << QVariantList{} << QString();
        // The start is checked even when there is nothing to fill, so an empty selection does not
        // hide a bad value.
        QTest::newRow("bad series without targets") << 1 << s("0") << QList<int>{} << QVariantList{} << badStart;

        // Each address is the previous one plus the previous footprint, with 0 counted as 1: 1,
        // then 1 + 6 = 7, then 7 + 1 = 8. The last footprint of 12 is not used.
        QTest::newRow("addresses by footprint") << 2 << s("1") << QList<int>{6, 0, 12} << QVariantList{1, 7, 8}
                                                << QString();
        // -4 also counts as 1: 10, then 10 + 1 = 11, then 11 + 3 = 14.
        QTest::newRow("negative footprint counts 1") << 2 << s("10") << QList<int>{-4, 3, 99}
                                                     << QVariantList{10, 11, 14} << QString();
        // 510 + 8 = 518 lies beyond the 512 channels of a universe and is still returned; this
        // function does not check the limit.
        QTest::newRow("addresses have no upper bound") << 2 << s("510") << QList<int>{8, 8}
                                                       << QVariantList{510, 518} << QString();
        QTest::newRow("address 0") << 2 << s("0") << QList<int>{1} << QVariantList{} << badAddress;
        QTest::newRow("address words") << 2 << s("x") << QList<int>{1} << QVariantList{} << badAddress;
        // 2147483600 + 100 exceeds 2147483647, so the sum must be checked before it is stored in
        // an int.
        QTest::newRow("addresses past the int limit") << 2 << s("2147483600") << QList<int>{100, 1}
                                                      << QVariantList{} << badAddress;

        // The result holds bools, not the text that was typed.
        QTest::newRow("boolean oui") << 3 << s("oui") << QList<int>{1, 1} << QVariantList{true, true} << QString();
        QTest::newRow("boolean Off with blanks") << 3 << s(" Off ") << QList<int>{1} << QVariantList{false}
                                                 << QString();
        QTest::newRow("boolean words") << 3 << s("peut-etre") << QList<int>{1} << QVariantList{} << badBoolean;
        QTest::newRow("boolean empty") << 3 << s("") << QList<int>{1} << QVariantList{} << badBoolean;

        QTest::newRow("text collapsed") << 4 << s("  Front    Wash  ") << QList<int>{1, 1}
                                        << QVariantList{s("Front Wash"), s("Front Wash")} << QString();
        // Policy 0 does not turn digits into a number: the result is still a string.
        QTest::newRow("value stays text") << 0 << s("2") << QList<int>{1, 1} << QVariantList{s("2"), s("2")}
                                          << QString();
        QTest::newRow("empty text") << 4 << s("") << QList<int>{1} << QVariantList{s("")} << QString();
        QTest::newRow("text without targets") << 0 << s("x") << QList<int>{} << QVariantList{} << QString();

        QTest::newRow("policy 5") << 5 << s("1") << QList<int>{1} << QVariantList{} << forbidden;
        QTest::newRow("policy 6") << 6 << s("1") << QList<int>{1} << QVariantList{} << forbidden;
        QTest::newRow("policy 7") << 7 << s("1") << QList<int>{1} << QVariantList{} << forbidden;
        QTest::newRow("negative policy") << -1 << s("1") << QList<int>{1} << QVariantList{} << forbidden;
        // A forbidden policy is reported before the empty target list is considered.
        QTest::newRow("forbidden without targets") << 6 << s("1") << QList<int>{} << QVariantList{} << forbidden;
    }
    void batchValues()
    {
        QFETCH(int, policy);
        QFETCH(QVariant, value);
        QFETCH(QList<int>, footprints);
        QFETCH(QVariantList, expected);
        QFETCH(QString, error);

        // On success the caller's error text is left as it was.
        const QString before = QStringLiteral("earlier text");
        QString message = before;
        const QList<QVariant> values = applyBatchEditValue(policy, value, rowsWithFootprints(footprints), &message);
        QCOMPARE(message, error.isEmpty() ? before : error);
        // Compared before the loop, which indexes both lists with the same counter.
        QCOMPARE(values.size(), expected.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            // QVariant compares numeric types by value, so true and 1 would count as equal; the
            // type has to be checked separately.
            QCOMPARE(values.at(i).typeId(), expected.at(i).typeId());
            QCOMPARE(values.at(i), expected.at(i));
        }

        // Without an error pointer the values are the same.
        QCOMPARE(applyBatchEditValue(policy, value, rowsWithFootprints(footprints)), values);
    }
};

ORV_TEST_MAIN(TestLightTableBatchEdit)
#include "tst_lighttablebatchedit.moc"
