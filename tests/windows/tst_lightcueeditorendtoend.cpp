#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/Language.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QHeaderView>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableWidget>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// The width a column's cells ask for, as the view measures it.
struct ContentWidth : QTableWidget
{
    static int of(const QTableWidget *table, int column)
    {
        return (table->*(&ContentWidth::sizeHintForColumn))(column);
    }
};

} // namespace

// The light cue editor of the clip inspector in the window as the program
// builds it: a click on a light cell binds it, Test lights the cue at an
// Art-Net receiver on loopback while the cell does not play, and Stop Test,
// or another cell chosen, puts the light out again. Its table reads as the
// patch does, and its status lines follow the cue GO plays.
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

    // Rows by fixture number, then channel, each parameter named as the
    // patch names it, every column as wide as its contents; played by GO,
    // the cue's level and its track's title show in the status lines.
    void tableAndStatusReadAsThePatch()
    {
        auto *patch = LightController::instance()->patch();
        const FixtureDefinition colour = LightWindowRig::colourDimmerDefinition();
        QVERIFY(patch->insertFixture(rigFixture(QStringLiteral("rgb3"), colour, 3, 1, 20)));
        QVERIFY(patch->insertFixture(rigFixture(QStringLiteral("rgb2"), colour, 2, 1, 10)));
        const int lightColumn = columnOfKind(Utility::Light);
        QVERIFY(lightColumn >= 0);
        const int row = 2;
        while (table()->rowCount() <= row)
            table()->addSceneCmd(-1, -1, QJsonObject());
        table()->createClip(row, lightColumn, Utility::Light);
        auto *clip = qobject_cast<ClipLight *>(table()->clipAt(row, lightColumn).data());
        QVERIFY(clip);
        // Keys as the programmer stores them, in no useful order.
        for (const char *key : {"rgb3::blue", "rgb3::red", "rgb2::green", "dim1::dimmer", "rgb2::dimmer"})
            clip->setCueEntryValue(QLatin1String(key), 1.0);

        clickCell(row, lightColumn);
        QCOMPARE(editor()->clip(), clip);
        auto *entries = editor()->findChild<QTableWidget *>(QStringLiteral("cueEntryTable"));
        QVERIFY(entries);
        QTRY_COMPARE(entries->rowCount(), 5);
        QStringList fixtures;
        QStringList parameters;
        for (int r = 0; r < entries->rowCount(); ++r) {
            fixtures.append(entries->item(r, 0)->text());
            parameters.append(entries->item(r, 2)->text());
        }
        QCOMPARE(fixtures, (QStringList{"1 - dim1", "2 - rgb2", "2 - rgb2", "3 - rgb3", "3 - rgb3"}));
        QCOMPARE(parameters, (QStringList{"Dimmer", "Dimmer", "Green", "Red", "Blue"}));

        // The dock is narrower than the nineteen columns: none is cut, the
        // fixture's included; the table scrolls instead.
        QCoreApplication::processEvents();
        QHeaderView *header = entries->horizontalHeader();
        for (int column = 0; column < entries->columnCount(); ++column) {
            const int needed = std::max(ContentWidth::of(entries, column), header->sectionSizeHint(column));
            QVERIFY2(header->sectionSize(column) >= needed,
                     qPrintable(QStringLiteral("column %1 is %2 px for %3 px of contents")
                                    .arg(column)
                                    .arg(header->sectionSize(column))
                                    .arg(needed)));
        }

        auto *state = editor()->findChild<QLabel *>(QStringLiteral("cueStateLabel"));
        auto *track = editor()->findChild<QLabel *>(QStringLiteral("cueTrackLabel"));
        QVERIFY(state && track);
        table()->setPressetAt(row);
        m_window->form()->mainKeyboard->goButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(clip->isLightPlaying() && state->text().contains(QLatin1String("output=1.000")),
                                 3000);
        QVERIFY2(state->text().contains(QLatin1String("fade=1.000")), qPrintable(state->text()));
        const QString title = Mixer::trackAt(lightColumn)->name();
        QCOMPARE(table()->model()->headerData(lightColumn, Qt::Horizontal).toString(), title);
        QVERIFY2(track->text().startsWith(QStringLiteral("Track: %1 (Fixed)").arg(title)), qPrintable(track->text()));
        QTRY_COMPARE_WITH_TIMEOUT(channel1(), 255, 3000);
    }
};

ORV_TEST_MAIN(TestLightCueEditorEndToEnd)
#include "tst_lightcueeditorendtoend.moc"
