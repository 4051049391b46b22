#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/engine/AudioLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace AudioTestFiles;

// Output devices that take 16-bit integers: an ALSA device of the test's own
// configuration that accepts only S16_LE and writes what it gets to a file.
class TestAudioOutputClip : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_raw;
    QString m_sine;
    int m_device = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_raw = m_dir.filePath(QStringLiteral("out.raw"));
        // The test's own ALSA configuration, read when the library first looks
        // for devices (every test program has its own HOME).
        const QString rc = QDir::home().filePath(QStringLiteral(".asoundrc"));
        QFile file(rc);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("pcm.orvs16 {\n"
                                  "  type linear\n"
                                  "  slave { pcm orvrawfile format S16_LE }\n"
                                  "}\n"
                                  "pcm.orvrawfile {\n"
                                  "  type file\n"
                                  "  slave.pcm null\n"
                                  "  file \"%1\"\n"
                                  "  format raw\n"
                                  "}\n")
                       .arg(m_raw)
                       .toUtf8());
        file.close();

        m_sine = m_dir.filePath(QStringLiteral("sine.wav"));
        QVERIFY(writeShorts(m_sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 2, 2, [](int f, int) { return 0.5 * std::sin(2 * M_PI * 441.0 * f / 48000.0); })));

        BASS_DEVICEINFO info;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d) {
            if (QString::fromUtf8(info.name) == QLatin1String("orvs16"))
                m_device = int(d);
        }
        if (!m_device)
            QSKIP("PortAudio lists no ALSA device of the test's configuration");
    }

    // A sum far above full scale reaches a 16-bit device clipped at the rails,
    // never wrapped round to the other sign.
    void loudSumIsClippedNotWrapped()
    {
        QVERIFY(BASS_Init(m_device, 48000, 0, nullptr, nullptr));
        QVERIFY(BASS_SetDevice(DWORD(m_device)));
        // The device offers many channels; its stream carries the two that
        // the stereo mixer reaches.
        BASS_INFO device{};
        QVERIFY(BASS_GetInfo(&device));
        QVERIFY(device.speakers > 2);
        const int chans = 2;
        const HSTREAM mixer = BASS_Mixer_StreamCreate(48000, 2, BASS_SAMPLE_FLOAT | BASS_MIXER_NONSTOP);
        QVERIFY(mixer);
        const std::u16string p = m_sine.toStdU16String();
        const HSTREAM source = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
        QVERIFY(source);
        // A patch output gain of 4.8 raises the 0.5 sine to 2.4.
        QVERIFY(BASS_Mixer_StreamAddChannel(mixer, source, BASS_MIXER_CHAN_MATRIX));
        const float matrix[4] = {4.8f, 0.0f, 0.0f, 4.8f};
        QVERIFY(BASS_Mixer_ChannelSetMatrix(source, matrix));
        QVERIFY(BASS_ChannelPlay(mixer, FALSE));
        // The null slave takes samples as fast as they come (silence from
        // the moment the device opened): the two seconds of sine are in the
        // file within a few milliseconds.
        QTRY_VERIFY_WITH_TIMEOUT(BASS_ChannelIsActive(source) == BASS_ACTIVE_STOPPED, 5000);
        BASS_ChannelStop(mixer);
        BASS_StreamFree(source);
        BASS_StreamFree(mixer);
        BASS_Free();

        QFile raw(m_raw);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const qint64 size = raw.size();
        const auto *s = reinterpret_cast<const qint16 *>(raw.map(0, size));
        QVERIFY(s);
        const qsizetype total = size / 2;
        qsizetype first = 0;
        while (first < total && s[first] == 0)
            ++first;
        const qsizetype kSine = qsizetype(48000) * 2 * chans;
        QVERIFY2(total - first >= kSine, qPrintable(QStringLiteral("%1 samples after the first sound").arg(total - first)));
        first -= first % chans;
        int atTop = 0, atBottom = 0, maxStep = 0;
        for (qsizetype i = first; i < first + kSine; i += chans) {
            atTop += s[i] >= 32766;
            atBottom += s[i] <= -32767;
            if (i >= first + chans)
                maxStep = std::max(maxStep, std::abs(int(s[i]) - int(s[i - chans])));
        }
        QVERIFY(atTop > 100);
        QVERIFY(atBottom > 100);
        // 441 Hz at 2.4 of full scale steps by at most about 4,600 per frame.
        QVERIFY2(maxStep < 8000, qPrintable(QStringLiteral("largest step %1").arg(maxStep)));
    }
};

ORV_TEST_MAIN(TestAudioOutputClip)
#include "tst_audiooutputclip.moc"
