#include "OrvTest.h"
#include "TestPatchList.h"

#include "../../audio/AudioTestFiles.h"
#include "../../cues/CueTableRig.h"
#include "RenderRig.h"

#include "LoopbackArtNet.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "light/model/LightPatch.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/ClipLight.h"
#include "lightwindows/strips/LightPlayer.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/AudioTrack.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

using namespace Orvalis::Light;

// The light GO road as an operator runs it: a cue table with an audio
// column and a light column, wired to the mixer as the main window wires
// it, the light controller sending Art-Net to a receiver on loopback, and
// the audio playing on the null output device.
class TestLightGo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<BassEngine> m_audio;
    TestPatchList m_patches;
    QUdpSocket m_receiver;
    QList<int> m_channelOne; // channel 1 of every packet received

    void drain()
    {
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() == 18 + 512)
                m_channelOne << quint8(packet.at(18));
        }
    }
    int lastChannelOne()
    {
        drain();
        return m_channelOne.isEmpty() ? -1 : m_channelOne.last();
    }
    ClipLight *lightClip(CueTableRig &rig, int row, double level)
    {
        rig.table->createClipAction(row, 1, Utility::Light, QJsonObject());
        auto *clip = qobject_cast<ClipLight *>(rig.clip(row, 1));
        if (clip) {
            clip->setCueEntryValue(QStringLiteral("dim::Dimmer"), level);
            clip->setFadeInMs(300);
            clip->setFadeOutMs(300);
        }
        return clip;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("tone.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 10, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(m_file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        m_audio = std::make_unique<BassEngine>();
        m_audio->setWarningHook([](const QString &, const QString &) {});
        m_audio->initAllDevices();
        int null = 0;
        for (const BassEngine::OutputDevice &d : m_audio->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                null = d.device;
        }
        QVERIFY(null > 0);
        auto *patch = new AudioPatch(&m_patches);
        patch->name = QStringLiteral("Null");
        patch->engine = m_audio.get();
        patch->deviceIndex = null;
        m_patches.patches << patch;

        registerWidgetCreators();
        Mixer::setWarningHook([](const QString &, const QString &) {});
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));

        LightController *controller = LightController::instance();
        controller->patch()->insertFixture(rigFixture(QStringLiteral("dim"), washDefinition(), 1, 1, 1));
        DmxInterfaceManager *manager = controller->dmxInterfaceManager();
        addLoopbackArtNet(manager, m_receiver.localPort());
    }

    void cleanupTestCase()
    {
        LightController::instance()->shutdown();
        qDeleteAll(m_patches.patches);
        m_patches.patches.clear();
        m_audio.reset();
    }

    void goFadesLightInBesideSoundAndTheNextGoFadesItToTheNextLevel()
    {
        CueTableRig rig;
        rig.mixer->setAudioPatchWindows(&m_patches);
        rig.build({Utility::Audio, Utility::Light}, 2);
        auto *light = qobject_cast<LightTrack *>(Mixer::trackAt(1).data());
        QVERIFY(light);
        connect(rig.table.get(), &TableauCue::needPlay, rig.mixer.get(),
                [&rig](const QVariantHash &payload, int row, int column) { rig.mixer->play(payload, row, column); });
        connect(rig.table.get(), &TableauCue::needStop, rig.mixer.get(), &Mixer::stop);

        QJsonObject audio;
        audio.insert(QStringLiteral("filepath"), m_file);
        rig.table->createClipAction(0, 0, Utility::Audio, audio);
        ClipLight *first = lightClip(rig, 0, 1.0);
        ClipLight *second = lightClip(rig, 1, 0.5);
        QVERIFY(rig.clip(0, 0) && first && second);

        LightController::instance()->connectRenderEngine();
        drain();
        m_channelOne.clear();

        rig.table->go();
        // The light fades in through intermediate levels to full.
        QTRY_VERIFY_WITH_TIMEOUT(lastChannelOne() == 255, 3000);
        QVERIFY(std::any_of(m_channelOne.cbegin(), m_channelOne.cend(), [](int v) { return v > 0 && v < 255; }));
        QVERIFY(first->isLightPlaying());
        // The sound plays on the null device meanwhile.
        auto *player = qobject_cast<PlayerAudio *>(Mixer::trackAt(0)->player().data());
        QVERIFY(player && player->trackMixHandle());
        QTRY_VERIFY_WITH_TIMEOUT((BASS_Mixer_ChannelGetLevel(player->trackMixHandle()) & 0xFFFF) > 8000, 3000);

        // The next GO: the second cue takes over and the first releases.
        QSignalSpy stopped(first, &ClipLight::stopped);
        m_channelOne.clear();
        rig.table->go();
        QTRY_COMPARE_WITH_TIMEOUT(stopped.size(), 1, 3000);
        QVERIFY(!first->isLightPlaying());
        QVERIFY(second->isLightPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(lastChannelOne(), 128, 3000);
        QTest::qWait(150);
        QCOMPARE(lastChannelOne(), 128);
        // From full down to the next cue's level without a step back up.
        QVERIFY(std::is_sorted(m_channelOne.crbegin(), m_channelOne.crend()));
        QCOMPARE(stopped.size(), 1);
        QVERIFY(!light->lightPlayer()->runtime(first->id().toString(QUuid::WithoutBraces)));
    }

    // A light cell belongs to its strip from the moment it is made: it
    // follows the strip's index when a column before it goes, so a click on
    // its Play button still reaches its own strip.
    void lightCellsFollowTheirStrip()
    {
        CueTableRig rig;
        rig.mixer->setAudioPatchWindows(&m_patches);
        rig.build({Utility::Audio, Utility::Light, Utility::Light}, 1);
        rig.table->createClipAction(0, 1, Utility::Light, QJsonObject());
        auto *clip = qobject_cast<ClipLight *>(rig.clip(0, 1));
        auto *strip = qobject_cast<LightTrack *>(Mixer::trackAt(1).data());
        QVERIFY(clip && strip);
        QCOMPARE(strip->activeClips(), QList<ClipLight *>{clip});
        QCOMPARE(clip->trackIndex(), 1);

        rig.table->clearSelection();
        rig.table->selectionModel()->select(
            QItemSelection(rig.table->model()->index(0, 0), rig.table->model()->index(0, 0)),
            QItemSelectionModel::Select);
        rig.table->deleteTrackSelected();
        QCOMPARE(Mixer::trackAt(0).data(), static_cast<Track *>(strip));
        QCOMPARE(clip->trackIndex(), 0);
    }
};

ORV_TEST_MAIN(TestLightGo)
#include "tst_lightgo.moc"
