#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "core/controls/LevelMeter.h"
#include "core/controls/Slider.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"

#include <QAction>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Paint events that reach the level meters.
class MeterPaints : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<LevelMeter *>(watched))
            ++count;
        return false;
    }
};
} // namespace

// The window as the program builds it, left alone and played: an idle
// window reads no meter and paints none; a clip, however it is played,
// starts the readings; a GO returns before the table scrolls to its row.
class TestMainWindowIdle : public QObject
{
    Q_OBJECT

    static constexpr int kRows = 80;

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    TableauCue *table() const { return ui()->tableCue; }
    QAction *goAction() const
    {
        return m_window->findChild<QAction *>(QStringLiteral("actionGo"), Qt::FindDirectChildrenOnly);
    }
    AudioTrack *strip() const { return qobject_cast<AudioTrack *>(Mixer::trackAt(0).data()); }

    QList<QTimer *> meterTimers() const
    {
        QList<QTimer *> timers;
        for (AudioTrack *track : m_window->findChildren<AudioTrack *>())
            timers << track->levelTimer();
        if (MasterTrack *master = MasterTrack::instance())
            timers << master->meterTimer();
        return timers;
    }
    bool metersIdle() const
    {
        const QList<QTimer *> timers = meterTimers();
        return std::none_of(timers.cbegin(), timers.cend(), [](const QTimer *t) { return t->isActive(); });
    }
    void stopAllAndSettle()
    {
        m_window->mixer()->stopAll();
        QTRY_VERIFY_WITH_TIMEOUT(metersIdle(), 5000);
    }

    // Whether the row's first cell lies wholly in the table's viewport.
    bool rowInView(int row) const
    {
        const QRect cell = table()->visualItemRect(table()->item(row, 0));
        return !cell.isEmpty() && table()->viewport()->rect().contains(cell);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));

        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 20, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        while (table()->rowCount() < kRows)
            table()->addSceneCmd(-1, -1, QJsonObject());
        for (int row = 0; row < kRows; ++row) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table()->createClipAction(row, 0, Utility::Audio, clip);
        }
        QVERIFY(strip());
        m_window->resize(1200, 700);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanupTestCase()
    {
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    void cleanup() { stopAllAndSettle(); }

    // Left alone, the window reads no level and repaints no meter.
    void idleWindowPaintsNoMeter()
    {
        QTRY_VERIFY_WITH_TIMEOUT(metersIdle(), 5000);
        // The start-up's last layout passes are over.
        QTest::qWait(500);
        MeterPaints paints;
        const QList<LevelMeter *> meters = m_window->findChildren<LevelMeter *>();
        QVERIFY(!meters.isEmpty());
        for (LevelMeter *meter : meters)
            meter->installEventFilter(&paints);
        QTest::qWait(1000);
        QCOMPARE(paints.count, 0);
        QVERIFY(metersIdle());
    }

    // Each way of playing a clip starts the track's and the master's
    // readings; they stop once it has ended and the meters are back at rest.
    void playingStartsTheMeters_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("GO") << QStringLiteral("go");
        QTest::newRow("a cell's Play") << QStringLiteral("cell");
        QTest::newRow("a row played by its number (OSC, MIDI)") << QStringLiteral("row");
        QTest::newRow("the mixer (automation, the inspector)") << QStringLiteral("mixer");
    }
    void playingStartsTheMeters()
    {
        QFETCH(QString, way);
        QVERIFY(metersIdle());
        AudioTrack *track = strip();
        if (way == QLatin1String("go")) {
            table()->setPressetAt(2);
            goAction()->trigger();
        } else if (way == QLatin1String("cell")) {
            QPointer<Clip> clip = table()->clipAt(3, 0);
            QVERIFY(clip);
            clip->play(true);
        } else if (way == QLatin1String("row")) {
            table()->goRow(4, -1, false);
        } else {
            QPointer<Clip> clip = table()->clipAt(5, 0);
            QVERIFY(clip);
            m_window->mixer()->play(clip->playPayload(), 5, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(track->levelTimer()->isActive(), 3000);
        QVERIFY(MasterTrack::instance()->meterTimer()->isActive());
        // The meter shows the sound.
        QTRY_VERIFY_WITH_TIMEOUT(track->volumeSlider()->meters().value(0)->value() > 0.1, 3000);
        QTest::qWait(100);
        QVERIFY(track->levelTimer()->isActive());
        QVERIFY(MasterTrack::instance()->meterTimer()->isActive());

        m_window->mixer()->stopAll();
        QTRY_VERIFY_WITH_TIMEOUT(metersIdle(), 5000);
        QCOMPARE(track->volumeSlider()->meters().value(0)->value(), 0.0);
        for (LevelMeter *meter : track->volumeSlider()->meters())
            QVERIFY(meter->isSettled());
    }

    // GO returns before the table moves; at the next event it shows the
    // row played, the last one after quick GOs, the previous after Go Back.
    void goScrollsAfterReturning_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("gos");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("shown");
        QTest::newRow("one GO, far down") << 60 << 1 << false << 60;
        QTest::newRow("quick GOs: the last wins") << 40 << 5 << false << 44;
        QTest::newRow("GO then Go Back") << 70 << 2 << true << 70;
        QTest::newRow("back to the top") << 0 << 1 << false << 0;
    }
    void goScrollsAfterReturning()
    {
        QFETCH(int, preset);
        QFETCH(int, gos);
        QFETCH(bool, back);
        QFETCH(int, shown);
        // Start from the other end of the table.
        table()->scrollToItem(table()->item(preset < kRows / 2 ? kRows - 1 : 0, 0));
        QCoreApplication::processEvents();
        table()->setPressetAt(preset);
        QCoreApplication::processEvents();
        const int before = table()->verticalScrollBar()->value();

        for (int i = 0; i < gos; ++i)
            goAction()->trigger();
        if (back)
            table()->goBack();
        QCOMPARE(DefaultTable::activeRow(), shown);
        // Nothing moved inside the GO.
        QCOMPARE(table()->verticalScrollBar()->value(), before);
        QTRY_VERIFY(rowInView(shown));
        // It stays there: no earlier request lands after it.
        QCoreApplication::processEvents();
        QVERIFY(rowInView(shown));
        // Its clip is made and in its cell.
        QVERIFY(table()->clipAt(shown, 0));
        QCOMPARE(table()->cellWidget(shown, 0), table()->clipAt(shown, 0).data());
    }
};

ORV_TEST_MAIN(TestMainWindowIdle)
#include "tst_mainwindowidle.moc"
