/*
 * Opens a show file kept with the sources in a MainWindow on a single 1280x800 screen, then checks
 * window sizes, message boxes and the unsaved state. openShow() makes a new copy of that file for
 * each load, so a save in one test does not reach the next. The window is made once and shared by
 * the tests, and the test that closes it stands last, as QtTest runs the slots in the order they
 * are declared.
 */
#include "OrvTest.h"

#include "MainWindowRig.h"
#include "ParFixture.h"

#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QScreen>

// A show saved on another machine, with a larger screen, opened on a
// 1280x800 one: the windows fit the screen, and the show counts as unchanged
// until the operator changes it.
class TestMainWindowSmallScreen : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QString m_fileAnswer;
    // Counts the hook's calls: a save that writes straight to the known file leaves it at 0, one
    // that asks for a name does not.
    int m_fileDialogs = 0;

    // The folder is put in when the test is built, so the file is found whatever the working
    // directory. It is only copied, not opened for writing.
    static QString fixture() { return QStringLiteral(ORVALIS_SOURCE_DIR "/tests/windows/shows/large-screen.orv"); }
    QString show() const { return m_dir.filePath(QStringLiteral("large-screen.orv")); }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The fixture, copied where the test may write, opened with File > Load.
    void openShow()
    {
        // QFile::copy() refuses to overwrite, so the copy of the test before has to go first. It
        // also takes over the source's permissions, which may be read-only, and the save needs a
        // writable file.
        QFile::remove(show());
        QVERIFY(QFile::copy(fixture(), show()));
        QVERIFY(QFile::setPermissions(show(), QFile::ReadOwner | QFile::WriteOwner));
        m_fileAnswer = show();
        m_dialogs.asked.clear();
        m_window->load();
        QCOMPARE(Utility::projectPath(), show());
    }
    // Shared edges count as inside: a window of exactly the area fits, one a pixel wider does not.
    static bool fits(const QRect &rect, const QRect &area) { return area.contains(rect); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(fixture()));
        // The sizes checked later mean something only on this screen, so any other one stops the
        // test here.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) {
            ++m_fileDialogs;
            return m_fileAnswer;
        });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
    }

    void cleanupTestCase()
    {
        m_window.reset();
        Utility::setFileDialogHook(nullptr);
    }

    // Not an error: the windows are fitted to this screen, and saving over
    // the file asks nothing.
    void largerScreenShowOpensWithoutErrors()
    {
        // Has to exist before the load, as the lines it is asked for below are written while the
        // show opens.
        LogCapture log;
        openShow();
        QVERIFY2(m_dialogs.asked.isEmpty(), qPrintable(m_dialogs.asked.value(0).informativeText));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(m_window->isMaximized());
        // A window cannot be made smaller than its minimum size, so one whose minimum height
        // exceeds the area is let through.
        QVERIFY2(fits(m_window->geometry(), area) || m_window->minimumSize().height() > area.height(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(m_window->x())
                                .arg(m_window->y())
                                .arg(m_window->width())
                                .arg(m_window->height())));
        DockWorkspaceManager *manager = m_window->dockWorkspaceManager();
        QCOMPARE(manager->workspaceWindows().size(), 1);
        DockWorkspaceWindow *workspace = manager->workspaceWindows().first();
        QCOMPARE(manager->workspaceOf(m_window->form()->mixerDockWidget), workspace);
        QVERIFY2(fits(workspace->geometry(), area),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(workspace->x())
                                .arg(workspace->y())
                                .arg(workspace->width())
                                .arg(workspace->height())));
        // At least one line tells that a window's geometry was dealt with during the load, so the
        // sizes above are no accident.
        QVERIFY(log.lines(QtInfoMsg).filter(QStringLiteral("[WindowGeometry]")).size() >= 1);
        // The show itself is the file's.
        QCOMPARE(m_window->tableauCue()->columnCount(), 3);
        QCOMPARE(m_window->tableauCue()->rowCount(), 2);

        const QByteArray before = readFile(show());
        // The load itself went through the hook, so the count starts again from 0 for the save.
        m_fileDialogs = 0;
        m_window->save();
        QVERIFY(m_dialogs.asked.isEmpty());
        QCOMPARE(m_fileDialogs, 0);
        // Shows that the save did write; without it, a save that did nothing would pass the two
        // checks before it.
        QVERIFY(readFile(show()) != before);
    }

    // The file was written by another start of the program: nothing the
    // operator did differs from it.
    void reopenedShowIsUnchanged()
    {
        // A new copy replaces the one the test before saved over, so the file is once more that of
        // another start.
        openShow();
        QVERIFY(!m_window->hasUnsavedChanges());
    }

    // What the operator changes still counts.
    void operatorChangesCount_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cue edited") << QStringLiteral("cue");
        QTest::newRow("fixture added") << QStringLiteral("fixture");
        QTest::newRow("track renamed") << QStringLiteral("name");
        QTest::newRow("fader moved") << QStringLiteral("fader");
        QTest::newRow("scene added") << QStringLiteral("scene");
    }

    void operatorChangesCount()
    {
        QFETCH(QString, change);
        openShow();
        // Checked before the change, so the change alone can account for the state at the end.
        QVERIFY(!m_window->hasUnsavedChanges());
        TableauCue *table = m_window->tableauCue();
        if (change == QLatin1String("cue")) {
            auto *cue = qobject_cast<ClipLight *>(table->clipAt(0, 1).data());
            QVERIFY(cue);
            // The cue holds a single entry, and its own key is used again, so this edits the value
            // and does not add a second entry.
            const QHash<QString, double> values = cue->cueValues();
            QCOMPARE(values.size(), 1);
            cue->setCueEntryValue(values.keys().first(), 0.25);
        } else if (change == QLatin1String("fixture")) {
            auto *patch = Orvalis::Light::LightController::instance()->patch();
            QVERIFY(!patch->addFixture(parDefinition(), 0, 1, 20, QStringLiteral("Back par")).isEmpty());
        } else if (change == QLatin1String("name")) {
            QVERIFY(Mixer::trackAt(0));
            Mixer::trackAt(0)->setName(QStringLiteral("Renamed"));
        } else if (change == QLatin1String("fader")) {
            QVERIFY(Mixer::trackAt(0));
            // Goes to the far side of the middle, so the new volume always differs from the old:
            // 0.8 becomes 0.25, and 0.3 or exactly 0.5 becomes 0.75.
            Mixer::trackAt(0)->setVolume(Mixer::trackAt(0)->volume() > 0.5 ? 0.25 : 0.75);
        } else if (change == QLatin1String("scene")) {
            table->addSceneCmd(-1, -1, QJsonObject());
        }
        QVERIFY(m_window->hasUnsavedChanges());
    }

    // Load, then Quit: no question.
    void quitAfterLoadAsksNothing()
    {
        openShow();
        m_dialogs.asked.clear();
        // close() returns false when the window refuses to close, for instance after a question
        // answered with cancel.
        QVERIFY(m_window->close());
        QVERIFY(m_dialogs.asked.isEmpty());
    }
};

// The second argument sets up the screen that initTestCase() checks for.
ORV_TEST_MAIN_WITH(TestMainWindowSmallScreen, OrvTest::useOneScreen(1280, 800);)
#include "tst_mainwindowsmallscreen.moc"
