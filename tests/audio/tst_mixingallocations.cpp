/*
 * Proves that the mixing threads do not allocate memory while clips play. The program's allocation
 * functions are replaced by versions that call noteAllocation, which counts a call only while
 * g_armed is set and the calling thread is mixing. runShow builds twelve strips on one device,
 * warms the mixing threads up, arms the counter, plays the show, disarms it and expects zero. The
 * two tests run that same show on the null output and on a private JACK server.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "JackTestServer.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/engine/AudioLibrary.h"
#include "audio/engine/ThreadContext.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Every allocation made on a mixing thread while armed is counted: operator
// new and the C allocator both (the C++ runtime, Qt and the libraries all
// reach malloc).
namespace {
// Set only during the show, so building the strips and the warm-up do not count. Both atomics are
// constant-initialized, since malloc runs, and reads this one, before main.
std::atomic<bool> g_armed{false};
std::atomic<int> g_mixingAllocations{0};

// Runs inside malloc, so it must not allocate, or it would call itself without end. The armed test
// comes first, so isMixing is not asked outside the show. Relaxed order is enough for a plain
// count that guards no other data.
inline void noteAllocation()
{
    if (g_armed.load(std::memory_order_relaxed) && AudioEngine::ThreadContext::isMixing())
        g_mixingAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer owns the allocator: count through its allocation hook.
extern "C" void __sanitizer_malloc_hook(const volatile void *, size_t)
{
    // The replacements below are left out of such a build. AddressSanitizer calls this hook for
    // operator new as well as for malloc, so the same allocations are seen.
    noteAllocation();
}
#else
extern "C" {
// The entry points of glibc itself. The replacements have to use these, as calling malloc by its
// usual name would lead back into them.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

// A definition in the executable comes before the one in the C library when shared libraries are
// linked, so calls from Qt and others arrive here too. free needs no replacement, because the
// memory still comes from the glibc heap.
void *malloc(size_t n)
{
    noteAllocation();
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    noteAllocation();
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    // Counts every call, even one that shrinks a block or leaves it in place.
    noteAllocation();
    return __libc_realloc(p, n);
}
}

void *operator new(size_t n)
{
    // Goes to __libc_malloc and not to malloc, so that one new is counted once and not twice.
    noteAllocation();
    // new must return a valid pointer even for zero bytes, while malloc(0) may return null, which
    // would be taken for lack of memory here.
    if (void *p = __libc_malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](size_t n)
{
    // Counted by the call it passes on to, so it has no noteAllocation of its own.
    return operator new(n);
}
// The delete forms match the news above by giving the block back to the same heap. Releases are
// not counted.
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, size_t) noexcept
{
    std::free(p);
}
#endif

using namespace AudioTestFiles;

// Plays, loops, slides, pauses and ends a dozen clips on real output devices
// (the null output and a private JACK server) and counts what their mixing
// threads allocate.
class TestMixingAllocations : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    JackTestServer m_jack;
    // A server that does not start leaves this false, and the JACK test is then skipped instead of
    // failing.
    bool m_jackUp = false;
    QString m_short, m_resampled, m_long;

    // With nbloop 0 the loop keys are left out and the clip runs to the end of its file. With
    // nbloop 3 and a loop end of 300, it plays 0 to 300 ms, repeats 100 to 300 ms three times,
    // then runs on to its out point at 450 ms: 300 + 600 + 150 = 1050 ms.
    QVariantHash clip(const QString &file, int row, double timeoutMs, int nbloop, double loopEndMs)
    {
        QVariantHash h{{QStringLiteral("filepath"), file}, {QStringLiteral("row"), row},
                       {QStringLiteral("timeout"), timeoutMs}};
        if (nbloop > 0) {
            h.insert(QStringLiteral("isloop"), true);
            h.insert(QStringLiteral("nbloop"), nbloop);
            h.insert(QStringLiteral("startLoopPointMs"), 100);
            h.insert(QStringLiteral("endLoopPointMs"), loopEndMs);
            h.insert(QStringLiteral("endPointMs"), loopEndMs + 150);
        }
        return h;
    }

    void runShow(int device)
    {
        auto engine = std::make_unique<BassEngine>();
        engine->setWarningHook([](const QString &, const QString &) {});
        engine->initAllDevices();
        QVERIFY(engine->deviceMixer(device));

        struct Strip
        {
            // The player is declared last so that it is destroyed before the track and the patch
            // it points to.
            QObject track;
            AudioPatch patch;
            std::unique_ptr<PlayerAudio> player;
        };
        std::vector<std::unique_ptr<Strip>> strips;
        for (int i = 0; i < 12; ++i) {
            auto s = std::make_unique<Strip>();
            s->patch.engine = engine.get();
            s->patch.deviceIndex = device;
            s->patch.setNumOutputs(engine->deviceChannelCount(device));
            s->patch.setNumInputs(2);
            s->patch.resetMatrix();
            s->player = std::make_unique<PlayerAudio>(&s->track);
            s->player->trackColumn = i;
            s->player->applyPatch(&s->patch);
            s->player->rebuildMixerWithCurrentPatch();
            s->player->setPanLeft(-1.0f);
            s->player->setPanRight(1.0f);
            strips.push_back(std::move(s));
        }
        const QString files[3] = {m_short, m_resampled, m_long};

        // Warm-up: each mixing thread's first blocks set up its own state.
        QVERIFY(strips[0]->player->play(clip(m_short, 0, 0, 0, 0), true));
        QTest::qWait(300);
        strips[0]->player->stopAll(0);
        QTest::qWait(100);

        // Created after the warm-up, so the spies hold only reports from the show.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (auto &s : strips)
            spies.push_back(std::make_unique<QSignalSpy>(s->player.get(), &Player::isPlayed));
        // Reset before arming, so that nothing counted during the show is wiped out.
        g_mixingAllocations.store(0);
        g_armed.store(true);
        for (int i = 0; i < 12; ++i) {
            // Every third clip loops three times and ends at its out point;
            // the others play to their end or fade out.
            const int nbloop = i % 3 == 0 ? 3 : 0;
            // Starting happens while armed on purpose. What play allocates on this thread is
            // ignored, but a mixing thread that takes in the new source must not allocate. Strips
            // 0, 3, 6 and 9 get the short file with loops, and odd strips a 200 ms timeout.
            QVERIFY(strips[size_t(i)]->player->play(clip(files[i % 3], i, i % 2 ? 200 : 0, nbloop, 300), true));
            QTest::qWait(40);
        }
        strips[1]->player->pause(true);
        QTest::qWait(150);
        strips[1]->player->pause(false);
        strips[2]->player->stop(0.2);    // a slide to silence, then removal
        strips[4]->player->stopAll(150); // a fade of every channel
        strips[5]->player->setLevelSansFade(0.3);
        // Long enough for the last looping clip: strip 9 starts at about 360 ms and needs 1050 ms,
        // so it ends near 1410 ms, while the show lasts about 480 + 150 + 1500 = 2130 ms. The wait
        // also runs the event loop, which delivers the queued reports.
        QTest::qWait(1500);
        g_armed.store(false);

        QCOMPARE(g_mixingAllocations.load(), 0);
        // The clips that ended by themselves were reported, through the
        // hand-over to the GUI thread.
        for (int i : {0, 3, 6, 9}) {
            // These are the looping strips, which nobody stops, so a last report of false shows
            // that the clip reached its own end.
            const auto &spy = *spies[size_t(i)];
            QVERIFY2(!spy.isEmpty() && spy.last().at(2).toBool() == false,
                     qPrintable(QStringLiteral("strip %1 not reported ended").arg(i)));
        }
        strips.clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        auto tone = [](int rate, double freq) {
            // The inner lambda copies rate and freq, because it is used after the outer call has
            // returned.
            return [rate, freq](int f, int) { return 0.3 * std::sin(2 * M_PI * freq * f / rate); };
        };
        m_short = m_dir.filePath(QStringLiteral("short.wav"));
        m_resampled = m_dir.filePath(QStringLiteral("cd.wav"));
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        // Half a second each for the first two files. The second is at 44100 Hz, so mixing it at
        // 48000 Hz needs rate conversion. The 35 s file cannot end within the show.
        QVERIFY(writeShorts(m_short, wav, 48000, 2, makeShorts(48000 / 2, 2, tone(48000, 440))));
        QVERIFY(writeShorts(m_resampled, wav, 44100, 2, makeShorts(44100 / 2, 2, tone(44100, 330))));
        QVERIFY(writeShorts(m_long, wav, 48000, 2, makeShorts(48000 * 35, 2, tone(48000, 550))));

        QByteArray log;
        m_jackUp = m_jack.start(QStringLiteral("orvalloc"), &log) == JackTestServer::Started;
    }

    void cleanupTestCase()
    {
        m_jack.stop();
    }

    void nullOutputMixesWithoutAllocating()
    {
        BASS_DEVICEINFO info;
        int null = 0;
        // Device numbers are walked from 1 until the query fails, so the last number found
        // remains, which is the null output.
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
            null = int(d);
        runShow(null);
    }

    void jackOutputMixesWithoutAllocating()
    {
        if (!m_jackUp)
            QSKIP("no private JACK server");
        BASS_DEVICEINFO info;
        // Zero stands for not found, as the search starts at 1, and the check after the loop fails
        // on it.
        int jack = 0;
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d) {
            if (QString::fromUtf8(info.name) == QLatin1String("system"))
                jack = int(d);
        }
        QVERIFY(jack);
        runShow(jack);
    }
};

ORV_TEST_MAIN(TestMixingAllocations)
#include "tst_mixingallocations.moc"
