/*
 * Tests how LightPatch changes several fixtures in one go: rewriting patched records as a batch,
 * planning and applying a bulk patch, and adding a numbered series. The data methods supply rows
 * of input and expected outcome, and the test method of the same name builds a fresh patch, makes
 * the call and compares the return value, messages, fixtures, signals and log. Setup comes before
 * the signal listeners and the log capture, so these record only the call under test. Positions
 * follow from the par's modes, which take 4, 2 and 6 channels at index 0, 1 and 2.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "ParFixture.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/BulkPatch.h"
#include "light/model/DmxUniverse.h"
#include "light/model/LightPatch.h"
#include "light/model/PatchPlacement.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

// The par of the library unless the row names another definition.
BulkPatchRequest par(BulkPatchRequest request)
{
    // An id set by the row is kept, which is how the row with "acme::nope" reaches the lookup
    // failure.
    if (request.definitionId.isEmpty())
        request.definitionId = QStringLiteral("acme::par");
    return request;
}

// "#number name universe.first-last", then " ! problem" when in conflict.
QStringList describe(const QList<BulkPatchItem> &items)
{
    QStringList lines;
    for (const BulkPatchItem &item : items) {
        // The end address is printed as the item holds it, without wrapping at 512, so a 4-channel
        // item starting at 513 reads 2.513-516.
        lines.append(QStringLiteral("#%1 %2 %3.%4-%5%6")
                         .arg(item.userNumber)
                         .arg(item.name)
                         .arg(item.universe)
                         .arg(item.address)
                         .arg(item.endAddress)
                         .arg(item.conflict ? QStringLiteral(" ! ") + item.problem : QString()));
    }
    return lines;
}

// Channels of the universe that applyToUniverse leaves above 0.
QList<int> litChannels(const LightPatch &patch, int number)
{
    // A new universe for every call keeps channels lit by an earlier write out of the result, so a
    // moved fixture shows up only at its present address.
    DmxUniverse universe(number);
    patch.applyToUniverse(universe);
    QList<int> lit;
    // Channels count from 1, so the last one is ChannelCount itself and the loop has to include
    // it.
    for (int channel = 1; channel <= DmxUniverse::ChannelCount; ++channel) {
        if (universe.channel(channel) > 0)
            lit.append(channel);
    }
    return lit;
}

// One record of a batch: a patched fixture (by name) moved and renumbered.
struct Edit
{
    QString target; // "ghost": not patched
    int address;
    // Address and number are both written for every edit, so a row that only moves B must repeat
    // its number 2.
    int userNumber;
};

} // namespace

// Test data columns store their values through the meta-type system, which needs these
// declarations. They stand outside the unnamed namespace because the macro specialises a Qt
// template, and after Edit because the type has to be complete.
Q_DECLARE_METATYPE(BulkPatchRequest)
Q_DECLARE_METATYPE(QList<Edit>)

class TestBulkPatch : public QObject
{
    Q_OBJECT
private slots:
    // The errors column also decides the expected return value: an empty list means the batch is
    // applied and the caller's list ends up empty, with "earlier" gone.
    void updateFixtures_data()
    {
        QTest::addColumn<bool>("duplicateBefore"); // C already shares A's number
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<QStringList>("errors"); // the list held "earlier" before the call; empty: applied
        QTest::addColumn<QString>("warning");

        // A #1 on 1-4, B #2 on 10-13, C #3 on 20-23.
        QTest::newRow("empty batch") << false << QList<Edit>() << QStringList() << "";
        // The batch has to be judged by its end state. Taken one record at a time, A would claim
        // number 2 while B still holds it; after both records, A is #2 on 30-33 and B is #1 on
        // 1-4, with no conflict.
        QTest::newRow("numbers swapped in one batch")
            << false << QList<Edit>{{"A", 30, 2}, {"B", 1, 1}} << QStringList() << "";
        // A's edit would be fine by itself, but the unknown uuid refuses the whole batch. This
        // refusal appends to the caller's list, so "earlier" stays in front.
        QTest::newRow("one unknown uuid")
            << false << QList<Edit>{{"A", 30, 1}, {"ghost", 40, 9}}
            << QStringList{"earlier", "Fixture inconnue: ghost"}
            << "LightPatch: cannot batch update unknown fixture \"ghost\"";
        // B would cover 3-6 and A covers 1-4, so channels 3 and 4 are each reported. Unlike the
        // unknown uuid, a refusal by validation replaces what the list held.
        QTest::newRow("moved onto another fixture")
            << false << QList<Edit>{{"B", 3, 2}}
            << QStringList{"Conflit univers 1 canal 3 entre B et une autre fixture",
                           "Conflit univers 1 canal 4 entre B et une autre fixture"}
            << "LightPatch: batch update rejected by validation";
        // B's move to 50-53 touches nothing, yet the batch is refused because C and A already
        // share number 1. Validation covers the whole patch and not just the edited records.
        QTest::newRow("a problem the batch did not cause")
            << true << QList<Edit>{{"B", 50, 2}} << QStringList{"Conflit userNumber 1 entre C et A"}
            << "LightPatch: batch update rejected by validation";
    }
    void updateFixtures()
    {
        QFETCH(bool, duplicateBefore);
        QFETCH(QList<Edit>, edits);
        QFETCH(QStringList, errors);
        QFETCH(QString, warning);

        LightPatch patch;
        // The ghost maps to itself, so looking it up yields a usable but unpatched uuid, and the
        // expected messages can name it.
        QHash<QString, QString> uuids{{QStringLiteral("ghost"), QStringLiteral("ghost")}};
        const QList<QPair<QString, int>> rig{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 10}, {QStringLiteral("C"), 20}};
        for (const auto &[name, address] : rig)
            uuids.insert(name, patch.addFixture(parDefinition(), 0, 1, address, name));
        // The number is written straight into the stored fixture, which is how a duplicate gets in
        // that the batch update itself would refuse.
        if (duplicateBefore)
            patch.mutableFixture(uuids.value(QStringLiteral("C")))->userNumber = 1;
        // Brings the stored errors up to date with the direct write above, so the snapshot taken
        // later already holds the duplicate in the row that has one.
        patch.validatePatch();
        QCOMPARE(dimmerChannel(patch, uuids.value(QStringLiteral("B"))), 10); // now cached

        QList<FixtureInstance> batch;
        for (const Edit &edit : edits) {
            FixtureInstance record = patch.fixture(uuids.value(edit.target));
            // Set explicitly because the ghost has no patched record to copy a uuid from, and the
            // refusal must name it.
            record.uuid = uuids.value(edit.target);
            record.dmxAddress = edit.address;
            record.userNumber = edit.userNumber;
            batch.append(record);
        }
        // Snapshots for the refused rows: fixtures and stored errors must come back equal, even
        // though the messages handed to the caller describe the rejected state.
        const QList<FixtureInstance> before = patch.fixtures();
        const QStringList validationBefore = patch.validationErrors();
        QList<QStringList> seen;
        // Reads the errors inside the signal, so the test sees what a listener would see at that
        // moment and not just the state after the call returns.
        connect(&patch, &LightPatch::patchChanged, this, [&] { seen.append(patch.validationErrors()); });

        LogCapture log;
        QStringList messages{QStringLiteral("earlier")};
        const bool applied = errors.isEmpty();
        QCOMPARE(patch.updateFixtures(batch, &messages), applied);
        QCOMPARE(messages, errors);
        if (!applied) {
            QVERIFY2(log.warnings().contains(warning), qPrintable(log.warnings().join(u'\n')));
            QCOMPARE(patch.fixtures(), before);
            QCOMPARE(patch.validationErrors(), validationBefore);
            QVERIFY(seen.isEmpty());
            // The dimmer position was looked up before the call, so a refused batch must not leave
            // the rejected address behind in the cache.
            QCOMPARE(dimmerChannel(patch, uuids.value(QStringLiteral("B"))), 10);
            return;
        }
        QVERIFY(log.warnings().isEmpty());
        // An applied batch signals once however many records it has, with validation already done
        // and free of errors. An empty batch succeeds without any signal.
        QCOMPARE(seen, edits.isEmpty() ? QList<QStringList>() : QList<QStringList>{QStringList()});
        QCOMPARE(patch.fixtures().size(), 3);
        for (qsizetype i = 0; i < batch.size(); ++i)
            QCOMPARE(patch.fixture(batch.at(i).uuid), batch.at(i));
        for (qsizetype i = 0; i < 3; ++i)
            QCOMPARE(patch.fixtures().at(i).uuid, before.at(i).uuid); // in place
        // The position cached before the call was 10. After the swap row B starts at 1, so a cache
        // that was not refreshed would fail here.
        QCOMPARE(dimmerChannel(patch, uuids.value(QStringLiteral("B"))), patch.fixture(uuids.value("B")).dmxAddress);
    }

    // The universe writes follow every guarded edit, also after a refused batch.
    void universeWritesFollowEdits()
    {
        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        // With the dimmer at full and nothing else set, the one lit channel is the dimmer's, the
        // first of the fixture. The lit list therefore reads as a list of start addresses.
        QVERIFY(patch.setFixtureParameterValue(a, QStringLiteral("Dimmer"), 1.0));
        QCOMPARE(litChannels(patch, 1), QList<int>{1});

        FixtureInstance moved = patch.fixture(a);
        moved.dmxAddress = 50;
        QVERIFY(patch.replaceFixture(moved));
        QCOMPARE(litChannels(patch, 1), QList<int>{50});

        // The copy keeps the dimmer value of A, so channel 100 lights up after the insert without
        // another parameter call.
        FixtureInstance x = patch.fixture(a);
        x.uuid = QStringLiteral("x");
        x.userNumber = 2;
        x.dmxAddress = 100;
        QVERIFY(patch.insertFixture(x));
        QCOMPARE(litChannels(patch, 1), QList<int>({50, 100}));

        // Only x is in the batch, so A must stay at 50 while x goes from 100 to 200.
        x.dmxAddress = 200;
        QVERIFY(patch.updateFixtures({x}));
        QCOMPARE(litChannels(patch, 1), QList<int>({50, 200}));

        // The move would put A on 199-202, across the start of x at 200.
        moved.dmxAddress = 199; // onto X: refused, nothing moves
        QVERIFY(!patch.updateFixtures({moved}));
        QCOMPARE(litChannels(patch, 1), QList<int>({50, 200}));

        // Renumbering touches no address, so the output must be the same before and after.
        QVERIFY(patch.setUserNumber(a, 7));
        QCOMPARE(litChannels(patch, 1), QList<int>({50, 200}));
    }

    // Item strings use the format of describe. The expected valid flag is false as soon as one
    // item or the request itself has a problem.
    void previewBulkPatch_data()
    {
        QTest::addColumn<BulkPatchRequest>("request");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("valid");

        // Patched: A #1 on 1.1-4, B #2 on 1.101-104, C #4 on 1.201-204 disabled.
        QTest::newRow("quantity 0") << par({.quantity = 0}) << QStringList() << QStringList{"Quantite invalide"}
                                    << false;
        // A request that fails as a whole, through its quantity, definition or mode, gives one
        // error and no items.
        QTest::newRow("definition the library lacks")
            << par({.definitionId = "acme::nope"}) << QStringList() << QStringList{"Definition invalide: acme::nope"}
            << false;
        QTest::newRow("mode without channels") << par({.modeName = "broken"}) << QStringList()
                                               << QStringList{"Mode invalide: broken"} << false;
        // A name that matches no mode falls back to the first, hence 4 channels and 2.1-4. With no
        // base name given, the items are called after manufacturer and model.
        QTest::newRow("unknown mode name takes the first")
            << par({.modeName = "12ch", .universe = 2, .startUserNumber = 10})
            << QStringList{"#10 Acme - Par 1 2.1-4"} << QStringList() << true;
        // The first item ends at 509 + 4 - 1 = 512, the last channel. The second starts at 513 and
        // is reported as invalid instead of being carried into universe 3, as addFixtures would
        // do.
        QTest::newRow("ends on 512, then past it in the same universe")
            << par({.quantity = 2, .universe = 2, .startAddress = 509, .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 2.509-512", "#11 PAR 2 2.513-516 ! PAR 2: adresse invalide"}
            << QStringList{"PAR 2: adresse invalide"} << false;
        // Only the first number is searched for: 1 and 2 are taken, so it is 3. The following
        // items count up from there without skipping, so PAR 2 runs into number 4, which C holds
        // although it is disabled.
        QTest::newRow("lowest free numbers")
            << par({.quantity = 3, .universe = 2, .baseName = "PAR"})
            << QStringList{"#3 PAR 1 2.1-4", "#4 PAR 2 2.5-8 ! PAR 2: userNumber 4 deja utilise", "#5 PAR 3 2.9-12"}
            << QStringList{"PAR 2: userNumber 4 deja utilise"} << false;
        // The item covers 3-6 and shares both 3 and 4 with A, but only channel 3 is named.
        QTest::newRow("first occupied channel only")
            << par({.universe = 1, .startAddress = 3, .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 1.3-6 ! PAR 1: conflit sur 1/3"} << QStringList{"PAR 1: conflit sur 1/3"}
            << false;
        QTest::newRow("disabled fixtures are free")
            << par({.universe = 1, .startAddress = 201, .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 1.201-204"} << QStringList() << true;
        // The number check comes before the address check, so the address problem overwrites the
        // number problem in the item, while the error list keeps both in that order.
        QTest::newRow("the last problem is the item's, errors keep all")
            << par({.universe = 1, .startAddress = 510, .baseName = "PAR", .startUserNumber = 1})
            << QStringList{"#1 PAR 1 1.510-513 ! PAR 1: adresse invalide"}
            << QStringList{"PAR 1: userNumber 1 deja utilise", "PAR 1: adresse invalide"} << false;
        QTest::newRow("universe 0")
            << par({.universe = 0, .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 0.1-4 ! PAR 1: adresse invalide"} << QStringList{"PAR 1: adresse invalide"}
            << false;
        // The preview lets this universe through; the insert is what refuses it, as the last row
        // of applyBulkPatch_data shows.
        QTest::newRow("universe past 32768 is not tested")
            << par({.universe = 40000, .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 40000.1-4"} << QStringList() << true;
        // Spacing is the distance between start addresses, not the gap between fixtures. With 2,
        // the second item starts at 3, inside the first one's 1-4. Names count from the start
        // index, so they are Wash 5 and Wash 6.
        QTest::newRow("custom spacing below the footprint meets the earlier item")
            << par({.quantity = 2, .universe = 2, .useCustomSpacing = 1, .spacing = 2, .baseName = "Wash",
                    .nameStartIndex = 5, .startUserNumber = 10})
            << QStringList{"#10 Wash 5 2.1-4", "#11 Wash 6 2.3-6 ! Wash 6: conflit sur 2/3"}
            << QStringList{"Wash 6: conflit sur 2/3"} << false;
        // Starts are 1, 4 and 7. PAR 3 on 7-10 is clear of PAR 1 on 1-4 and meets only PAR 2 on
        // 4-7.
        QTest::newRow("each item meets the one just before it")
            << par({.quantity = 3, .universe = 2, .useCustomSpacing = 1, .spacing = 3, .baseName = "PAR",
                    .startUserNumber = 10})
            << QStringList{"#10 PAR 1 2.1-4", "#11 PAR 2 2.4-7 ! PAR 2: conflit sur 2/4",
                           "#12 PAR 3 2.7-10 ! PAR 3: conflit sur 2/7"}
            << QStringList{"PAR 2: conflit sur 2/4", "PAR 3: conflit sur 2/7"} << false;
        // A custom spacing of 0 is taken literally and not replaced by the footprint, so the three
        // items share channels 20-23.
        QTest::newRow("spacing 0 stacks every item on the first")
            << par({.quantity = 3, .universe = 2, .startAddress = 20, .useCustomSpacing = 1, .spacing = 0,
                    .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 2.20-23", "#11 PAR 2 2.20-23 ! PAR 2: conflit sur 2/20",
                           "#12 PAR 3 2.20-23 ! PAR 3: conflit sur 2/20"}
            << QStringList{"PAR 2: conflit sur 2/20", "PAR 3: conflit sur 2/20"} << false;
        // The items cover 5-8, 9-12 and 13-16, directly after A on 1-4. Adjacent ranges must not
        // count as overlapping.
        QTest::newRow("custom spacing at the footprint touches nothing")
            << par({.quantity = 3, .universe = 1, .startAddress = 5, .useCustomSpacing = 1, .spacing = 4,
                    .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 1.5-8", "#11 PAR 2 1.9-12", "#12 PAR 3 1.13-16"} << QStringList() << true;
        // PAR 1 meets B, which ends at 104. PAR 2 starts at 105, past B, so its conflict can only
        // come from PAR 1, whose channels count although it is in conflict itself.
        QTest::newRow("an item in conflict still occupies its channels")
            << par({.quantity = 2, .universe = 1, .startAddress = 103, .useCustomSpacing = 1, .spacing = 2,
                    .baseName = "PAR", .startUserNumber = 10})
            << QStringList{"#10 PAR 1 1.103-106 ! PAR 1: conflit sur 1/103",
                           "#11 PAR 2 1.105-108 ! PAR 2: conflit sur 1/105"}
            << QStringList{"PAR 1: conflit sur 1/103", "PAR 2: conflit sur 1/105"} << false;
    }
    void previewBulkPatch()
    {
        QFETCH(BulkPatchRequest, request);
        QFETCH(QStringList, items);
        QFETCH(QStringList, errors);
        QFETCH(bool, valid);

        LightPatch patch;
        FixtureLibraryManager library;
        library.addOrReplaceDefinition(parDefinition());
        patch.setLibraryManager(&library);
        patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        patch.addFixture(parDefinition(), 0, 1, 101, QStringLiteral("B"));
        const QString c = patch.addFixture(parDefinition(), 0, 1, 201, QStringLiteral("C"));
        // The last argument disables C, which frees its channels for the preview while its number
        // stays taken.
        QVERIFY(patch.updateFixture(c, QStringLiteral("C"), 0, 1, 201, false));
        // Number 4 leaves a gap at 3, which the row about the lowest free numbers depends on.
        QVERIFY(patch.setUserNumber(c, 4));
        const QList<FixtureInstance> before = patch.fixtures();
        QSignalSpy changed(&patch, &LightPatch::patchChanged);

        const BulkPatchPreview preview = patch.previewBulkPatch(request);
        QCOMPARE(describe(preview.items), items);
        QCOMPARE(preview.errors, errors);
        QCOMPARE(preview.valid, valid);

        QStringList messages{QStringLiteral("earlier")};
        // Validation must agree with the preview on the same request, and it replaces the caller's
        // list even when there is nothing to report.
        QCOMPARE(patch.validateBulkPatch(request, &messages), valid);
        QCOMPARE(messages, errors);
        QCOMPARE(patch.fixtures(), before);
        // Neither the preview nor the validation may alter the patch or wake its listeners.
        QCOMPARE(changed.size(), 0);
    }

    // Preview validity is a column of its own because a plan can pass the preview and still fail
    // while it is being inserted.
    void applyBulkPatch_data()
    {
        QTest::addColumn<BulkPatchRequest>("request");
        QTest::addColumn<int>("created");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("previewValid");

        // Patched: A #1 on 1.1-4.
        QTest::newRow("invalid preview patches nothing")
            << par({.quantity = 2, .universe = 1, .startAddress = 3, .baseName = "PAR"}) << 0
            << QStringList{"PAR 1: conflit sur 1/3"} << false;
        // No conflicts, so each of the three inserts emits its own signal, unlike updateFixtures,
        // which signals once per batch.
        QTest::newRow("all inserted") << par({.quantity = 3, .universe = 2, .baseName = "PAR"}) << 3 << QStringList()
                                      << true;
        // The items cover 1-4, 3-6 and 5-8. PAR 1 is free of conflict but is not patched either,
        // since one bad item refuses the series.
        QTest::newRow("overlapping series refused whole by the preview")
            << par({.quantity = 3, .universe = 2, .useCustomSpacing = 1, .spacing = 2, .baseName = "PAR"}) << 0
            << QStringList{"PAR 2: conflit sur 2/3", "PAR 3: conflit sur 2/5"} << false;
        // The preview passes, then the first insert fails. PAR 2 is not named because applying
        // stops at the first refusal.
        QTest::newRow("universe past 32768 refused on the first insert")
            << par({.quantity = 2, .universe = 40000, .baseName = "PAR"}) << 0
            << QStringList{"Impossible de patcher PAR 1"} << true;
    }
    void applyBulkPatch()
    {
        QFETCH(BulkPatchRequest, request);
        QFETCH(int, created);
        QFETCH(QStringList, errors);
        QFETCH(bool, previewValid);

        LightPatch patch;
        FixtureLibraryManager library;
        library.addOrReplaceDefinition(parDefinition());
        patch.setLibraryManager(&library);
        patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        // Taken before applying, since afterwards the new fixtures would themselves occupy the
        // planned channels and numbers.
        const BulkPatchPreview preview = patch.previewBulkPatch(request);
        QSignalSpy changed(&patch, &LightPatch::patchChanged);

        LogCapture log;
        const BulkPatchResult result = patch.applyBulkPatch(request);
        QCOMPARE(result.items, preview.items);
        QCOMPARE(result.previewErrors, preview.errors);
        QCOMPARE(result.previewValid, previewValid);
        QCOMPARE(result.errors, errors);
        QCOMPARE(result.success, errors.isEmpty());
        QCOMPARE(result.createdFixtureUuids.size(), created);
        QCOMPARE(changed.size(), created);
        QCOMPARE(patch.fixtures().size(), 1 + created);
        // New fixtures follow A at index 0, in the same order as the returned uuids.
        for (qsizetype i = 0; i < created; ++i)
            QCOMPARE(patch.fixtures().at(i + 1).uuid, result.createdFixtureUuids.at(i));
        // A refused preview logs a single warning holding its errors in the way Qt 6 prints a
        // string list. For the other rows the log is not compared.
        if (!previewValid) {
            QCOMPARE(log.warnings(),
                     QStringList(QStringLiteral("Patch validation failed: QList(\"%1\")").arg(errors.join("\", \""))));
        }
    }

    // A refused insert halfway through takes back the fixtures this apply
    // inserted, their group membership included; what was patched before,
    // and what a listener patched in between, stays.
    void applyBulkPatchRollsBack()
    {
        LightPatch patch;
        FixtureLibraryManager library;
        library.addOrReplaceDefinition(parDefinition());
        patch.setLibraryManager(&library);
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        const QString group = patch.groupManager()->createGroup(QStringLiteral("Front"), QString(), 0, QString());
        QVERIFY(patch.groupManager()->addFixtureToGroup(group, a));
        // The plan is PAR 1 on 2.1-4, PAR 2 on 2.5-8 and PAR 3 on 2.9-12, numbered 10 to 12.
        const BulkPatchRequest request =
            par({.quantity = 3, .universe = 2, .startAddress = 1, .baseName = "PAR", .startUserNumber = 10,
                 .groupUuid = group});
        QVERIFY(patch.previewBulkPatch(request).valid);

        // After the first insert, someone else takes the second planned spot.
        QString intruder;
        QList<int> sizes;
        connect(&patch, &LightPatch::patchChanged, this, [&] {
            sizes.append(int(patch.fixtures().size()));
            // The insert below emits the same signal and re-enters this slot. Setting the name
            // first makes the nested call only record a size, which stops the recursion.
            if (intruder.isEmpty()) {
                intruder = QStringLiteral("intruder");
                FixtureInstance other = patch.fixture(a);
                other.uuid = intruder;
                other.name = QStringLiteral("Other");
                other.userNumber = 50;
                other.universe = 2;
                // The intruder covers 6-9 and so blocks PAR 2 on 5-8. Its number 50 is outside the
                // planned ones, which leaves the channels as the only conflict.
                other.dmxAddress = 6;
                QVERIFY(patch.insertFixture(other));
            }
        });

        LogCapture log;
        const BulkPatchResult result = patch.applyBulkPatch(request);
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("Patch validation failed: \"Conflit univers 2 entre PAR 2 et Other\"")));
        QVERIFY(result.previewValid);
        QVERIFY(result.previewErrors.isEmpty());
        // The preview was valid and stays reported as such; only the insert error is added, and
        // PAR 3 is not attempted.
        QCOMPARE(result.errors, QStringList{QStringLiteral("Impossible de patcher PAR 2")});
        QVERIFY(!result.success);
        // PAR 1 was created and then removed, so its uuid must not be handed back. The items still
        // list the full plan of three.
        QVERIFY(result.createdFixtureUuids.isEmpty());
        QCOMPARE(result.items.size(), 3);
        // PAR 1 in, the intruder in, then one signal for the rollback.
        QCOMPARE(sizes, QList<int>({2, 3, 2}));
        QStringList names;
        for (const FixtureInstance &fixture : patch.fixtures())
            names.append(fixture.name);
        QCOMPARE(names, QStringList({QStringLiteral("A"), QStringLiteral("Other")}));
        // PAR 1 had joined the group on insertion, so the rollback has to take it out again and
        // leave A as the only member.
        QCOMPARE(patch.groupManager()->fixturesOfGroup(group), QStringList{a});
        QVERIFY(patch.validationErrors().isEmpty());
        // The lookup must still find the intruder's own dimmer after the rollback has shortened
        // the fixture list.
        QCOMPARE(dimmerChannel(patch, intruder), 6);
    }

    // What the created fixtures carry, and their group.
    void applyBulkPatchRecords()
    {
        LightPatch patch;
        FixtureLibraryManager library;
        library.addOrReplaceDefinition(parDefinition());
        patch.setLibraryManager(&library);
        const QString group = patch.groupManager()->createGroup(QStringLiteral("Front"), QString(), 0, QString());
        QList<QStringList> seen;
        connect(&patch, &LightPatch::patchChanged, this, [&] { seen.append(patch.validationErrors()); });

        // The mode is chosen by name here and has to be resolved to index 2 with 6 channels.
        // Without custom spacing the footprint is the step, so the fixtures start at 100 and 106.
        const BulkPatchResult result = patch.applyBulkPatch(
            par({.modeName = "6ch", .quantity = 2, .universe = 3, .startAddress = 100, .baseName = "Spot",
                 .nameStartIndex = 7, .startUserNumber = 20, .groupUuid = group}));
        QVERIFY(result.success);
        // One signal per fixture, and at each of them the stored validation errors are already
        // current and empty.
        QCOMPARE(seen, QList<QStringList>(2, QStringList()));
        QCOMPARE(patch.groupManager()->fixturesOfGroup(group), result.createdFixtureUuids);
        const QList<FixtureInstance> fixtures = patch.fixtures();
        QCOMPARE(fixtures.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const FixtureInstance &fixture = fixtures.at(i);
            QCOMPARE(fixture.uuid, result.createdFixtureUuids.at(i));
            QCOMPARE(fixture.definition, parDefinition());
            QCOMPARE(fixture.fixtureDefinitionId, QStringLiteral("acme::par"));
            QCOMPARE(fixture.manufacturer, QStringLiteral("Acme"));
            QCOMPARE(fixture.model, QStringLiteral("Par"));
            QCOMPARE(fixture.selectedModeIndex, 2);
            QCOMPARE(fixture.modeName, QStringLiteral("6ch"));
            QCOMPARE(fixture.footprint, 6);
            QCOMPARE(fixture.name, QStringLiteral("Spot %1").arg(7 + i));
            QCOMPARE(fixture.userNumber, 20 + i);
            QCOMPARE(fixture.universe, 3);
            QCOMPARE(fixture.dmxAddress, 100 + 6 * i);
            QVERIFY(fixture.enabled);
            QCOMPARE(fixture.groupUuid, group);
            QVERIFY(fixture.parameterValues.isEmpty());
        }
    }

    // In contrast to the bulk patch, nothing is planned ahead: fixtures are added one after the
    // other, overlaps are let through, and those added before a refusal stay.
    void addFixtures_data()
    {
        QTest::addColumn<bool>("validDefinition");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("startUniverse");
        QTest::addColumn<int>("startAddress");
        QTest::addColumn<bool>("autoSpacing");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<QStringList>("placed"); // "name universe.address"
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("warning"); // start of every warning; empty: none

        QTest::newRow("invalid definition") << false << 0 << 2 << 1 << 1 << true << 0 << "PAR" << "" << QStringList()
                                            << false << "LightPatch: refusing invalid fixture definition for multi-patch";
        QTest::newRow("quantity 0") << true << 0 << 0 << 1 << 1 << true << 0 << "PAR" << "" << QStringList() << false
                                    << "LightPatch: invalid quantity 0";
        // Mode 1 has 2 channels, so the first fixture fills 511-512. The next would start at 513
        // and goes to 2.1 instead, and the third to 2.3.
        QTest::newRow("511 carries into the next universe")
            << true << 1 << 3 << 1 << 511 << true << 0 << "" << ""
            << QStringList{"Acme - Par 1 1.511", "Acme - Par 2 2.1", "Acme - Par 3 2.3"} << false << "";
        // With automatic spacing off, the given 10 is the distance between starts: 1, then 11. The
        // group is found by its name, not by a uuid.
        QTest::newRow("custom spacing, into the group")
            << true << 0 << 2 << 4 << 1 << false << 10 << "PAR" << "Front" << QStringList{"PAR 1 4.1", "PAR 2 4.11"}
            << true << "";
        // A name that matches no group is not an error: both fixtures are added without a group,
        // and nothing is logged.
        QTest::newRow("group name compared exactly")
            << true << 0 << 2 << 4 << 1 << true << 0 << "PAR" << "front" << QStringList{"PAR 1 4.1", "PAR 2 4.5"}
            << false << "";
        // Both fixtures land on 1.1 because a spacing of 0 is used as given. Each one is still
        // added and only the validation warns.
        QTest::newRow("overlaps are added, validation reports them")
            << true << 0 << 2 << 1 << 1 << false << 0 << "PAR" << "" << QStringList{"PAR 1 1.1", "PAR 2 1.1"} << false
            << "LightPatch: \"Conflit univers 1 canal";
        // PAR 1 fills the last two channels of universe 32768, so PAR 2 would need 32769 and is
        // refused. PAR 1 stays patched, and PAR 3 is not tried.
        QTest::newRow("stops at the first refused add")
            << true << 1 << 3 << 32768 << 511 << true << 0 << "PAR" << "" << QStringList{"PAR 1 32768.511"} << false
            << "[LightPatch] refusing invalid fixture universe 32769 fixture= \"PAR 2\"";
    }
    void addFixtures()
    {
        QFETCH(bool, validDefinition);
        QFETCH(int, modeIndex);
        QFETCH(int, quantity);
        QFETCH(int, startUniverse);
        QFETCH(int, startAddress);
        QFETCH(bool, autoSpacing);
        QFETCH(int, spacing);
        QFETCH(QString, baseName);
        QFETCH(QString, groupName);
        QFETCH(QStringList, placed);
        QFETCH(bool, grouped);
        QFETCH(QString, warning);

        LightPatch patch;
        // The group exists in every row, so a row expecting no members shows that the fixtures
        // were not put into it, not that it was absent.
        const QString group = patch.groupManager()->createGroup(QStringLiteral("Front"), QString(), 0, QString());
        QSignalSpy changed(&patch, &LightPatch::patchChanged);
        FixtureDefinition definition = parDefinition();
        // A definition without modes counts as invalid, which is enough to trigger the refusal.
        if (!validDefinition)
            definition.modes.clear();
        MultiPatchOptions options;
        options.quantity = quantity;
        options.startUniverse = startUniverse;
        options.startAddress = startAddress;
        options.spacing = spacing;
        options.baseName = baseName;
        options.groupName = groupName;
        options.autoSpacing = autoSpacing;

        LogCapture log;
        const QStringList uuids = patch.addFixtures(definition, modeIndex, options);
        QStringList where;
        for (const QString &uuid : uuids) {
            const FixtureInstance fixture = patch.fixture(uuid);
            where.append(QStringLiteral("%1 %2.%3").arg(fixture.name).arg(fixture.universe).arg(fixture.dmxAddress));
        }
        QCOMPARE(where, placed);
        QCOMPARE(patch.fixtures().size(), placed.size());
        QCOMPARE(changed.size(), placed.size());
        QCOMPARE(patch.groupManager()->fixturesOfGroup(group), grouped ? uuids : QStringList());
        // Every warning starts with the expected text.
        const QStringList warnings = log.warnings();
        // Checked before the loop, which would pass without testing anything if an expected
        // warning had not been logged.
        QCOMPARE(warnings.isEmpty(), warning.isEmpty());
        for (const QString &line : warnings)
            QVERIFY2(line.startsWith(warning), qPrintable(line));
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class, for the signal and slot code to be built.
ORV_TEST_MAIN(TestBulkPatch)
#include "tst_bulkpatch.moc"
