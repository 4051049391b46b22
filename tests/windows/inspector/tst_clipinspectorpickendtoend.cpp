#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "../MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>
#include <memory>

namespace {

// The parts of a clip's cell a press can land on.
enum class CellPart { Name, TimeLabel0, TimeLabel1, TimeLabel2, TimeLabel3, Background };

void move(QWidget *viewport, const QPoint &at)
{
    QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

Q_DECLARE_METATYPE(CellPart)

// The inspector in the main window shows what the operator pressed: a press
// on any part of a clip's cell shows that clip, and a drag on stacked
// waveform markers takes the start or end first, then a loop marker, then
// the playhead.
class TestClipInspectorPickEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int Generous = 20000; // ms, under a loaded ctest
    static constexpr qint64 MediaMs = 60000;

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

    TableauCue *table() const { return m_window->tableauCue(); }
    ClipInspector *inspector() const { return m_window->clipInspector(); }

    // The widget the window finds under a point of the clip, the clip's
    // controls made as the pointer coming over it makes them.
    QWidget *widgetUnder(Clip *clip, const QPoint &at) const
    {
        const QPoint inWindow = clip->mapTo(m_window.get(), at);
        QTest::mouseMove(m_window->windowHandle(), inWindow);
        return m_window->childAt(inWindow);
    }

    // A real click at a point of the clip, on the widget under it.
    QWidget *clickClip(Clip *clip, const QPoint &at) const
    {
        QWidget *target = widgetUnder(clip, at);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(clip, at));
        return target;
    }

    // A point of the clip that no child covers.
    static QPoint backgroundOf(Clip *clip)
    {
        for (int y = clip->height() - 2; y > 0; --y) {
            for (int x = clip->width() - 2; x > 0; x -= 2) {
                if (!clip->childAt(QPoint(x, y)))
                    return QPoint(x, y);
            }
        }
        return QPoint(-1, -1);
    }

    QPoint pointOf(Clip *clip, CellPart part) const
    {
        widgetUnder(clip, clip->rect().center());
        if (!clip->hasControls())
            return QPoint(-1, -1);
        if (part == CellPart::Background)
            return backgroundOf(clip);
        if (part == CellPart::Name) {
            auto *name = clip->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
            return name && name->isVisible() ? name->geometry().center() : QPoint(-1, -1);
        }
        const QList<QLabel *> labels = clip->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        const int index = int(part) - int(CellPart::TimeLabel0);
        if (index >= labels.size() || !labels.at(index)->isVisible())
            return QPoint(-1, -1);
        return labels.at(index)->geometry().center();
    }

    // Shows the clip afresh in the inspector, as a click on its cell does,
    // and waits for its waveform.
    bool loadClip(Clip *clip)
    {
        inspector()->setClip(nullptr);
        clickClip(clip, backgroundOf(clip));
        if (!QTest::qWaitFor([&] { return inspector()->clip() == clip && inspector()->mediaLengthMs() == MediaMs; },
                             Generous))
            return false;
        WaveFormEditor *view = inspector()->currentWaveformView();
        WaveFormScene *scene = inspector()->currentWaveformScene();
        if (!view || !scene || !view->isVisible() || scene->durationMs() != MediaMs)
            return false;
        view->fitWholeClipHorizontally();
        QCoreApplication::processEvents();
        return true;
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
        const auto data = AudioTestFiles::makeShorts(48 * int(MediaMs), 2, [](int frame, int) {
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
            table()->clipAt(0, column)->setPointsMs(MediaMs, 0, MediaMs, 0, MediaMs);
        }
        m_window->resize(1600, 1000);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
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

    void pressOnAnyPartShowsTheClip_data()
    {
        QTest::addColumn<CellPart>("part");
        QTest::addColumn<QByteArray>("widgetClass");
        QTest::newRow("name") << CellPart::Name << QByteArray("QLineEdit");
        QTest::newRow("fade-out time") << CellPart::TimeLabel0 << QByteArray("QLabel");
        QTest::newRow("fade-in time") << CellPart::TimeLabel1 << QByteArray("QLabel");
        QTest::newRow("delay-in time") << CellPart::TimeLabel2 << QByteArray("QLabel");
        QTest::newRow("delay-out time") << CellPart::TimeLabel3 << QByteArray("QLabel");
        QTest::newRow("background") << CellPart::Background << QByteArray("ClipAudio");
    }

    // The inspector on the first clip; a press on a part of the second
    // clip's cell shows the second clip and selects its cell, and the part
    // still does its own work (the name takes the keyboard for editing).
    void pressOnAnyPartShowsTheClip()
    {
        QFETCH(CellPart, part);
        QFETCH(QByteArray, widgetClass);
        Clip *first = table()->clipAt(0, 0);
        Clip *second = table()->clipAt(0, 1);
        QVERIFY(first && second);
        inspector()->setClip(first);
        table()->setCurrentCell(0, 0);
        QCOMPARE(inspector()->clip().data(), first);

        const QPoint at = pointOf(second, part);
        QVERIFY2(second->rect().contains(at), "the part is not shown in the cell");
        QWidget *target = clickClip(second, at);
        QVERIFY(target);
        QCOMPARE(QByteArray(target->metaObject()->className()), widgetClass);
        QVERIFY(target == second || target->parentWidget() == second);

        QTRY_COMPARE_WITH_TIMEOUT(inspector()->clip().data(), second, Generous);
        QCOMPARE(inspector()->currentPage(), int(ClipInspector::AudioPage));
        QCOMPARE(table()->currentRow(), 0);
        QCOMPARE(table()->currentColumn(), 1);
        const QModelIndexList selected = table()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().column(), 1);
        if (part == CellPart::Name)
            QCOMPARE(m_window->focusWidget(), target);
    }

    void dragTakesTheNamedMarkerFirst_data()
    {
        QTest::addColumn<QList<qint64>>("points"); // start, end, loop start, loop end
        QTest::addColumn<qint64>("playhead");      // -1: where the load puts it
        QTest::addColumn<QList<int>>("stacked");   // kinds under the press
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("besidePx"); // the press this far from the line
        QTest::addColumn<int>("moved");
        QTest::addColumn<QList<qint64>>("after");

        QTest::newRow("start over loop start and playhead at 0 s")
            << QList<qint64>{0, MediaMs, 0, MediaMs} << qint64(-1)
            << QList<int>{StartPoint, StartLoop, Playhead} << qint64(0) << qint64(3000) << 0 << int(StartPoint)
            << QList<qint64>{3000, MediaMs, 3000, MediaMs};
        QTest::newRow("end over loop end at the end")
            << QList<qint64>{0, MediaMs, 0, MediaMs} << qint64(-1) << QList<int>{EndPoint, EndLoop}
            << MediaMs << qint64(45000) << 0 << int(EndPoint) << QList<qint64>{0, 45000, 0, 45000};
        // Within the marker's reach on screen, though farther from its line
        // than its width in scene units at this zoom.
        QTest::newRow("loop start alone, pressed beside its line")
            << QList<qint64>{0, MediaMs, 20000, 40000} << qint64(-1) << QList<int>{StartLoop} << qint64(20000)
            << qint64(30000) << 9 << int(StartLoop) << QList<qint64>{0, MediaMs, 30000, 40000};
        QTest::newRow("start alone, dragged across the loop start")
            << QList<qint64>{0, MediaMs, 5000, MediaMs} << qint64(30000) << QList<int>{StartPoint} << qint64(0)
            << qint64(10000) << 0 << int(StartPoint) << QList<qint64>{10000, MediaMs, 10000, MediaMs};
        QTest::newRow("start over playhead")
            << QList<qint64>{2000, MediaMs, 5000, MediaMs} << qint64(-1) << QList<int>{StartPoint, Playhead}
            << qint64(2000) << qint64(1000) << 0 << int(StartPoint) << QList<qint64>{1000, MediaMs, 5000, MediaMs};
        QTest::newRow("end over playhead")
            << QList<qint64>{0, 8000, 0, 5000} << qint64(8000) << QList<int>{EndPoint, Playhead} << qint64(8000)
            << qint64(9000) << 0 << int(EndPoint) << QList<qint64>{0, 9000, 0, 5000};
        QTest::newRow("loop start over playhead")
            << QList<qint64>{0, MediaMs, 2000, 8000} << qint64(2000) << QList<int>{StartLoop, Playhead}
            << qint64(2000) << qint64(4000) << 0 << int(StartLoop) << QList<qint64>{0, MediaMs, 4000, 8000};
        QTest::newRow("loop end over playhead")
            << QList<qint64>{0, MediaMs, 2000, 8000} << qint64(8000) << QList<int>{EndLoop, Playhead}
            << qint64(8000) << qint64(6000) << 0 << int(EndLoop) << QList<qint64>{0, MediaMs, 2000, 6000};
    }

    // Real drags on the inspector's waveform where markers are stacked: the
    // marker the order names moves, the clip takes its new points as one
    // undo step, and the playhead stays where it was.
    void dragTakesTheNamedMarkerFirst()
    {
        QFETCH(QList<qint64>, points);
        QFETCH(qint64, playhead);
        QFETCH(QList<int>, stacked);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, besidePx);
        QFETCH(int, moved);
        QFETCH(QList<qint64>, after);

        Clip *clip = table()->clipAt(0, 0);
        QVERIFY(clip);
        clip->setPointsMs(MediaMs, points[0], points[1], points[2], points[3]);
        QVERIFY(loadClip(clip));
        WaveFormScene *scene = inspector()->currentWaveformScene();
        WaveFormEditor *view = inspector()->currentWaveformView();
        QCOMPARE((QList<qint64>{scene->startMs(), scene->endMs(), scene->loopStartMs(), scene->loopEndMs()}), points);
        if (playhead >= 0)
            scene->setPlayheadMs(playhead);
        // Markers stacked: the same x at the press.
        for (int kind : stacked)
            QCOMPARE(scene->marker(MarkerKind(kind))->pos().x(), scene->timeToX(from));
        const double playheadX = scene->marker(Playhead)->pos().x();

        QWidget *viewport = view->viewport();
        const double y = scene->waveformRect().center().y();
        const auto at = [&](qint64 ms) {
            return view->mapFromScene(QPointF(scene->timeToX(ms), y)) + QPoint(besidePx, 0);
        };
        if (besidePx != 0)
            QVERIFY2(view->transform().m11() * 14 < std::abs(besidePx), "the view does not shrink the clip enough");
        QVERIFY(viewport->rect().contains(at(from)) && viewport->rect().contains(at(to)));
        // Two pixels of the view, in milliseconds.
        const double slack = 2.0 * 1000.0 / (120.0 * view->transform().m11());
        const QSharedPointer<UndoStack> stack = sharedUndoStack();
        QVERIFY(stack);
        const int steps = stack->count();

        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(from));
        for (int step = 1; step <= 4; ++step)
            move(viewport, at(from + (to - from) * step / 4));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(to));

        const double movedX = scene->marker(MarkerKind(moved))->pos().x();
        QVERIFY2(std::abs(scene->xToTime(movedX) - to) <= slack, qPrintable(QString::number(scene->xToTime(movedX))));
        if (moved != Playhead)
            QCOMPARE(scene->marker(Playhead)->pos().x(), playheadX);
        const QList<qint64> clipPoints = {std::llround(clip->start() * 1000), std::llround(clip->end() * 1000),
                                          std::llround(clip->loopStart() * 1000),
                                          std::llround(clip->loopEnd() * 1000)};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(clipPoints[i] - after[i]) <= slack,
                     qPrintable(QStringLiteral("point %1: %2, not %3").arg(i).arg(clipPoints[i]).arg(after[i])));
        QCOMPARE(stack->count(), steps + 1);
        QCOMPARE(stack->text(stack->count() - 1), QStringLiteral("Move Markers"));
    }
};

ORV_TEST_MAIN(TestClipInspectorPickEndToEnd)
#include "tst_clipinspectorpickendtoend.moc"
