/*
 * Opens an eight-channel JACK output and counts the ports the engine registers on it while a
 * player's patch changes. The device reports eight channels throughout, while the stream is
 * expected to span the outputs up to the highest one the patch uses. The matrix is first reset and
 * then given a gain on output 7, and the port count has to follow from 2 to 7.
 */
#include "OrvTest.h"

#include "JackTestServer.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// An output device with more channels than a show uses: its stream carries
// the channels its patches reach, and grows when a patch reaches further.
class TestDeviceStream : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    JackTestServer m_jack;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QByteArray log;
        // A machine that cannot run the server skips the tests; a server that fails to start for
        // another reason fails them and shows its log.
        switch (m_jack.start(QStringLiteral("orvstream"), &log, 8)) {
        case JackTestServer::NotInstalled:
            QSKIP("jackd is not installed");
        case JackTestServer::RegistryFull:
            QSKIP("JACK's server registry is full of stale servers");
        case JackTestServer::Failed:
            QFAIL(log.constData());
        case JackTestServer::Started:
            break;
        }
    }

    void cleanupTestCase()
    {
        m_jack.stop();
    }

    void streamCarriesThePatchedChannels()
    {
        auto engine = std::make_unique<BassEngine>();
        engine->findChild<QTimer *>()->stop();
        engine->setWarningHook([](const QString &, const QString &) {});
        const BassEngine::OutputDevice jack = engine->outputDevices().first();
        QCOMPARE(jack.name, QStringLiteral("system"));
        // The device keeps its full count for patches and the device mixer.
        QCOMPARE(engine->deviceChannelCount(jack.device), 8);
        QVERIFY(engine->deviceMixer(jack.device));

        QObject track;
        AudioPatch patch;
        patch.engine = engine.get();
        patch.deviceIndex = jack.device;
        patch.setNumOutputs(8);
        patch.setNumInputs(2);
        patch.resetMatrix();
        // Declared last, the player is destroyed before the patch, the track and the engine it
        // works with.
        PlayerAudio player(&track);
        player.applyPatch(&patch);
        player.rebuildMixerWithCurrentPatch();
        // Polled, because the ports may take a moment to appear on the server.
        QTRY_COMPARE(m_jack.ports(QStringLiteral(":out_")).size(), 2);

        // The right input now reaches output 7.
        QList<float> gains(16, 0.0f);
        gains[0] = 1.0f;
        // Gains are stored by output, with one entry per input: output 7 has index 6, so its right
        // input is entry 6 * 2 + 1 = 13 of 16.
        gains[6 * 2 + 1] = 1.0f;
        patch.setPatchMatrix(gains);
        player.applyPatch(&patch);
        player.applyOutputMatrix();
        // Outputs 2 to 6 carry no gain but still count, since the stream has to reach output 7.
        QTRY_COMPARE(m_jack.ports(QStringLiteral(":out_")).size(), 7);
    }
};

ORV_TEST_MAIN(TestDeviceStream)
#include "tst_devicestream.moc"
