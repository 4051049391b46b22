/*
 * Tests the MIDI manager from raw bytes to parameter writes, on a fake port layer and a clock
 * moved by hand. Messages enter at three depths: the layer's feed() crosses the thread hand-off,
 * handleRawMessage() starts at decoding, and processIncomingMessage() starts at the realtime
 * filter, so a test can leave out the stages it is not about. Around that path the tests cover the
 * mapping list, learning, and how ports keep their ids while they come and go. The parameter
 * registry and the learn manager are singletons, which cleanup() resets after each test.
 */
#include "OrvTest.h"

#include "FakeMidiInputLayer.h"
#include "LogCapture.h"
#include "SteppedMidiClock.h"

#include "control/ControllableParameterRegistry.h"
#include "control/MidiLearnManager.h"
#include "control/MidiManager.h"
#include "control/midiin/MidiInputLayer.h"

#include <QPoint>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A manager on two fake ports, the first one listening, and a clock the
// test steps.
struct Rig
{
    // The manager owns the layer and the clock. These pointers let a test drive them and are valid
    // while the manager lives.
    FakeMidiInputLayer *layer = nullptr;
    SteppedMidiClock *clock = nullptr;
    std::unique_ptr<MidiManager> manager;
    QString port0;

    explicit Rig(int ports = 2)
    {
        auto fake = std::make_unique<FakeMidiInputLayer>();
        // Port i is called "Controller i" and has the device id 1000 + i. The manager's interface
        // ids add a number to that, giving "1000:0" and "1001:1".
        for (int i = 0; i < ports; ++i)
            fake->portList.append({QStringLiteral("Controller %1").arg(i), quint32(1000 + i)});
        // Taken before the move below, which leaves the unique_ptr empty.
        layer = fake.get();
        auto stepped = std::make_unique<SteppedMidiClock>();
        clock = stepped.get();
        manager = std::make_unique<MidiManager>(std::move(fake), std::move(stepped));
        port0 = QStringLiteral("1000:0");
        // Opens port 0 alone. Tests on closed ports rely on port 1 being listed but not listening.
        manager->setInterfaceActive(port0, true);
    }
};

// The marker travels in the number field, where the list tests read it back to see which of
// several mappings on one target was kept.
MidiMapping mappingFor(const QString &target, int marker = 0)
{
    MidiMapping m;
    m.targetParameterId = target;
    m.number = marker;
    return m;
}

// Registers id with a setter that records what it receives.
void registerRecorded(const QString &id, QList<double> *written, double minimum = 0.0, double maximum = 1.0)
{
    ControllableParameter p;
    p.id = id;
    p.name = id;
    p.minimum = minimum;
    p.maximum = maximum;
    // Keeps the pointer and not a copy of the list, so the list has to live as long as messages
    // may reach this parameter.
    p.setter = [written](const QVariant &v) { written->append(v.toDouble()); };
    ControllableParameterRegistry::instance()->registerParameter(p);
}

QStringList targetsOf(const QList<MidiMapping> &mappings)
{
    QStringList list;
    // 99 is the marker storesLearnedMappings() gives to the learned mapping. It shows as a star,
    // so "b*" means that the mapping on b is the new one.
    for (const MidiMapping &m : mappings)
        list << (m.number == 99 ? m.targetParameterId + QLatin1Char('*') : m.targetParameterId);
    return list;
}

} // namespace

// Tests that need a manager build their own, so ports, clock and mappings start afresh each time.
class TestMidiManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Disarms for the next test: while learning is on, the filter is bypassed, and with a
        // target chosen a message would become a mapping instead of moving a parameter.
        MidiLearnManager::instance()->setLearnEnabled(false);
        ControllableParameterRegistry::instance()->clear();
    }

    // A message reaches its parameter through the matching mapping.
    void appliesMatchingMappings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<double>>("written");

        const int cc = MidiMapping::CC, note = MidiMapping::Note, bend = MidiMapping::Pitchbend;
        const int absolute = MidiMapping::Absolute, toggle = MidiMapping::Toggle;
        // B2 is a control change on channel 2, counted from 0; 07 is the controller and hex 64 is
        // the value 100. On a range of 0 to 1 that gives 100/127, about 0.787.
        QTest::newRow("absolute control change") << QByteArray::fromHex("B20764") << cc << 2 << 7 << absolute
                                                 << false << true << QList<double>{100.0 / 127};
        QTest::newRow("relative is applied as absolute")
            << QByteArray::fromHex("B20764") << cc << 2 << 7 << int(MidiMapping::Relative) << false << true
            << QList<double>{100.0 / 127};
        QTest::newRow("other channel") << QByteArray::fromHex("B30764") << cc << 2 << 7 << absolute << false
                                       << true << QList<double>{};
        QTest::newRow("other controller") << QByteArray::fromHex("B20864") << cc << 2 << 7 << absolute << false
                                          << true << QList<double>{};
        QTest::newRow("disabled") << QByteArray::fromHex("B20764") << cc << 2 << 7 << absolute << false << false
                                  << QList<double>{};
        // A toggle acts on the press and writes the maximum, 0.8 here. The two releases below, a
        // note off and a note on with velocity 0, write nothing.
        QTest::newRow("toggle on press") << QByteArray::fromHex("903C7F") << note << 0 << 60 << toggle << false
                                         << true << QList<double>{0.8};
        QTest::newRow("toggle ignores the note off") << QByteArray::fromHex("803C40") << note << 0 << 60 << toggle
                                                     << false << true << QList<double>{};
        QTest::newRow("toggle ignores velocity 0") << QByteArray::fromHex("903C00") << note << 0 << 60 << toggle
                                                   << false << true << QList<double>{};
        // In absolute mode a note off counts as value 0, whatever its release velocity. It writes
        // the minimum, 0.2, or the maximum, 0.8, when inverted.
        QTest::newRow("absolute note off: minimum") << QByteArray::fromHex("803C40") << note << 0 << 60 << absolute
                                                    << false << true << QList<double>{0.2};
        QTest::newRow("absolute note off inverted: maximum")
            << QByteArray::fromHex("803C40") << note << 0 << 60 << absolute << true << true << QList<double>{0.8};
        // The mapping asks for number 5, which is ignored because pitch bend carries no number.
        // The high byte, hex 40, is 64, so the result is 0.2 + 0.6 * 64/127, about 0.502.
        QTest::newRow("pitch bend matches any number") << QByteArray::fromHex("E00040") << bend << 0 << 5
                                                       << absolute << false << true
                                                       << QList<double>{0.2 + 0.6 * 64 / 127};
    }
    void appliesMatchingMappings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(int, number);
        QFETCH(int, mode);
        QFETCH(bool, inverted);
        QFETCH(bool, enabled);
        QFETCH(QList<double>, written);

        Rig rig;
        QList<double> got;
        registerRecorded(QStringLiteral("Orvalis/track/1/volume"), &got);
        MidiMapping m;
        m.sourceInterfaceId = rig.port0;
        m.messageType = MidiMapping::MessageType(type);
        m.channel = channel;
        m.number = number;
        m.mode = MidiMapping::Mode(mode);
        m.inverted = inverted;
        m.enabled = enabled;
        m.targetParameterId = QStringLiteral("Orvalis/track/1/volume");
        // Control changes keep the default range, on which their expected 100/127 rests. The
        // others use 0.2 to 0.8, so a written minimum cannot be taken for a plain 0.
        if (type != MidiMapping::CC) {
            m.destinationMinimum = 0.2;
            m.destinationMaximum = 0.8;
        }
        rig.manager->setMappings({m});
        QSignalSpy applied(rig.manager.get(), &MidiManager::midiMappingApplied);
        // Runs on this thread without the queue, so the results can be read as soon as it returns.
        rig.manager->handleRawMessage(0, bytes);
        QCOMPARE(got.size(), written.size());
        // The sizes were compared first, so the index is valid in both lists. The tolerance
        // absorbs the rounding of the scaling.
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got.at(i) - written.at(i)) < 1e-9, qPrintable(QString::number(got.at(i))));
        // A toggle writes its parameter without emitting midiMappingApplied. In the other modes
        // there is one signal for each write.
        QCOMPARE(applied.count(), mode == MidiMapping::Toggle ? 0 : int(written.size()));
    }

    // Every matching mapping fires; one whose target is gone is skipped with
    // a warning and does not stop the others.
    void unregisteredTargetSkippedOthersApplied()
    {
        Rig rig;
        QList<double> first, second;
        registerRecorded(QStringLiteral("a"), &first);
        registerRecorded(QStringLiteral("b"), &second);
        QList<MidiMapping> list;
        // The missing target comes first, so a loop that stopped there would leave both recorded
        // lists empty.
        for (const char *target : {"gone", "a", "b"}) {
            MidiMapping m;
            m.sourceInterfaceId = rig.port0;
            // Type, channel and range keep their defaults, which fit B0 07 7F: control change 7 on
            // channel 0 with value 127, written as 1.0.
            m.number = 7;
            m.targetParameterId = QString::fromLatin1(target);
            list << m;
        }
        rig.manager->setMappings(list);
        QSignalSpy applied(rig.manager.get(), &MidiManager::midiMappingApplied);
        LogCapture log;
        rig.manager->handleRawMessage(0, QByteArray::fromHex("B0077F"));
        QCOMPARE(log.warnings(), QStringList{"[MidiManager] mapping target is not registered \"gone\""});
        QCOMPARE(first, QList<double>{1.0});
        QCOMPARE(second, QList<double>{1.0});
        QCOMPARE(applied.count(), 2);
        // The signal carries the target's id and the scaled value, not the 127 of the message.
        QCOMPARE(applied.at(0), (QList<QVariant>{QStringLiteral("a"), 1.0}));
    }

    // Armed with a target, the next message makes a mapping and moves
    // nothing; learning the same target again replaces it in place.
    void learnedMessageMakesAMappingNotAMove()
    {
        Rig rig;
        QList<double> got;
        const QString target = QStringLiteral("Orvalis/track/2/volume");
        registerRecorded(target, &got, 0.0, 2.0);
        // An unrelated mapping holds row 0, so replacing in place can be told from appending: the
        // learned mapping has to be in row 1 of a list that still has two rows.
        MidiMapping other;
        other.targetParameterId = QStringLiteral("x");
        MidiMapping existing;
        existing.sourceInterfaceId = rig.port0;
        existing.number = 1;
        existing.targetParameterId = target;
        rig.manager->setMappings({other, existing});

        // The spies are created after setMappings(), so the change signal of that call is not
        // counted.
        QSignalSpy learned(rig.manager.get(), &MidiManager::mappingLearned);
        QSignalSpy changed(rig.manager.get(), &MidiManager::mappingsChanged);
        QSignalSpy replaced(rig.manager.get(), &MidiManager::mappingReplacedForTarget);
        QSignalSpy applied(rig.manager.get(), &MidiManager::midiMappingApplied);
        QSignalSpy armed(rig.manager.get(), &MidiManager::midiLearnEnabledChanged);
        rig.manager->setMidiLearnEnabled(true);
        // Chooses the target directly, in place of the operator's click. Arming comes first and
        // the target second.
        MidiLearnManager::instance()->setCurrentTargetAddress(target);
        // Control change 7 on channel 3. Type, channel and number go into the mapping, while the
        // value 64 must not reach the parameter.
        rig.manager->handleRawMessage(0, QByteArray::fromHex("B30740"));

        QCOMPARE(learned.count(), 1);
        const auto m = learned.at(0).at(0).value<MidiMapping>();
        QCOMPARE(m.channel, 3);
        QCOMPARE(m.number, 7);
        // The top comes from the parameter's registered range, 0 to 2, which is why full travel
        // writes 2.0 at the end.
        QCOMPARE(m.destinationMaximum, 2.0);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.at(0).at(0).toString(), target);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.manager->mappings().size(), 2);
        QCOMPARE(rig.manager->mappings().at(1), m);
        QVERIFY(got.isEmpty());
        QCOMPARE(applied.count(), 0);
        QCOMPARE(armed.count(), 2); // armed, then disarmed by the mapping
        QVERIFY(!MidiLearnManager::instance()->isLearnEnabled());

        // Disarmed: the same message now moves the parameter.
        rig.manager->handleRawMessage(0, QByteArray::fromHex("B3077F"));
        // A single entry shows that the learning message left nothing behind to be written later.
        QCOMPARE(got, QList<double>{2.0});
    }

    // Bytes from a worker thread through the queue to the decoded message.
    void decodesThroughTheInputLayer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type"); // -1: not decoded
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("value");

        QTest::newRow("control change") << QByteArray::fromHex("B20764") << int(MidiMapping::CC) << 2 << 7 << 100;
        // A bend is reduced to its high seven bits: 00 40 gives 64 and 7F 7F gives 127. Having no
        // controller number, it reports -1.
        QTest::newRow("pitch bend centre") << QByteArray::fromHex("E00040") << int(MidiMapping::Pitchbend) << 0
                                           << -1 << 64;
        QTest::newRow("pitch bend top") << QByteArray::fromHex("EF7F7F") << int(MidiMapping::Pitchbend) << 15 << -1
                                        << 127;
        QTest::newRow("pitch bend bottom") << QByteArray::fromHex("E00000") << int(MidiMapping::Pitchbend) << 0
                                           << -1 << 0;
        QTest::newRow("note on") << QByteArray::fromHex("913C7F") << int(MidiMapping::Note) << 1 << 60 << 127;
        // Both ways of ending a note arrive as value 0, so a receiver need not tell them apart.
        // The release velocity, hex 40 in the next row, is dropped.
        QTest::newRow("note on, velocity 0") << QByteArray::fromHex("903C00") << int(MidiMapping::Note) << 0 << 60
                                             << 0;
        QTest::newRow("note off keeps no velocity") << QByteArray::fromHex("803C40") << int(MidiMapping::Note) << 0
                                                    << 60 << 0;
        // For rows with type -1 the last three columns are not read, because the test returns once
        // it has seen that nothing was decoded.
        QTest::newRow("program change") << QByteArray::fromHex("C005") << -1 << 0 << 0 << 0;
        QTest::newRow("short control change") << QByteArray::fromHex("B007") << -1 << 0 << 0 << 0;
        QTest::newRow("clock") << QByteArray::fromHex("F8") << -1 << 0 << 0 << 0;
        // Two messages in one packet: the first, with value 5, is decoded and the second is not,
        // while the raw signal still carries all six bytes.
        QTest::newRow("only the first message") << QByteArray::fromHex("B00705B00706") << int(MidiMapping::CC) << 0
                                                << 7 << 5;
    }
    void decodesThroughTheInputLayer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(int, number);
        QFETCH(int, value);

        Rig rig;
        QSignalSpy raw(rig.manager.get(), &MidiManager::rawMidiMessageReceived);
        QSignalSpy decoded(rig.manager.get(), &MidiManager::midiMessageReceived);
        rig.layer->feed(0, {bytes});
        // The bytes reach this thread through the event loop, so the test has to wait. Handling
        // one packet emits both signals, so the decoded count can then be read without a second
        // wait.
        QTRY_COMPARE(raw.count(), 1);
        QCOMPARE(raw.at(0).at(0).toString(), rig.port0);
        QCOMPARE(raw.at(0).at(1).toString(), QStringLiteral("Controller 0"));
        QCOMPARE(raw.at(0).at(2).toByteArray(), bytes);
        if (type < 0) {
            QCOMPARE(decoded.count(), 0);
            return;
        }
        QCOMPARE(decoded.count(), 1);
        const QList<QVariant> m = decoded.at(0);
        QCOMPARE(m.at(0).toString(), rig.port0);
        QCOMPARE(int(m.at(1).value<MidiMapping::MessageType>()), type);
        QCOMPARE(m.at(2).toInt(), channel);
        QCOMPARE(m.at(3).toInt(), number);
        QCOMPARE(m.at(4).toInt(), value);
    }

    // The id of a port stays the same across runs and ALSA renumberings.
    void portNamesAndIds_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("name");
        // The interface ids that mappings hold contain this number. Computing it in another way
        // would part existing mappings from their ports, and the literal values below would then
        // fail.
        QTest::addColumn<quint32>("id");

        const QString lcxl = QStringLiteral("Launch Control XL:Launch Control XL MIDI 1");
        // The numbers ALSA appends are cut off before the id is computed, so 24:0, 28:0 and no
        // numbers at all lead to one name and one id.
        QTest::newRow("ALSA") << "alsa" << lcxl + " 24:0" << lcxl << quint32(4181963734u);
        QTest::newRow("ALSA, renumbered") << "alsa" << lcxl + " 28:0" << lcxl << quint32(4181963734u);
        QTest::newRow("ALSA, no numbers") << "alsa" << lcxl << lcxl << quint32(4181963734u);
        // The input system goes into the id too, so the same name gives another number under JACK.
        QTest::newRow("JACK, same name, other id") << "jack" << lcxl << lcxl << quint32(202272724u);
        // Under JACK trailing digits belong to the name and stay. This row is about that name; its
        // id is taken from the same call.
        QTest::newRow("JACK keeps its numbers") << "jack" << "a2j:Midi 14:0" << "a2j:Midi 14:0"
                                                << MidiInputLayer::portFromListedName("jack", "a2j:Midi 14:0").deviceId;
    }
    void portNamesAndIds()
    {
        QFETCH(QString, system);
        QFETCH(QString, listed);
        QFETCH(QString, name);
        QFETCH(quint32, id);
        const MidiInputLayer::Port port = MidiInputLayer::portFromListedName(system, listed);
        QCOMPARE(port.name, name);
        QCOMPARE(port.deviceId, id);
    }

    // A port that is listed but closed, or not listed: raw only.
    void closedAndUnknownPortsAreNotDecoded()
    {
        Rig rig;
        QSignalSpy raw(rig.manager.get(), &MidiManager::rawMidiMessageReceived);
        QSignalSpy decoded(rig.manager.get(), &MidiManager::midiMessageReceived);
        // Port 1 is listed but Rig did not open it. Index 7 lies beyond the two ports, so its id
        // and name are made up from the index.
        rig.manager->handleRawMessage(1, QByteArray::fromHex("B00740"));
        rig.manager->handleRawMessage(7, QByteArray::fromHex("B00740"));
        QCOMPARE(raw.count(), 2);
        QCOMPARE(raw.at(1).at(0).toString(), QStringLiteral("device:7"));
        QCOMPARE(raw.at(1).at(1).toString(), QStringLiteral("MIDI device 7"));
        QCOMPARE(decoded.count(), 0);
    }

    void scalesThroughTheRanges_data()
    {
        QTest::addColumn<double>("sourceMinimum");
        QTest::addColumn<double>("sourceMaximum");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("expected");

        QTest::newRow("whole travel, bottom") << 0.0 << 1.0 << false << 0 << 10.0;
        // 100/127 of the way from 10 to 20 is about 17.87. As the destination does not start at 0,
        // a forgotten offset would show.
        QTest::newRow("whole travel, 100") << 0.0 << 1.0 << false << 100 << 10.0 + 10.0 * 100 / 127;
        QTest::newRow("whole travel, top, inverted") << 0.0 << 1.0 << true << 127 << 10.0;
        // 31/127 is about 0.244, below the start at 0.25, so it is held at the bottom instead of
        // running past it. 32/127, about 0.252, is the first value inside and gives about 10.04.
        QTest::newRow("quarter range, 31 is the bottom") << 0.25 << 0.75 << false << 31 << 10.0;
        QTest::newRow("quarter range, 32 above it") << 0.25 << 0.75 << false << 32
                                                    << 10.0 + 10.0 * (32.0 / 127 - 0.25) / 0.5;
        // 96/127 is about 0.756, just past 0.75, and is held at the top. Inverted, the two clamped
        // ends change places.
        QTest::newRow("quarter range, 96 is the top") << 0.25 << 0.75 << false << 96 << 20.0;
        QTest::newRow("quarter range, 31 inverted") << 0.25 << 0.75 << true << 31 << 20.0;
        QTest::newRow("quarter range, 96 inverted") << 0.25 << 0.75 << true << 96 << 10.0;
        // With equal ends there is no width to divide by. The position, 127/127 = 1, is then used
        // as it stands and gives 20.
        QTest::newRow("no width: value unchanged") << 0.5 << 0.5 << false << 127 << 20.0;
    }
    void scalesThroughTheRanges()
    {
        QFETCH(double, sourceMinimum);
        QFETCH(double, sourceMaximum);
        QFETCH(bool, inverted);
        QFETCH(int, value);
        QFETCH(double, expected);

        MidiMapping m;
        m.sourceMinimum = sourceMinimum;
        m.sourceMaximum = sourceMaximum;
        m.destinationMinimum = 10.0;
        m.destinationMaximum = 20.0;
        m.inverted = inverted;
        QVERIFY(qAbs(MidiManager::scaleValue(m, value) - expected) < 1e-9);
    }

    // Ends so far apart that their difference overflows still give a
    // number between them.
    void scalesBetweenEndsFarApart_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<double>("expected");
        QTest::newRow("bottom") << 0 << false << -1.7e308;
        QTest::newRow("top") << 127 << false << 1.7e308;
        QTest::newRow("bottom inverted") << 0 << true << 1.7e308;
        // The ends are 3.4e308 apart, more than a double can hold, so each end is weighted on its
        // own: 63/127 of the lower plus 64/127 of the upper leaves about 1.34e306.
        QTest::newRow("middle") << 64 << false << -1.7e308 * (63.0 / 127) + 1.7e308 * (64.0 / 127);
    }
    void scalesBetweenEndsFarApart()
    {
        QFETCH(int, value);
        QFETCH(bool, inverted);
        QFETCH(double, expected);
        MidiMapping m;
        m.destinationMinimum = -1.7e308;
        m.destinationMaximum = 1.7e308;
        m.inverted = inverted;
        const double scaled = MidiManager::scaleValue(m, value);
        // Checked before the comparison, so an overflow to infinity is reported as such.
        QVERIFY(std::isfinite(scaled));
        QCOMPARE(scaled, expected);
    }

    // Each point: x = milliseconds after the previous message, y = value;
    // expected: x = time of delivery, y = value.
    void filtersOnASteppedClock_data()
    {
        QTest::addColumn<bool>("learnArmed");
        QTest::addColumn<QList<QPoint>>("sent");
        QTest::addColumn<QList<QPoint>>("delivered");

        // The messages come at 0, 3, 6, 9, 12 and 13 ms. 11 and 12 are held back; 14 comes 9 ms
        // and four steps after the delivered 10, passes, and takes the place of the held 12. The
        // second 14 is a repeat and is dropped.
        QTest::newRow("small steps, a jump, a repeat, the top")
            << false << QList<QPoint>{{0, 10}, {3, 11}, {3, 12}, {3, 14}, {3, 14}, {1, 127}}
            << QList<QPoint>{{0, 10}, {9, 14}, {13, 127}};
        // 12 is sent at 6 ms and delivered at 14, so the 8 ms run from the last message held back
        // and not from the delivery at 0. It replaces the 11, which is not delivered.
        QTest::newRow("small steps, then silence: the last arrives once")
            << false << QList<QPoint>{{0, 10}, {3, 11}, {3, 12}} << QList<QPoint>{{0, 10}, {14, 12}};
        // At 6 ms the control is back at 10, which the receiver already has. The held 11 has to be
        // dropped, or the receiver would be left on a value the control has moved away from.
        QTest::newRow("back to the delivered value: nothing trails")
            << false << QList<QPoint>{{0, 10}, {3, 11}, {3, 10}} << QList<QPoint>{{0, 10}};
        // A gap of exactly 8 ms is enough, even for a single step.
        QTest::newRow("after the interval everything passes")
            << false << QList<QPoint>{{0, 10}, {8, 11}, {8, 12}} << QList<QPoint>{{0, 10}, {8, 11}, {16, 12}};
        // The ends are not held back, so a fader pushed home arrives there at once: 0 passes 1 ms
        // and one step after 1, and 127 likewise after 126. The 126 itself is a large jump.
        QTest::newRow("0 and 127 always get through")
            << false << QList<QPoint>{{0, 1}, {1, 0}, {1, 126}, {1, 127}}
            << QList<QPoint>{{0, 1}, {1, 0}, {2, 126}, {3, 127}};
        // With learning armed even the repeated 11 is delivered, at the moment it was sent.
        QTest::newRow("learn armed: bypassed")
            << true << QList<QPoint>{{0, 10}, {3, 11}, {3, 11}} << QList<QPoint>{{0, 10}, {3, 11}, {6, 11}};
    }
    void filtersOnASteppedClock()
    {
        QFETCH(bool, learnArmed);
        QFETCH(QList<QPoint>, sent);
        QFETCH(QList<QPoint>, delivered);

        Rig rig;
        MidiLearnManager::instance()->setLearnEnabled(learnArmed);
        QList<QPoint> got;
        connect(rig.manager.get(), &MidiManager::midiMessageReceived, this,
                [&](const QString &, MidiMapping::MessageType, int, int, int value) {
                    // Reads the clock at delivery, so a value that was held back shows the time of
                    // its release.
                    got.append(QPoint(int(rig.clock->nowMs()), value));
                });
        for (const QPoint &p : sent) {
            rig.clock->advance(p.x());
            // Enters behind the decoding, at the filter. Port, type, channel and number stay the
            // same, so the messages share one filter memory.
            rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 7, p.y());
        }
        // Long enough for a held value to come out. After that the list must be exactly as
        // expected and no wake may be left on the clock.
        rig.clock->advance(1000);
        QCOMPARE(got, delivered);
        QVERIFY(!rig.clock->wakePending());
    }

    // A held-back value goes nowhere once its port closed or learn is armed.
    void heldBackValueDropped_data()
    {
        QTest::addColumn<bool>("closePort");
        QTest::newRow("port closed") << true;
        QTest::newRow("learn armed") << false;
    }
    void heldBackValueDropped()
    {
        QFETCH(bool, closePort);
        Rig rig;
        QSignalSpy received(rig.manager.get(), &MidiManager::midiMessageReceived);
        rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 7, 10);
        rig.clock->advance(2);
        // One step and 2 ms after the delivered 10, so the 11 is waiting when the port is closed
        // or learning is armed.
        rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 7, 11);
        if (closePort)
            rig.manager->setInterfaceActive(rig.port0, false);
        else
            MidiLearnManager::instance()->setLearnEnabled(true);
        rig.clock->advance(100);
        // The one message received is the 10; the wake has to be gone as well, not merely without
        // effect.
        QCOMPARE(received.count(), 1);
        QVERIFY(!rig.clock->wakePending());
    }

    // Each control has its own memory; a setting change forgets them all.
    void filterKeysAndSettings()
    {
        Rig rig;
        QList<int> got;
        connect(rig.manager.get(), &MidiManager::midiMessageReceived, this,
                [&](const QString &, MidiMapping::MessageType, int, int number, int value) {
                    // Packs controller and value into one number: controller 7 with value 10
                    // becomes 7010.
                    got.append(number * 1000 + value);
                });
        rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 7, 10);
        // Sent at the same instant as the message of controller 7 and only one step away from it.
        // It passes because controller 8 has no history yet.
        rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 8, 11);
        rig.clock->advance(1);
        rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 7, 11);
        QCOMPARE(got, (QList<int>{7010, 8011}));

        QSignalSpy changed(rig.manager.get(), &MidiManager::realtimeFilterSettingsChanged);
        // Limited to 1000 and announced as one change. Setting 1000 again then changes nothing and
        // emits nothing.
        rig.manager->setRealtimeFilterMinIntervalMs(5000);
        QCOMPARE(rig.manager->realtimeFilterMinIntervalMs(), 1000);
        rig.manager->setRealtimeFilterMinIntervalMs(1000);
        // Limited to 0, the second change. The filter is already enabled, so enabling it once more
        // adds no signal and the count stays at 2.
        rig.manager->setRealtimeFilterSmallDelta(-3);
        QCOMPARE(rig.manager->realtimeFilterSmallDelta(), 0);
        rig.manager->setRealtimeFilterEnabled(true);
        QCOMPARE(changed.count(), 2);
        // The held-back 11 is forgotten with the state.
        rig.clock->advance(2000);
        QCOMPARE(got, (QList<int>{7010, 8011}));
        // Forgotten state: the same value passes again as a first message.
        rig.manager->processIncomingMessage(rig.port0, MidiMapping::CC, 0, 8, 11);
        QCOMPARE(got.last(), 8011);
        // The last entry was 8011 before this message too, so it is the size that shows a second
        // delivery.
        QCOMPARE(got.size(), 3);
    }

    void storesLearnedMappings_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after"); // * marks the learned mapping
        QTest::addColumn<bool>("overwrote");

        QTest::newRow("new target appended") << QStringList{"a", "b"} << "c" << -1 << QStringList{"a", "b", "c*"}
                                             << false;
        QTest::newRow("known target replaced in place")
            << QStringList{"a", "b", "c"} << "b" << -1 << QStringList{"a", "b*", "c"} << true;
        // A list of two has no row 5, so the target decides as it does for -1, and a is replaced
        // where it stands.
        QTest::newRow("row past the end, known target")
            << QStringList{"a", "b"} << "a" << 5 << QStringList{"a*", "b"} << true;
        // The learned mapping takes row 2, overwriting c, and the older mapping of x in row 5 is
        // removed, so x is still mapped only once.
        QTest::newRow("row 2 while row 5 maps the target")
            << QStringList{"a", "b", "c", "d", "e", "x"} << "x" << 2 << QStringList{"a", "b", "x*", "d", "e"} << true;
        // Row 3 counts in the list as it was, so d is overwritten. With x removed from row 1 the
        // learned mapping ends up at index 2. Removing first and then writing to row 3 would
        // overwrite e instead.
        QTest::newRow("row 3 while row 1 maps the target")
            << QStringList{"a", "x", "c", "d", "e"} << "x" << 3 << QStringList{"a", "c", "x*", "e"} << true;
        // z is a new target, yet the result is true, because the mapping that held row 1 is lost.
        QTest::newRow("row given a new target") << QStringList{"a", "b", "c"} << "z" << 1
                                                << QStringList{"a", "z*", "c"} << true;
        // An empty target does not match another empty one, so the learned mapping is appended and
        // nothing is overwritten.
        QTest::newRow("empty target never matches")
            << QStringList{"a", ""} << "" << -1 << QStringList{"a", "", "*"} << false;
    }
    void storesLearnedMappings()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, target);
        QFETCH(int, row);
        QFETCH(QStringList, after);
        QFETCH(bool, overwrote);

        Rig rig;
        QList<MidiMapping> list;
        for (const QString &t : before)
            list << mappingFor(t);
        rig.manager->setMappings(list);
        QCOMPARE(rig.manager->storeLearnedMapping(mappingFor(target, 99), row), overwrote);
        QCOMPARE(targetsOf(rig.manager->mappings()), after);
    }

    void setMappingsKeepsOnePerTarget_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("kept"); // target#marker, marker = position given
        QTest::addColumn<QStringList>("named"); // the log's lines

        // The log counts mappings from 1 and the markers count from 0, so the mapping kept as a#2
        // is called mapping 3 in its line.
        const QString replaces = QStringLiteral("[MidiManager] mapping %1 replaces mapping %2 on the same target %3");
        // The later mapping wins but takes the place of the earlier one, so b keeps its position.
        QTest::newRow("later overwrites at the earlier place")
            << QStringList{"a", "b", "a"} << QStringList{"a#2", "b#1"} << QStringList{replaces.arg(3).arg(1).arg("a")};
        QTest::newRow("empty targets all kept")
            << QStringList{"", "a", ""} << QStringList{"#0", "a#1", "#2"} << QStringList{};
        // Each line names the mapping that was in place at that moment: 2 replaces 1, and then 4
        // replaces 2, not 1.
        QTest::newRow("three for one target")
            << QStringList{"x", "x", "y", "x"} << QStringList{"x#3", "y#2"}
            << QStringList{replaces.arg(2).arg(1).arg("x"), replaces.arg(4).arg(2).arg("x")};
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{};
    }
    void setMappingsKeepsOnePerTarget()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, named);

        Rig rig;
        QList<MidiMapping> list;
        for (int i = 0; i < given.size(); ++i)
            list << mappingFor(given.at(i), i);
        QSignalSpy changed(rig.manager.get(), &MidiManager::mappingsChanged);
        LogCapture log;
        rig.manager->setMappings(list);
        // Handing the kept list back adds no warning, since no target repeats any more. The change
        // is still announced, hence the count of 2 below.
        rig.manager->setMappings(rig.manager->mappings());
        QCOMPARE(log.warnings(), named);
        // The list the manager keeps, with the same account.
        QList<std::pair<qsizetype, qsizetype>> repeats;
        // The static function has to give the same list without a manager, and one entry in
        // repeats for each line logged.
        QCOMPARE(MidiManager::onePerTarget(list, &repeats), rig.manager->mappings());
        QCOMPARE(repeats.size(), named.size());
        QStringList got;
        for (const MidiMapping &m : rig.manager->mappings())
            got << QStringLiteral("%1#%2").arg(m.targetParameterId).arg(m.number);
        QCOMPARE(got, kept);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<QList<MidiMapping>>(), rig.manager->mappings());
    }

    void relearnRowOutsideTheListWarns()
    {
        Rig rig;
        rig.manager->setMappings({mappingFor(QStringLiteral("a"))});
        LogCapture log;
        // With one mapping only row 0 is valid: 1 lies just past the end and -1 before the start.
        rig.manager->learnMappingAt(1);
        rig.manager->learnMappingAt(-1);
        QCOMPARE(log.warnings(), (QStringList{"[MidiManager] cannot relearn invalid mapping row 1",
                                              "[MidiManager] cannot relearn invalid mapping row -1"}));
    }

    void opensAndClosesPorts()
    {
        Rig rig;
        QSignalSpy state(rig.manager.get(), &MidiManager::interfaceStateChanged);
        QSignalSpy devices(rig.manager.get(), &MidiManager::inputDevicesChanged);
        LogCapture log;

        // Already open: signals again, not opened twice.
        const int inits = rig.layer->initCalls;
        rig.manager->setInterfaceActive(rig.port0, true);
        QCOMPARE(rig.layer->initCalls, inits);
        QCOMPARE(state.count(), 1);
        QCOMPARE(devices.count(), 1);

        rig.manager->setInterfaceActive(QStringLiteral("1001:1"), true);
        QCOMPARE(rig.layer->openIndexes().size(), 2);
        QCOMPARE(rig.manager->inputDevices().at(1).active, true);
        rig.manager->setInterfaceActive(rig.port0, false);
        QVERIFY(!rig.layer->isOpen(0));
        QCOMPARE(rig.manager->inputDevices().at(0).active, false);
        QCOMPARE(state.last(), (QList<QVariant>{rig.port0, false}));
        QVERIFY(log.warnings().isEmpty());

        state.clear();
        devices.clear();
        // The whole id has to match. Both device ids are known, but 1000 does not go with number
        // 9, nor 1001 with number 0.
        rig.manager->setInterfaceActive(QStringLiteral("1000:9"), true);
        rig.manager->setInterfaceActive(QStringLiteral("1001:0"), true);
        rig.layer->failInit.insert(0);
        rig.manager->setInterfaceActive(rig.port0, true);
        // Cleared so that the next attempt gets past the initialisation and fails at the start,
        // which has a warning of its own.
        rig.layer->failInit.clear();
        rig.layer->failStart.insert(0);
        rig.manager->setInterfaceActive(rig.port0, true);
        QCOMPARE(log.warnings(), (QStringList{
                                     "[MidiManager] cannot change unknown MIDI interface \"1000:9\"",
                                     "[MidiManager] cannot change unknown MIDI interface \"1001:0\"",
                                     "[MidiManager] cannot initialize MIDI input 0 MIDI error \"refused\"",
                                     "[MidiManager] cannot start MIDI input 0 MIDI error \"refused\"",
                                 }));
        // Four failed requests emit nothing, so listeners hear of a state only when it was
        // reached.
        QCOMPARE(state.count(), 0);
        QCOMPARE(devices.count(), 0);
        // A port that was initialised but could not be started must not stay open.
        QVERIFY(!rig.layer->isOpen(0));
        QCOMPARE(rig.manager->inputDevices().at(0).active, false);
    }

    // Ports plugged and unplugged between listings, the second one
    // listening: a port keeps its id while it is listed and gets it back when
    // it returns; a listened one stays listed while it is gone and listens
    // again where it returns. A listing names its ports by their name and a
    // number: a port listed under another number is another port of that
    // name, as ALSA numbers one that was plugged again.
    void portsFollowThePlugs_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("listings");
        QTest::addColumn<QStringList>("devices"); // name, id, index, "on" when listening
        QTest::addColumn<QList<int>>("open");
        QTest::addColumn<QStringList>("said");
        // Counts initialisations made by the listings, which shows whether a port was left alone,
        // with 0, or opened anew.
        QTest::addColumn<int>("opened"); // ports opened by the listings

        const QString abc = QStringLiteral("A1 B1 C1");
        const QString xx = QStringLiteral("X1 X2");
        // The id's second number stays with the port, while the last number is its present index.
        // In "C 1002:2 1" port C has kept its id and moved to index 1.
        const QStringList listed{"A 1000:0 0", "B 1001:1 1 on", "C 1002:2 2"};
        QTest::newRow("nothing moved") << abc << QStringList{abc} << listed << QList<int>{1} << QStringList{} << 0;
        // Index -1 marks a port that is gone. It is shown after those present and stays on, since
        // it is still awaited.
        QTest::newRow("listened port unplugged")
            << abc << QStringList{"A1 C1"} << QStringList{"A 1000:0 0", "C 1002:2 1", "B 1001:1 -1 on"}
            << QList<int>{} << QStringList{"1001:1 gone"} << 0;
        QTest::newRow("back at its index") << abc << QStringList{"A1 C1", "A1 B2 C1"} << listed << QList<int>{1}
                                           << QStringList{"1001:1 gone", "1001:1 back"} << 1;
        QTest::newRow("back at another index")
            << abc << QStringList{"A1 C1", "A1 C1 B2"} << QStringList{"A 1000:0 0", "C 1002:2 1", "B 1001:1 2 on"}
            << QList<int>{2} << QStringList{"1001:1 gone", "1001:1 back"} << 1;
        // B is in both listings, so nothing is said. B2 in place of B1 means another plugging, so
        // the port is opened once more although its name and index are unchanged.
        QTest::newRow("unplugged and back between two listings")
            << abc << QStringList{"A1 B2 C1"} << listed << QList<int>{1} << QStringList{} << 1;
        // B moves from index 1 to 0 and is opened there. Holding on to index 1 would mean
        // listening to C.
        QTest::newRow("port before it unplugged: it listens at its new index, the third stays closed")
            << abc << QStringList{"B1 C1"} << QStringList{"B 1001:1 0 on", "C 1002:2 1"} << QList<int>{0}
            << QStringList{} << 1;
        QTest::newRow("port not listened unplugged: gone from the list")
            << abc << QStringList{"A1 B1"} << QStringList{"A 1000:0 0", "B 1001:1 1 on"} << QList<int>{1}
            << QStringList{} << 0;
        // B is opened twice, at index 0 when A goes and at index 1 when A returns. A gets 1000:0
        // back although it had left the list.
        QTest::newRow("port not listened back: its id again, closed")
            << abc << QStringList{"B1 C1", "A2 B1 C1"} << listed << QList<int>{1} << QStringList{} << 2;
        // Both ports share the name and the device id 1005. X1 is still listed, so the listened X2
        // is the one that went, and X1 must not be opened in its place.
        QTest::newRow("same names, the listened one unplugged")
            << xx << QStringList{"X1"} << QStringList{"X 1005:0 0", "X 1005:1 -1 on"} << QList<int>{}
            << QStringList{"1005:1 gone"} << 0;
        QTest::newRow("same names, the listened one back")
            << xx << QStringList{"X1", "X1 X3"} << QStringList{"X 1005:0 0", "X 1005:1 1 on"} << QList<int>{1}
            << QStringList{"1005:1 gone", "1005:1 back"} << 1;
        // X2 is followed by its listed name to index 0 and back to 1, which takes two openings. X3
        // receives 1005:0, the id X1 had.
        QTest::newRow("same names, the other one unplugged and back before it")
            << xx << QStringList{"X2", "X3 X2"} << QStringList{"X 1005:0 0", "X 1005:1 1 on"} << QList<int>{1}
            << QStringList{} << 2;
        // The ids return with the names and not with the order: C comes first and is still 1002:2.
        // B has to be opened again although its index is 1 as before.
        QTest::newRow("every port gone and back in reverse order")
            << abc << QStringList{"", "C2 B2 A2"} << QStringList{"C 1002:2 0", "B 1001:1 1 on", "A 1000:0 2"}
            << QList<int>{1} << QStringList{"1001:1 gone", "1001:1 back"} << 1;
    }
    void portsFollowThePlugs()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, listings);
        QFETCH(QStringList, devices);
        QFETCH(QList<int>, open);
        QFETCH(QStringList, said);
        QFETCH(int, opened);

        // Turns a text into ports: the letter gives name and device id, A being 1000, B 1001 and X
        // 1005, and letter plus digit make the listed name. An empty text gives no ports.
        const auto listing = [](const QString &text) {
            QList<MidiInputLayer::Port> ports;
            for (const QString &port : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString name = port.left(1);
                const quint32 id = name == QLatin1String("X") ? 1005 : 1000 + quint32(name.at(0).unicode() - 'A');
                ports.append({name, id, QStringLiteral("alsa:") + port});
            }
            return ports;
        };

        auto fake = std::make_unique<FakeMidiInputLayer>();
        fake->portList = listing(first);
        FakeMidiInputLayer *layer = fake.get();
        MidiManager manager(std::move(fake), std::make_unique<SteppedMidiClock>());
        // The manager lists its ports when constructed, so the second port's id is known without a
        // refresh.
        const QString listened = manager.inputDevices().at(1).id;
        manager.setInterfaceActive(listened, true);
        QCOMPARE(layer->openIndexes(), QList<int>{1});

        QStringList saidNow;
        connect(&manager, &MidiManager::interfaceAvailabilityChanged, this,
                [&saidNow](const QString &id, const QString &, bool available) {
                    saidNow << id + (available ? QStringLiteral(" back") : QStringLiteral(" gone"));
                });
        // Created after the port was opened. The listings may lose it and open it again, but the
        // choice to listen stays the same, so the count has to remain 0.
        QSignalSpy state(&manager, &MidiManager::interfaceStateChanged);
        const int inits = layer->initCalls;
        for (const QString &text : listings) {
            layer->portList = listing(text);
            manager.refreshInputDevices();
        }

        QStringList shown;
        for (const MidiInputInterface &port : manager.inputDevices()) {
            // A port is available exactly when it has an index; -1 goes with a port that is gone.
            QVERIFY2(port.available == (port.deviceIndex >= 0), qPrintable(port.id));
            shown << QStringLiteral("%1 %2 %3%4")
                         .arg(port.name, port.id)
                         .arg(port.deviceIndex)
                         .arg(port.active ? QStringLiteral(" on") : QString());
        }
        QCOMPARE(shown, devices);
        QList<int> openNow = layer->openIndexes();
        // Sorted, so the comparison does not depend on the order in which the layer names its open
        // ports.
        std::sort(openNow.begin(), openNow.end());
        QCOMPARE(openNow, open);
        QCOMPARE(saidNow, said);
        QCOMPARE(layer->initCalls - inits, opened);
        QCOMPARE(state.count(), 0);

        // What the listening port sends drives the mappings made for it.
        if (open.isEmpty())
            return;
        QList<double> got;
        registerRecorded(QStringLiteral("volume"), &got);
        MidiMapping m;
        // The id dates from before the listings, while the message below comes from the present
        // index. The mapping fires only if the port is still known under its old id.
        m.sourceInterfaceId = listened;
        m.number = 7;
        m.targetParameterId = QStringLiteral("volume");
        manager.setMappings({m});
        layer->feed(open.first(), {QByteArray::fromHex("B0077F")});
        QTRY_COMPARE(got, QList<double>{1.0});
    }

    // A gone port unticked is no longer awaited: out of the list, and left
    // closed when it returns.
    void untickedGonePortIsNotReopened()
    {
        Rig rig;
        // Controller 0 leaves, so Controller 1 moves up to index 0 and the gone port is shown
        // last.
        const MidiInputLayer::Port first = rig.layer->portList.takeFirst();
        rig.manager->refreshInputDevices();
        QCOMPARE(rig.manager->inputDevices().size(), 2);
        QVERIFY(!rig.manager->inputDevices().last().available);
        QSignalSpy state(rig.manager.get(), &MidiManager::interfaceStateChanged);
        // There is no open port to close, yet the change is announced, and the entry leaves the
        // list without another refresh.
        rig.manager->setInterfaceActive(rig.port0, false);
        QCOMPARE(state.count(), 1);
        QCOMPARE(rig.manager->inputDevices().size(), 1);
        rig.layer->portList.append(first);
        rig.manager->refreshInputDevices();
        // It returns at index 1 under its former id, so being closed is due to the request above
        // and not to a new identity.
        QCOMPARE(rig.manager->inputDevices().at(1).id, rig.port0);
        QVERIFY(!rig.manager->inputDevices().at(1).active);
        QVERIFY(rig.layer->openIndexes().isEmpty());
    }

    // The watch lists on its own thread and the manager follows: the port
    // unplugged is said gone, and listens again when plugged back.
    void watchFollowsThePlugs()
    {
        Rig rig;
        QList<double> got;
        registerRecorded(QStringLiteral("volume"), &got);
        MidiMapping m;
        m.sourceInterfaceId = rig.port0;
        m.number = 7;
        m.targetParameterId = QStringLiteral("volume");
        rig.manager->setMappings({m});
        QSignalSpy said(rig.manager.get(), &MidiManager::interfaceAvailabilityChanged);
        rig.manager->startPortWatch(5);

        const QList<MidiInputLayer::Port> both = rig.layer->portList;
        // The watch thread lists the ports from now on, so they are changed through setPorts() and
        // no longer by writing to portList.
        rig.layer->setPorts({both.at(1)});
        QTRY_COMPARE(said.count(), 1);
        QCOMPARE(said.at(0), (QList<QVariant>{rig.port0, QStringLiteral("Controller 0"), false}));
        // The port is closed by the time it is said gone, so no further wait is needed.
        QVERIFY(rig.layer->openIndexes().isEmpty());

        // The port returns behind the other one, at index 1. The mapping made for its id has to
        // respond to messages from the new index.
        rig.layer->setPorts({both.at(1), both.at(0)});
        QTRY_COMPARE(said.count(), 2);
        QCOMPARE(said.at(1), (QList<QVariant>{rig.port0, QStringLiteral("Controller 0"), true}));
        QCOMPARE(rig.layer->openIndexes(), QList<int>{1});
        rig.layer->feed(1, {QByteArray::fromHex("B0077F")});
        QTRY_COMPARE(got, QList<double>{1.0});
    }

    // A missing input system is said once, not at every refresh.
    void missingInputSystemReportedOnce()
    {
        auto fake = std::make_unique<FakeMidiInputLayer>();
        fake->problem = QStringLiteral("JACK: not running");
        // Has to exist before the manager, whose constructor already lists the ports and logs the
        // problem. The refresh after it must add nothing.
        LogCapture log;
        MidiManager manager(std::move(fake), std::make_unique<SteppedMidiClock>());
        manager.refreshInputDevices();
        QVERIFY(manager.inputDevices().isEmpty());
        QCOMPARE(log.warnings(), QStringList{"[MidiManager] MIDI input unavailable: JACK: not running"});
    }

    // Messages cross in order; a full queue drops the excess and says so once.
    void handOffKeepsOrderAndReportsOverflowOnce()
    {
        Rig rig;
        QList<QByteArray> burst;
        // The number is split over two data bytes of seven bits: 3000 becomes 23 and 56, as 23 *
        // 128 + 56 = 3000. Both stay below 128, so they are not negative when read back as char.
        for (int i = 0; i < 5000; ++i)
            burst << QByteArray::fromHex("B0") + char(i / 128) + char(i % 128);
        QList<int> got;
        // Listens to the raw signal, which comes ahead of the filter, so messages are not missing
        // for being small steps.
        connect(rig.manager.get(), &MidiManager::rawMidiMessageReceived, this,
                [&](const QString &, const QString &, const QByteArray &b) { got << (b.at(1) * 128 + b.at(2)); });
        LogCapture log;
        // 3000 messages fit into the queue of 4096, so this burst arrives whole and without a
        // warning.
        rig.layer->feed(0, burst.mid(0, 3000));
        QTRY_COMPARE(got.size(), 3000);
        QVERIFY(log.warnings().isEmpty());
        // Of 5000 messages the first 4096 are kept and the last 904 dropped. The count is exact
        // only if nothing is taken out of the queue while the burst goes in.
        rig.layer->feed(0, burst);
        QTRY_COMPARE(got.size(), 3000 + 4096);
        rig.layer->feed(0, burst);
        QTRY_COMPARE(got.size(), 3000 + 2 * 4096);
        // Lets anything beyond the expected count arrive, so that a surplus would show in the
        // comparison.
        QCoreApplication::processEvents();
        QList<int> expected;
        for (int i = 0; i < 3000; ++i)
            expected << i;
        // Both overflowing bursts run from 0 to 4095: the newest messages are dropped, not the
        // oldest, and the emptied queue takes a full load again.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 4096; ++i)
                expected << i;
        QCOMPARE(got, expected);
        // Two bursts overflowed, but the warning may appear only once.
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY(log.warnings().at(0).startsWith(QStringLiteral("[MidiManager] MIDI input overflow")));
    }
};

ORV_TEST_MAIN(TestMidiManager)
#include "tst_midimanager.moc"
