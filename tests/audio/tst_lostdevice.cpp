/*
 * Checks how BassEngine and PlayerAudio recover when an output device is lost. Each test builds an
 * engine, hangs one or more strips (track, patch, player) on one of its outputs, takes that output
 * away, and follows the result through the isPlayed reports, the warning hook and the log. The
 * engine's periodic timer is stopped first, so a loss or a return is noticed only when the test
 * asks for a check or starts a cue. The engine has to outlive the strips, whose patches point to
 * it. Expected log lines are registered before the step that writes them, because Qt Test fails a
 * test whose expected message never arrives.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "JackTestServer.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace AudioTestFiles;

// Cues on an output device that goes away, GO while it is gone, and the
// output opened again when it returns.
class TestLostDevice : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by the tests: started once in initTestCase, then terminated and started again under
    // the same name by the JACK test, so that test has to leave a running server behind.
    JackTestServer m_jack;
    // A 20 s file, much longer than the waits between starting a cue and losing its output, so
    // that an isPlayed report of false comes from the lost output and not from the end of the
    // file.
    QString m_tone;

    // Members are destroyed in reverse order, so the player goes before the patch and the track it
    // was given pointers to. Keep the player last.
    struct Strip
    {
        QObject track;
        AudioPatch patch;
        std::unique_ptr<PlayerAudio> player;
    };

    // Returned by pointer because the player keeps working with the addresses of the patch and the
    // track, which must not move. The patch is filled in before applyPatch, and the mixer is
    // rebuilt after it.
    std::unique_ptr<Strip> strip(BassEngine *engine, int device)
    {
        auto s = std::make_unique<Strip>();
        s->patch.engine = engine;
        s->patch.deviceIndex = device;
        s->patch.setNumOutputs(2);
        s->patch.setNumInputs(2);
        s->patch.resetMatrix();
        s->player = std::make_unique<PlayerAudio>(&s->track);
        // This 3 is the middle value of the isPlayed reports compared below, which read row,
        // column, playing.
        s->player->trackColumn = 3;
        s->player->applyPatch(&s->patch);
        s->player->rebuildMixerWithCurrentPatch();
        return s;
    }

    // The row is the only thing that differs between cues, so it tells in a report or log line
    // which cue was meant.
    QVariantHash clip(int row) const
    {
        return {{QStringLiteral("filepath"), m_tone}, {QStringLiteral("row"), row}};
    }

    // Calls the check by name and directly, so its effects are complete when this returns and the
    // next line can test them.
    static void checkHealth(BassEngine *engine)
    {
        QMetaObject::invokeMethod(engine, "checkAudioHealth", Qt::DirectConnection);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Comes before the tests build an engine, so user-scope settings are looked up in the
        // temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        // The phase moves 0.06 rad per frame, which at 48000 frames a second is about 458 Hz, at a
        // level of 0.3.
        QVERIFY(writeShorts(m_tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 20, 2, [](int f, int) { return 0.3 * std::sin(f * 0.06); })));
        ORV_START_JACK(m_jack, "orvlost");
    }

    void cleanupTestCase()
    {
        m_jack.stop();
    }

    // Tells whether an output really pulls data: the newest channel's source position must grow
    // within 150 ms. A player that merely claims to play on a dead output fails this. Although it
    // stands among the slots, Qt Test does not run it as a test, since it takes an argument and
    // returns a value.
    static bool consumes(PlayerAudio *player)
    {
        const HSTREAM h = player->sourceHandle(player->newChannel());
        const QWORD at = BASS_ChannelGetPosition(h, BASS_POS_BYTE);
        QTest::qWait(150);
        return BASS_ChannelGetPosition(h, BASS_POS_BYTE) > at;
    }

    // The null output lost (its device freed, as a device that goes away):
    // the cue ends; the next GO opens it again and plays, with one log line.
    // Without a GO, the next check opens it.
    void nullOutputComesBackOnGoAndOnTheNextCheck()
    {
        auto engine = std::make_unique<BassEngine>();
        // With the timer running, a check could find the loss or reopen the output between two
        // lines of the test, and the counts below would depend on timing.
        engine->findChild<QTimer *>()->stop();
        QStringList boxes;
        engine->setWarningHook([&](const QString &, const QString &text) { boxes << text; });
        // The tests rely on the order of the list: the null output is its last entry.
        const int null = engine->outputDevices().last().device;
        auto s = strip(engine.get(), null);
        QSignalSpy played(s->player.get(), &Player::isPlayed);
        QVERIFY(s->player->play(clip(1), true));

        // BASS_Free acts on the device selected by BASS_SetDevice, so the two calls belong
        // together. The check that finds the loss does not reopen the output itself: the device
        // must still be lost afterwards, and only a GO or a later check brings it back.
        const auto lose = [&] {
            QVERIFY(BASS_SetDevice(DWORD(null)));
            QVERIFY(BASS_Free());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
            checkHealth(engine.get());
            QVERIFY(engine->isDeviceLost(null));
        };
        // Registered outside the lambda because the row in the message changes: cue 1 is playing
        // at the first loss, cue 2 at the second.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 lost: cue of row 1").arg(null)));
        lose();
        QCOMPARE(played.last(), (QVariantList{1, 3, false}));
        QCOMPARE(boxes.size(), 2); // the output lost, and no output left

        // No check runs between the loss and this GO, so play itself has to reopen the output.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1 \\(No sound").arg(null)));
        QVERIFY(s->player->play(clip(2), true));
        QCOMPARE(played.last(), (QVariantList{2, 3, true}));
        QVERIFY(!engine->isDeviceLost(null));
        QVERIFY(consumes(s->player.get()));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 lost: cue of row 2").arg(null)));
        lose();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1").arg(null)));
        checkHealth(engine.get());
        QVERIFY(!engine->isDeviceLost(null));
        QVERIFY(s->player->play(clip(3), true));
        QVERIFY(consumes(s->player.get()));
        // Two boxes for each of the two losses. Neither return, by GO or by check, adds one.
        QCOMPARE(boxes.size(), 4);
    }

    // The JACK server dies mid-play: the cue ends, GO on the lost output is
    // refused while no server runs (the null output plays on), and checks
    // report nothing more. On a new server the next GO plays; without a GO
    // the engine's own check opens the output.
    void jackOutputComesBackWithANewServer()
    {
        auto engine = std::make_unique<BassEngine>();
        // Kept so that the last part of the test can start it again.
        QTimer *timer = engine->findChild<QTimer *>();
        timer->stop();
        QStringList boxes;
        engine->setWarningHook([&](const QString &, const QString &text) { boxes << text; });
        const QList<BassEngine::OutputDevice> devices = engine->outputDevices();
        // The JACK output is the first entry and the null output the last, and both indexes are
        // taken from these places.
        QCOMPARE(devices.first().name, QStringLiteral("system"));
        const int jack = devices.first().device;
        const int null = devices.last().device;
        auto onJack = strip(engine.get(), jack);
        auto onNull = strip(engine.get(), null);
        QSignalSpy jackPlayed(onJack->player.get(), &Player::isPlayed);
        QSignalSpy nullPlayed(onNull->player.get(), &Player::isPlayed);
        QSignalSpy health(engine.get(), &BassEngine::deviceHealthChanged);
        QVERIFY(onJack->player->play(clip(4), true));
        QVERIFY(onNull->player->play(clip(5), true));
        QVERIFY(consumes(onJack->player.get()));

        QVERIFY(m_jack.terminate());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(jack)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 lost: cue of row 4").arg(jack)));
        // The engine may not see the server's death at once, so the comma expression runs a new
        // check at every poll until the device counts as lost, for 5 s at most.
        QTRY_VERIFY_WITH_TIMEOUT((checkHealth(engine.get()), engine->isDeviceLost(jack)), 5000);
        QCOMPARE(jackPlayed.last(), (QVariantList{4, 3, false}));
        QVERIFY(!onJack->player->isChannelPlaying(onJack->player->newChannel()));
        QVERIFY(onNull->player->isChannelPlaying(onNull->player->newChannel()));
        // The single report is the start of cue 5, so losing the JACK output did not touch the cue
        // on the other one.
        QCOMPARE(nullPlayed.count(), 1);
        QCOMPARE(boxes.size(), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot play .* output device %1 is lost").arg(jack)));
        QElapsedTimer retry;
        retry.start();
        // A refused GO still reports its row as not playing. The time limit matters because play
        // runs on the calling thread, which in the application would block the window.
        QVERIFY(!onJack->player->play(clip(6), true));
        QVERIFY2(retry.elapsed() < 500, "a retry without a server must not hold the window");
        QCOMPARE(jackPlayed.last(), (QVariantList{6, 3, false}));
        checkHealth(engine.get());
        checkHealth(engine.get());
        // Still only the report of the loss: a failed GO and two more checks without a server
        // change no state, so they emit nothing and open no box.
        QCOMPARE(health.count(), 1);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(onNull->player->isChannelPlaying(onNull->player->newChannel()));

        // A new server: the next GO opens the output on it and plays.
        QByteArray log;
        // The timer is still stopped and no check is made here, so the reopening can only come
        // from the GO below. Its 2 s limit includes opening the output.
        QCOMPARE(m_jack.start(QStringLiteral("orvlost"), &log), JackTestServer::Started);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1 \\(system\\)").arg(jack)));
        QElapsedTimer go;
        go.start();
        QVERIFY(onJack->player->play(clip(7), true));
        QVERIFY2(go.elapsed() < 2000, qPrintable(QString::number(go.elapsed())));
        QCOMPARE(jackPlayed.last(), (QVariantList{7, 3, true}));
        QCOMPARE(health.last(), (QVariantList{jack, true}));
        QVERIFY(consumes(onJack->player.get()));
        // Polled, as the ports of the reopened output may take a moment to show up on the server.
        QTRY_COMPARE(m_jack.ports(QStringLiteral(":out_")).size(), 2);
        QCOMPARE(boxes.size(), 1);

        // Lost again, and back without a GO: the engine's own check opens it.
        QVERIFY(m_jack.terminate());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(jack)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 lost: cue of row 7").arg(jack)));
        QTRY_VERIFY_WITH_TIMEOUT((checkHealth(engine.get()), engine->isDeviceLost(jack)), 5000);
        QCOMPARE(m_jack.start(QStringLiteral("orvlost"), &log), JackTestServer::Started);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1").arg(jack)));
        // Started without an argument, the timer keeps the engine's own interval. From here the
        // periodic check has to reopen the output, without help from checkHealth.
        timer->start();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isDeviceLost(jack), 5000);
        timer->stop();
        QVERIFY(onJack->player->play(clip(8), true));
        QVERIFY(consumes(onJack->player.get()));
        // One box per loss of the JACK output, none for its two returns.
        QCOMPARE(boxes.size(), 2);
        onJack.reset();
        onNull.reset();
    }

    // Every device opened again at once (Preferences' new rate or buffer):
    // the track plays on the new output without being patched again.
    void tracksPlayAfterEveryDeviceIsOpenedAgain()
    {
        auto engine = std::make_unique<BassEngine>();
        engine->findChild<QTimer *>()->stop();
        engine->setWarningHook([](const QString &, const QString &) {});
        const int null = engine->outputDevices().last().device;
        auto s = strip(engine.get(), null);
        QSignalSpy played(s->player.get(), &Player::isPlayed);
        QVERIFY(s->player->play(clip(1), true));
        // Called while cue 1 plays, so the player has to end that cue and move its mix to the
        // newly opened output.
        QVERIFY(engine->initAllDevices());
        // The cue went with the old output.
        QCOMPARE(played.last(), (QVariantList{1, 3, false}));
        // No applyPatch or rebuildMixerWithCurrentPatch comes before this, which is the point of
        // the test.
        QVERIFY(s->player->play(clip(2), true));
        QVERIFY(consumes(s->player.get()));
    }
};

ORV_TEST_MAIN(TestLostDevice)
#include "tst_lostdevice.moc"
