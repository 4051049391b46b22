/*
 * Drives one real MainWindow through copy, paste, cut, rename and the track commands, and reads
 * the result from the cue table, the clipboard and the shared undo stack. initTestCase builds the
 * table once, with an audio clip at row 0, column 0, and the tests run in their written order on
 * that same window. That clip is the source for the copy, bare paste and cut tests, so a test that
 * takes it away has to bring it back. stopAndBareClipPastes leaves its two cues in row 2, which
 * the later tests do not select.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "automation/AutomationRegistry.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"

#include <QClipboard>
#include <QJsonDocument>
#include <QTemporaryDir>

// One cue through the clipboard, rename mode and the track commands, in the
// window as the program builds it; columns audio, light, audio, light.
class TestMainWindowEditing : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<MainWindow> m_window;

    TableauCue *table() const { return m_window->tableauCue(); }
    // Drops the old selection before moving the current cell, so that a command working on the
    // selection does not also see the previous test's cells.
    void select(int row, int column)
    {
        table()->clearSelection();
        table()->setCurrentCell(row, column);
    }
    int clipCount() { return int(table()->allClips().size()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("cue.wav"));
        const auto data = AudioTestFiles::makeShorts(4800, 2, [](int, int) { return 0.25; });
        QVERIFY(AudioTestFiles::writeShorts(m_file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // The new window's own tracks go first, so that the four added below sit at exactly
        // columns 0 to 3.
        table()->deleteAllTrack();
        for (const int type : {Utility::Audio, Utility::Light, Utility::Audio, Utility::Light})
            QVERIFY(table()->addTrack(type, -1, -1, QJsonObject()));
        // The tests address rows 0 to 2, so three rows are the least that will do.
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject audio;
        audio.insert(QStringLiteral("filepath"), m_file);
        table()->createClipAction(0, 0, Utility::Audio, audio);
        QVERIFY(table()->clipAt(0, 0));
        // Forgets the commands that built the table: a single undo() in a test then takes back
        // that test's own step and cannot eat into the fixture.
        sharedUndoStack()->clear();
    }

    void cleanupTestCase() { m_window.reset(); }

    void pasteFindsTheNearestColumnOfTheCuesKind()
    {
        select(0, 0);
        m_window->copy();
        const QJsonObject payload =
            QJsonDocument::fromJson(QApplication::clipboard()->text().toUtf8()).object();
        QCOMPARE(payload.value(QStringLiteral("row")).toInt(), 0);
        QCOMPARE(payload.value(QStringLiteral("columntype")).toInt(), int(Utility::Audio));
        QVERIFY(payload.value(QStringLiteral("clip")).isObject());

        // Onto the first light column: both audio columns are one step away,
        // the right-hand one wins.
        select(1, 1);
        m_window->paste();
        QVERIFY(table()->clipAt(1, 2));
        QVERIFY(!table()->clipAt(1, 1) && !table()->clipAt(1, 0));
        // A cue of its own.
        QVERIFY(table()->clipAt(1, 2)->id() != table()->clipAt(0, 0)->id());
        // Undo takes the paste back in one step.
        sharedUndoStack()->undo();
        QVERIFY(!table()->clipAt(1, 2));
    }

    void stopAndBareClipPastes()
    {
        // An object with nothing but a type is enough for a Stop cue, and it may sit in a light
        // column.
        QJsonObject stop;
        stop.insert(QStringLiteral("type"), int(Utility::Stop));
        QApplication::clipboard()->setText(QString::fromUtf8(QJsonDocument(stop).toJson()));
        select(2, 3);
        m_window->updateCue();
        QVERIFY(table()->clipAt(2, 3));
        QCOMPARE(table()->clipAt(2, 3)->type(), int(Utility::Stop));

        // A clip object copied by hand from a show file, without the wrapper.
        QJsonObject bare;
        table()->clipAt(0, 0)->save(bare);
        QApplication::clipboard()->setText(QString::fromUtf8(QJsonDocument(bare).toJson()));
        select(2, 0);
        m_window->paste();
        QVERIFY(table()->clipAt(2, 0));
        QCOMPARE(table()->clipAt(2, 0)->type(), int(Utility::Audio));
    }

    void pasteRefusesWhatIsNoCue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text") << QStringLiteral("hello");
        // Valid JSON with a clip inside, but the top level is an array and not an object.
        QTest::newRow("array") << QStringLiteral("[{\"clip\": {}}]");
        QTest::newRow("empty") << QString();
        QTest::newRow("truncated") << QStringLiteral("{\"clip\": {\"type\": 2");
    }

    void pasteRefusesWhatIsNoCue()
    {
        QFETCH(QString, text);
        QApplication::clipboard()->setText(text);
        select(1, 0);
        const int before = clipCount();
        // A refused paste must leave no command behind either, or the operator's next undo would
        // appear to do nothing.
        const int undo = sharedUndoStack()->count();
        LogCapture log;
        m_window->paste();
        QVERIFY(log.debugLines().contains(
            QStringLiteral("[MainWindow] paste ignored, clipboard does not contain a cue")));
        QCOMPARE(clipCount(), before);
        QCOMPARE(sharedUndoStack()->count(), undo);
    }

    void cutUndoesInOneStep()
    {
        select(0, 0);
        // Read before the cut, since the clip is gone from the cell afterwards; the clipboard text
        // is searched for this id.
        const QUuid id = table()->clipAt(0, 0)->id();
        m_window->cut();
        QVERIFY(!table()->clipAt(0, 0));
        QVERIFY(QApplication::clipboard()->text().contains(id.toString(QUuid::WithoutBraces))
                || QApplication::clipboard()->text().contains(id.toString()));
        sharedUndoStack()->undo();
        QVERIFY(table()->clipAt(0, 0));
        // Nothing selected: nothing to cut or rename.
        select(1, 1);
        LogCapture log;
        m_window->cut();
        m_window->setRenameMode(true);
        QVERIFY(log.debugLines().contains(QStringLiteral("[MainWindow] cut ignored, no selected cue")));
        QVERIFY(log.debugLines().contains(QStringLiteral("[MainWindow] setRenameMode no selected cue")));
    }

    void trackCommandsFollowTheCueMode()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        const int columns = table()->columnCount();
        table()->setCueMode(1); // SHOW
        m_window->addAudioTrack();
        select(0, 1);
        table()->selectColumn(1);
        m_window->deleteTrack();
        QCOMPARE(table()->columnCount(), columns);

        table()->setCueMode(0); // EDIT
        // Counted before the track is added, so that the growth below comes from the new strip
        // alone.
        const int keys = int(registry->keys().size());
        m_window->addLightFxTrack();
        QCOMPARE(table()->columnCount(), columns + 1);
        // The old column count is the index of the appended column: with columns 0 to 3 present,
        // the new one is 4.
        QCOMPARE(Mixer::getColumnType(columns), int(Utility::LightFx));
        // The new strip's faders are automatable at once.
        QVERIFY(registry->keys().size() > keys);
        sharedUndoStack()->undo();
        QCOMPARE(table()->columnCount(), columns);
    }
};

ORV_TEST_MAIN(TestMainWindowEditing)
#include "tst_mainwindowediting.moc"
