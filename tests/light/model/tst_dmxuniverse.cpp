/*
 * Checks how DMX levels travel from a normalised value through DmxValueMapper into a DmxUniverse
 * and on into a DmxFrame and back. Bad input at these steps is expected to be clamped, refused or
 * defaulted rather than to fail, so the tests assert the resulting state together with the logged
 * warnings. A LogCapture collects those messages and is cleared between steps that are counted
 * separately. The debug trace test changes the environment and the logging rules of the whole
 * process and undoes both before it ends.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "base/Logging.h"
#include "light/model/DmxFrame.h"
#include "light/model/DmxUniverse.h"
#include "light/model/DmxValueMapper.h"

#include <cmath>
#include <limits>

using namespace Orvalis::Light;

// Qt Test runs a slot once per row of the slot with the same name plus _data, so a row's column
// names must match the QFETCH names in its partner.
class TestDmxUniverse : public QObject
{
    Q_OBJECT
private slots:
    // The hex column is the number's 32-bit two's complement pattern: -5 is 4294967296 - 5, or
    // 0xfffffffb. Where hex is empty the message text is not searched for it, as in the zero row,
    // which is still clamped to 1.
    void universeNumberIsClamped_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("hex");

        QTest::newRow("zero") << 0 << 1 << QString();
        QTest::newRow("negative") << -5 << 1 << QStringLiteral("0xfffffffb");
        QTest::newRow("int min") << std::numeric_limits<int>::min() << 1 << QStringLiteral("0x80000000");
        QTest::newRow("above max") << 32769 << 32768 << QStringLiteral("0x00008001");
        QTest::newRow("lowest") << 1 << 1 << QString();
        QTest::newRow("highest") << 32768 << 32768 << QString();
    }
    void universeNumberIsClamped()
    {
        QFETCH(int, number);
        QFETCH(int, expected);
        QFETCH(QString, hex);
        // An expected value that differs from the input is what marks a row as out of range, so
        // the table needs no separate column for it.
        const bool clamped = number != expected;

        // Each way of setting a number sanitises it with exactly one warning.
        LogCapture log;
        QCOMPARE(DmxUniverse(number).universe(), expected);
        QCOMPARE(log.warnings().size(), clamped ? 1 : 0);

        log.clear();
        DmxUniverse located(number, "Caller.cpp", 42, "void Caller::render()");
        QCOMPARE(located.universe(), expected);
        if (clamped) {
            QCOMPARE(log.warnings().size(), 1);
            const QString text = log.warnings().constFirst();
            // The hex digits follow this prefix and are left out of it, because they are checked
            // on their own for rows that supply them.
            QVERIFY2(text.startsWith(QStringLiteral("DmxUniverse: invalid universe %1 hex=").arg(number)), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("from Caller.cpp 42 func= void Caller::render() - clamping to %1")
                                       .arg(expected)),
                     qPrintable(text));
            if (!hex.isEmpty())
                QVERIFY2(text.contains(hex), qPrintable(text));
        } else {
            QVERIFY(log.warnings().isEmpty());
        }

        log.clear();
        // Starting from the valid number 5 keeps construction silent, so a warning counted below
        // can come only from setUniverse. The level on channel 3 must survive the renumbering.
        DmxUniverse changed(5);
        changed.setChannel(3, 9);
        changed.setUniverse(number);
        QCOMPARE(changed.universe(), expected);
        QCOMPARE(changed.channel(3), quint8(9));
        QCOMPARE(log.warnings().size(), clamped ? 1 : 0);
    }

    // quint32(-1) wraps to 4294967295, the widest value, while 1 shows the zero padding to eight
    // digits.
    void formatHex32()
    {
        QCOMPARE(Orvalis::Light::formatHex32(quint32(-1)), QStringLiteral("0xffffffff"));
        QCOMPARE(Orvalis::Light::formatHex32(1), QStringLiteral("0x00000001"));
    }

    // Walks through three states: variable without category rule, both together, and rule without
    // variable. Only the middle one may produce a line.
    void debugTraceNeedsVariableAndCategory()
    {
        qputenv("ORVALIS_DEBUG_DMX", "1");
        {
            LogCapture log;
            DmxUniverse quiet(3);
            QVERIFY(log.debugLines().isEmpty());

            QLoggingCategory::setFilterRules(QStringLiteral("orvalis.dmx.debug=true"));
            DmxUniverse traced(3, "Caller.cpp", 7, "f()");
            QCOMPARE(log.debugLines().size(), 1);
            QVERIFY(log.debugLines().constFirst().startsWith(
                QStringLiteral("[DmxUniverse] constructed universe= 3 sanitized= 3 hex=")));
            QVERIFY(log.debugLines().constFirst().endsWith(QStringLiteral("at Caller.cpp 7 func= f()")));

            // Removing the variable must take effect on the next construction, so the count stays
            // at the one line from traced.
            qunsetenv("ORVALIS_DEBUG_DMX");
            DmxUniverse unset(4);
            QCOMPARE(log.debugLines().size(), 1);
        }
        // Filter rules apply to the whole process, so they are reset for the tests that run
        // afterwards.
        QLoggingCategory::setFilterRules(QString());
    }

    void invalidChannelsAreRefused_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("0") << 0;
        QTest::newRow("513") << 513;
        QTest::newRow("-1") << -1;
    }
    void invalidChannelsAreRefused()
    {
        QFETCH(int, channel);
        DmxUniverse universe(4);
        LogCapture log;
        // The refused write and the refused read log different texts, and the comparison below
        // expects them in this call order. The read still returns a usable level, 0.
        QVERIFY(!universe.setChannel(channel, 200));
        QCOMPARE(universe.channel(channel), quint8(0));
        QCOMPARE(log.warnings(),
                 QStringList({QStringLiteral("DmxUniverse: invalid DMX channel %1 for universe 4").arg(channel),
                              QStringLiteral("DmxUniverse: invalid DMX channel read %1 for universe 4").arg(channel)}));
        QVERIFY(universe.changedChannels().isEmpty());
        // Reads the raw levels, where channel c sits at index c - 1, to show that a refused write
        // did not land on a neighbouring channel.
        for (int c = 1; c <= DmxUniverse::ChannelCount; ++c)
            QCOMPARE(universe.data()[c - 1], quint8(0));
    }

    // The result of setChannel tells whether the channel was accepted, not whether its level
    // changed. Five calls succeed here, but just channels 1, 5 and 512 end up recorded.
    void onlyChangedChannelsAreRecorded()
    {
        DmxUniverse universe(2);
        QVERIFY(universe.setChannel(1, 1));
        QVERIFY(universe.setChannel(512, 255));
        QVERIFY(universe.setChannel(5, 10));
        QVERIFY(universe.setChannel(5, 10)); // same level: accepted, not recorded again
        QVERIFY(universe.setChannel(6, 0));  // already 0: not recorded
        QCOMPARE(universe.changedChannels(), QSet<int>({1, 5, 512}));
        QCOMPARE(universe.data()[511], quint8(255));
        QCOMPARE(universe.channel(1), quint8(1));

        // A copy shares the set until one side records a change.
        DmxUniverse copy = universe;
        QVERIFY(copy.setChannel(7, 3));
        QCOMPARE(universe.changedChannels(), QSet<int>({1, 5, 512}));
        QCOMPARE(copy.changedChannels(), QSet<int>({1, 5, 7, 512}));
        QCOMPARE(universe.channel(7), quint8(0));

        // Forgetting the record leaves the levels in place. That is why clear() then finds 1, 5
        // and 512 above zero and records exactly those as changed.
        universe.clearChangedChannels();
        QVERIFY(universe.changedChannels().isEmpty());
        universe.clear();
        QCOMPARE(universe.changedChannels(), QSet<int>({1, 5, 512}));
        QCOMPARE(universe.channel(5), quint8(0));
        universe.clearChangedChannels();
        // The levels are already 0 after clear(), so blackout() has nothing to change and the
        // record stays empty.
        universe.blackout();
        QVERIFY(universe.changedChannels().isEmpty());
    }

    void valueMapping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("dmx8");
        QTest::addColumn<int>("dmx16");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Values scale by 255 and 65535 and round to nearest: 0.5 gives 127.5 and 32767.5, so 128
        // and 32768. Likewise 0.002 gives 0.51, so 1, while 0.0019 gives 0.4845, so 0.
        QTest::newRow("half") << 0.5 << 128 << 32768;
        QTest::newRow("full") << 1.0 << 255 << 65535;
        QTest::newRow("0.002 rounds up") << 0.002 << 1 << 131;
        QTest::newRow("0.0019 rounds down") << 0.0019 << 0 << 125;
        QTest::newRow("0.3") << 0.3 << 77 << 19661;
        QTest::newRow("zero") << 0.0 << 0 << 0;
        QTest::newRow("negative") << -0.1 << 0 << 0;
        QTest::newRow("above one") << 1.5 << 255 << 65535;
        // NaN compares false with every bound, so an ordinary range comparison does not catch it;
        // the expected level is 0.
        QTest::newRow("NaN") << nan << 0 << 0;
        QTest::newRow("+inf") << inf << 255 << 65535;
        QTest::newRow("-inf") << -inf << 0 << 0;
    }
    void valueMapping()
    {
        QFETCH(double, value);
        QFETCH(int, dmx8);
        QFETCH(int, dmx16);
        QCOMPARE(int(DmxValueMapper::toDmx8(value)), dmx8);
        QCOMPARE(int(DmxValueMapper::toDmx16(value)), dmx16);

        // 16-bit split onto a coarse and a fine channel.
        DmxUniverse universe;
        QVERIFY(DmxValueMapper::apply16Bit(universe, 10, 11, value));
        // For 0.3 the 16-bit level 19661 splits into 76 * 256 + 205, so the coarse channel holds
        // 76 although the 8-bit level is 77. The coarse byte is therefore not interchangeable with
        // toDmx8.
        QCOMPARE(int(universe.channel(10)), dmx16 >> 8);
        QCOMPARE(int(universe.channel(11)), dmx16 & 0xff);
        QCOMPARE(int(DmxValueMapper::coarseByte(quint16(dmx16))), dmx16 >> 8);
        QCOMPARE(int(DmxValueMapper::fineByte(quint16(dmx16))), dmx16 & 0xff);

        QVERIFY(DmxValueMapper::apply8Bit(universe, 512, value));
        QCOMPARE(int(universe.channel(512)), dmx8);
    }

    void mapperRefusesBadChannels()
    {
        DmxUniverse universe;
        LogCapture log;

        QVERIFY(!DmxValueMapper::apply8Bit(universe, 513, 1.0));
        // Fine channel 2 is valid but must stay untouched once the coarse channel is refused. The
        // log holds no DmxUniverse warning, so the mapper rejects the number before trying to
        // write.
        QVERIFY(!DmxValueMapper::apply16Bit(universe, 0, 2, 1.0));
        QVERIFY(universe.changedChannels().isEmpty());
        QCOMPARE(log.warnings(),
                 QStringList({QStringLiteral("DmxValueMapper: refusing invalid 8-bit DMX channel 513"),
                              QStringLiteral("DmxValueMapper: refusing invalid 16-bit coarse DMX channel 0")}));

        // No fine channel: the 8-bit level goes to the coarse channel.
        log.clear();
        // A missing fine channel still counts as success: 0.5 becomes 128 on channel 3, with a
        // warning and no second write.
        QVERIFY(DmxValueMapper::apply16Bit(universe, 3, 0, 0.5));
        QCOMPARE(universe.channel(3), quint8(128));
        QCOMPARE(universe.changedChannels(), QSet<int>({3}));
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("DmxValueMapper: missing or invalid fine DMX channel 0 - falling back "
                                            "to 8-bit on coarse channel 3")));
    }

    void frameFromUniverse()
    {
        const DmxFrame blank;
        QCOMPARE(blank.universe, 1);
        QCOMPARE(blank.data, QByteArray(512, '\0'));
        QCOMPARE(blank.sequence, quint64(0));
        QVERIFY(blank.isValid());

        DmxUniverse universe(7);
        universe.setChannel(1, 11);
        universe.setChannel(256, 128);
        universe.setChannel(512, 255);
        // The sequence number exceeds 32 bits, so a narrowing to 32 bits would show up as
        // 410065408.
        const DmxFrame frame(universe, 9000000000ULL);
        QCOMPARE(frame.universe, 7);
        QCOMPARE(frame.sequence, quint64(9000000000ULL));
        // The length is given explicitly because the levels contain zero bytes, which would end a
        // C string.
        QCOMPARE(frame.data, QByteArray(reinterpret_cast<const char *>(universe.data()), 512));
        QVERIFY(frame.isValid());

        const DmxUniverse back = frame.toUniverse();
        QCOMPARE(back.universe(), 7);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(back.data()), 512), frame.data);
    }

    // A valid frame needs a universe of at least 1 and exactly 512 bytes. There is no upper limit
    // on the number here: 40000 is valid in a frame although DmxUniverse clamps it.
    void frameValidity_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("valid");
        QTest::newRow("universe 1") << 1 << 512 << true;
        QTest::newRow("universe 40000") << 40000 << 512 << true;
        QTest::newRow("universe 0") << 0 << 512 << false;
        QTest::newRow("negative") << -3 << 512 << false;
        QTest::newRow("short") << 1 << 511 << false;
        QTest::newRow("long") << 1 << 513 << false;
        QTest::newRow("empty") << 1 << 0 << false;
    }
    void frameValidity()
    {
        QFETCH(int, universe);
        QFETCH(int, size);
        QFETCH(bool, valid);
        DmxFrame frame;
        frame.universe = universe;
        // A non-zero fill byte lets copied levels be told apart from channels left at 0.
        frame.data = QByteArray(size, '\x7f');
        QCOMPARE(frame.isValid(), valid);

        // Back to a universe: number clamped, at most 512 levels taken.
        LogCapture log;
        const DmxUniverse back = frame.toUniverse();
        QCOMPARE(back.universe(), qBound(1, universe, 32768));
        QCOMPARE(log.warnings().size(), (universe < 1 || universe > 32768) ? 1 : 0);
        // With 511 bytes channel 512 stays 0, with 513 the last byte is dropped, and with none the
        // whole universe is dark.
        for (int c = 1; c <= 512; ++c)
            QCOMPARE(int(back.channel(c)), c <= size ? 0x7f : 0);
    }
};

ORV_TEST_MAIN(TestDmxUniverse)
#include "tst_dmxuniverse.moc"
