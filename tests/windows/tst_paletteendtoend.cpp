/*
 * Takes light palettes through the complete program window and checks the outcome in the
 * programmer, the palette manager, the widgets and the channel levels received over UDP. The slots
 * must run in order because they share state: the first stores a palette and keeps its uuid in
 * m_warm, and the drag slot sets m_column and leaves a linked clip in row 0. The encoder slot then
 * adds the second palette that the editor and deletion slots start from. Several slots first clear
 * the programmer and wait for dark output, so that the levels seen later come from the action
 * under test.
 */
#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"
#include "PatchWindowRig.h"

#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "core/Language.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/palettes/PaletteDragPayload.h"
#include "lightwindows/palettes/PaletteEditorWindow.h"
#include "lightwindows/palettes/PaletteTileWidget.h"
#include "lightwindows/palettes/PaletteWindow.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTabWidget>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// Becomes the application's double-click interval. The double-click test waits three times this,
// 450 ms, to rule out a late single click.
constexpr int kDoubleClickMs = 150;

quint16 freePort()
{
    QUdpSocket probe;
    // Port 0 leaves the choice to the system. The port is released again on return, and a failed
    // bind gives 0.
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

} // namespace

// The palettes in the window the program builds, lit at an Art-Net receiver
// on loopback: two dimmers stored as "Warm" from the programmer, its tile
// double-clicked onto one of them, dragged onto a light cell that GO then
// plays, applied by an OSC peer, opened from the light cue editor, and a
// second palette stored from the encoder window.
class TestPaletteEndToEnd : public QObject
{
    Q_OBJECT

    PatchWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    // Bound once in initTestCase, and its port is the target of the patched dimmers, so it has to
    // stay open through all slots.
    QUdpSocket m_receiver;
    // Kept between calls of dimmers(), so a call that finds no new packet still reports the latest
    // levels.
    QByteArray m_lastFrame;
    // The uuid of the stored palette, empty until the first slot has succeeded; later slots check
    // that before they use it.
    QString m_warm;
    int m_row = 0;
    // Stays -1 until draggedOntoALightCellAndPlayed has found a light column; the slots that need
    // the clip check it first.
    int m_column = -1;
    const QString m_dim1 = QStringLiteral("dim1");
    const QString m_dim2 = QStringLiteral("dim2");

    Ui_MainWindow *ui() const { return m_window->form(); }
    PaletteWindow *palettes() const { return m_window->paletteWindow(); }
    LightPaletteManager *manager() const { return LightController::instance()->paletteManager(); }
    LightProgrammer *programmer() const { return LightController::instance()->programmer(); }
    LightSelectionManager *selection() const { return LightController::instance()->selectionManager(); }
    TableauCue *table() const { return m_window->tableauCue(); }
    LightCueEditor *cueEditor() const
    {
        // Looked up on each call and not stored, since a language change makes the inspector
        // replace its cue editor.
        ClipInspector *inspector = m_window->clipInspector();
        return inspector ? inspector->findChild<LightCueEditor *>() : nullptr;
    }
    // Channels 1 and 2 of the last full frame; -1 before any.
    QPair<int, int> dimmers()
    {
        // Reads the queue to its end, so the newest frame wins over those that piled up since the
        // last call.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            // An Art-Net DMX packet has an 18-byte header, so a full universe makes 530 bytes.
            // Packets of other sizes are passed over.
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        if (m_lastFrame.isEmpty())
            return {-1, -1};
        // The channels follow the header, so channel 1 is byte 18 and channel 2 is byte 19. The
        // cast to quint8 keeps high levels positive: 153 read as a signed char would be -103.
        return {quint8(m_lastFrame.at(18)), quint8(m_lastFrame.at(19))};
    }
    // The tile of that palette in the window's grid now; null when none.
    PaletteTileWidget *tile(const QString &name) const
    {
        for (PaletteTileWidget *tile : palettes()->tiles()) {
            if (tile->palette().name == name)
                return tile;
        }
        return nullptr;
    }
    QStringList tileNames() const
    {
        QStringList names;
        for (PaletteTileWidget *tile : palettes()->tiles())
            names << tile->palette().name;
        return names;
    }
    void showPalettes()
    {
        ui()->PresetsDockWidget->show();
        // The dock may share its place with others as a tab; show() alone could then leave it
        // behind the one in front.
        ui()->PresetsDockWidget->raise();
    }
    // A typed "1 THRU 2" selection, "@ 60" when asked.
    void typeBothDimmers(bool at60)
    {
        // The keys are triggered in typing order, and triggerPlease() ends the line with or
        // without a level. The digits 6 and 0 mean 60 percent, which arrives at the receiver as
        // 0.6 x 255 = 153.
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerDigit1();
        keys->triggerThru();
        keys->triggerDigit2();
        if (at60) {
            keys->triggerAt();
            keys->triggerDigit6();
            keys->triggerDigit0();
        }
        keys->triggerPlease();
    }
    static int lightColumn()
    {
        for (int column = 0; column < Mixer::trackCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            // Column types are bit flags, so Light is tested with a mask, and a column that also
            // carries LightFx is ruled out. Negative types are dropped before the masks are tried.
            if (type >= 0 && (type & Utility::Light) != 0 && (type & Utility::LightFx) == 0)
                return column;
        }
        return -1;
    }
    // The drag system's delivery of the data over a cell of the table.
    Qt::DropAction dropOnCell(const QMimeData &mime, int row, int column)
    {
        const QModelIndex index = table()->model()->index(row, column);
        // Scrolling comes before visualRect(), which gives viewport coordinates for the current
        // scroll position; taken earlier, the point could miss the cell.
        table()->scrollTo(index);
        const QPoint at = table()->visualRect(index).center();
        QWidget *viewport = table()->viewport();
        // Enter, move and drop go to the viewport in the order of a real drag. A refusal of either
        // of the first two ends it with IgnoreAction, so no drop reaches a cell that declined the
        // data.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // The drop action counts just for an accepted event, as the event carries a proposed
        // action even when nobody takes it.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

private slots:
    void initTestCase()
    {
        // Set before the window is built, so that widgets reading the interval in their
        // constructors get the short one too.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMs);
        m_dialogs.defaultAnswer = QMessageBox::Discard;
        MainWindowRig::prepareStartup();
        QSettings().remove(QStringLiteral("oscApi"));
        m_window = std::make_unique<MainWindow>();
        // The receiver is bound before the patch is made, because the patch needs the port number
        // the system chose.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({m_dim1, m_dim2}, m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(palettes());
        // Later slots compare exact palette counts, so the run has to begin with none.
        QVERIFY(manager()->palettes().isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_window)
            m_window->oscServer()->stopServer();
        m_window.reset();
        // The controller shuts down after the window is gone, since the window's widgets work with
        // the controller's managers.
        LightController::instance()->shutdown();
    }

    // "New Palette From Programmer" on the Dimmer tab, named in its prompt.
    void storedFromTheProgrammerAsATile()
    {
        m_window->lightKeyBoard()->triggerClear();
        typeBothDimmers(true);
        // Waits for the level at the receiver, so the patch, the rendering and the network output
        // are known to work before palettes come in.
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), qMakePair(153, 153), 3000);

        showPalettes();
        auto *tabs = palettes()->findChild<QTabWidget *>(QStringLiteral("paletteTypeTabs"));
        QVERIFY(tabs);
        tabs->setCurrentIndex(int(LightPaletteType::Dimmer));
        QCOMPARE(palettes()->typeFilter(), int(LightPaletteType::Dimmer));
        // The prompt is answered during click(), so the hook must be set before it. It is removed
        // afterwards so that a later prompt does not get the same name.
        m_dialogs.onText = [](const WindowTextDialog &) { return std::optional<QString>(QStringLiteral("Warm")); };
        palettes()->findChild<QPushButton *>(QStringLiteral("btnPaletteNew"))->click();
        m_dialogs.onText = nullptr;
        QCOMPARE(m_dialogs.texts.size(), 1);

        QCOMPARE(manager()->palettes().size(), 1);
        const LightPalette warm = manager()->palettes().first();
        m_warm = warm.uuid;
        QCOMPARE(warm.name, QStringLiteral("Warm"));
        QCOMPARE(warm.type, LightPaletteType::Dimmer);
        // One entry for each of the two dimmers typed above.
        QCOMPARE(warm.activeEntries().size(), 2);
        QTRY_COMPARE(tileNames(), QStringList{QStringLiteral("Warm")});
        QTRY_VERIFY(tile(QStringLiteral("Warm"))->isVisible());
        // Storing opens the editor on the new palette.
        QVERIFY(palettes()->paletteEditor());
        // The uuid is compared because it identifies the palette, where a name could occur twice.
        QCOMPARE(palettes()->paletteEditor()->paletteUuid(), m_warm);
        palettes()->paletteEditor()->hide();
    }

    // Applied to dimmer 2 alone by a double click, at once with timing "0".
    void doubleClickAppliesToTheSelection()
    {
        QVERIFY(!m_warm.isEmpty());
        m_window->lightKeyBoard()->triggerClear();
        QTRY_VERIFY(programmer()->isEmpty());
        // The output must be dark first, or the 153 expected below could be left over from the
        // previous slot.
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), qMakePair(0, 0), 3000);
        selection()->setSelection({m_dim2});
        palettes()->findChild<QLineEdit *>(QStringLiteral("editPaletteTiming"))->setText(QStringLiteral("0"));

        showPalettes();
        PaletteTileWidget *warm = tile(QStringLiteral("Warm"));
        QVERIFY(warm);
        QTRY_VERIFY(warm->isVisible());
        const QPoint at(20, 20);
        // A double click reaches a widget as press, release, double-click and release. The tile
        // therefore sees an ordinary click first, and the check after the wait makes sure that it
        // has no late effect.
        QTest::mousePress(warm, Qt::LeftButton, {}, at);
        QTest::mouseRelease(warm, Qt::LeftButton, {}, at);
        QTest::mouseDClick(warm, Qt::LeftButton, {}, at);
        QTest::mouseRelease(warm, Qt::LeftButton, {}, at);

        QVERIFY(programmer()->hasEntry(m_dim2, QStringLiteral("Dimmer")));
        // The level of 60 percent stored in the palette is 0.6 on the normalized scale.
        QCOMPARE(programmer()->entry(m_dim2, QStringLiteral("Dimmer")).normalizedValue, 0.6);
        // The palette also holds a level for the first dimmer, but that one is not selected and
        // must stay untouched.
        QVERIFY(!programmer()->hasEntry(m_dim1, QStringLiteral("Dimmer")));
        QCOMPARE(palettes()->currentPaletteUuid(), m_warm);
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), qMakePair(0, 153), 3000);
        // The pending single click never comes after the double click.
        QTest::qWait(kDoubleClickMs * 3);
        QCOMPARE(palettes()->selectedPalettes(), QSet<QString>{m_warm});
    }

    // The tile's drag payload dropped on a light cell makes a linked clip
    // that GO plays on both dimmers.
    void draggedOntoALightCellAndPlayed()
    {
        m_column = lightColumn();
        QVERIFY2(m_column >= 0, "the window has no light track");
        // The table may have no rows yet, and the drop needs a cell in row 0.
        while (table()->rowCount() < 1)
            table()->addSceneCmd(-1, -1, QJsonObject());
        QVERIFY(!table()->clipAt(m_row, m_column));

        QList<QMimeData *> dragged;
        // The hook stands in for the drag loop that would otherwise wait for a real mouse. The
        // mime data belongs to the QDrag, so each format is copied to keep it usable after the
        // drag has ended. Returning CopyAction tells the source that the drop was taken.
        WindowDialogs::setDragHook([&dragged](QDrag *drag) {
            auto *copy = new QMimeData;
            for (const QString &format : drag->mimeData()->formats())
                copy->setData(format, drag->mimeData()->data(format));
            dragged.append(copy);
            return Qt::CopyAction;
        });
        showPalettes();
        PaletteTileWidget *warm = tile(QStringLiteral("Warm"));
        QVERIFY(warm);
        QTRY_VERIFY(warm->isVisible());
        const QPoint from(20, 20);
        // Two pixels beyond the start distance, so one move is enough to begin the drag: with a
        // distance of 10 the pointer goes from x 20 to x 32.
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 2, 0);
        QTest::mousePress(warm, Qt::LeftButton, {}, from);
        // Built by hand to carry the state of a drag: no button changed by this event, but the
        // left one is held.
        QMouseEvent move(QEvent::MouseMove, to, warm->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(warm, &move);
        // The hook refers to the local list, so it must be gone before the slot returns.
        WindowDialogs::setDragHook(nullptr);
        QCOMPARE(dragged.size(), 1);
        // Takes ownership of the copy. The size check above makes sure there is one to take.
        const std::unique_ptr<QMimeData> mime(dragged.takeFirst());
        QVERIFY(mime->hasFormat(QString::fromLatin1(PaletteDragPayload::mimeType)));

        QCOMPARE(dropOnCell(*mime, m_row, m_column), Qt::CopyAction);
        auto *clip = qobject_cast<ClipLight *>(table()->clipAt(m_row, m_column).data());
        QVERIFY2(clip, "the drop made no light clip");
        QCOMPARE(clip->cueSource(), 1);
        QCOMPARE(clip->linkedPaletteId(), m_warm);
        QCOMPARE(clip->name(), QStringLiteral("Warm"));

        // With the programmer empty and the output dark, light on both dimmers after GO can come
        // from the clip alone.
        m_window->lightKeyBoard()->triggerClear();
        QTRY_VERIFY(programmer()->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), qMakePair(0, 0), 3000);
        table()->setPressetAt(m_row);
        ui()->mainKeyboard->goButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), qMakePair(153, 153), 5000);
        // Playing the clip must light the dimmers without writing entries into the programmer.
        QVERIFY(programmer()->isEmpty());
    }

    // An OSC peer's "apply" on the first palette reaches the window.
    void oscApplyReachesTheWindow()
    {
        // This skips a single slot; the slots after it do not depend on the OSC peer.
        if (QStandardPaths::findExecutable(QStringLiteral("oscsend")).isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        QVERIFY(programmer()->isEmpty());
        selection()->setSelection({m_dim1, m_dim2});
        OscApiServer *server = m_window->oscServer();
        OscApiSettings settings;
        settings.enabled = true;
        settings.listenPort = freePort();
        server->setSettings(settings);
        QVERIFY(server->startServer());
        // The address appears in the registry with some delay, so it is awaited before sending.
        // Warm is the sole palette at this point, so number 1 refers to it.
        QTRY_VERIFY(server->registry()->contains(QStringLiteral("/Orvalis/light/palettes/1/apply")));

        // An exit code of 0 tells that oscsend sent the message, and the entries in the programmer
        // show that it arrived.
        QCOMPARE(QProcess::execute(QStringLiteral("oscsend"),
                                   {QStringLiteral("127.0.0.1"), QString::number(settings.listenPort),
                                    QStringLiteral("/Orvalis/light/palettes/1/apply")}),
                 0);
        QTRY_VERIFY(programmer()->hasEntry(m_dim1, QStringLiteral("Dimmer"))
                    && programmer()->hasEntry(m_dim2, QStringLiteral("Dimmer")));
        QCOMPARE(programmer()->entry(m_dim1, QStringLiteral("Dimmer")).normalizedValue, 0.6);
        QCOMPARE(programmer()->entry(m_dim2, QStringLiteral("Dimmer")).normalizedValue, 0.6);
        QCOMPARE(palettes()->currentPaletteUuid(), m_warm);
        server->stopServer();
    }

    // The encoder window's Store Palette adds a second tile.
    void channelWindowStoresASecondPalette()
    {
        auto *channel = qobject_cast<ChanelWidget *>(ui()->lightControlDockWidget->contentWidget());
        QVERIFY(channel && channel->channelWindow());
        m_window->lightKeyBoard()->triggerClear();
        typeBothDimmers(true);
        QTRY_VERIFY(!programmer()->isEmpty());
        // Read before the button is clicked, because the new palette is expected to take the name
        // of the current page.
        const QString page = channel->channelWindow()->currentPageName();
        QVERIFY(!page.isEmpty());
        QCOMPARE(channel->channelWindow()->currentPaletteType(), LightPaletteType::Dimmer);

        ui()->lightControlDockWidget->show();
        ui()->lightControlDockWidget->raise();
        channel->channelWindow()->findChild<QPushButton *>(QStringLiteral("btnChannelStorePalette"))->click();
        QCOMPARE(manager()->palettes().size(), 2);
        // New palettes go to the end of the list, so last() is the one just stored and its tile
        // follows the first.
        const LightPalette stored = manager()->palettes().last();
        QCOMPARE(stored.name, page);
        // The extra parentheses keep the macro from splitting the list at its comma.
        QTRY_COMPARE(tileNames(), (QStringList{QStringLiteral("Warm"), page}));
        // The condition is evaluated repeatedly and looks the tile up each time, so it must allow
        // for a moment when there is none.
        QTRY_VERIFY(tile(page) && tile(page)->isVisible());
        // The editor is left on this second palette, which the next slot takes as its starting
        // point.
        QCOMPARE(palettes()->paletteEditor()->paletteUuid(), stored.uuid);
    }

    // The linked clip's "Open Palette Editor" brings the editor on "Warm".
    void cueEditorOpensThePaletteEditor()
    {
        QVERIFY(m_column >= 0);
        PaletteEditorWindow *editor = palettes()->paletteEditor();
        QVERIFY(editor);
        editor->hide();
        // The editor must begin on another palette, or finding Warm in it later would prove
        // nothing.
        QVERIFY(editor->paletteUuid() != m_warm);

        const QModelIndex index = table()->model()->index(m_row, m_column);
        table()->scrollTo(index);
        // A real click on the cell selects the clip, which makes the inspector show its cue
        // editor.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, table()->visualRect(index).center());
        QVERIFY(cueEditor());
        QCOMPARE(cueEditor()->clip(), table()->clipAt(m_row, m_column).data());
        QTRY_VERIFY(cueEditor()->isVisible());
        auto *open = cueEditor()->findChild<QPushButton *>(QStringLiteral("btnCueOpenPaletteEditor"));
        QVERIFY(open);
        QVERIFY(open->isVisible());
        open->click();
        // The same editor window has to be used again, not a second one opened beside it.
        QCOMPARE(palettes()->paletteEditor(), editor);
        QCOMPARE(editor->paletteUuid(), m_warm);
        QTRY_VERIFY(editor->isVisible());

        // After a language change the inspector's rebuilt cue editor, on
        // the same clip, still reaches the palette window.
        editor->hide();
        // A QPointer becomes null when its object is destroyed, which is how the test knows that
        // the old cue editor is really gone.
        const QPointer<LightCueEditor> before = cueEditor();
        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        // The order matters: handling the language change makes the inspector replace its editor,
        // and the old one is destroyed when the deferred deletions are delivered. That second call
        // is explicit because ordinary event processing may hold such deletions back until an
        // outer event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);
        QVERIFY(cueEditor());
        QCOMPARE(cueEditor()->clip(), table()->clipAt(m_row, m_column).data());
        QTRY_VERIFY(cueEditor()->isVisible());
        // The old button went with the old editor, so it has to be found again before it is
        // clicked.
        open = cueEditor()->findChild<QPushButton *>(QStringLiteral("btnCueOpenPaletteEditor"));
        QVERIFY(open && open->isVisible());
        open->click();
        QCOMPARE(editor->paletteUuid(), m_warm);
        QTRY_VERIFY(editor->isVisible());
        // Goes back to English, so the slot that follows does not run in French.
        QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // Delete Palette asks first when light cues play the palette, naming how
    // many; No keeps it. Once it is gone each linked cell keeps its name and
    // is marked. A palette no cue uses goes without a question.
    void deletingALinkedPaletteAsks()
    {
        QVERIFY(!m_warm.isEmpty() && m_column >= 0);
        auto *first = qobject_cast<ClipLight *>(table()->clipAt(m_row, m_column).data());
        QVERIFY(first);
        // The second clip goes one row below the first, in row 1, so the table needs at least two
        // rows.
        while (table()->rowCount() < m_row + 2)
            table()->addSceneCmd(-1, -1, QJsonObject());
        // This clip is linked through its stored form and not by a drop. With two clips on the
        // same palette, the question has to count both.
        table()->createClip(m_row + 1, m_column, Utility::Light,
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Warm again")},
                                        {QStringLiteral("lightCueSource"), QStringLiteral("linkedPalette")},
                                        {QStringLiteral("linkedPaletteId"), m_warm}});
        auto *second = qobject_cast<ClipLight *>(table()->clipAt(m_row + 1, m_column).data());
        QVERIFY(second);
        for (ClipLight *clip : {first, second}) {
            QVERIFY(!clip->isLinkedPaletteMissing());
            QVERIFY(clip->toolTip().isEmpty());
        }
        QCOMPARE(manager()->palettes().size(), 2);
        // A copy, so its uuid can still be looked up after the palette has been deleted.
        const LightPalette unused = manager()->palettes().last();
        QVERIFY(unused.uuid != m_warm);
        showPalettes();
        auto *remove = palettes()->findChild<QPushButton *>(QStringLiteral("btnPaletteDelete"));
        QVERIFY(remove);
        // Earlier slots may have raised boxes too, so the checks below count from this number.
        const qsizetype asked = m_dialogs.boxes.size();

        palettes()->selectPalette(unused.uuid, Qt::NoModifier);
        remove->click();
        // Looking up an unknown uuid gives a palette whose own uuid is empty, which serves here as
        // the sign of deletion.
        QVERIFY(manager()->palette(unused.uuid).uuid.isEmpty());
        QCOMPARE(m_dialogs.boxes.size(), asked);

        palettes()->selectPalette(m_warm, Qt::NoModifier);
        // The answer is queued before the click, since the question is asked and answered while
        // click() runs.
        m_dialogs.answers = {QMessageBox::No};
        remove->click();
        QCOMPARE(m_dialogs.boxes.size(), asked + 1);
        const WindowDialog box = m_dialogs.boxes.last();
        // The text must name the palette and end with the number of linked clips, the two made
        // above.
        QVERIFY2(box.text.contains(QLatin1String("Warm")) && box.text.endsWith(QLatin1String(": 2.")),
                 qPrintable(box.text));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so confirming by reflex keeps the palette.
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QCOMPARE(manager()->palette(m_warm).name, QStringLiteral("Warm"));
        QVERIFY(!first->isLinkedPaletteMissing());

        m_dialogs.answers = {QMessageBox::Yes};
        remove->click();
        QCOMPARE(m_dialogs.boxes.size(), asked + 2);
        QVERIFY(manager()->palette(m_warm).uuid.isEmpty());
        // The clips keep their own names, which differ, so neither is renamed when its palette
        // goes.
        QCOMPARE(first->name(), QStringLiteral("Warm"));
        QCOMPARE(second->name(), QStringLiteral("Warm again"));
        for (ClipLight *clip : {first, second}) {
            QVERIFY(clip->isLinkedPaletteMissing());
            QVERIFY(!clip->toolTip().isEmpty());
            // The cell shows it: red along its top edge.
            const QImage shot = clip->grab().toImage();
            int red = 0;
            for (int x = 0; x < shot.width(); ++x) {
                // Looks along the second pixel row from the top. A pixel counts as red when its
                // red part is above 180 and green and blue are both below 90, which leaves room
                // for blended shades.
                const QColor colour = shot.pixelColor(x, 1);
                red += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
            }
            // More than a quarter of the width must be red, so over 30 pixels in a cell 120 wide;
            // a few stray red pixels do not pass.
            QVERIFY2(red > shot.width() / 4, qPrintable(QString::number(red)));
        }
    }
};

ORV_TEST_MAIN(TestPaletteEndToEnd)
#include "tst_paletteendtoend.moc"
