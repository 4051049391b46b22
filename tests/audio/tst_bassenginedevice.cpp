/*
 * Plays a constant signal through a BassEngine into a private JACK server, terminates that server
 * while the stream runs and checks how the engine reports the loss. The warning hook collects the
 * message boxes and two signal spies collect the health signals, so one loss can be shown to give
 * one report however many checks follow. The server has to be up before the engine lists its
 * devices, because the test expects to find it first in that list.
 */
#include "OrvTest.h"

#include "JackTestServer.h"

#include "AudioTestFiles.h"
#include "audio/BassEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace AudioTestFiles;

// The engine on a real output: a private JACK server with its dummy driver,
// stopped while the device plays.
class TestBassEngineDevice : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    JackTestServer m_jack;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings of this test alone, whatever else runs at the same time.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        ORV_START_JACK(m_jack, "orvengine");
    }

    void cleanupTestCase()
    {
        m_jack.stop();
    }

    void vanishedDeviceIsReported()
    {
        BassEngine::sampleRate = 48000;
        auto engine = std::make_unique<BassEngine>();
        // With the engine's timer stopped, the test runs the health check itself through check(),
        // so the counts below depend on its own calls.
        engine->findChild<QTimer *>()->stop();
        QStringList boxes;
        engine->setWarningHook([&](const QString &, const QString &text) { boxes << text; });
        // The slot is called by name, and the direct connection makes it finish before check()
        // returns, so the spies can be read right after.
        auto check = [&] { QMetaObject::invokeMethod(engine.get(), "checkAudioHealth", Qt::DirectConnection); };

        const QList<BassEngine::OutputDevice> devices = engine->outputDevices();
        QVERIFY(devices.size() >= 2);
        QCOMPARE(devices.first().name, QStringLiteral("system"));
        QCOMPARE(devices.last().name, QStringLiteral("No sound (null output)"));
        const int jack = devices.first().device;
        const int null = devices.last().device;
        QCOMPARE(devices.first().speakers, 2);

        const DWORD jackMixer = engine->deviceMixer(jack);
        QVERIFY(jackMixer);
        QVERIFY(engine->deviceMixer(null));
        // BASS creates a stream on the current device of the calling thread, so the JACK device is
        // selected before the source is opened.
        QVERIFY(BASS_SetDevice(DWORD(jack)));
        const QString dc = m_dir.filePath(QStringLiteral("dc.wav"));
        QVERIFY(writeShorts(dc, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 10, 2, [](int, int) { return 0.5; })));
        const std::u16string p = dc.toStdU16String();
        const HSTREAM source = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN
                                                         | BASS_SAMPLE_FLOAT);
        QVERIFY(source);
        QVERIFY(BASS_Mixer_StreamAddChannel(jackMixer, source, BASS_MIXER_CHAN_BUFFER));
        // A stereo float frame takes 8 bytes, so this waits until 4800 frames, or 0.1 s at 48 kHz,
        // have left the source.
        QTRY_VERIFY_WITH_TIMEOUT(BASS_ChannelGetPosition(source, BASS_POS_BYTE) > 4800 * 8, 3000);
        float left = 0, right = 0;
        QVERIFY(engine->masterLevel(&left, &right));
        // The comma expression reads the level again at each poll; the constant 0.5 of the file
        // has to show as more than 0.45.
        QTRY_VERIFY_WITH_TIMEOUT((engine->masterLevel(&left, &right), left > 0.45f), 2000);

        QSignalSpy lost(engine.get(), &BassEngine::deviceHealthChanged);
        QSignalSpy overall(engine.get(), &BassEngine::audioHealthChanged);
        check();
        QCOMPARE(lost.count(), 0);
        QVERIFY(boxes.isEmpty());

        // The server goes away mid-play.
        QVERIFY(m_jack.terminate());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(jack)));
        // Each poll runs one more check, and the wait ends at the first one that reports the loss.
        QTRY_VERIFY_WITH_TIMEOUT((check(), lost.count() == 1), 5000);
        QCOMPARE(lost.first(), (QList<QVariant>{jack, false}));
        // The null output still plays: one box, and no "no output" box.
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().startsWith(QStringLiteral("Vous avez perdu une sortie audio.")));
        QCOMPARE(overall.last().at(0).toBool(), true);
        // Further checks on a device already reported as lost must add neither a signal nor a box.
        check();
        check();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(boxes.size(), 1);

        // Closing a dead device does not hang.
        QElapsedTimer t;
        t.start();
        engine.reset();
        QVERIFY(t.elapsed() < 3000);
    }
};

ORV_TEST_MAIN(TestBassEngineDevice)
#include "tst_bassenginedevice.moc"
