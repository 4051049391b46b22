#include "OrvTest.h"

#include "audio/Player.h"
#include "audio/PlayerAudio.h"
#include "core/Factory.h"
#include "core/Utility.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>

namespace {

// A player that produces nothing. What the tests need from it is the inherited masterOn flag,
// which shows whether a strip may be heard.
class ProbePlayer : public Player
{
    Q_OBJECT
public:
    using Player::Player;

public slots:
    void refreshParameter() override {}
    bool play(QVariantHash, bool = true) override { return true; }
    void Rec(QVariantHash) override {}
    void stop(qreal = -1.0) override {}
    void stopAll(qreal = -1.0) override {}
    void pause(bool = true) override {}
};

// Stand-ins for the strip kinds of other areas, so that the mixer's type
// routing, order and JSON can be checked with every kind.
template<int Kind>
class KindTrack : public Track
{
public:
    // The default argument lets the strip be built without a parent. The class has no Q_OBJECT
    // because moc does not accept templates, yet qobject_cast to Track still works through the
    // base class.
    explicit KindTrack(QWidget *parent = nullptr) : Track(parent)
    {
        setType(Kind);
        setPlayer(QPointer<Player>(new ProbePlayer(this)));
    }
    // Logical positions count from 0 and names from 1, so a strip of kind 4 at index 0 is called
    // "Kind 4 1".
    void setDefaultName() override { setName(QStringLiteral("Kind %1 %2").arg(Kind).arg(index() + 1)); }
};

// Delivers pending deleteLater requests at once. Inside a test function control does not return to
// the event loop, so without this call the deleted strips would still exist and be counted.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Removes the front track until the list is empty, which relies on deleteTrack(0) shortening the
// list at each pass. The flush then destroys the strips, so that the next instance count starts
// clean.
void clearAll(Mixer &mixer)
{
    while (Mixer::trackCount() > 0)
        mixer.deleteTrack(0);
    flushDeletes();
}

// Reads the order on screen from the layout itself, not from the tracks' own displayOrder. Items
// that hold no Track, such as spacers, give null in the cast and are skipped.
QList<QPointer<Track>> layoutOrder(Mixer &mixer)
{
    QList<QPointer<Track>> order;
    for (int k = 0; k < mixer.stripLayout()->count(); ++k) {
        if (auto *t = qobject_cast<Track *>(mixer.stripLayout()->itemAt(k)->widget()))
            order << t;
    }
    return order;
}

// States the rule that add, move, delete and load must keep: a track's index is its place in the
// logical list, and its displayOrder is its place in the layout. A failed check returns from this
// helper alone; the calling test goes on but is still marked as failed.
void checkIndices(Mixer &mixer)
{
    for (int p = 0; p < Mixer::trackCount(); ++p) {
        QVERIFY(Mixer::trackAt(p));
        QCOMPARE(Mixer::trackAt(p)->index(), p);
        QCOMPARE(Mixer::trackAt(p)->displayOrder(), mixer.stripLayout()->indexOf(Mixer::trackAt(p)));
    }
}

} // namespace

class TestMixer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The factory makes strips by class name, so these names have to be registered before the
        // first addTrack. The number in each KindTrack is the type bit that the strip reports.
        Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
        Factory::registerClass<KindTrack<4>>(QStringLiteral("LightTrack"));
        Factory::registerClass<KindTrack<64>>(QStringLiteral("LightFxTrack"));
        Factory::registerClass<KindTrack<32>>(QStringLiteral("AutomTrack"));
        Factory::registerClass<KindTrack<128>>(QStringLiteral("VideoTrack"));
    }

    void typeMaskPicksTheKind_data()
    {
        // When a mask has several bits, one kind wins: 68 is 64 + 4 and gives 64, and 130 is 128 +
        // 2 and gives 128. Masks without a strip kind are marked with type -1.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("type");
        QTest::newRow("audio") << 2 << 2;
        QTest::newRow("light") << 4 << 4;
        QTest::newRow("light and light fx -> light fx") << 68 << 64;
        QTest::newRow("audio and video -> video") << 130 << 128;
        QTest::newRow("automation") << 32 << 32;
        QTest::newRow("midi: none") << 8 << -1;
        QTest::newRow("osc: none") << 256 << -1;
        QTest::newRow("audio bus: no creator") << 1024 << -1;
    }
    void typeMaskPicksTheKind()
    {
        QFETCH(int, mask);
        QFETCH(int, type);
        Mixer mixer;
        // Each ignoreMessage accounts for one warning, and an announced warning that never comes
        // fails the test. Masks 8 and 256 must give two warnings, 1024 just one.
        if (type < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        if (type < 0 && mask != 1024)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        const QPointer<Track> track = mixer.addTrack(mask);
        if (type < 0) {
            QVERIFY(!track);
            QCOMPARE(Mixer::trackCount(), 0);
        } else {
            QVERIFY(track);
            QCOMPARE(track->type(), type);
            // The default colour is looked up with the requested mask, not with the type that was
            // picked from it.
            QCOMPARE(track->trackColor(), Track::defaultColorForType(mask));
        }
        clearAll(mixer);
    }

    void logicalAndVisualPlacesStayInStep()
    {
        Mixer mixer;
        const int before = Track::instanceCount();
        const QPointer<Track> a = mixer.addTrack(2);
        const QPointer<Track> b = mixer.addTrack(4);
        // The second argument of addTrack is the logical place and the third the visual one. After
        // a and b the logical list becomes c, a, b and then c, d, a, b, while the layout goes from
        // a, b, c to d, a, b, c.
        const QPointer<Track> c = mixer.addTrack(32, 0);      // logical front, visual end
        const QPointer<Track> d = mixer.addTrack(64, 1, 0);   // logical 1, visual first
        QCOMPARE(Track::instanceCount(), before + 4);
        QCOMPARE(Mixer::trackAt(0), c);
        QCOMPARE(Mixer::trackAt(1), d);
        QCOMPARE(Mixer::trackAt(2), a);
        QCOMPARE(Mixer::trackAt(3), b);
        QCOMPARE(layoutOrder(mixer), (QList<QPointer<Track>>{d, a, b, c}));
        checkIndices(mixer);

        // A new strip goes right after the last selected one.
        a->setSelected(true);
        QCOMPARE(mixer.getVisualIndexForAddTrack(), 2);
        const QPointer<Track> e = mixer.addTrack(2);
        QCOMPARE(layoutOrder(mixer).indexOf(e), 2);
        QCOMPARE(Mixer::indexOfTrack(e), 4);
        checkIndices(mixer);

        // Takes the track at logical index 0 and puts it first in the layout. The layout becomes
        // c, d, a, e, b, while the logical order c, d, a, b, e does not change.
        mixer.moveTrackMixer(0, 0);
        QCOMPARE(layoutOrder(mixer).first(), c);
        QCOMPARE(Mixer::trackAt(0), c);
        checkIndices(mixer);

        // Deleting hands back the track's own record; the following move up.
        QJsonObject expected;
        // Saved just before the deletion, since the record must match the state in which the track
        // is removed.
        d->save(expected);
        const QJsonObject removed = mixer.deleteTrack(1);
        QCOMPARE(removed, expected);
        QCOMPARE(Mixer::trackAt(1), a);
        checkIndices(mixer);
        QVERIFY(mixer.deleteTrack(-1).isEmpty());
        QVERIFY(mixer.deleteTrack(Mixer::trackCount()).isEmpty());
        QCOMPARE(Track::instanceCount(), before + 5); // deletion is deferred
        flushDeletes();
        QCOMPARE(Track::instanceCount(), before + 4);
        QVERIFY(!d);

        // Deleting the selected strips returns them in deletion order.
        e->setSelected(true);
        // Strip a is still selected from earlier, so two records come back, with a before e.
        // Strips b and c remain, hence the count of before + 2.
        const QJsonArray gone = mixer.supprimerSelectedPistes();
        QCOMPARE(gone.size(), 2);
        QCOMPARE(gone.at(0).toObject().value("trackId").toString(), a->id().toString(QUuid::WithoutBraces));
        flushDeletes();
        QCOMPARE(Track::instanceCount(), before + 2);
        checkIndices(mixer);
        clearAll(mixer);
        QCOMPARE(Track::instanceCount(), before);
    }

    void pistesRoundTripKeepsEveryKindAndOrder()
    {
        QJsonObject section;
        QList<QPair<int, QUuid>> created; // logical order: type, id
        {
            Mixer mixer;
            // An argument of -1 leaves the place to the mixer, which appends. The calls build the
            // logical kinds 64, 2, 128, 4, 32, 2 and the layout 32, 2, 2, 4, 64, 128. Moving
            // logical track 5 to visual place 4 then gives 32, 2, 4, 64, 2, 128, so the two orders
            // clearly differ.
            mixer.addTrack(2);
            mixer.addTrack(4);
            mixer.addTrack(64, 0);
            mixer.addTrack(32, -1, 0);
            mixer.addTrack(128, 2);
            mixer.addTrack(2, -1, 1);
            mixer.moveTrackMixer(5, 4);

            // The last logical track is the audio strip added last. It gets values away from the
            // usual ones, so that a member lost in saving or loading shows up.
            auto *audio = qobject_cast<AudioTrack *>(Mixer::trackAt(Mixer::trackCount() - 1).data());
            QVERIFY(audio);
            audio->setName(QStringLiteral("Piano"));
            audio->volumeSlider()->setValue(0.4);
            audio->setPanLeft(0.25);
            audio->setPanRight(0.75);
            audio->panModeCombo()->setCurrentIndex(1);
            audio->setSendLevel(3, 0.5);
            audio->setHpOn(5, false);
            audio->setOn(false);
            audio->setSolo(true);
            Mixer::trackAt(1)->setTrackColor(QColor(10, 20, 30));
            Mixer::trackAt(2)->setName(QStringLiteral("Face"));

            QCOMPARE(mixer.save(section), QString());
            for (int i = 0; i < Mixer::trackCount(); ++i)
                created << qMakePair(Mixer::trackAt(i)->type(), Mixer::trackAt(i)->id());
            QCOMPARE(section.value("pistes").toArray().size(), 6);
            // Visual order in the file.
            const QList<QPointer<Track>> visual = layoutOrder(mixer);
            for (int k = 0; k < visual.size(); ++k)
                QCOMPARE(section.value("pistes").toArray().at(k).toObject().value("trackId").toString(),
                         visual.at(k)->id().toString(QUuid::WithoutBraces));
            clearAll(mixer);
        }

        // A fresh mixer: the tracks come back by kind and id (as the cue
        // table makes them), the section fills them.
        Mixer fresh;
        // Tracks are added in logical order, so the layout starts out in that order too. The load
        // has to match records by id, not by position, and then restore the visual order.
        for (const auto &[type, id] : created)
            QVERIFY(fresh.addTrack(type, -1, -1, QJsonObject{{"trackId", id.toString(QUuid::WithoutBraces)}}));
        QCOMPARE(fresh.load(section), QString());
        QJsonObject again;
        fresh.save(again);
        // Saving again and comparing whole objects also covers members that are not checked one by
        // one below.
        QCOMPARE(again, section);
        for (int i = 0; i < created.size(); ++i) {
            QCOMPARE(Mixer::trackAt(i)->id(), created.at(i).second);
            QCOMPARE(Mixer::trackAt(i)->type(), created.at(i).first);
        }
        checkIndices(fresh);
        auto *audio = qobject_cast<AudioTrack *>(Mixer::trackAt(created.size() - 1).data());
        QCOMPARE(audio->name(), QStringLiteral("Piano"));
        QCOMPARE(audio->panMode(), 1);
        // The send level was set as 0.5 and is read here in the slider's whole steps, where it is
        // 511.
        QCOMPARE(audio->sendSlider(3)->value(), 511);
        QVERIFY(!audio->isHpOn(5));
        QVERIFY(!audio->isOn());
        QVERIFY(audio->isSolo());
        QCOMPARE(Mixer::trackAt(1)->trackColor(), QColor(10, 20, 30));
        clearAll(fresh);
    }

    void badSectionsLoadTheRestAndSayWhy()
    {
        Mixer mixer;
        const QPointer<Track> a = mixer.addTrack(2);
        const QPointer<Track> b = mixer.addTrack(4);
        const QString aId = a->id().toString(QUuid::WithoutBraces);
        const QString bId = b->id().toString(QUuid::WithoutBraces);
        QJsonObject full{{"trackId", bId}, {"displayOrder", 1}, {"on", true}, {"solo", false}, {"rec", false},
                         {"volume", 0.5}, {"name", "Lights"}, {"patch", -1}, {"color", "#102030"}};
        // Lacks on, solo, rec and patch, which are reported, and also displayOrder and color,
        // which are passed over in silence.
        QJsonObject partial{{"trackId", aId}, {"name", "Half"}, {"volume", 0.25}};
        QJsonObject duplicate = full;
        duplicate.insert("name", "Impostor");
        const QJsonArray pistes{partial, 42, full, duplicate, QJsonObject{{"name", "Ghost"}}};
        // Taken before the load because the messages carry the track's old name, even though the
        // same record renames it to "Half".
        const QString before = a->name();
        const QString errors = mixer.load(QJsonObject{{"pistes", pistes}});
        // One line per fault: members missing from a record are named, the
        // rest of it loads; a record that is no object is skipped, the track
        // at its position untouched; a second record for an id that has one
        // track does not overwrite the first; no id and no track at its
        // position.
        QCOMPARE(errors, before + "on is not defined\n" + before + "solo is not defined\n" + before
                             + "rec is not defined\n"
                               "the patch is not defined\n"
                               "track 1 is not an object\n"
                               "track 3 repeats the id of an earlier track\n"
                               "track 4 does not exist\n");
        QCOMPARE(a->name(), QStringLiteral("Half"));
        QCOMPARE(a->volume(), 0.25);
        QCOMPARE(b->name(), QStringLiteral("Lights"));
        QCOMPARE(b->trackColor(), QColor(0x10, 0x20, 0x30));

        // A section that is missing or is not an array gives one message and leaves the tracks as
        // they are.
        QCOMPARE(mixer.load(QJsonObject{{"pistes", 3}}), QStringLiteral("mixer is not defined\n"));
        QCOMPARE(mixer.load(QJsonObject()), QStringLiteral("mixer is not defined\n"));
        QCOMPARE(b->name(), QStringLiteral("Lights"));
        clearAll(mixer);
    }

    void repeatedIdsGetFreshOnes_data()
    {
        QTest::addColumn<QList<int>>("sameAs"); // per track: the earlier track whose id it takes, -1 own
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("all distinct") << QList<int>{-1, -1, -1} << QStringList();
        QTest::newRow("third repeats the first") << QList<int>{-1, -1, 0} << QStringList{"C"};
        QTest::newRow("three of one id") << QList<int>{-1, 0, 0} << QStringList{"B", "C"};
    }
    void repeatedIdsGetFreshOnes()
    {
        QFETCH(QList<int>, sameAs);
        QFETCH(QStringList, renamed);
        Mixer mixer;
        QList<QUuid> before;
        for (int i = 0; i < sameAs.size(); ++i) {
            const QPointer<Track> track = mixer.addTrack(Utility::Audio);
            track->setName(QString(QChar('A' + i)));
            // Gives the track an id that is already taken. The list then stores the id the track
            // really holds, so before.at(i) is right for copied ids as well.
            if (sameAs.at(i) >= 0)
                track->setID(before.at(sameAs.at(i)));
            before << track->id();
        }
        QString expected;
        for (const QString &name : std::as_const(renamed))
            expected += QStringLiteral("Track \"%1\" repeats the id of another track: it gets a new one\n").arg(name);
        // The message lists the renewed tracks in logical order. With {-1, 0, 0}, A keeps the
        // shared id while B and C each get one of their own.
        QCOMPARE(Mixer::giveRepeatedIdsFreshOnes(), expected);
        QSet<QUuid> ids;
        for (int i = 0; i < sameAs.size(); ++i) {
            const QUuid id = Mixer::trackAt(i)->id();
            QVERIFY(!id.isNull());
            ids.insert(id);
            // The first holder of an id keeps it.
            if (!renamed.contains(Mixer::trackAt(i)->name()))
                QCOMPARE(id, before.at(i));
        }
        QCOMPARE(ids.size(), sameAs.size());
        // A second pass finds nothing to repair, so calling it again must change no id and report
        // nothing.
        QCOMPARE(Mixer::giveRepeatedIdsFreshOnes(), QString());
        clearAll(mixer);
    }

    void soloSilencesTheOthersOfItsGroup()
    {
        Mixer mixer;
        const QPointer<Track> a = mixer.addTrack(2);
        const QPointer<Track> b = mixer.addTrack(2);
        const QPointer<Track> c = mixer.addTrack(2);
        const QPointer<Track> light = mixer.addTrack(4);
        light->setSolo(true);
        // A strip may be heard when it is on and either no strip of its group is soloed or it is
        // soloed itself. The checks below follow this flag on the player, not the state of the
        // solo button.
        auto masterOn = [](const QPointer<Track> &t) { return t->player()->masterOn; };

        b->soloWasClicked(true);
        QVERIFY(b->isSolo());
        QVERIFY(masterOn(b));
        QVERIFY(!masterOn(a));
        QVERIFY(!masterOn(c));
        QVERIFY(light->isSolo()); // another group keeps its solo
        QVERIFY(masterOn(light));

        // Exclusive within the group: soloing a moves the solo from b.
        a->soloWasClicked(true);
        QVERIFY(a->isSolo());
        QVERIFY(!b->isSolo());
        QVERIFY(masterOn(a));
        QVERIFY(!masterOn(b));

        // With Ctrl the others keep theirs.
        mixer.setKeyModifier(Qt::ControlModifier);
        c->soloWasClicked(true);
        QVERIFY(a->isSolo());
        QVERIFY(c->isSolo());
        QVERIFY(!masterOn(b));
        // The modifier is stored in the mixer and stays until it is changed, so it is put back
        // before later solo calls can be taken for Ctrl clicks.
        mixer.setKeyModifier(Qt::NoModifier);

        // A strip switched off stays silent whatever the solo.
        c->setOn(false);
        QVERIFY(!masterOn(c));

        // With the solo gone, a and b may be heard again, but c stays silent because it is still
        // switched off. Switching it on is then enough.
        mixer.clearSolo();
        QVERIFY(masterOn(a));
        QVERIFY(masterOn(b));
        QVERIFY(!masterOn(c));
        c->setOn(true);
        QVERIFY(masterOn(c));
        clearAll(mixer);
    }

    void selectionByClicks()
    {
        Mixer mixer;
        QList<QPointer<Track>> t;
        for (int i = 0; i < 5; ++i)
            t << mixer.addTrack(2);
        // A plain click leaves the clicked strip unselected and marks where a later Shift click
        // starts. Clicking 1 and then Shift clicking 3 selects 1 to 3, without strip 0. The plain
        // click on 2 clears the whole range.
        mixer.selectTrack(t[0]->id(), Qt::NoModifier);
        QVERIFY(!t[0]->isSelected());
        mixer.selectTrack(t[1]->id(), Qt::NoModifier);
        mixer.selectTrack(t[3]->id(), Qt::ShiftModifier);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(t[i]->isSelected(), i >= 1 && i <= 3);
        mixer.selectTrack(t[2]->id(), Qt::NoModifier);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!t[i]->isSelected());
        clearAll(mixer);
    }

    void relaysNameAndColourWithTheIndex()
    {
        Mixer mixer;
        mixer.addTrack(2);
        const QPointer<Track> b = mixer.addTrack(2);
        QSignalSpy names(&mixer, &Mixer::trackNameChanged);
        QSignalSpy colours(&mixer, &Mixer::trackColorChanged);
        mixer.setPisteName(1, QStringLiteral("Voice"));
        mixer.setTrackColor(1, QColor(1, 2, 3));
        QCOMPARE(names.count(), 1);
        // The second argument of both signals is the logical index, which tells a listener which
        // track changed.
        QCOMPARE(names.at(0).at(1).toInt(), 1);
        QCOMPARE(colours.at(0).at(1).toInt(), 1);
        QCOMPARE(b->name(), QStringLiteral("Voice"));
        clearAll(mixer);
    }

    void limitRefusesTheSixtySixth()
    {
        Mixer mixer;
        QStringList warnings;
        // The hook is static and holds a reference to the local list, so it is cleared before the
        // function returns.
        Mixer::setWarningHook([&](const QString &, const QString &text) { warnings << text; });
        const int base = Track::instanceCount();
        int made = 0;
        // The count covers all live tracks, not just this mixer's, so the start value goes into
        // the sum. The loop ends at MaxTracks + 1 tracks, and the next request must be refused
        // with one warning to the user.
        while (Track::instanceCount() <= Mixer::MaxTracks) {
            QVERIFY(mixer.addTrack(4));
            ++made;
        }
        QCOMPARE(Track::instanceCount(), Mixer::MaxTracks + 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*created"));
        QVERIFY(!mixer.addTrack(4));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(made, Mixer::MaxTracks + 1 - base);
        Mixer::setWarningHook({});
        clearAll(mixer);
    }
};

// Classes with Q_OBJECT declared in a source file need the generated moc file included at its end;
// here that covers ProbePlayer as well as the test class.
ORV_TEST_MAIN(TestMixer)
#include "tst_mixer.moc"
