/*
 * Checks a table of automatic fades in which each fade has a string key and belongs to a clip. The
 * table hands out a version number per clip that moves when the clip's fades change, so a reader
 * can keep a copy and compare numbers instead of contents. Several tests read a version, change
 * the table through an insert, put, advance or removal, and compare the version with the one read
 * before. Others follow hinted lookups and the copying of a single fade.
 */
#include "OrvTest.h"

#include "light/render/LightAutoFadeTable.h"

using namespace Orvalis::Light;

namespace {
LightAutoFade fadeOf(const QString &clipId, double current)
{
    LightAutoFade fade;
    fade.clipId = clipId;
    fade.currentValue = current;
    return fade;
}
} // namespace

// What the engine copies from the table is current exactly while the
// version of the copy's clip stands still.
class TestLightAutoFadeTable : public QObject
{
    Q_OBJECT
private slots:
    // Fades stepped in place move the version of the clips that moved only.
    void advanceMovesTheVersionOfMovedClips()
    {
        AutoFadeTable table;
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        table.insert(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.1));
        table.insert(a, QStringLiteral("a/w1::tilt"), fadeOf(a, 0.1));
        table.insert(b, QStringLiteral("b/w1::pan"), fadeOf(b, 0.1));
        const quint64 va = table.versionOf(a);
        const quint64 vb = table.versionOf(b);
        // Returns whether it moved the fade. advance() counts the true answers and moves the
        // version of the clips they belong to: the two fades of a give 2, while b is refused and
        // keeps its version.
        const auto stepA = [](LightAutoFade &fade) {
            if (fade.clipId != QLatin1String("a"))
                return false;
            fade.currentValue = 0.4;
            return true;
        };
        QCOMPARE(table.advance(stepA), 2);
        QVERIFY(table.versionOf(a) != va);
        QCOMPARE(table.versionOf(b), vb);
        QCOMPARE(table.constFind(QStringLiteral("a/w1::tilt"))->currentValue, 0.4);
        QCOMPARE(table.constFind(QStringLiteral("b/w1::pan"))->currentValue, 0.1);

        const quint64 moved = table.versionOf(a);
        QCOMPARE(table.advance([](LightAutoFade &) { return false; }), 0);
        QCOMPARE(table.versionOf(a), moved);
        QCOMPARE(table.versionOf(b), vb);
    }

    void versionMovesWithEveryChangeOfTheClipOnly()
    {
        AutoFadeTable table;
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        // Nonzero even for a clip without fades, so a reader may keep 0 for a copy it has not made
        // yet.
        QVERIFY(table.versionOf(a) != 0);

        quint64 va = table.versionOf(a);
        table.insert(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.1));
        QVERIFY(table.versionOf(a) != va);

        // A fade replaced in place (a fade step) moves the version too.
        va = table.versionOf(a);
        const quint64 vb = table.versionOf(b);
        table.insert(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.2));
        QVERIFY(table.versionOf(a) != va);
        QCOMPARE(table.versionOf(b), vb);
        QCOMPARE(table.constFind(QStringLiteral("a/w1::pan"))->currentValue, 0.2);

        table.insert(b, QStringLiteral("b/w1::pan"), fadeOf(b, 0.5));
        va = table.versionOf(a);
        QCOMPARE(table.removeClip(b), 1);
        QCOMPARE(table.versionOf(a), va);
        QVERIFY(!table.contains(QStringLiteral("b/w1::pan")));

        // A clip whose id begins like another's keeps its fades.
        table.insert(QStringLiteral("a2"), QStringLiteral("a2/w1::pan"), fadeOf(QStringLiteral("a2"), 0.7));
        // Clip a holds one fade, and a2 starts with the same letter. Removal goes by whole clip
        // id, which leaves a2/w1::pan as the single entry.
        QCOMPARE(table.removeClip(a), 1);
        QCOMPARE(table.size(), 1);

        const quint64 va2 = table.versionOf(QStringLiteral("a2"));
        QCOMPARE(table.removeIf([](const LightAutoFade &f) { return f.currentValue > 0.9; }), 0);
        QCOMPARE(table.versionOf(QStringLiteral("a2")), va2);
        QCOMPARE(table.removeIf([](const LightAutoFade &f) { return f.currentValue > 0.6; }), 1);
        QVERIFY(table.versionOf(QStringLiteral("a2")) != va2);

        table.insert(a, QStringLiteral("a/w1::tilt"), fadeOf(a, 0.3));
        va = table.versionOf(a);
        // A clip that never held a fade also gets a new version from clear(), so a number read
        // before the clear no longer matches for it either.
        const quint64 before = table.versionOf(QStringLiteral("never"));
        table.clear();
        QVERIFY(table.isEmpty());
        QVERIFY(table.versionOf(a) != va);
        QVERIFY(table.versionOf(QStringLiteral("never")) != before);
    }

    // A clip's publication: equal fades change nothing, others are written
    // in place and counted once by touch(); a new one is owned by the clip.
    void putWritesChangedFadesAndTouchCountsThem()
    {
        AutoFadeTable table;
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        // Builds the question put() asks of the fade it finds under the key. The answer goes to
        // previous, and is false when the key holds none.
        const auto heldAt = [](double v) { return [v](const LightAutoFade &held) { return held.currentValue == v; }; };
        // Starts as true so that the false checked below must have been written by put().
        bool previous = true;
        QVERIFY(table.put(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.1), &previous, heldAt(0.1)));
        QVERIFY(!previous); // none held
        table.touch(a);
        const quint64 va = table.versionOf(a);
        const quint64 vb = table.versionOf(b);

        QVERIFY(!table.put(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.1), &previous, heldAt(0.1)));
        QVERIFY(previous);
        QCOMPARE(table.versionOf(a), va); // nothing touched yet

        // The question is about the held fade, not the new one: 0.1 is held and 0.2 is asked,
        // hence false, while 0.3 differs from 0.1 and is written.
        QVERIFY(table.put(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.3), &previous, heldAt(0.2)));
        QVERIFY(!previous); // held, but at 0.1
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.constFind(QStringLiteral("a/w1::pan"))->currentValue, 0.3);
        table.touch(a);
        QVERIFY(table.versionOf(a) > va);
        QCOMPARE(table.versionOf(b), vb);

        // The short form takes neither the flag nor the question. The fade is new and belongs to
        // b, so removing a takes only a's own.
        QVERIFY(table.put(b, QStringLiteral("b/w1::pan"), fadeOf(b, 0.5)));
        QCOMPARE(table.removeClip(a), 1);
        QCOMPARE(table.size(), 1);
        QVERIFY(table.contains(QStringLiteral("b/w1::pan")));
    }

    // A hinted lookup finds what a plain one finds after every change of the
    // table, and the count of timed fades follows them.
    void hintedLookupFollowsEveryChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::addRow("fade stepped in place") << 0;
        QTest::addRow("fade added") << 1;
        QTest::addRow("clip removed") << 2;
        QTest::addRow("fades removed by predicate") << 3;
        QTest::addRow("removed, then added again") << 4;
        QTest::addRow("cleared") << 5;
        QTest::addRow("advanced while a copy is held") << 6;
        QTest::addRow("put while a copy is held") << 7;
        QTest::addRow("many fades added") << 8;
    }
    void hintedLookupFollowsEveryChange()
    {
        QFETCH(int, change);
        AutoFadeTable table;
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        const QStringList keys = {QStringLiteral("a/w1::pan"), QStringLiteral("a/w1::tilt"), QStringLiteral("b/w1::pan"),
                                  QStringLiteral("b/w2::pan")};
        auto timedFade = [](const QString &clip, double current) {
            LightAutoFade fade = fadeOf(clip, current);
            fade.timed = true;
            return fade;
        };
        table.put(a, keys[0], timedFade(a, 0.1));
        table.put(a, keys[1], fadeOf(a, 0.2));
        table.put(b, keys[2], timedFade(b, 0.3));
        // One hint per key, carried from the lookup before the change to the one after it. A hint
        // may therefore remember a place that the change has moved, removed or filled.
        std::vector<AutoFadeTable::Hint> hints(size_t(keys.size()));
        // The fourth key is not in the table yet, so its hint comes from a miss. The row that adds
        // a fade uses that key.
        for (qsizetype i = 0; i < keys.size(); ++i)
            table.find(keys[i], hints[size_t(i)]);
        AutoFadeTable::Hash held;
        switch (change) {
        case 0:
            QVERIFY(table.put(a, keys[0], timedFade(a, 0.5)));
            break;
        case 1:
            table.put(b, keys[3], fadeOf(b, 0.4));
            break;
        case 2:
            QCOMPARE(table.removeClip(a), 2);
            break;
        case 3:
            QCOMPARE(table.removeIf([](const LightAutoFade &f) { return f.currentValue > 0.25; }), 1);
            break;
        case 4:
            // The fade was timed and comes back untimed under the same key, so both the old hint
            // and the timed count could go stale.
            table.removeClip(b);
            table.put(b, keys[2], fadeOf(b, 0.6));
            break;
        case 5:
            table.clear();
            break;
        case 6:
            // With a copy alive the table may have to move its entries before writing. The hints
            // must follow to the new place, and the copy must stay at 0.1 while the table goes to
            // 0.11.
            held = table.all();
            table.advance([](LightAutoFade &f) {
                f.currentValue += 0.01;
                return true;
            });
            break;
        case 7:
            held = table.all();
            QVERIFY(table.put(a, keys[1], fadeOf(a, 0.7)));
            break;
        case 8:
            for (int i = 0; i < 200; ++i)
                table.put(b, QStringLiteral("b/x%1::pan").arg(i), timedFade(b, 0.8));
            break;
        }
        // Counted by walking the table, as the reference for hasTimed(). The cleared row is the
        // one that ends with no timed fade and so expects false.
        qsizetype timed = 0;
        for (const LightAutoFade &fade : table)
            timed += fade.timed;
        QCOMPARE(table.hasTimed(), timed > 0);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto plain = table.constFind(keys[i]);
            const LightAutoFade *hinted = table.find(keys[i], hints[size_t(i)]);
            QCOMPARE(hinted == nullptr, plain == table.cend());
            if (hinted) {
                // Compares addresses, so a hint that leads to an outdated duplicate with equal
                // values fails too.
                QCOMPARE(hinted, &*plain);
                QCOMPARE(hinted->currentValue, plain->currentValue);
            }
        }
        // A copy held outside keeps what it was given.
        if (!held.isEmpty())
            QCOMPARE(held.value(keys[0]).currentValue, 0.1);
    }

    // Every field is written, shared strings or not.
    void overwriteCopiesEveryField()
    {
        // The numbers are all different, so a field that is skipped or copied from its neighbour
        // leaves the two records unequal.
        LightAutoFade from;
        from.fixtureId = QStringLiteral("w1");
        from.parameter = QStringLiteral("Pan");
        from.auxText = QStringLiteral("aux");
        from.startValue = 0.1;
        from.initialStart = 0.2;
        from.targetValue = 0.3;
        from.currentValue = 0.4;
        from.initialCurrent = 0.5;
        from.durationMs = 6;
        from.delayMs = 7;
        from.startedAtMs = 8;
        from.progress = 0.9;
        from.appliedProgress = 0.11;
        from.effectiveProgress = 0.12;
        from.fadeInMs = 13;
        from.fadeOutMs = 14;
        from.fadeInOverrideMs = 15;
        from.fadeOutOverrideMs = 16;
        from.delayInMs = 17;
        from.delayOutMs = 18;
        from.done = from.noChange = from.cancelled = true;
        from.interpolate = false;
        from.engineLevel = 0.19;
        from.startSource = QStringLiteral("zero");
        from.origin = QStringLiteral("Auto");
        from.curve = 3;
        from.playOrder = 21;
        from.clipId = QString::fromLatin1("a"); // owns its data, as a read one does
        from.trackText = QStringLiteral("2");
        from.settled = from.timed = true;
        from.takeoverProgress = 0.22;
        LightAutoFade fresh;
        AutoFadeTable::overwrite(fresh, from);
        QVERIFY(fresh == from);
        // The copy begins equal, then two fields are changed so the overwrite has something to
        // restore. clipId is still shared, and must remain so and not turn into a separate string.
        LightAutoFade shared = from; // strings shared with from
        shared.currentValue = 0.0;
        shared.settled = false;
        AutoFadeTable::overwrite(shared, from);
        QVERIFY(shared == from);
        QVERIFY(shared.clipId.isSharedWith(from.clipId));
    }
};

ORV_TEST_MAIN(TestLightAutoFadeTable)
#include "tst_lightautofadetable.moc"
