/*
 * Checks an eight-band equaliser insert by measuring how much a 1 kHz sine gains or loses in a
 * decoding channel. A test changes a band by name, by setBand or from JSON, pulls audio from the
 * channel and compares the tone's level with the input; pulling renders the effects on the spot,
 * so no playback or waiting is involved. Band handles serve as the second witness: a non-zero
 * handle means an effect is placed on the channel, and 0 means it is not. The sine file is written
 * once, before the tests, and each test opens its own stream of it.
 */
#include "OrvTest.h"

#include "audio/AudioInsertEQ.h"
#include "audio/AudioInsertRack.h"

#include <sndfile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTone = 1000.0;      // 500 whole periods in half a second at 44.1 kHz
constexpr double kAmplitude = 0.5;

// Mono only, so the number of samples is also the number of frames libsndfile counts.
bool writeFloats(const QString &path, int rate, const std::vector<float> &mono)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const bool ok = sf_writef_float(sf, mono.data(), sf_count_t(mono.size())) == sf_count_t(mono.size());
    sf_close(sf);
    return ok;
}

// QJsonObject keeps its keys sorted, so equal objects give equal text, and a failed comparison
// prints it readably.
QByteArray jsonText(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The effect handles in band order, with 0 for a band that has nothing placed.
QList<HFX> handles(const AudioInsertEQ &eq)
{
    QList<HFX> h;
    for (const EQBand &b : eq.bands())
        h << b.fxHandle;
    return h;
}

} // namespace

class TestAudioInsertEQ : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Twenty seconds of sine. One gain measurement uses 0.6 s, and the test with the most takes
    // ten on one stream, 6 s.
    QString m_sine;

    // A decoding mono stream of the 1 kHz sine on the silent device.
    HSTREAM openSine()
    {
        const std::u16string p = m_sine.toStdU16String();
        return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    }

    // Level of the tone in the channel's output relative to the input, in dB:
    // lets the filter settle for 0.1 s, then takes one DFT bin over 0.5 s.
    static double toneGainDb(DWORD channel)
    {
        std::vector<float> buf(kRate / 10);
        // A short read or an error gives NaN, which fails the callers' range checks.
        if (BASS_ChannelGetData(channel, buf.data(), DWORD(buf.size() * sizeof(float))) != buf.size() * sizeof(float))
            return NAN;
        // 22050 frames hold exactly 500 periods, so the single DFT bin catches the whole tone with
        // no leakage.
        buf.assign(kRate / 2, 0.0f);
        if (BASS_ChannelGetData(channel, buf.data(), DWORD(buf.size() * sizeof(float))) != buf.size() * sizeof(float))
            return NAN;
        double re = 0, im = 0;
        for (size_t n = 0; n < buf.size(); ++n) {
            // The phase starts from 0 wherever the stream stands. That does no harm, because the
            // magnitude below combines both parts and drops the phase.
            const double w = 2.0 * M_PI * kTone * double(n) / kRate;
            re += buf[n] * std::cos(w);
            im += buf[n] * std::sin(w);
        }
        // A sine of amplitude A over N samples sums to A * N / 2. For 0.5 and 22050 samples that
        // is 5512.5, and doubling and dividing by N returns 0.5, which is 0 dB.
        const double amplitude = 2.0 * std::hypot(re, im) / double(buf.size());
        // The floor keeps the logarithm finite when a notch removes the tone: 1e-12 against 0.5
        // reads about -234 dB.
        return 20.0 * std::log10(std::max(amplitude, 1e-12) / kAmplitude);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sine = m_dir.filePath(QStringLiteral("sine1k.wav"));
        std::vector<float> s(size_t(kRate) * 20);
        for (size_t n = 0; n < s.size(); ++n)
            s[n] = float(kAmplitude * std::sin(2.0 * M_PI * kTone * double(n) / kRate));
        QVERIFY(writeFloats(m_sine, kRate, s));
        // The no-sound device is enough, since the streams are decoded on request and not played.
        QVERIFY(BASS_SetDevice(0));
    }

    void newEqualiser()
    {
        QObject owner;
        auto *eq = qobject_cast<AudioInsertEQ *>(AudioInsertRack::createInsert(AudioInsert::EQ8, &owner));
        QVERIFY(eq);
        QCOMPARE(eq->name(), QStringLiteral("EQ8"));
        // Octave steps. The sixth is 1000 Hz, which is why later tests use Band6 to act on the
        // tone without moving it.
        const QList<float> freqs{31.5f, 63, 125, 250, 500, 1000, 2000, 4000};
        QCOMPARE(eq->bands().size(), 8);
        for (int i = 0; i < 8; ++i) {
            const EQBand b = eq->band(i);
            QVERIFY(b.enabled);
            QCOMPARE(b.type, int(AudioInsertEQ::Peak));
            QCOMPARE(b.frequency, freqs[i]);
            QCOMPARE(b.gain, 0.0f);
            QCOMPARE(b.q, 0.707f);
            QCOMPARE(b.bandwidth, 1.0f);
            QCOMPARE(b.fxHandle, 0u);
        }
        const QStringList names = eq->parameterNames();
        // Five names for each of eight bands. The bandwidth is held in the band but has no name
        // here.
        QCOMPARE(names.size(), 40);
        QCOMPARE(names.mid(0, 5), (QStringList{"Band1/Frequency", "Band1/Gain", "Band1/Q", "Band1/Type", "Band1/Active"}));
        QCOMPARE(names.last(), QStringLiteral("Band8/Active"));
        // Names count bands from 1 and band() counts from 0: Band6 is band(5).
        QCOMPARE(eq->parameter(QStringLiteral("Band6/Frequency")), 1000.0);
        QCOMPARE(eq->parameter(QStringLiteral("Band6/Active")), 1.0);
        QCOMPARE(eq->parameter(QStringLiteral("Band6/Volume")), 0.0);
    }

    // One band set by name, measured at its centre against the cookbook
    // response there: peaking g dB, shelves g/2 dB, low and high pass Q,
    // band pass 0 dB, notch a null. Gain and Q reach the filter clamped.
    void bandResponse_data()
    {
        QTest::addColumn<double>("type");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("minDb");
        QTest::addColumn<double>("maxDb");
        // Allows 0.1 dB on either side of the expected level.
        const auto row = [](const char *name, double type, double gain, double q, double db) {
            QTest::newRow(name) << type << gain << q << db - 0.1 << db + 0.1;
        };
        row("Peak +6", 0, 6, 0.707, 6);
        row("Peak -9 Q 0.3", 0, -9, 0.3, -9);
        row("Peak gain 20 held at 15", 0, 20, 0.707, 15);
        row("Peak gain -20 held at -15", 0, -20, 0.707, -15);
        // At its corner frequency a shelf has reached half its gain, so +12 measures as +6.
        row("LowShelf +12", 1, 12, 0.707, 6);
        row("HighShelf -10", 2, -10, 0.707, -5);
        // The type is cut to a whole number, 2.9 to 2, and not rounded to 3.
        row("type 2.9 is HighShelf", 2.9, 10, 0.707, 5);
        // A low pass at its corner passes the tone multiplied by Q: 0.5 gives about -6.02 dB.
        row("LowPass Q 0.5", 3, 0, 0.5, 20 * std::log10(0.5));
        // Q is held at 1, which is 0 dB at the corner. The 6 dB of gain must have no effect on a
        // pass filter.
        row("LowPass Q 5 held at 1", 3, 6, 5, 0);
        // Q is held at 0.1, which gives -20 dB; an unlimited 0.05 would give about -26.
        row("LowPass Q 0.05 held at 0.1", 3, 0, 0.05, -20);
        row("HighPass Q 0.707", 4, 0, 0.707, 20 * std::log10(0.707));
        row("BandPass", 6, 0, 0.4, 0);
        row("type 7 sent as peaking", 7, 6, 0.707, 6);
        row("type -1 sent as peaking", -1, -6, 0.707, -6);
        // A null has no exact depth to compare with, so anything from -40 dB down passes. The
        // lower bound lies under the -234 dB floor of the measurement.
        QTest::newRow("Notch") << 5.0 << 0.0 << 0.707 << -1000.0 << -40.0;
    }
    void bandResponse()
    {
        QFETCH(double, type);
        QFETCH(double, gain);
        QFETCH(double, q);
        QFETCH(double, minDb);
        QFETCH(double, maxDb);
        const HSTREAM src = openSine();
        QVERIFY(src);
        AudioInsertEQ eq;
        QVERIFY(eq.applyToChannel(src));
        // Band3 normally sits at 125 Hz and is moved onto the tone. The other seven bands stay at
        // 0 dB and leave the level alone.
        eq.setParameter(QStringLiteral("Band3/Type"), type);
        eq.setParameter(QStringLiteral("Band3/Frequency"), kTone);
        eq.setParameter(QStringLiteral("Band3/Gain"), gain);
        eq.setParameter(QStringLiteral("Band3/Q"), q);
        QCOMPARE(eq.band(2).gain, float(gain)); // stored as sent, clamped only on the way out
        QCOMPARE(eq.band(2).q, float(q));
        const double db = toneGainDb(src);
        QVERIFY2(db >= minDb && db <= maxDb, qPrintable(QStringLiteral("measured %1 dB").arg(db)));
        BASS_StreamFree(src);
    }

    void setParameterByName()
    {
        const HSTREAM src = openSine();
        QVERIFY(src);
        AudioInsertEQ eq;
        QVERIFY(eq.applyToChannel(src));
        QSignalSpy band(&eq, &AudioInsertEQ::bandChanged);
        // Filled by both signals, so it shows that the band's own signal comes before the general
        // one.
        QStringList order;
        connect(&eq, &AudioInsertEQ::bandChanged, this, [&] { order << "band"; });
        connect(&eq, &AudioInsert::parametersChanged, this, [&] { order << "all"; });

        const HFX before = eq.band(2).fxHandle;
        eq.setParameter(QStringLiteral("Band3/Gain"), 20.0);
        QCOMPARE(eq.parameter(QStringLiteral("Band3/Gain")), 20.0);
        // Takes the emission out of the spy, so the count at the end covers the later changes
        // alone. The argument is the index from 0, 2 for Band3.
        QCOMPARE(band.takeFirst().at(0).toInt(), 2);
        QCOMPARE(order, (QStringList{"band", "all"}));
        QVERIFY(eq.band(2).fxHandle && eq.band(2).fxHandle != before); // placed anew

        eq.setParameter(QStringLiteral("Band1/Type"), 2.9);
        QCOMPARE(eq.band(0).type, int(AudioInsertEQ::HighShelf));
        // Cut towards zero: -1.7 becomes -1, where rounding down would give -2. The value is
        // stored although it names no filter type.
        eq.setParameter(QStringLiteral("Band1/Type"), -1.7);
        QCOMPARE(eq.parameter(QStringLiteral("Band1/Type")), -1.0);

        // Active means strictly above one half, so 0.5 switches the band off and 0.51 switches it
        // on. Switching it off also removes its effect.
        eq.setParameter(QStringLiteral("Band2/Active"), 0.5);
        QVERIFY(!eq.band(1).enabled);
        QCOMPARE(eq.parameter(QStringLiteral("Band2/Active")), 0.0);
        QCOMPARE(eq.band(1).fxHandle, 0u);
        eq.setParameter(QStringLiteral("Band2/Active"), 0.51);
        QVERIFY(eq.band(1).enabled);
        QVERIFY(eq.band(1).fxHandle);

        eq.setParameter(QStringLiteral("Band8/Frequency"), 8000.0);
        QCOMPARE(eq.band(7).frequency, 8000.0f);
        // Two type changes, two switches and one frequency, each reported once.
        QCOMPARE(band.count(), 5);
        BASS_StreamFree(src);
    }

    void namesThatMatchNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("letter case") << "Band3/gain";
        QTest::newRow("lower-case band") << "band3/Gain";
        QTest::newRow("band 9") << "Band9/Gain";
        QTest::newRow("band 0") << "Band0/Gain";
        // Read as a number this would be band 3; the name has to match letter for letter.
        QTest::newRow("leading zero") << "Band03/Gain";
        QTest::newRow("trailing space") << "Band3/Gain ";
        QTest::newRow("bandwidth is not a name") << "Band3/Bandwidth";
        QTest::newRow("empty") << "";
    }
    void namesThatMatchNothing()
    {
        QFETCH(QString, name);
        AudioInsertEQ eq;
        // The text of the whole state catches a change to any saved field, not just to the band
        // that the name resembles.
        const QByteArray before = jsonText(eq.toJson());
        QSignalSpy band(&eq, &AudioInsertEQ::bandChanged);
        QSignalSpy all(&eq, &AudioInsert::parametersChanged);
        eq.setParameter(name, 3.0);
        QCOMPARE(jsonText(eq.toJson()), before);
        // Counts cannot be negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(band.count() + all.count(), 0);
        QCOMPARE(eq.parameter(name), 0.0);
    }

    void withoutChannel()
    {
        AudioInsertEQ eq;
        // The message counts bands from 0, so Band1 is reported as Band 0. Each ignoreMessage
        // covers one message and must be set up before the call.
        QTest::ignoreMessage(QtWarningMsg, "[EQ8] Band 0 cannot apply FX on null channel");
        eq.setParameter(QStringLiteral("Band1/Active"), 0.0);
        QVERIFY(!eq.band(0).enabled); // kept for later
        QCOMPARE(eq.band(0).fxHandle, 0u);

        // Applying to channel 0 warns once per band, including band 0, which is switched off by
        // now.
        for (int i = 0; i < 8; ++i)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[EQ8] Band %1 cannot apply FX on null channel").arg(i)));
        QVERIFY(!eq.applyToChannel(0));

        // A band set while there is no channel takes effect once there is.
        const HSTREAM src = openSine();
        QVERIFY(src);
        QTest::ignoreMessage(QtWarningMsg, "[EQ8] Band 5 cannot apply FX on null channel");
        eq.setParameter(QStringLiteral("Band6/Gain"), -6.0);
        // Applying places the bands with the values stored meanwhile. Band 0 was switched off
        // earlier, so it stays without an effect.
        QVERIFY(eq.applyToChannel(src));
        QVERIFY(std::fabs(toneGainDb(src) + 6.0) < 0.1);
        QCOMPARE(eq.band(0).fxHandle, 0u);
        QVERIFY(eq.band(1).fxHandle);
        BASS_StreamFree(src);
    }

    void jsonForm()
    {
        AudioInsertEQ eq;
        EQBand b;
        // Each field is given a value other than the default, so a field missing from the record
        // shows in the comparison.
        b.enabled = false;
        b.frequency = 440.0f;
        b.gain = -4.5f;
        b.q = 0.3f;
        b.bandwidth = 2.0f;
        b.type = AudioInsertEQ::Notch;
        b.fxHandle = 1234; // not taken from the record
        eq.setBand(3, b);
        // Handles belong to effects that are really placed. A number handed in with the band is
        // dropped, and none is written to JSON either.
        QCOMPARE(eq.band(3).fxHandle, 0u);
        eq.setName(QStringLiteral("Vocals"));

        const QJsonObject saved = eq.toJson();
        const QJsonArray list = saved.value(QStringLiteral("bands")).toArray();
        QCOMPARE(list.size(), 8);
        // q is held as a float, so the expected number is 0.3f widened to double, not 0.3. Enabled
        // is saved under the key active, and the notch as 5.
        QCOMPARE(list.at(3).toObject(), (QJsonObject{{"active", false}, {"frequency", 440.0}, {"gain", -4.5},
                                                     {"q", double(0.3f)}, {"bandwidth", 2.0}, {"type", 5}}));
        QCOMPARE(saved.value(QStringLiteral("type")).toInt(), 0);

        AudioInsertEQ copy;
        QSignalSpy band(&copy, &AudioInsertEQ::bandChanged);
        copy.fromJson(saved);
        QCOMPARE(jsonText(copy.toJson()), jsonText(saved));
        QCOMPARE(band.count(), 0);

        // Three entries change bands 1 to 3 only; missing keys take defaults;
        // entries past the eighth are ignored.
        AudioInsertEQ three;
        // Kept to show that a list of three leaves bands 4 to 8 untouched.
        const QList<EQBand> old = three.bands();
        three.fromJson(QJsonObject{{"bands", QJsonArray{QJsonObject{{"gain", 3}, {"type", 2}},
                                                        QJsonObject{{"active", "yes"}, {"type", "4"}},
                                                        QJsonObject{{"frequency", 90}, {"q", 0.5}, {"active", false}}}}});
        QCOMPARE(three.band(0).gain, 3.0f);
        QCOMPARE(three.band(0).type, int(AudioInsertEQ::HighShelf));
        // The first band was at 31.5 Hz. A missing key takes one fixed default, not the band's
        // previous or initial value.
        QCOMPARE(three.band(0).frequency, 1000.0f); // default of a missing key
        // Text is not accepted for a switch or a number: "yes" and "4" fall back to enabled and
        // Peak.
        QVERIFY(three.band(1).enabled);
        QCOMPARE(three.band(1).type, int(AudioInsertEQ::Peak));
        QCOMPARE(three.band(2).frequency, 90.0f);
        QCOMPARE(three.band(2).q, 0.5f);
        QVERIFY(!three.band(2).enabled);
        for (int i = 3; i < 8; ++i)
            QCOMPARE(three.band(i).frequency, old[i].frequency);

        // Each gain equals its index, so 7 in the last band shows that entries 8 and 9 did not
        // overwrite it.
        QJsonArray ten;
        for (int i = 0; i < 10; ++i)
            ten.append(QJsonObject{{"gain", i}});
        three.fromJson(QJsonObject{{"bands", ten}});
        QCOMPARE(three.band(7).gain, 7.0f);
    }

    // fromJson changes values but places nothing: the effects on the channel
    // keep their handles and their sound until the next change.
    void fromJsonAppliesNothing()
    {
        const HSTREAM src = openSine();
        QVERIFY(src);
        AudioInsertEQ eq;
        QVERIFY(eq.applyToChannel(src));
        const QList<HFX> placed = handles(eq);
        // The five empty objects hold the places of bands 1 to 5, so that the 12 dB land on Band6.
        eq.fromJson(QJsonObject{{"bands", QJsonArray{QJsonObject{}, QJsonObject{}, QJsonObject{}, QJsonObject{},
                                                     QJsonObject{}, QJsonObject{{"frequency", 1000}, {"gain", 12}}}}});
        QCOMPARE(handles(eq), placed);
        // The band already says 12 dB, but the channel still plays the old effect at 0 dB until
        // updateParameters places the new values.
        QVERIFY(std::fabs(toneGainDb(src)) < 0.1);
        eq.updateParameters();
        QVERIFY(std::fabs(toneGainDb(src) - 12.0) < 0.1);
        BASS_StreamFree(src);
    }

    // Bypass and deactivation take all eight effects off and put them back on
    // the same channel; removal and destruction leave the channel dry.
    void bypassTakesEveryBandOff()
    {
        const HSTREAM src = openSine();
        QVERIFY(src);
        AudioInsertRack rack;
        // With the channel set first, adding the insert places its eight effects immediately.
        rack.setChannel(src);
        QPointer<AudioInsertEQ> eq = qobject_cast<AudioInsertEQ *>(rack.addInsert(AudioInsert::EQ8));
        QVERIFY(eq);
        QList<HFX> placed = handles(*eq);
        // A set drops duplicates, so a size of 8 means that each band has an effect of its own.
        QCOMPARE(QSet<HFX>(placed.begin(), placed.end()).size(), 8);
        QVERIFY(!placed.contains(0));
        eq->setParameter(QStringLiteral("Band6/Gain"), 6.0);
        QVERIFY(std::fabs(toneGainDb(src) - 6.0) < 0.1);

        rack.setInsertBypassed(0, true);
        QCOMPARE(handles(*eq), QList<HFX>(8, 0));
        QCOMPARE(eq->channel(), src);
        // With no filter in the path the tone must return almost exactly, so the limit is ten
        // times tighter than for a filtered one.
        QVERIFY(std::fabs(toneGainDb(src)) < 0.01);
        eq->setParameter(QStringLiteral("Band6/Gain"), 9.0); // bypassed: stored, not placed
        QCOMPARE(handles(*eq), QList<HFX>(8, 0));
        QVERIFY(std::fabs(toneGainDb(src)) < 0.01);
        rack.setInsertBypassed(0, false);
        QVERIFY(!handles(*eq).contains(0));
        // The 9 dB set during bypass becomes audible once the effects return, not the 6 dB from
        // before.
        QVERIFY(std::fabs(toneGainDb(src) - 9.0) < 0.1);

        // Switching the insert inactive is a separate state from bypass but has the same effect on
        // the channel.
        rack.setInsertActive(0, false);
        QCOMPARE(handles(*eq), QList<HFX>(8, 0));
        QVERIFY(std::fabs(toneGainDb(src)) < 0.01);
        rack.setInsertActive(0, true);
        QVERIFY(std::fabs(toneGainDb(src) - 9.0) < 0.1);

        // setBand places the band anew while applied.
        EQBand b = eq->band(5);
        // The copy still carries the handle of the placed effect; setBand sees to the replacement
        // itself.
        b.gain = -3.0f;
        eq->setBand(5, b);
        QVERIFY(std::fabs(toneGainDb(src) + 3.0) < 0.1);

        rack.removeInsert(0);
        // The rack deleted the insert, so the QPointer has become null.
        QVERIFY(!eq);
        QVERIFY(std::fabs(toneGainDb(src)) < 0.01);

        // Destroyed while applied, on its own.
        auto *alone = new AudioInsertEQ;
        QVERIFY(alone->applyToChannel(src));
        alone->setParameter(QStringLiteral("Band6/Gain"), 6.0);
        QVERIFY(std::fabs(toneGainDb(src) - 6.0) < 0.1);
        // Deleted without being removed first: the destructor has to take the effects off, as the
        // stream lives on.
        delete alone;
        QVERIFY(std::fabs(toneGainDb(src)) < 0.01);
        BASS_StreamFree(src);
    }

    // Applied to another channel, the effects leave the first one.
    void movesBetweenChannels()
    {
        const HSTREAM a = openSine();
        const HSTREAM b = openSine();
        QVERIFY(a && b);
        AudioInsertEQ eq;
        QVERIFY(eq.applyToChannel(a));
        eq.setParameter(QStringLiteral("Band6/Gain"), 6.0);
        // No removal from a beforehand. Applying to b must clear a by itself and carry the 6 dB
        // along.
        QVERIFY(eq.applyToChannel(b));
        QCOMPARE(eq.channel(), b);
        QVERIFY(std::fabs(toneGainDb(a)) < 0.01);
        QVERIFY(std::fabs(toneGainDb(b) - 6.0) < 0.1);
        QVERIFY(eq.removeFromChannel(a)); // whatever channel is named
        QVERIFY(std::fabs(toneGainDb(b)) < 0.01);
        QCOMPARE(eq.channel(), 0u);
        BASS_StreamFree(a);
        BASS_StreamFree(b);
    }
};

// The moc output included below needs the full class definition, so it comes after it.
ORV_TEST_MAIN(TestAudioInsertEQ)
#include "tst_audioinserteq.moc"
