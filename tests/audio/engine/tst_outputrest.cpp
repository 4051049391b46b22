#include "OrvTest.h"

#include "../AudioTestFiles.h"

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/DeviceManager.h"
#include "audio/engine/OutputDevice.h"

#include <QTemporaryDir>

#include <atomic>

using namespace AudioEngine;

namespace {

constexpr int kRate = 48000;
constexpr DWORD kDecodeMixer = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP;
constexpr DWORD kDecodeFile = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT;

void CALLBACK countSync(HSYNC, DWORD, DWORD, void *user)
{
    static_cast<std::atomic<int> *>(user)->fetch_add(1);
}

void CALLBACK countDsp(HDSP, DWORD, void *, DWORD, void *user)
{
    static_cast<std::atomic<int> *>(user)->fetch_add(1);
}

} // namespace

// The null output renders the graph as the program builds it: a device
// mixer played on the output, a track mixer in it, the track's sources in
// the track mixer. With nothing playing the output rests (it renders no
// block through the graph); every change a caller makes wakes it, and what
// the change starts is rendered from its first block.
class TestOutputRest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_short; // 2,048 frames
    QString m_long;  // 1 s
    int m_device = 0;
    HSTREAM m_deviceMix = 0;
    HSTREAM m_track = 0;
    HSTREAM m_source = 0;

    OutputDevice *output() const { return DeviceManager::instance().openDevice(m_device); }

    // No block rendered through the graph for a while.
    bool resting() const
    {
        const uint64_t before = output()->graphRenders();
        QTest::qWait(100);
        return output()->graphRenders() == before;
    }

    HSTREAM source(const QString &file, DWORD linkFlags)
    {
        const std::u16string p = file.toStdU16String();
        const HSTREAM h = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, kDecodeFile);
        if (h && !BASS_Mixer_StreamAddChannel(m_track, h, linkFlags | BASS_MIXER_CHAN_NORAMPIN))
            return 0;
        return h;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_short = m_dir.filePath(QStringLiteral("short.wav"));
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        const auto fill = [](int, int) { return 0.25; };
        QVERIFY(AudioTestFiles::writeShorts(m_short, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                                            AudioTestFiles::makeShorts(2048, 2, fill)));
        QVERIFY(AudioTestFiles::writeShorts(m_long, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
                                            AudioTestFiles::makeShorts(kRate, 2, fill)));
        BASS_DEVICEINFO info;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
            m_device = int(d); // the null output comes last
        QVERIFY(BASS_GetDeviceInfo(DWORD(m_device), &info));
        QCOMPARE(QString::fromUtf8(info.driver), QStringLiteral("null"));
        QVERIFY(BASS_Init(m_device, kRate, 0, nullptr, nullptr));
        QVERIFY(output());
    }

    void cleanupTestCase()
    {
        BASS_SetDevice(DWORD(m_device));
        BASS_Free();
    }

    void init()
    {
        QVERIFY(BASS_SetDevice(DWORD(m_device)));
        m_deviceMix = BASS_Mixer_StreamCreate(kRate, 2, BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        m_track = BASS_Mixer_StreamCreate(kRate, 2, kDecodeMixer);
        QVERIFY(m_deviceMix && m_track);
        QVERIFY(BASS_Mixer_StreamAddChannel(m_deviceMix, m_track, BASS_MIXER_CHAN_NORAMPIN));
        QVERIFY(BASS_ChannelPlay(m_deviceMix, FALSE));
        // A primed source, paused in its track, as a player keeps one.
        m_source = source(m_long, BASS_MIXER_CHAN_PAUSE);
        QVERIFY(m_source);
    }

    void cleanup()
    {
        BASS_StreamFree(m_source);
        BASS_StreamFree(m_track);
        BASS_StreamFree(m_deviceMix);
    }

    // Nothing playing: the output stops rendering the graph, and goes on
    // rendering it while a source plays.
    void restsWhileNothingPlays()
    {
        QTRY_VERIFY_WITH_TIMEOUT(resting(), 5000);
        QVERIFY(BASS_Mixer_ChannelFlags(m_source, 0, BASS_MIXER_CHAN_PAUSE) != DWORD(-1));
        QTRY_VERIFY(BASS_ChannelGetPosition(m_source, BASS_POS_BYTE) > 0);
        QVERIFY(!resting());
        QVERIFY(BASS_ChannelGetLevel(m_track) != 0);
    }

    // Whatever a caller starts on a resting graph is rendered: a source
    // added, a paused one resumed, an ended one started again, a stream
    // played on the device, an effect set on a sleeping mixer, a slide.
    void changeWakesRestingOutput_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("source added") << QStringLiteral("add");
        QTest::newRow("paused source resumed") << QStringLiteral("resume");
        QTest::newRow("ended source started again") << QStringLiteral("restart");
        QTest::newRow("stream played on the device") << QStringLiteral("play");
        QTest::newRow("effect set on a sleeping mixer") << QStringLiteral("dsp");
        QTest::newRow("volume slide on a sleeping mixer") << QStringLiteral("slide");
    }
    void changeWakesRestingOutput()
    {
        QFETCH(QString, change);
        std::atomic<int> seen{0};
        HSTREAM made = 0;
        if (change == QLatin1String("restart")) {
            // Played to its end first; the graph then rests.
            made = source(m_short, 0);
            QVERIFY(made);
            QVERIFY(BASS_ChannelSetSync(made, BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, &countSync, &seen));
            QTRY_COMPARE(seen.load(), 1);
        }
        // What shows the change rendered is set before the graph rests.
        if (change == QLatin1String("resume"))
            QVERIFY(BASS_ChannelSetSync(m_source, BASS_SYNC_POS | BASS_SYNC_MIXTIME, 4 * 256, &countSync, &seen));
        if (change == QLatin1String("slide"))
            QVERIFY(BASS_ChannelSetSync(m_track, BASS_SYNC_SLIDE | BASS_SYNC_MIXTIME, 0, &countSync, &seen));
        QTRY_VERIFY_WITH_TIMEOUT(resting(), 5000);
        if (change == QLatin1String("add")) {
            made = source(m_short, 0);
            QVERIFY(made);
            QVERIFY(BASS_ChannelSetSync(made, BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, &countSync, &seen));
        } else if (change == QLatin1String("resume")) {
            QVERIFY(BASS_Mixer_ChannelFlags(m_source, 0, BASS_MIXER_CHAN_PAUSE) != DWORD(-1));
        } else if (change == QLatin1String("restart")) {
            QVERIFY(BASS_ChannelSetPosition(made, 0, BASS_POS_BYTE));
        } else if (change == QLatin1String("play")) {
            const std::u16string p = m_short.toStdU16String();
            made = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
            QVERIFY(made);
            QVERIFY(BASS_ChannelSetSync(made, BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, &countSync, &seen));
            QVERIFY(BASS_ChannelPlay(made, FALSE));
        } else if (change == QLatin1String("dsp")) {
            QVERIFY(BASS_ChannelSetDSP(m_track, &countDsp, &seen, 0));
        } else {
            QVERIFY(BASS_ChannelSlideAttribute(m_track, BASS_ATTRIB_VOL, 0.5f, 20));
        }
        const int before = change == QLatin1String("restart") ? 1 : 0;
        QTRY_VERIFY(seen.load() > before);
        if (change == QLatin1String("add") || change == QLatin1String("restart") || change == QLatin1String("play")) {
            // Played whole, from its first frame.
            QCOMPARE(BASS_ChannelGetPosition(made, BASS_POS_BYTE), QWORD(2048 * 2 * sizeof(float)));
        }
        if (made)
            BASS_StreamFree(made);
    }
};

ORV_TEST_MAIN(TestOutputRest)
#include "tst_outputrest.moc"
