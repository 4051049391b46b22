/*
 * Checks FileInfo, the record that BASS sync callbacks use to tell the GUI side about a playing
 * channel. The two callbacks here run on the mixing thread, write to the record and to the atomics
 * it points to, and then make it emit. The tests play short files on the null output, wait for the
 * signal in the event loop and read back what the callbacks wrote. A stream's syncs hold a raw
 * pointer to the record, so the record has to outlive the stream.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/BassEngine.h"
#include "audio/FileInfo.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

using namespace AudioTestFiles;

namespace {

// Written on the mixing thread and read by the tests, hence atomic; they show where a callback ran
// and how often the loop jumped.
std::atomic<QThread *> g_syncThread{nullptr};
std::atomic<int> g_loopJumps{0};

// The end of a stream: the channel stops and tells its player.
void CALLBACK endSync(HSYNC, DWORD, DWORD, void *user)
{
    auto *record = static_cast<FileInfo *>(user);
    g_syncThread.store(QThread::currentThread());
    // The flag is cleared first, because the signal carries its value at the moment of the call.
    record->activeFlag()->store(false);
    record->needSendIsPlaying();
}

// A loop end: back to the loop start until the last loop, then the loop
// sync removes itself through the record's slot.
void CALLBACK loopSync(HSYNC handle, DWORD channel, DWORD, void *user)
{
    auto *record = static_cast<FileInfo *>(user);
    g_syncThread.store(QThread::currentThread());
    // This pass is included in the count, so with three loops the third call sees n = 3 and ends
    // the loop.
    const int n = record->loopCount() + 1;
    const QWORD back = BASS_ChannelSeconds2Bytes(channel, record->loopStart());
    // The jump comes before the count is tested, so the last pass also goes back to the loop start
    // and playback runs on from there without the sync.
    BASS_ChannelSetPosition(channel, back, BASS_POS_BYTE | BASS_POS_MIXER_RESET);
    g_loopJumps.fetch_add(1);
    // A loop number of zero means no limit, and the sync then stays in place.
    if (record->numberLoop() != 0 && n >= record->numberLoop()) {
        std::atomic<HSYNC> *slot = record->syncLoop();
        // The exchange takes the handle out of the slot in one step, so whoever gets it is the
        // only one to remove the sync. Zero means it was already taken; without a slot the
        // callback's own handle is used.
        const HSYNC h = slot ? slot->exchange(0) : handle;
        if (h)
            BASS_ChannelRemoveSync(channel, h);
        // The count is stored before the signal goes out, so the receiver already finds the final
        // number.
        record->setLoopCount(n);
        record->activeFlag()->store(false);
        record->needSendIsPlaying();
        return;
    }
    record->setLoopCount(n);
}

} // namespace

class TestFileInfo : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<BassEngine> m_engine;
    // Mixer of the null output, to which the tests add their streams; owned by the engine.
    DWORD m_deviceMixer = 0;

    // Opens a stereo file of constant level as a float decoding stream, or returns 0 on failure.
    // The file is written just once per name, so a second call with the same name ignores the
    // frame count.
    HSTREAM openDc(const QString &name, int frames)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path)
            && !writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(frames, 2, [](int, int) { return 0.25; })))
            return 0;
        const std::u16string p = path.toStdU16String();
        return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings of this test alone, whatever else runs at the same time.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        // Stays zero if no device has the expected name, which the check after the loop catches.
        int null = 0;
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                null = d.device;
        }
        QVERIFY(null > 0);
        QVERIFY(BASS_SetDevice(DWORD(null)));
        m_deviceMixer = m_engine->deviceMixer(null);
        QVERIFY(m_deviceMixer);
    }

    void cleanupTestCase() { m_engine.reset(); }

    void newRecordAndRelays()
    {
        std::atomic<bool> active{true};
        FileInfo record(nullptr, &active);
        QCOMPARE(record.chanelNumber(), 0);
        QCOMPARE(record.numberLoop(), 0);
        QCOMPARE(record.loopCount(), 0);
        QCOMPARE(record.end(), 0.0);
        QCOMPARE(record.isLoop(), false);
        QCOMPARE(record.timeOut(), quint64(30));
        QCOMPARE(record.activeFlag(), &active);
        QVERIFY(!record.syncLoop());
        QVERIFY(!record.syncStop());

        // Connected by signature, as the player does.
        QSignalSpy playing(&record, SIGNAL(sendIsPlaying(int,bool)));
        // A spy connected by signature becomes invalid when the text does not match the signal, so
        // isValid() also guards the names and parameter types.
        QSignalSpy timeline(&record, SIGNAL(setTimelineOut(quint64)));
        QVERIFY(playing.isValid());
        QVERIFY(timeline.isValid());
        record.needSendIsPlaying();
        active.store(false);
        record.setChanelNumber(1);
        record.needSendIsPlaying();
        QCOMPARE(playing.count(), 2);
        // Flag and channel number are read at each call: the first signal has channel 0 and true,
        // the second, after both were changed, channel 1 and false.
        QCOMPARE(playing.at(0), (QList<QVariant>{0, true}));
        QCOMPARE(playing.at(1), (QList<QVariant>{1, false}));
        // Zero is passed on like any other value.
        record.needEmitSetTimelineOut(0);
        record.needEmitSetTimelineOut(1500);
        QCOMPARE(timeline.count(), 2);
        QCOMPARE(timeline.at(0).at(0).toULongLong(), 0ull);
        QCOMPARE(timeline.at(1).at(0).toULongLong(), 1500ull);

        // The record is given the addresses of these atomics; 7 and 9 are merely distinct values
        // to recognise.
        std::atomic<HSYNC> loopHandle{7}, stopHandle{9};
        record.setNumberLoop(3);
        record.setLoopStart(1.5);
        record.setLoopend(2.5);
        record.setStart(0.25);
        record.setEnd(4.0);
        record.setIsLoop(true);
        record.setLoopCount(2);
        record.setSyncLoop(&loopHandle);
        record.setSyncStop(&stopHandle);
        record.setTimeOut(1500);
        QCOMPARE(record.numberLoop(), 3);
        QCOMPARE(record.loopStart(), 1.5);
        QCOMPARE(record.loopEnd(), 2.5);
        QCOMPARE(record.start(), 0.25);
        QCOMPARE(record.end(), 4.0);
        QVERIFY(record.isLoop());
        QCOMPARE(record.loopCount(), 2);
        QCOMPARE(record.syncLoop()->load(), 7u);
        QCOMPARE(record.syncStop()->load(), 9u);
        QCOMPARE(record.timeOut(), quint64(1500));
    }

    // A sync on the mixing thread reaches the GUI thread as a queued call.
    void endSyncReachesGuiThread()
    {
        std::atomic<bool> active{true};
        FileInfo record(this, &active);
        QThread *receivedOn = nullptr;
        QList<QVariant> received;
        int calls = 0;
        // The context object lives on the GUI thread, so a signal emitted on the mixing thread is
        // queued and the lambda can write to these locals without a lock.
        connect(&record, &FileInfo::sendIsPlaying, this, [&](int num, bool play) {
            receivedOn = QThread::currentThread();
            received = {num, play};
            ++calls;
        });
        g_syncThread.store(nullptr);
        const HSTREAM s = openDc(QStringLiteral("short.wav"), 4800);
        QVERIFY(s);
        // A mixtime sync is called while the data is being mixed, on the thread doing the mixing,
        // and not when the end is heard. It is set before the stream joins the mixer, so the end
        // of this 0.1 s file cannot pass unnoticed.
        QVERIFY(BASS_ChannelSetSync(s, BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, endSync, &record));
        QVERIFY(BASS_Mixer_StreamAddChannel(m_deviceMixer, s, BASS_MIXER_CHAN_BUFFER));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 3000);
        QVERIFY(g_syncThread.load());
        QVERIFY(g_syncThread.load() != QThread::currentThread());
        QCOMPARE(receivedOn, QThread::currentThread());
        QCOMPARE(received, (QList<QVariant>{0, false}));
        QVERIFY(!active.load());
        // Leaves time for a second signal to arrive, which would show that the end was reported
        // twice.
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        BASS_StreamFree(s);
    }

    // The loop count and the sync handle written on the mixing thread are
    // seen on the GUI thread.
    void loopSyncCountsAndRemovesItself()
    {
        std::atomic<bool> active{true};
        std::atomic<HSYNC> loopHandle{0};
        FileInfo record(this, &active);
        record.setChanelNumber(1);
        record.setIsLoop(true);
        record.setNumberLoop(3);
        record.setLoopStart(0.0);
        record.setLoopend(0.05);
        record.setSyncLoop(&loopHandle);
        QList<QVariant> received;
        connect(&record, &FileInfo::sendIsPlaying, this,
                [&](int num, bool play) { received = {num, play}; });
        g_loopJumps.store(0);
        const HSTREAM s = openDc(QStringLiteral("second.wav"), 48000);
        QVERIFY(s);
        // The loop end of 0.05 s is 2400 frames of 8 bytes, or byte 19200.
        const QWORD at = BASS_ChannelSeconds2Bytes(s, record.loopEnd());
        // The handle goes into the slot before the stream starts in the mixer; otherwise the
        // callback could run first and find a zero there.
        loopHandle.store(BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_MIXTIME, at, loopSync, &record));
        QVERIFY(loopHandle.load());
        QVERIFY(BASS_Mixer_StreamAddChannel(m_deviceMixer, s, BASS_MIXER_CHAN_BUFFER));
        QTRY_COMPARE_WITH_TIMEOUT(received, (QList<QVariant>{1, false}), 3000);
        QCOMPARE(record.loopCount(), 3);
        QCOMPARE(loopHandle.load(), 0u);
        // A pass lasts 50 ms, so a sync still in place would have jumped again within this wait.
        QTest::qWait(150);
        QCOMPARE(g_loopJumps.load(), 3);
        QVERIFY(!active.load());
        BASS_StreamFree(s);
    }
};

ORV_TEST_MAIN(TestFileInfo)
#include "tst_fileinfo.moc"
