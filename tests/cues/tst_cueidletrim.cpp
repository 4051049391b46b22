/*
 * Counts how often the idle trimmer fires while clips start, end or are deleted. Each data row is
 * a short script that the test plays on three clips of one scene. The trimmer is a single shared
 * instance, so init() installs a counting trim function, reports that nothing plays and lets the
 * event loop run before it clears the count.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "core/IdleMemoryTrim.h"
#include "core/Utility.h"

// The cue table tells when its last playing clip ends: the heap is trimmed
// once then, never while a clip plays.

class TestCueIdleTrim : public QObject
{
    Q_OBJECT

    int m_trims = 0;

    static void settle()
    {
        // Several passes, because work done in one pass may queue more for the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { registerCueKinds(); }

    void init()
    {
        // What an earlier row left playing ends first.
        IdleMemoryTrim *trim = IdleMemoryTrim::instance();
        trim->setDelayMs(0);
        trim->setKeepFunction([](bool) {});
        trim->setTrimFunction([this] { ++m_trims; });
        trim->setPlaying(false);
        settle();
        // Cleared after settling, since the setPlaying(false) above may itself lead to a trim that
        // is not this row's.
        m_trims = 0;
    }

    void trimOnceTheLastClipEnds_data()
    {
        // Clips of columns 0..2 in row 0: '+n' starts one, '-n' ends it,
        // 'xn' deletes it, '|' the event loop runs.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("trims");
        QTest::newRow("one clip") << "+0 -0 |" << 1;
        QTest::newRow("the first of two ends") << "+0 +1 -0 |" << 0;
        QTest::newRow("both end") << "+0 +1 -0 | -1 |" << 1;
        QTest::newRow("three, ends together") << "+0 +1 +2 -2 -1 -0 |" << 1;
        // No '|' stands between -0 and +1, so clip 1 starts before the trim can run. One trim is
        // left, after clip 1 ends.
        QTest::newRow("a GO before the trim") << "+0 -0 +1 | -1 |" << 1;
        QTest::newRow("one deleted while it plays") << "+0 +1 x1 -0 |" << 1;
        QTest::newRow("two rounds") << "+0 -0 | +1 -1 |" << 2;
    }

    void trimOnceTheLastClipEnds()
    {
        QFETCH(QString, steps);
        QFETCH(int, trims);
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Audio, Utility::Audio}, 1);
        for (int c = 0; c < 3; ++c)
            rig.table->createClipAction(0, c, Utility::Audio, QJsonObject());
        // Guarded pointers turn null when a step deletes the clip, instead of dangling.
        QList<QPointer<Clip>> clips;
        for (int c = 0; c < 3; ++c) {
            clips << rig.clip(0, c);
            QVERIFY(clips.last());
        }
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const int c = step.mid(1).toInt();
            if (step.startsWith(QLatin1Char('+')))
                clips.at(c)->setIsplaying(true);
            else if (step.startsWith(QLatin1Char('-')))
                clips.at(c)->setIsplaying(false);
            else if (step.startsWith(QLatin1Char('x'))) {
                rig.table->deleteClip(0, c);
                // Carries out a deferred deletion at once, because processEvents() alone may leave
                // it pending.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            else
                settle();
        }
        QCOMPARE(m_trims, trims);
    }
};

ORV_TEST_MAIN(TestCueIdleTrim)
#include "tst_cueidletrim.moc"
