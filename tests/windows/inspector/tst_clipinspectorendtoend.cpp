#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "../MainWindowRig.h"
#include "../WindowResponds.h"

#include "audio/PlayerAudio.h"
#include "audio/waveform/WaveformCache.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMutex>
#include <QStackedWidget>

#include <cmath>
#include <memory>

// The clip inspector in the main window as the program builds it, the
// show's sound on the null output device: a click on a cell shows its clip,
// a gain edit changes what its track plays, and a double click on the
// waveform moves that clip's track only.
class TestClipInspectorEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int Generous = 20000; // ms, under a loaded ctest

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

    TableauCue *table() const { return m_window->tableauCue(); }
    ClipInspector *inspector() const { return m_window->clipInspector(); }
    static PlayerAudio *playerOf(int column)
    {
        const QPointer<Track> track = Mixer::trackAt(column);
        return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    }
    static int channelOf(PlayerAudio *player)
    {
        for (int channel = 0; channel < 2; ++channel) {
            if (player && player->isChannelActive(channel) && player->clipRowOfChannel(channel) == 0)
                return channel;
        }
        return -1;
    }
    static double positionOf(int column)
    {
        PlayerAudio *player = playerOf(column);
        const int channel = channelOf(player);
        return channel < 0 ? -1.0 : player->channelPositionSeconds(channel);
    }
    // What the track sends to the device right now (peak of both sides).
    static int heard(int column)
    {
        const DWORD level = BASS_Mixer_ChannelGetLevel(playerOf(column)->trackMixHandle());
        return std::max(int(level & 0xFFFF), int(level >> 16));
    }
    // The highest level heard over a quarter of a second.
    static int peakHeard(int column)
    {
        int peak = 0;
        for (int i = 0; i < 10; ++i) {
            peak = std::max(peak, heard(column));
            QTest::qWait(25);
        }
        return peak;
    }
    QDoubleSpinBox *gainBox() const
    {
        QWidget *page = inspector()->findChild<QStackedWidget *>()->currentWidget();
        for (auto *group : page->findChildren<QGroupBox *>()) {
            if (group->title() == QLatin1String("Clip Parameters"))
                return group->findChild<QDoubleSpinBox *>(QString(), Qt::FindDirectChildrenOnly);
        }
        return nullptr;
    }
    // A real click on the clip's name in its cell, on the widget the window
    // finds there once the pointer came over the clip.
    void clickCell(int column, int row = 0)
    {
        Clip *clip = table()->clipAt(row, column);
        QVERIFY(clip);
        // A clip put in the table shows once the table has laid it out.
        QTRY_VERIFY(clip->isVisible());
        const QPoint cellCentre = table()->visualRect(table()->model()->index(row, column)).center();
        QTest::mouseMove(m_window->windowHandle(), table()->viewport()->mapTo(m_window.get(), cellCentre));
        QVERIFY(clip->hasControls());
        auto *name = clip->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(name && name->isVisible());
        const QPoint at = name->mapTo(m_window.get(), name->rect().center());
        QWidget *target = m_window->childAt(at);
        QCOMPARE(target, name);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(m_window.get(), at));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY2(MainWindowRig::routeToNullDevice(m_window.get()), "no null output device to play on");
        QCOMPARE(Mixer::getColumnType(0), int(Utility::Audio));
        QCOMPARE(Mixer::getColumnType(1), int(Utility::Audio));

        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 60, 2, [](int frame, int) {
            return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0);
        });
        QVERIFY(AudioTestFiles::writeShorts(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        if (table()->rowCount() < 1)
            table()->addSceneCmd(-1, -1, QJsonObject());
        for (int column : {0, 1}) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), tone);
            table()->createClipAction(0, column, Utility::Audio, clip);
            QVERIFY(table()->clipAt(0, column));
            table()->clipAt(0, column)->setPointsMs(60000, 0, 60000, 0, 60000);
        }
        m_window->resize(1600, 1000);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->form()->cueDockWidget->show();
        m_window->form()->cueDockWidget->raise();
        QCoreApplication::processEvents();
    }

    void cleanupTestCase()
    {
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
    }

    void clickEditAndSeek()
    {
        QVERIFY(inspector());
        // A click on the second track's cell shows its clip.
        clickCell(1);
        QTRY_COMPARE_WITH_TIMEOUT(inspector()->clip().data(), table()->clipAt(0, 1).data(), Generous);
        QCOMPARE(inspector()->currentPage(), int(ClipInspector::AudioPage));

        // Both tracks play the row.
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(channelOf(playerOf(0)) >= 0 && channelOf(playerOf(1)) >= 0, Generous);
        QTRY_VERIFY_WITH_TIMEOUT(heard(0) > 8000 && heard(1) > 8000, Generous);
        const int first = peakHeard(0);
        const int second = peakHeard(1);

        // A gain of 0.2 on the inspected clip: its track plays quieter, the
        // other one as before.
        QDoubleSpinBox *gain = gainBox();
        QVERIFY(gain);
        gain->setValue(0.2);
        QCOMPARE(table()->clipAt(0, 1)->gain(), 0.2);
        QTRY_VERIFY_WITH_TIMEOUT(peakHeard(1) < second * 0.4, Generous);
        QVERIFY2(peakHeard(0) > first * 0.8, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(peakHeard(0))));

        // A double click 40 s into the waveform: the second track goes
        // there, the first one plays on.
        WaveFormScene *scene = inspector()->currentWaveformScene();
        WaveFormEditor *view = inspector()->currentWaveformView();
        QVERIFY(scene && view && view->isVisible());
        // The waveform comes on its own; a scene without it yet is given the
        // media length, so that x maps to a time.
        if (scene->durationMs() <= 0)
            scene->setDurationOnly(60.0);
        view->fitWholeClipHorizontally();
        QSignalSpy moved(inspector(), &ClipInspector::playheadMoved);
        const QPoint at = view->mapFromScene(QPointF(scene->timeToX(40000), scene->waveformRect().center().y()));
        QVERIFY(view->viewport()->rect().contains(at));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(moved.count(), 1);
        const double target = moved.at(0).at(0).toDouble();
        QVERIFY2(std::abs(target - 40.0) < 1.0, qPrintable(QString::number(target)));
        QTRY_VERIFY_WITH_TIMEOUT(positionOf(1) >= target - 0.5, Generous);
        const double firstPosition = positionOf(0);
        QVERIFY2(firstPosition >= 0.0 && firstPosition < target - 10.0, qPrintable(QString::number(firstPosition)));
        m_window->mixer()->stopAll();
    }

    // A clip whose waveform cache holds times that would draw past the int
    // range (the fuzz regression file): the cache is removed with its
    // reason, the media scanned again and its waveform painted; the window
    // goes on answering OSC and GO.
    void cacheWithAHugeTime()
    {
        // The reason is logged by the worker that reads the cache.
        static QMutex logLock;
        static QStringList warnings;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                    const QString &text) {
            const QMutexLocker locker(&logLock);
            if (type == QtWarningMsg)
                warnings << text;
        });
        Utility::setProjectPath(m_dir.filePath(QStringLiteral("show.orv")));
        const QString media = m_dir.filePath(QStringLiteral("cached.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 3, 2, [](int frame, int) {
            return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0);
        });
        QVERIFY(AudioTestFiles::writeShorts(media, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        const QString cache = waveformCachePlaces(waveformCacheName(media)).showPlace;
        QVERIFY(QDir().mkpath(QFileInfo(cache).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(ORVALIS_SOURCE_DIR "/tests/fuzz/regressions/owf/time-past-int-range.owf"),
                            cache));
        QCOMPARE(findWaveformCacheFile(media), cache);
        while (table()->rowCount() < 2)
            table()->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject clip;
        clip.insert(QStringLiteral("filepath"), media);
        table()->createClipAction(1, 0, Utility::Audio, clip);
        QVERIFY(table()->clipAt(1, 0));

        clickCell(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(inspector()->clip().data(), table()->clipAt(1, 0).data(), Generous);
        WaveFormScene *scene = inspector()->currentWaveformScene();
        WaveFormEditor *view = inspector()->currentWaveformView();
        QVERIFY(scene && view);
        QTRY_COMPARE_WITH_TIMEOUT(scene->peakItems().size(), 2, Generous);
        QCOMPARE(inspector()->mediaLengthMs(), 3000);
        {
            const QMutexLocker locker(&logLock);
            QVERIFY2(warnings.contains(QStringLiteral("[ClipInspector] damaged waveform cache removed: %1 "
                                                      "(duration 20000000 s out of range)")
                                           .arg(cache)),
                     qPrintable(warnings.join(QLatin1Char('\n'))));
        }
        qInstallMessageHandler(previous);
        double duration = 0.0;
        QTRY_VERIFY_WITH_TIMEOUT(readWaveformFile(cache, &duration, nullptr), Generous);
        QCOMPARE(duration, 3.0);

        // Painted: the envelope's outline shows in the view.
        view->fitWholeClipHorizontally();
        const QImage painted = view->grab().toImage();
        bool outline = false;
        for (int y = 0; y < painted.height() && !outline; ++y) {
            for (int x = 0; x < painted.width() && !outline; ++x)
                outline = painted.pixelColor(x, y) == QColor(0, 140, 255);
        }
        QVERIFY(outline);

        QVERIFY(WindowResponds::goPlays(m_window.get(), 1));
        QVERIFY(WindowResponds::oscAnswers(m_window.get()));
        m_window->mixer()->stopAll();
        Utility::setProjectPath(QString());
    }
};

ORV_TEST_MAIN(TestClipInspectorEndToEnd)
#include "tst_clipinspectorendtoend.moc"
