#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "lightwindows/sheets/ChannelSheet.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QPushButton>
#include <QTableView>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// Two refresh intervals of the sheet: what the operator waits at most.
constexpr int kIntervalMs = 500;

} // namespace

// The channel sheet in the window as the program builds it: a light cue
// fired by Space shows in the sheet in the track colour, and a level typed
// into the sheet reaches the programmer and the rendered frame.
class TestChannelSheetEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;

    Ui_MainWindow *ui() const { return m_window->form(); }
    ChannelSheetWindow *sheet() const
    {
        auto *host = m_window->findChild<ChannelSheet *>(QStringLiteral("lightChannels"));
        return host ? host->channelSheetWindow() : nullptr;
    }
    static int lightColumn(TableauCue *table)
    {
        for (int column = 0; column < table->columnCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            if (type >= 0 && (type & 4) != 0)
                return column;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        qputenv("ORVALIS_LIGHT_UI_REFRESH_MS", QByteArray::number(kIntervalMs));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("dim1")}, m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        LightController::instance()->shutdown();
        qunsetenv("ORVALIS_LIGHT_UI_REFRESH_MS");
    }

    void cueShowsInTheSheetAndTypedLevelsReachTheOutput()
    {
        QVERIFY(sheet());
        LightProgrammer *programmer = LightController::instance()->programmer();
        LightRenderEngine *engine = LightRenderEngine::instance();

        // A cue at 50 % recorded from the programmer, then the programmer cleared.
        programmer->setFadeMs(0);
        programmer->setParameterImmediate(QStringLiteral("dim1"), QStringLiteral("Dimmer"), 0.5,
                                          QStringLiteral("Test"));
        TableauCue *table = ui()->tableCue;
        const int column = lightColumn(table);
        QVERIFY2(column >= 0, "the window has no light track");
        if (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        table->setCurrentCell(0, column);
        auto *send = m_window->findChild<ProgrammerWindow *>()->findChild<QPushButton *>(
            QStringLiteral("btnProgrammerRecordCue"));
        QVERIFY(send);
        send->click();
        auto *clip = qobject_cast<ClipLight *>(table->clipAt(0, column).data());
        QVERIFY(clip);
        // A fade of 0 stands for the default fade: 1 ms is no fade.
        clip->setFadeInMs(1);
        clip->setFadeOutMs(1);
        m_window->lightKeyBoard()->triggerClear();
        QTRY_VERIFY(programmer->isEmpty());

        ChannelSheetModel *model = sheet()->model();
        const int dimmer = model->columnForParameter(QStringLiteral("Dimmer"));
        QVERIFY(dimmer >= 0);
        QTRY_COMPARE(model->index(0, dimmer).data().toString(), QStringLiteral("0%"));

        // Space on the cue table fires the cue.
        table->setPressetAt(0);
        QApplication::setActiveWindow(m_window.get());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, dimmer).data().toString(), QStringLiteral("50%"), 2 * kIntervalMs);
        QCOMPARE(model->index(0, dimmer).data(Qt::BackgroundRole).value<QColor>(), QColor(60, 179, 113, 95));
        QCOMPARE(model->index(0, model->sourceColumn()).data().toString(), QStringLiteral("Track"));

        // 80 typed into the cell, as the operator types it.
        QTableView *view = sheet()->table();
        const QModelIndex cell = model->index(0, dimmer);
        QApplication::setActiveWindow(m_window.get());
        view->setFocus();
        view->setCurrentIndex(cell);
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClick(view, Qt::Key_8);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != view);
        QTest::keyClick(editor, Qt::Key_0);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(programmer->parameterValue(QStringLiteral("dim1"), QStringLiteral("dimmer")), 0.8);
        QCOMPARE(programmer->entry(QStringLiteral("dim1"), QStringLiteral("dimmer")).origin,
                 QStringLiteral("ChannelSheet"));
        QTRY_COMPARE(quint8(engine->frame(1).data.at(0)), quint8(204));
        QTRY_COMPARE(model->index(0, dimmer).data().toString(), QStringLiteral("80%"));
    }
};

ORV_TEST_MAIN(TestChannelSheetEndToEnd)
#include "tst_channelsheetendtoend.moc"
