/*
 * Exercises FixtureGroupManager through its public calls: creating groups, editing them, saving
 * and loading JSON, and looking groups up by uuid or by number. Each test builds its own manager,
 * so no group survives from one test to the next. Functions ending in _data supply the rows that
 * Qt Test feeds to the function of the same name. Signal spies and LogCapture are set up after the
 * preparing calls and before the calls under test, so the counts and warning lists cover just
 * those calls. Creating is strict about names and numbers, while loading accepts malformed or
 * clashing data without a warning, and several tests pin down that difference.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/model/FixtureGroupManager.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

// The pattern is anchored at both ends and takes lower-case hex only, so braces, upper case and an
// empty string all fail. The expression is static, so it is compiled once and shared by later
// calls.
bool isBracelessUuid(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return re.match(text).hasMatch();
}

} // namespace

class TestFixtureGroups : public QObject
{
    Q_OBJECT
private slots:
    // A requested number is kept if it is free. A taken one is replaced with a warning, while 0 or
    // a negative number means "choose one" and is silent.
    void createGroupUserNumber_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("warns");

        // 1, 2 and 3 are in use, so 4 is the first number left. In the next row 3 lies between
        // used numbers and is taken, rather than 5 after the highest.
        QTest::newRow("taken number moves up") << QList<int>{1, 2, 3} << 3 << 4 << true;
        QTest::newRow("taken number fills a gap") << QList<int>{1, 2, 4} << 2 << 3 << true;
        QTest::newRow("0 takes the lowest free") << QList<int>{1, 3} << 0 << 2 << false;
        QTest::newRow("0 on no groups") << QList<int>{} << 0 << 1 << false;
        QTest::newRow("negative takes the lowest free") << QList<int>{2} << -4 << 1 << false;
        QTest::newRow("free number kept") << QList<int>{1} << 7 << 7 << false;
    }
    void createGroupUserNumber()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, requested);
        QFETCH(int, expected);
        QFETCH(bool, warns);

        // The existing groups are created before the spies and the log exist, otherwise their
        // signals and messages would be counted too.
        FixtureGroupManager manager;
        for (int number : existing)
            manager.createGroup(QStringLiteral("G%1").arg(number), QString(), number, QString());

        QSignalSpy created(&manager, &FixtureGroupManager::groupCreated);
        QSignalSpy changed(&manager, &FixtureGroupManager::groupsChanged);
        LogCapture log;
        // The name and the notes both carry outer spaces: the name must come back trimmed, the
        // notes exactly as given.
        const QString uuid = manager.createGroup(QStringLiteral("  Front  "), QString(), requested, QStringLiteral(" n "));
        QVERIFY(isBracelessUuid(uuid));
        QCOMPARE(manager.groupUserNumber(uuid), expected);
        QCOMPARE(manager.group(uuid).name, QStringLiteral("Front"));
        QCOMPARE(manager.group(uuid).notes, QStringLiteral(" n "));
        // Comparing the whole list also proves that nothing else was logged. The message carries
        // the requested number, not the assigned one: asking for 3 when 1 to 3 are taken logs 3
        // and yields 4.
        QCOMPARE(log.warnings(),
                 warns ? QStringList(QStringLiteral(
                             "[FixtureGroupManager] group userNumber already used, generating another %1")
                                         .arg(requested))
                       : QStringList());
        // One creation gives one groupCreated, whose first argument is the new uuid, and one
        // groupsChanged.
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).toString(), uuid);
        QCOMPARE(changed.size(), 1);
    }

    void createGroupRefusesBlankName()
    {
        FixtureGroupManager manager;
        QSignalSpy changed(&manager, &FixtureGroupManager::groupsChanged);
        QSignalSpy created(&manager, &FixtureGroupManager::groupCreated);
        LogCapture log;
        // The colour is unreadable as well, and would log a warning of its own if it were looked
        // at. The single warning about the name shows that the name is checked first and that
        // creation stops there.
        QVERIFY(manager.createGroup(QStringLiteral(" \t "), QStringLiteral("nonsense"), 1, QString()).isEmpty());
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("[FixtureGroupManager] cannot create group: empty name")));
        QCOMPARE(manager.groupCount(), 0);
        // Sizes cannot be negative, so a sum of 0 means that neither signal was emitted.
        QCOMPARE(changed.size() + created.size(), 0);
    }

    // An unreadable colour and an empty one both leave the group's colour unset, but only the
    // unreadable one warns. JSON colours carry alpha first, so "#ff0000" is written as
    // "#ffff0000".
    void createGroupColor_data()
    {
        QTest::addColumn<QString>("colorName");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("jsonColor");
        QTest::addColumn<bool>("warns");

        // An unset colour is written as an empty text.
        QTest::newRow("red") << QStringLiteral("#ff0000") << true << QStringLiteral("#ffff0000") << false;
        QTest::newRow("named") << QStringLiteral("blue") << true << QStringLiteral("#ff0000ff") << false;
        QTest::newRow("unparsable") << QStringLiteral("nonsense") << false << QString() << true;
        QTest::newRow("empty") << QString() << false << QString() << false;
    }
    void createGroupColor()
    {
        QFETCH(QString, colorName);
        QFETCH(bool, valid);
        QFETCH(QString, jsonColor);
        QFETCH(bool, warns);

        FixtureGroupManager manager;
        LogCapture log;
        const QString uuid = manager.createGroup(QStringLiteral("A"), colorName, 1, QString());
        // A bad colour does not stop the group from being created.
        QVERIFY(!uuid.isEmpty());
        QCOMPARE(manager.group(uuid).color.isValid(), valid);
        QCOMPARE(manager.group(uuid).toJson().value(QStringLiteral("color")).toString(), jsonColor);
        QCOMPARE(log.warnings(),
                 warns ? QStringList(QStringLiteral("[FixtureGroupManager] invalid group color, using default \"%1\"")
                                         .arg(colorName))
                       : QStringList());
    }

    // Saves two groups and loads them into a manager that already holds another one, which must be
    // gone afterwards.
    void jsonRoundTrip()
    {
        FixtureGroupManager manager;
        const QString a = manager.createGroup(QStringLiteral("Face"), QStringLiteral("#80ff8000"), 3,
                                              QStringLiteral("notes\nline 2"));
        // Number 0 asks for a free one. Only 3 is in use, so this group gets 1.
        const QString b = manager.createGroup(QStringLiteral("Contre"), QString(), 0, QString());
        // Added as f-2 then f-1, so that sorting the members on the way would show up in the order
        // check below.
        manager.addFixtureToGroup(a, QStringLiteral("f-2"));
        manager.addFixtureToGroup(a, QStringLiteral("f-1"));
        manager.addFixtureToGroup(b, QStringLiteral("f-1"));

        const QJsonObject json = manager.toJson();
        FixtureGroupManager loaded;
        loaded.createGroup(QStringLiteral("replaced"), QString(), 9, QString());
        QSignalSpy changed(&loaded, &FixtureGroupManager::groupsChanged);
        QVERIFY(loaded.fromJson(json));
        // The load reports once as a whole, not once for each group or for the group it drops.
        QCOMPARE(changed.size(), 1);
        // This comparison relies on both groups having a uuid, because an empty one is replaced by
        // a fresh one at each write.
        QCOMPARE(loaded.toJson(), json);

        QCOMPARE(loaded.groupCount(), 2);
        const FixtureGroup face = loaded.group(a);
        QCOMPARE(face.uuid, a);
        QCOMPARE(face.userNumber, 3);
        // The text "#80ff8000" starts with alpha, whereas this constructor takes alpha last: red
        // ff, green 80, blue 00, alpha 80.
        QCOMPARE(face.color, QColor(0xff, 0x80, 0x00, 0x80));
        QCOMPARE(face.notes, QStringLiteral("notes\nline 2"));
        QCOMPARE(face.fixtures, QStringList({QStringLiteral("f-2"), QStringLiteral("f-1")}));
        // An unset colour comes back unset.
        QVERIFY(!loaded.group(b).color.isValid());
        QCOMPARE(loaded.groupsContainingFixture(QStringLiteral("f-1")), QStringList({a, b}));
    }

    // Rows give the expected group count and the contents of the first group. The texts use single
    // quotes, which strict JSON does not allow, so they go through parse() first.
    void loadBadInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("uuid"); // "fresh" for a generated one
        QTest::addColumn<int>("userNumber");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("color"); // empty: unset
        QTest::addColumn<QStringList>("fixtures");

        // The default colour, used only when the colour member is absent. A colour that is present
        // but empty, unreadable or of the wrong type leaves the group without one.
        const QString grey = QStringLiteral("#ff444444");
        const QString fresh = QStringLiteral("fresh");
        QTest::newRow("no groups member") << QByteArray("{}") << 0 << QString() << 0 << QString() << QString()
                                          << QStringList();
        QTest::newRow("groups not an array") << QByteArray("{'groups': {'name': 'A'}}") << 0 << QString() << 0
                                             << QString() << QString() << QStringList();
        QTest::newRow("name only") << QByteArray("{'groups': [{'name': 'A'}]}") << 1 << fresh << 0
                                   << QStringLiteral("A") << grey << QStringList();
        // Elements that are not objects are not skipped: each becomes a group with default
        // contents, so four elements give four groups.
        QTest::newRow("non-object elements") << QByteArray("{'groups': [3, 'x', null, []]}") << 4 << fresh << 0
                                             << QString() << grey << QStringList();
        // A number written as text is not converted, so '3' reads as 0. Fixture entries that are
        // not strings become empty strings and repeated ones stay, which keeps the list at four
        // entries.
        QTest::newRow("wrong member types")
            << QByteArray("{'groups': [{'uuid': 12, 'userNumber': '3', 'name': 4, 'color': 7, 'notes': [],"
                          " 'fixtures': [1, 'f1', null, 'f1']}]}")
            << 1 << fresh << 0 << QString() << QString()
            << QStringList({QString(), QStringLiteral("f1"), QString(), QStringLiteral("f1")});
        QTest::newRow("fixtures not an array")
            << QByteArray("{'groups': [{'uuid': 'g', 'userNumber': 2, 'fixtures': 'f1', 'color': '#zz'}]}") << 1
            << QStringLiteral("g") << 2 << QString() << QString() << QStringList();
        QTest::newRow("unreadable colour text") << QByteArray("{'groups': [{'uuid': 'g', 'color': 'nonsense'}]}")
                                                << 1 << QStringLiteral("g") << 0 << QString() << QString()
                                                << QStringList();
        QTest::newRow("empty colour text") << QByteArray("{'groups': [{'uuid': 'g', 'color': ''}]}") << 1
                                           << QStringLiteral("g") << 0 << QString() << QString() << QStringList();
        QTest::newRow("colour with alpha") << QByteArray("{'groups': [{'uuid': 'g', 'color': '#80ff8000'}]}") << 1
                                           << QStringLiteral("g") << 0 << QString() << QStringLiteral("#80ff8000")
                                           << QStringList();
        // Only a missing uuid or one of the wrong type is replaced on loading. An empty string is
        // kept.
        QTest::newRow("empty uuid stays empty") << QByteArray("{'groups': [{'uuid': '', 'color': '#102030'}]}")
                                                << 1 << QString() << 0 << QString() << QStringLiteral("#ff102030")
                                                << QStringList();
    }
    void loadBadInput()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        QFETCH(QString, uuid);
        QFETCH(int, userNumber);
        QFETCH(QString, name);
        QFETCH(QString, color);
        QFETCH(QStringList, fixtures);

        const QJsonObject object = parse(json);
        // Only the "{}" row may give an empty object. Without this check, a row whose text came
        // back empty could pass as a file without groups.
        QVERIFY(!object.isEmpty() || json == "{}");
        FixtureGroupManager manager;
        QSignalSpy changed(&manager, &FixtureGroupManager::groupsChanged);
        LogCapture log;
        // Bad input still counts as a successful load: it returns true, signals once and logs
        // nothing.
        QVERIFY(manager.fromJson(object));
        QCOMPARE(changed.size(), 1);
        QVERIFY(log.warnings().isEmpty());
        QCOMPARE(manager.groupCount(), count);
        // constFirst() below needs a non-empty list.
        if (count == 0)
            return;

        const FixtureGroup group = manager.groups().constFirst();
        if (uuid == QLatin1String("fresh"))
            QVERIFY(isBracelessUuid(group.uuid));
        else
            QCOMPARE(group.uuid, uuid);
        QCOMPARE(group.userNumber, userNumber);
        QCOMPARE(group.name, name);
        // An invalid QColor still returns a colour name, so the unset case has to be mapped to an
        // empty text by hand.
        QCOMPARE(group.color.isValid() ? group.color.name(QColor::HexArgb) : QString(), color);
        QCOMPARE(group.fixtures, fixtures);
        // The colour reads back as it was read.
        QCOMPARE(group.toJson().value(QStringLiteral("color")).toString(), color);

        // Written back: an empty uuid goes out as a fresh one, not stored.
        const QString written = group.toJson().value(QStringLiteral("uuid")).toString();
        if (group.uuid.isEmpty())
            QVERIFY(isBracelessUuid(written));
        else
            QCOMPARE(written, group.uuid);
        QCOMPARE(manager.groups().constFirst().uuid, group.uuid);
    }

    // Unlike createGroup, loading does not renumber a group whose number is taken. Looking up such
    // a number gives the first group in file order.
    void loadKeepsDuplicateUserNumbers()
    {
        FixtureGroupManager manager;
        manager.fromJson(parse("{'groups': [{'uuid': 'a', 'userNumber': 5}, {'uuid': 'b', 'userNumber': 5}]}"));
        QCOMPARE(manager.groupUserNumber(QStringLiteral("a")), 5);
        QCOMPARE(manager.groupUserNumber(QStringLiteral("b")), 5);
        QCOMPARE(manager.groupUuidForUserNumber(5), QStringLiteral("a"));
        // The next free number is the lowest unused one, not one above the highest: with only 5 in
        // use it is 1.
        QCOMPARE(manager.nextFreeUserNumber(), 1);
    }

    void editsEmitAsSpecified()
    {
        FixtureGroupManager manager;
        const QString g = manager.createGroup(QStringLiteral("A"), QString(), 1, QString());
        QSignalSpy changed(&manager, &FixtureGroupManager::groupsChanged);

        QVERIFY(manager.renameGroup(g, QStringLiteral("  Front  ")));
        QCOMPARE(manager.group(g).name, QStringLiteral("Front"));
        // Renaming to blanks is allowed and leaves an empty name, although createGroup refuses
        // one.
        QVERIFY(manager.renameGroup(g, QStringLiteral("   ")));
        QCOMPARE(manager.group(g).name, QString());
        // An unreadable colour name is not a failure here: the call returns true and the colour
        // becomes unset.
        QVERIFY(manager.setGroupColorName(g, QStringLiteral("nonsense")));
        QVERIFY(!manager.group(g).color.isValid());
        QVERIFY(manager.setGroupColor(g, QColor(Qt::green)));
        QVERIFY(manager.setGroupNotes(g, QStringLiteral(" keep ")));
        QCOMPARE(manager.group(g).notes, QStringLiteral(" keep "));
        // Two renames, two colour changes and one change of notes make five signals.
        QCOMPARE(changed.size(), 5);

        changed.clear();
        QVERIFY(manager.addFixtureToGroup(g, QStringLiteral("f")));
        // Adding a member again succeeds and signals but does not list it twice. The empty uuid is
        // refused without a signal, which leaves the count at 2.
        QVERIFY(manager.addFixtureToGroup(g, QStringLiteral("f")));
        QCOMPARE(manager.fixturesOfGroup(g), QStringList(QStringLiteral("f")));
        QVERIFY(!manager.addFixtureToGroup(g, QString()));
        QCOMPARE(changed.size(), 2);

        changed.clear();
        // Removing a fixture that is not in a known group still returns true and signals.
        // removeFixtureFromAllGroups differs: it returns false and stays silent unless some group
        // held the fixture.
        QVERIFY(manager.removeFixtureFromGroup(g, QStringLiteral("not a member")));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!manager.removeFixtureFromAllGroups(QStringLiteral("not a member")));
        QCOMPARE(changed.size(), 1);
        QVERIFY(manager.removeFixtureFromAllGroups(QStringLiteral("f")));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(manager.group(g).fixtureCount(), 0);
    }

    // Calls that take an unknown uuid fail quietly, with no signal and no warning. Lookups by
    // number do warn.
    void absentGroups()
    {
        FixtureGroupManager manager;
        manager.createGroup(QStringLiteral("A"), QString(), 1, QString());
        QSignalSpy changed(&manager, &FixtureGroupManager::groupsChanged);
        const QString none = QStringLiteral("no-such-group");
        LogCapture log;

        QVERIFY(!manager.removeGroup(none));
        QVERIFY(!manager.renameGroup(none, QStringLiteral("x")));
        QVERIFY(!manager.setGroupColor(none, QColor(Qt::red)));
        QVERIFY(!manager.setGroupColorName(none, QStringLiteral("red")));
        QVERIFY(!manager.setGroupNotes(none, QStringLiteral("x")));
        QVERIFY(!manager.addFixtureToGroup(none, QStringLiteral("f")));
        QVERIFY(!manager.removeFixtureFromGroup(none, QStringLiteral("f")));
        QVERIFY(manager.findGroup(none) == nullptr);
        QVERIFY(manager.fixturesOfGroup(none).isEmpty());
        QCOMPARE(manager.groupUserNumber(none), -1);
        // group() returns a default group with a fresh uuid when nothing matches, so its result
        // cannot be used to detect absence. findGroup() returns null for that.
        QVERIFY(isBracelessUuid(manager.group(none).uuid));
        QCOMPARE(changed.size(), 0);
        QVERIFY(log.warnings().isEmpty());

        QVERIFY(manager.groupUuidForUserNumber(99).isEmpty());
        QVERIFY(manager.findGroupUuidByNumber(99).isEmpty());
        // The log was still empty before the two number lookups, so the two equal entries are one
        // warning from each.
        QCOMPARE(log.warnings(),
                 QStringList(2, QStringLiteral("FixtureGroupManager: group userNumber 99 not found")));
    }

    // An unknown number gives an empty uuid, and a loaded group may have an empty uuid too.
    // Passing the first on to a lookup by uuid would return f1 for number 99.
    void unknownNumberNeverReachesAGroupWithoutUuid()
    {
        FixtureGroupManager manager;
        manager.fromJson(parse("{'groups': [{'uuid': '', 'userNumber': 4, 'fixtures': ['f1']}]}"));
        LogCapture log;
        QVERIFY(manager.fixturesOfGroupNumber(99).isEmpty());
        QCOMPARE(log.warnings().size(), 1);
        // The group without a uuid can still be reached by its real number.
        QCOMPARE(manager.fixturesOfGroupNumber(4), QStringList(QStringLiteral("f1")));
    }

    void removeGroup()
    {
        FixtureGroupManager manager;
        const QString a = manager.createGroup(QStringLiteral("A"), QString(), 1, QString());
        const QString b = manager.createGroup(QStringLiteral("B"), QString(), 2, QString());
        QSignalSpy changed(&manager, &FixtureGroupManager::groupsChanged);
        QVERIFY(manager.removeGroup(a));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(manager.groupCount(), 1);
        QCOMPARE(manager.groups().constFirst().uuid, b);
        // Removing the group frees its number: only 2 is still in use, so 1 is available again.
        QCOMPARE(manager.nextFreeUserNumber(), 1);
    }
};

// The test class is defined in this source file, so its moc output has to be included here, after
// the class.
ORV_TEST_MAIN(TestFixtureGroups)
#include "tst_fixturegroups.moc"
