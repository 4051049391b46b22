// The GO path of an audio cue, through the real cue table, mixer, track and
// player on the null output device: what a GO does on the GUI thread (no
// settings read, no file opened) and what reaches the output first (the
// clip's own start, never a later part of it), also beside busy threads.

#include "Spinners.h"
#include "TestPatchList.h"
#include "app/WidgetCreators.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "core/Factory.h"
#include "core/UndoWidget.h"
#include "core/Utility.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"

#include <sndfile.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Counting settings objects, settings reads and file opens made by the GUI
// thread while a GO runs: the calls are taken over here and handed on.

namespace {

// True only while go() runs inside goOpensNothingAndPlaysTheStart, so opens made while a show is
// built are not counted. The flag and the counters are atomic because the replaced functions below
// are entered from other threads too.
std::atomic<bool> g_counting{false};
std::atomic<int> g_settingsMade{0};
std::atomic<int> g_settingsRead{0};
std::atomic<int> g_filesOpened{0};
// Null until initTestCase stores the id of the thread that runs the tests.
Qt::HANDLE g_guiThread = nullptr;

// Both conditions matter: audio threads may open files while the window is open, and only what the
// GUI thread does is charged to the GO.
bool counting()
{
    return g_counting.load() && QThread::currentThreadId() == g_guiThread;
}

void *realQt(const char *name)
{
    // RTLD_NEXT skips this program's own definition, which would otherwise call itself without
    // end. Qt's symbols carry a version tag, so that lookup comes first, and the plain one serves
    // builds without the tag.
    void *f = dlvsym(RTLD_NEXT, name, "Qt_6");
    return f ? f : dlsym(RTLD_NEXT, name);
}

// F is the full function pointer type. Nothing checks it against the symbol, so it must match the
// real signature exactly.
template<typename F>
F realC(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// A constructor cannot be wrapped by ordinary C++ code, so it is defined here under its mangled
// name. `self` is the raw storage that the real constructor then fills, so nothing may touch it
// before that call.
void _ZN9QSettingsC1EP7QObject(void *self, QObject *parent)
{
    if (counting())
        ++g_settingsMade;
    static auto real = reinterpret_cast<void (*)(void *, QObject *)>(realQt("_ZN9QSettingsC1EP7QObject"));
    real(self, parent);
}

// The scope enum is taken as a plain int, which is passed the same way. This overload is a symbol
// of its own and needs its own replacement.
void _ZN9QSettingsC1ENS_5ScopeEP7QObject(void *self, int scope, QObject *parent)
{
    if (counting())
        ++g_settingsMade;
    static auto real =
        reinterpret_cast<void (*)(void *, int, QObject *)>(realQt("_ZN9QSettingsC1ENS_5ScopeEP7QObject"));
    real(self, scope, parent);
}

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    // Counted before the call is handed on, so an open that fails counts as well.
    if (counting())
        ++g_filesOpened;
    // The static keeps the looked-up address, so the search runs on the first call only. Its
    // initialisation is thread-safe, which matters because several threads may open files at once.
    static auto real = realC<int (*)(const char *, int, ...)>("open");
    // The mode is passed on even when it is 0; the real function looks at it only for flags that
    // create a file.
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (counting())
        ++g_filesOpened;
    static auto real = realC<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (counting())
        ++g_filesOpened;
    static auto real = realC<int (*)(int, const char *, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (counting())
        ++g_filesOpened;
    static auto real = realC<int (*)(int, const char *, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}

FILE *fopen(const char *path, const char *mode)
{
    if (counting())
        ++g_filesOpened;
    static auto real = realC<FILE *(*)(const char *, const char *)>("fopen");
    return real(path, mode);
}

FILE *fopen64(const char *path, const char *mode)
{
    if (counting())
        ++g_filesOpened;
    static auto real = realC<FILE *(*)(const char *, const char *)>("fopen64");
    return real(path, mode);
}

} // extern "C"

// Written as a real member function, unlike the constructors, so that the compiler handles the
// QVariant returned by value. The call onward names the object as an explicit first parameter,
// where a member function expects `this`.
QVariant QSettings::value(QAnyStringView key, const QVariant &defaultValue) const
{
    if (counting())
        ++g_settingsRead;
    static auto real = reinterpret_cast<QVariant (*)(const QSettings *, QAnyStringView, const QVariant &)>(
        realQt("_ZNK9QSettings5valueE14QAnyStringViewRK8QVariant"));
    return real(this, key, defaultValue);
}

// The overload without a default is a separate symbol, so replacing the other one alone would miss
// these reads.
QVariant QSettings::value(QAnyStringView key) const
{
    if (counting())
        ++g_settingsRead;
    static auto real =
        reinterpret_cast<QVariant (*)(const QSettings *, QAnyStringView)>(realQt("_ZNK9QSettings5valueE14QAnyStringView"));
    return real(this, key);
}

namespace {

// Also used as the clip's length in frames, which makes it last exactly one second.
constexpr int kRate = 48000;
// The clip: its first 64 frames hold +0.25, the rest -0.5. Whatever the
// gains and the fade-in law, a first sound that is negative comes from past
// the clip's start: the start was lost.
constexpr int kStartFrames = 64;
// Also the loudest first sample that checkStartHeard accepts, apart from a small tolerance.
constexpr float kStartValue = 0.25f;

// Writes the clip as 32-bit float, so the two levels are stored without rounding. Returns false
// when the file cannot be created or not all frames were written.
bool writeClip(const QString &path)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const int frames = kRate; // 1 s
    std::vector<float> data(size_t(frames) * 2);
    // Both channels get the same value. Frame 63 fills indexes 126 and 127 with 0.25, and frame 64
    // is the first to hold -0.5.
    for (int f = 0; f < frames; ++f)
        data[size_t(2 * f)] = data[size_t(2 * f + 1)] = f < kStartFrames ? kStartValue : -0.5f;
    // The writef call counts frames, not single samples, hence the comparison with `frames` and
    // not with data.size().
    const bool ok = sf_writef_float(sf, data.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

// DSP on the device mixer: the first block with sound after it was armed.
struct Probe
{
    int chans = 8;
    // Set by the test and cleared by the callback, so one arming records at most one block.
    std::atomic<bool> armed{false};
    // Tells the test that firstValue belongs to the current arming.
    std::atomic<bool> hit{false};
    // Number of silent blocks in a row; any block with sound sets it back to 0.
    std::atomic<int> silentBlocks{0};
    std::atomic<float> firstValue{0.0f};

    // `length` is in bytes and the samples are interleaved floats, so 3840 bytes are 960 samples
    // over all channels. The scan stops at the first sample that is not exactly zero, whichever
    // channel it is in.
    static void CALLBACK dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<Probe *>(user);
        const auto *data = static_cast<const float *>(buffer);
        const int samples = int(length / sizeof(float));
        int first = -1;
        for (int i = 0; i < samples && first < 0; ++i) {
            if (data[i] != 0.0f)
                first = i;
        }
        if (first < 0) {
            self->silentBlocks.fetch_add(1);
            return;
        }
        self->silentBlocks.store(0);
        // exchange() tests and clears in one step. The value is stored before `hit`, so a test
        // that sees `hit` also sees the matching value.
        if (self->armed.exchange(false)) {
            self->firstValue.store(data[first]);
            self->hit.store(true);
        }
    }
};

} // namespace

class TestGoPath : public QObject
{
    Q_OBJECT

    std::unique_ptr<BassEngine> m_engine;
    TestPatchList m_patches;
    DWORD m_deviceMixer = 0;
    HDSP m_dsp = 0;
    // The device mixer's callback holds a raw pointer to this, so the callback must be removed
    // before the probe goes away.
    Probe m_probe;
    QTemporaryDir m_dir;
    QString m_file;

    // One show: an audio track whose rows all hold the clip.
    struct Show
    {
        std::unique_ptr<UndoWidget> history = std::make_unique<UndoWidget>();
        std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
        std::unique_ptr<TableMaster> master = std::make_unique<TableMaster>();
        std::unique_ptr<TableauCue> table = std::make_unique<TableauCue>();
        // The table was given plain pointers to the mixer and the scene table, so it goes first.
        // The tracks are deleted while their mixer still exists.
        ~Show()
        {
            mixer->stopAll();
            table.reset();
            master.reset();
            while (Mixer::trackCount() > 0)
                mixer->deleteTrack(0);
            // Objects handed to deleteLater() would otherwise wait for the event loop; this
            // destroys them now, before the mixer goes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mixer.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };

    // Builds a show in which every row plays the clip from column 0. The signals are connected by
    // hand, since they are what carries a play or stop from the table to the mixer.
    std::unique_ptr<Show> openShow(int rows, double fadeInMs)
    {
        auto show = std::make_unique<Show>();
        show->mixer->setAudioPatchWindows(&m_patches);
        show->table->setMixer(show->mixer.get());
        show->table->setTableMaster(show->master.get());
        connect(show->table.get(), &TableauCue::needPlay, show->mixer.get(), &Mixer::play);
        connect(show->table.get(), &TableauCue::needStop, show->mixer.get(), &Mixer::stop);
        show->table->addTrackCmd(Utility::Audio);
        for (int row = 0; row < rows; ++row) {
            show->table->addSceneCmd(row, -1);
            show->table->createClipAction(row, 0, Utility::Audio,
                                          QJsonObject{{QStringLiteral("filepath"), m_file},
                                                      {QStringLiteral("row"), row},
                                                      {QStringLiteral("column"), 0},
                                                      {QStringLiteral("timein"), fadeInMs},
                                                      {QStringLiteral("timeout"), 0.0}});
        }
        // The preset row is static state that outlives a show, so it is put back to the first row
        // here.
        CueGridState::setPresetRow(0);
        return show;
    }

    // Waits up to 3 s for four silent blocks in a row. It returns at once when the output has
    // already been quiet that long.
    bool waitForSilence()
    {
        QElapsedTimer timer;
        timer.start();
        while (m_probe.silentBlocks.load() < 4) {
            if (timer.elapsed() > 3000)
                return false;
            // Events are handled while waiting, so work queued on this thread can go on.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(500);
        }
        return true;
    }

    // A GO on the preset row; false when nothing was heard.
    bool goAndListen(TableauCue *table)
    {
        // `hit` is cleared before arming: the other way round, a block landing between the two
        // lines would have its hit erased. Both come before go(), so the very first block with
        // sound is caught.
        m_probe.hit.store(false);
        m_probe.armed.store(true);
        table->go();
        QElapsedTimer timer;
        timer.start();
        while (!m_probe.hit.load()) {
            if (timer.elapsed() > 3000) {
                // Disarmed so that a sound arriving after the timeout is not recorded.
                m_probe.armed.store(false);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        return true;
    }

    void checkStartHeard(const char *what)
    {
        const float first = m_probe.firstValue.load();
        // Gain and fade-in scale the level but keep its sign: 0.25 at gain 0.4 gives 0.1 and
        // passes, -0.5 gives -0.2 and fails. The negated form makes a NaN fail too.
        if (!(first > 0.0f && first <= kStartValue + 1e-4f))
            QFAIL(qPrintable(QStringLiteral("%1: the first sound is not the clip's start (first sample %2)")
                                 .arg(QLatin1String(what))
                                 .arg(double(first))));
    }

private slots:
    void initTestCase()
    {
        // Must be set before any counting, since counting() compares against it.
        g_guiThread = QThread::currentThreadId();
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("start.wav"));
        QVERIFY(writeClip(m_file));
        Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
        registerWidgetCreators();
        Mixer::setWarningHook([](const QString &, const QString &) {});
        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
        // 0 stands for not found, which the check after the loop turns into a failure.
        int nullDevice = 0;
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                nullDevice = d.device;
        }
        QVERIFY(nullDevice > 0);
        m_deviceMixer = m_engine->deviceMixer(nullDevice);
        QVERIFY(m_deviceMixer);
        auto *patch = new AudioPatch(&m_patches);
        patch->name = QStringLiteral("Null");
        patch->engine = m_engine.get();
        patch->deviceIndex = nullDevice;
        m_patches.patches << patch;
        m_probe.chans = m_engine->deviceChannelCount(nullDevice);
        // Attached to the device mixer and not to a track, so the probe sees the mixed output.
        m_dsp = BASS_ChannelSetDSP(m_deviceMixer, &Probe::dsp, &m_probe, 0);
        QVERIFY(m_dsp);
    }

    void cleanupTestCase()
    {
        // The callback goes first, while the mixer it hangs on still exists. The patches hold a
        // plain pointer to the engine, so they are deleted before it.
        BASS_ChannelRemoveDSP(m_deviceMixer, m_dsp);
        qDeleteAll(m_patches.patches);
        m_patches.patches.clear();
        m_engine.reset();
    }

    // The first GO after a show opened, and the ones after it: the GUI
    // thread makes no settings object, reads no setting and opens no file,
    // and the output begins with the clip's first samples.
    void goOpensNothingAndPlaysTheStart()
    {
        auto show = openShow(3, 0.0);
        // The operator's first GO comes some time after the show opened.
        QTest::qWait(400);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(waitForSilence());
            // Each GO must have moved the preset on by one row, so the passes see 0, 1 and 2.
            QCOMPARE(CueGridState::presetRowIndex(), row);
            g_settingsMade = 0;
            g_settingsRead = 0;
            g_filesOpened = 0;
            m_probe.hit.store(false);
            m_probe.armed.store(true);
            g_counting = true;
            // Only what go() does before it returns is counted; work it leaves to the event loop
            // runs after the window has closed.
            show->table->go();
            g_counting = false;
            QCOMPARE(g_settingsMade.load(), 0);
            QCOMPARE(g_settingsRead.load(), 0);
            QCOMPARE(g_filesOpened.load(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(m_probe.hit.load(), 3000);
            checkStartHeard(row == 0 ? "first GO" : "later GO");
            // QFAIL inside checkStartHeard leaves only that helper, so the failure has to be asked
            // for here to end the test.
            if (QTest::currentTestFailed())
                return;
            show->mixer->stopAll();
            QTest::qWait(300);
        }
    }

    // Many GOs, from silence, with and without a fade-in, with four threads
    // spinning beside the program: the first sound is always the start.
    void startIsNeverLost_data()
    {
        QTest::addColumn<double>("fadeInMs");
        QTest::addColumn<int>("spinners");
        QTest::newRow("no fade") << 0.0 << 0;
        QTest::newRow("no fade, four busy threads") << 0.0 << 4;
        QTest::newRow("50 ms fade-in") << 50.0 << 0;
        QTest::newRow("50 ms fade-in, four busy threads") << 50.0 << 4;
        QTest::newRow("1 s fade-in, four busy threads") << 1000.0 << 4;
    }
    void startIsNeverLost()
    {
        QFETCH(double, fadeInMs);
        QFETCH(int, spinners);
        auto show = openShow(1, fadeInMs);
        // Declared after the show and therefore destroyed before it.
        Spinners busy(spinners);
        // The pass number also sets the delay before the GO: passes 0 to 5 wait 0 to 5 ms, and
        // pass 6 starts again at 0.
        for (int i = 0; i < 40; ++i) {
            show->mixer->stopAll();
            QVERIFY(waitForSilence());
            // The show has a single row and a GO moves the preset on, so every pass puts it back.
            CueGridState::setPresetRow(0);
            show->table->refreshPresetHighlight();
            // A GO at any point of the output's block clock.
            QThread::usleep(unsigned(1000 * (i % 6)));
            QVERIFY2(goAndListen(show->table.get()), "a GO was never heard");
            checkStartHeard(qPrintable(QStringLiteral("GO %1").arg(i)));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestGoPath)
#include "tst_gopath.moc"
