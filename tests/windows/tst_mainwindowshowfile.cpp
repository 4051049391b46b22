/*
 * Checks how the main window writes a show to JSON and reads it back, through files, templates and
 * text export, and what it does with damaged input. One window lives from initTestCase() to
 * cleanupTestCase(), and the tests share its cue table, project path, undo stack and light model,
 * so those that need a known start call buildShow() first. built() takes a snapshot of the window,
 * and withoutGeometry() strips the layout so that two snapshots can be compared. The file dialog
 * hook and the recorded boxes supply the operator's answers and show what was asked.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"
#include "NestedJson.h"
#include "ParFixture.h"

#include "control/MidiManager.h"
#include "core/JsonReader.h"
#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

// The show file's top level and the show commands, in the window as the
// program builds it. Template places point into a temporary folder.
class TestMainWindowShowFile : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    QJsonValue m_newTable; // the cue table of a window just made
    std::unique_ptr<MainWindow> m_window;
    // Calls of the file dialog hook. It is not cleared between tests, so a test that counts sets
    // it to 0 first; m_fileAnswer likewise keeps its last value until it is set again.
    int m_fileDialogs = 0;
    QString m_fileAnswer;

    TableauCue *table() const { return m_window->tableauCue(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Serialises the window as it is now, without touching a file. Comparing two such snapshots
    // shows whether a command changed the show.
    QJsonObject built()
    {
        QJsonObject root;
        m_window->buildProject(root);
        return root;
    }
    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        // The file is closed at the end of the function, so a load that follows sees all the
        // bytes.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The show of three scenes: audio, light with a cue, automation, audio.
    void buildShow()
    {
        // Clears what an earlier test left, so that the show has exactly 4 columns and 3 rows
        // afterwards. Several tests compare with these two numbers.
        table()->deleteAllTrack();
        table()->deleteAllScene();
        // The list is the column order: 0 audio, 1 light, 2 automation, 3 audio. The cells used
        // below are given as row, then column.
        for (const int type : {Utility::Audio, Utility::Light, Utility::Autom, Utility::Audio})
            QVERIFY(table()->addTrack(type, -1, -1, QJsonObject()));
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        const QString file = path(QStringLiteral("cue.wav"));
        const auto data = AudioTestFiles::makeShorts(4800, 2, [](int, int) { return 0.25; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        QJsonObject audio;
        audio.insert(QStringLiteral("filepath"), file);
        // Both audio clips use the same file, in the first and the last column. The automation
        // column stays without a clip.
        table()->createClipAction(0, 0, Utility::Audio, audio);
        table()->createClipAction(2, 3, Utility::Audio, audio);
        table()->createClipAction(1, 1, Utility::Light, QJsonObject());
        auto *light = qobject_cast<ClipLight *>(table()->clipAt(1, 1).data());
        QVERIFY(light);
        // The level 0.5 is the base value that templateShowCountsItsChanges() later changes to
        // 0.8.
        light->setCueEntryValue(QStringLiteral("dim::Dimmer"), 0.5);
    }
    // The panels' places and sizes as the framework writes them with their
    // properties: layout, not show.
    static QJsonObject withoutPanelGeometry(QJsonObject object)
    {
        static const QStringList geometry = {"geometry", "x", "y", "width", "height", "size", "pos", "rect",
                                             "frameGeometry", "frameSize", "childrenRect", "normalGeometry",
                                             "sizeHint", "minimumSizeHint", "minimumSize", "maximumSize",
                                             "visible", "isActiveWindow", "focus", "floating", "fullScreen",
                                             "fullscreen", "maximized", "minimized"};
        for (const QString &key : geometry)
            object.remove(key);
        // keys() returns a list of its own, so replacing members during the loop is allowed. The
        // recursion enters objects but not arrays: {"width": 3, "page": {"x": 1, "name": "a"}}
        // becomes {"page": {"name": "a"}}.
        for (const QString &key : object.keys()) {
            if (object.value(key).isObject())
                object.insert(key, withoutPanelGeometry(object.value(key).toObject()));
        }
        return object;
    }
    static QJsonObject withoutGeometry(QJsonObject root)
    {
        // Only the dock sections are stripped by name. A member called "size" or "visible" in
        // another section, such as the cue table, still counts as a difference.
        for (const QString &key : root.keys()) {
            if (key.endsWith(QLatin1String("DockWidget")) && root.value(key).isObject())
                root.insert(key, withoutPanelGeometry(root.value(key).toObject()));
        }
        root.remove(QStringLiteral("geo_data"));
        root.remove(QStringLiteral("layout_data"));
        // The title names the show's file and marks unsaved edits.
        root.remove(QStringLiteral("windowTitle"));
        root.remove(QStringLiteral("windowModified"));
        // toObject() gives a copy, so the changed section has to be put back. A root without this
        // section gets an empty one, which makes it equal to a root whose section held only these
        // two members.
        QJsonObject workspaces = root.value(QStringLiteral("workspace_layout")).toObject();
        workspaces.remove(QStringLiteral("mainGeometry"));
        workspaces.remove(QStringLiteral("mainState"));
        root.insert(QStringLiteral("workspace_layout"), workspaces);
        return root;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("templates")));
        // The first place does not exist and the second does, so the tests also pass over a
        // template folder that is not there. This is set before the window is made, as its startup
        // may look for a template.
        MainWindow::setTemplateFolders({path(QStringLiteral("missing")), path(QStringLiteral("templates"))});
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) {
            ++m_fileDialogs;
            return m_fileAnswer;
        });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Taken before buildShow() fills the table. newAndOpenAskForAChangedShow() compares a
        // later new show with it to prove that nothing of the old show remains.
        m_newTable = built().value(QStringLiteral("tableaucue"));
        buildShow();
    }

    void cleanupTestCase()
    {
        m_window.reset();
        Utility::setFileDialogHook(nullptr);
        MainWindow::setTemplateFolders({});
    }

    void freshBuildRestoresWithoutError()
    {
        const QJsonObject root = built();
        QCOMPARE(root.value(QStringLiteral("objectName")).toString(), QStringLiteral("MainWindow"));
        for (const char *key : {"tableaucue", "AudioPatches", "mixer", "shortcuts", "geo_data", "layout_data",
                                "workspace_layout", "MainWindow", "light"})
            QVERIFY2(root.contains(QLatin1String(key)), key);
        // Each managed dock has a section under its object name, so a dock without a name, or with
        // one used twice, would not travel with the show.
        for (const QPointer<OrvDockWidget> &dock : m_window->managedDocks())
            QVERIFY2(root.value(dock->objectName()).isObject(), qPrintable(dock->objectName()));
        // Adding or removing a managed dock means changing this number as well.
        QCOMPARE(m_window->managedDocks().size(), 21);
        // restoreProject() returns its error lines as one text. An empty text means that the whole
        // show was read.
        QCOMPARE(m_window->restoreProject(root), QString());
        QCOMPARE(table()->columnCount(), 4);
        QCOMPARE(table()->rowCount(), 3);
    }

    void errorLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        const QString crlf = QStringLiteral("\r\n");
        // "change" is a key that errorLines() turns into one edit of a good show, and "expected"
        // is the full text that restoring it returns.
        QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("The file contains no information");
        // The cue table is emptied: the mixer's strips have no track left.
        QTest::newRow("cue board an array")
            << QStringLiteral("tableaucue")
            << QStringLiteral("Unable to restore the cue board") + crlf
                   + QStringLiteral("track 0 does not exist\ntrack 1 does not exist\ntrack 2 does not exist\n"
                                    "track 3 does not exist\n");
        // The other sections are still restored when one is absent, so each such row yields only
        // the lines of its own damage.
        QTest::newRow("no mixer") << QStringLiteral("mixer") << QStringLiteral("Unable to restore the mixer") + crlf;
        QTest::newRow("no geometry, no layout")
            << QStringLiteral("geometry")
            << QStringLiteral("Unable to restore window geometry") + crlf + QStringLiteral("Unable to restore window state")
                   + crlf;
        // The member is there and is a string, but what it holds is not a geometry. That gives a
        // different line from an absent member, and the untouched layout gives none.
        QTest::newRow("geometry not a geometry")
            << QStringLiteral("geo_data") << QStringLiteral("Unable to restore window geometry from Base64") + crlf;
    }

    void errorLines()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        // Built again for each row, because the cue table row leaves the window without tracks and
        // scenes.
        buildShow();
        QJsonObject root = built();
        if (change == QLatin1String("empty"))
            root = QJsonObject();
        else if (change == QLatin1String("tableaucue"))
            root.insert(change, QJsonArray());
        else if (change == QLatin1String("mixer"))
            root.remove(change);
        else if (change == QLatin1String("geometry")) {
            root.remove(QStringLiteral("geo_data"));
            root.remove(QStringLiteral("layout_data"));
        } else if (change == QLatin1String("geo_data"))
            root.insert(change, QStringLiteral("bm90IGEgZ2VvbWV0cnk="));
        // The whole text is compared, line ends included: the window's own lines end in "\r\n",
        // the mixer's track lines in "\n". An extra line from another section would fail the row.
        QCOMPARE(m_window->restoreProject(root), expected);
        // The file's cue table, else an empty one: never the one open before
        // (an empty file changes nothing).
        const bool emptied = change == QLatin1String("tableaucue");
        QCOMPARE(table()->columnCount(), emptied ? 0 : 4);
        QCOMPARE(table()->rowCount(), emptied ? 0 : 3);
    }

    void errorLinesInFrench()
    {
        m_window->setLanguageFrench();
        const QString empty = m_window->restoreProject(QJsonObject());
        QJsonObject root = built();
        root.remove(QStringLiteral("mixer"));
        const QString noMixer = m_window->restoreProject(root);
        root = built();
        // Moving the section to a misspelt key damages two things at once: a key nobody knows and
        // a known key that is absent. The expected text has a line for both.
        root.insert(QStringLiteral("shortcutx"), root.take(QStringLiteral("shortcuts")));
        const QString oneByte = m_window->restoreProject(root);
        // English is set back before the first comparison. A failed QCOMPARE leaves the slot at
        // once, and the window would otherwise stay French for the tests after it.
        m_window->setLanguageEnglish();
        QCOMPARE(empty, QStringLiteral("Le fichier ne contient aucune information"));
        QCOMPARE(noMixer, QStringLiteral("Impossible de restaurer le mixer\r\n"));
        QCOMPARE(oneByte, QStringLiteral("shortcutx : cl\u00e9 inconnue, non lue\r\nshortcuts : absent\r\n"));
    }

    void saveLoadRoundTrip()
    {
        // The undo entry's text is part of the window's action states.
        sharedUndoStack()->clear();
        m_fileAnswer = path(QStringLiteral("show.orv"));
        m_fileDialogs = 0;
        // Without a project path save() has to ask for a file, which the count of 1 below
        // confirms.
        Utility::setProjectPath(QString());
        m_window->save();
        QCOMPARE(m_fileDialogs, 1);
        QCOMPARE(Utility::projectPath(), m_fileAnswer);
        // As saved: the clips' media now stored against the show's folder.
        const QJsonObject before = built();

        // Empties the window first, so that what is compared afterwards can only have come from
        // the file.
        m_window->newProject();
        QVERIFY(Utility::projectPath().isEmpty());
        m_fileDialogs = 0;
        m_window->load();
        QCOMPARE(m_fileDialogs, 1);
        QCOMPARE(Utility::projectPath(), m_fileAnswer);
        QCOMPARE(sharedUndoStack()->count(), 0);
        const QJsonObject after = withoutGeometry(built());
        const QJsonObject expected = withoutGeometry(before);
        // Compared key by key, so that a failure names the section that differs. The comparison of
        // the key lists after the loop catches sections that only the loaded show has.
        for (const QString &key : expected.keys())
            QVERIFY2(after.value(key) == expected.value(key), qPrintable(key));
        QCOMPARE(after.keys(), expected.keys());

        // Saving after a load asks nothing.
        m_fileDialogs = 0;
        m_window->save();
        QCOMPARE(m_fileDialogs, 0);
    }

    // A show saved for the first time, or saved as into another folder,
    // keeps its clips on their files; reopened unchanged, it has nothing to
    // save.
    void savedShowsKeepTheirMedia()
    {
        buildShow();
        Utility::setProjectPath(QString());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("other")));
        const QString media = path(QStringLiteral("cue.wav"));
        const QString marker = Clip::projectFolderMarker() + QStringLiteral("/cue.wav");
        // The path the file holds for the first clip on cue.wav.
        auto stored = [](const QString &file) {
            // Reads the raw text of the file rather than the window, because the stored form of
            // the path is the point here. A file that cannot be read and a text without a match
            // both give an empty string.
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                return QString();
            static const QRegularExpression filepath(QStringLiteral("\"filepath\": \"([^\"]*cue\\.wav)\""));
            return filepath.match(QString::fromUtf8(in.readAll())).captured(1);
        };
        auto reopen = [this, &media](const QString &file) {
            // Starting from a new show makes sure that the clip checked below was brought by the
            // load and was not still in the table.
            m_window->newProject();
            m_fileAnswer = file;
            m_dialogs.asked.clear();
            m_window->load();
            QVERIFY(m_dialogs.asked.isEmpty());
            QCOMPARE(Utility::projectPath(), file);
            QVERIFY(table()->clipAt(0, 0));
            // Whichever form the file stores, the marker or the full path, the clip has to resolve
            // to the same media file.
            QCOMPARE(table()->clipAt(0, 0)->absoluteFilepath(), media);
            QVERIFY(!m_window->hasUnsavedChanges());
        };

        // First save, beside the media: stored against the show's folder.
        const QString first = path(QStringLiteral("first.orv"));
        m_fileAnswer = first;
        m_window->save();
        // The media lies in the show's own folder, so the path is stored as the marker plus
        // "/cue.wav" and stays valid when the folder is moved as a whole.
        QCOMPARE(stored(first), marker);
        QVERIFY(!m_window->hasUnsavedChanges());
        reopen(first);

        // Saved as into another folder: the file names the media itself.
        const QString moved = path(QStringLiteral("other/moved.orv"));
        m_window->saveAs(moved);
        // From the folder "other" the media is no longer inside the show's folder. A marker path
        // would now lead to other/cue.wav, which does not exist, so the full path is written.
        QCOMPARE(stored(moved), media);
        QCOMPARE(table()->clipAt(0, 0)->absoluteFilepath(), media);
        reopen(moved);

        // And back beside the media.
        const QString back = path(QStringLiteral("back.orv"));
        m_window->saveAs(back);
        QCOMPARE(stored(back), marker);
        reopen(back);

        // A save that fails leaves the show on its file and its clips as
        // they were.
        m_window->saveAs(path(QStringLiteral("no/such/folder/show.orv")));
        QCOMPARE(Utility::projectPath(), back);
        // A failed save must not leave clip paths worked out for the folder it could not write to.
        QCOMPARE(table()->clipAt(0, 0)->filepath(), marker);
        m_dialogs.asked.clear();
    }

    // File > New and File > Open replace the open show: a changed show is
    // asked for first, as at close, and a new show keeps nothing of it,
    // with or without a template.
    void newAndOpenAskForAChangedShow()
    {
        // With a template in place, the new show below would hold the template's table and could
        // not equal m_newTable.
        QFile::remove(path(QStringLiteral("templates/template.orv")));
        buildShow();
        const QString saved = path(QStringLiteral("asked.orv"));
        m_window->saveAs(saved);
        QVERIFY(!m_window->hasUnsavedChanges());
        table()->addSceneCmd(-1, -1, QJsonObject());
        QVERIFY(m_window->hasUnsavedChanges());
        // Counted with the scene just added. The same number after reopening the file proves
        // further down that answering "Save" really wrote the change.
        const int rows = table()->rowCount();
        QAction *newShow = m_window->form()->actionNew;
        QAction *open = m_window->form()->actionLoad;

        // Cancelled: nothing asked further, nothing replaced.
        for (QAction *action : {newShow, open}) {
            // The menu actions themselves are triggered, so the question is tested where the
            // operator meets it.
            m_dialogs.asked.clear();
            m_dialogs.answer = QMessageBox::Cancel;
            m_fileDialogs = 0;
            action->trigger();
            QCOMPARE(m_dialogs.asked.size(), 1);
            QCOMPARE(m_dialogs.asked.first().text, QStringLiteral("Close without save?"));
            QCOMPARE(m_fileDialogs, 0);
            QCOMPARE(table()->rowCount(), rows);
            QCOMPARE(Utility::projectPath(), saved);
        }

        // Saved, then replaced by a new show that holds nothing of it.
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Save;
        newShow->trigger();
        // The answer is kept by the shared dialog object, so Discard is set back for the boxes of
        // later tests.
        m_dialogs.answer = QMessageBox::Discard;
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(Utility::projectPath().isEmpty());
        QCOMPARE(built().value(QStringLiteral("tableaucue")), m_newTable);
        QVERIFY(!m_window->hasUnsavedChanges());

        // Unchanged: opened without a question; the saved scene is there.
        m_dialogs.asked.clear();
        m_fileAnswer = saved;
        open->trigger();
        QVERIFY(m_dialogs.asked.isEmpty());
        QCOMPARE(table()->rowCount(), rows);
    }

    // The strips of the show being replaced do not count against the track
    // limit of the one being opened.
    void largeShowOverLargeShowKeepsEveryColumn()
    {
        table()->deleteAllTrack();
        for (int i = 0; i < 40; ++i)
            QVERIFY(table()->addTrack(Utility::Audio, -1, -1, QJsonObject()));
        // Objects given to deleteLater() are destroyed only when their event is handled, and no
        // event loop runs here. This handles those events now, so that no deleted track is still
        // alive when the show is saved and loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fileAnswer = path(QStringLiteral("forty.orv"));
        m_window->saveAs(m_fileAnswer);
        m_dialogs.asked.clear();
        // The file is loaded over the 40 tracks already open. If the old strips still counted, the
        // mixer would have to hold 80 for a moment.
        m_window->load();
        QCOMPARE(table()->columnCount(), 40);
        // The table's columns and the mixer's strips are counted separately, since a track refused
        // by one of them would leave the two out of step.
        QCOMPARE(Mixer::trackCount(), 40);
        QVERIFY(m_dialogs.asked.isEmpty());
        // Leaves the usual small show to the tests that follow.
        buildShow();
    }

    // The extra dock windows travel with the show; a broken layout falls back
    // to the first one.
    void workspacesTravelWithTheShow()
    {
        DockWorkspaceManager *manager = m_window->dockWorkspaceManager();
        Ui_MainWindow *ui = m_window->form();
        DockWorkspaceWindow *first = manager->createWorkspace();
        DockWorkspaceWindow *second = manager->createWorkspace();
        // Each workspace gets a dock of its own, so that after the restore the dock shows which
        // window came back as which.
        manager->moveDockToWorkspace(ui->mixerDockWidget, first, Qt::LeftDockWidgetArea);
        manager->moveDockToWorkspace(ui->masterDockWidget, second, Qt::LeftDockWidgetArea);
        manager->setWorkspaceTitle(second, QStringLiteral("Booth"));
        // Taken while both workspaces are open. They are closed afterwards, so only the restore
        // can bring them back.
        const QJsonObject root = built();
        manager->closeAllWorkspaces();
        QVERIFY(manager->workspaceWindows().isEmpty());

        QCOMPARE(m_window->restoreProject(root), QString());
        QCOMPARE(manager->workspaceWindows().size(), 2);
        // The first workspace keeps the title it was given on creation, the second the one set by
        // hand. Both kinds have to survive.
        QCOMPARE(manager->workspaceOf(ui->mixerDockWidget)->windowTitle(), QStringLiteral("Workspace 1"));
        QCOMPARE(manager->workspaceOf(ui->masterDockWidget)->windowTitle(), QStringLiteral("Booth"));

        QJsonObject broken = root;
        QJsonObject layout = broken.value(QStringLiteral("workspace_layout")).toObject();
        // Well-formed Base64 whose content is not a window state, so the text decodes and it is
        // the restoring of the state that fails.
        layout.insert(QStringLiteral("mainState"), QString::fromLatin1(QByteArray("garbage").toBase64()));
        broken.insert(QStringLiteral("workspace_layout"), layout);
        QCOMPARE(m_window->restoreProject(broken), QStringLiteral("Unable to restore multi-window state\r\n"));
        QVERIFY(manager->workspaceWindows().isEmpty());
        // After the fallback the dock sits in the main window again and is not lost with the
        // closed workspace.
        QCOMPARE(manager->containerOf(ui->mixerDockWidget), static_cast<QMainWindow *>(m_window.get()));

        // A show without a layout still closes the open workspaces.
        manager->moveDockToWorkspace(ui->mixerDockWidget, manager->createWorkspace(), Qt::LeftDockWidgetArea);
        QJsonObject bare = root;
        bare.remove(QStringLiteral("workspace_layout"));
        // The returned text is not looked at, as this part is only about the workspaces being
        // closed.
        m_window->restoreProject(bare);
        QVERIFY(manager->workspaceWindows().isEmpty());
        QCOMPARE(manager->containerOf(ui->mixerDockWidget), static_cast<QMainWindow *>(m_window.get()));
    }

    // The window's keys travel with the show in portable text.
    void shortcutsTravelWithTheShow()
    {
        Ui_MainWindow *ui = m_window->form();
        QJsonObject root = built();
        // Read from the saved section, so it also fixes the stored form: the action's object name
        // as key, the key sequence as text.
        const QJsonObject keys = root.value(QStringLiteral("shortcuts")).toObject();
        QCOMPARE(keys.value(QStringLiteral("actionSave")).toString(), QStringLiteral("Ctrl+S"));

        QJsonObject changed = keys;
        changed.insert(QStringLiteral("actionSave"), QStringLiteral("F9"));
        root.insert(QStringLiteral("shortcuts"), changed);
        m_window->restoreProject(root);
        QCOMPARE(ui->actionSave->shortcut(), QKeySequence(Qt::Key_F9));

        // Without the section, or with another kind of value: the program's
        // own keys, not the show's before, and a line says so.
        root.insert(QStringLiteral("shortcuts"), QJsonArray{QStringLiteral("F9")});
        QVERIFY(m_window->restoreProject(root).contains(QStringLiteral("shortcuts: not an object, not read\r\n")));
        QCOMPARE(ui->actionSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        // F9 is loaded once more before the section is removed. Otherwise Ctrl+S would still be
        // set from the step before, and the last check would pass without any reset.
        root.insert(QStringLiteral("shortcuts"), changed);
        m_window->restoreProject(root);
        QCOMPARE(ui->actionSave->shortcut(), QKeySequence(Qt::Key_F9));
        root.remove(QStringLiteral("shortcuts"));
        QVERIFY(m_window->restoreProject(root).contains(QStringLiteral("shortcuts: missing\r\n")));
        QCOMPARE(ui->actionSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }

    void midiMappingsTravelWithTheShow()
    {
        MidiManager *manager = MidiManager::instance();
        MidiMapping fader;
        fader.sourceInterfaceId = QStringLiteral("17:0");
        fader.number = 7;
        fader.targetParameterId = QStringLiteral("Orvalis/track/1/volume");
        manager->setMappings({fader});

        QJsonObject root = built();
        QJsonObject section = root.value(QStringLiteral("midiDockWidget")).toObject();
        // The current build writes the page under "MidiAffectations" only; the old key is accepted
        // on reading.
        QVERIFY(!section.contains(QStringLiteral("midiCmd")));
        const QJsonObject page = section.value(QStringLiteral("MidiAffectations")).toObject();
        const QJsonArray mappings =
            page.value(QStringLiteral("MidiMappings")).toObject().value(QStringLiteral("mappings")).toArray();
        QCOMPARE(mappings, QJsonArray{MidiMapping::toJson(fader)});

        // A show saved before the page was renamed holds it under "midiCmd".
        section.remove(QStringLiteral("MidiAffectations"));
        section.insert(QStringLiteral("midiCmd"), page);
        root.insert(QStringLiteral("midiDockWidget"), section);
        // The manager is a single instance outside the window, so it is emptied here; the mapping
        // found after the restore must then come from the file.
        manager->setMappings({});
        QCOMPARE(m_window->restoreProject(root), QString());
        QCOMPARE(manager->mappings(), QList<MidiMapping>{fader});
        section = built().value(QStringLiteral("midiDockWidget")).toObject();
        QVERIFY(!section.contains(QStringLiteral("midiCmd")));
        QCOMPARE(section.value(QStringLiteral("MidiAffectations")).toObject(), page);
        // Leaves no mapping behind in the shared manager for later tests.
        manager->setMappings({});
    }

    void damagedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // what the box says, when checked
        QTest::newRow("truncated") << QByteArray("{\"tableaucue\": {\"tableCue\": {") << QString();
        // The length 12 is given because the text holds a zero byte after its first 8 bytes, where
        // the array would otherwise end.
        QTest::newRow("random bytes") << QByteArray("\x89PNG\r\n\x1a\n\x00\x01\xfe\xff", 12) << QString();
        QTest::newRow("array") << QByteArray("[1, 2, 3]") << QString();
        // A small file of 6000 bytes, refused for its depth alone. The large files below are the
        // ones read in pieces.
        QTest::newRow("too deep") << QByteArray(3000, '[') + QByteArray(3000, ']') << QString();
        QTest::newRow("missing file") << QByteArray() << QString();
        // Files of 4.9 MB, read in pieces: refused as the parser refuses them.
        for (const int depth : {JsonReader::NestingLimit + 1, 30000}) {
            // The size is shared out over the levels, so the file stays near 4.9 MB at either
            // depth: at 30000 levels each gets 4,900,000 / 30,000 = 163.
            const QByteArray deep = NestedJson::text(depth, NestedJson::Shape::Objects, 4'900'000 / depth);
            QJsonParseError error;
            // The expected text comes from Qt's own parser reading the same bytes, so the
            // piecewise reader is held to the same error and the same offset without either being
            // written down here.
            QJsonDocument::fromJson(deep, &error);
            QTest::addRow("4.9 MB nested %d deep", depth)
                << deep << QStringLiteral("%1 (offset %2)").arg(error.errorString()).arg(error.offset);
        }
    }

    void damagedFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // The rows with a reason are meant for the reader that works in pieces. If the threshold
        // were raised above their size they would no longer reach it, and this check says so.
        QVERIFY(reason.isEmpty() || bytes.size() > JsonReader::splitThreshold());
        const QString good = path(QStringLiteral("show.orv"));
        Utility::setProjectPath(good);
        const QString bad = path(QStringLiteral("bad.orv"));
        // Removes the file of the row before. For the row "missing file" nothing is written in its
        // place.
        QFile::remove(bad);
        if (QByteArray(QTest::currentDataTag()) != "missing file")
            writeFile(bad, bytes);
        // Adding a scene and undoing it leaves the table as it was but gives the undo stack a
        // history, which a refused load must not clear.
        table()->addSceneCmd(-1, -1, QJsonObject());
        sharedUndoStack()->undo();
        const int undo = sharedUndoStack()->count();
        const QJsonObject before = withoutGeometry(built());
        m_dialogs.asked.clear();
        m_fileAnswer = bad;
        m_window->load();
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(m_dialogs.asked.first().text.contains(QDir::toNativeSeparators(bad)));
        // Rows without a reason pass here, because each text ends with the empty string. For them
        // only the path in the box is checked.
        QVERIFY2(m_dialogs.asked.first().text.endsWith(reason), qPrintable(m_dialogs.asked.first().text));
        QCOMPARE(Utility::projectPath(), good);
        QCOMPARE(sharedUndoStack()->count(), undo);
        QCOMPARE(withoutGeometry(built()), before);
    }

    // Stands among the slots, but Qt Test runs only slots that return nothing and take no
    // argument, so it is not taken for a test. The same holds for withClipType().
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // A show beside the deepest text the parser reads, big enough to be
    // read in pieces: it loads, compares with its file and saves again.
    void deepestReadableShowLoads()
    {
        buildShow();
        const QString file = path(QStringLiteral("deep.orv"));
        m_window->saveAs(file);
        QJsonObject root = QJsonDocument::fromJson(readFile(file)).object();
        QVERIFY(root.contains(QStringLiteral("tableaucue")));
        // The object is inserted one level below the root, so its own depth is one less than the
        // limit and the whole file just reaches it.
        const int depth = JsonReader::NestingLimit - 1;
        const QJsonDocument deep
            = QJsonDocument::fromJson(NestedJson::text(depth, NestedJson::Shape::Objects, 4'900'000 / depth));
        QVERIFY(deep.isObject());
        root.insert(QStringLiteral("deep"), deep.object());
        // Written out again as a whole show. The size is checked on this text, as it is the one
        // the window reads.
        const QByteArray bytes = QJsonDocument(root).toJson();
        QVERIFY(bytes.size() > JsonReader::splitThreshold());
        writeFile(file, bytes);

        m_fileAnswer = file;
        m_window->load();
        QCOMPARE(Utility::projectPath(), file);
        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(table()->columnCount(), 4);
        QVERIFY(m_window->hasUnsavedChanges()); // the deep member is no part of the show
        const QString again = path(QStringLiteral("deep-again.orv"));
        // Saving writes only what the window knows, without the extra member, so file and window
        // agree again and the show counts as saved.
        m_window->saveAs(again);
        QCOMPARE(Utility::projectPath(), again);
        QVERIFY(!m_window->hasUnsavedChanges());
    }

    // Every clip entry of the saved cue table gets the given type.
    static QJsonObject withClipType(QJsonObject root, int type)
    {
        QJsonObject section = root.value(QStringLiteral("tableaucue")).toObject();
        QJsonObject table = section.value(QStringLiteral("tableCue")).toObject();
        // The saved table lists its clips twice, by row and by column. Both lists are changed so
        // that they do not contradict each other.
        for (const char *lines : {"tableRow", "tableColumn"}) {
            QJsonArray array = table.value(QLatin1String(lines)).toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                QJsonObject line = array.at(i).toObject();
                QJsonArray clips = line.value(QStringLiteral("clips")).toArray();
                for (qsizetype j = 0; j < clips.size(); ++j) {
                    QJsonObject clip = clips.at(j).toObject();
                    // Entries without a type are left as they are, so no cell that held no clip
                    // type gets one.
                    if (clip.contains(QStringLiteral("type")))
                        clip.insert(QStringLiteral("type"), type);
                    clips.replace(j, clip);
                }
                // The JSON classes hand out copies, so each changed level is put back into the one
                // above it: clip, list, line, table, section, root.
                line.insert(QStringLiteral("clips"), clips);
                array.replace(i, line);
            }
            table.insert(QLatin1String(lines), array);
        }
        section.insert(QStringLiteral("tableCue"), table);
        root.insert(QStringLiteral("tableaucue"), section);
        return root;
    }

    // Files that parse but are not a whole show: refused when nothing of a
    // show is in them, else opened with one box of the loader's texts; the
    // first save over such a file asks, and "No" leaves it as it was.
    void showsWithErrors_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("listed"); // a line the box lists
        // The two last columns give three outcomes: refused and nothing changes, opened without a
        // box, or opened with a box that lists the given line.
        QTest::newRow("valid show") << QStringLiteral("none") << false << QString();
        QTest::newRow("one byte of a key") << QStringLiteral("key") << false
                                           << QStringLiteral("Unable to restore the cue board");
        QTest::newRow("empty object") << QStringLiteral("empty") << true << QString();
        QTest::newRow("no section of a show") << QStringLiteral("hello") << true << QString();
        QTest::newRow("sections of the wrong type")
            << QStringLiteral("types") << false << QStringLiteral("Unable to restore the mixer");
        QTest::newRow("clip type 999") << QStringLiteral("clip") << false << QStringLiteral("Unknown clip type 999");
    }

    void showsWithErrors()
    {
        QFETCH(QString, change);
        QFETCH(bool, refused);
        QFETCH(QString, listed);
        buildShow();
        const QString file = path(QStringLiteral("damaged.orv"));
        m_window->saveAs(file);
        QByteArray bytes = readFile(file);
        QVERIFY(!bytes.isEmpty());
        if (change == QLatin1String("key")) {
            // Exactly one occurrence is required first, since the replacement changes all it
            // finds. The key then differs by its last letter, as after one damaged byte.
            QCOMPARE(bytes.count("\"tableCue\": {"), 1);
            bytes.replace("\"tableCue\": {", "\"tableCuf\": {");
        } else if (change == QLatin1String("empty")) {
            bytes = "{}";
        } else if (change == QLatin1String("hello")) {
            bytes = R"({"hello": "world"})";
        } else if (change == QLatin1String("types")) {
            // The known section names are there with values of the wrong kind. That is enough for
            // the file to count as a show, unlike the two refused rows.
            bytes = R"({"tableaucue": [], "mixer": 5, "geo_data": 1, "light": "on"})";
        } else if (change == QLatin1String("clip")) {
            bytes = QJsonDocument(withClipType(QJsonDocument::fromJson(bytes).object(), 999)).toJson();
        }
        writeFile(file, bytes);

        // Another show is open, with its own file.
        const QString other = path(QStringLiteral("other.orv"));
        // Makes other.orv the open show, so the project path tells afterwards whether the load was
        // refused (still other.orv) or took place (damaged.orv).
        m_window->saveAs(other);
        m_dialogs.asked.clear();
        m_fileAnswer = file;
        m_window->load();
        if (refused) {
            QCOMPARE(m_dialogs.asked.size(), 1);
            QVERIFY(m_dialogs.asked.first().text.contains(QDir::toNativeSeparators(file)));
            QCOMPARE(Utility::projectPath(), other);
            QCOMPARE(table()->columnCount(), 4);
            QCOMPARE(table()->rowCount(), 3);
            return;
        }
        QCOMPARE(Utility::projectPath(), file);
        // "[*]" is the place where Qt shows the mark for unsaved changes. windowTitle() returns it
        // as written, so it is part of the compared text.
        QVERIFY2(m_window->windowTitle().startsWith(QStringLiteral("damaged.orv[*]")),
                 qPrintable(m_window->windowTitle()));
        // A show opened with errors does not count as edited. The question before overwriting its
        // file comes from the errors, not from the modified mark.
        QVERIFY(!m_window->isWindowModified());
        if (change == QLatin1String("key")) {
            // The file's cues could not be read: the table is empty, it does
            // not keep the cues of the show open before.
            QCOMPARE(table()->rowCount(), 0);
            QCOMPARE(table()->columnCount(), 0);
        }
        // Set to 0 once for all the saves below, so the later counts are totals: "No" must add
        // none and "Save As..." one.
        m_fileDialogs = 0;
        if (listed.isEmpty()) {
            QVERIFY(m_dialogs.asked.isEmpty());
            // Unsaved edits mark the title until the next save.
            table()->addSceneCmd(-1, -1, QJsonObject());
            QVERIFY(m_window->isWindowModified());
            m_window->save();
            QVERIFY(!m_window->isWindowModified());
            QVERIFY(m_dialogs.asked.isEmpty());
            QCOMPARE(m_fileDialogs, 0);
            return;
        }
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY2(m_dialogs.asked.first().informativeText.contains(listed),
                 qPrintable(m_dialogs.asked.first().informativeText));

        // "No" writes nothing; "Save As..." writes elsewhere, and the
        // question goes with it.
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::No;
        m_window->save();
        QCOMPARE(m_dialogs.asked.size(), 1);
        // Compared with the damaged bytes, so neither a rewrite nor a tidied copy of the file goes
        // unnoticed.
        QCOMPARE(readFile(file), bytes);
        const QString copy = path(QStringLiteral("mended.orv"));
        // Removes the copy left by an earlier row, so that its existence below proves this row's
        // save.
        QFile::remove(copy);
        m_fileAnswer = copy;
        m_dialogs.answer = QMessageBox::Save;
        m_window->save();
        m_dialogs.answer = QMessageBox::Discard;
        QCOMPARE(m_fileDialogs, 1);
        QCOMPARE(readFile(file), bytes);
        QVERIFY(QFile::exists(copy));
        QCOMPARE(Utility::projectPath(), copy);
        m_dialogs.asked.clear();
        // The project path is now the mended copy, which was written whole, so a further save
        // neither asks nor opens the file dialog.
        m_window->save();
        QVERIFY(m_dialogs.asked.isEmpty());
        QCOMPARE(m_fileDialogs, 1);
    }

    // A long list of loader texts is cut to its first lines.
    void cappedLines()
    {
        QStringList lines;
        for (int i = 1; i <= 25; ++i)
            lines << QStringLiteral("line %1").arg(i);
        const QStringList shown = MainWindow::cappedLines(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                                      .split(QLatin1Char('\n'));
        // 25 lines give the first 20 and one closing line, 21 in all, and 25 - 20 = 5 are named as
        // left out. The line end after the last line does not count as a line.
        QCOMPARE(shown.size(), 21);
        QCOMPARE(shown.at(19), QStringLiteral("line 20"));
        QCOMPARE(shown.last(), QStringLiteral("\u2026 and 5 more"));
        // Blank lines are dropped and both kinds of line end become "\n".
        QCOMPARE(MainWindow::cappedLines(QStringLiteral("a\r\n\r\nb\n")), QStringLiteral("a\nb"));
    }

    void cancelledCommandsChangeNothing()
    {
        const QString good = path(QStringLiteral("show.orv"));
        Utility::setProjectPath(good);
        const int columns = table()->columnCount();
        // An empty answer stands for a cancelled dialog. load() comes first with a path set, then
        // save() without one, since save() asks only when there is no path.
        m_fileAnswer.clear();
        m_dialogs.asked.clear();
        m_window->load();
        QCOMPARE(Utility::projectPath(), good);
        QCOMPARE(table()->columnCount(), columns);
        Utility::setProjectPath(QString());
        m_window->save();
        QVERIFY(Utility::projectPath().isEmpty());
        QVERIFY(m_dialogs.asked.isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("untitled.orv"))));
    }

    void saveFailureKeepsThePath()
    {
        const QString unwritable = path(QStringLiteral("no/such/folder/show.orv"));
        // The path is set directly, so save() writes there without a dialog and fails because the
        // folder does not exist. The path is kept, so that the show does not turn into an unnamed
        // one.
        Utility::setProjectPath(unwritable);
        m_dialogs.asked.clear();
        m_window->save();
        QCOMPARE(Utility::projectPath(), unwritable);
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(m_dialogs.asked.first().text.contains(QDir::toNativeSeparators(unwritable)));
    }

    // A new show made from a template is unchanged until the operator
    // changes something of the show; what only places panels, or a change
    // undone, is none.
    void templateShowCountsItsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("unsaved");
        // The rows that expect false guard against counting too much, the others against
        // overlooking an edit. A new kind of edit that belongs to the show needs a row of its own.
        QTest::newRow("nothing") << QStringLiteral("nothing") << false;
        QTest::newRow("panel resized") << QStringLiteral("panel resized") << false;
        QTest::newRow("scene added then undone") << QStringLiteral("scene undone") << false;
        QTest::newRow("scene added") << QStringLiteral("scene added") << true;
        QTest::newRow("clip added") << QStringLiteral("clip added") << true;
        QTest::newRow("clip renamed") << QStringLiteral("clip renamed") << true;
        QTest::newRow("clip gain") << QStringLiteral("clip gain") << true;
        QTest::newRow("light cue level") << QStringLiteral("light cue level") << true;
        QTest::newRow("track renamed") << QStringLiteral("track renamed") << true;
        QTest::newRow("track volume") << QStringLiteral("track volume") << true;
        QTest::newRow("fixture patched") << QStringLiteral("fixture patched") << true;
        QTest::newRow("shortcut") << QStringLiteral("shortcut") << true;
    }

    void templateShowCountsItsChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, unsaved);
        // The template holds clips on media beside the show it was saved
        // from, a light cue, and a fixture.
        buildShow();
        // The project path is the folder where cue.wav lies, while the new show made from the
        // template has none. The clips must not count as changed on account of that.
        Utility::setProjectPath(path(QStringLiteral("show.orv")));
        auto *light = Orvalis::Light::LightController::instance();
        // addFixture() returns the new fixture's id, and an empty one means it was refused.
        QVERIFY(!light->patch()->addFixture(parDefinition(), 0, 1, 1, QStringLiteral("Par")).isEmpty());
        m_window->saveTemplate(QString());
        m_window->newProject();
        QVERIFY(Utility::projectPath().isEmpty());
        QCOMPARE(table()->columnCount(), 4);
        QVERIFY(table()->clipAt(0, 0));
        QCOMPARE(light->patch()->fixtures().size(), 1);
        // The baseline of every row: whatever is unsaved after the edit below was not so before
        // it.
        QVERIFY(!m_window->hasUnsavedChanges());

        if (change == QLatin1String("panel resized")) {
            m_window->resizeDocks({m_window->form()->masterDockWidget}, {300}, Qt::Horizontal);
        } else if (change == QLatin1String("scene undone")) {
            table()->addSceneCmd(-1, -1, QJsonObject());
            sharedUndoStack()->undo();
        } else if (change == QLatin1String("scene added")) {
            table()->addSceneCmd(-1, -1, QJsonObject());
        } else if (change == QLatin1String("clip added")) {
            table()->createClipAction(1, 0, Utility::Audio, QJsonObject());
        } else if (change == QLatin1String("clip renamed")) {
            table()->clipAt(0, 0)->setName(QStringLiteral("Renamed"));
        } else if (change == QLatin1String("clip gain")) {
            table()->clipAt(0, 0)->setGain(0.5);
        } else if (change == QLatin1String("light cue level")) {
            auto *cue = qobject_cast<ClipLight *>(table()->clipAt(1, 1).data());
            QVERIFY(cue);
            // Differs from the 0.5 that buildShow() stored in the template; the same value again
            // would be no change.
            cue->setCueEntryValue(QStringLiteral("dim::Dimmer"), 0.8);
        } else if (change == QLatin1String("track renamed")) {
            Mixer::trackAt(0)->setName(QStringLiteral("Renamed"));
        } else if (change == QLatin1String("track volume")) {
            Mixer::trackAt(0)->setVolume(0.3);
        } else if (change == QLatin1String("fixture patched")) {
            QVERIFY(!light->patch()->addFixture(parDefinition(), 0, 20, 1, QStringLiteral("Par 2")).isEmpty());
        } else if (change == QLatin1String("shortcut")) {
            // load() takes an object that holds the "shortcuts" section, in the same nesting as in
            // a saved show.
            m_window->form()->shortcuts->load(
                {{QStringLiteral("shortcuts"), QJsonObject{{QStringLiteral("actionSave"), QStringLiteral("F9")}}}});
        }
        QCOMPARE(m_window->hasUnsavedChanges(), unsaved);

        // Without the template the next new show is bare. That is checked by the empty patch, and
        // it leaves the next row, which expects exactly one fixture, a clean start.
        QFile::remove(path(QStringLiteral("templates/template.orv")));
        m_window->newProject();
        QVERIFY(light->patch()->fixtures().isEmpty());
    }

    // A template that does not restore whole (a member no show has) makes
    // a new show that is unchanged as it was made, and changed after an edit.
    void templateReadWithErrorsCountsItsChanges()
    {
        buildShow();
        QJsonObject root = built();
        root.insert(QStringLiteral("deep"), QJsonObject{{QStringLiteral("member"), 1}});
        // Written by hand instead of through saveTemplate(), which would save the window's own
        // state without the extra member.
        writeFile(path(QStringLiteral("templates/template.orv")), QJsonDocument(root).toJson());
        m_window->newProject();
        QCOMPARE(table()->columnCount(), 4);
        // The comparison has to start from the show as it was made, not from the template's text,
        // which still holds the extra member and would differ at once.
        QVERIFY(!m_window->hasUnsavedChanges());
        table()->addSceneCmd(-1, -1, QJsonObject());
        QVERIFY(m_window->hasUnsavedChanges());
        QFile::remove(path(QStringLiteral("templates/template.orv")));
    }

    void templates()
    {
        const QString previous = path(QStringLiteral("show.orv"));
        Utility::setProjectPath(previous);
        m_window->saveTemplate(QString());
        const QString written = path(QStringLiteral("templates/template.orv"));
        QVERIFY(QFile::exists(written));
        // The status bar says where it went.
        QVERIFY2(m_window->statusBar()->currentMessage().contains(QDir::toNativeSeparators(written)),
                 qPrintable(m_window->statusBar()->currentMessage()));
        // Saving a template is not saving the show: the next save still goes to the show's own
        // file.
        QCOMPARE(Utility::projectPath(), previous);
        QCOMPARE(MainWindow::templateFilePath(QStringLiteral("template.orv"), false), QDir::cleanPath(written));

        // A new show: empty light model, no path, the template's tracks.
        auto *light = Orvalis::Light::LightController::instance();
        // Fixture, programmer value and palette are added after the template was saved. The
        // template knows nothing of them, so newProject() has to clear each of the three.
        const QString fixture = light->patch()->addFixture(parDefinition(), 0, 1, 1, QStringLiteral("Par"));
        QVERIFY(!fixture.isEmpty());
        light->programmer()->setProgrammerParameter(fixture, QStringLiteral("Dimmer"), 0.5);
        QVERIFY(!light->programmer()->entries().isEmpty());
        Orvalis::Light::LightPalette palette;
        palette.uuid = QStringLiteral("palette-1");
        palette.name = QStringLiteral("Warm");
        QVERIFY(light->paletteManager()->addPalette(palette));
        m_window->newProject();
        QVERIFY(Utility::projectPath().isEmpty());
        QVERIFY(light->patch()->fixtures().isEmpty());
        QVERIFY(light->paletteManager()->palettes().isEmpty());
        QVERIFY(light->programmer()->entries().isEmpty());
        QCOMPARE(table()->columnCount(), 4);
        QCOMPARE(sharedUndoStack()->count(), 0);

        // A damaged template leaves the show as it was.
        writeFile(written, "{ not json");
        // The added scene makes the table differ from a freshly made show, so the row count also
        // reveals a loadTemplate() that clears first and fails afterwards.
        table()->addSceneCmd(-1, -1, QJsonObject());
        const int rows = table()->rowCount();
        m_window->loadTemplate(QString());
        QCOMPARE(table()->rowCount(), rows);
    }

    void textExportAndImport()
    {
        const QString show = path(QStringLiteral("show.orv"));
        Utility::setProjectPath(show);
        const QJsonObject before = withoutGeometry(built());
        const int rows = table()->rowCount();
        m_fileAnswer = path(QStringLiteral("export.asc"));
        m_window->exportAscii();
        QVERIFY(QFile::exists(m_fileAnswer));

        // A change made after the export, which the import has to take back; without it the row
        // count would prove nothing.
        table()->addSceneCmd(-1, -1, QJsonObject());
        m_window->importAscii();
        QCOMPARE(table()->rowCount(), rows);
        // An import replaces the content but not the file the show belongs to. The undo stack is
        // cleared, since its entries refer to the replaced content.
        QCOMPARE(Utility::projectPath(), show);
        QCOMPARE(sharedUndoStack()->count(), 0);
        const QJsonObject after = withoutGeometry(built());
        // The "MainWindow" section may differ, as it holds the window's action states, which
        // follow the undo stack.
        for (const QString &key : before.keys())
            QVERIFY2(after.value(key) == before.value(key) || key == QLatin1String("MainWindow"), qPrintable(key));

        // Not an object: refused with a box naming the file, nothing changes.
        for (const QByteArray &bytes : {QByteArray(), QByteArray("[1, 2]")}) {
            writeFile(m_fileAnswer, bytes);
            table()->addSceneCmd(-1, -1, QJsonObject());
            const int scenes = table()->rowCount();
            // Made anew in each pass, so that exactly one warning is expected for each bad file.
            LogCapture log;
            m_dialogs.asked.clear();
            m_window->importAscii();
            QCOMPARE(table()->rowCount(), scenes);
            QCOMPARE(log.warnings().size(), 1);
            QVERIFY(log.warnings().first().startsWith(QStringLiteral("[MainWindow] importAscii invalid JSON")));
            QCOMPARE(m_dialogs.asked.size(), 1);
            QVERIFY(m_dialogs.asked.first().text.contains(QDir::toNativeSeparators(m_fileAnswer)));
        }
        // A file that cannot be read: the same.
        m_fileAnswer = path(QStringLiteral("no-such.asc"));
        const int scenes = table()->rowCount();
        m_dialogs.asked.clear();
        // Has to be set before the call. It also makes the test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("importAscii failed to open")));
        m_window->importAscii();
        QCOMPARE(table()->rowCount(), scenes);
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(m_dialogs.asked.first().text.contains(QDir::toNativeSeparators(m_fileAnswer)));
    }

    void defaultTemplatePlaces()
    {
        // An empty list brings back the built-in places. The folders set for the other tests are
        // put back at the end.
        MainWindow::setTemplateFolders({});
        const QStringList places = MainWindow::templateCandidates(QStringLiteral("t.orv"));
        QCOMPARE(places.size(), 5);
        // The user's own place is read first, and the only one written,
        // whatever program folders exist (a build tree's are its sources).
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(places.at(0).startsWith(user));
        // A template folder beside the program is made on purpose, to show that writing does not
        // prefer it even though it exists.
        QVERIFY(QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/ressources/template")));
        QCOMPARE(MainWindow::templateFilePath(QStringLiteral("t.orv"), true), places.at(0));
        // Asking for a place to write also makes its folder, so the caller can open the file
        // directly.
        QVERIFY(QFileInfo(places.at(0)).absoluteDir().exists());
        QVERIFY(QDir().rmdir(QCoreApplication::applicationDirPath() + QStringLiteral("/ressources/template")));
        // rmdir() removes only an empty folder. The result is not checked, because this one may
        // hold other things that must stay.
        QDir().rmdir(QCoreApplication::applicationDirPath() + QStringLiteral("/ressources"));
        // The working folder is not one of them.
        const QString previous = QDir::currentPath();
        // The working folder is moved to the temporary one, so that a place made from a relative
        // path would be found out by its beginning.
        QDir::setCurrent(m_dir.path());
        for (const QString &place : MainWindow::templateCandidates(QStringLiteral("t.orv")))
            QVERIFY2(!place.startsWith(m_dir.path()), qPrintable(place));
        QDir::setCurrent(previous);
        MainWindow::setTemplateFolders({path(QStringLiteral("missing")), path(QStringLiteral("templates"))});
    }
};

ORV_TEST_MAIN(TestMainWindowShowFile)
#include "tst_mainwindowshowfile.moc"
