#include "OrvTest.h"

#include "audio/Player.h"
#include "core/Factory.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

namespace {

// Counts what the strip's player is told.
class CountingPlayer : public Player
{
    Q_OBJECT
public:
    using Player::Player;
    int stops = 0;
    double lastStopTimeout = -1.0;
    int pauses = 0;

public slots:
    void refreshParameter() override {}
    bool play(QVariantHash, bool = true) override { return true; }
    void Rec(QVariantHash) override {}
    void stop(qreal = -1.0) override {}
    void stopAll(qreal timeout = -1.0) override
    {
        ++stops;
        lastStopTimeout = timeout;
    }
    void pause(bool = true) override { ++pauses; }
};

// A strip of one kind with a counting player, standing in for the strips of
// other areas.
template<int Kind>
class CountingTrack : public Track
{
public:
    explicit CountingTrack(QWidget *parent = nullptr) : Track(parent)
    {
        setType(Kind);
        setPlayer(QPointer<Player>(new CountingPlayer(this)));
    }
    void setDefaultName() override { setName(QStringLiteral("Kind %1").arg(Kind)); }
};

CountingPlayer *playerOf(const QPointer<Track> &track)
{
    return track ? qobject_cast<CountingPlayer *>(track->player().data()) : nullptr;
}

} // namespace

// Which strips each transport command of the mixer reaches.
class TestMixerTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Factory::registerClass<CountingTrack<2>>(QStringLiteral("AudioTrack"));
        // A return strip is an audio strip.
        Factory::registerClass<CountingTrack<2>>(QStringLiteral("ReturnTrack"));
        Factory::registerClass<CountingTrack<128>>(QStringLiteral("VideoTrack"));
        Factory::registerClass<CountingTrack<4>>(QStringLiteral("LightTrack"));
        Factory::registerClass<CountingTrack<64>>(QStringLiteral("LightFxTrack"));
        Factory::registerClass<CountingTrack<32>>(QStringLiteral("AutomTrack"));
    }

    void commandReachesItsKinds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind"); // the mask the strip is made from
        QTest::addColumn<bool>("reached");

        // STOP ends everything that plays a clip by itself: sound, picture
        // and automation (the automation player then ends its recording
        // pass). Light cues keep their own stop.
        QTest::newRow("stop all: audio") << "stopAll" << 2 << true;
        QTest::newRow("stop all: audio bus") << "stopAll" << 1024 << true;
        QTest::newRow("stop all: video") << "stopAll" << 128 << true;
        QTest::newRow("stop all: automation") << "stopAll" << 32 << true;
        QTest::newRow("stop all: light") << "stopAll" << 4 << false;
        QTest::newRow("stop all: light fx") << "stopAll" << 64 << false;
        // Fade all is a fade of sound and picture.
        QTest::newRow("fade all: audio") << "fadeAll" << 2 << true;
        QTest::newRow("fade all: video") << "fadeAll" << 128 << true;
        QTest::newRow("fade all: automation") << "fadeAll" << 32 << false;
        QTest::newRow("fade all: light") << "fadeAll" << 4 << false;
        QTest::newRow("fade all: light fx") << "fadeAll" << 64 << false;
        // Pause holds the media; automation curves have no pause.
        QTest::newRow("pause: audio") << "pause" << 2 << true;
        QTest::newRow("pause: video") << "pause" << 128 << true;
        QTest::newRow("pause: automation") << "pause" << 32 << false;
        QTest::newRow("pause: light") << "pause" << 4 << false;
        // Stop all audio.
        QTest::newRow("stop audio: audio") << "stopToutAudio" << 2 << true;
        QTest::newRow("stop audio: video") << "stopToutAudio" << 128 << false;
        QTest::newRow("stop audio: automation") << "stopToutAudio" << 32 << false;
    }
    void commandReachesItsKinds()
    {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(bool, reached);

        Mixer mixer;
        const QPointer<Track> track = mixer.addTrack(kind);
        CountingPlayer *player = playerOf(track);
        QVERIFY2(player, "no strip of that kind");

        if (command == QLatin1String("stopAll"))
            mixer.stopAll();
        else if (command == QLatin1String("fadeAll"))
            mixer.fadeAll(2000, 0);
        else if (command == QLatin1String("pause"))
            mixer.pause(true);
        else
            mixer.stopToutAudio(0);

        const int calls = command == QLatin1String("pause") ? player->pauses : player->stops;
        QCOMPARE(calls, reached ? 1 : 0);
        // The other call is never made in its place.
        QCOMPARE(command == QLatin1String("pause") ? player->stops : player->pauses, 0);
        if (reached && command == QLatin1String("stopAll"))
            QCOMPARE(player->lastStopTimeout, 0.0);

        while (Mixer::trackCount() > 0)
            mixer.deleteTrack(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ORV_TEST_MAIN(TestMixerTransport)
#include "tst_mixertransport.moc"
