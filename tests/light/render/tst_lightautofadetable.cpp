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
        QCOMPARE(table.removeClip(a), 1);
        QCOMPARE(table.size(), 1);

        const quint64 va2 = table.versionOf(QStringLiteral("a2"));
        QCOMPARE(table.removeIf([](const LightAutoFade &f) { return f.currentValue > 0.9; }), 0);
        QCOMPARE(table.versionOf(QStringLiteral("a2")), va2);
        QCOMPARE(table.removeIf([](const LightAutoFade &f) { return f.currentValue > 0.6; }), 1);
        QVERIFY(table.versionOf(QStringLiteral("a2")) != va2);

        table.insert(a, QStringLiteral("a/w1::tilt"), fadeOf(a, 0.3));
        va = table.versionOf(a);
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
        const auto heldAt = [](double v) { return [v](const LightAutoFade &held) { return held.currentValue == v; }; };
        bool previous = true;
        QVERIFY(table.put(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.1), &previous, heldAt(0.1)));
        QVERIFY(!previous); // none held
        table.touch(a);
        const quint64 va = table.versionOf(a);
        const quint64 vb = table.versionOf(b);

        QVERIFY(!table.put(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.1), &previous, heldAt(0.1)));
        QVERIFY(previous);
        QCOMPARE(table.versionOf(a), va); // nothing touched yet

        QVERIFY(table.put(a, QStringLiteral("a/w1::pan"), fadeOf(a, 0.3), &previous, heldAt(0.2)));
        QVERIFY(!previous); // held, but at 0.1
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.constFind(QStringLiteral("a/w1::pan"))->currentValue, 0.3);
        table.touch(a);
        QVERIFY(table.versionOf(a) > va);
        QCOMPARE(table.versionOf(b), vb);

        QVERIFY(table.put(b, QStringLiteral("b/w1::pan"), fadeOf(b, 0.5)));
        QCOMPARE(table.removeClip(a), 1);
        QCOMPARE(table.size(), 1);
        QVERIFY(table.contains(QStringLiteral("b/w1::pan")));
    }

    // Every field is written, shared strings or not.
    void overwriteCopiesEveryField()
    {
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
