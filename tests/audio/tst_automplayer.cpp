/*
 * Drives the two-channel automation player through a fake of the services it calls and checks what
 * it asks of them and what it reports. A Rig installs the fake, makes the player and records its
 * isPlayed signal. Tests send cue-table payloads to play or Rec, then compare the fake's call log
 * and the recorded reports with expected lists, order included. The fake answers an immediate stop
 * with clipStopped before the call returns, so the player hears of the end while it is still
 * stopping; this is why such a stop shows two "off" reports. A fade-out ends when the test calls
 * finish().
 */
#include "OrvTest.h"

#include "audio/AutomPlayer.h"
#include "audio/AutomationPlayerServices.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QUuid>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Engine, recorder and cue table behind the player's interface. Writes
// each call into `calls`; an immediate stop of a running key reports
// clipStopped before it returns, as the engine does.
class FakeAutomation : public AutomationPlayerServices
{
public:
    // Numbers are written with QString::number, so 2.0 appears as "2" and 1.5 as "1.5"; expected
    // lists have to use the same form.
    QStringList calls;
    bool loading = false;
    bool recording = false;
    // Keys started and not yet ended. A stop with a fade leaves its key here until finish() takes
    // it out.
    QSet<QString> running;
    QHash<QUuid, QWidget *> cells;

    bool isProjectLoading() const override { return loading; }
    void start(const AutomationPlayerClip &clip, double fadeInSec, const QString &clipKey) override
    {
        calls << QStringLiteral("start %1 %2 %3").arg(clipKey, QString::number(fadeInSec), clip.parameterId);
        running.insert(clipKey);
    }
    void stop(const QString &clipKey, double fadeOutSec) override
    {
        calls << QStringLiteral("stop %1 %2").arg(clipKey, QString::number(fadeOutSec));
        // remove() is true only for a key that was running, so stopping an idle or unknown key is
        // logged but emits nothing.
        if (fadeOutSec <= 0.0 && running.remove(clipKey))
            emit clipStopped(clipKey);
    }
    void setClipAmount(const QString &clipKey, double amount) override
    {
        calls << QStringLiteral("amount %1 %2").arg(clipKey, QString::number(amount));
    }
    void setClipBypass(const QString &clipKey, bool bypass) override
    {
        calls << QStringLiteral("bypass %1 %2").arg(clipKey, bypass ? QStringLiteral("on") : QStringLiteral("off"));
    }
    bool isRecording() const override { return recording; }
    void startRecording(QWidget *cell, const QString &parameterKey) override
    {
        calls << QStringLiteral("record %1 %2").arg(cell ? cell->objectName() : QStringLiteral("<no cell>"), parameterKey);
        recording = true;
    }
    void stopRecording() override
    {
        // Returns without a log entry when nothing is being recorded, so "stop recording" in a log
        // means that a recording really ended.
        if (!recording)
            return;
        calls << QStringLiteral("stop recording");
        recording = false;
    }
    // An unknown id gives a null pointer, which startRecording logs as "<no cell>".
    QWidget *automationCell(const QUuid &id) const override { return cells.value(id); }

    // A clip's fade-out ended in the engine.
    void finish(const QString &clipKey)
    {
        // Emits even for a key that was not running. Tests use this to send the player ends that
        // belong to neither of its channels or come a second time.
        running.remove(clipKey);
        emit clipStopped(clipKey);
    }
};

// A fake installed before the player, and a spy on the player's reports.
struct Rig
{
    // Members are destroyed in reverse order, so the spy and the player go before the fake they
    // work with.
    FakeAutomation fake;
    std::unique_ptr<AutomPlayer> player;
    std::unique_ptr<QSignalSpy> played;

    Rig()
    {
        // Has to come before the player is made for this order to be the one tested;
        // servicesInstalledLater covers the opposite order.
        AutomationPlayerServices::install(&fake);
        player = std::make_unique<AutomPlayer>();
        played = std::make_unique<QSignalSpy>(player.get(), &Player::isPlayed);
    }
    // This body runs before the members are destroyed, so the installed pointer is withdrawn while
    // the fake still exists.
    ~Rig() { AutomationPlayerServices::install(nullptr); }

    // Each report reads row, column, state: "1,3,on" is the clip of row 1, column 3 starting.
    QStringList reports() const
    {
        QStringList out;
        for (const QList<QVariant> &args : *played)
            out << QStringLiteral("%1,%2,%3").arg(args.at(0).toInt()).arg(args.at(1).toInt()).arg(args.at(2).toBool() ? "on" : "off");
        return out;
    }
};

// A record as the area above hands it over; the player never reads it.
struct HandedRecord : AutomationPlayerClip::Record
{
};

// Each call makes a record of its own, so a test can tell by its address whether the player kept
// that very record. A curve marked true has points; without a parameter id the clip gets no curve
// at all.
AutomationPlayerClip handedClip(const QString &parameterId, const QString &parameterName)
{
    AutomationPlayerClip clip;
    clip.record = std::make_shared<const HandedRecord>();
    clip.parameterId = parameterId;
    clip.parameterName = parameterName;
    if (!parameterId.isEmpty())
        clip.curves.insert(parameterId, true);
    return clip;
}

QJsonArray twoPoints()
{
    return {QJsonObject{{"timeSec", 0.0}, {"value", 0.0}}, QJsonObject{{"timeSec", 1.0}, {"value", 1.0}}};
}

// A cue-table payload for a clip driving `parameter` (no automation when empty).
QVariantHash payload(int row, const QString &parameter, double timein = 0, double timeout = 0)
{
    // The column is fixed at 3, which is the second number in the expected reports. The two times
    // are in milliseconds, while the fake logs seconds. With an empty parameter the automation
    // object is present but empty, and the parameterId entry is an empty string.
    QJsonObject automation;
    if (!parameter.isEmpty()) {
        automation.insert("parameterId", parameter);
        automation.insert("points", twoPoints());
    }
    QVariantHash hash;
    hash.insert("row", row);
    hash.insert("column", 3);
    hash.insert("parameterId", parameter);
    hash.insert("clip", QJsonObject{{"automation", automation}}.toVariantHash());
    hash.insert("timein", timein);
    hash.insert("timeout", timeout);
    return hash;
}

} // namespace

// The tests share no members. What they do share is the installed services pointer, which a test
// that installs a fake sets back to null at its end.
class TestAutomPlayer : public QObject
{
    Q_OBJECT

private slots:
    // The clip's own id wins if the clip has points of its own or no curve is listed under that
    // id. If its curve is listed but empty, the first curve with points in key order takes over:
    // /c, although /d was inserted before it. Without any curve with points the own id stays, even
    // when it is empty.
    void clipKeysAndPrimaryParameter_data()
    {
        QTest::addColumn<QString>("parameterId");
        QTest::addColumn<bool>("ownPoints");
        QTest::addColumn<QStringList>("curvesWithPoints");
        QTest::addColumn<QStringList>("emptyCurves");
        QTest::addColumn<QString>("primary");

        QTest::newRow("own id with points") << "/a" << true << QStringList{"/a"} << QStringList{} << "/a";
        QTest::newRow("own id without a curve") << "/a" << false << QStringList{"/b"} << QStringList{} << "/a";
        QTest::newRow("own curve empty, first curve with points")
            << "/a" << false << QStringList{"/d", "/c"} << QStringList{"/a", "/b"} << "/c";
        QTest::newRow("own curve empty but own points") << "/a" << true << QStringList{"/b"} << QStringList{"/a"} << "/a";
        QTest::newRow("no id") << "" << false << QStringList{"/z", "/y"} << QStringList{} << "/y";
        QTest::newRow("no curve with points") << "/a" << false << QStringList{} << QStringList{"/a"} << "/a";
        QTest::newRow("nothing") << "" << false << QStringList{} << QStringList{"/e"} << "";
    }
    void clipKeysAndPrimaryParameter()
    {
        QFETCH(QString, parameterId);
        QFETCH(bool, ownPoints);
        QFETCH(QStringList, curvesWithPoints);
        QFETCH(QStringList, emptyCurves);
        QFETCH(QString, primary);
        AutomationPlayerClip clip;
        clip.parameterId = parameterId;
        clip.hasOwnPoints = ownPoints;
        // The flag says whether the curve has points. No row names a key in both lists, so the
        // second loop does not overwrite the first.
        for (const QString &key : curvesWithPoints)
            clip.curves.insert(key, true);
        for (const QString &key : emptyCurves)
            clip.curves.insert(key, false);
        QCOMPARE(AutomPlayer::primaryParameterId(clip), primary);

        // The suffix keeps the two channels apart in the engine, so one parameter can fade out on
        // A while it starts on B.
        QCOMPARE(AutomPlayer::channelClipKey(primary, 0), primary + "__CHA");
        QCOMPARE(AutomPlayer::channelClipKey(primary, 1), primary + "__CHB");
    }

    // Which part of the payload the clip comes from.
    void clipFromPayload_data()
    {
        // An automation entry in the cell's clip object goes before the one at the top level, even
        // when it is empty. Ids and names missing from the chosen entry are filled from around it,
        // not from the automation that lost.
        QTest::addColumn<QVariantHash>("hash");
        QTest::addColumn<QString>("parameterId");
        QTest::addColumn<QString>("parameterName");
        QTest::addColumn<AutomationPlayerClip>("handed"); // its record is the one kept

        // Has no name, so the first row shows where the name comes from: "Payload" from the
        // payload itself, not "Top" from the other automation.
        const QJsonObject cellClip{{"parameterId", "/cell"}, {"points", twoPoints()}};
        const QJsonObject topClip{{"parameterId", "/top"}, {"parameterName", "Top"}, {"points", twoPoints()}};
        QTest::newRow("cell's automation over the top-level one")
            << QVariantHash{{"clip", QJsonObject{{"automation", cellClip}}.toVariantHash()},
                            {"automation", topClip.toVariantHash()}, {"parameterName", "Payload"}}
            << "/cell" << "Payload" << AutomationPlayerClip();
        QTest::newRow("cell's ids fill an empty record")
            << QVariantHash{{"clip", QJsonObject{{"automation", QJsonObject{}}, {"parameterId", "/c"}, {"parameterName", "C"}}
                                         .toVariantHash()},
                            {"automation", topClip.toVariantHash()}, {"parameterName", "ignored"}}
            << "/c" << "C" << AutomationPlayerClip();
        QTest::newRow("top-level automation when the cell has none")
            << QVariantHash{{"clip", QJsonObject{{"parameterName", "Cell"}}.toVariantHash()},
                            {"automation", topClip.toVariantHash()}}
            << "/top" << "Top" << AutomationPlayerClip();
        QTest::newRow("only a parameterId") << QVariantHash{{"parameterId", "/x"}} << "/x" << ""
                                            << AutomationPlayerClip();
        // Values of the wrong type count as absent, and the result is an empty clip.
        QTest::newRow("automation of the wrong type")
            << QVariantHash{{"automation", QStringLiteral("text")}, {"clip", 7}} << "" << ""
            << AutomationPlayerClip();

        // A cell hands its clip over as it is.
        const AutomationPlayerClip top = handedClip("/h", "Handed");
        // The clip's own id is kept; ids from the payload fill only empty ones.
        QTest::newRow("handed clip at the top level")
            << QVariantHash{{"automation", QVariant::fromValue(top)}, {"parameterId", "/ignored"}} << "/h" << "Handed"
            << top;
        const AutomationPlayerClip bare = handedClip("", "");
        // The cell object arrives as a QVariantMap here and as a QVariantHash in the row below;
        // both forms have to be read.
        QTest::newRow("handed clip in the cell object, the cell's ids fill it")
            << QVariantHash{{"clip", QVariantMap{{"automation", QVariant::fromValue(bare)}, {"parameterId", "/c"},
                                                 {"parameterName", "C"}}}}
            << "/c" << "C" << bare;
        QTest::newRow("handed clip over the top-level JSON one")
            << QVariantHash{{"clip", QVariantHash{{"automation", QVariant::fromValue(top)}}},
                            {"automation", topClip.toVariantHash()}}
            << "/h" << "Handed" << top;
    }
    void clipFromPayload()
    {
        QFETCH(QVariantHash, hash);
        QFETCH(QString, parameterId);
        QFETCH(QString, parameterName);
        const AutomationPlayerClip clip = AutomPlayer::clipFromHash(hash);
        QCOMPARE(clip.parameterId, parameterId);
        QCOMPARE(clip.parameterName, parameterName);
        // A handed clip's record is kept, not copied; JSON gives none here.
        QFETCH(AutomationPlayerClip, handed);
        // Compares addresses, not contents. In the JSON rows both pointers are null.
        QVERIFY(clip.record == handed.record);
    }

    // Channel alternation, fades and the replacement of the other channel.
    void playSequences_data()
    {
        // The column "fading" is the index of the channel that is fading out, or -1 for none;
        // "firstStillPlaying" is about channel 0 after the last payload.
        QTest::addColumn<QVariantList>("payloads");
        QTest::addColumn<bool>("withfade");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<int>("fading");
        QTest::addColumn<bool>("firstStillPlaying");

        // The fade-out of A comes from the timeout of the clip that replaces it: 2000 ms is a stop
        // with 2 seconds. A still sounds, so it stays marked as playing and there is no "off" for
        // it yet.
        QTest::newRow("A then B, fade-out 2.0 s of A")
            << QVariantList{payload(1, "/a"), payload(2, "/b", 0, 2000)} << true
            << QStringList{"start /a__CHA 0 /a", "amount /a__CHA 1", "stop /a__CHA 2", "start /b__CHB 0 /b", "amount /b__CHB 1"}
            << QStringList{"1,3,on", "2,3,on"} << 0 << true;
        // Without fades both times of the second payload are ignored. A is stopped at once, and
        // its two "off" reports come before the "on" of B.
        QTest::newRow("without fade: false before true")
            << QVariantList{payload(1, "/a"), payload(2, "/b", 1000, 2000)} << false
            << QStringList{"start /a__CHA 0 /a", "amount /a__CHA 1", "stop /a__CHA 0", "start /b__CHB 0 /b", "amount /b__CHB 1"}
            << QStringList{"1,3,on", "1,3,off", "1,3,off", "2,3,on"} << -1 << false;
        // Fades are allowed here, but a timeout of 0 still cuts at once. The third clip is back on
        // channel 0, which is why that channel counts as playing.
        QTest::newRow("A, B, then A again")
            << QVariantList{payload(1, "/a"), payload(2, "/b"), payload(3, "/c")} << true
            << QStringList{"start /a__CHA 0 /a", "amount /a__CHA 1", "stop /a__CHA 0", "start /b__CHB 0 /b", "amount /b__CHB 1",
                           "stop /b__CHB 0", "start /c__CHA 0 /c", "amount /c__CHA 1"}
            << QStringList{"1,3,on", "1,3,off", "1,3,off", "2,3,on", "2,3,off", "2,3,off", "3,3,on"} << -1 << true;
        QTest::newRow("fade-in from timein") << QVariantList{payload(1, "/a", 1500)} << true
                                             << QStringList{"start /a__CHA 1.5 /a", "amount /a__CHA 1"} << QStringList{"1,3,on"}
                                             << -1 << true;
        QTest::newRow("withfade false ignores timein") << QVariantList{payload(1, "/a", 1500)} << false
                                                       << QStringList{"start /a__CHA 0 /a", "amount /a__CHA 1"}
                                                       << QStringList{"1,3,on"} << -1 << true;
        // A negative time counts as no fade and does not reach the engine.
        QTest::newRow("negative timein") << QVariantList{payload(1, "/a", -800)} << true
                                         << QStringList{"start /a__CHA 0 /a", "amount /a__CHA 1"} << QStringList{"1,3,on"} << -1
                                         << true;
        // The payload has neither row nor column, and both are reported as -1.
        QTest::newRow("only a parameterId: the default clip with that id")
            << QVariantList{QVariantHash{{"parameterId", "/x"}}} << true
            << QStringList{"start /x__CHA 0 /x", "amount /x__CHA 1"} << QStringList{"-1,-1,on"} << -1 << true;
    }
    void playSequences()
    {
        QFETCH(QVariantList, payloads);
        QFETCH(bool, withfade);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, reports);
        QFETCH(int, fading);
        QFETCH(bool, firstStillPlaying);
        Rig rig;
        for (const QVariant &p : payloads)
            QVERIFY(rig.player->play(p.toHash(), withfade));
        QCOMPARE(rig.fake.calls, calls);
        QCOMPARE(rig.reports(), reports);
        QCOMPARE(rig.player->fadingChannelIndex(), fading);
        QCOMPARE(rig.player->isChannelPlaying(0), firstStillPlaying);
        // Plays alternate from channel 0: two payloads end on 1, three on 0. channelFlag is true
        // while the current channel is B.
        const int last = int(payloads.size() - 1) % 2;
        QCOMPARE(rig.player->currentChannelIndex(), last);
        QCOMPARE(rig.player->channelFlag, last == 1);
        QVERIFY(rig.player->isChannelPlaying(last));
    }

    // The player's own refusals: a warning, and what they leave unchanged.
    void refusals_data()
    {
        // A refusal during loading happens before anything else, so the recording goes on and the
        // next clip still gets channel 0. The refusal for lack of data comes later: by then the
        // recording has been ended and the turn of channel 0 is used up.
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QVariantHash>("hash");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("nextChannel");
        QTest::addColumn<bool>("stillRecording");

        // The text has to match the whole log line, with the quotes and spaces qWarning puts in.
        // The number after "track=" is the payload's column, not its row.
        QTest::newRow("play while loading")
            << false << true << payload(1, "/a") << R"([Automation] skip type=play track= 3 param= "/a" reason=project-loading)"
            << 0 << true;
        QTest::newRow("Rec while loading")
            << true << true << payload(1, "/a") << R"([Automation] skip type=record track= 3 param= "/a" reason=project-loading)"
            << 0 << true;
        QTest::newRow("loading, no column") << false << true << QVariantHash{{"parameterId", "/p"}}
                                            << R"([Automation] skip type=play track= -1 param= "/p" reason=project-loading)"
                                            << 0 << true;
        QTest::newRow("no automation data")
            << false << false << payload(1, QString())
            << R"([Automation] skip type=play track= 3 param= "" reason=no-automation-data)" << 1 << false;
    }
    void refusals()
    {
        QFETCH(bool, record);
        QFETCH(bool, loading);
        QFETCH(QVariantHash, hash);
        QFETCH(QString, warning);
        QFETCH(int, nextChannel);
        QFETCH(bool, stillRecording);
        Rig rig;
        // Set by hand, without Rec, so that the test can see whether the refused call ended a
        // recording that was under way.
        rig.fake.recording = true;
        rig.fake.loading = loading;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        if (record)
            rig.player->Rec(hash);
        else
            QVERIFY(!rig.player->play(hash));
        QCOMPARE(rig.fake.recording, stillRecording);
        QVERIFY(rig.fake.running.isEmpty());
        QCOMPARE(rig.played->count(), 0);
        QVERIFY(!rig.player->isChannelPlaying(0) && !rig.player->isChannelPlaying(1));

        // A refusal during loading does not advance the alternation.
        rig.fake.loading = false;
        QVERIFY(rig.player->play(payload(5, "/n")));
        QCOMPARE(rig.player->currentChannelIndex(), nextChannel);
        // The key must carry the suffix of the channel that was really used.
        QCOMPARE(rig.player->channelKey(nextChannel), AutomPlayer::channelClipKey("/n", nextChannel));
    }

    // The amount is held between 0 and 1 and sent to both channels, as A is still fading out when
    // it changes.
    void amountIsClamped_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<bool>("bypassed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("inside") << 0.4 << false << 0.4 << QStringList{"amount /a__CHA 0.4", "amount /b__CHB 0.4"};
        QTest::newRow("1.7") << 1.7 << false << 1.0 << QStringList{"amount /a__CHA 1", "amount /b__CHB 1"};
        QTest::newRow("-3") << -3.0 << false << 0.0 << QStringList{"amount /a__CHA 0", "amount /b__CHB 0"};
        // NaN compares false with both limits, so an ordinary clamp would let it through; it has
        // to become 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0.0
                             << QStringList{"amount /a__CHA 0", "amount /b__CHB 0"};
        // The new amount is remembered, but the engine hears nothing of it until the bypass ends.
        QTest::newRow("bypassed: engine not told") << 0.4 << true << 0.4 << QStringList{};
    }
    void amountIsClamped()
    {
        QFETCH(double, given);
        QFETCH(bool, bypassed);
        QFETCH(double, stored);
        QFETCH(QStringList, calls);
        Rig rig;
        rig.player->play(payload(1, "/a"));
        rig.player->play(payload(2, "/b", 0, 1000));
        // Done before the log is cleared, so the calls the bypass itself makes are not counted.
        rig.player->setBypass(bypassed);
        rig.fake.calls.clear();
        rig.player->setAutomationAmount(given);
        QCOMPARE(rig.player->automationAmount(), stored);
        QCOMPARE(rig.fake.calls, calls);
    }

    void bypassAndManualFades()
    {
        Rig rig;
        // No channel is playing yet, so neither this call nor the bypass reaches the engine; the
        // log checked after play holds nothing from them.
        rig.player->setAutomationAmount(0.8);
        rig.player->setBypass(true);
        QVERIFY(rig.player->play(payload(1, "/a")));
        // A clip started under bypass gets amount 0 in place of the stored 0.8.
        QCOMPARE(rig.fake.calls, (QStringList{"start /a__CHA 0 /a", "amount /a__CHA 0"}));

        rig.fake.calls.clear();
        QSignalSpy fadeIn(rig.player.get(), &AutomPlayer::fadeInValueChanged);
        // While bypassed, a manual fade changes nothing in the engine and only emits its signal.
        rig.player->applyFadeIn(0.5);
        rig.player->setBypass(false);
        rig.player->applyFadeIn(0.5);
        // Ending the bypass restores the stored 0.8. The second fade then sends its value times
        // the amount, 0.5 * 0.8 = 0.4. The first one, made under bypass, left no trace here.
        QCOMPARE(rig.fake.calls, (QStringList{"bypass /a__CHA off", "amount /a__CHA 0.8", "amount /a__CHA 0.4"}));
        QCOMPARE(fadeIn.count(), 2);

        // No fading channel: only the signal.
        rig.fake.calls.clear();
        QSignalSpy fadeOut(rig.player.get(), &AutomPlayer::fadeOutValueChanged);
        rig.player->applyFadeOut(0);
        QCOMPARE(rig.fake.calls, QStringList{});
        QCOMPARE(fadeOut.count(), 1);
        QVERIFY(rig.player->isChannelPlaying(0));

        // A fading out under the manual fade, then cut at 0.
        QVERIFY(rig.player->play(payload(2, "/b", 0, 3000)));
        rig.fake.calls.clear();
        rig.played->clear();
        // Only the fading channel is addressed: 0.25 * 0.8 = 0.2 goes to A, and B keeps its
        // amount.
        rig.player->applyFadeOut(0.25);
        rig.player->applyFadeOut(0);
        QCOMPARE(rig.fake.calls, (QStringList{"amount /a__CHA 0.2", "amount /a__CHA 0", "stop /a__CHA 0"}));
        // One report is the player's own and the other answers clipStopped, which the fake emits
        // within the stop.
        QCOMPARE(rig.reports(), (QStringList{"1,3,off", "1,3,off"}));
        QVERIFY(!rig.player->isChannelPlaying(0));
        QCOMPARE(rig.player->fadingChannelIndex(), -1);
        QVERIFY(rig.player->isChannelPlaying(1));

        rig.fake.calls.clear();
        rig.player->setBypass(true);
        // A is idle by now, so the bypass is sent to B alone.
        QCOMPARE(rig.fake.calls, QStringList{"bypass /b__CHB on"});
    }

    void stopping_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<bool>("stillPlaying");

        QTest::newRow("stop at once") << "stop" << QStringList{"stop /a__CHA 0", "stop recording"}
                                      << QStringList{"1,3,off", "1,3,off"} << false;
        // 500 ms become 0.5 s. "Off" is reported when the fade begins, yet the channel stays
        // occupied until the engine says the clip has ended.
        QTest::newRow("stop(500) fades") << "stop500" << QStringList{"stop /a__CHA 0.5", "stop recording"}
                                         << QStringList{"1,3,off"} << true;
        // The test passes 2000 to stopAll, but the engine is still told to stop with 0.
        QTest::newRow("stopAll, no fade") << "stopAll" << QStringList{"stop /a__CHA 0", "stop recording"}
                                          << QStringList{"1,3,off", "1,3,off"} << false;
        // The end of a key that neither channel holds must change nothing.
        QTest::newRow("unknown key stopped") << "unknown" << QStringList{} << QStringList{} << true;
    }
    void stopping()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, reports);
        QFETCH(bool, stillPlaying);
        Rig rig;
        QVERIFY(rig.player->play(payload(1, "/a")));
        // Set by hand to show that each way of stopping the player also ends a recording, after
        // the clip itself has been stopped.
        rig.fake.recording = true;
        rig.fake.calls.clear();
        rig.played->clear();
        if (how == "stop")
            rig.player->stop();
        else if (how == "stop500")
            rig.player->stop(500);
        else if (how == "stopAll")
            rig.player->stopAll(2000);
        else
            rig.fake.finish("/other__CHA");
        if (how != "unknown")
            QVERIFY(!rig.fake.recording);
        QCOMPARE(rig.fake.calls, calls);
        QCOMPARE(rig.reports(), reports);
        QCOMPARE(rig.player->isChannelPlaying(0), stillPlaying);
        // The key is dropped together with the playing state, so a late end signal finds no
        // channel to match.
        QCOMPARE(rig.player->channelKey(0).isEmpty(), !stillPlaying);

        // The rest of a faded stop: the engine reports the end, which gives the second "off" and
        // frees the channel.
        if (how == "stop500") {
            QCOMPARE(rig.player->fadingChannelIndex(), 0);
            rig.fake.finish("/a__CHA");
            QCOMPARE(rig.reports(), (QStringList{"1,3,off", "1,3,off"}));
            QVERIFY(!rig.player->isChannelPlaying(0));
            QVERIFY(rig.player->channelKey(0).isEmpty());
            // Again: the channel is already idle.
            rig.fake.finish("/a__CHA");
            QCOMPARE(rig.played->count(), 2);
        }
    }

    void recording_data()
    {
        QTest::addColumn<QVariantHash>("hash");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("key");

        // Must be the same id as the one recording() puts into the fake's cells, or the rows that
        // expect a cell find none.
        const QUuid cellId = QUuid::fromString(QStringLiteral("{5c1e3a52-0d2b-4b8e-9a55-3f0b7c2d9e11}"));
        QVariantHash known = payload(1, "/a", 1000, 4000);
        known.insert("ID", cellId.toString());
        QVariantHash unknown = payload(1, "/a");
        unknown.insert("ID", QUuid::createUuid().toString());
        QVariantHash empty = payload(1, QString());
        empty.insert("ID", cellId.toString());

        // The timein of 1000 becomes a fade-in of 1 second. The timeout of 4000 leaves no trace,
        // as no other clip is there to fade out.
        QTest::newRow("cell found, fade-in kept")
            << known << QStringList{"record cell /a", "start /a__CHA 1 /a", "amount /a__CHA 1"} << "/a__CHA";
        QTest::newRow("unknown ID records with no cell")
            << unknown << QStringList{"record <no cell> /a", "start /a__CHA 0 /a", "amount /a__CHA 1"} << "/a__CHA";
        QTest::newRow("no ID") << payload(1, "/a")
                               << QStringList{"record <no cell> /a", "start /a__CHA 0 /a", "amount /a__CHA 1"} << "/a__CHA";
        QTest::newRow("without a parameter: rec, no engine clip") << empty << QStringList{"record cell "} << "rec__CHA";
    }
    void recording()
    {
        QFETCH(QVariantHash, hash);
        QFETCH(QStringList, calls);
        QFETCH(QString, key);
        Rig rig;
        QWidget cell;
        cell.setObjectName("cell");
        rig.fake.cells.insert(QUuid::fromString(QStringLiteral("{5c1e3a52-0d2b-4b8e-9a55-3f0b7c2d9e11}")), &cell);
        rig.player->Rec(hash);
        QCOMPARE(rig.fake.calls, calls);
        QCOMPARE(rig.player->channelKey(0), key);
        QVERIFY(rig.player->isChannelPlaying(0));
        QCOMPARE(rig.reports(), QStringList{"1,3,on"});

        // The next play ends the recording first and goes to B.
        rig.fake.calls.clear();
        // The recording is ended before any other call is made. Where there was no parameter, the
        // engine never ran the key and so sends no clipStopped; the player has to free channel 0
        // by itself.
        QVERIFY(rig.player->play(payload(2, "/b"), false));
        QCOMPARE(rig.fake.calls.value(0), QStringLiteral("stop recording"));
        QCOMPARE(rig.player->currentChannelIndex(), 1);
        QVERIFY(!rig.player->isChannelPlaying(0));
    }

    // Services installed after the player was made still report ends to it.
    void servicesInstalledLater()
    {
        AutomPlayer player;
        FakeAutomation fake;
        // The player already exists at this point, so it has to follow the change of services to
        // hear clipStopped from this fake.
        AutomationPlayerServices::install(&fake);
        QVERIFY(player.play(payload(1, "/a")));
        fake.finish("/a__CHA");
        QVERIFY(!player.isChannelPlaying(0));
        // Withdrawn before the local fake goes out of scope, and so that the next play meets no
        // real services.
        AutomationPlayerServices::install(nullptr);

        // The inert set: the player keeps its books and starts nothing.
        QVERIFY(player.play(payload(2, "/b")));
        // The alternation goes on as usual, so the second clip is on B.
        QCOMPARE(player.channelKey(1), QStringLiteral("/b__CHB"));
        // Start and amount of the first clip; the second play left nothing in this log.
        QCOMPARE(fake.calls.size(), 2);
    }
};

ORV_TEST_MAIN(TestAutomPlayer)
#include "tst_automplayer.moc"
