/*
 * Fills a FixtureSearchModel with definitions built in memory and compares its cells, bounds and
 * header texts with expected values. The definition() helper makes the input, setDefinitions()
 * hands it over, and the checks read it back through data(), flags(), definitionAt() and
 * headerData(). Two of the three tests attach the model tester before the first fill, so it
 * watches the reset itself and reports a broken model rule as a test failure. No library, window
 * or file takes part.
 */
#include "OrvTest.h"

#include "lightwindows/patch/FixtureSearchModel.h"

#include <QAbstractItemModelTester>

using namespace Orvalis::Light;

namespace {

// Derives the texts from the arguments: footprints {12, 16} give modes "12ch" and "16ch", and id
// "acme::spot" gives model "ACME::SPOT". The id and model therefore differ, and a mix-up of their
// columns shows. An empty footprint list gives a definition without modes.
FixtureDefinition definition(const QString &id, const QList<int> &footprints, const QStringList &categories = {})
{
    FixtureDefinition result;
    result.id = id;
    result.manufacturer = QStringLiteral("Acme");
    result.model = id.toUpper();
    result.categories = categories;
    for (qsizetype i = 0; i < footprints.size(); ++i) {
        FixtureMode mode;
        mode.name = QStringLiteral("%1ch").arg(footprints.at(i));
        mode.footprint = footprints.at(i);
        result.modes.append(mode);
    }
    return result;
}

} // namespace

// The library table's model, checked throughout by QAbstractItemModelTester.
class TestFixtureSearchModel : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QList<int>>("footprints");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QVariant>("modes");
        QTest::addColumn<QVariant>("footprint");
        QTest::addColumn<QString>("categoryText");

        // The expected footprint is the largest of the modes. 16 stands in the middle of {12, 16,
        // 8}, so taking the first or the last mode would fail.
        QTest::newRow("three modes") << QList<int>{12, 16, 8} << QStringList{QStringLiteral("Spot")} << QVariant(3)
                                     << QVariant(16) << QStringLiteral("Spot");
        // Without modes the count is 0, but the footprint column still answers 1.
        QTest::newRow("no mode") << QList<int>{} << QStringList{} << QVariant(0) << QVariant(1) << QString();
        // "Wash" before "Beam" is not alphabetical, so a model that sorted the categories would
        // give "Beam, Wash" and fail.
        QTest::newRow("two categories, stored order")
            << QList<int>{1} << QStringList{QStringLiteral("Wash"), QStringLiteral("Beam")} << QVariant(1)
            << QVariant(1) << QStringLiteral("Wash, Beam");
    }

    void rows()
    {
        QFETCH(QList<int>, footprints);
        QFETCH(QStringList, categories);
        QFETCH(QVariant, modes);
        QFETCH(QVariant, footprint);
        QFETCH(QString, categoryText);

        FixtureSearchModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The definition under test goes to row 1, behind a filler, so that a model which answers
        // from row 0 whatever the index is caught.
        model.setDefinitions({definition(QStringLiteral("first"), {1}),
                              definition(QStringLiteral("acme::spot"), footprints, categories)});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 6);

        const auto cell = [&model](int column, int role = Qt::DisplayRole) {
            return model.data(model.index(1, column), role);
        };
        QCOMPARE(cell(FixtureSearchModel::IdColumn), QVariant(QStringLiteral("acme::spot")));
        QCOMPARE(cell(FixtureSearchModel::ManufacturerColumn), QVariant(QStringLiteral("Acme")));
        QCOMPARE(cell(FixtureSearchModel::ModelColumn), QVariant(QStringLiteral("ACME::SPOT")));
        QCOMPARE(cell(FixtureSearchModel::CategoriesColumn).toString(), categoryText);
        QCOMPARE(cell(FixtureSearchModel::ModesColumn), modes);
        QCOMPARE(cell(FixtureSearchModel::FootprintColumn), footprint);
        // The id is expected under Qt::UserRole in each of the six columns, so a caller can
        // identify the row from whichever cell it holds.
        for (int column = 0; column < 6; ++column)
            QCOMPARE(cell(column, Qt::UserRole), QVariant(QStringLiteral("acme::spot")));
        QVERIFY(!cell(0, Qt::EditRole).isValid());
        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));

        // Nothing below a row.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    }

    void definitionAtAndBounds()
    {
        FixtureSearchModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 6);
        QVERIFY(!model.definitionAt(0).isValid());

        const FixtureDefinition spot = definition(QStringLiteral("acme::spot"), {12});
        model.setDefinitions({spot});
        QCOMPARE(model.definitionAt(0), spot);
        // Both sides of the range are tried: -1, and the row count itself, which is one past the
        // last row. Each gives an invalid definition.
        QVERIFY(!model.definitionAt(-1).isValid());
        QVERIFY(!model.definitionAt(model.rowCount()).isValid());
        QCOMPARE(model.definitions(), QList<FixtureDefinition>{spot});

        // A replacement resets the model.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The spy was made after the first fill, so its count of 1 belongs to this call alone.
        model.setDefinitions({});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.data(model.index(0, 0)).isValid());
    }

    void headers()
    {
        FixtureSearchModel model;
        const QStringList expected{QStringLiteral("ID"),         QStringLiteral("Fabricant"), QStringLiteral("Modele"),
                                   QStringLiteral("Categories"), QStringLiteral("Modes"),     QStringLiteral("Footprint")};
        for (int section = 0; section < 6; ++section)
            QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), expected.at(section));
        // Section 6 is the first one past the six columns.
        QVERIFY(!model.headerData(6, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
};

ORV_TEST_MAIN(TestFixtureSearchModel)
#include "tst_fixturesearchmodel.moc"
