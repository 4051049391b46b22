/*
 * Pins down the behaviour shared by Player and its placeholder kinds for light effects, MIDI and
 * OSC. ProbePlayer, which only records calls, serves to test the base state, the master switch and
 * calls by name. The placeholder tests run once per kind through makeKind and check the slots, the
 * alternation between two channel entries and the exact warnings. Expected warnings are registered
 * before the call that prints them.
 */
#include "OrvTest.h"

#include "audio/LightfxPlayer.h"
#include "audio/MidiPlayer.h"
#include "audio/OscPlayer.h"

#include <QSignalSpy>

#include <memory>

namespace {

// A kind that only records what reached it.
class ProbePlayer : public Player
{
    Q_OBJECT
public:
    using Player::Player;
    int plays = 0;
    // Starts as false so that a default of true arriving in play is visible.
    bool lastWithfade = false;

public slots:
    void refreshParameter() override {}
    // The default argument is repeated in the override because moc creates the one-argument form
    // of a slot from it, and playByNameDefaultsToWithFade calls that form.
    bool play(QVariantHash, bool withfade = true) override
    {
        ++plays;
        lastWithfade = withfade;
        return true;
    }
    void Rec(QVariantHash) override {}
    void stop(qreal = -1.0) override {}
    void stopAll(qreal = -1.0) override {}
    void pause(bool = true) override {}
};

// Any name other than the first two gives an OscPlayer. A misspelt kind in the table would be
// caught by the className comparison in placeholderKeysAndSlots.
std::unique_ptr<Player> makeKind(const QString &kind)
{
    if (kind == QLatin1String("LightfxPlayer"))
        return std::make_unique<LightfxPlayer>();
    if (kind == QLatin1String("MidiPlayer"))
        return std::make_unique<MidiPlayer>();
    return std::make_unique<OscPlayer>();
}

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

    static void addKinds()
    {
        // The kind is the class name, used to create the player, to compare its className and to
        // build the expected warnings. The key is what typeKey should return.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::newRow("light effect") << "LightfxPlayer" << "lightfx";
        QTest::newRow("midi") << "MidiPlayer" << "midi";
        QTest::newRow("osc") << "OscPlayer" << "osc";
    }

private slots:
    void newPlayerState()
    {
        ProbePlayer p;
        QVERIFY(p.masterOn);
        QCOMPARE(p.channelRows[0], -1);
        QCOMPARE(p.channelRows[1], -1);
        QCOMPARE(p.channelColumns[0], -1);
        QCOMPARE(p.channelColumns[1], -1);
        QVERIFY(!p.channelFlag);
        QCOMPARE(p.typeKey(), QStringLiteral("generic"));
        float levels[2] = {0.3f, 0.4f};
        // Returning false must also leave the caller's buffer alone, so the 0.3 written above has
        // to survive the call.
        QVERIFY(!p.meterLevels(levels));
        QCOMPARE(levels[0], 0.3f);
        QVERIFY(orvBaseOf(&p) != nullptr);
    }

    void masterOnEmitsOnlyOnChange()
    {
        ProbePlayer p;
        QSignalSpy spy(&p, &Player::masterOnChanged);
        // A new player already has its master on, so this is no change and must stay silent. The
        // same holds for the second false below.
        p.setMasterOn(true);
        QCOMPARE(spy.count(), 0);
        p.setMasterOn(false);
        p.setMasterOn(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!p.masterOn);
        p.setMasterOn(true);
        QCOMPARE(spy.count(), 2);
    }

    void playByNameDefaultsToWithFade()
    {
        ProbePlayer p;
        bool started = false;
        // Passes only the payload, so the call succeeds only if play can be invoked without its
        // second argument. The return value must come back as well.
        QVERIFY(QMetaObject::invokeMethod(&p, "play", Q_RETURN_ARG(bool, started), Q_ARG(QVariantHash, QVariantHash())));
        QVERIFY(started);
        QCOMPARE(p.plays, 1);
        QVERIFY(p.lastWithfade);
        // Through the base's meta-object as well.
        Player *base = &p;
        // An explicit false must arrive as given and not be replaced by the default.
        QVERIFY(QMetaObject::invokeMethod(base, "play", Q_ARG(QVariantHash, QVariantHash()), Q_ARG(bool, false)));
        QCOMPARE(p.plays, 2);
        QVERIFY(!p.lastWithfade);
    }

    void placeholderKeysAndSlots_data() { addKinds(); }
    void placeholderKeysAndSlots()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        auto p = makeKind(kind);
        QCOMPARE(p->typeKey(), key);
        const QMetaObject *mo = p->metaObject();
        QCOMPARE(QString::fromLatin1(mo->className()), kind);
        // Each slot with a default argument is looked up with and without it, since a caller by
        // name may use either form. A missing signature gives an index below zero, and the
        // signature itself is the failure text.
        for (const char *sig : {"play(QVariantHash,bool)", "play(QVariantHash)", "Rec(QVariantHash)", "stop(double)", "stop()",
                                "stopAll(double)", "stopAll()", "pause(bool)", "pause()", "refreshParameter()"})
            QVERIFY2(mo->indexOfSlot(sig) >= 0, sig);
        float levels[2] = {0, 0};
        QVERIFY(!p->meterLevels(levels));
    }

    void placeholderPlayFlipsChannelAndWarns_data() { addKinds(); }
    void placeholderPlayFlipsChannelAndWarns()
    {
        QFETCH(QString, kind);
        auto p = makeKind(kind);
        QSignalSpy played(p.get(), &Player::isPlayed);
        // Has to match the printed warning letter for letter, so its spelling can change only
        // together with that of the players.
        const QByteArray playText = QStringLiteral("virtual bool %1::play(QVariantHash, bool) Fonction not implemented yet.").arg(kind).toLatin1();
        QTest::ignoreMessage(QtWarningMsg, QByteArray(playText + " QHash()").constData());
        // Each call flips channelFlag first and then writes to the entry it selects. This play
        // turns it to true and finds no row, so entry 1 stays at -1. The next turns it back to
        // false and puts 3 and 5 in entry 0. Rec turns it to true again and puts row 4 in entry 1,
        // where the column "x" is not a number and leaves -1.
        QVERIFY(p->play(QVariantHash(), false));
        QVERIFY(p->channelFlag);
        QCOMPARE(p->channelRows[1], -1);

        // Matches only the fixed part of the text, as the print of a hash with two keys has no
        // dependable order. It is escaped because of its parentheses and full stop.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(QString::fromLatin1(playText))));
        QVERIFY(p->play({{QStringLiteral("row"), 3}, {QStringLiteral("column"), 5}}, true));
        QVERIFY(!p->channelFlag);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("::Rec\\(QVariantHash\\) Fonction not implemented yet\\.")));
        // Rec keeps the same bookkeeping; a row that is not a number leaves the old value.
        p->Rec({{QStringLiteral("row"), 4}, {QStringLiteral("column"), QStringLiteral("x")}});
        QVERIFY(p->channelFlag);
        QCOMPARE(p->channelRows[0], 3);
        QCOMPARE(p->channelColumns[0], 5);
        QCOMPARE(p->channelRows[1], 4);
        QCOMPARE(p->channelColumns[1], -1);
        // Placeholders do their bookkeeping and return true, but never report a cue as playing.
        QCOMPARE(played.count(), 0);
    }

    void placeholderStopPauseOnlyWarn_data() { addKinds(); }
    void placeholderStopPauseOnlyWarn()
    {
        QFETCH(QString, kind);
        auto p = makeKind(kind);
        QSignalSpy master(p.get(), &Player::masterOnChanged);
        for (const char *fn : {"stop(qreal)", "stopAll(qreal)", "pause(bool)"})
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("virtual void %1::%2 Fonction not implemented yet.").arg(kind, QLatin1String(fn))));
        p->stop(500);
        // Called by name without a timeout, so the default argument is covered too, and the
        // warning must be the same.
        QVERIFY(QMetaObject::invokeMethod(p.get(), "stopAll"));
        p->pause(false);
        // Unlike play and Rec, these three leave the channel entries, the flag and the master
        // switch as they were.
        QVERIFY(!p->channelFlag);
        QCOMPARE(p->channelRows[0], -1);
        QVERIFY(p->masterOn);
        QCOMPARE(master.count(), 0);
    }
};

ORV_TEST_MAIN(TestPlayer)
#include "tst_player.moc"
