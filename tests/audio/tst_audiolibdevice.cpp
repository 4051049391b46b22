/*
 * Plays a mixer through a PortAudio device backed by a private JACK server and checks the device
 * list, playback, stop, restart and the loss of the server. The server and a constant-level file
 * made in initTestCase are shared by the cases. Qt Test runs the slots in declaration order, and
 * the device list must be checked first because the playback case terminates the server.
 */
#include "OrvTest.h"

#include "JackTestServer.h"

#include "AudioTestFiles.h"
#include "audio/engine/AudioLibrary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace AudioTestFiles;

// Output through a real PortAudio device: a private JACK server with its
// dummy driver, whose callbacks run at real-time pace.
class TestAudioLibDevice : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    JackTestServer m_jack;
    QString m_dc;

private slots:
    void initTestCase()
    {
        ORV_START_JACK(m_jack, "orvtest");
        m_dc = m_dir.filePath(QStringLiteral("dc.wav"));
        // 96000 mono frames at 48 kHz last 2 s, and the constant 0.5 gives a steady level that can
        // be measured at any moment of playback.
        QVERIFY(writeShorts(m_dc, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, makeShorts(96000, 1, [](int, int) { return 0.5; })));
    }

    // The playback case normally has terminated the server by now; this stop also covers a run
    // where that case failed earlier.
    void cleanupTestCase()
    {
        m_jack.stop();
    }

    void deviceListHasJackThenNull()
    {
        QStringList names;
        BASS_DEVICEINFO info;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d) {
            names << QString::fromUtf8(info.name);
            QVERIFY(info.flags & BASS_DEVICE_ENABLED);
        }
        // The loop ends on the first failed query, and this code shows that it failed because the
        // index ran past the last device.
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
        QVERIFY2(names.size() >= 2, qPrintable(names.join(QLatin1Char(','))));
        QCOMPARE(names.first(), QStringLiteral("system"));
        QVERIFY(BASS_GetDeviceInfo(1, &info));
        QVERIFY(QString::fromUtf8(info.driver).contains(QStringLiteral("JACK")));
        QCOMPARE(names.last(), QStringLiteral("No sound (null output)"));
        QVERIFY(BASS_GetDeviceInfo(0, &info));
        QCOMPARE(QString::fromUtf8(info.name), QStringLiteral("No sound"));
    }

    void streamStartsStopsAndSurvivesTheDevice()
    {
        QVERIFY(BASS_Init(1, 48000, BASS_DEVICE_FREQ, nullptr, nullptr));
        BASS_INFO bi;
        QVERIFY(BASS_GetInfo(&bi));
        QCOMPARE(bi.speakers, 2u);
        QCOMPARE(bi.freq, 48000u);
        // BASS_MIXER_NONSTOP keeps the mixer playing without sources, so it is already active
        // before the file is added.
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 2, BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        QVERIFY(mixer);
        QVERIFY(BASS_ChannelPlay(mixer, FALSE));
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_PLAYING));
        const std::u16string p = m_dc.toStdU16String();
        const HSTREAM s = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
        QVERIFY(s);
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER));
        // The device's callbacks pull the mix.
        QTRY_VERIFY_WITH_TIMEOUT(BASS_ChannelGetPosition(s, BASS_POS_BYTE) > 4800 * 4, 3000);
        // The low word is the left level on a scale to 32768, so a constant 0.5 reads about 16384,
        // just above the limit.
        QTRY_VERIFY_WITH_TIMEOUT((BASS_ChannelGetLevel(mixer) & 0xFFFF) > 16000, 2000);

        QVERIFY(BASS_ChannelStop(mixer));
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_STOPPED));
        // Gives a callback still running at the stop time to finish, so that the position read
        // next has settled.
        QThread::msleep(50);
        const QWORD stoppedAt = BASS_ChannelGetPosition(s, BASS_POS_BYTE);
        QThread::msleep(100);
        QCOMPARE(BASS_ChannelGetPosition(s, BASS_POS_BYTE), stoppedAt);
        QVERIFY(BASS_ChannelPlay(mixer, FALSE));
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_PLAYING));
        QTRY_VERIFY_WITH_TIMEOUT(BASS_ChannelGetPosition(s, BASS_POS_BYTE) > stoppedAt, 2000);

        // The server goes away mid-play (terminated: a killed server would stay
        // in JACK's registry): the mixer stops, nothing crashes.
        QVERIFY(m_jack.terminate());
        // A nonstop mixer does not end for want of input, so this state comes from the lost
        // device.
        QTRY_COMPARE_WITH_TIMEOUT(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_STOPPED), 3000);
        QVERIFY(!BASS_ChannelPlay(mixer, FALSE));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_START);
        QElapsedTimer t;
        t.start();
        QVERIFY(BASS_Free());
        QVERIFY(t.elapsed() < 2000);
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(-1));
        // The null output still works afterwards.
        int null = 0;
        // The index is looked up again because the list may have changed with the server gone; the
        // last valid one is the null output.
        BASS_DEVICEINFO info;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
            null = int(d);
        QVERIFY(BASS_Init(null, 48000, 0, nullptr, nullptr));
        const HSTREAM again = BASS_Mixer_StreamCreate(48000, 2, BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        QVERIFY(BASS_ChannelPlay(again, FALSE));
        QCOMPARE(BASS_ChannelIsActive(again), DWORD(BASS_ACTIVE_PLAYING));
        QVERIFY(BASS_Free());
    }
};

ORV_TEST_MAIN(TestAudioLibDevice)
#include "tst_audiolibdevice.moc"
