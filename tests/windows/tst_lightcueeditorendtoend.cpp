#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/Language.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/inspector/ClipInspector.h"

#include <QNetworkDatagram>
#include <QPushButton>
#include <QUdpSocket>

using namespace Orvalis::Light;

// The light cue editor of the clip inspector in the window as the program
// builds it: a click on a light cell binds it, Test lights the cue at an
// Art-Net receiver on loopback while the cell does not play, and Stop Test,
// or another cell chosen, puts the light out again.
class TestLightCueEditorEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QByteArray m_lastFrame;

    TableauCue *table() const { return m_window->tableauCue(); }
    LightCueEditor *editor() const
    {
        ClipInspector *inspector = m_window->clipInspector();
        return inspector ? inspector->findChild<LightCueEditor *>() : nullptr;
    }
    QPushButton *button(const char *name) const { return editor()->findChild<QPushButton *>(QLatin1String(name)); }
    // Channel 1 of universe 1 in the last full frame received; -1 before any.
    int channel1()
    {
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        return m_lastFrame.isEmpty() ? -1 : quint8(m_lastFrame.at(18));
    }
    static int columnOfKind(int flag)
    {
        for (int column = 0; column < Mixer::trackCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            if (type >= 0 && (type & flag) != 0)
                return column;
        }
        return -1;
    }
    // The operator's click on a cell.
    void clickCell(int row, int column)
    {
        QVERIFY(table()->clipAt(row, column));
        const QModelIndex index = table()->model()->index(row, column);
        table()->scrollTo(index);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, table()->visualRect(index).center());
    }
    // A light cell of the column holding the first dimmer at that level.
    ClipLight *lightCell(int row, int column, double level)
    {
        table()->createClip(row, column, Utility::Light);
        auto *clip = qobject_cast<ClipLight *>(table()->clipAt(row, column).data());
        if (clip)
            clip->setCueEntryValue(QStringLiteral("dim1::dimmer"), level);
        return clip;
    }
    static bool playsInEngine(const ClipLight &clip)
    {
        const QString id = clip.id().toString(QUuid::WithoutBraces);
        for (const LightClipState &state : LightRenderEngine::instance()->clipStates()) {
            if (state.clipId == id && state.isPlaying && state.phase != LightClipState::Released)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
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
    }

    void testCueFromTheInspector()
    {
        const int lightColumn = columnOfKind(Utility::Light);
        const int automColumn = columnOfKind(Utility::Autom);
        QVERIFY2(lightColumn >= 0, "the window has no light track");
        QVERIFY2(automColumn >= 0, "the window has no automation track");
        while (table()->rowCount() < 2)
            table()->addSceneCmd(-1, -1, QJsonObject());
        ClipLight *first = lightCell(0, lightColumn, 0.6);
        ClipLight *second = lightCell(1, lightColumn, 0.2);
        QVERIFY(first && second);
        table()->createClip(0, automColumn, Utility::Autom);
        QVERIFY(editor());
        QVERIFY2(!editor()->isVisible(), "the light cue editor shows with no light cell inspected");

        // A click on the first light cell binds the editor; Test lights
        // the dimmer at 60 % while the cell does not play.
        clickCell(0, lightColumn);
        QCOMPARE(editor()->clip(), first);
        QVERIFY(editor()->isVisible());
        QPushButton *test = button("btnCueTest");
        QPushButton *stopTest = button("btnCueStopTest");
        QVERIFY(test && stopTest);
        QVERIFY(test->isVisible() && stopTest->isVisible());
        test->click();
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 153, 3000);
        QVERIFY(!first->isLightPlaying());
        QVERIFY(!playsInEngine(*first));

        stopTest->click();
        QVERIFY(!editor()->isTesting());
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 0, 3000);

        // Tested again, then the second cell chosen: the first cue's
        // preview goes, and the second does not play either.
        test->click();
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 153, 3000);
        clickCell(1, lightColumn);
        QCOMPARE(editor()->clip(), second);
        QVERIFY(!editor()->isTesting());
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 0, 3000);

        // Tested, then the language changed: the rebuilt editor shows the
        // same cell and the old one's preview is gone from the output.
        test = button("btnCueTest");
        test->click();
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 51, 3000);
        const QPointer<LightCueEditor> before = editor();
        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);
        QCOMPARE(editor()->clip(), second);
        QVERIFY(!editor()->isTesting());
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 0, 3000);
        QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

        // An automation cell hides the editor and unbinds it.
        clickCell(0, automColumn);
        QVERIFY(!editor()->clip());
        QVERIFY(!editor()->isVisible());
    }
};

ORV_TEST_MAIN(TestLightCueEditorEndToEnd)
#include "tst_lightcueeditorendtoend.moc"
