/*
 * Drives a real ClipInspector with clips made in a cue table, then compares the clip's fields, the
 * form's widgets, the waveform scene and the undo stack. A test makes a clip in the rig, hands it
 * to the inspector, finds the page's widgets by title and position, and edits either side to see
 * the other follow. Media lengths come either from generated tones, which are measured
 * asynchronously and so waited for, or straight from a call that supplies the length. Clips hold
 * their points in seconds, while the inspector and the scene count in milliseconds. A language
 * change replaces the pages, so widgets found before one must be looked up again after it.
 */
#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "../../cues/CueTableRig.h"

#include "automation/AutomationEditorWidget.h"
#include "base/FadeCurve.h"
#include "core/Language.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipAutom.h"
#include "cues/ClipVideo.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/strips/ClipLight.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/inspector/ClipInspectorSupport.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace ClipInspectorSupport;

namespace {

// The values are column indexes of the rig's table and must keep the order of the kinds passed to
// build() in init().
enum Column { AudioColumn = 0, VideoColumn = 1, AutomColumn = 2, LightColumn = 3 };

void move(QWidget *viewport, const QPoint &at)
{
    // No button changes during a move, but the left one is reported as held, so the view sees a
    // drag and not a hover.
    QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The widgets of one page, found as the operator finds them: by their texts.
struct Page
{
    // Null when the inspector has no stack or no page at the index. The finders below use it
    // unchecked, so the page has to exist before they are called.
    QWidget *root = nullptr;

    // The first group with the title decides. Only its direct children count, so widgets nested
    // deeper do not shift the index; an index past the end gives null.
    template <typename T>
    T *in(const QString &groupTitle, int index = 0) const
    {
        for (QGroupBox *group : root->findChildren<QGroupBox *>()) {
            if (group->title() == groupTitle) {
                const QList<T *> found = group->findChildren<T *>(Qt::FindDirectChildrenOnly);
                return found.value(index);
            }
        }
        return nullptr;
    }
    // Takes the first line edit the search meets. Spin boxes contain line edits of their own, so
    // this relies on the name field being met before them.
    QLineEdit *name() const { return root->findChild<QLineEdit *>(); }
    // Looks for the English title, so it finds nothing on a page built in French.
    QDoubleSpinBox *gain() const { return in<QDoubleSpinBox>(QStringLiteral("Clip Parameters")); }
    // Tries the audio page's group title, then the video page's, so one call serves both. Index 0
    // is the start and index 1 the end.
    QDoubleSpinBox *position(int i) const
    {
        for (const QString &title : {QStringLiteral("Positions média"), QStringLiteral("Positions vidéo")}) {
            if (auto *box = in<QDoubleSpinBox>(title, i))
                return box;
        }
        return nullptr;
    }
    QComboBox *fade(int i) const
    {
        // The fade combos are the page's only combo boxes besides the end mode.
        QList<QComboBox *> combos;
        for (QComboBox *combo : root->findChildren<QComboBox *>()) {
            // A fade combo has 11 entries, the default plus ten curves, so a floor of 10 keeps
            // both fades. The end mode's box must stay under 10 entries, or it would shift the
            // indexes: 0 is fade in, 1 is fade out.
            if (combo->count() >= 10)
                combos << combo;
        }
        return combos.value(i);
    }
    WaveFormEditor *view() const { return root->findChild<WaveFormEditor *>(); }
};

} // namespace

// The clip inspector's form: which page a clip gets, what reaches the clip
// from each widget, the points kept consistent, marker drags as undo steps
// and the rebuild on a language change.
class TestClipInspector : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the table and the clips the tests show; it stays null during dragWithoutUndoStack, so
    // make() cannot be used there.
    std::unique_ptr<CueTableRig> m_rig;
    std::unique_ptr<ClipInspector> m_inspector;

    // The result holds a plain pointer to the page. A rebuild deletes that page, so call this
    // again after a language change.
    Page page(int index) const
    {
        auto *stack = m_inspector->findChild<QStackedWidget *>();
        return Page{stack ? stack->widget(index) : nullptr};
    }
    // Goes through the table's own create action, always in row 0, and returns the clip now in
    // that cell. Without a path the clip has no media, so no length arrives by itself.
    Clip *make(int column, int type, const QString &path = QString())
    {
        QJsonObject json;
        if (!path.isEmpty())
            json.insert(QStringLiteral("filepath"), path);
        m_rig->table->createClipAction(0, column, type, json);
        return m_rig->clip(0, column);
    }
    // Writes a constant mono signal at 8000 samples a second, so tone(3) has 24000 samples and
    // measures 3000 ms. The file is kept for the whole run and reused by later tests; an empty
    // path means the write failed.
    QString tone(int seconds)
    {
        const QString path = m_dir.filePath(QStringLiteral("tone%1.wav").arg(seconds));
        if (!QFile::exists(path)) {
            const auto data = AudioTestFiles::makeShorts(8000 * seconds, 1, [](int, int) { return 0.25; });
            if (!AudioTestFiles::writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, data))
                return QString();
        }
        return path;
    }
    // The timer has no name to search for, so it is recognised by its 50 ms interval. Changing
    // that interval in the inspector, or giving it another direct child timer of 50 ms, breaks
    // this lookup.
    QTimer *positionTimer() const
    {
        for (QTimer *timer : m_inspector->findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
            if (timer->interval() == 50)
                return timer;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerCueKinds();
        Utility::setProjectPath(m_dir.filePath(QStringLiteral("show.orv")));
    }
    // Qt Test calls this before each data row too, so every row starts with a new table and an
    // inspector that has shown no clip.
    void init()
    {
        // The first test runs before any history panel made the shared stack.
        if (qstrcmp(QTest::currentTestFunction(), "dragWithoutUndoStack") != 0) {
            m_rig = std::make_unique<CueTableRig>();
            m_rig->build({Utility::Audio, Utility::Video, Utility::Autom, Utility::Light}, 2);
        }
        m_inspector = std::make_unique<ClipInspector>();
        m_inspector->resize(700, 900);
    }
    void cleanup()
    {
        // The inspector goes first, while the clip it may still show exists; the rig then takes
        // the clips with it.
        m_inspector.reset();
        m_rig.reset();
    }
    void cleanupTestCase() { Utility::setProjectPath(QString()); }

    // Without a shared undo stack a drag still moves the point; no step is
    // recorded and nothing breaks.
    void dragWithoutUndoStack()
    {
        // Qt Test runs the slots in the order they are declared, so this test must stay the first
        // one: a rig built earlier would leave a shared stack behind.
        QVERIFY(!sharedUndoStack());
        QWidget owner;
        auto *clip = new Clip(&owner);
        clip->setType(Utility::Audio);
        clip->setFilepath(tone(3));
        m_inspector->setClip(clip);
        // The length is measured in the background, so the test waits for it before it moves a
        // point.
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), qint64(3000), 20000);
        WaveFormScene *scene = m_inspector->currentWaveformScene();
        // Stands in for the mouse by emitting the scene's signals in the order of a drag. The
        // scene speaks in milliseconds and the clip in seconds, so 2000 becomes 2.0.
        emit scene->markerDragStarted();
        emit scene->changeEndPoint(2000);
        emit scene->needRefrechClip();
        QCOMPARE(clip->end(), 2.0);
        QVERIFY(!sharedUndoStack());
        // The clip belongs to the local widget and dies at the end of this function, while the
        // inspector lives until cleanup(), so it lets go of the clip here.
        m_inspector->setClip(nullptr);
    }

    // Both lists hold start, end, loop start and loop end in ms, with -1 for unset. The expected
    // values follow one rule: start lies in 0 to length - 1, end in start + 1 to length, loop
    // start in start to end - 1, and loop end in loop start + 1 to end. An unset end becomes the
    // length, and unset loop points take the start and the end.
    void pointsAreMadeConsistent_data()
    {
        QTest::addColumn<QList<qint64>>("in");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QList<qint64>>("out");
        using L = QList<qint64>;
        // Start 12000 is held to 10000 - 1 = 9999, which leaves one ms for the end at 10000; the
        // unset loop then covers that same ms.
        QTest::newRow("start beyond the media, the rest unset") << L{12000, -1, -1, -1} << qint64(10000)
                                                                 << L{9999, 10000, 9999, 10000};
        QTest::newRow("one ms of media") << L{500, 700, 600, 650} << qint64(1) << L{0, 1, 0, 1};
        QTest::newRow("unset, one ms") << L{-1, -1, -1, -1} << qint64(1) << L{0, 1, 0, 1};
        QTest::newRow("loop end below the loop start") << L{1000, 9000, 5000, 3000} << qint64(10000)
                                                       << L{1000, 9000, 5000, 5001};
        QTest::newRow("loop end beyond the end") << L{1000, 4000, 2000, 8000} << qint64(10000)
                                                 << L{1000, 4000, 2000, 4000};
        // End 1000 is raised to 3000 + 1 = 3001. The loop is then fitted into what remains, so 0
        // and 500 become 3000 and 3001.
        QTest::newRow("end before the start") << L{3000, 1000, 0, 500} << qint64(10000)
                                              << L{3000, 3001, 3000, 3001};
        QTest::newRow("unset gives the whole media") << L{-1, -1, -1, -1} << qint64(120500)
                                                     << L{0, 120500, 0, 120500};
        // The loop start gives way here and not the loop end: 10000 drops to 9999, as the loop end
        // cannot pass the media.
        QTest::newRow("loop at the very end") << L{0, 10000, 10000, 10000} << qint64(10000)
                                              << L{0, 10000, 9999, 10000};
    }
    void pointsAreMadeConsistent()
    {
        QFETCH(QList<qint64>, in);
        QFETCH(qint64, length);
        QFETCH(QList<qint64>, out);
        const ClipPoints p = consistentPointsMs(in[0], in[1], in[2], in[3], length);
        QCOMPARE((QList<qint64>{p.start, p.end, p.loopStart, p.loopEnd}), out);

        // The same through the inspector, into a clip.
        Clip *clip = make(AudioColumn, Utility::Audio);
        m_inspector->applyPointsMs(clip, in[0], in[1], in[2], in[3], length);
        QCOMPARE((QList<qint64>{clip->startMs(), clip->endMs(), clip->loopStartMs(), clip->loopEndMs()}), out);
        // The clip's seconds must be the same points divided by 1000, so 9999 ms reads back as
        // 9.999.
        QCOMPARE(clip->start(), double(out[0]) / 1000.0);
        QCOMPARE(clip->loopEnd(), double(out[3]) / 1000.0);
    }

    void durationTexts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("00:00:00.000");
        // 3723004 ms is 1 h (3600000) + 2 min (120000) + 3 s (3000) + 4 ms.
        QTest::newRow("h m s ms") << qint64(3723004) << QStringLiteral("01:02:03.004");
        // 90000000 / 3600000 = 25, and the hours go on past 24 instead of starting a new day.
        QTest::newRow("hours not wrapped") << qint64(90000000) << QStringLiteral("25:00:00.000");
    }
    void durationTexts()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatMediaDuration(ms), text);
    }

    // The measured length of the media: a fresh clip takes it whole, an
    // edited one keeps its points, clamped into it.
    void measuredLength_data()
    {
        // Points are start, end, loop start and loop end in seconds. An empty list leaves the new
        // clip's points as the table made them.
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<QList<double>>("expected");
        using L = QList<double>;
        // Exactly 0 to 5 s with a loop of 0 to 5 s counts as untouched, so these points are
        // stretched to the 120.5 s of media and not kept as an edit.
        QTest::newRow("fresh, five seconds") << L{0, 5, 0, 5} << L{0, 120.5, 0, 120.5};
        QTest::newRow("new cell") << L{} << L{0, 120.5, 0, 120.5};
        QTest::newRow("edited") << L{10, 20, 12, 18} << L{10, 20, 12, 18};
        QTest::newRow("edited, beyond the media") << L{10, 200, 12, 150} << L{10, 120.5, 12, 120.5};
        // With the end at 10 before the start at 20, the points are dropped for the whole media.
        // This differs from applyPointsMs(), which would move the end to just after the start.
        QTest::newRow("inconsistent") << L{20, 10, 12, 18} << L{0, 120.5, 0, 120.5};
    }
    void measuredLength()
    {
        QFETCH(QList<double>, points);
        QFETCH(QList<double>, expected);
        Clip *clip = make(AudioColumn, Utility::Audio);
        if (!points.isEmpty()) {
            clip->setStart(points[0]);
            clip->setEnd(points[1]);
            clip->setLoopStart(points[2]);
            clip->setLoopEnd(points[3]);
        }
        m_inspector->setClip(clip);
        // Supplies the length directly, as the clip has no file: 120500 ms is the 120.5 s of the
        // expected values.
        m_inspector->applyPreparedDuration(clip, 120500);
        QCOMPARE((QList<double>{clip->start(), clip->end(), clip->loopStart(), clip->loopEnd()}), expected);
        QCOMPARE(clip->lenghtMs(), qint64(120500));
        // The spin boxes follow, enabled, within the media.
        const Page audio = page(ClipInspector::AudioPage);
        QVERIFY(audio.position(1)->isEnabled());
        QCOMPARE(audio.position(1)->value(), expected[1]);
        QCOMPARE(audio.position(1)->maximum(), 120.5);

        // A video clip is not measured so; no length changes nothing.
        const double end = clip->end();
        m_inspector->applyPreparedDuration(clip, 0);
        m_inspector->applyPreparedDuration(clip, -3);
        QCOMPARE(clip->end(), end);
    }

    void pagesFollowTheClipKind()
    {
        Clip *audio = make(AudioColumn, Utility::Audio, m_dir.filePath(QStringLiteral("absent.wav")));
        Clip *video = make(VideoColumn, Utility::Video, m_dir.filePath(QStringLiteral("absent.mp4")));
        Clip *autom = make(AutomColumn, Utility::Autom);
        Clip *light = make(LightColumn, Utility::Light);
        // The stop clip has no column of its own, so it takes row 1 of the audio column and leaves
        // the audio clip in row 0 alone.
        m_rig->table->createClipAction(1, AudioColumn, Utility::Stop, QJsonObject());
        Clip *stop = m_rig->clip(1, AudioColumn);
        QVERIFY(audio && video && autom && light && stop);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::PlaceholderPage));

        m_inspector->setClip(audio);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::AudioPage));
        // Positions wait for the media length; missing media show the relink button.
        const Page audioPage = page(ClipInspector::AudioPage);
        // The file does not exist, so no length ever arrives and the four boxes stay disabled.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!audioPage.position(i)->isEnabled());
        QVERIFY(positionTimer()->isActive());
        QPushButton *relink = nullptr;
        for (QPushButton *button : audioPage.root->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Relier un fichier audio/vidéo"))
                relink = button;
        }
        // The inspector is not shown yet, so isVisible() would be false for any child; isHidden()
        // tells whether the widget itself was hidden.
        QVERIFY(relink && !relink->isHidden());
        QVERIFY(audioPage.view()->isHidden());

        m_inspector->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_inspector.get()));
        m_inspector->setClip(video);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::VideoPage));
        // The relink button fills the waveform area it stands in for.
        QPushButton *videoRelink = nullptr;
        for (QPushButton *button : page(ClipInspector::VideoPage).root->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Relier un fichier audio/vidéo"))
                videoRelink = button;
        }
        QVERIFY(videoRelink && videoRelink->isVisible());
        // The layout places the button only once events have run, so the geometry is waited for.
        // Both rectangles are in the parent's coordinates.
        QTRY_COMPARE(videoRelink->geometry(), videoRelink->parentWidget()->contentsRect());
        m_inspector->setClip(autom);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::AutomationPage));
        QVERIFY(!positionTimer()->isActive());
        QCOMPARE(static_cast<Clip *>(m_inspector->automationEditor()->clip()), autom);
        m_inspector->setClip(light);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::LightPage));
        QCOMPARE(static_cast<Clip *>(m_inspector->lightCueEditor()->clip()), light);
        m_inspector->setClip(audio);
        QVERIFY(positionTimer()->isActive());
        m_inspector->setClip(stop);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::PlaceholderPage));
        QVERIFY(!positionTimer()->isActive());
        // The placeholder page does not mean that no clip is set: a stop clip stays the current
        // clip, and only a null one clears it.
        QCOMPARE(m_inspector->clip().data(), stop);
        m_inspector->setClip(nullptr);
        QVERIFY(!m_inspector->clip());
    }

    // In a short dock the inspector scrolls with the page shown; the
    // placeholder's text stays in sight once the clip is gone.
    void placeholderStaysInSight()
    {
        QScrollArea dock;
        dock.setWidgetResizable(true);
        dock.resize(600, 300);
        dock.setWidget(m_inspector.get());
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        m_inspector->setClip(make(AudioColumn, Utility::Audio));
        // The audio page needs more height than the 300 px dock, which makes the dock scroll.
        // Without this step the shrinking checked next would prove nothing.
        QTRY_VERIFY(m_inspector->height() > 400);
        m_inspector->setClip(nullptr);
        QTRY_VERIFY(m_inspector->height() <= dock.viewport()->height());
        auto *label = qobject_cast<QLabel *>(page(ClipInspector::PlaceholderPage).root);
        QVERIFY(label && label->isVisible());
        // A widget scrolled out of view still counts as visible, so the label's centre is also
        // mapped into the viewport and checked there.
        const QPoint centre = label->mapTo(dock.viewport(), label->rect().center());
        QVERIFY(dock.viewport()->rect().contains(centre));
        // setWidget() gave the inspector to the scroll area, which would delete it at the end of
        // this function. Taking it back leaves m_inspector the only owner.
        dock.takeWidget();
    }

    // Every curve is offered; each widget writes its own field only, so a
    // value set elsewhere survives an unrelated edit.
    void editsKeepWhatOthersSet()
    {
        Clip *clip = make(AudioColumn, Utility::Audio);
        // The curves are set before the clip is shown, so the form has to load them; a form that
        // wrote its defaults on loading would fail here.
        clip->setFadeInCurveOverride(FadeCurve::SineIn);
        clip->setFadeOutCurveOverride(FadeCurve::SineOut);
        m_inspector->setClip(clip);
        const Page audio = page(ClipInspector::AudioPage);
        QComboBox *fadeIn = audio.fade(0);
        QCOMPARE(fadeIn->count(), 11);
        QCOMPARE(fadeIn->currentData().toInt(), int(FadeCurve::SineIn));
        QCOMPARE(audio.fade(1)->currentData().toInt(), int(FadeCurve::SineOut));
        QCOMPARE(fadeIn->itemText(0), QStringLiteral("Default / Use preference"));
        // The entries carry the curve's value as item data, so the row number alone, here 6 and 7,
        // says nothing about the curve stored.
        QCOMPARE(fadeIn->itemData(6).toInt(), int(FadeCurve::SineIn));
        QCOMPARE(fadeIn->itemData(7).toInt(), int(FadeCurve::SineOut));

        audio.gain()->setValue(0.5);
        QCOMPARE(clip->gain(), 0.5);
        QCOMPARE(clip->fadeInCurveOverride(), int(FadeCurve::SineIn));
        QCOMPARE(clip->fadeOutCurveOverride(), int(FadeCurve::SineOut));

        // A controller sets the gain: the box follows, a name edit keeps it.
        clip->setGain(0.3);
        QCOMPARE(audio.gain()->value(), 0.3);
        audio.name()->setText(QStringLiteral("Thunder"));
        // setText() does not emit editingFinished, so the test emits it as leaving the field
        // would. If the edit wrote the whole form with an old gain, 0.3 would go back to 0.5.
        emit audio.name()->editingFinished();
        QCOMPARE(clip->name(), QStringLiteral("Thunder"));
        QCOMPARE(clip->gain(), 0.3);

        fadeIn->setCurrentIndex(0);
        // The default entry is stored as -1, meaning no override, and the fade out keeps its own
        // curve.
        QCOMPARE(clip->fadeInCurveOverride(), -1);
        QCOMPARE(clip->fadeOutCurveOverride(), int(FadeCurve::SineOut));
        audio.in<QCheckBox>(QStringLiteral("Clip Parameters"))->setChecked(true);
        QVERIFY(clip->islooped());
    }

    // A drag of the end marker is one undo step; undo puts the end back in
    // the clip, its spin box and the scene; a click records nothing.
    void markerDragIsOneStep()
    {
        Clip *clip = make(AudioColumn, Utility::Audio, tone(60));
        QVERIFY(clip);
        // These points differ from a fresh clip's, so the measured 60 s leave them alone. The loop
        // end at 20 s also keeps its marker away from the end marker pressed at 30 s.
        clip->setStart(0);
        clip->setEnd(30);
        clip->setLoopStart(0);
        clip->setLoopEnd(20);
        m_inspector->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_inspector.get()));
        m_inspector->setClip(clip);
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), qint64(60000), 20000);
        QCOMPARE(clip->end(), 30.0);
        const Page audio = page(ClipInspector::AudioPage);
        WaveFormEditor *view = audio.view();
        auto *scene = qobject_cast<WaveFormScene *>(view->scene());
        QCOMPARE(scene->endMs(), qint64(30000));
        // Brings the whole 60 s into the viewport, so that both the press at 30 s and the release
        // at 45 s land inside it.
        view->fitWholeClipHorizontally();
        QCoreApplication::processEvents();
        QWidget *viewport = view->viewport();
        const double y = scene->waveformRect().center().y();
        // Turns a time into a viewport pixel: ms to scene x, then scene to view, at the middle
        // height of the waveform.
        const auto at = [&](qint64 ms) { return view->mapFromScene(QPointF(scene->timeToX(ms), y)); };
        UndoStack *stack = m_rig->stack();
        // Later counts are compared with this one, so steps already on the stack do not matter.
        const int steps = stack->count();

        // A click without a move.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(30000));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(30000));
        QCOMPARE(stack->count(), steps);
        QCOMPARE(clip->end(), 30.0);

        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(30000));
        for (qint64 ms : {35000, 40000, 45000})
            move(viewport, at(ms));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(45000));
        QCOMPARE(stack->count(), steps + 1);
        QCOMPARE(stack->text(stack->count() - 1), QStringLiteral("Move Markers"));
        // A pixel is a few ms at this zoom.
        QVERIFY2(std::abs(clip->end() - 45.0) < 0.5, qPrintable(QString::number(clip->end())));
        QCOMPARE(audio.position(1)->value(), clip->end());
        QCOMPARE(scene->endMs(), clip->endMs());

        stack->undo();
        QCOMPARE(clip->end(), 30.0);
        QCOMPARE(audio.position(1)->value(), 30.0);
        QCOMPARE(scene->endMs(), qint64(30000));
        stack->redo();
        QVERIFY(std::abs(clip->end() - 45.0) < 0.5);
        QCOMPARE(scene->endMs(), clip->endMs());

        // A spin box edit after the undo keeps the undone point.
        stack->undo();
        // The start box is edited while the end has just been undone to 30. If the end box still
        // held 45, an edit that wrote every point would bring the undone value back.
        audio.position(0)->setValue(2.0);
        QCOMPARE(clip->start(), 2.0);
        QCOMPARE(clip->end(), 30.0);
    }

    // Media that cannot be decoded carry no length: what the inspector and
    // the clip knew stays, and the scene shows no peaks.
    void undecodableMediaChangesNothing()
    {
        Clip *clip = make(AudioColumn, Utility::Audio, tone(3));
        m_inspector->setClip(clip);
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), qint64(3000), 20000);
        clip->setStart(0.5);
        clip->setEnd(2.5);
        clip->setLoopStart(1.0);
        clip->setLoopEnd(2.0);
        const QString bad = m_dir.filePath(QStringLiteral("bad.wav"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain bytes with no WAV header, so the file exists and opens but yields no audio.
        file.write(QByteArray(4096, 'x'));
        file.close();
        // Answers the relink button's file dialog, which would otherwise wait for a user. The hook
        // is global, so it is removed right after the click.
        Utility::setFileDialogHook([bad](bool, int, const QString &, const QString &) { return bad; });
        m_inspector->onRelinkMediaClicked();
        Utility::setFileDialogHook(nullptr);
        auto *scene = m_inspector->currentWaveformScene();
        // The placeholder leaves once the new file has been dealt with. Checking earlier would
        // pass just because nothing had happened yet.
        QTRY_VERIFY_WITH_TIMEOUT(!scene->isShowingPlaceholder(), 20000);
        QCOMPARE(clip->absoluteFilepath(), bad);
        QCOMPARE(m_inspector->mediaLengthMs(), qint64(3000));
        QCOMPARE((QList<double>{clip->start(), clip->end(), clip->loopStart(), clip->loopEnd()}),
                 (QList<double>{0.5, 2.5, 1.0, 2.0}));
        QVERIFY(scene->peakItems().isEmpty());
    }

    // A language change rebuilds every page in the new language and shows
    // the same clip again; what was typed reaches the clip first.
    // In a panel the pages wait for the first clip, through a language
    // change or a selection let go; they then show the clip in the
    // language of the moment and edit it.
    void pagesWaitForTheFirstClip_data()
    {
        // An empty language means no switch before the first clip; parameters is the group title
        // expected once the pages are built.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("letGo");
        QTest::addColumn<QString>("parameters");
        QTest::newRow("nothing before") << QString() << false << QStringLiteral("Clip Parameters");
        QTest::newRow("a selection let go") << QString() << true << QStringLiteral("Clip Parameters");
        QTest::newRow("French chosen") << QStringLiteral("fr") << false << QStringLiteral("Paramètres du clip");
        QTest::newRow("French, a selection let go") << QStringLiteral("fr") << true
                                                    << QStringLiteral("Paramètres du clip");
    }
    void pagesWaitForTheFirstClip()
    {
        QFETCH(QString, language);
        QFETCH(bool, letGo);
        QFETCH(QString, parameters);
        QScrollArea panel;
        panel.setWidgetResizable(true);
        panel.resize(700, 500);
        panel.setWidget(m_inspector.get());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(!m_inspector->pagesBuilt());
        // The one page present is the placeholder.
        QCOMPARE(m_inspector->findChild<QStackedWidget *>()->count(), 1);
        if (!language.isEmpty()) {
            QVERIFY(applyLanguage(qApp, language));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (letGo)
            m_inspector->setClip(nullptr);
        QVERIFY(!m_inspector->pagesBuilt());
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::PlaceholderPage));

        Clip *clip = make(AudioColumn, Utility::Audio);
        QVERIFY(clip);
        clip->setName(QStringLiteral("Intro"));
        m_inspector->setClip(clip);
        QVERIFY(m_inspector->pagesBuilt());
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::AudioPage));
        const Page audio = page(ClipInspector::AudioPage);
        QTRY_VERIFY(audio.root->isVisible());
        QCOMPARE(audio.name()->text(), QStringLiteral("Intro"));
        bool titled = false;
        for (QGroupBox *group : audio.root->findChildren<QGroupBox *>())
            titled = titled || group->title() == parameters;
        QVERIFY2(titled, "the pages are made in the language of the moment");
        // Listens to the inspector and not to the editor, because the editor is replaced by a
        // rebuild. The count of 1 below also shows that the signal is not connected twice.
        QSignalSpy palette(m_inspector.get(), &ClipInspector::openPaletteEditorRequested);
        if (!language.isEmpty()) {
            QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        // Edits reach the clip; the light cue editor reaches the listeners.
        const Page again = page(ClipInspector::AudioPage);
        again.name()->setText(QStringLiteral("Typed"));
        emit again.name()->editingFinished();
        QCOMPARE(clip->name(), QStringLiteral("Typed"));
        emit m_inspector->lightCueEditor()->openPaletteEditorRequested(QStringLiteral("p1"));
        QCOMPARE(palette.size(), 1);
        panel.takeWidget();
    }

    void languageChangeRebuilds()
    {
        Clip *clip = make(AudioColumn, Utility::Audio, tone(3));
        m_inspector->setClip(clip);
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), qint64(3000), 20000);
        Page audio = page(ClipInspector::AudioPage);
        // No editingFinished follows, so the text exists only in the field. The rebuild has to
        // write it to the clip before it deletes the page.
        audio.name()->setText(QStringLiteral("Typed"));
        // These pointers turn null when their object is deleted, which is how the test sees that
        // the old page and editor are really gone.
        const QPointer<QWidget> oldPage = audio.root;
        const QPointer<LightCueEditor> oldEditor = m_inspector->lightCueEditor();
        QSignalSpy palette(m_inspector.get(), &ClipInspector::openPaletteEditorRequested);

        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        // The test runs outside the event loop, so the posted language change is delivered by hand
        // first; the old pages it discards are deleted by the next call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!oldPage && !oldEditor);
        QCOMPARE(clip->name(), QStringLiteral("Typed"));
        QCOMPARE(m_inspector->clip().data(), clip);
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::AudioPage));
        audio = page(ClipInspector::AudioPage);
        QCOMPARE(audio.name()->text(), QStringLiteral("Typed"));
        QVERIFY(audio.root->findChild<QGroupBox *>(QStringLiteral(), Qt::FindChildrenRecursively));
        bool french = false;
        for (QGroupBox *group : audio.root->findChildren<QGroupBox *>())
            french = french || group->title() == QStringLiteral("Paramètres du clip");
        QVERIFY2(french, "the pages are rebuilt in French");
        // The waveform is asked for again.
        QCOMPARE(m_inspector->mediaLengthMs(), qint64(-1));
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), qint64(3000), 20000);

        // The new light cue editor still reaches whoever listens to the inspector.
        emit m_inspector->lightCueEditor()->openPaletteEditorRequested(QStringLiteral("p1"));
        QCOMPARE(palette.size(), 1);
        QCOMPARE(palette.first().first().toString(), QStringLiteral("p1"));

        // The language belongs to the application and outlasts the inspector, so English is
        // restored for the finders that look for English titles.
        QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
};

ORV_TEST_MAIN(TestClipInspector)
#include "tst_clipinspector.moc"
