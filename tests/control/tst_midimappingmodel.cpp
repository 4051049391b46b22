/*
 * Exercises a table model of MIDI mappings with 13 columns: what each cell shows, which edits it
 * takes and how it converts them, and what it signals afterwards. Most tests start from a Fixture
 * of five distinct rows, act on the model, then compare its cells, its stored records and the list
 * carried by mappingsEdited. Edits, removals, appends and updates must report the whole current
 * list once, while a refill through setMappings or loadFromJsonArray must report nothing.
 * Data-driven tests take their cases from the function of the same name ending in _data.
 */
#include "OrvTest.h"

#include "control/MidiMappingModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>

#include <limits>

namespace {

// The channel is zero-based here, though the model shows it one higher. The parameter name is the
// last path segment, so "Orvalis/track/1/volume" gives "volume". Fields not set here keep the
// defaults of MidiMapping.
MidiMapping mapping(const QString &target, int number, MidiMapping::MessageType type = MidiMapping::CC, int channel = 0)
{
    MidiMapping m;
    m.sourceInterfaceId = QStringLiteral("7:0");
    m.sourceInterfaceName = QStringLiteral("Nano");
    m.messageType = type;
    m.channel = channel;
    m.number = number;
    m.targetParameterId = target;
    m.targetParameterName = target.section(QLatin1Char('/'), -1);
    return m;
}

QList<MidiMapping> fiveMappings()
{
    QList<MidiMapping> list;
    // Targets run from track 0 to 4 and numbers from 10 to 14, so no two rows are equal and a
    // change to the wrong row shows up in a comparison.
    for (int i = 0; i < 5; ++i)
        list << mapping(QStringLiteral("Orvalis/track/%1/volume").arg(i), 10 + i);
    return list;
}

// A model holding the five mappings, checked by Qt's model tester and
// spied on for the list it reports.
struct Fixture
{
    // The model has to be declared before the tester and the spy: members are built in this order,
    // and both attach to the model in their initializers.
    MidiMappingModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy edited{&model, &MidiMappingModel::mappingsEdited};

    // Runs after the tester and spy are attached, so the tester also watches this refill. The
    // refill sends no mappingsEdited, which lets tests count their reports from zero.
    Fixture() { model.setMappings(fiveMappings()); }
    // Needs at least one report, as last() must not be called on an empty spy.
    QList<MidiMapping> lastReported() const { return edited.last().first().value<QList<MidiMapping>>(); }
    QModelIndex at(int row, int column) const { return model.index(row, column); }
};

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table for
// their namesake.
class TestMidiMappingModel : public QObject
{
    Q_OBJECT

private slots:
    void showsEveryColumn()
    {
        MidiMappingModel model;
        QSignalSpy edited(&model, &MidiMappingModel::mappingsEdited);
        MidiMapping m = mapping(QStringLiteral("Orvalis/track/1/volume"), 7, MidiMapping::CC, 9);
        m.sourceMinimum = 0.25;
        m.destinationMaximum = 255;
        m.inverted = true;
        m.mode = MidiMapping::Toggle;
        m.enabled = false;
        // The number 33 is there to prove that it stays hidden: a pitch bend row shows "-" in the
        // number column.
        MidiMapping bend = mapping(QStringLiteral("Orvalis/track/2/volume"), 33, MidiMapping::Pitchbend);
        model.setMappings({m, bend});
        QCOMPARE(edited.count(), 0); // a refill is never sent back

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 13);
        // The model is a flat table, so a valid cell used as parent has no rows or columns below
        // it.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.columnCount(model.index(0, 0)), 0);
        // Values stand in column order. Stored channel 9 appears as 10, and 1.0 and 0.0 are the
        // untouched defaults for source maximum and destination minimum.
        const QVariantList shown{"Nano", "CC", 10, 7, "Orvalis/track/1/volume", "volume", 0.25, 1.0, 0.0, 255.0,
                                 true, "toggle", false};
        for (int column = 0; column < 13; ++column) {
            QCOMPARE(model.data(model.index(0, column), Qt::DisplayRole), shown.at(column));
            QCOMPARE(model.data(model.index(0, column), Qt::EditRole), shown.at(column));
        }
        QCOMPARE(model.data(model.index(0, 10), Qt::CheckStateRole), QVariant(Qt::Checked));
        QCOMPARE(model.data(model.index(0, 12), Qt::CheckStateRole), QVariant(Qt::Unchecked));
        // An invalid variant tells a view to draw no check box, so only the two boolean columns
        // may answer this role.
        QVERIFY(!model.data(model.index(0, 4), Qt::CheckStateRole).isValid());
        QVERIFY(!model.data(model.index(0, 4), Qt::ToolTipRole).isValid());
        QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("-"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Pitchbend"));
        QVERIFY(!model.data(QModelIndex()).isValid());

        const QStringList headers{"Interface", "Type",     "Channel",  "CC/Note", "Param ID", "Paramètre", "Src Min",
                                  "Src Max",   "Dest Min", "Dest Max", "Inversé", "Mode",     "Actif"};
        for (int column = 0; column < 13; ++column)
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!model.headerData(13, Qt::Horizontal).isValid());

        // Interface and parameter name are read-only, matching the two columns that refusesEdits
        // expects setData to turn down.
        const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        QCOMPARE(model.flags(model.index(0, 0)), fixed);
        QCOMPARE(model.flags(model.index(0, 5)), fixed);
        QCOMPARE(model.flags(model.index(0, 2)), fixed | Qt::ItemIsEditable);
        QCOMPARE(model.flags(model.index(0, 12)), fixed | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    void editsCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("shown");

        const int edit = Qt::EditRole;
        const int check = Qt::CheckStateRole;
        // Row 2 already shows channel 1, so this edit changes nothing, yet editsCells still
        // expects success and one report.
        QTest::newRow("channel 1") << 2 << QVariant(1) << edit << QVariant(1);
        QTest::newRow("channel 0 clamps up") << 2 << QVariant(0) << edit << QVariant(1);
        QTest::newRow("channel 17 clamps down") << 2 << QVariant("17") << edit << QVariant(16);
        QTest::newRow("channel not a number") << 2 << QVariant("abc") << edit << QVariant(1);
        // Taking one off the lowest int to get a zero-based channel would overflow, so the value
        // must be clamped before that step or handled in a wider type.
        QTest::newRow("channel lowest int") << 2 << QVariant("-2147483648") << edit << QVariant(1);
        QTest::newRow("number not clamped") << 3 << QVariant(300) << edit << QVariant(300);
        QTest::newRow("number not a number") << 3 << QVariant("x") << edit << QVariant(0);
        QTest::newRow("type note") << 1 << QVariant("note") << edit << QVariant("Note");
        // Unrecognised text is accepted rather than refused: a type becomes Unknown, and a mode
        // falls back to absolute. Letter case does not matter in "note" or "Relative".
        QTest::newRow("type unknown") << 1 << QVariant("sysex") << edit << QVariant("Unknown");
        QTest::newRow("mode relative") << 11 << QVariant("Relative") << edit << QVariant("relative");
        QTest::newRow("mode unknown") << 11 << QVariant("jog") << edit << QVariant("absolute");
        QTest::newRow("id unchecked") << 4 << QVariant("nowhere") << edit << QVariant("nowhere");
        QTest::newRow("src min") << 6 << QVariant("0.5") << edit << QVariant(0.5);
        // Text that is no number is stored as 0.0, unlike infinities and NaN, which are refused.
        QTest::newRow("dest max text") << 9 << QVariant("loud") << edit << QVariant(0.0);
        QTest::newRow("inverted checked") << 10 << QVariant(int(Qt::Checked)) << check << QVariant(true);
        // Only a full check counts as true.
        QTest::newRow("inverted partly") << 10 << QVariant(int(Qt::PartiallyChecked)) << check << QVariant(false);
        QTest::newRow("enabled off by check") << 12 << QVariant(int(Qt::Unchecked)) << check << QVariant(false);
        QTest::newRow("enabled off by edit") << 12 << QVariant(false) << edit << QVariant(false);
    }

    void editsCells()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(int, role);
        QFETCH(QVariant, shown);

        Fixture f;
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        QVERIFY(f.model.setData(f.at(2, column), value, role));
        QCOMPARE(f.model.data(f.at(2, column)), shown);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), f.at(2, column));
        QCOMPARE(changed.first().at(1).toModelIndex(), f.at(2, column));
        // The signal names just the role that was written, even though the other roles of the cell
        // may read differently afterwards.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{role});
        QCOMPARE(f.edited.count(), 1);
        QCOMPARE(f.lastReported(), f.model.mappings());
        // Only that row changed.
        const QList<MidiMapping> before = fiveMappings();
        for (int row : {0, 1, 3, 4})
            QCOMPARE(f.model.mappingAt(row), before.at(row));
    }

    void storesChannelZeroBased()
    {
        Fixture f;
        // 17 is clamped to 16 on the shown scale, then stored as 15.
        QVERIFY(f.model.setData(f.at(1, 2), QStringLiteral("17")));
        QCOMPARE(f.model.mappingAt(1).channel, 15);
        QVERIFY(f.model.setData(f.at(1, 2), QStringLiteral("text")));
        QCOMPARE(f.model.mappingAt(1).channel, 0);
        QVERIFY(f.model.setData(f.at(1, 2), 10));
        QCOMPARE(f.model.mappingAt(1).channel, 9);
        // A pitch bend row keeps the number it is given, though it shows "-".
        QVERIFY(f.model.setData(f.at(1, 1), QStringLiteral("Pitchbend")));
        QVERIFY(f.model.setData(f.at(1, 3), 42));
        QCOMPARE(f.model.mappingAt(1).number, 42);
        QCOMPARE(f.model.data(f.at(1, 3)).toString(), QStringLiteral("-"));
    }

    void refusesEdits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");

        QTest::newRow("interface") << 0 << 0 << int(Qt::EditRole);
        QTest::newRow("parameter name") << 0 << 5 << int(Qt::EditRole);
        QTest::newRow("channel by check") << 0 << 2 << int(Qt::CheckStateRole);
        QTest::newRow("enabled by display") << 0 << 12 << int(Qt::DisplayRole);
        // Five rows end at row 4, so row 5 is the first one outside.
        QTest::newRow("row beyond") << 5 << 2 << int(Qt::EditRole);
    }

    void refusesEdits()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, role);

        Fixture f;
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        // "3" would be a fine number for an editable column, so the refusal has to come from the
        // cell or the role.
        QVERIFY(!f.model.setData(f.model.index(row, column), QStringLiteral("3"), role));
        QVERIFY(!f.model.setData(QModelIndex(), 3));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.edited.count(), 0);
        QCOMPARE(f.model.mappings(), fiveMappings());
    }

    // The four range columns take finite numbers only.
    void refusesNumbersThatAreNotFinite_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        for (const int column : {6, 7, 8, 9}) {
            QTest::addRow("column %d inf", column) << column << QVariant(QStringLiteral("inf"));
            QTest::addRow("column %d -inf", column) << column << QVariant(-std::numeric_limits<double>::infinity());
            QTest::addRow("column %d nan", column) << column << QVariant(QStringLiteral("nan"));
            // 1e999 is beyond the largest double, about 1.8e308, so it cannot be read as a finite
            // number.
            QTest::addRow("column %d overflow", column) << column << QVariant(QStringLiteral("1e999"));
        }
    }
    void refusesNumbersThatAreNotFinite()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        Fixture f;
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        QVERIFY(!f.model.setData(f.at(2, column), value));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.edited.count(), 0);
        QCOMPARE(f.model.mappings(), fiveMappings());
    }

    // A show may hold any int as a channel: it is shown one up, without
    // overflowing.
    void showsAnyChannelOneUp()
    {
        Fixture f;
        QList<MidiMapping> odd = fiveMappings();
        odd[0].channel = std::numeric_limits<int>::max();
        odd[1].channel = std::numeric_limits<int>::min();
        // setMappings keeps channels as given; the clamp to 1 to 16 applies to cell edits only.
        f.model.setMappings(odd);
        // The largest int plus one is 2147483648, which no longer fits an int, hence the
        // comparison as a 64-bit value.
        QCOMPARE(f.model.data(f.at(0, 2)).toLongLong(), 2147483648LL);
        QCOMPARE(f.model.data(f.at(1, 2)).toLongLong(), -2147483647LL);
        QCOMPARE(f.model.data(f.at(2, 2)), QVariant(odd.at(2).channel + 1));
    }

    void removesRowsHighestFirstAndReportsOnce()
    {
        Fixture f;
        QList<int> removed;
        connect(&f.model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [&removed](const QModelIndex &, int first, int last) {
                    // On failure QCOMPARE returns from this lambda only; the test function itself
                    // carries on.
                    QCOMPARE(first, last);
                    removed << first;
                });
        // The selection gives one index per cell; the rows count once.
        f.model.removeMappings({f.at(3, 0), f.at(1, 0), f.at(4, 0), f.at(3, 5), QModelIndex()});
        // Going from the highest row down keeps the remaining row numbers valid. If row 1 went
        // first, the old row 3 would move to 2 and the wrong record would be removed.
        QCOMPARE(removed, (QList<int>{4, 3, 1}));
        QCOMPARE(f.edited.count(), 1);
        const QList<MidiMapping> all = fiveMappings();
        QCOMPARE(f.lastReported(), (QList<MidiMapping>{all.at(0), all.at(2)}));

        // An empty selection removes nothing but still sends a report with the unchanged list.
        f.model.removeMappings({});
        QCOMPARE(f.edited.count(), 2);
        QCOMPARE(f.lastReported(), (QList<MidiMapping>{all.at(0), all.at(2)}));
    }

    void appendsUpdatesAndReports()
    {
        Fixture f;
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        const MidiMapping extra = mapping(QStringLiteral("Orvalis/global/transport/go"), 60, MidiMapping::Note);
        f.model.appendMapping(extra);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 5);
        QCOMPARE(f.model.mappingAt(5), extra);
        QCOMPARE(f.edited.count(), 1);
        QCOMPARE(f.lastReported().size(), 6);

        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        f.model.updateMapping(0, extra);
        QCOMPARE(f.model.mappingAt(0), extra);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), f.at(0, 0));
        // Replacing a record announces the whole row, columns 0 to 12, in one signal.
        QCOMPARE(changed.first().at(1).toModelIndex(), f.at(0, 12));
        QCOMPARE(f.edited.count(), 2);

        // The append left six rows, 0 to 5, so 6 and -1 are just outside on either side. Both
        // calls are ignored without a signal.
        f.model.updateMapping(6, extra);
        f.model.updateMapping(-1, extra);
        QCOMPARE(f.edited.count(), 2);
        QCOMPARE(changed.count(), 1);

        // Sends the current list on request, with no change to the model.
        f.model.notifyMappingsEdited();
        QCOMPARE(f.edited.count(), 3);
        QCOMPARE(f.lastReported(), f.model.mappings());

        // A row out of range reads as the default record.
        QCOMPARE(f.model.mappingAt(-1), MidiMapping());
        // Comparing with MidiMapping() would pass whatever its defaults were, so two of them are
        // pinned by value.
        QCOMPARE(f.model.mappingAt(-1).enabled, true);
        QCOMPARE(f.model.mappingAt(-1).sourceMaximum, 1.0);
        QCOMPARE(f.model.mappingAt(99), MidiMapping());
    }

    void roundTripsJsonSkippingNonObjects()
    {
        Fixture f;
        const QJsonArray array = f.model.toJsonArray();
        QCOMPARE(array.size(), 5);
        QCOMPARE(array.at(3).toObject(), MidiMapping::toJson(fiveMappings().at(3)));

        MidiMappingModel other;
        QSignalSpy edited(&other, &MidiMappingModel::mappingsEdited);
        other.loadFromJsonArray(array);
        QCOMPARE(other.mappings(), fiveMappings());

        // The number and the string are skipped, so the object at array position 1 becomes row 0.
        // The single row also shows that loading replaces the earlier five instead of adding to
        // them.
        other.loadFromJsonArray(QJsonArray{3, MidiMapping::toJson(fiveMappings().at(1)), QStringLiteral("cc")});
        QCOMPARE(other.rowCount(), 1);
        QCOMPARE(other.mappingAt(0), fiveMappings().at(1));
        QCOMPARE(edited.count(), 0);
    }
};

// Because the Q_OBJECT class is defined in a .cpp file, its generated .moc file has to be included
// after the class.
ORV_TEST_MAIN(TestMidiMappingModel)
#include "tst_midimappingmodel.moc"
