/*
 * Tests a modal time entry window on its own and as the cue table opens it, then the function of
 * the main window that finds a track for a clip. Because exec() blocks, the tests that run the
 * window queue their answer on a zero timer first and read the result once the call returns. The
 * track tests build a mixer with known tracks and compare what the clip ends up bound to.
 * Table-driven slots take their rows from the matching _data slot.
 */
#include "OrvTest.h"

#include "../cues/CueTableRig.h"
#include "core/Utility.h"
#include "cues/ClipAudio.h"
#include "windows/MainWindow.h"
#include "windows/TimeWindows.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

namespace {

// Searches by visible label and skips buttons that do not toggle, so a plain push button with the
// same text is never returned. Gives null when nothing matches.
QPushButton *choiceNamed(TimeWindows &window, const QString &text)
{
    const auto buttons = window.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isCheckable() && button->text() == text)
            return button;
    }
    return nullptr;
}

// Runs the window, answering it from the event loop as soon as it shows.
int runAndAnswer(TimeWindows &window, bool accept)
{
    // Queued before exec(), which blocks: the timer fires inside the nested event loop of exec().
    // With the window as context, the callback is dropped if the window is destroyed first.
    QTimer::singleShot(0, &window, [&window, accept] { accept ? window.accept() : window.reject(); });
    return window.exec();
}

} // namespace

// Each test builds its own window or rig. What they share is the static time input maker of
// DefaultTable, so a test that installs one has to empty it again.
class TestTimeWindows : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the other slots, so the cue kinds are registered before any rig
    // creates a clip.
    void initTestCase() { registerCueKinds(); }

    void timeMsAddsTheFields_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("shown");
        // Zero milliseconds are expected as a single 0, while 7 ms in the next row is padded to
        // 007.
        QTest::newRow("zero") << QTime(0, 0) << 0.0 << "00\"00\"0";
        QTest::newRow("milliseconds only") << QTime(0, 0, 0, 7) << 7.0 << "00\"00\"007";
        // 1 min 2 s 345 ms is 60000 + 2000 + 345 = 62345.
        QTest::newRow("every field") << QTime(0, 1, 2, 345) << 62345.0 << "01\"02\"345";
        QTest::newRow("largest shown") << QTime(0, 59, 59, 999) << 3599999.0 << "59\"59\"999";
        // The two hours add 7200000 to 30001, though the text shows only minutes, seconds and
        // milliseconds.
        QTest::newRow("hours count though not shown") << QTime(2, 0, 30, 1) << 7230001.0 << "00\"30\"001";
    }
    void timeMsAddsTheFields()
    {
        QFETCH(QTime, time);
        QFETCH(double, ms);
        QFETCH(QString, shown);
        TimeWindows window;
        // Read before any time is set, so every row also checks that a new window starts at zero.
        QCOMPARE(window.timeMs(), 0.0);
        window.timeEdit()->setTime(time);
        QCOMPARE(window.timeMs(), ms);
        QCOMPARE(window.timeEdit()->text(), shown);
    }

    // Typed as an operator does: a section selected, digits, the separators
    // move to the next section.
    void typedTimeIsRead()
    {
        TimeWindows window;
        window.show();
        QTimeEdit *edit = window.timeEdit();
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::MinuteSection);
        // The quote ends a section after a single digit, so 2 and 5 become 02 and 05. The value is
        // 120000 + 5000 + 250 = 125250.
        QTest::keyClicks(edit, QStringLiteral("2\"5\"250"));
        QCOMPARE(edit->text(), QStringLiteral("02\"05\"250"));
        QCOMPARE(window.timeMs(), 125250.0);
        QTest::keyClick(edit, Qt::Key_Up); // the milliseconds section steps
        QCOMPARE(window.timeMs(), 125251.0);
    }

    // The window opens with In and Out pressed; each button toggles its own choice.
    void eachCheckButtonSetsItsOwnChoice_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<bool>>("expected"); // in, out, delay in, delay out
        // From the opening state {true, true, false, false}, a click on In must release In and
        // leave Out pressed.
        QTest::newRow("In") << "In" << QList<bool>{false, true, false, false};
        QTest::newRow("Out") << "Out" << QList<bool>{true, false, false, false};
        QTest::newRow("DIn") << "DIn" << QList<bool>{true, true, true, false};
        QTest::newRow("Dout") << "Dout" << QList<bool>{true, true, false, true};
    }
    void eachCheckButtonSetsItsOwnChoice()
    {
        QFETCH(QString, label);
        QFETCH(QList<bool>, expected);
        TimeWindows window;
        // Reads the window afresh at each call, so the same lambda serves before the click, after
        // it and after the second one.
        auto choices = [&window] {
            return QList<bool>{window.isInChecked(), window.isOutChecked(), window.isDelayInChecked(),
                               window.isDelayOutChecked()};
        };
        const QList<bool> opened{true, true, false, false};
        QCOMPARE(choices(), opened);
        QPushButton *button = choiceNamed(window, label);
        QVERIFY(button);
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(choices(), expected);
        // The second click must restore the opening state, which shows that the button toggles and
        // does not merely set its choice.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(choices(), opened);
    }

    void execAnswersOneForOkZeroForCancel()
    {
        TimeWindows window;
        window.setModal(true);
        window.timeEdit()->setTime(QTime(0, 0, 3));
        choiceNamed(window, QStringLiteral("DIn"))->setChecked(true);
        // The time and the choices are read after exec() has returned: closing the window must not
        // reset them, since a caller reads them only then.
        QCOMPARE(runAndAnswer(window, true), 1);
        QCOMPARE(window.timeMs(), 3000.0);
        QVERIFY(window.isDelayInChecked());
        QCOMPARE(runAndAnswer(window, false), 0);

        // The buttons of the window answer the same way.
        QTimer::singleShot(0, &window, [&window] {
            // Escape goes to the window itself and takes the dialog's own reject path, without a
            // direct call of reject().
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        QCOMPARE(window.exec(), 0);
    }

    // The main window makes the cue tables open this window: OK changes the
    // chosen time of the selected clips in one undo step, Cancel nothing.
    void mainWindowInstallsTheWindowForTheCueTable_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void mainWindowInstallsTheWindowForTheCueTable()
    {
        QFETCH(bool, accept);
        // Emptied first so that the only maker at work is the one installed further down.
        DefaultTable::setTimeInputMaker({});
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        rig.table->createClip(0, 0, Utility::Audio);
        Clip *clip = rig.clip(0, 0);
        QVERIFY(clip);
        const double inBefore = clip->intime();
        const double outBefore = clip->outtime();
        // Creating the clip may have pushed undo steps. Clearing them makes the count at the end
        // that of the window's own change.
        rig.stack()->clear();
        rig.table->selectionModel()->select(rig.table->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);

        TimeWindows::installTimeInputMaker();
        bool seen = false;
        // Has to be queued before openTimeWindows, which does not return while the modal window is
        // open. The window is created inside that call, so the callback finds it as the active
        // modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *window = qobject_cast<TimeWindows *>(QApplication::activeModalWidget());
            QVERIFY(window);
            // A callback that never ran would report no failure of its own; this flag, checked
            // after the call, catches that.
            seen = true;
            QVERIFY(!window->parentWidget());
            QVERIFY(window->isModal());
            window->timeEdit()->setTime(QTime(0, 0, 2, 500));
            // With In released, the new time may reach only the out time, so the in time must stay
            // as it was even after OK.
            choiceNamed(*window, QStringLiteral("In"))->setChecked(false); // Out stays pressed
            accept ? window->accept() : window->reject();
        });
        // Invoked by name through the meta-object, and directly as both sides share a thread, so
        // the window is already closed at the next line.
        QMetaObject::invokeMethod(rig.table.get(), "openTimeWindows");
        QVERIFY(seen);
        QCOMPARE(clip->intime(), inBefore);
        QCOMPARE(clip->outtime(), accept ? 2500.0 : outBefore);
        QCOMPARE(rig.stack()->count(), accept ? 1 : 0);
        DefaultTable::setTimeInputMaker({});
    }

    // Tracks 0 audio, 1 video, 2 audio, 3 light effects, 4 light. Track
    // references: -1 none, -2 a track that is not in the mixer.
    void resolveClipTrack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("expected");
        const int audio = Utility::Audio;
        const int video = Utility::Video;
        // The bound track wins over both the saved id and the column, even though track 1 is video
        // and the clip is audio: its kind is not compared.
        QTest::newRow("live track kept") << audio << 1 << 2 << 0 << true << 1;
        QTest::newRow("saved id before column") << audio << -1 << 2 << 1 << true << 2;
        // The column's track is also taken whatever its kind, here video track 1 for an audio
        // clip.
        QTest::newRow("unknown saved id: column") << audio << -1 << -2 << 1 << true << 1;
        QTest::newRow("column") << video << -1 << -1 << 2 << true << 2;
        // Column 9 is beyond the five tracks, so the search falls back to the first track of the
        // clip's kind.
        QTest::newRow("no column: first audio") << audio << -1 << -1 << 9 << true << 0;
        QTest::newRow("negative column: first video") << video << -1 << -1 << -1 << true << 1;
        // Nothing fits, so the call returns false and the clip stays without a track.
        QTest::newRow("no track of the kind") << int(Utility::Midi) << -1 << -2 << 9 << false << -1;
        QTest::newRow("light: first light track, not effects") << int(Utility::Light) << -1 << -1 << 9 << true << 4;
    }
    void resolveClipTrack()
    {
        QFETCH(int, type);
        QFETCH(int, bound);
        QFETCH(int, saved);
        QFETCH(int, column);
        QFETCH(bool, found);
        QFETCH(int, expected);
        CueTableRig rig;
        const QList<QPointer<Track>> tracks{rig.mixer->addTrack(Utility::Audio), rig.mixer->addTrack(Utility::Video),
                                            rig.mixer->addTrack(Utility::Audio), rig.mixer->addTrack(Utility::LightFx),
                                            rig.mixer->addTrack(Utility::Light)};
        for (const auto &track : tracks)
            QVERIFY(track);

        Clip clip;
        clip.setType(type);
        // A reference of -1 fails these tests and leaves the clip as built; -2 gives it a fresh id
        // that no track of the mixer has.
        if (bound >= 0)
            clip.setTrack(QPointer<OrvWidget>(tracks.at(bound).data()));
        if (saved >= 0)
            clip.setSavedTrackId(tracks.at(saved)->id());
        else if (saved == -2)
            clip.setSavedTrackId(QUuid::createUuid());

        QCOMPARE(MainWindow::resolveClipTrackIn(rig.table.get(), &clip, 0, column), found);
        QCOMPARE(clip.track().data(), expected >= 0 ? static_cast<OrvWidget *>(tracks.at(expected).data()) : nullptr);
    }

    void resolveClipTrackRefusesWhatItCannotBind()
    {
        CueTableRig rig;
        const QPointer<Track> audio = rig.mixer->addTrack(Utility::Audio);
        QVERIFY(audio);
        QVERIFY(!MainWindow::resolveClipTrackIn(nullptr, nullptr, 0, 0));

        // Outside any cue table and without the show's one: nothing to ask.
        ClipAudio loose;
        QVERIFY(!MainWindow::resolveClipTrackIn(nullptr, &loose, 0, 0));
        QVERIFY(!loose.track());

        // A clip in a cue table is resolved by that table.
        ClipAudio held(rig.table->viewport());
        // With no usable column, the saved id is the only thing that leads to the track.
        held.setColumn(-1);
        held.setSavedTrackId(audio->id());
        QVERIFY(MainWindow::resolveClipTrackIn(nullptr, &held, 0, -1));
        QCOMPARE(held.track().data(), static_cast<OrvWidget *>(audio.data()));

        // A bound track that was deleted no longer counts as live; the show's
        // table binds a clip outside any table.
                const QPointer<Track> second = rig.mixer->addTrack(Utility::Audio);
        ClipAudio orphan;
        orphan.setTrack(QPointer<OrvWidget>(second.data()));
        rig.mixer->deleteTrack(1);
        // The QPointer turns null only once the track object is really destroyed, so deferred
        // deletions have to run before the next check.
        flushDeletes();
        QVERIFY(!second);
        // Column 5 does not exist here, so the orphan gets the first audio track that is left.
        QVERIFY(MainWindow::resolveClipTrackIn(rig.table.get(), &orphan, 0, 5));
        QCOMPARE(orphan.track().data(), static_cast<OrvWidget *>(audio.data()));
    }
};

ORV_TEST_MAIN(TestTimeWindows)
#include "tst_timewindows.moc"
