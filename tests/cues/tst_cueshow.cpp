#include "OrvTest.h"
#include "TestPatchList.h"

#include "../audio/AudioTestFiles.h"

#include "app/WidgetCreators.h"
#include "audio/AudioPatch.h"
#include "audio/AudioPatchSource.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "core/Factory.h"
#include "core/UndoWidget.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

// A show of audio clips on the null output device, wired as the main window
// wires it, heard at the device mixer.

namespace {

constexpr int kRows = 3;
constexpr int kColumns = 2;
constexpr int kTones = kRows * kColumns;
constexpr int kRate = 48000;
constexpr int kWindow = 1024;
constexpr double kToneLevel = 0.25;

// Tone of the cell (row, column): 400 Hz apart, far beyond the window's lobes.
double toneOf(int row, int column)
{
    return 300.0 + 400.0 * (row * kColumns + column);
}

// DSP on the device mixer: the amplitude of each cell's tone in the sum of
// the device outputs, over Hann windows of 1024 frames. The tables are
// written before the DSP is set; the mixing thread owns the window buffer.
struct ToneMeter
{
    std::array<std::atomic<float>, kTones> amplitude{};
    std::atomic<int> windows{0};
    std::vector<float> cosTable = std::vector<float>(size_t(kTones) * kWindow);
    std::vector<float> sinTable = std::vector<float>(size_t(kTones) * kWindow);
    std::vector<float> samples = std::vector<float>(kWindow);
    int filled = 0;
    int chans = 8;

    ToneMeter()
    {
        for (int t = 0; t < kTones; ++t) {
            const double f = toneOf(t / kColumns, t % kColumns);
            for (int n = 0; n < kWindow; ++n) {
                const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / kWindow);
                cosTable[size_t(t * kWindow + n)] = float(w * std::cos(2 * M_PI * f * n / kRate));
                sinTable[size_t(t * kWindow + n)] = float(w * std::sin(2 * M_PI * f * n / kRate));
            }
        }
    }

    static void CALLBACK dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<ToneMeter *>(user);
        const auto *data = static_cast<const float *>(buffer);
        const int frames = int(length / sizeof(float)) / self->chans;
        for (int f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < self->chans; ++c)
                sum += data[f * self->chans + c];
            self->samples[size_t(self->filled++)] = sum;
            if (self->filled == kWindow) {
                self->filled = 0;
                self->analyse();
            }
        }
    }

    void analyse()
    {
        for (int t = 0; t < kTones; ++t) {
            double re = 0, im = 0;
            for (int n = 0; n < kWindow; ++n) {
                re += samples[size_t(n)] * cosTable[size_t(t * kWindow + n)];
                im += samples[size_t(n)] * sinTable[size_t(t * kWindow + n)];
            }
            // Hann window: the sum of its weights is N / 2.
            amplitude[size_t(t)].store(float(2.0 * std::hypot(re, im) / (kWindow / 2.0)));
        }
        windows.fetch_add(1);
    }

    float level(int row, int column) const { return amplitude[size_t(row * kColumns + column)].load(); }
};

double trackLevel(int column)
{
    const QPointer<Track> track = Mixer::trackAt(column);
    auto *audio = track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    if (!audio || !audio->trackMixHandle())
        return -1;
    const DWORD word = BASS_Mixer_ChannelGetLevel(audio->trackMixHandle());
    if (word == DWORD(-1))
        return -1;
    return std::max(double(word & 0xFFFF), double(word >> 16)) / 32768.0;
}

PlayerAudio *playerOf(int column)
{
    const QPointer<Track> track = Mixer::trackAt(column);
    return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
}

} // namespace

class TestCueShow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<BassEngine> m_engine;
    TestPatchList m_patches;
    int m_null = 0;
    ToneMeter m_meter;
    HDSP m_dsp = 0;
    QString m_files[kRows][kColumns];

    // Waits until the meter has analysed two fresh windows.
    void settle()
    {
        const int from = m_meter.windows.load();
        QTRY_VERIFY_WITH_TIMEOUT(m_meter.windows.load() >= from + 2, 2000);
    }

    bool silent(int row, int column) const { return m_meter.level(row, column) < 0.01f; }
    bool sounding(int row, int column) const { return m_meter.level(row, column) > 0.5 * kToneLevel; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Row 0 lasts long enough to be faded out, rows 1 and 2 end on their own.
        const double seconds[kRows][kColumns] = {{1.0, 1.0}, {0.6, 0.6}, {0.5, 0.9}};
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const double f = toneOf(r, c);
                m_files[r][c] = m_dir.filePath(QStringLiteral("tone_%1_%2.wav").arg(r).arg(c));
                const auto data = AudioTestFiles::makeShorts(int(seconds[r][c] * kRate), 2, [f](int frame, int) {
                    return kToneLevel * std::sin(2 * M_PI * f * frame / kRate);
                });
                QVERIFY(AudioTestFiles::writeShorts(m_files[r][c], SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, data));
            }
        }

        // The program's own audio strips, not stand-ins.
        Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
        registerWidgetCreators();
        Mixer::setWarningHook([](const QString &, const QString &) {});

        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                m_null = d.device;
        }
        QVERIFY(m_null > 0);
        auto *patch = new AudioPatch(&m_patches);
        patch->name = QStringLiteral("Null");
        patch->engine = m_engine.get();
        patch->deviceIndex = m_null;
        m_patches.patches << patch;

        const DWORD device = m_engine->deviceMixer(m_null);
        QVERIFY(device);
        m_meter.chans = m_engine->deviceChannelCount(m_null);
        QCOMPARE(m_meter.chans, 8);
        m_dsp = BASS_ChannelSetDSP(device, &ToneMeter::dsp, &m_meter, 0);
        QVERIFY(m_dsp);
    }

    void cleanupTestCase()
    {
        if (m_dsp)
            BASS_ChannelRemoveDSP(m_engine->deviceMixer(m_null), m_dsp);
        qDeleteAll(m_patches.patches);
        m_patches.patches.clear();
        m_engine.reset();
    }

    void threeGosPlayTheShow()
    {
        // As the main window holds them: history, mixer, scene table, cue table.
        auto history = std::make_unique<UndoWidget>();
        auto mixer = std::make_unique<Mixer>();
        mixer->setAudioPatchWindows(&m_patches);
        auto master = std::make_unique<TableMaster>();
        auto table = std::make_unique<TableauCue>();
        master->setObjectName(QStringLiteral("masterTable"));
        table->setObjectName(QStringLiteral("tableCue"));
        table->setMixer(mixer.get()); // also brings the mixer's isPlayed back to the cells
        table->setTableMaster(master.get());
        connect(table.get(), &TableauCue::needPlay, mixer.get(), &Mixer::play);
        connect(table.get(), &TableauCue::needStop, mixer.get(), &Mixer::stop);
        CueGridState::setActiveRow(0);
        CueGridState::setPresetRow(0);

        for (int c = 0; c < kColumns; ++c)
            table->addTrackCmd(Utility::Audio);
        for (int r = 0; r < kRows; ++r)
            table->addSceneCmd(table->rowCount(), -1);
        QCOMPARE(Mixer::trackCount(), kColumns);
        for (int c = 0; c < kColumns; ++c) {
            QVERIFY(qobject_cast<AudioTrack *>(Mixer::trackAt(c).data()));
            QVERIFY(playerOf(c));
            QCOMPARE(playerOf(c)->currentPatch(), m_patches.patches.first());
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const QJsonObject cell{{QStringLiteral("filepath"), m_files[r][c]},
                                       {QStringLiteral("row"), r},
                                       {QStringLiteral("column"), c}};
                table->createClipAction(r, c, Utility::Audio, cell);
                QVERIFY(table->clipAt(r, c));
            }
        }
        // Each clip of row 0 leaves with its own fade-out time.
        table->clipAt(0, 0)->setOuttime(100);
        table->clipAt(0, 1)->setOuttime(600);
        auto clip = [&](int r, int c) { return table->clipAt(r, c).data(); };

        settle();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                QVERIFY(silent(r, c));

        // GO 1: row 0 on both tracks.
        table->go();
        QCOMPARE(CueGridState::activeRow(), 0);
        QCOMPARE(table->presetRow(), 1);
        for (int c = 0; c < kColumns; ++c) {
            QVERIFY(clip(0, c)->isplaying());
            QVERIFY(playerOf(c)->isChannelPlaying(playerOf(c)->newChannel()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(sounding(0, 0) && sounding(0, 1), 2000);
        QVERIFY(trackLevel(0) > 0.1 && trackLevel(1) > 0.1);
        // The window that holds the onset of row 0 spreads a little of its
        // tones over the whole spectrum: the rows opened ahead of their GO
        // are judged on the windows after it, several in a row.
        for (int w = 0; w < 4; ++w) {
            settle();
            for (int r = 1; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    QVERIFY2(silent(r, c), qPrintable(QStringLiteral("row %1 column %2 at %3 before its GO")
                                                          .arg(r)
                                                          .arg(c)
                                                          .arg(m_meter.level(r, c))));
        }

        // GO 2: row 1 starts, row 0 fades out, each clip with its own time.
        const float before = m_meter.level(0, 1);
        table->go();
        QCOMPARE(CueGridState::activeRow(), 1);
        for (int c = 0; c < kColumns; ++c) {
            QVERIFY(clip(1, c)->isplaying());
            QVERIFY(!clip(0, c)->isplaying());
        }
        QTRY_VERIFY_WITH_TIMEOUT(sounding(1, 0) && sounding(1, 1), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(silent(0, 0), 2000);
        // The 600 ms fade of column 1 is still under way when the 100 ms one is over.
        QVERIFY2(m_meter.level(0, 1) > 0.1 * before,
                 qPrintable(QStringLiteral("column 1 at %1 of %2").arg(m_meter.level(0, 1)).arg(before)));
        QTRY_VERIFY_WITH_TIMEOUT(silent(0, 1), 2000);
        // Row 1 ends on its own: the cells stop showing, the tones go.
        QTRY_VERIFY_WITH_TIMEOUT(!clip(1, 0)->isplaying() && !clip(1, 1)->isplaying(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(silent(1, 0) && silent(1, 1), 2000);
        for (int c = 0; c < kColumns; ++c)
            QTRY_VERIFY_WITH_TIMEOUT(!playerOf(c)->isChannelPlaying(0) && !playerOf(c)->isChannelPlaying(1), 2000);

        // GO 3: row 2; its short clip ends first and only its cell goes out.
        table->go();
        QCOMPARE(CueGridState::activeRow(), 2);
        QCOMPARE(table->presetRow(), 0); // past the last scene, back to the top
        QTRY_VERIFY_WITH_TIMEOUT(sounding(2, 0) && sounding(2, 1), 2000);
        QVERIFY(clip(2, 0)->isplaying() && clip(2, 1)->isplaying());
        QTRY_VERIFY_WITH_TIMEOUT(!clip(2, 0)->isplaying(), 3000);
        QVERIFY(clip(2, 1)->isplaying());
        QTRY_VERIFY_WITH_TIMEOUT(silent(2, 0), 2000);
        QVERIFY(sounding(2, 1));
        QVERIFY(playerOf(1)->isChannelPlaying(playerOf(1)->newChannel()));
        QTRY_VERIFY_WITH_TIMEOUT(!clip(2, 1)->isplaying(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(silent(2, 1), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(trackLevel(0) < 0.01 && trackLevel(1) < 0.01, 2000);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                QVERIFY(!clip(r, c)->isplaying());

        table.reset();
        master.reset();
        while (Mixer::trackCount() > 0)
            mixer->deleteTrack(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mixer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ORV_TEST_MAIN(TestCueShow)
#include "tst_cueshow.moc"
