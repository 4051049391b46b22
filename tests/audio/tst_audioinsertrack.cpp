#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/AudioInsertRack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

using namespace AudioTestFiles;

namespace {

// y = x * scale + offset, as a sample callback of the channel.
class DspInsert : public AudioInsert
{
public:
    // The base takes type and name, while scale and offset are fixed for the life of the object.
    // The callback can therefore read them without locking.
    DspInsert(InsertType type, const QString &name, float scale, float offset, QObject *parent)
        : AudioInsert(type, name, parent), m_scale(scale), m_offset(offset)
    {
    }
    // The callback holds a raw pointer to this object, so it must come off the channel before the
    // members go. The base does not know m_dsp, which is declared here, hence the removal in this
    // destructor.
    ~DspInsert() override
    {
        if (m_dsp && m_channel)
            BASS_ChannelRemoveDSP(m_channel, m_dsp);
    }
    // Places the callback on the channel and records the handle and channel that later removal
    // needs. Channel 0 is refused and leaves the present state untouched.
    bool applyToChannel(DWORD channel) override
    {
        if (!channel)
            return false;
        // Applying again first takes off the earlier callback. Otherwise two would run and a gain
        // of 2 would act as 4, with the first handle lost.
        if (m_dsp)
            BASS_ChannelRemoveDSP(m_channel ? m_channel : channel, m_dsp);
        m_channel = channel;
        // BASS runs DSPs and effects with a higher priority first, so m_priority alone decides
        // where this insert stands in the chain.
        m_dsp = BASS_ChannelSetDSP(channel, &DspInsert::process, this, m_priority);
        return m_dsp != 0;
    }
    // An explicit channel wins over the remembered one. With nothing placed it still returns true
    // and just resets the fields, so it can be called repeatedly.
    bool removeFromChannel(DWORD channel) override
    {
        if (m_dsp)
            BASS_ChannelRemoveDSP(channel ? channel : m_channel, m_dsp);
        m_dsp = 0;
        m_channel = 0;
        return true;
    }
    bool isPlaced() const { return m_dsp != 0; }

private:
    // BASS calls this with the block to be changed in place; user is the pointer given to
    // BASS_ChannelSetDSP.
    static void CALLBACK process(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<DspInsert *>(user);
        float *s = static_cast<float *>(buffer);
        // The length is in bytes, so 1024 means 256 samples. The cast to float holds because
        // openDc asks for BASS_SAMPLE_FLOAT.
        for (DWORD i = 0; i < length / sizeof(float); ++i)
            s[i] = s[i] * self->m_scale + self->m_offset;
    }
    const float m_scale;
    const float m_offset;
    HDSP m_dsp = 0;
};

// A high-pass filter through the base's single effect handle.
class CutInsert : public AudioInsert
{
public:
    explicit CutInsert(QObject *parent) : AudioInsert(VST, QStringLiteral("VST Plugin"), parent) {}
    // Only placing is overridden. Taking the effect off is left to the base, which is what
    // baseEffectHandle exercises through m_fxHandle.
    bool applyToChannel(DWORD channel) override
    {
        if (!channel)
            return false;
        // The old effect goes before its handle is overwritten, since a lost handle could no
        // longer be removed.
        if (m_fxHandle)
            BASS_ChannelRemoveFX(m_channel ? m_channel : channel, m_fxHandle);
        m_channel = channel;
        m_fxHandle = BASS_ChannelSetFX(channel, BASS_FX_BFX_BQF, m_priority);
        // A constant signal lies at 0 Hz, far below the 2000 Hz corner, so once the filter has
        // settled the 0.5 falls to almost 0.
        BASS_BFX_BQF p{BASS_BFX_BQF_HIGHPASS, 2000.0f, 0.0f, 1.0f, 0.707f, 0.0f, BASS_BFX_CHANALL};
        return m_fxHandle && BASS_FXSetParameters(m_fxHandle, &p);
    }
};

// The creators have the plain function form that setCreator takes. The parent passed in becomes
// the owner of the new insert.
AudioInsert *makeScale(QObject *parent)
{
    return new DspInsert(AudioInsert::EQ8, QStringLiteral("EQ8"), 2.0f, 0.0f, parent);
}
AudioInsert *makeOffset(QObject *parent)
{
    return new DspInsert(AudioInsert::Compressor, QStringLiteral("Compressor"), 1.0f, 0.1f, parent);
}
AudioInsert *makeCut(QObject *parent)
{
    return new CutInsert(parent);
}

} // namespace

class TestAudioInsertRack : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the constant test file, written once in initTestCase and opened anew by each test
    // that needs a stream.
    QString m_dc;

    // A decoding mono stream of 0.5 on the silent device.
    HSTREAM openDc()
    {
        const std::u16string p = m_dc.toStdU16String();
        // With BASS_STREAM_DECODE nothing plays by itself: samples move only when
        // BASS_ChannelGetData asks for them, and they pass through the placed DSPs and effects on
        // the way.
        return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    }
    // The channel's output now: the last sample of the next block.
    static float output(DWORD channel, int frames = 256)
    {
        // One float per frame is enough because the stream is mono. Each call also moves the
        // stream forward by that many frames.
        std::vector<float> buf(static_cast<size_t>(frames));
        const DWORD got = BASS_ChannelGetData(channel, buf.data(), DWORD(frames * sizeof(float)));
        // A short or failed read gives -100, which no expected output comes near, so the
        // comparison in the calling test fails.
        if (got != DWORD(frames * sizeof(float)))
            return -100.0f;
        return buf.back();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dc = m_dir.filePath(QStringLiteral("dc.wav"));
        // Twenty seconds are 960000 frames. The longest user, baseEffectHandle, reads a little
        // over three seconds, so the end of the file is not reached.
        QVERIFY(writeShorts(m_dc, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                            makeShorts(48000 * 20, 1, [](int, int) { return 0.5; })));
        QVERIFY(BASS_SetDevice(0));
        // Creators are registered on the class, not on one rack, so this has to come before the
        // first insert is made and then holds for the tests that follow.
        AudioInsertRack::setCreator(AudioInsert::EQ8, &makeScale);
        AudioInsertRack::setCreator(AudioInsert::Compressor, &makeOffset);
        AudioInsertRack::setCreator(AudioInsert::VST, &makeCut);
    }

    void createInsertByKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("EQ8") << 0 << "EQ8";
        QTest::newRow("Compressor") << 1 << "Compressor";
        QTest::newRow("VST") << 2 << "VST Plugin";
        // An empty name marks a kind for which createInsert must return null.
        QTest::newRow("Custom has no class") << 3 << QString();
        QTest::newRow("unknown") << 9 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void createInsertByKind()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QObject owner;
        // The insert becomes a child of owner, which deletes it at the end of the test. Casting
        // from int lets values outside the enum, such as 9 and -1, be tried.
        AudioInsert *insert = AudioInsertRack::createInsert(AudioInsert::InsertType(type), &owner);
        QCOMPARE(insert != nullptr, !name.isEmpty());
        if (insert) {
            QCOMPARE(insert->name(), name);
            QCOMPARE(int(insert->type()), type);
            QCOMPARE(insert->parent(), &owner);
            QVERIFY(!insert->id().isNull());
            QVERIFY(insert->isActive());
            QVERIFY(!insert->isBypassed());
            QCOMPARE(insert->channel(), 0u);
        }
    }

    // Apply, bypass, reorder and remove on a channel, with the output after
    // each step. Effects run by priority (the later insert first), which a
    // move does not change.
    void appliesBypassesMovesRemoves()
    {
        const HSTREAM src = openDc();
        QVERIFY(src);
        AudioInsertRack rack;
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);
        QSignalSpy added(&rack, &AudioInsertRack::insertAdded);

        // Index -1 appends, which in an empty rack means position 0, the index the signal then
        // reports.
        QPointer<AudioInsert> scale = rack.addInsert(AudioInsert::EQ8, -1);
        QVERIFY(scale);
        QCOMPARE(added.takeFirst().at(0).toInt(), 0);
        QCOMPARE(output(src), 0.5f); // no channel yet: nothing placed

        // Setting the channel places the inserts already in the rack: 0.5 x 2 = 1.0.
        rack.setChannel(src);
        QCOMPARE(rack.channel(), src);
        QCOMPARE(scale->channel(), src);
        QCOMPARE(output(src), 1.0f);

        // The offset is added at position 0 but gets priority 1 as the second insert, so it runs
        // before the scale with priority 0.
        QPointer<AudioInsert> offset = rack.addInsert(AudioInsert::Compressor, 0);
        QCOMPARE(added.takeFirst().at(0).toInt(), 0);
        QCOMPARE(rack.insertAt(0), offset.data());
        QCOMPARE(rack.insertAt(1), scale.data());
        QCOMPARE(offset->priority(), 1);
        QCOMPARE(output(src), 1.2f); // (0.5 + 0.1) x 2

        QSignalSpy moved(&rack, &AudioInsertRack::insertMoved);
        // Only the list order changes. If the sound followed the list, the result would be 0.5 x 2
        // + 0.1 = 1.1 instead of 1.2.
        rack.moveInsert(0, 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(rack.indexOf(scale), 0);
        QCOMPARE(rack.indexOf(offset), 1);
        QCOMPARE(output(src), 1.2f);

        QSignalSpy bypassed(&rack, &AudioInsertRack::insertBypassChanged);
        QSignalSpy insertBypass(scale.data(), &AudioInsert::bypassChanged);
        // With the scale off the channel only the offset is left, 0.5 + 0.1 = 0.6. Both the rack
        // and the insert report the change.
        rack.setInsertBypassed(0, true);
        QCOMPARE(bypassed.takeFirst(), (QList<QVariant>{0, true}));
        QCOMPARE(insertBypass.count(), 1);
        QVERIFY(scale->isBypassed());
        QCOMPARE(scale->channel(), src); // kept for putting it back
        QCOMPARE(output(src), 0.6f);
        // Setting the value it already has must not emit a second signal.
        scale->setBypassed(true);
        QCOMPARE(insertBypass.count(), 1);
        // The scale goes back with its old priority and so still runs last. Placed ahead of the
        // offset it would give 1.1.
        rack.setInsertBypassed(0, false);
        QCOMPARE(output(src), 1.2f);

        QSignalSpy activeSpy(&rack, &AudioInsertRack::insertActiveChanged);
        // Position 1 is the offset since the move, so the scale alone remains: 0.5 x 2 = 1.0.
        rack.setInsertActive(1, false);
        QCOMPARE(activeSpy.takeFirst(), (QList<QVariant>{1, false}));
        QCOMPARE(output(src), 1.0f);
        // Un-bypassing an inactive insert does not place it.
        offset->setBypassed(true);
        offset->setBypassed(false);
        QCOMPARE(output(src), 1.0f);
        rack.setInsertActive(1, true);
        QCOMPARE(output(src), 1.2f);

        QSignalSpy removed(&rack, &AudioInsertRack::insertRemoved);
        // The insert is deleted within the call, which the QPointer shows by turning null without
        // an event loop running.
        rack.removeInsert(scale.data());
        QCOMPARE(removed.takeFirst().at(0).toInt(), 0);
        QVERIFY(!scale);
        QCOMPARE(rack.count(), 1);
        QCOMPARE(output(src), 0.6f);

        // Off the channel; an insert bypassed meanwhile follows the rack to
        // the next channel and is placed there when turned on again.
        rack.setChannel(0);
        QCOMPARE(output(src), 0.5f);
        offset->setBypassed(true);
        rack.setChannel(src);
        QCOMPARE(output(src), 0.5f);
        rack.setInsertBypassed(0, false);
        QCOMPARE(output(src), 0.6f);

        // Out of range: nothing.
        const int before = int(changed.count());
        rack.removeInsert(5);
        rack.removeInsert(-1);
        // The cast picks the pointer overload; a plain nullptr would not show which one is meant.
        rack.removeInsert(static_cast<AudioInsert *>(nullptr));
        rack.setInsertBypassed(3, true);
        rack.setInsertActive(-1, false);
        QVERIFY(!rack.insertAt(1));
        QCOMPARE(int(changed.count()), before);
        QCOMPARE(output(src), 0.6f);

        rack.clear();
        QCOMPARE(rack.count(), 0);
        QVERIFY(!offset);
        QCOMPARE(output(src), 0.5f);
        BASS_StreamFree(src);
    }

    // Priorities come from a running counter rather than from the count or the position. Emptying
    // the rack after 0 and 1 does not reset it, so the next insert gets 2.
    void prioritiesNeverGoBack()
    {
        AudioInsertRack rack;
        QCOMPARE(rack.addInsert(AudioInsert::EQ8)->priority(), 0);
        QCOMPARE(rack.addInsert(AudioInsert::EQ8, 1)->priority(), 1);
        rack.removeInsert(0);
        rack.removeInsert(0);
        QCOMPARE(rack.addInsert(AudioInsert::EQ8)->priority(), 2);
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);
        // A refused kind uses up no priority and emits nothing, so the following insert gets 3
        // even though it goes in at the front.
        QVERIFY(!rack.addInsert(AudioInsert::Custom));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rack.addInsert(AudioInsert::EQ8, 0)->priority(), 3);
    }

    void moveEdges()
    {
        AudioInsertRack rack;
        AudioInsert *a = rack.addInsert(AudioInsert::EQ8);
        AudioInsert *b = rack.addInsert(AudioInsert::Compressor);
        AudioInsert *c = rack.addInsert(AudioInsert::VST);
        QSignalSpy moved(&rack, &AudioInsertRack::insertMoved);
        rack.moveInsert(0, 0);
        rack.moveInsert(-1, 2);
        // With three inserts the last valid index is 2, so 3 is out of range rather than a way to
        // say the end.
        rack.moveInsert(0, 3);
        QCOMPARE(moved.count(), 0);
        // The target is the index after the move: a, b, c becomes b, c, a.
        rack.moveInsert(0, 2);
        QCOMPARE(moved.takeFirst(), (QList<QVariant>{0, 2}));
        QCOMPARE(rack.insertAt(0), b);
        QCOMPARE(rack.insertAt(1), c);
        QCOMPARE(rack.insertAt(2), a);
    }

    // The base's single effect handle: placed, taken off by bypass and by
    // the rack's destruction.
    void baseEffectHandle()
    {
        const HSTREAM src = openDc();
        QVERIFY(src);
        {
            // The inner block destroys the rack while the stream lives on, so the reading after it
            // shows whether the filter was taken off.
            AudioInsertRack rack;
            rack.setChannel(src);
            AudioInsert *cut = rack.addInsert(AudioInsert::VST);
            // One second is read and dropped, because the filter first passes the jump from
            // silence to 0.5 and needs time to settle.
            output(src, 48000);
            QVERIFY(std::fabs(output(src)) < 1e-3f);
            rack.setInsertBypassed(0, true);
            QCOMPARE(cut->channel(), src);
            QCOMPARE(output(src), 0.5f);
            rack.setInsertBypassed(0, false);
            // The filter was placed anew, so it has to settle again before the level is checked.
            output(src, 48000);
            QVERIFY(std::fabs(output(src)) < 1e-3f);
        }
        QCOMPARE(output(src), 0.5f);

        // An insert destroyed on its own takes its effect with it.
        auto *cut = makeCut(nullptr);
        // Without a rack or a parent the test calls applyToChannel itself and must delete the
        // insert.
        QVERIFY(cut->applyToChannel(src));
        output(src, 48000);
        QVERIFY(std::fabs(output(src)) < 1e-3f);
        delete cut;
        QCOMPARE(output(src), 0.5f);
        BASS_StreamFree(src);
    }

    // Checks the saved form, then reads back a list with damaged and unknown elements added, and
    // compares what the rack holds and how it sounds.
    void jsonForm()
    {
        const HSTREAM src = openDc();
        AudioInsertRack rack;
        rack.setChannel(src);
        AudioInsert *scale = rack.addInsert(AudioInsert::EQ8);
        rack.addInsert(AudioInsert::Compressor);
        rack.setInsertBypassed(1, true);
        scale->setName(QStringLiteral("Voice"));
        const QJsonObject saved = rack.toJson();
        QCOMPARE(saved.keys(), QStringList{QStringLiteral("inserts")});
        const QJsonArray list = saved.value(QStringLiteral("inserts")).toArray();
        QCOMPARE(list.size(), 2);
        const QJsonObject first = list.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("id")).toString(), scale->id().toString());
        QVERIFY(first.value(QStringLiteral("id")).toString().startsWith(QLatin1Char('{')));
        QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Voice"));
        // The default differs from the expected value here and in the next two checks, so a
        // missing key cannot pass for a stored one.
        QCOMPARE(first.value(QStringLiteral("type")).toInt(-1), 0);
        QCOMPARE(first.value(QStringLiteral("bypassed")).toBool(true), false);
        QCOMPARE(first.value(QStringLiteral("active")).toBool(false), true);
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("bypassed")).toBool(), true);

        // Reading replaces everything, skips kinds without a class, applies
        // what processes, and says nothing.
        QJsonArray elements = list;
        // The list is now scale, no type, bypassed offset, type 3, offset with a text for active.
        // The second and fourth are skipped, which leaves three inserts; the missing type does not
        // count as 0.
        elements.insert(1, QJsonObject{{QStringLiteral("name"), QStringLiteral("no type")}});
        elements.append(QJsonObject{{QStringLiteral("type"), 3}});
        elements.append(QJsonObject{{QStringLiteral("type"), 1}, {QStringLiteral("active"), QStringLiteral("yes")}});
        // Taken before fromJson, which replaces the inserts; scale must not be used afterwards.
        const QUuid scaleId = scale->id();
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);
        QSignalSpy added(&rack, &AudioInsertRack::insertAdded);
        rack.fromJson(QJsonObject{{QStringLiteral("inserts"), elements}});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(added.count(), 0);
        QCOMPARE(rack.count(), 3);
        QCOMPARE(rack.insertAt(0)->id(), scaleId);
        QCOMPARE(rack.insertAt(0)->name(), QStringLiteral("Voice"));
        // The first two inserts used 0 and 1, so the three read ones get 2, 3 and 4. Skipped
        // elements take no number.
        QCOMPARE(rack.insertAt(0)->priority(), 2);
        QVERIFY(rack.insertAt(1)->isBypassed());
        // The text is not a boolean and reads as false, so this insert starts inactive.
        QVERIFY(!rack.insertAt(2)->isActive());
        QCOMPARE(rack.insertAt(2)->priority(), 4);
        QCOMPARE(output(src), 1.0f); // only the first processes
        // With priority 4 the offset runs before the scale with 2, giving (0.5 + 0.1) x 2 = 1.2.
        rack.setInsertActive(2, true);
        QCOMPARE(output(src), 1.2f);

        QSignalSpy silent(&rack, &AudioInsertRack::rackChanged);
        // An object without the inserts key still empties the rack and frees the channel of its
        // effects, again without a signal.
        rack.fromJson(QJsonObject{});
        QCOMPARE(rack.count(), 0);
        QCOMPARE(silent.count(), 0);
        QCOMPARE(output(src), 0.5f);
        BASS_StreamFree(src);
    }

    // The base can be used directly: it refuses to place or remove anything, has no parameters and
    // no editor, and emits signals only on real change.
    void insertBaseDefaults()
    {
        AudioInsert plain(AudioInsert::Custom, QStringLiteral("Plain"));
        QVERIFY(!plain.applyToChannel(1));
        QVERIFY(!plain.removeFromChannel(1));
        QVERIFY(!plain.updateParameters());
        QVERIFY(plain.parameterNames().isEmpty());
        QCOMPARE(plain.parameter(QStringLiteral("Gain")), 0.0);
        QVERIFY(!plain.createEditor(nullptr));
        QSignalSpy named(&plain, &AudioInsert::nameChanged);
        plain.setName(QStringLiteral("Plain"));
        plain.setName(QStringLiteral("Other"));
        QCOMPARE(named.count(), 1);
        QSignalSpy active(&plain, &AudioInsert::activeChanged);
        // An insert starts active, so of these three calls only the second changes something.
        plain.setActive(true);
        plain.setActive(false);
        plain.setActive(false);
        QCOMPARE(active.count(), 1);

        // The number 1 is not a boolean and does not bypass, the type fixed at construction stays,
        // and the absent name keeps the current one.
        plain.fromJson(QJsonObject{{QStringLiteral("bypassed"), 1}, {QStringLiteral("type"), 0}});
        QVERIFY(!plain.isBypassed());
        QCOMPARE(plain.type(), AudioInsert::Custom);
        QCOMPARE(plain.name(), QStringLiteral("Other"));
    }
};

ORV_TEST_MAIN(TestAudioInsertRack)
#include "tst_audioinsertrack.moc"
