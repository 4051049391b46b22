/*
 * Drives the store of forced DMX values through its public calls and checks the values read back,
 * the signals sent and the warnings logged. A source forces a value on a channel of a universe;
 * where sources compete, one wins, and applyTo() writes the winners over a rendered universe. The
 * tests all work on the one object from instance(), so what a test forces stays until cleanup()
 * clears it. Those that count signals put their starting values in before creating Spies, so only
 * the calls under test are counted.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/DmxUniverse.h"
#include "light/render/DmxOutputOverride.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

const QString Manual = QStringLiteral("Manual DMX Override");
const QString Highlight = QStringLiteral("Highlight");

// Keeps begin/end balanced even when a check returns early.
class Batch
{
public:
    // QCOMPARE and QVERIFY return from the function when they fail. The destructor still runs
    // then, so the shared store is not left inside a batch for the tests that follow.
    explicit Batch(DmxOutputOverride *store) : m_store(store) { m_store->beginBatch(); }
    ~Batch() { m_store->endBatch(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    DmxOutputOverride *m_store;
};

struct Spies
{
    explicit Spies(DmxOutputOverride *store)
        : changed(store, &DmxOutputOverride::overrideChanged),
          channel(store, &DmxOutputOverride::channelOverrideChanged),
          cleared(store, &DmxOutputOverride::channelOverrideCleared)
    {
    }
    QSignalSpy changed;
    QSignalSpy channel;
    QSignalSpy cleared;
    // Sums what each spy holds at the moment. Clearing one spy lowers the total, so the expected
    // totals below count the emissions since the last clear() of each spy.
    int total() const { return int(changed.size() + channel.size() + cleared.size()); }
};

// "universe/channel[/value]" for each emission, sorted (hash order is free).
QStringList emitted(const QSignalSpy &spy)
{
    QStringList rows;
    for (const QList<QVariant> &args : spy) {
        QStringList parts;
        for (const QVariant &arg : args)
            parts.append(QString::number(arg.toInt()));
        rows.append(parts.join(u'/'));
    }
    // Sorting is by text, not by number: 10/1 comes before 2/1. Expected lists have to be written
    // in that order.
    rows.sort();
    return rows;
}

// A pattern where '*' stands for any text; everything else is literal.
bool matchesPattern(const QString &text, const QString &pattern)
{
    // Each literal piece is escaped before joining, so brackets, parentheses and dots in a warning
    // match themselves. The pattern "at *func=" splits into two pieces, which are joined again
    // with ".*" between them.
    QStringList parts = pattern.split(u'*');
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    // Anchored at both ends: text after the last piece makes the match fail unless the pattern
    // ends in '*'. The dot does not match a line break, so '*' stays within one line.
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*")))).match(text).hasMatch();
}

} // namespace

class TestDmxOutputOverride : public QObject
{
    Q_OBJECT

    DmxOutputOverride *store() const { return DmxOutputOverride::instance(); }

private slots:
    // QTest calls this after each test function and after each row of a data-driven one, also when
    // a check failed, so each starts with no forced values.
    void cleanup() { store()->clearAll(); }

    // Each row lists the sources in the order they write, with the value each writes at the same
    // index, then the source and value expected to win.
    void winningSourceByPriority_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<int>("value");

        QTest::newRow("empty source is manual") << QStringList{""} << QList<int>{200} << Manual << 200;
        QTest::newRow("blank source is manual") << QStringList{"  "} << QList<int>{3} << Manual << 3;
        QTest::newRow("highlight over manual, either order")
            << QStringList{Manual, Highlight} << QList<int>{0, 255} << Highlight << 255;
        // A sorts before Highlight, so plain string order would give 9. The rank of Highlight goes
        // before that order, which gives 4.
        QTest::newRow("highlight over a name sorting first")
            << QStringList{"A", Highlight} << QList<int>{9, 4} << Highlight << 4;
        QTest::newRow("manual over others") << QStringList{"A", Manual, "z"} << QList<int>{7, 3, 1} << Manual << 3;
        QTest::newRow("others by string order") << QStringList{"b", "A"} << QList<int>{5, 7} << "A" << 7;
        // The comparison is by character code: B is 0x42 and a is 0x61, so B wins although a comes
        // first in the alphabet.
        QTest::newRow("upper case sorts first") << QStringList{"a", "B"} << QList<int>{9, 3} << "B" << 3;
        QTest::newRow("blanks around highlight") << QStringList{Manual, " Highlight\t"} << QList<int>{2, 1} << Highlight
                                                 << 1;
        // Only the exact spelling gets the rank. Written in lower case the name is one of the
        // others and loses to Manual.
        QTest::newRow("lower-case highlight is ordinary")
            << QStringList{"highlight", Manual} << QList<int>{1, 2} << Manual << 2;
        // Both names trim to x, so the second write replaces the first instead of adding a source.
        // The 0 left is still a forced value, and hasChannelOverride() is true for it.
        QTest::newRow("a source's last value") << QStringList{"x", " x "} << QList<int>{1, 0} << "x" << 0;
    }
    void winningSourceByPriority()
    {
        QFETCH(QStringList, sources);
        QFETCH(QList<int>, values);
        QFETCH(QString, winner);
        QFETCH(int, value);

        for (int i = 0; i < sources.size(); ++i)
            store()->setChannel(1, 10, uint8_t(values.at(i)), sources.at(i));
        QCOMPARE(store()->effectiveSource(1, 10), winner);
        QCOMPARE(int(store()->effectiveValue(1, 10)), value);
        QVERIFY(store()->hasChannelOverride(1, 10));
        QVERIFY(store()->hasSourceOverride(1, 10, winner));
        QCOMPARE(store()->sourceValue(1, 10, winner), double(value));
        QVERIFY(!store()->hasChannelOverride(1, 11));
        QCOMPARE(store()->effectiveSource(1, 11), QString());
        QCOMPARE(store()->sourceValue(1, 11, winner), -1.0);

        DmxUniverse out(1);
        out.setChannel(11, 42);
        store()->applyTo(out);
        QCOMPARE(int(out.channel(10)), value);
        QCOMPARE(int(out.channel(11)), 42);
    }

    void clearingASourceUncoversTheNext()
    {
        store()->setChannel(1, 10, 255, Highlight);
        store()->setChannel(1, 10, 0, Manual);
        store()->setChannel(2, 5, 80, Highlight);
        Spies spies(store());

        // Highlight is the only source on 2/5 and one of two on 1/10. Removing it releases the
        // first channel and lets Manual's 0 through on the second; the name is trimmed here as
        // well.
        store()->clearSource(QStringLiteral(" Highlight "));
        QCOMPARE(store()->effectiveValue(1, 10), uint8_t(0));
        QCOMPARE(store()->effectiveSource(1, 10), Manual);
        QCOMPARE(store()->overriddenUniverses(), QSet<int>{1});
        QCOMPARE(spies.changed.size(), 1);
        // A channel freed by removing its sources is reported as changed to 0, not as cleared. The
        // cleared signal belongs to the calls that drop a whole channel or universe.
        QCOMPARE(spies.cleared.size(), 0);
        QCOMPARE(spies.channel.size(), 2);
        QCOMPARE(emitted(spies.channel), (QStringList{"1/10/0", "2/5/0"}));

        // A name that forces nothing: no signal at all.
        spies.changed.clear();
        spies.channel.clear();
        store()->clearSource(Highlight);
        store()->clearSource(QStringLiteral("nobody"));
        QCOMPARE(spies.total(), 0);

        // The last source of the last channel of a universe takes the universe along.
        store()->setChannel(3, 1, 9, QStringLiteral("fx"));
        // fx sorts before gx, so 9 stays the effective value. Clearing gx therefore leaves the
        // output as it was, yet the channel signal is sent again with 9.
        store()->setChannel(3, 1, 8, QStringLiteral("gx"));
        spies.channel.clear();
        spies.changed.clear();
        store()->clearChannel(3, 1, QStringLiteral("gx"));
        QCOMPARE(emitted(spies.channel), QStringList{"3/1/9"});
        QVERIFY(store()->overriddenUniverses().contains(3));
        spies.channel.clear();
        store()->clearChannel(3, 1, QStringLiteral("fx"));
        QCOMPARE(emitted(spies.channel), QStringList{"3/1/0"});
        spies.channel.clear();
        QCOMPARE(spies.changed.size(), 2);
        QVERIFY(!store()->overriddenUniverses().contains(3));
        QVERIFY(store()->overriddenChannels(3).isEmpty());
        // The source is gone, so this adds nothing: the total of 2 is the two store-wide changes
        // from the clears above, as the channel spy was emptied.
        store()->clearChannel(3, 1, QStringLiteral("fx"));
        QCOMPARE(spies.total(), 2);
    }

    void clearingWholeChannelsAndUniverses()
    {
        store()->setChannel(4, 1, 10, QStringLiteral("a"));
        store()->setChannel(4, 1, 11, Highlight);
        store()->setChannel(4, 2, 12, QStringLiteral("a"));
        store()->setChannel(4, 3, 13, QStringLiteral("a"));
        store()->setManualChannel(5, 512, 14);
        QCOMPARE(store()->effectiveSource(5, 512), Manual);
        QCOMPARE(store()->overriddenChannels(4), (QSet<int>{1, 2, 3}));
        Spies spies(store());

        store()->clearChannel(4, 1);
        QCOMPARE(emitted(spies.cleared), QStringList{"4/1"});
        spies.cleared.clear();
        QCOMPARE(spies.changed.size(), 1);
        QVERIFY(!store()->hasChannelOverride(4, 1));
        store()->clearChannel(4, 1);
        QCOMPARE(spies.total(), 1);

        store()->clearUniverse(4);
        QCOMPARE(emitted(spies.cleared), (QStringList{"4/2", "4/3"}));
        QCOMPARE(spies.changed.size(), 2);
        QCOMPARE(store()->overriddenUniverses(), QSet<int>{5});
        store()->clearUniverse(4);
        QCOMPARE(spies.total(), 4);
        QCOMPARE(spies.channel.size(), 0);

        // clearAll: one change notification, no per-channel signal; nothing the second time.
        store()->clearAll();
        QCOMPARE(spies.changed.size(), 3);
        QCOMPARE(spies.total(), 5);
        QVERIFY(store()->isEmpty());
        QVERIFY(store()->overriddenUniverses().isEmpty());
        store()->clearAll();
        QCOMPARE(spies.total(), 5);
    }

    void batchesNotifyOnceAtTheOutermostEnd()
    {
        Spies spies(store());
        {
            // Batches nest. Ending the inner one must not send overrideChanged; only when outer
            // ends, at the close of this block, does the one signal go out.
            Batch outer(store());
            for (int channel = 1; channel <= 5; ++channel)
                store()->setChannel(1, channel, 100, Highlight);
            {
                Batch inner(store());
                for (int channel = 6; channel <= 10; ++channel)
                    store()->setChannel(1, channel, 100, Highlight);
            }
            QCOMPARE(spies.channel.size(), 10); // per-channel signals go out at once
            QCOMPARE(spies.changed.size(), 0);
        }
        QCOMPARE(spies.changed.size(), 1);

        // A batch that changes nothing stays silent; so does a clear that finds nothing.
        {
            Batch batch(store());
            store()->clearSource(QStringLiteral("nobody"));
            store()->clearChannel(9, 9);
        }
        QCOMPARE(spies.changed.size(), 1);

        // An end without a begin neither emits nor leaves a batch open.
        store()->endBatch();
        store()->endBatch();
        QCOMPARE(spies.changed.size(), 1);
        // Two things show here: the change is announced at once, so the extra ends left no batch
        // open, and a repeated value is announced like a new one.
        store()->setChannel(1, 1, 100, Highlight); // same value again
        QCOMPARE(spies.channel.size(), 11);
        QCOMPARE(spies.changed.size(), 2);

        {
            // Three calls that change something give one signal at the end, even though clearAll()
            // sends its own outside a batch. The spy goes from 2 to 3.
            Batch batch(store());
            store()->clearSource(Highlight);
            store()->setChannel(2, 2, 2, QString());
            store()->clearAll();
        }
        QCOMPARE(spies.changed.size(), 3);
        QVERIFY(store()->isEmpty());
    }

    // Per-channel signals go out before the store-wide one, and a channel's
    // value is already the new effective one when its signal arrives.
    void signalOrder()
    {
        store()->setChannel(6, 1, 40, QStringLiteral("fx"));
        store()->setChannel(6, 2, 41, QStringLiteral("fx"));
        QStringList events;
        // Receiver for the lambdas, which hold references to locals. It is destroyed before
        // events, which drops the connections, so the clearAll() in cleanup() does not reach a
        // dead list.
        QObject context;
        connect(store(), &DmxOutputOverride::overrideChanged, &context, [&] { events.append(QStringLiteral("all")); });
        connect(store(), &DmxOutputOverride::channelOverrideChanged, &context,
                [&](int u, int c, uint8_t v) {
                    QCOMPARE(store()->effectiveValue(u, c), v);
                    events.append(QStringLiteral("set %1/%2=%3").arg(u).arg(c).arg(v));
                });
        connect(store(), &DmxOutputOverride::channelOverrideCleared, &context,
                [&](int u, int c) {
                    QVERIFY(!store()->hasChannelOverride(u, c));
                    events.append(QStringLiteral("cleared %1/%2").arg(u).arg(c));
                });

        // Two sources on 6/1: Highlight raises it to 90, its removal brings fx back at 40, and
        // clearing the channel drops fx there too. The last call therefore finds fx on 6/2 alone
        // and reports 0 for it.
        store()->setChannel(6, 1, 90, Highlight);
        store()->clearChannel(6, 1, Highlight);
        store()->clearChannel(6, 1);
        store()->clearSource(QStringLiteral("fx"));
        QCOMPARE(events, (QStringList{"set 6/1=90", "all", "set 6/1=40", "all", "cleared 6/1", "all",
                                      "set 6/2=0", "all"}));

        events.clear();
        store()->setChannel(7, 3, 1, QString());
        store()->clearUniverse(7);
        QCOMPARE(events, (QStringList{"set 7/3=1", "all", "cleared 7/3", "all"}));
    }

    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("warning");

        // The first two rows expect this signature at the end of the warning, so changing the
        // parameters of setChannel() means changing it here.
        const QString setFunc = QStringLiteral(
            "func= void Orvalis::Light::DmxOutputOverride::setChannel(int, int, uint8_t, const QString&)");
        QTest::newRow("set universe 0") << "set" << 0 << 10
                                        << "[DmxOutputOverride] invalid universe ignored 0 source= \"Manual DMX "
                                           "Override\" at *"
                                               + setFunc;
        QTest::newRow("set universe 32769") << "set" << 32769 << 10
                                            << "[DmxOutputOverride] invalid universe ignored 32769 source= \"Manual "
                                               "DMX Override\" at *"
                                                   + setFunc;
        QTest::newRow("set channel 0") << "set" << 1 << 0
                                       << "[DmxOutputOverride] invalid channel 0 source= \"Manual DMX Override\"";
        QTest::newRow("set channel 513") << "set" << 1 << 513
                                         << "[DmxOutputOverride] invalid channel 513 source= \"Manual DMX Override\"";
        // Both numbers are bad and exactly one warning is expected, so the universe is tested
        // before the channel.
        QTest::newRow("set both out: universe named")
            << "set" << -1 << 600 << "[DmxOutputOverride] invalid universe ignored -1 source=*";
        QTest::newRow("clear channel, universe 0")
            << "clearChannel" << 0 << 10
            << "[DmxOutputOverride] invalid universe clear ignored 0 at *func= void "
               "Orvalis::Light::DmxOutputOverride::clearChannel(int, int)";
        // A bad channel on a clear gives no warning, unlike a bad universe. An empty pattern
        // stands for that.
        QTest::newRow("clear channel 513: silent") << "clearChannel" << 1 << 513 << "";
        QTest::newRow("clear source on universe 32769")
            << "clearSourceChannel" << 32769 << 10
            << "[DmxOutputOverride] invalid universe source clear ignored 32769 source= \"Manual DMX Override\" at *";
        QTest::newRow("clear source on channel 0: silent") << "clearSourceChannel" << 1 << 0 << "";
        QTest::newRow("clear universe 0") << "clearUniverse" << 0 << 0
                                          << "[DmxOutputOverride] invalid universe clear ignored 0 at *";
    }
    void outOfRangeIsRefused()
    {
        QFETCH(QString, operation);
        QFETCH(int, universe);
        QFETCH(int, channel);
        QFETCH(QString, warning);

        store()->setChannel(1, 512, 33, QString());
        Spies spies(store());
        LogCapture log;
        if (operation == QLatin1String("set"))
            store()->setChannel(universe, channel, 200, QString());
        else if (operation == QLatin1String("clearChannel"))
            store()->clearChannel(universe, channel);
        else if (operation == QLatin1String("clearSourceChannel"))
            store()->clearChannel(universe, channel, QString());
        else
            store()->clearUniverse(universe);

        const QStringList warnings = log.warnings();
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(matchesPattern(warnings.first(), warning), qPrintable(warnings.first()));
        }
        QCOMPARE(spies.total(), 0);
        QCOMPARE(store()->overriddenUniverses(), QSet<int>{1});
        QCOMPARE(store()->overriddenChannels(1), QSet<int>{512});
        QCOMPARE(int(store()->effectiveValue(1, 512)), 33);
    }

    void readsOfBadAddressesAreQuiet()
    {
        store()->setChannel(1, 512, 7, QString());
        LogCapture log;
        QVERIFY(!store()->hasChannelOverride(1, 513));
        QVERIFY(!store()->hasSourceOverride(0, 512, Manual));
        QCOMPARE(store()->sourceValue(0, 1, Manual), -1.0);
        QCOMPARE(store()->sourceValue(1, 512, Manual), 7.0);
        // 0 is also what a channel forced to 0 returns, so callers need hasChannelOverride() to
        // tell the two apart.
        QCOMPARE(store()->effectiveValue(32769, 1), uint8_t(0));
        QCOMPARE(store()->effectiveSource(1, 0), QString());
        QVERIFY(store()->overriddenChannels(-3).isEmpty());
        QVERIFY(log.warnings().isEmpty());
    }

    void applyToWritesOnlyForcedChannelsOfItsUniverse()
    {
        DmxUniverse rendered(2);
        rendered.setChannel(7, 255);
        rendered.setChannel(8, 100);
        // Forgets the two writes above, so changedChannels() at the end reports only what
        // applyTo() wrote.
        rendered.clearChangedChannels();
        DmxUniverse other(3);
        other.setChannel(7, 255);

        store()->applyTo(rendered); // nothing forced yet
        QCOMPARE(int(rendered.channel(7)), 255);

        // A forced 0 has to be written over the rendered 255; treating 0 as no override would
        // leave the channel on.
        store()->setChannel(2, 7, 0, QStringLiteral("fx"));
        store()->setChannel(2, 9, 50, QStringLiteral("fx"));
        store()->setChannel(2, 9, 60, Highlight);
        store()->applyTo(rendered);
        store()->applyTo(other);
        QCOMPARE(int(rendered.channel(7)), 0);
        QCOMPARE(int(rendered.channel(8)), 100);
        QCOMPARE(int(rendered.channel(9)), 60);
        QCOMPARE(rendered.changedChannels(), (QSet<int>{7, 9}));
        QCOMPARE(int(other.channel(7)), 255);
    }
};

ORV_TEST_MAIN(TestDmxOutputOverride)
#include "tst_dmxoutputoverride.moc"
