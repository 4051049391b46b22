/*
 * Opens real, damaged and oddly named sound files through the audio library and checks handles,
 * error codes, formats and lengths. Expected values come from readWavHeader, which parses the RIFF
 * chunks on its own, so a mistake in the library cannot hide in the reference. The cases open
 * files through openFile as decoding float streams, which is why lengths in bytes count 4 per
 * sample whatever the file's own bit depth. Generated files live in the temporary directory of the
 * test object.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/engine/AudioLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace AudioTestFiles;

namespace {

struct WavHeader
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Stays -1 when the file cannot be read, is not RIFF/WAVE or has no data chunk after a usable
    // format chunk.
    qint64 frames = -1;
};

// Reads the RIFF chunks of a WAV file without the audio library.
WavHeader readWavHeader(const QString &path)
{
    WavHeader h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray all = f.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return h;
    qint64 pos = 12;
    // Each chunk starts with a 4-byte id and a 4-byte little-endian size, so fewer than 8
    // remaining bytes cannot hold another one.
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(int(pos), 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        const char *body = all.constData() + pos + 8;
        if (id == "fmt " && size >= 16 && pos + 8 + 16 <= all.size()) {
            h.channels = qFromLittleEndian<quint16>(body + 2);
            h.rate = int(qFromLittleEndian<quint32>(body + 4));
            h.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && h.channels > 0 && h.bits > 0) {
            // The header may claim more than a cut file holds, so the smaller of the two counts.
            // With 95978 bytes left of a claimed 192000, 16-bit stereo gives 95978 / 4 = 23994
            // whole frames, and the odd 2 bytes are dropped.
            const qint64 available = std::min<qint64>(size, all.size() - (pos + 8));
            h.frames = available / (h.channels * (h.bits / 8));
            break;
        }
        // RIFF pads chunks to an even size without counting the pad byte: a chunk of size 5 moves
        // the position by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return h;
}

// Returns 0 on failure, with the reason left in BASS_ErrorGetCode, which callers must read before
// making another library call.
HSTREAM openFile(const QString &file)
{
    const std::u16string p = file.toStdU16String();
    return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                 BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
}

} // namespace

class TestAudioLibFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Real files written by another program: Debian's alsa-utils sounds.
    void alsaSoundsDecodeWithTheirHeaderLength_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(QStringLiteral("/usr/share/sounds/alsa"));
        const QStringList files = dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
        // Skipping in the data function skips the whole test, where an empty table would have
        // nothing to run.
        if (files.isEmpty())
            QSKIP("alsa-utils sounds are not installed");
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void alsaSoundsDecodeWithTheirHeaderLength()
    {
        QFETCH(QString, file);
        const WavHeader h = readWavHeader(file);
        // Also guards the arithmetic below: a frame count of -1 would turn into a huge expected
        // length.
        QVERIFY(h.frames > 0);
        const HSTREAM s = openFile(file);
        QVERIFY2(s, qPrintable(QString::number(BASS_ErrorGetCode())));
        BASS_CHANNELINFO info;
        QVERIFY(BASS_ChannelGetInfo(s, &info));
        QCOMPARE(int(info.chans), h.channels);
        QCOMPARE(int(info.freq), h.rate);
        // origres is the resolution of the file, not that of the 32-bit float output.
        QCOMPARE(int(info.origres), h.bits);
        QCOMPARE(BASS_ChannelGetLength(s, BASS_POS_BYTE), QWORD(h.frames) * 4 * QWORD(h.channels));
        // Every frame decodes, then the stream reports its end.
        std::vector<float> buf(size_t(h.frames + 100) * size_t(h.channels));
        // The buffer has room for 100 frames more than the header promises, so a stream that
        // decodes too much shows up as a larger count.
        const DWORD got = BASS_ChannelGetData(s, buf.data(), DWORD(buf.size() * sizeof(float)));
        QCOMPARE(qint64(got), h.frames * 4 * h.channels);
        // The read that reaches the end returns a short count; only the next one fails and sets
        // the ended code.
        QCOMPARE(BASS_ChannelGetData(s, buf.data(), 64), DWORD(-1));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
        QCOMPARE(BASS_ChannelIsActive(s), DWORD(BASS_ACTIVE_STOPPED));
        QVERIFY(BASS_StreamFree(s));
    }

    void badInputGivesZeroHandleAndCode_data()
    {
        QVERIFY(m_dir.isValid());
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        const auto tone = makeShorts(4800, 2, [](int f, int) { return 0.1 * (f % 7); });
        const QString good = m_dir.filePath(QStringLiteral("good.wav"));
        QVERIFY(writeShorts(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, tone));
        QFile g(good);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray wav = g.readAll();

        // Returns the path of the written file, so that each row below can create its input in
        // place.
        auto write = [this](const char *name, const QByteArray &bytes) {
            const QString p = m_dir.filePath(QString::fromLatin1(name));
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return p;
        };
        QByteArray zeroChannels;
        zeroChannels += "RIFF";
        auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
        auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
        // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of format chunk and 16 of data
        // chunk make 44.
        zeroChannels += le32(36 + 8);
        zeroChannels += "WAVEfmt ";
        // In order: chunk size, PCM format, channels, rate, byte rate, block size and bits. The
        // last two sizes before the bits are 0 as they follow from zero channels; the chunk layout
        // is otherwise well formed, so the file gets past a check of its tags.
        zeroChannels += le32(16) + le16(1) + le16(0) + le32(48000) + le32(0) + le16(0) + le16(16);
        zeroChannels += "data" + le32(8) + QByteArray(8, 0);

        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("nope.wav")) << BASS_ERROR_FILEOPEN;
        QTest::newRow("folder") << m_dir.path() << BASS_ERROR_FILEOPEN;
        QTest::newRow("empty") << write("empty.wav", QByteArray()) << BASS_ERROR_EMPTY;
        QTest::newRow("text named .wav")
            << write("text.wav", QByteArray("This is not a sound.\nJust some words in a text file.\n").repeated(20))
            << BASS_ERROR_FILEFORM;
        // 30 bytes keep the RIFF and WAVE tags but cannot hold a complete format chunk, which ends
        // at byte 36 at the earliest.
        QTest::newRow("header cut short") << write("cut.wav", wav.left(30)) << BASS_ERROR_FILEFORM;
        QTest::newRow("zero channels") << write("zero.wav", zeroChannels) << BASS_ERROR_FILEFORM;
        QTest::newRow("random bytes") << write("noise.wav", QByteArray(5000, '\x5a')) << BASS_ERROR_FILEFORM;
    }
    void badInputGivesZeroHandleAndCode()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QCOMPARE(openFile(file), HSTREAM(0));
        QCOMPARE(BASS_ErrorGetCode(), code);
        // The 8-bit path API says the same.
        const QByteArray utf8 = file.toUtf8();
        // This call also leaves out the prescan flag, so a streamed open has to refuse the same
        // files with the same codes.
        QCOMPARE(BASS_StreamCreateFile(FALSE, utf8.constData(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT), HSTREAM(0));
        QCOMPARE(BASS_ErrorGetCode(), code);
    }

    // A file cut inside its audio data plays what is there, no more.
    void wavCutInItsDataHasItsRealLength()
    {
        const auto tone = makeShorts(48000, 2, [](int f, int c) { return c ? 0.25 : 0.001 * (f % 100); });
        const QString good = m_dir.filePath(QStringLiteral("full.wav"));
        QVERIFY(writeShorts(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, tone));
        QFile g(good);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray wav = g.readAll();
        const QString cut = m_dir.filePath(QStringLiteral("half.wav"));
        QFile c(cut);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write(wav.left(wav.size() / 2));
        // Closing flushes the buffered bytes to disk before the header reader and the library open
        // the file.
        c.close();
        const WavHeader h = readWavHeader(cut);
        const HSTREAM s = openFile(cut);
        QVERIFY(s);
        // A stereo float frame takes 2 * 4 = 8 bytes.
        QCOMPARE(BASS_ChannelGetLength(s, BASS_POS_BYTE), QWORD(h.frames) * 8);
        // The header still claims 48000 frames, so a smaller count shows that the cut fell inside
        // the audio data.
        QVERIFY(h.frames < 48000);
        BASS_StreamFree(s);
    }

    void unicodePathsOpen()
    {
        const QString file = m_dir.filePath(QStringLiteral("Scène ∞ 音.wav"));
        QVERIFY(writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, makeShorts(441, 1, [](int, int) { return 0.5; })));
        const HSTREAM s = openFile(file);
        QVERIFY(s);
        BASS_CHANNELINFO info;
        QVERIFY(BASS_ChannelGetInfo(s, &info));
        // The path went in as UTF-16 and comes back as UTF-8; it must survive both conversions
        // unchanged.
        QCOMPARE(QString::fromUtf8(info.filename), file);
        // 441 frames at 44100 Hz last 0.01 s: 1764 bytes of mono floats at 176400 bytes per
        // second.
        QCOMPARE(BASS_ChannelBytes2Seconds(s, BASS_ChannelGetLength(s, BASS_POS_BYTE)), 0.01);
        BASS_StreamFree(s);
    }
};

ORV_TEST_MAIN(TestAudioLibFiles)
#include "tst_audiolibfiles.moc"
