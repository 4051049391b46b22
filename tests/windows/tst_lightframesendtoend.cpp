#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"
#include "PatchWindowLibrary.h"
#include "PatchWindowRig.h"
#include "TestData.h"

#include "core/OrvDockWidget.h"
#include "core/WindowDialogs.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/palettes/PaletteEditorWindow.h"
#include "lightwindows/palettes/PaletteTileWidget.h"
#include "lightwindows/palettes/PaletteWindow.h"
#include "lightwindows/patch/FixtureSearchModel.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "lightwindows/sheets/ChannelSheet.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QUdpSocket>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

constexpr int kDimmers = 6;
using Levels = QList<int>;

Levels allAt(int level)
{
    return Levels(kDimmers, level);
}

QString show(const QList<Levels> &frames)
{
    QStringList lines;
    for (const Levels &frame : frames) {
        QStringList levels;
        for (int level : frame)
            levels << QString::number(level);
        lines << levels.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" | "));
}

} // namespace

// What the operator does in the window the program builds reaches the wire
// whole: six dimmers patched one per channel, their Art-Net captured on
// loopback. A typed command, a batch edit of the channel sheet and a fixture
// replacement each go out as one frame with every value in it, never a frame
// with only some; a programmer fade from a dark fixture fades.
class TestLightFramesEndToEnd : public QObject
{
    Q_OBJECT

    PatchWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QStringList m_dimmers;
    Levels m_last;

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightController *light() const { return LightController::instance(); }
    LightProgrammer *programmer() const { return light()->programmer(); }
    LightKeyBoard *keys() const { return m_window->lightKeyBoard(); }

    // Channels 1 to 6 of every full frame received since the last call.
    QList<Levels> received()
    {
        QList<Levels> frames;
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() != 18 + 512)
                continue;
            Levels levels;
            for (int channel = 0; channel < kDimmers; ++channel)
                levels << quint8(packet.at(18 + channel));
            frames << levels;
        }
        if (!frames.isEmpty())
            m_last = frames.last();
        return frames;
    }
    // Collects frames until one shows the levels; false when none does in time.
    bool collectUntil(const Levels &levels, QList<Levels> *frames, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QList<Levels> now = received();
            *frames += now;
            if (now.contains(levels))
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    // The programmer empty and the dimmers dark on the wire, the output quiet
    // long enough for the next frame to leave at once.
    bool startDark()
    {
        programmer()->setFadeMs(0);
        keys()->triggerClear();
        programmer()->clearImmediately();
        // Before the first light nothing may have gone out: dark all the same.
        QList<Levels> frames;
        if (m_last != allAt(0) && !collectUntil(allAt(0), &frames, m_last.isEmpty() ? 1500 : 5000)
            && !m_last.isEmpty())
            return false;
        QTest::qWait(100);
        received();
        return true;
    }
    // Shift keys as the operator types them on the cue table: digits, T for
    // THRU, @, F for AT FULL, + (the keypad's button), P for PLEASE.
    void type(const QString &line)
    {
        QApplication::setActiveWindow(m_window.get());
        ui()->tableCue->setFocus();
        for (QChar c : line) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
            if (c.isDigit())
                QTest::keyClick(target, Qt::Key(Qt::Key_0 + c.digitValue()), Qt::ShiftModifier);
            else if (c == QLatin1Char('T'))
                QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            else if (c == QLatin1Char('@'))
                QTest::keyClick(target, Qt::Key_A, Qt::ShiftModifier);
            else if (c == QLatin1Char('F'))
                QTest::keyClick(target, Qt::Key_I, Qt::ShiftModifier);
            else if (c == QLatin1Char('P'))
                QTest::keyClick(target, Qt::Key_Return, Qt::ShiftModifier);
            else if (c == QLatin1Char('+'))
                QTest::mouseClick(keys()->findChild<QPushButton *>(QStringLiteral("plusButton")), Qt::LeftButton);
        }
    }
    // Every frame is the state before or the state after: none with only
    // some of the values.
    static bool wholeFrames(const QList<Levels> &frames, const Levels &before, const Levels &after)
    {
        return std::all_of(frames.cbegin(), frames.cend(),
                           [&](const Levels &frame) { return frame == before || frame == after; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(PatchWindowLibrary::clearUserLibrary());
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        for (int i = 1; i <= kDimmers; ++i)
            m_dimmers << QStringLiteral("dim%1").arg(i);
        QVERIFY(LightWindowRig::patchLoopbackDimmers(m_dimmers, m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(keys());
    }

    void cleanupTestCase()
    {
        WindowDialogs::setFilesHook(nullptr);
        m_window.reset();
        PatchWindowLibrary::clearUserLibrary();
        LightController::instance()->shutdown();
    }

    void typedCommandIsOneFrame_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Levels>("levels");

        QTest::newRow("1 THRU 6 @ 50") << "1T6@50P" << allAt(128);
        QTest::newRow("1 THRU 6 @ 80") << "1T6@80P" << allAt(204);
        QTest::newRow("5 + 6 @ 80") << "5+6@80P" << Levels{0, 0, 0, 0, 204, 204};
        QTest::newRow("2 THRU 4 @ FULL") << "2T4FP" << Levels{0, 255, 255, 255, 0, 0};
    }
    // Typed again and again: the first frame that moves carries them all.
    void typedCommandIsOneFrame()
    {
        QFETCH(QString, line);
        QFETCH(Levels, levels);

        for (int time = 0; time < 3; ++time) {
            QVERIFY(startDark());
            type(line);
            QList<Levels> frames;
            QVERIFY2(collectUntil(levels, &frames), qPrintable(show(frames)));
            QVERIFY2(wholeFrames(frames, allAt(0), levels), qPrintable(show(frames)));
        }
    }

    // Three cells of the sheet's dimmer column take one typed level together.
    void sheetBatchEditIsOneFrame()
    {
        QVERIFY(startDark());
        m_window->setActiveDockTab(ui()->lightChannelsDockWidget);
        ChannelSheetWindow *sheet = ui()->lightChannels->channelSheetWindow();
        QVERIFY(sheet);
        ChannelSheetModel *model = sheet->model();
        QTableView *view = sheet->table();
        QTRY_VERIFY(view->isVisible());
        // One row per dimmer: dark, they would share one row.
        QComboBox *grouping = nullptr;
        for (QComboBox *box : sheet->findChildren<QComboBox *>()) {
            if (box->count() > 0 && box->itemText(0) == QLatin1String("No grouping"))
                grouping = box;
        }
        QVERIFY(grouping);
        const int groupingBefore = grouping->currentIndex();
        grouping->setCurrentIndex(0);
        QTRY_COMPARE(model->rowCount(), kDimmers);
        const int dimmer = model->columnForParameter(QStringLiteral("Dimmer"));
        QVERIFY(dimmer >= 0);

        QApplication::setActiveWindow(m_window.get());
        view->setFocus();
        QItemSelectionModel *selection = view->selectionModel();
        selection->clearSelection();
        for (int row = 0; row < 3; ++row)
            selection->select(model->index(row, dimmer), QItemSelectionModel::Select);
        selection->setCurrentIndex(model->index(0, dimmer), QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, Qt::Key_6);
        QLineEdit *field = nullptr;
        for (QFrame *frame : view->viewport()->findChildren<QFrame *>(QStringLiteral("LightTableBatchEditOverlay")))
            if (frame->isVisible())
                field = frame->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_0);
        QTest::keyClick(field, Qt::Key_Return);

        QList<Levels> frames;
        const auto threeAt = [](const Levels &frame) { return frame.count(153) == 3 && frame.count(0) == 3; };
        QTRY_VERIFY_WITH_TIMEOUT((frames += received(), std::any_of(frames.cbegin(), frames.cend(), threeAt)), 5000);
        for (const Levels &frame : std::as_const(frames))
            QVERIFY2(frame == allAt(0) || threeAt(frame), qPrintable(show(frames)));
        grouping->setCurrentIndex(groupingBefore);
        m_window->setActiveDockTab(ui()->lightkeyboardDockWidget);
    }

    // With the programmer fade at 2.5 s, FULL on a dark dimmer rises on the
    // wire from 0, frame after frame, as it does from any other level.
    void keypadLevelFadesFromDarkness()
    {
        QVERIFY(startDark());
        programmer()->setFadeMs(2500);
        type(QStringLiteral("3FP"));
        QList<Levels> frames;
        QVERIFY2(collectUntil(Levels{0, 0, 255, 0, 0, 0}, &frames, 10000), qPrintable(show(frames)));
        QList<int> rise;
        for (const Levels &frame : std::as_const(frames)) {
            if (frame.at(2) > 0)
                rise << frame.at(2);
        }
        QVERIFY2(rise.first() < 128, qPrintable(show(frames)));
        QVERIFY2(std::is_sorted(rise.cbegin(), rise.cend()), qPrintable(show(frames)));
        QVERIFY2(QSet<int>(rise.cbegin(), rise.cend()).size() >= 5, qPrintable(show(frames)));
        programmer()->setFadeMs(0);
    }

    // A palette applied with timing "3" to dark dimmers fades them in.
    void paletteTimingFadesFromDarkness()
    {
        QVERIFY(startDark());
        type(QStringLiteral("1T2@80P"));
        QList<Levels> frames;
        QVERIFY(collectUntil(Levels{204, 204, 0, 0, 0, 0}, &frames));
        PaletteWindow *palettes = m_window->paletteWindow();
        QVERIFY(palettes);
        ui()->PresetsDockWidget->show();
        ui()->PresetsDockWidget->raise();
        palettes->findChild<QTabWidget *>(QStringLiteral("paletteTypeTabs"))->setCurrentIndex(int(LightPaletteType::Dimmer));
        m_dialogs.onText = [](const WindowTextDialog &) { return std::optional<QString>(QStringLiteral("Warm")); };
        palettes->findChild<QPushButton *>(QStringLiteral("btnPaletteNew"))->click();
        m_dialogs.onText = nullptr;
        if (palettes->paletteEditor())
            palettes->paletteEditor()->hide();
        PaletteTileWidget *warm = nullptr;
        QTRY_VERIFY((warm = [&]() -> PaletteTileWidget * {
            for (PaletteTileWidget *tile : palettes->tiles())
                if (tile->palette().name == QLatin1String("Warm") && tile->isVisible())
                    return tile;
            return nullptr;
        }()));

        QVERIFY(startDark());
        light()->selectionManager()->setSelection({m_dimmers.at(0), m_dimmers.at(1)});
        palettes->findChild<QLineEdit *>(QStringLiteral("editPaletteTiming"))->setText(QStringLiteral("3"));
        const QPoint at(20, 20);
        QTest::mousePress(warm, Qt::LeftButton, {}, at);
        QTest::mouseRelease(warm, Qt::LeftButton, {}, at);
        QTest::mouseDClick(warm, Qt::LeftButton, {}, at);
        QTest::mouseRelease(warm, Qt::LeftButton, {}, at);
        frames.clear();
        QVERIFY2(collectUntil(Levels{204, 204, 0, 0, 0, 0}, &frames, 10000), qPrintable(show(frames)));
        QList<int> rise;
        for (const Levels &frame : std::as_const(frames)) {
            // Together: each fade starts at its own write, a few ms apart at most.
            QVERIFY2(qAbs(frame.at(0) - frame.at(1)) <= 10, qPrintable(show(frames)));
            if (frame.at(0) > 0)
                rise << frame.at(0);
        }
        QVERIFY2(rise.first() < 102, qPrintable(show(frames)));
        QVERIFY2(std::is_sorted(rise.cbegin(), rise.cend()), qPrintable(show(frames)));
        QVERIFY2(QSet<int>(rise.cbegin(), rise.cend()).size() >= 5, qPrintable(show(frames)));
    }

    // The last dimmer replaced by an Open Fixture Library dimmer with colour
    // keeps its programmer level on the wire: no dark frame in between.
    void replacedFixtureKeepsItsLevel()
    {
        QVERIFY(startDark());
        type(QStringLiteral("6@50P"));
        QList<Levels> frames;
        QVERIFY(collectUntil(Levels{0, 0, 0, 0, 0, 128}, &frames));
        QTest::qWait(100); // the next frame may leave at once
        received();

        LightPatchWindow *patchWindow = ui()->lightPatch->patchWindow();
        QVERIFY(patchWindow);
        const QString file = TestData::ofl(QStringLiteral("generic/drgb-fader.json"));
        ORV_REQUIRE_TEST_DATA(file);
        WindowDialogs::setFilesHook([file](const QString &, const QString &, const QString &) { return QStringList{file}; });
        patchWindow->findChild<QPushButton *>(QStringLiteral("btnLightPatchImportLibrary"))->click();
        WindowDialogs::setFilesHook(nullptr);
        auto *search = patchWindow->findChild<FixtureSearchModel *>();
        int row = -1;
        for (int i = 0; i < search->definitions().size(); ++i) {
            if (search->definitions().at(i).model == QLatin1String("DRGB Fader"))
                row = i;
        }
        QVERIFY(row >= 0);
        auto *table = patchWindow->findChild<QTableView *>(QStringLiteral("lightPatchLibraryTable"));
        table->setCurrentIndex(search->index(row, 0));
        m_dialogs.onItem = [](const WindowItemDialog &dialog) { return std::optional<QString>(dialog.items.first()); };
        light()->selectionManager()->setSelection({m_dimmers.last()});
        auto *replace = patchWindow->findChild<QPushButton *>(QStringLiteral("btnPatchSheetReplaceSelection"));
        QVERIFY(replace->isEnabled());
        replace->click();
        m_dialogs.onItem = nullptr;
        QCOMPARE(light()->patch()->fixture(m_dimmers.last()).model, QStringLiteral("DRGB Fader"));
        QCOMPARE(programmer()->parameterValue(m_dimmers.last(), QStringLiteral("Dimmer")), 0.5);

        QTest::qWait(300);
        frames = received();
        QVERIFY2(wholeFrames(frames, Levels{0, 0, 0, 0, 0, 128}, Levels{0, 0, 0, 0, 0, 128}),
                 qPrintable(show(frames)));
    }
};

ORV_TEST_MAIN(TestLightFramesEndToEnd)
#include "tst_lightframesendtoend.moc"
