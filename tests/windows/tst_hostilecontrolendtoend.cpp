#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "LogCapture.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "control/MidiAffectations.h"
#include "control/MidiManager.h"
#include "control/MidiMappingModel.h"
#include "control/MidiWindow.h"
#include "control/OscApiServer.h"
#include "control/OscCodec.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

QString regressions(const QString &target)
{
    return QStringLiteral(ORVALIS_SOURCE_DIR "/tests/fuzz/regressions/") + target;
}

QStringList filesOf(const QString &target)
{
    return QDir(regressions(target)).entryList(QDir::Files, QDir::Name);
}

QByteArray contents(const QString &target, const QString &name)
{
    QFile file(regressions(target) + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The hostile OSC datagrams and MIDI sections of tests/fuzz/regressions/
// given to the window the program builds: after each one the OSC API still
// answers, a GO still plays, and what was refused is named.
class TestHostileControlEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_peer;
    quint16 m_port = 0;

    Ui_MainWindow *ui() const { return m_window->form(); }

    void send(const QByteArray &datagram)
    {
        QCOMPARE(m_peer.writeDatagram(datagram, QHostAddress::LocalHost, m_port), datagram.size());
    }

    // The server answers a ping sent now; what came before is dropped.
    void answersPing()
    {
        const QByteArray pong = OscCodec::encodeMessage(OscMessage{QStringLiteral("/Orvalis/pong"), {}});
        send(OscCodec::encodeMessage(OscMessage{QStringLiteral("/Orvalis/ping"), {}}));
        bool answered = false;
        QElapsedTimer waited;
        waited.start();
        while (!answered && waited.elapsed() < 10000) {
            QTest::qWait(5);
            while (m_peer.hasPendingDatagrams())
                answered = m_peer.receiveDatagram().data() == pong || answered;
        }
        QVERIFY2(answered, "no pong");
    }

    // A GO from the peer plays the first cell on the first track.
    void goPlays()
    {
        auto *player = qobject_cast<PlayerAudio *>(Mixer::trackAt(0)->player().data());
        QVERIFY(player);
        m_window->mixer()->stopAll();
        ui()->tableCue->setPressetAt(0);
        QSignalSpy played(ui()->tableCue, &TableauCue::needPlay);
        send(OscCodec::encodeMessage(OscMessage{QStringLiteral("/Orvalis/transport/play"), {}}));
        QTRY_COMPARE(played.size(), 1);
        QTRY_VERIFY(player->isChannelActive(player->newChannel()));
        m_window->mixer()->stopAll();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        QSettings().remove(QStringLiteral("oscApi"));
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 10, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        TableauCue *table = ui()->tableCue;
        while (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        table->createClipAction(0, 0, Utility::Audio, QJsonObject{{QStringLiteral("filepath"), file}});
        QVERIFY(table->clipAt(0, 0));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        QVERIFY(m_peer.bind(QHostAddress::LocalHost, 0));
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        OscApiSettings settings = m_window->oscServer()->settings();
        settings.listenPort = probe.localPort();
        probe.close();
        m_window->oscServer()->setSettings(settings);
        QVERIFY(m_window->oscServer()->startServer());
        m_port = settings.listenPort;
        answersPing();
        goPlays();
    }

    void cleanupTestCase()
    {
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        MidiManager::instance()->setMappings({});
        m_window.reset();
    }

    void hostileDatagramsLeaveTheShowRunning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        const QStringList accepted{QStringLiteral("fadeall-1e308-text.osc"), QStringLiteral("cell-fadeout-3e9.osc")};
        const QStringList names = filesOf(QStringLiteral("osc"));
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name << !accepted.contains(name);
    }
    void hostileDatagramsLeaveTheShowRunning()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const QByteArray datagram = contents(QStringLiteral("osc"), name);
        QVERIFY(!datagram.isEmpty());
        OscMessage message;
        QVERIFY(OscCodec::decodeMessage(datagram, &message, nullptr));
        // A fresh tree names its refusals again.
        m_window->oscServer()->rebuildRegistry();
        LogCapture log;
        send(datagram);
        answersPing();
        const QStringList named = log.warnings().filter(QStringLiteral("[OSC] refused"));
        QCOMPARE(named.size(), refused ? 1 : 0);
        goPlays();
        // The first cell is stopped with what it holds: a held time.
        ui()->tableCue->play(ui()->tableCue->clipAt(0, 0)->playPayload(), 0, 0, false);
        ui()->tableCue->stop(0, 0, -1.0, -1.0);
        m_window->mixer()->stopAll();
        answersPing();
    }

    void hostileMidiSectionsAreNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("named");
        const QHash<QString, QString> named{
            {QStringLiteral("channel-int-max.json"), QStringLiteral("channel 2147483648 is not a MIDI channel")},
            {QStringLiteral("duplicate-target.json"), QStringLiteral("mapping 3 is kept, in place of 1")},
            {QStringLiteral("numbers-out-of-range.json"), QStringLiteral("MIDI mapping 3 is not a mapping: skipped")},
            {QStringLiteral("destination-far-apart.json"), QString()},
        };
        const QStringList names = filesOf(QStringLiteral("midi"));
        QCOMPARE(names.size(), named.size());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name << named.value(name, QStringLiteral("<no expectation>"));
    }
    void hostileMidiSectionsAreNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, named);
        const QJsonObject section = QJsonDocument::fromJson(contents(QStringLiteral("midi"), name)).object();
        QVERIFY(!section.isEmpty());
        OrvDockWidget *dock = ui()->midiDockWidget;
        QJsonObject saved;
        dock->save(saved);
        saved.insert(QStringLiteral("MidiAffectations"), QJsonObject{{QStringLiteral("MidiMappings"), section}});
        const QString errors = dock->load(saved);
        if (named.isEmpty())
            QCOMPARE(errors, QString());
        else
            QVERIFY2(errors.contains(named), qPrintable(errors));
        // The table, the manager and the saved show hold the same mappings.
        auto *page = qobject_cast<MidiAffectations *>(dock->contentWidget());
        QVERIFY(page && page->midiWindow());
        QJsonObject again;
        dock->save(again);
        const qsizetype kept = MidiManager::instance()->mappings().size();
        QCOMPARE(page->midiWindow()->mappingModel()->rowCount(), int(kept));
        QCOMPARE(again.value(QStringLiteral("MidiAffectations"))
                     .toObject()
                     .value(QStringLiteral("MidiMappings"))
                     .toObject()
                     .value(QStringLiteral("mappings"))
                     .toArray()
                     .size(),
                 kept);
        answersPing();
        goPlays();
    }
};

ORV_TEST_MAIN(TestHostileControlEndToEnd)
#include "tst_hostilecontrolendtoend.moc"
