/*
 * Checks how the palette manager stores, finds, removes, derives and serialises light palettes,
 * with its signals treated as part of the contract. Each test builds its own manager, so no state
 * passes between tests. Where signals matter, a SignalLog is attached only after the manager is
 * seeded, so it holds just the effects of the step under test. Palettes are flattened to string
 * lists, which lets one comparison cover both content and order. The programmer tests feed
 * hand-made entries to a LightProgrammer and inspect the palette derived from them, which must be
 * returned without being stored.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

using namespace Orvalis::Light;

namespace {

// Every signal of the manager, in emission order.
class SignalLog
{
public:
    // The manager is the context object of each connection, and the lambdas hold this log's
    // address. The log must therefore stay in place, uncopied, and still exist whenever the
    // manager emits. Manager and log share a thread, so the lambdas run during the emission and
    // tests can read the lines straight after a call, without an event loop.
    explicit SignalLog(LightPaletteManager &manager)
    {
        QObject::connect(&manager, &LightPaletteManager::paletteCreated, &manager,
                         [this](const QString &uuid) { lines.append(QStringLiteral("created:") + uuid); });
        QObject::connect(&manager, &LightPaletteManager::paletteChanged, &manager,
                         [this](const QString &uuid) { lines.append(QStringLiteral("changed:") + uuid); });
        QObject::connect(&manager, &LightPaletteManager::paletteRemoved, &manager,
                         [this](const QString &uuid) { lines.append(QStringLiteral("removed:") + uuid); });
        QObject::connect(&manager, &LightPaletteManager::palettesChanged, &manager,
                         [this] { lines.append(QStringLiteral("palettes")); });
    }
    // Per-palette signals are written as "created:p3", while the list-wide signal has no argument
    // and appears as plain "palettes". Tests may clear this between steps.
    QStringList lines;
};

// Leaves notes, colour, entries and both timestamps at their defaults, so a test that depends on
// one of them has to set it itself.
LightPalette makePalette(const QString &uuid, const QString &name, LightPaletteType type = LightPaletteType::Color)
{
    LightPalette palette;
    palette.uuid = uuid;
    palette.name = name;
    palette.type = type;
    return palette;
}

// Keeps list order, so comparing the result also checks where a palette sits, not only that it is
// present.
QStringList uuids(const QList<LightPalette> &palettes)
{
    QStringList result;
    for (const LightPalette &palette : palettes)
        result.append(palette.uuid);
    return result;
}

// Names are derived from the fixture, so "A1" gives "PAR A1" and "g-A1" and a mixed-up fixture
// shows in the result. The active flag is not set here; a test that needs an inactive entry
// switches it off through the programmer.
ProgrammerEntry programmed(const QString &fixture, const QString &parameter, const QString &type, double value)
{
    ProgrammerEntry e;
    e.fixtureUuid = fixture;
    e.fixtureName = QStringLiteral("PAR ") + fixture;
    e.parameterName = parameter;
    e.parameterType = type;
    e.normalizedValue = value;
    e.groupUuid = QStringLiteral("g-") + fixture;
    e.groupName = QStringLiteral("Front");
    // A fixed past time, so an entry that merely copied it into a palette can be told from one
    // stamped during the test.
    e.updatedAt = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    return e;
}

// Renders each entry as fixture/parameter=value, for example "A1/Dimmer=0.5". QString::number uses
// six significant digits by default, so tiny floating-point differences do not show.
QStringList paletteValues(const LightPalette &palette)
{
    QStringList result;
    for (const LightPaletteEntry &e : palette.entries)
        result.append(e.fixtureUuid + QLatin1Char('/') + e.parameterName + QLatin1Char('=')
                      + QString::number(e.normalizedValue));
    return result;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name, which then runs once per row.
class TestLightPaletteManager : public QObject
{
    Q_OBJECT
private slots:
    // Covers add and update in one table because both are expected to store under a new uuid and
    // overwrite under a held one. The announced signal depends on whether the uuid was held, not
    // on which method was called.
    void storeAnnouncesChange_data()
    {
        QTest::addColumn<bool>("viaUpdate");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QStringList>("signalLines");
        QTest::addColumn<QStringList>("order");

        // The manager holds "p1" and "p2" before each row.
        QTest::newRow("add new") << false << "p3" << true << QStringList{"created:p3", "palettes"}
                                 << QStringList{"p1", "p2", "p3"};
        // An overwrite keeps the palette's position: "p1" stays first rather than moving to the
        // end.
        QTest::newRow("add held overwrites") << false << "p1" << true << QStringList{"changed:p1", "palettes"}
                                             << QStringList{"p1", "p2"};
        QTest::newRow("update held") << true << "p2" << true << QStringList{"changed:p2", "palettes"}
                                     << QStringList{"p1", "p2"};
        QTest::newRow("update new stores") << true << "p3" << true << QStringList{"created:p3", "palettes"}
                                           << QStringList{"p1", "p2", "p3"};
        // An empty uuid is refused by both methods, with no signal and no change to the list.
        QTest::newRow("add empty uuid") << false << "" << false << QStringList{} << QStringList{"p1", "p2"};
        QTest::newRow("update empty uuid") << true << "" << false << QStringList{} << QStringList{"p1", "p2"};
        // Only emptiness is refused. A single space is stored untrimmed, hence the trailing space
        // in "created: ".
        QTest::newRow("blank uuid is a uuid") << false << " " << true << QStringList{"created: ", "palettes"}
                                              << QStringList{"p1", "p2", " "};
        QTest::newRow("uuid case matters") << true << "P1" << true << QStringList{"created:P1", "palettes"}
                                           << QStringList{"p1", "p2", "P1"};
    }
    void storeAnnouncesChange()
    {
        QFETCH(bool, viaUpdate);
        QFETCH(QString, uuid);
        QFETCH(bool, expected);
        QFETCH(QStringList, signalLines);
        QFETCH(QStringList, order);

        LightPaletteManager manager;
        QVERIFY(manager.addPalette(makePalette(QStringLiteral("p1"), QStringLiteral("One"))));
        QVERIFY(manager.addPalette(makePalette(QStringLiteral("p2"), QStringLiteral("Two"))));
        SignalLog log(manager);

        // Type, notes, creation time and entries all differ from the seeded palettes, so a field
        // that an overwrite failed to carry over is noticed. The update time is left unset on
        // purpose, which lets the null check below detect any stamping.
        LightPalette palette = makePalette(uuid, QStringLiteral("New"), LightPaletteType::Gobo);
        palette.notes = QStringLiteral("edited");
        palette.createdAt = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9));
        palette.entries = {LightPaletteEntry()};
        const bool result = viaUpdate ? manager.updatePalette(palette) : manager.addPalette(palette);

        QCOMPARE(result, expected);
        // The whole list is compared, so an extra signal or a changed order fails as well as a
        // missing one.
        QCOMPARE(log.lines, signalLines);
        QCOMPARE(uuids(manager.palettes()), order);
        if (expected) {
            // Every field is taken over as given; the manager stamps nothing.
            const LightPalette held = manager.palette(uuid);
            QCOMPARE(held.name, QStringLiteral("New"));
            QCOMPARE(held.type, LightPaletteType::Gobo);
            QCOMPARE(held.notes, QStringLiteral("edited"));
            QCOMPARE(held.createdAt, palette.createdAt);
            QVERIFY(held.updatedAt.isNull());
            QCOMPARE(held.entries.size(), 1);
        }
    }

    void removeKeepsOrder()
    {
        LightPaletteManager manager;
        for (const char *uuid : {"p1", "p2", "p3"})
            manager.addPalette(makePalette(QString::fromLatin1(uuid), QStringLiteral("x")));
        SignalLog log(manager);

        // Neither a uuid differing only in case nor an empty one may remove anything, and a failed
        // removal must stay silent.
        QVERIFY(!manager.removePalette(QStringLiteral("P2")));
        QVERIFY(!manager.removePalette(QString()));
        QVERIFY(log.lines.isEmpty());

        QVERIFY(manager.removePalette(QStringLiteral("p2")));
        // The specific signal comes before the list-wide one, the same order as when storing.
        QCOMPARE(log.lines, QStringList({"removed:p2", "palettes"}));
        QCOMPARE(uuids(manager.palettes()), QStringList({"p1", "p3"}));
        QVERIFY(!manager.contains(QStringLiteral("p2")));
    }

    void lookups()
    {
        LightPaletteManager manager;
        manager.addPalette(makePalette(QStringLiteral("c1"), QStringLiteral("Red"), LightPaletteType::Color));
        manager.addPalette(makePalette(QStringLiteral("x1"), QStringLiteral("Mine"), LightPaletteType::Custom));
        manager.addPalette(makePalette(QStringLiteral("c2"), QStringLiteral("Blue"), LightPaletteType::Color));
        // A type cast from a bare integer shows how filters treat it: it is listed under All but
        // is not folded into Custom.
        manager.addPalette(makePalette(QStringLiteral("o1"), QStringLiteral("Odd"), LightPaletteType(42)));

        // Positions are zero-based and follow insertion: c1 is 0, x1 is 1, c2 is 2. A miss gives
        // -1.
        QCOMPARE(manager.indexOf(QStringLiteral("c2")), 2);
        QCOMPARE(manager.indexOf(QStringLiteral("C2")), -1);
        QCOMPARE(manager.palette(QStringLiteral("x1")).name, QStringLiteral("Mine"));

        // An unknown uuid yields a default palette rather than an error, so a caller recognises a
        // miss by the empty uuid or by asking contains().
        const LightPalette absent = manager.palette(QStringLiteral("nope"));
        QVERIFY(absent.uuid.isEmpty());
        QVERIFY(absent.name.isEmpty());
        QCOMPARE(absent.type, LightPaletteType::All);
        QCOMPARE(absent.scope, LightPaletteScope::Global);
        QVERIFY(!absent.color.isValid());
        QVERIFY(absent.createdAt.isNull());

        QCOMPARE(manager.paletteUuidsOfType(LightPaletteType::All), QStringList({"c1", "x1", "c2", "o1"}));
        // As a filter on stored palettes, Custom matches only Custom ones. When building from the
        // programmer it instead takes every active entry, as the rows of createFromProgrammer
        // show.
        QCOMPARE(manager.paletteUuidsOfType(LightPaletteType::Custom), QStringList({"x1"}));
        QCOMPARE(manager.paletteUuidsOfType(LightPaletteType::Color), QStringList({"c1", "c2"}));
        QCOMPARE(uuids(manager.palettesOfType(LightPaletteType::Gobo)), QStringList());
        QVERIFY(LightPaletteManager::matchesType(manager.palette(QStringLiteral("o1")), LightPaletteType::All));
        QVERIFY(!LightPaletteManager::matchesType(manager.palette(QStringLiteral("o1")), LightPaletteType::Custom));
    }

    // The untyped Haze entry appears in each row, because an entry without a parameter type passes
    // whichever filter is chosen. Typed entries must fit the requested type, except under All and
    // Custom.
    void createFromProgrammer_data()
    {
        QTest::addColumn<LightPaletteType>("type");
        QTest::addColumn<QStringList>("expected");

        // Programmer entries in entry order: A1 Dimmer 0.5, A1 Pan 0.3,
        // A1 Strobe 0.7, A2 Dimmer (inactive), A3 Haze (no type) 0.2.
        QTest::newRow("dimmer keeps dimmer and untyped")
            << LightPaletteType::Dimmer << QStringList{"A1/Dimmer=0.5", "A3/Haze=0.2"};
        QTest::newRow("position") << LightPaletteType::Position << QStringList{"A1/Pan=0.3", "A3/Haze=0.2"};
        QTest::newRow("all skips the inactive")
            << LightPaletteType::All << QStringList{"A1/Dimmer=0.5", "A1/Pan=0.3", "A1/Strobe=0.7", "A3/Haze=0.2"};
        QTest::newRow("custom takes everything active")
            << LightPaletteType::Custom << QStringList{"A1/Dimmer=0.5", "A1/Pan=0.3", "A1/Strobe=0.7", "A3/Haze=0.2"};
        // No colour parameter is programmed, so only the untyped entry is left.
        QTest::newRow("color finds nothing typed") << LightPaletteType::Color << QStringList{"A3/Haze=0.2"};
    }
    void createFromProgrammer()
    {
        QFETCH(LightPaletteType, type);
        QFETCH(QStringList, expected);

        LightProgrammer programmer;
        programmer.replaceEntries({programmed(QStringLiteral("A1"), QStringLiteral("Dimmer"), QStringLiteral("Dimmer"), 0.5),
                                   programmed(QStringLiteral("A1"), QStringLiteral("Pan"), QStringLiteral("Pan"), 0.3),
                                   programmed(QStringLiteral("A1"), QStringLiteral("Strobe"), QStringLiteral("Strobe"), 0.7),
                                   programmed(QStringLiteral("A2"), QStringLiteral("Dimmer"), QStringLiteral("Dimmer"), 0.9),
                                   programmed(QStringLiteral("A3"), QStringLiteral("Haze"), QString(), 0.2)});
        // Deactivating keeps the entry in the programmer, as the count of five confirms. Its
        // absence from the palettes is therefore due to the flag alone.
        programmer.setEntryActive(QStringLiteral("A2"), QStringLiteral("Dimmer"), false);
        QCOMPARE(programmer.entries().size(), 5);

        LightPaletteManager manager;
        manager.addPalette(makePalette(QStringLiteral("p1"), QStringLiteral("Held")));
        SignalLog log(manager);
        // Taken before the call, this is the lower bound for the timestamps checked below.
        const QDateTime before = QDateTime::currentDateTime();
        // The surrounding spaces must be trimmed, so the palette is named "Look".
        const LightPalette palette = manager.createFromProgrammer(QStringLiteral("  Look  "), type, &programmer);

        QCOMPARE(paletteValues(palette), expected);
        QCOMPARE(palette.name, QStringLiteral("Look"));
        QCOMPARE(palette.type, type);
        QCOMPARE(palette.scope, LightPaletteScope::Global);
        // Lower-case hexadecimal digits and hyphens, 36 characters in total, so a uuid wrapped in
        // braces would fail.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(palette.uuid).hasMatch());
        QVERIFY(palette.createdAt >= before);
        // Exact equality means one clock reading has to serve both fields; two separate readings
        // could differ by a millisecond.
        QCOMPARE(palette.updatedAt, palette.createdAt);
        for (const LightPaletteEntry &e : palette.entries) {
            QCOMPARE(e.fixtureId, 0);
            QCOMPARE(e.fixtureName, QStringLiteral("PAR ") + e.fixtureUuid);
            QCOMPARE(e.groupUuid, QStringLiteral("g-") + e.fixtureUuid);
            QCOMPARE(e.groupName, QStringLiteral("Front"));
            QCOMPARE(e.source, QStringLiteral("Programmer"));
            // The programmed entries date from 2024, so this holds only if entries are stamped
            // anew when the palette is built.
            QVERIFY(e.updatedAt >= before);
        }

        // Nothing is stored or announced.
        QCOMPARE(uuids(manager.palettes()), QStringList({"p1"}));
        QVERIFY(log.lines.isEmpty());
    }

    void createFromProgrammerNamesAndMerges()
    {
        // Parameter names that only the palette's alias table joins.
        LightProgrammer programmer;
        programmer.replaceEntries({programmed(QStringLiteral("A1"), QStringLiteral("W"), QStringLiteral("White"), 0.1),
                                   programmed(QStringLiteral("A1"), QStringLiteral("White"), QStringLiteral("White"), 0.6)});
        // Both spellings survive in the programmer, so the merge into one entry must happen while
        // the palette is built.
        QCOMPARE(programmer.entries().size(), 2);

        LightPaletteManager manager;
        // A name of nothing but spaces is empty once trimmed, and the default name takes its
        // place.
        const LightPalette palette = manager.createFromProgrammer(QStringLiteral("   "), LightPaletteType::Color, &programmer);
        QCOMPARE(palette.name, QStringLiteral("Nouvelle palette"));
        // The last entry in the programmer's own order wins the merge. Reading it back avoids
        // assuming that replaceEntries keeps the given order; if it does, the result is
        // "A1/White=0.6".
        const ProgrammerEntry later = programmer.entries().constLast();
        QCOMPARE(paletteValues(palette),
                 QStringList(QStringLiteral("A1/White=") + QString::number(later.normalizedValue)));

        // A null programmer is accepted and gives a palette without entries. The palette counts as
        // empty even though it has a name.
        const LightPalette fromNothing = manager.createFromProgrammer(QStringLiteral("Empty"), LightPaletteType::All, nullptr);
        QVERIFY(fromNothing.entries.isEmpty());
        QVERIFY(fromNothing.isEmpty());
    }

    void loadFromJson()
    {
        LightPaletteManager manager;
        manager.addPalette(makePalette(QStringLiteral("old"), QStringLiteral("Old")));
        SignalLog log(manager);
        LogCapture warnings;

        // Six elements, of which two survive: the palettes named "A" and "A again". Objects with a
        // missing or empty uuid and elements that are not objects are dropped.
        const QJsonArray array = QJsonDocument::fromJson(
            R"([{"name":"no uuid"}, 5, {"uuid":"a","name":"A","type":"Position"},
                {"uuid":"","name":"empty"}, {"uuid":"a","name":"A again"}, "text"])").array();
        manager.loadFromJson(array);
        // Loading replaces the whole content, including "old", and announces it once, without
        // created or removed lines for single palettes.
        QCOMPARE(log.lines, QStringList({"palettes"}));
        // A repeated uuid is replaced, so that a rename or deletion reaches
        // the palette the operator chose; nothing is lost.
        const QList<LightPalette> loaded = manager.palettes();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded.at(0).uuid, QStringLiteral("a"));
        QCOMPARE(loaded.at(0).name, QStringLiteral("A"));
        QCOMPARE(loaded.at(1).name, QStringLiteral("A again"));
        // QUuid::fromString gives a null uuid for text it cannot parse, "a" included, so this
        // proves that the second palette received a well-formed uuid.
        QVERIFY(!QUuid::fromString(loaded.at(1).uuid).isNull());
        // Only the repeated uuid is worth a warning; the dropped elements pass without one.
        QCOMPARE(warnings.warnings().size(), 1);
        QVERIFY(warnings.warnings().first().contains(QStringLiteral("repeats the uuid")));
        // Removing by the new uuid must leave the first palette untouched, which shows that the
        // two are independently addressable.
        QVERIFY(manager.removePalette(loaded.at(1).uuid));
        QCOMPARE(manager.palette(QStringLiteral("a")).name, QStringLiteral("A"));

        log.lines.clear();
        // An empty array is a valid load: it clears the manager and is still announced.
        manager.loadFromJson(QJsonArray());
        QVERIFY(manager.palettes().isEmpty());
        QCOMPARE(log.lines, QStringList({"palettes"}));
    }

    void jsonRoundTrip()
    {
        LightPaletteManager manager;
        LightPalette first = makePalette(QStringLiteral("p1"), QStringLiteral("Wash"), LightPaletteType::Color);
        first.color = QColor(10, 20, 30);
        // The 789 milliseconds are there to be lost: the reloaded time is expected to end at
        // 4:05:06.
        first.createdAt = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 789));
        LightPaletteEntry e;
        e.fixtureUuid = QStringLiteral("A1");
        e.parameterName = QStringLiteral("Red");
        e.normalizedValue = 0.75;
        first.addEntry(e);
        manager.addPalette(first);
        manager.addPalette(makePalette(QStringLiteral("p2"), QStringLiteral("Spot"), LightPaletteType::Position));

        const QJsonArray json = manager.toJson();
        QCOMPARE(json.size(), 2);

        LightPaletteManager other;
        // Goes through serialised text rather than handing the array over directly, so the values
        // have to survive real writing and parsing.
        other.loadFromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).array());
        QCOMPARE(uuids(other.palettes()), QStringList({"p1", "p2"}));
        // Exporting the reloaded palettes must give the same JSON, so a save and load cycle
        // changes nothing further once the milliseconds are gone.
        QCOMPARE(other.toJson(), json);
        const LightPalette back = other.palette(QStringLiteral("p1"));
        QCOMPARE(back.createdAt, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
        QCOMPARE(back.entries.constFirst().normalizedValue, 0.75);
        QCOMPARE(back.color, first.color);
    }
};

// The Q_OBJECT class is defined in a source file, so its moc include has to stay below the full
// class definition.
ORV_TEST_MAIN(TestLightPaletteManager)
#include "tst_lightpalettemanager.moc"
