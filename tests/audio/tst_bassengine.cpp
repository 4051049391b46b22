/*
 * Exercises BassEngine against the real BASS library, using the null output as a device whose loss
 * can be staged by stopping its mixer. Each Rig builds an engine, stops its health timer and
 * records warning boxes as text, so a test decides when a check runs and what happens while a box
 * is open. Audio settings live both in QSettings, redirected to a temporary directory and cleared
 * before each test, and in static BassEngine fields, which survive from one test to the next.
 * Building an engine picks up the stored driver type, so tests that need other static values set
 * them after the Rig. Signal spies and BASS handles then show what the engine did.
 */
#include "OrvTest.h"

#include "audio/BassEngine.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Both texts are compared whole with what the engine passes to its warning hook, line break
// included, so a change of wording there must be made here too.
const QString kLostText = QStringLiteral("Vous avez perdu une sortie audio.\n"
                                         "Vérifiez vos périphériques audio et la configuration.");
const QString kNoneText = QStringLiteral("Plus aucune sortie audio valide n'est active.\n"
                                         "Vérifiez vos périphériques audio et la configuration.");

// Removing a group name from QSettings removes every key below it.
void clearAudioSettings()
{
    QSettings s;
    s.remove(QStringLiteral("Audio"));
}

// QSettings objects on the same file share their data within a process, so the engine sees this
// value without a sync.
void writeAudioSetting(const QString &key, const QVariant &value)
{
    QSettings s;
    s.setValue(QStringLiteral("Audio/") + key, value);
}

// Gives an invalid QVariant when the key is absent, which is how tests tell "never written" from a
// stored 0.
QVariant readAudioSetting(const QString &key)
{
    QSettings s;
    return s.value(QStringLiteral("Audio/") + key);
}

// An engine whose warnings are recorded instead of shown.
struct Rig
{
    std::unique_ptr<BassEngine> engine;
    // Box texts in the order the boxes opened.
    QStringList boxes;
    // Depth of hook calls now running: 1 while a box is open, 2 if a second one opened inside it.
    int open = 0;
    // Highest depth reached; 1 at the end of a test proves that no two boxes overlapped.
    int mostOpen = 0;
    // Runs inside the hook and stands for the time a box stays on screen. It may spin an event
    // loop or run further checks, which then nest inside the check that opened the box.
    std::function<void()> whileOpen;

    Rig()
    {
        engine = std::make_unique<BassEngine>();
        // Checks run when the test asks for them.
        timer()->stop();
        // The hook captures this Rig's address, so a Rig must stay where it was built;
        // engineDestroyedWhileBoxOpen keeps its own on the heap.
        engine->setWarningHook([this](const QString &title, const QString &text) {
            // A failed QCOMPARE returns from the lambda only: the test is marked failed but runs
            // on, with this box missing from the list.
            QCOMPARE(title, QStringLiteral("Problème audio Orvalis"));
            // The text and the depth are recorded before whileOpen runs, so nested checks and the
            // test itself already see this box as open.
            boxes << text;
            ++open;
            mostOpen = std::max(mostOpen, open);
            if (whileOpen)
                whileOpen();
            --open;
        });
    }
    // Relies on the timer being a QTimer child of the engine. With several such children,
    // findChild would return just one of them.
    QTimer *timer() const { return engine->findChild<QTimer *>(); }
    // Called by name through the meta-object system, so the slot need not be public, but renaming
    // it does not break the build: change the string too. The direct connection runs the whole
    // check before returning, so its signals and boxes can be tested on the next line.
    void check() { QMetaObject::invokeMethod(engine.get(), "checkAudioHealth", Qt::DirectConnection); }
    // Searched by name because the index depends on how many outputs the machine has.
    int nullDevice() const
    {
        for (const BassEngine::OutputDevice &d : engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                return d.device;
        }
        // Not found; tests accept only an index above 0.
        return 0;
    }
};

} // namespace

class TestBassEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    // Settings of this test alone, whatever else runs at the same time.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        // setPath affects only QSettings objects created afterwards, so it must come before any
        // other settings access.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Guards the user's own configuration: init() deletes the whole Audio group, and Qt Test
        // runs no test function if initTestCase() fails.
        QVERIFY(QSettings().fileName().startsWith(m_settings.path()));
    }
    // Runs before every data row as well as every plain test. It clears the stored values only;
    // the static fields keep what the previous test left.
    void init() { clearAudioSettings(); }

    // Each row stores at most one key but lists the full expected state, so it also proves that
    // the other settings fall back to their defaults instead of keeping values from the row
    // before.
    void readingRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("driver");
        QTest::addColumn<int>("bufferMs");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("law");
        QTest::newRow("nothing stored") << QString() << QVariant() << 0 << 200 << 2 << 48000 << 1;
        QTest::newRow("driver asio") << "DriverType" << QVariant(2) << 2 << 200 << 2 << 48000 << 1;
        // Loading does not limit the driver type. An unknown value is turned into 0 only when an
        // engine is built, see constructionUsesStoredDriver.
        QTest::newRow("driver taken as read") << "DriverType" << QVariant(-4) << -4 << 200 << 2 << 48000 << 1;
        QTest::newRow("driver not a number") << "DriverType" << QVariant("wasapi") << 0 << 200 << 2 << 48000 << 1;
        // The length is held within 20 to 2000 ms, then the multiplier is the length divided by
        // 100, rounded, and at least 1. Here 5 becomes 20, and 0.2 would round to 0, so the
        // multiplier is 1.
        QTest::newRow("buffer 5 -> 20") << "BufferSizeMs" << QVariant(5) << 0 << 20 << 1 << 48000 << 1;
        QTest::newRow("buffer 2500 -> 2000") << "BufferSizeMs" << QVariant(2500) << 0 << 2000 << 20 << 48000 << 1;
        // 2.5 rounds up to 3, while the length itself stays at 250 and is not moved to a multiple
        // of 100.
        QTest::newRow("buffer 250 rounds up") << "BufferSizeMs" << QVariant(250) << 0 << 250 << 3 << 48000 << 1;
        QTest::newRow("buffer 340") << "BufferSizeMs" << QVariant(340) << 0 << 340 << 3 << 48000 << 1;
        QTest::newRow("rate 44100") << "SampleRate" << QVariant(44100) << 0 << 200 << 2 << 44100 << 1;
        QTest::newRow("rate 96000") << "SampleRate" << QVariant(96000) << 0 << 200 << 2 << 96000 << 1;
        QTest::newRow("rate 192000") << "SampleRate" << QVariant(192000) << 0 << 200 << 2 << 192000 << 1;
        // A rate that is not supported is replaced by the default, not by the nearest supported
        // one.
        QTest::newRow("rate 22050 -> 48000") << "SampleRate" << QVariant(22050) << 0 << 200 << 2 << 48000 << 1;
        QTest::newRow("rate garbage -> 48000") << "SampleRate" << QVariant("fast") << 0 << 200 << 2 << 48000 << 1;
        QTest::newRow("law 0") << "PanLaw" << QVariant(0) << 0 << 200 << 2 << 48000 << 0;
        // Only 0 selects the linear law here; negative or larger values give 1, constant power.
        QTest::newRow("law -3 -> 1") << "PanLaw" << QVariant(-3) << 0 << 200 << 2 << 48000 << 1;
        QTest::newRow("law 7 -> 1") << "PanLaw" << QVariant(7) << 0 << 200 << 2 << 48000 << 1;
    }
    void readingRules()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        if (!key.isEmpty())
            writeAudioSetting(key, stored);
        BassEngine::loadSettings();
        // QTEST compares with the column of that name in the current row.
        QTEST(BassEngine::driverType, "driver");
        QTEST(BassEngine::bufferSizeMs, "bufferMs");
        QTEST(BassEngine::bufferMultiplier, "multiplier");
        QTEST(BassEngine::sampleRate, "rate");
        QTEST(BassEngine::panLaw, "law");
        // The stored rate goes through the same rule: for a stored 22050 this gives 48000, not the
        // raw value.
        QTEST(BassEngine::storedSampleRate(), "rate");
    }

    void saveWritesFourKeysWithoutMultiplier()
    {
        BassEngine::driverType = 1;
        BassEngine::sampleRate = 96000;
        BassEngine::bufferSizeMs = 340;
        // Set so that it would show up as a fifth key if it were saved. Loading derives it from
        // the length instead: 340 ms gives 3.
        BassEngine::bufferMultiplier = 3;
        BassEngine::panLaw = 0;
        BassEngine::saveSettings();
        QSettings s;
        s.beginGroup(QStringLiteral("Audio"));
        // init() emptied the group, so these keys can only come from this save.
        QCOMPARE(s.childKeys().size(), 4);
        QCOMPARE(s.value(QStringLiteral("DriverType")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("SampleRate")).toInt(), 96000);
        QCOMPARE(s.value(QStringLiteral("BufferSizeMs")).toInt(), 340);
        QCOMPARE(s.value(QStringLiteral("PanLaw")).toInt(), 0);
    }

    // Slots are given by name and called with one int. The last two columns count deviceReset and
    // frequencyChanged: only the driver slot resets, and only the frequency slots announce a rate.
    void slotEffects_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("driver");
        QTest::addColumn<int>("bufferMs");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("law");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("rateSignals");
        // Start: driver 0, 200 ms, multiplier 2, 48000 Hz, constant power.
        QTest::newRow("driver wasapi") << QByteArray("setAudioDriverType") << 1 << 1 << 200 << 2 << 48000 << 1 << 1 << 0;
        QTest::newRow("driver asio") << QByteArray("setAudioDriverType") << 2 << 2 << 200 << 2 << 48000 << 1 << 1 << 0;
        // An unknown type becomes 0, which is also the starting type, yet one reset is expected:
        // this slot resets even without a change, unlike switchAudioDriver.
        QTest::newRow("driver 5 -> 0") << QByteArray("setAudioDriverType") << 5 << 0 << 200 << 2 << 48000 << 1 << 1 << 0;
        QTest::newRow("driver -1 -> 0") << QByteArray("setAudioDriverType") << -1 << 0 << 200 << 2 << 48000 << 1 << 1 << 0;
        // Raised to 1, and the length follows as multiplier times 100 ms.
        QTest::newRow("multiplier 0") << QByteArray("setBufferMultiplier") << 0 << 0 << 100 << 1 << 48000 << 1 << 0 << 0;
        QTest::newRow("multiplier 7") << QByteArray("setBufferMultiplier") << 7 << 0 << 700 << 7 << 48000 << 1 << 0 << 0;
        // 25 times 100 is 2500, cut to 2000 ms, but the multiplier stays 25. As only the length is
        // stored, the next load would give 20.
        QTest::newRow("multiplier 25") << QByteArray("setBufferMultiplier") << 25 << 0 << 2000 << 25 << 48000 << 1 << 0 << 0;
        QTest::newRow("buffer 5") << QByteArray("setAudioBufferSize") << 5 << 0 << 20 << 1 << 48000 << 1 << 0 << 0;
        // 4.49 rounds down to 4.
        QTest::newRow("buffer 449") << QByteArray("setAudioBufferSize") << 449 << 0 << 449 << 4 << 48000 << 1 << 0 << 0;
        QTest::newRow("buffer 9999") << QByteArray("setAudioBufferSize") << 9999 << 0 << 2000 << 20 << 48000 << 1 << 0 << 0;
        QTest::newRow("frequency index 0") << QByteArray("setFrequency") << 0 << 0 << 200 << 2 << 44100 << 1 << 0 << 1;
        QTest::newRow("frequency index 3") << QByteArray("setFrequency") << 3 << 0 << 200 << 2 << 192000 << 1 << 0 << 1;
        // An index outside the list gives 48000. The rate was already 48000, so the signal is sent
        // even when nothing changes.
        QTest::newRow("frequency index 7") << QByteArray("setFrequency") << 7 << 0 << 200 << 2 << 48000 << 1 << 0 << 1;
        QTest::newRow("frequency 96000") << QByteArray("setFrequencyValue") << 96000 << 0 << 200 << 2 << 96000 << 1 << 0 << 1;
        QTest::newRow("frequency 22050") << QByteArray("setFrequencyValue") << 22050 << 0 << 200 << 2 << 48000 << 1 << 0 << 1;
        QTest::newRow("pan law 0") << QByteArray("setPanLaw") << 0 << 0 << 200 << 2 << 48000 << 0 << 0 << 0;
        QTest::newRow("pan law -2") << QByteArray("setPanLaw") << -2 << 0 << 200 << 2 << 48000 << 1 << 0 << 0;
    }
    void slotEffects()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, argument);
        Rig rig;
        // Set after the Rig, since building the engine loads stored settings over the static
        // fields.
        BassEngine::driverType = 0;
        BassEngine::bufferSizeMs = 200;
        BassEngine::bufferMultiplier = 2;
        BassEngine::sampleRate = 48000;
        BassEngine::panLaw = 1;
        // Connected after construction, so only what the slot itself emits is counted.
        QSignalSpy resets(rig.engine.get(), &BassEngine::deviceReset);
        QSignalSpy rates(rig.engine.get(), &BassEngine::frequencyChanged);
        const QList<BassEngine::OutputDevice> before = rig.engine->outputDevices();
        // Fails if no invokable method has this name and a single int argument, which catches a
        // misspelt row.
        QVERIFY(QMetaObject::invokeMethod(rig.engine.get(), slot.constData(), Q_ARG(int, argument)));
        QTEST(BassEngine::driverType, "driver");
        QTEST(BassEngine::bufferSizeMs, "bufferMs");
        QTEST(BassEngine::bufferMultiplier, "multiplier");
        QTEST(BassEngine::sampleRate, "rate");
        QTEST(BassEngine::panLaw, "law");
        QTEST(int(resets.count()), "resets");
        QTEST(int(rates.count()), "rateSignals");
        // Stored at once; the multiplier never is; the devices stay open.
        QTEST(readAudioSetting(QStringLiteral("DriverType")).toInt(), "driver");
        QTEST(readAudioSetting(QStringLiteral("BufferSizeMs")).toInt(), "bufferMs");
        QTEST(readAudioSetting(QStringLiteral("SampleRate")).toInt(), "rate");
        QTEST(readAudioSetting(QStringLiteral("PanLaw")).toInt(), "law");
        QVERIFY(!readAudioSetting(QStringLiteral("BufferMultiplier")).isValid());
        // Compares the number of listed devices, not their handles.
        QCOMPARE(rig.engine->outputDevices().size(), before.size());
    }

    void switchDriverReinitialisesOnlyOnChange()
    {
        Rig rig;
        QCOMPARE(BassEngine::driverType, 0);
        const int null = rig.nullDevice();
        QVERIFY(null > 0);
        // The handle serves as a marker: it stays valid as long as the device is not closed.
        const DWORD mixer = rig.engine->deviceMixer(null);
        QVERIFY(mixer);
        // Building the engine may have stored a driver type; clearing it makes any write by the
        // calls below visible.
        clearAudioSettings();
        QSignalSpy resets(rig.engine.get(), &BassEngine::deviceReset);

        // Already the current type, so there is no reset, no write, and the mixer survives.
        rig.engine->switchAudioDriver(0);
        QCOMPARE(resets.count(), 0);
        QVERIFY(!readAudioSetting(QStringLiteral("DriverType")).isValid());
        QCOMPARE(rig.engine->deviceMixer(null), mixer);

        // Every driver type opens the same devices.
        rig.engine->switchAudioDriver(2);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(BassEngine::driverType, 2);
        QCOMPARE(readAudioSetting(QStringLiteral("DriverType")).toInt(), 2);
        BASS_CHANNELINFO info;
        // The old handle is dead, which proves that the device was really closed and opened again.
        QVERIFY(!BASS_ChannelGetInfo(mixer, &info));
        QCOMPARE(rig.nullDevice(), null);
        QVERIFY(rig.engine->deviceMixer(null));
    }

    void constructionUsesStoredDriver()
    {
        // Out of range, so the engine must both use 0 and write 0 back over the stored value.
        writeAudioSetting(QStringLiteral("DriverType"), -3);
        Rig rig;
        QCOMPARE(BassEngine::driverType, 0);
        QCOMPARE(readAudioSetting(QStringLiteral("DriverType")).toInt(), 0);
        QVERIFY(rig.nullDevice() > 0);
    }

    void panGains_data()
    {
        QTest::addColumn<int>("law");
        QTest::addColumn<float>("pan");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("right");
        // Constant power keeps left² + right² at 1, so each side is about 0.707 in the centre. The
        // linear law keeps left + right at 1.
        const float h = std::sqrt(0.5f);
        QTest::newRow("power left") << 1 << -1.0f << 1.0f << 0.0f;
        QTest::newRow("power centre") << 1 << 0.0f << h << h;
        QTest::newRow("power right") << 1 << 1.0f << 0.0f << 1.0f;
        QTest::newRow("power 3 clamps") << 1 << 3.0f << 0.0f << 1.0f;
        QTest::newRow("power -9 clamps") << 1 << -9.0f << 1.0f << 0.0f;
        QTest::newRow("linear left") << 0 << -1.0f << 1.0f << 0.0f;
        QTest::newRow("linear centre") << 0 << 0.0f << 0.5f << 0.5f;
        QTest::newRow("linear right") << 0 << 1.0f << 0.0f << 1.0f;
        // Right is (1 + 0.5) / 2 = 0.75 and left is the remaining 0.25.
        QTest::newRow("linear half right") << 0 << 0.5f << 0.25f << 0.75f;
        QTest::newRow("linear 3 clamps") << 0 << 3.0f << 0.0f << 1.0f;
    }
    void panGains()
    {
        QFETCH(int, law);
        QFETCH(float, pan);
        QFETCH(float, left);
        QFETCH(float, right);
        BassEngine::panLaw = law;
        // Neither value is a possible gain, so an output left unwritten fails the comparison.
        float l = -1, r = -1;
        BassEngine::panGains(pan, &l, &r);
        QVERIFY2(std::fabs(l - left) < 1e-6f, qPrintable(QString::number(l)));
        QVERIFY2(std::fabs(r - right) < 1e-6f, qPrintable(QString::number(r)));
        // The law is static, so it is put back for the tests that follow.
        BassEngine::panLaw = 1;
    }

    void listsNullDeviceAndCreatesMixersLazily()
    {
        Rig rig;
        const int null = rig.nullDevice();
        QVERIFY(null > 0);
        const QList<BassEngine::OutputDevice> devices = rig.engine->outputDevices();
        // Holds because the null output is listed after the real ones; on a machine with no other
        // output it is also the first.
        QCOMPARE(devices.last().device, null);
        QCOMPARE(devices.last().speakers, 8);
        QCOMPARE(rig.engine->outputDeviceIndexes().value(QStringLiteral("No sound (null output)")), null);
        QCOMPARE(rig.engine->deviceChannelCount(null), 8);
        QCOMPARE(firstUsableOutputDevice(rig.engine.get()), devices.first().device);
        // Without an engine the answer is device 1.
        QCOMPARE(firstUsableOutputDevice(nullptr), 1);

        // No mixer until one is asked for.
        float l = 1, r = 1;
        // Fails while there is no mixer, and still overwrites the outputs with 0, which is why
        // they start at 1.
        QVERIFY(!rig.engine->masterLevel(&l, &r));
        QCOMPARE(l, 0.0f);

        const DWORD mixer = rig.engine->deviceMixer(null);
        QVERIFY(mixer);
        // The mixer plays from the moment it is created, with no source attached. The health
        // checks depend on this, as a stopped mixer counts as a lost output.
        QCOMPARE(BASS_ChannelIsActive(mixer), DWORD(BASS_ACTIVE_PLAYING));
        BASS_CHANNELINFO info;
        QVERIFY(BASS_ChannelGetInfo(mixer, &info));
        QCOMPARE(info.chans, 8u);
        QCOMPARE(info.freq, DWORD(BassEngine::sampleRate));
        // Asking again returns the same mixer rather than a second one.
        QCOMPARE(rig.engine->deviceMixer(null), mixer);
        QVERIFY(rig.engine->masterLevel(&l, &r));
        QCOMPARE(l, 0.0f);

        // The caller's current device is left as it was.
        QVERIFY(BASS_SetDevice(0));
        QVERIFY(rig.engine->deviceMixer(null));
        QCOMPARE(BASS_GetDevice(), 0u);

        // Freed behind the engine's back: replaced by a new running mixer.
        QVERIFY(BASS_StreamFree(mixer));
        // Must be registered before the call that logs. Qt Test also fails the test if the message
        // never arrives, so this checks the warning too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Existing mixer invalid on device")));
        const DWORD again = rig.engine->deviceMixer(null);
        QVERIFY(again);
        QVERIFY(again != mixer);
        QCOMPARE(BASS_ChannelIsActive(again), DWORD(BASS_ACTIVE_PLAYING));
        QCOMPARE(rig.engine->deviceMixer(null), again);
    }

    void unknownDeviceIsRefused()
    {
        Rig rig;
        // 63 and 60 are assumed to lie beyond the devices of any test machine.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to switch to device 63 ")));
        QCOMPARE(rig.engine->deviceMixer(63), 0u);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot get device info for 60")));
        // An unknown device is taken as stereo.
        QCOMPARE(rig.engine->deviceChannelCount(60), 2);
    }

    void freeAllDevicesClosesEverything()
    {
        Rig rig;
        const int null = rig.nullDevice();
        const DWORD mixer = rig.engine->deviceMixer(null);
        QVERIFY(mixer);
        rig.engine->freeAllDevices();
        BASS_CHANNELINFO info;
        QVERIFY(!BASS_ChannelGetInfo(mixer, &info));
        // BASS_SetDevice refuses a device that is not initialised, so this shows that the output
        // is closed.
        QVERIFY(!BASS_SetDevice(DWORD(null)));
        // Listed until the next initialisation; no check runs while closed.
        QCOMPARE(rig.engine->outputDevices().last().device, null);
        // With nothing open, a check that did run would report that no output is left.
        rig.check();
        QVERIFY(rig.boxes.isEmpty());
        QVERIFY(rig.engine->initAllDevices());
        QVERIFY(BASS_SetDevice(DWORD(null)));
        QVERIFY(rig.engine->deviceMixer(null));
    }

    void noOutputIsReportedOnce()
    {
        Rig rig;
        QSignalSpy overall(rig.engine.get(), &BassEngine::audioHealthChanged);
        QSignalSpy devices(rig.engine.get(), &BassEngine::deviceHealthChanged);
        // No mixer has been asked for yet, so no output counts as active, although the null device
        // is open.
        rig.check();
        QCOMPARE(rig.boxes, QStringList{kNoneText});
        QCOMPARE(overall.count(), 1);
        QCOMPARE(overall.last().at(0).toBool(), false);
        rig.check();
        rig.check();
        QCOMPARE(rig.boxes.size(), 1);
        // audioHealthChanged is sent by each check, changed or not; only the box is held back.
        QCOMPARE(overall.count(), 3);
        // No single device was lost, so the signal for one device stays silent.
        QCOMPARE(devices.count(), 0);

        // An output comes back, then goes: one more box.
        const int null = rig.nullDevice();
        const DWORD mixer = rig.engine->deviceMixer(null);
        rig.check();
        QCOMPARE(overall.last().at(0).toBool(), true);
        QCOMPARE(rig.boxes.size(), 1);
        // Stopping the mixer is how these tests stage a lost output.
        QVERIFY(BASS_ChannelStop(mixer));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
        rig.check();
        // One check opens two boxes here, first for the lost output and then because it was the
        // last one.
        QCOMPARE(rig.boxes, (QStringList{kNoneText, kLostText, kNoneText}));
        QCOMPARE(overall.last().at(0).toBool(), false);
    }

    // A lost output is reported once and opened again by the next check,
    // here one that runs while the box is open: the box saying that no
    // output is left no longer comes.
    void lostDeviceIsReportedOnceAndOpenedAgain()
    {
        Rig rig;
        const int null = rig.nullDevice();
        const DWORD mixer = rig.engine->deviceMixer(null);
        QVERIFY(mixer);
        QSignalSpy devices(rig.engine.get(), &BassEngine::deviceHealthChanged);
        QSignalSpy overall(rig.engine.get(), &BassEngine::audioHealthChanged);
        rig.check();
        QVERIFY(rig.boxes.isEmpty());
        QCOMPARE(devices.count(), 0);
        QCOMPARE(overall.last().at(0).toBool(), true);

        // While the box is open the timer keeps firing (fast here).
        QTimer *timer = rig.timer();
        QVERIFY(timer);
        int firedWhileOpen = 0;
        rig.whileOpen = [&] {
            QCOMPARE(devices.count(), 1); // recorded before the box opened
            // The nested event loop lets the timer fire while the outer check is still waiting
            // inside the hook, as it would behind a real box.
            QSignalSpy ticks(timer, &QTimer::timeout);
            timer->start(5);
            QEventLoop loop;
            QTimer::singleShot(120, &loop, &QEventLoop::quit);
            loop.exec();
            // Later checks must again run only when the test calls them.
            timer->stop();
            firedWhileOpen = int(ticks.count());
        };
        QVERIFY(BASS_ChannelStop(mixer));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1 \\(No sound").arg(null)));
        rig.check();
        // 120 ms at 5 ms allows about 24 ticks; asking for 3 leaves room for a slow machine.
        QVERIFY(firedWhileOpen >= 3);
        QCOMPARE(rig.mostOpen, 1);
        QCOMPARE(rig.boxes, QStringList{kLostText});
        // One loss and one return, however many ticks ran meanwhile.
        QCOMPARE(devices.count(), 2);
        QCOMPARE(devices.at(0), (QVariantList{null, false}));
        QCOMPARE(devices.at(1), (QVariantList{null, true}));
        QCOMPARE(overall.last().at(0).toBool(), true);
        QVERIFY(!rig.engine->isDeviceLost(null));
        // A new mixer runs on the device opened again.
        const DWORD reopened = rig.engine->deviceMixer(null);
        QVERIFY(reopened);
        QCOMPARE(BASS_ChannelIsActive(reopened), DWORD(BASS_ACTIVE_PLAYING));
        // Otherwise the next box would run the lambda again, and its count of exactly 1 would
        // fail.
        rig.whileOpen = nullptr;
        rig.check();
        QCOMPARE(devices.count(), 2);

        // Lost again: reported again, with its box.
        QVERIFY(BASS_ChannelStop(reopened));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
        rig.check();
        QCOMPARE(devices.count(), 3);
        // No check runs inside the box this time, so the output is still lost when it closes and
        // the second text follows.
        QCOMPARE(rig.boxes, (QStringList{kLostText, kLostText, kNoneText}));
        QVERIFY(rig.engine->isDeviceLost(null));
    }

    // With the engine's own timer: the box a check opens does not hold the
    // next checks back, and the output comes back while it is open.
    void checksGoOnWhileABoxIsOpen()
    {
        Rig rig;
        const int null = rig.nullDevice();
        const DWORD mixer = rig.engine->deviceMixer(null);
        QSignalSpy devices(rig.engine.get(), &BassEngine::deviceHealthChanged);
        bool backWhileOpen = false;
        // Waits until the loss and the return are both signalled, at most 3 s so that a failure
        // cannot hang the test. qWait processes events, which lets the engine's timer fire.
        rig.whileOpen = [&] {
            QElapsedTimer open;
            open.start();
            while (devices.count() < 2 && open.elapsed() < 3000)
                QTest::qWait(10);
            backWhileOpen = devices.count() == 2;
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1").arg(null)));
        rig.timer()->start(20);
        QVERIFY(BASS_ChannelStop(mixer));
        // The box opens inside the event processing of this macro, so whileOpen has finished by
        // the time it returns and backWhileOpen is set.
        QTRY_COMPARE(rig.boxes.size(), 1);
        QVERIFY(backWhileOpen);
        QCOMPARE(devices.at(1), (QVariantList{null, true}));
        // Time for about five more checks, none of which may open a box.
        QTest::qWait(100);
        QCOMPARE(rig.boxes, QStringList{kLostText});
        rig.timer()->stop();
    }

    // Something new to report while a box is open: signalled, but the open
    // box stays the only one.
    void noSecondBoxWhileOneIsOpen()
    {
        Rig rig;
        const int null = rig.nullDevice();
        const DWORD mixer = rig.engine->deviceMixer(null);
        rig.check();
        QSignalSpy devices(rig.engine.get(), &BassEngine::deviceHealthChanged);
        bool once = false;
        rig.whileOpen = [&] {
            // The closing "no output" box runs this lambda too; without the guard it would open
            // the device again and stage another loss.
            if (std::exchange(once, true))
                return;
            rig.check(); // opened again
            // The nested check replaced the mixer, so the new handle must be fetched; the old one
            // is no longer in use.
            QVERIFY(BASS_ChannelStop(rig.engine->deviceMixer(null)));
            rig.check();
        };
        QVERIFY(BASS_ChannelStop(mixer));
        // Each registration covers one message, so the two losses need one each.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost")));
        rig.check();
        QCOMPARE(rig.mostOpen, 1);
        // Lost, back, lost: the second loss is signalled although it gets no box of its own.
        QCOMPARE(devices.count(), 3);
        QCOMPARE(rig.boxes, (QStringList{kLostText, kNoneText}));
    }

    void engineDestroyedWhileBoxOpen()
    {
        auto rig = std::make_unique<Rig>();
        // Destroys the engine in the middle of its own check, so after the hook returns the check
        // must not touch its members.
        rig->whileOpen = [&] { rig->engine.reset(); };
        // No mixer exists, so this check opens the "no output" box and thereby runs the lambda.
        rig->check();
        QVERIFY(!rig->engine);
        QCOMPARE(rig->boxes.size(), 1);
        // The devices were freed with the engine.
        Rig next;
        QVERIFY(next.nullDevice() > 0);
        QVERIFY(next.engine->deviceMixer(next.nullDevice()));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it.
ORV_TEST_MAIN(TestBassEngine)
#include "tst_bassengine.moc"
