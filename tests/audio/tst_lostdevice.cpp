#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "JackTestServer.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace AudioTestFiles;

// Cues on an output device that goes away, and GO while it is gone.
class TestLostDevice : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    JackTestServer m_jack;
    QString m_tone;

    struct Strip
    {
        QObject track;
        AudioPatch patch;
        std::unique_ptr<PlayerAudio> player;
    };

    std::unique_ptr<Strip> strip(BassEngine *engine, int device)
    {
        auto s = std::make_unique<Strip>();
        s->patch.engine = engine;
        s->patch.deviceIndex = device;
        s->patch.setNumOutputs(2);
        s->patch.setNumInputs(2);
        s->patch.resetMatrix();
        s->player = std::make_unique<PlayerAudio>(&s->track);
        s->player->trackColumn = 3;
        s->player->applyPatch(&s->patch);
        s->player->rebuildMixerWithCurrentPatch();
        return s;
    }

    QVariantHash clip(int row) const
    {
        return {{QStringLiteral("filepath"), m_tone}, {QStringLiteral("row"), row}};
    }

    static void checkHealth(BassEngine *engine)
    {
        QMetaObject::invokeMethod(engine, "checkAudioHealth", Qt::DirectConnection);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeShorts(m_tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 20, 2, [](int f, int) { return 0.3 * std::sin(f * 0.06); })));
        ORV_START_JACK(m_jack, "orvlost");
    }

    void cleanupTestCase()
    {
        m_jack.stop();
    }

    // An output that stops and comes back: GO is refused while it is gone
    // and plays normally once the engine has it again.
    void goPlaysAgainOnceTheDeviceIsBack()
    {
        auto engine = std::make_unique<BassEngine>();
        engine->findChild<QTimer *>()->stop();
        engine->setWarningHook([](const QString &, const QString &) {});
        const int null = engine->outputDevices().last().device;
        auto s = strip(engine.get(), null);
        QSignalSpy played(s->player.get(), &Player::isPlayed);
        QVERIFY(s->player->play(clip(1), true));

        QVERIFY(BASS_SetDevice(DWORD(null)));
        QVERIFY(BASS_Free());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 lost").arg(null)));
        checkHealth(engine.get());
        QVERIFY(engine->isDeviceLost(null));
        QCOMPARE(played.last(), (QVariantList{1, 3, false}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 is lost").arg(null)));
        QVERIFY(!s->player->play(clip(2), true));

        QVERIFY(engine->initAllDevices());
        QVERIFY(!engine->isDeviceLost(null));
        s->player->rebuildMixerWithCurrentPatch();
        QVERIFY(s->player->play(clip(3), true));
        QCOMPARE(played.last(), (QVariantList{3, 3, true}));
        QTest::qWait(100);
        QVERIFY(BASS_ChannelGetPosition(s->player->sourceHandle(s->player->newChannel()), BASS_POS_BYTE) > 0);
    }

    // The JACK server dies mid-play: the cue ends, and a GO on the lost
    // output is refused with a log line (the null output plays on).
    void cuesOnALostDeviceEnd()
    {
        auto engine = std::make_unique<BassEngine>();
        engine->findChild<QTimer *>()->stop();
        engine->setWarningHook([](const QString &, const QString &) {});
        const QList<BassEngine::OutputDevice> devices = engine->outputDevices();
        QCOMPARE(devices.first().name, QStringLiteral("system"));
        const int jack = devices.first().device;
        const int null = devices.last().device;
        auto onJack = strip(engine.get(), jack);
        auto onNull = strip(engine.get(), null);
        QSignalSpy jackPlayed(onJack->player.get(), &Player::isPlayed);
        QSignalSpy nullPlayed(onNull->player.get(), &Player::isPlayed);
        QVERIFY(onJack->player->play(clip(4), true));
        QVERIFY(onNull->player->play(clip(5), true));
        QTest::qWait(200);

        QVERIFY(m_jack.terminate());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(jack)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output device %1 lost: cue of row 4").arg(jack)));
        QTRY_VERIFY_WITH_TIMEOUT((checkHealth(engine.get()), engine->isDeviceLost(jack)), 5000);
        QCOMPARE(jackPlayed.last(), (QVariantList{4, 3, false}));
        QVERIFY(!onJack->player->isChannelPlaying(onJack->player->newChannel()));
        QVERIFY(onNull->player->isChannelPlaying(onNull->player->newChannel()));
        QCOMPARE(nullPlayed.count(), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot play .* output device %1 is lost").arg(jack)));
        QVERIFY(!onJack->player->play(clip(6), true));
        QCOMPARE(jackPlayed.last(), (QVariantList{6, 3, false}));
        onJack.reset();
        onNull.reset();
    }
};

ORV_TEST_MAIN(TestLostDevice)
#include "tst_lostdevice.moc"
