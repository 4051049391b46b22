/*
 * Gathers layout faults as lines of text and fails a check when there are any. The free functions
 * only measure and return their findings, where an empty list means that all fits; Session owns
 * the window, prints the lines and does the asserting. That way one run shows all the faults
 * found, not just the first. prepare() has to succeed before checkClip() or checkClock(), which
 * use the window without testing for it, and close() comes last.
 */
#pragma once

// Opens the main window as the program starts it, with an audio cue in the
// cue table, and finds the parts of the clip cells and of the Clock panel
// that are cut, squeezed or out of view.

#include "../audio/AudioTestFiles.h"
#include "KeypadFit.h"

#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "core/controls/Clocks.h"
#include "core/controls/DigitalClock.h"
#include "cues/Clip.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>

namespace CellFit {

// The table's rows: screen/24, and the scene table's row for row.
inline QStringList rowFaults(TableauCue *table)
{
    QStringList lines;
    TableMaster *master = table->tableMaster();
    if (!master)
        return {QStringLiteral("no scene table")};
    // Unequal counts are noted but do not end the check: the loop below still compares the rows
    // that both tables have.
    if (table->rowCount() == 0 || master->rowCount() != table->rowCount())
        lines << QStringLiteral("%1 cue rows, %2 scene rows").arg(table->rowCount()).arg(master->rowCount());
    // Whole-number division, so the limit is rounded down: a reference height of 1080 gives 45,
    // and a row of 44 px is a fault, while 768 gives 32.
    const int fromScreen = DefaultTable::referenceScreenSize().height() / 24;
    for (int row = 0; row < std::min(table->rowCount(), master->rowCount()); ++row) {
        if (table->rowHeight(row) != master->rowHeight(row))
            lines << QStringLiteral("row %1: %2 px in the cue table, %3 in the scene table")
                         .arg(row)
                         .arg(table->rowHeight(row))
                         .arg(master->rowHeight(row));
        if (table->rowHeight(row) < fromScreen)
            lines << QStringLiteral("row %1: %2 px, lower than a 24th of the screen").arg(row).arg(table->rowHeight(row));
    }
    return lines;
}

// The read-outs, the name box and the buttons of a clip with its controls.
inline QStringList clipFaults(Clip *clip)
{
    QStringList lines;
    // Direct children only, so labels inside nested widgets are not counted. It also means that
    // their geometry is in the clip's own coordinates and can be compared with clip->rect().
    const QList<QLabel *> readOuts = clip->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    // The checks below describe a cell with exactly four read-outs. Any other number is reported
    // alone, as the positions would mean little.
    if (readOuts.size() != 4)
        return {QStringLiteral("%1 time read-outs").arg(readOuts.size())};
    for (int i = 0; i < readOuts.size(); ++i) {
        QLabel *label = readOuts.at(i);
        const QString name = QStringLiteral("read-out %1 \"%2\"").arg(i).arg(label->text());
        if (!label->isVisible() || label->text().isEmpty())
            lines << name + QStringLiteral(": hidden or empty");
        const QFontMetrics metrics = label->fontMetrics();
        if (label->height() < metrics.height())
            lines << name + QStringLiteral(": %1 px high for a line of %2").arg(label->height()).arg(metrics.height());
        // Measured with the label's own font and its present text, so the result depends on what
        // the read-out shows at this moment.
        if (label->width() < metrics.horizontalAdvance(label->text()))
            lines << name + QStringLiteral(": %1 px wide for a text of %2").arg(label->width())
                                 .arg(metrics.horizontalAdvance(label->text()));
        if (!clip->rect().contains(label->geometry()))
            lines << name + QStringLiteral(": out of the cell");
        // Starting at i + 1 compares each pair once and never a label with itself: six pairs for
        // four labels.
        for (int j = i + 1; j < readOuts.size(); ++j) {
            if (label->geometry().intersects(readOuts.at(j)->geometry()))
                lines << name + QStringLiteral(": over read-out %1").arg(j);
        }
    }
    QList<QWidget *> boxes;
    // findChild returns null when there is no name box, and the null still takes the first place
    // in the list.
    boxes << clip->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton *button : clip->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        boxes << button;
    // The count alone is not enough: a missing name box with two buttons also makes three entries,
    // hence the test of the first. Faults already found in the read-outs are returned too.
    if (boxes.size() != 3 || !boxes.first())
        return lines << QStringLiteral("%1 name box and buttons").arg(boxes.size());
    for (QWidget *box : std::as_const(boxes)) {
        const QString name = box->accessibleName();
        if (!box->isVisible())
            lines << name + QStringLiteral(": hidden");
        // Gives position and size along with the cell's size, so a line such as "(90,4 30x20) out
        // of the 110x60 cell" shows at once that the box ends 10 px too far right.
        if (!clip->rect().contains(box->geometry()))
            lines << name + QStringLiteral(": (%1,%2 %3x%4) out of the %5x%6 cell")
                                .arg(box->x())
                                .arg(box->y())
                                .arg(box->width())
                                .arg(box->height())
                                .arg(clip->width())
                                .arg(clip->height());
        if (box->height() < box->fontMetrics().height())
            lines << name + QStringLiteral(": %1 px high for a line of %2").arg(box->height())
                                .arg(box->fontMetrics().height());
        for (QLabel *label : readOuts) {
            if (label->geometry().intersects(box->geometry()))
                lines << name + QStringLiteral(": over a read-out");
        }
    }
    // The name box was added first and so has index 0; index 1 is the first button found.
    if (boxes.at(0)->geometry().intersects(boxes.at(1)->geometry()))
        lines << QStringLiteral("name box over the buttons");
    return lines;
}

// The Clock panel of the default layout shows the clock whole.
inline QStringList clockFaults(MainWindow *window)
{
    QStringList lines;
    OrvDockWidget *dock = window->form()->clockDockWidget;
    Clocks *clocks = window->form()->clock;
    if (!dock || !clocks || !dock->scrollArea())
        return {QStringLiteral("no clock panel")};
    DigitalClock *clock = clocks->digitalClock();
    if (!dock->isVisible() || !clock->isVisible())
        return {QStringLiteral("clock hidden")};
    QWidget *viewport = dock->scrollArea()->viewport();
    // The clock's rectangle as seen from the viewport. If the panel is scrolled down by 10 px, a
    // clock at the top gets y = -10 and is no longer contained, so scrolled away counts as cut.
    const QRect shown(clock->mapTo(viewport, QPoint(0, 0)), clock->size());
    if (!viewport->rect().contains(shown))
        lines << QStringLiteral("clock %1,%2 %3x%4 cut by its panel's %5x%6 view")
                     .arg(shown.x())
                     .arg(shown.y())
                     .arg(shown.width())
                     .arg(shown.height())
                     .arg(viewport->width())
                     .arg(viewport->height());
    // The clock may fit its viewport while the viewport itself is cut further out, so the widgets
    // around it are checked separately.
    if (QWidget *cut = KeypadFit::clippingAncestor(viewport))
        lines << QStringLiteral("clock panel cut by %1").arg(cut->objectName());
    // The digits fill the clock's frame: a line of the window's text at least.
    const int line = QFontMetrics(Utility::normalFont()).height();
    // contentsRect leaves out frame and margins, so only the room that is left for the digits is
    // measured.
    if (clock->contentsRect().height() < line)
        lines << QStringLiteral("clock digits %1 px high, a line is %2").arg(clock->contentsRect().height()).arg(line);
    return lines;
}

// Holds the window across the checks. m_window is declared last and so destroyed first, while the
// temporary folder and the dialog handling still exist. The methods use QVERIFY, which on failure
// returns from the method it stands in.
class Session
{
    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

    // Printed before the assert, whose message carries only the number of faults. noquote() keeps
    // the quotation marks around a read-out's text from being escaped.
    static void report(const QStringList &lines)
    {
        for (const QString &line : lines)
            qWarning().noquote() << line;
    }

public:
    void prepare()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = KeypadFit::startWindow("en");
        QVERIFY(m_window);
    }

    // Objects handed to deleteLater() normally wait for the event loop. Sending the deferred
    // deletes here destroys them now, so nothing of this window lingers after close().
    void close()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An audio cue, its controls made by the pointer passing over it.
    void checkClip()
    {
        TableauCue *table = m_window->tableauCue();
        QVERIFY(table);
        const QString file = m_dir.filePath(QStringLiteral("a1.wav"));
        const auto data = AudioTestFiles::makeShorts(48000, 2, [](int, int) { return 0.25; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        // With the tracks of the startup layout gone, the new audio track is column 0, which is
        // why the clip is created and looked up at (0, 0).
        table->deleteAllTrack();
        QVERIFY(table->addTrack(Utility::Audio, -1, -1, QJsonObject()));
        while (table->rowCount() < 3)
            table->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject audio;
        audio.insert(QStringLiteral("filepath"), file);
        table->createClipAction(0, 0, Utility::Audio, audio);
        KeypadFit::settle();
        Clip *clip = table->clipAt(0, 0);
        QVERIFY(clip);
        QVERIFY(clip->isVisible());
        // The pointer has to be over the cell before clipFaults() runs, since the name box and the
        // buttons exist only once the controls are made. hasControls() below confirms it, so
        // missing controls are not reported as layout faults.
        QTest::mouseMove(clip, clip->rect().center());
        KeypadFit::settle();
        QVERIFY(clip->hasControls());
        QVERIFY(!clip->cellStyleSheet().isEmpty());

        // Rows and cell are measured in the same state and reported together, so a row that is too
        // low appears next to the parts it squeezes.
        QStringList lines = rowFaults(table);
        lines << clipFaults(clip);
        report(lines);
        QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(lines.size())));
    }

    // Needs only the window from prepare(), not the cue that checkClip() makes.
    void checkClock()
    {
        const QStringList lines = clockFaults(m_window.get());
        report(lines);
        QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(lines.size())));
    }
};

} // namespace CellFit
