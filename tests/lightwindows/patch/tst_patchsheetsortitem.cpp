/*
 * Checks the order PatchSheetSortItem gives to table cells, first on single pairs, then through a
 * real QTableWidget sort. Each data row describes a left and a right item by mode, shown text and
 * optional key, together with the expected answer of operator< in both directions. Asking both
 * ways tells a strict order (true, false) from a tie (false, false). The default locale has to be
 * set before any text comparison runs, which is why it happens in the once-only setup slot.
 */
#include "OrvTest.h"

#include "lightwindows/patch/PatchSheetSortItem.h"

#include <QLocale>
#include <QTableWidget>

using namespace Orvalis::Light;

// The patch sheet cell's order: by its hidden key (numbers or the locale's
// text order), ties by the shown text, code unit by code unit.
class TestPatchSheetSortItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The locale-aware comparison follows the default locale; pinned so
        // that the order does not depend on the machine's LANG (C in CI).
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void lessThan_data()
    {
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("leftText");
        QTest::addColumn<QVariant>("leftKey");
        QTest::addColumn<bool>("rightNumeric");
        QTest::addColumn<QString>("rightText");
        QTest::addColumn<QVariant>("rightKey");
        QTest::addColumn<bool>("leftFirst");
        QTest::addColumn<bool>("rightFirst");

        // An invalid QVariant makes lessThan() store no key at all, which differs from a key that
        // is 0 or an empty string.
        const QVariant none;
        // Number columns.
        QTest::newRow("9 before 10") << true << "9" << QVariant(9) << true << "10" << QVariant(10) << true << false;
        // 2 is below 10, although "z" alone would sort after "a".
        QTest::newRow("key beats text") << true << "z" << QVariant(2) << true << "a" << QVariant(10) << true << false;
        // By code unit "B" (0x42) comes before "a" (0x61); a locale comparison would put "a"
        // first.
        QTest::newRow("same key: text decides, case-sensitive")
            << true << "B" << QVariant(5) << true << "a" << QVariant(5) << true << false;
        QTest::newRow("same key and text: equal") << true << "-" << QVariant(0) << true << "-" << QVariant(0) << false
                                                  << false;
        // The left key 0 is below the 5 read from the right text. Were 0 taken as "no key", 7
        // would be compared with 5 and the answer would flip.
        QTest::newRow("key 0 is a value") << true << "7" << QVariant(0) << true << "5" << none << true << false;
        QTest::newRow("empty text key is a value, counting 0")
            << true << "7" << QVariant(QString()) << true << "3" << none << true << false;
        QTest::newRow("no key: text read as a number") << true << "9" << none << true << "10" << none << true << false;
        QTest::newRow("no key: a word counts 0") << true << "-1" << none << true << "abc" << none << true << false;
        // "abc" counts 0 like the text "0", so the tie goes to code units: 0x30 is below 0x61.
        QTest::newRow("no key: word and 0 tie, text decides")
            << true << "0" << none << true << "abc" << none << true << false;
        // false counts 0 and true counts 1; the shown texts alone would put "Non" first.
        QTest::newRow("bool key as a number") << true << "Oui" << QVariant(false) << true << "Non" << QVariant(true)
                                              << true << false;
        // Text columns.
        QTest::newRow("text: 10 before 9") << false << "10" << none << false << "9" << none << true << false;
        // The keys compare as the strings "10" and "9", and '1' precedes '9', so the larger number
        // comes first.
        QTest::newRow("text: int keys as text") << false << "9" << QVariant(10) << false << "10" << QVariant(9)
                                                << true << false;
        QTest::newRow("text: false before true")
            << false << "Oui" << QVariant(false) << false << "Non" << QVariant(true) << true << false;
        // U+00E9 lies after 'f' by code unit; only the locale's order puts it with 'e', before
        // "fin".
        QTest::newRow("text: accent beside its letter")
            << false << QString::fromUtf8("\xC3\xA9lan") << none << false << "fin" << none << true << false;
        QTest::newRow("text: letter case after the letter") << false << "a" << none << false << "B" << none << true
                                                            << false;
        // A plain e with a combining accent and the single character U+00E9 collate as equal, so
        // the first code units decide: 0x65 is below 0xE9.
        QTest::newRow("text: locale-equal, code units decide")
            << false << QString(QStringLiteral("e") + QChar(0x301)) << none << false << QString::fromUtf8("\xC3\xA9")
            << none << true << false;
        QTest::newRow("text: same text, equal") << false << "Face" << none << false << "Face" << none << false
                                                << false;
        // The empty key sorts before "b". Falling back to the shown text would compare "z" with
        // "b" and reverse the result.
        QTest::newRow("text: empty key is a value")
            << false << "z" << QVariant(QString()) << false << "a" << QVariant(QStringLiteral("b")) << true << false;
        QTest::newRow("text: no key, shown text") << false << "a" << none << false << "0" << QVariant("b") << true
                                                  << false;
        // The item on the left decides the mode: each way round, its own.
        QTest::newRow("numeric left, text right")
            << true << "9" << QVariant(9) << false << "10" << QVariant(10) << true << true;
    }

    void lessThan()
    {
        QFETCH(bool, numeric);
        QFETCH(QString, leftText);
        QFETCH(QVariant, leftKey);
        QFETCH(bool, rightNumeric);
        QFETCH(QString, rightText);
        QFETCH(QVariant, rightKey);
        QFETCH(bool, leftFirst);
        QFETCH(bool, rightFirst);

        const auto make = [](const QString &text, const QVariant &key, bool isNumeric, const QString &uuid) {
            auto item = std::make_unique<PatchSheetSortItem>(text, isNumeric);
            // Storing an invalid key is avoided, so that the "no key" rows test an item whose sort
            // role was never set.
            if (key.isValid())
                item->setData(PatchSheetSortItem::SortRole, key);
            // The uuid role is never read: its order runs against every case.
            item->setData(Qt::UserRole, uuid);
            return item;
        };
        const auto left = make(leftText, leftKey, numeric, QStringLiteral("zzz"));
        const auto right = make(rightText, rightKey, rightNumeric, QStringLiteral("aaa"));
        QCOMPARE(*left < *right, leftFirst);
        QCOMPARE(*right < *left, rightFirst);
    }

    // Sorting a table calls the items: rows follow their keys, ascending and
    // descending, and equal keys keep the shown texts' order.
    void sortsTableRows()
    {
        QTableWidget table(4, 2);
        const QList<std::pair<int, QString>> rows{{10, "ten"}, {0, "-"}, {9, "nine"}, {0, "-"}};
        for (int row = 0; row < rows.size(); ++row) {
            // A value below 1 is shown as "-" but keeps its number as key, so these rows still
            // sort before 9.
            auto *number = new PatchSheetSortItem(rows[row].first < 1 ? QStringLiteral("-")
                                                                      : QString::number(rows[row].first),
                                                  true);
            number->setData(PatchSheetSortItem::SortRole, rows[row].first);
            table.setItem(row, 0, number);
            // This column has no key and sorts on its shown text.
            table.setItem(row, 1, new PatchSheetSortItem(rows[row].second, false));
        }
        const auto column = [&table](int c) {
            QStringList texts;
            for (int row = 0; row < table.rowCount(); ++row)
                texts.append(table.item(row, c)->text());
            return texts;
        };
        // Sorting moves whole rows, so the words in column 1 must end up in the order of the
        // numbers in column 0.
        table.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(column(0), QStringList({"-", "-", "9", "10"}));
        QCOMPARE(column(1), QStringList({"-", "-", "nine", "ten"}));
        table.sortItems(0, Qt::DescendingOrder);
        QCOMPARE(column(0), QStringList({"10", "9", "-", "-"}));
        table.sortItems(1, Qt::AscendingOrder);
        QCOMPARE(column(1), QStringList({"-", "-", "nine", "ten"}));
    }
};

ORV_TEST_MAIN(TestPatchSheetSortItem)
#include "tst_patchsheetsortitem.moc"
