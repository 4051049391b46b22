/*
 * Runs the main window's partial import against a real window. A source show is written as JSON
 * into a temporary folder, partialLoad or applyPartialImport reads it, and the open show, the cue
 * table and the recorded message boxes are compared with what is expected. One window is built in
 * initTestCase and shared, so a test that imports first sets the file, the ticks and the scripted
 * answer. The open dialog is replaced by a hook returning m_file, message boxes are answered
 * through m_dialogs, and the components dialog is driven by a timer that has to be armed before
 * partialLoad is called.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipVideo.h"
#include "cues/DefaultTable.h"
#include "cues/TableauCue.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightCueState.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/ImportPartielDialog.h"
#include "windows/PartialImport.h"
#include "windows/Ui_MainWindow.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

namespace {

// False when the file cannot be opened or nothing was written. The QFile closes as the method
// returns, which flushes the data, so the import that follows reads a complete file.
bool writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
}

} // namespace

// The partial import as the operator runs it: a file, the components
// dialog, the questions, and the show afterwards.
class TestMainWindowImport : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Declared before the window and so destroyed after it: the folder with the sound files
    // outlasts the tracks that play them.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QString m_file;          // what the open dialog answers
    QStringList m_offered;   // the boxes the components dialog showed
    QStringList m_tick;      // the boxes to tick
    bool m_accept = true;    // Import or Cancel
    // Set by the timer in answerDialog when it finds a visible dialog, which tells "no dialog
    // came" apart from "a dialog without boxes".
    bool m_dialogSeen = false;

    Ui_MainWindow *ui() const { return m_window->form(); }
    TableauCue *table() const { return ui()->tableCue; }

    // Answers the next components dialog once it runs.
    void answerDialog()
    {
        // Left over from an earlier import, these two would make a missing dialog look like one
        // that was shown.
        m_dialogSeen = false;
        m_offered.clear();
        // partialLoad does not return while the components dialog is open, so the answer has to be
        // queued beforehand. The zero timer fires in the next event loop to run, which is the
        // dialog's own.
        QTimer::singleShot(0, this, [this]() {
            ImportPartielDialog *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<ImportPartielDialog *>(w); d && d->isVisible())
                    dialog = d;
            }
            // A source that offers nothing opens no dialog. The timer then fires later, finds
            // nothing to answer and leaves m_dialogSeen false.
            if (!dialog)
                return;
            m_dialogSeen = true;
            // The offers are gathered in the order of componentKeys, whatever the order in the
            // source file; expected lists must follow it.
            for (const QString &key : PartialImport::componentKeys()) {
                if (dialog->checkBox(key))
                    m_offered.append(key);
            }
            // A key without a box in this dialog is passed over, and boxes not named in m_tick
            // keep the state the dialog gave them.
            for (const QString &key : std::as_const(m_tick)) {
                if (QCheckBox *box = dialog->checkBox(key))
                    box->setChecked(true);
            }
            // Either call closes the dialog and lets the waiting partialLoad go on.
            m_accept ? dialog->accept() : dialog->reject();
        });
    }

    // Every cell emptied (a new show keeps the table when no template exists).
    void clearTable()
    {
        // Cells are emptied one by one; the rows themselves stay.
        for (int row = 0; row < table()->rowCount(); ++row) {
            for (int column = 0; column < table()->columnCount(); ++column) {
                if (table()->clipAt(row, column))
                    table()->deleteClipAction(row, column);
            }
        }
        // The tests place clips on row 0, so an empty table gets one row to hold them.
        if (table()->rowCount() == 0)
            table()->addSceneCmd(-1, -1, QJsonObject());
    }

    // Ten seconds of stereo at a constant level (48000 * 10 frames at 48000 Hz). The file is
    // written on the first call for a name, and later calls return the same path, so tests also
    // use this to compare a clip's path.
    QString tone(const QString &name)
    {
        const QString file = m_dir.filePath(name);
        if (!QFileInfo::exists(file)) {
            const auto data = AudioTestFiles::makeShorts(48000 * 10, 2, [](int, int) { return 0.5; });
            AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data);
        }
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        // Set up before the window is built, so that a box raised during construction already has
        // its answer. Yes is the default the tests go back to after using No.
        m_dialogs.install();
        m_dialogs.answer = QMessageBox::Yes;
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        // The hook ignores its arguments and reads m_file when it is called, so a test can choose
        // its file right up to partialLoad.
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_file; });
    }

    void cleanupTestCase()
    {
        // The hook captures this object, so it is taken out before the object goes.
        Utility::setFileDialogHook(nullptr);
        // Qt Test also runs this when initTestCase has failed, in which case the window may not
        // exist.
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
    }

    // Small JSON sources with the component keys the dialog should offer for them.
    void offeredComponents_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("offered"); // empty: the information box

        QTest::newRow("OSC only") << QByteArray("{\"OscCmdDockWidget\": {\"port\": 9000}}")
                                  << QStringList{QStringLiteral("oscMappings")};
        // The key alone does not make an offer: an OSC section without content counts as nothing
        // to import.
        QTest::newRow("empty OSC") << QByteArray("{\"OscCmdDockWidget\": {}}") << QStringList();
        QTest::newRow("not JSON") << QByteArray("{ nope") << QStringList();
        // Here an empty midiDockWidget object is enough, unlike the empty OSC section above. The
        // expected list starts with audioPatch although the JSON names the MIDI section first,
        // because the order is that of componentKeys.
        QTest::newRow("inserts never") << QByteArray("{\"midiDockWidget\": {}, \"AudioPatches\": [{}]}")
                                       << QStringList{QStringLiteral("audioPatch"), QStringLiteral("midiMappings")};
    }
    // Runs the import with Cancel as the answer, so that the offers can be read without changing
    // the show.
    void offeredComponents()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, offered);
        // The data tag in the name gives each row a file of its own.
        m_file = m_dir.filePath(QStringLiteral("offer-%1.orv").arg(QTest::currentDataTag()));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        // Closed before the import opens it, or the buffered bytes might not be on disk yet.
        file.close();
        m_dialogs.asked.clear();
        m_tick.clear();
        m_accept = false;
        answerDialog();
        m_window->partialLoad();
        // If no components dialog came, the timer of answerDialog is still pending. It has to fire
        // here, or it could answer the dialog of a later import.
        QCoreApplication::processEvents();
        if (offered.isEmpty()) {
            QVERIFY(!m_dialogSeen);
            QCOMPARE(m_dialogs.asked.size(), 1);
            QCOMPARE(m_dialogs.asked.first().title, QStringLiteral("Partial import"));
            QCOMPARE(m_dialogs.asked.first().text, QStringLiteral("No importable component was detected in this save."));
        } else {
            QVERIFY(m_dialogSeen);
            QCOMPARE(m_offered, offered);
            // Cancelled: nothing asked, nothing changed.
            QVERIFY(m_dialogs.asked.isEmpty());
        }
    }

    // Show B's audio tracks with their cues come into show A, whose light
    // cue stays; GO plays both.
    void audioTracksWithTheirCues()
    {
        // Show B: a sound in each audio column of the first row.
        m_window->newProject();
        clearTable();
        // Columns 0 and 1 are the window's two audio columns; relink names the whole layout.
        for (int column : {0, 1}) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), tone(QStringLiteral("b%1.wav").arg(column)));
            table()->createClipAction(0, column, Utility::Audio, clip);
            QVERIFY(table()->clipAt(0, column));
        }
        // buildProject writes the open show into a JSON object, so show B is made by the live
        // window and saved before newProject replaces it.
        QJsonObject showB;
        m_window->buildProject(showB);
        const QString fileB = m_dir.filePath(QStringLiteral("B.orv"));
        QVERIFY(writeJson(fileB, showB));

        // Show A: a sound of its own and a light cue on the first row.
        m_window->newProject();
        clearTable();
        QJsonObject own;
        own.insert(QStringLiteral("filepath"), tone(QStringLiteral("a.wav")));
        table()->createClipAction(0, 0, Utility::Audio, own);
        Orvalis::Light::LightCueState look;
        Orvalis::Light::ProgrammerEntry level;
        level.fixtureUuid = QStringLiteral("fx-1");
        level.parameterName = QStringLiteral("Dimmer");
        level.normalizedValue = 0.8;
        look.entries = {level};
        // recordLightCue is given no position; the cue lands in the current cell, here row 0,
        // column 2.
        table()->setCurrentCell(0, 2);
        m_window->recordLightCue(look);
        QVERIFY(qobject_cast<ClipLight *>(table()->clipAt(0, 2).data()));
        // The id shows afterwards that the light cue is the same one and not a rebuilt copy with a
        // new identity.
        const QUuid lightId = table()->clipAt(0, 2)->id();
        // The undo stack must hold something now, or finding it empty after the import would prove
        // nothing.
        QVERIFY(sharedUndoStack()->count() > 0);

        m_file = fileB;
        // Both are ticked because the clips belong on the tracks that come with them. The master
        // scenes stay unticked.
        m_tick = {QStringLiteral("audioTracks"), QStringLiteral("clips")};
        m_accept = true;
        m_dialogs.asked.clear();
        answerDialog();
        m_window->partialLoad();
        QVERIFY(m_dialogSeen);
        // A holds audio tracks and clips: both are named before they go.
        QCOMPARE(m_dialogs.asked.size(), 1);
        QCOMPARE(m_dialogs.asked.first().title, QStringLiteral("Confirm partial import"));
        QCOMPARE(m_dialogs.asked.first().text,
                 QStringLiteral("The following components will replace existing data:\n- audio tracks\n- clips / cues"
                                "\n\nContinue?"));

        // The import empties the undo stack, whose commands were made for the show before it.
        QCOMPARE(sharedUndoStack()->count(), 0);
        // Show A had a.wav in this cell and nothing in column 1. Both now hold B's sounds, while
        // column 2, which B left empty, keeps A's light cue.
        QCOMPARE(table()->clipAt(0, 0)->absoluteFilepath(), tone(QStringLiteral("b0.wav")));
        QCOMPARE(table()->clipAt(0, 1)->absoluteFilepath(), tone(QStringLiteral("b1.wav")));
        QVERIFY(table()->clipAt(0, 2));
        QCOMPARE(table()->clipAt(0, 2)->id(), lightId);

        // GO plays B's sounds, and A's light cue with them.
        table()->setPressetAt(0);
        // The spy has to exist before GO, as it records only what is emitted after it is
        // connected.
        QSignalSpy played(table(), &TableauCue::needPlay);
        m_window->onTransportGo();
        QList<int> columns;
        // The third argument of needPlay is the column. The list is sorted because the order in
        // which the cells start is not part of the check.
        for (const QList<QVariant> &call : played)
            columns.append(call.at(2).toInt());
        std::sort(columns.begin(), columns.end());
        QCOMPARE(columns, (QList<int>{0, 1, 2}));
        const QPointer<Track> track = Mixer::trackAt(0);
        // A missing track gives a null player, which the next check reports instead of the test
        // crashing.
        auto *player = track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
        QVERIFY(player);
        // The channel becomes active some time after GO, so the check is retried while events are
        // processed.
        QTRY_VERIFY(player->isChannelActive(player->newChannel()));
        // Nothing should still be playing when the next test changes the table.
        m_window->mixer()->stopAll();
    }

    // Ticking scenes without clips raises two boxes: first a notice, then the replace question.
    // The source is the open show itself, saved to a file.
    void scenesAloneWarnAndAsk()
    {
        QJsonObject source;
        m_window->buildProject(source);
        m_file = m_dir.filePath(QStringLiteral("scenes.orv"));
        QVERIFY(writeJson(m_file, source));
        m_tick = {QStringLiteral("masterScenes")};
        m_accept = true;
        m_dialogs.asked.clear();
        // Both boxes get No. The notice goes on to the question regardless, and No to the question
        // ends the import with the row count unchanged.
        m_dialogs.answer = QMessageBox::No;
        const int rows = table()->rowCount();
        answerDialog();
        m_window->partialLoad();
        QCOMPARE(m_dialogs.asked.size(), 2);
        QCOMPARE(m_dialogs.asked.at(0).text,
                 QStringLiteral("Imported scenes without matching clips/cues can be displayed but not played."));
        QCOMPARE(m_dialogs.asked.at(1).text,
                 QStringLiteral("The following components will replace existing data:\n- master scenes\n\nContinue?"));
        QCOMPARE(m_dialogs.asked.at(1).defaultButton, QMessageBox::No);
        QCOMPARE(table()->rowCount(), rows);
        m_dialogs.answer = QMessageBox::Yes;
    }

    // A source with more scenes than a cue table holds is refused before
    // anything is built, with its count in the box, and the show stays as
    // it was; one at the limit goes on to the usual questions.
    void scenesBeyondTheTableLimitAreRefused_data()
    {
        QTest::addColumn<int>("scenes");
        QTest::addColumn<bool>("throughDialog"); // else applied directly
        // Past the limit, the refusal has to come on both roads: through the dialog and from a
        // direct applyPartialImport.
        QTest::newRow("one above, chosen in the dialog") << DefaultTable::MaxLoadedRows + 1 << true;
        QTest::newRow("one above, applied") << DefaultTable::MaxLoadedRows + 1 << false;
        QTest::newRow("at the limit") << DefaultTable::MaxLoadedRows << true;
    }
    void scenesBeyondTheTableLimitAreRefused()
    {
        QFETCH(int, scenes);
        QFETCH(bool, throughDialog);

        // This snapshot serves twice: as the base of the oversized source and as the reference for
        // the comparison at the end.
        QJsonObject open;
        m_window->buildProject(open);
        QJsonObject source = open;
        // QJsonObject hands out copies, so the changed table has to be put back into the cue
        // section and that section into the source; without this the file would hold the original
        // scenes.
        QJsonObject cue = source.value(QStringLiteral("tableaucue")).toObject();
        QJsonObject scenesTable = cue.value(QStringLiteral("tableCue")).toObject();
        QJsonArray rows;
        // Rows at matching logical and visual positions, with rowCount set to the same number, so
        // that the count is the one unusual thing about the source.
        for (int i = 0; i < scenes; ++i)
            rows.append(QJsonObject{{QStringLiteral("logicalIndex"), i}, {QStringLiteral("visualIndex"), i}});
        scenesTable.insert(QStringLiteral("tableRow"), rows);
        scenesTable.insert(QStringLiteral("rowCount"), scenes);
        cue.insert(QStringLiteral("tableCue"), scenesTable);
        source.insert(QStringLiteral("tableaucue"), cue);
        m_file = m_dir.filePath(QStringLiteral("scenes-%1.orv").arg(scenes));
        QVERIFY(writeJson(m_file, source));

        const int rowsBefore = table()->rowCount();
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::No; // at the limit: no to the replace question
        if (throughDialog) {
            m_tick = {QStringLiteral("masterScenes")};
            m_accept = true;
            answerDialog();
            m_window->partialLoad();
            QVERIFY(m_dialogSeen);
        } else {
            PartialImport::ComponentFlags chosen;
            chosen.masterScenes = true;
            // Reached by the row one above the limit, which must be refused with false; the row at
            // the limit goes through the dialog.
            QVERIFY(!m_window->applyPartialImport(m_file, chosen));
        }
        // Put back before the comparisons, since a failing one leaves the method at once.
        m_dialogs.answer = QMessageBox::Yes;

        // Title and text are joined so that one comparison covers the number of boxes as well as
        // their wording.
        QStringList texts;
        for (const WindowDialog &box : std::as_const(m_dialogs.asked))
            texts.append(box.title + QStringLiteral(": ") + box.text);
        if (scenes > DefaultTable::MaxLoadedRows) {
            // Exactly one box: neither the notice about scenes without clips nor the replace
            // question may come before or after the refusal.
            QCOMPARE(texts, QStringList(QStringLiteral("Partial import: The source show holds %1 scenes; a cue table "
                                                       "holds at most %2. Nothing was imported.")
                                            .arg(scenes)
                                            .arg(DefaultTable::MaxLoadedRows)));
            QCOMPARE(m_dialogs.asked.first().icon, QMessageBox::Warning);
            // The French catalogue carries the box.
            QTranslator french;
            // The translator is loaded but not installed, so the window's language does not change
            // for the tests that follow.
            QVERIFY(french.load(QStringLiteral(":/i18n/orvalis_fr.qm")));
            // The lookup goes by context and exact source text. If the wording in the window
            // changes, the catalogue must follow, or this returns an empty string.
            QCOMPARE(french.translate("MainWindow", "The source show holds %1 scenes; a cue table holds at most %2. "
                                                    "Nothing was imported."),
                     QStringLiteral("La sauvegarde source contient %1 sc\u00e8nes ; une table de cues en contient au "
                                    "plus %2. Rien n'a \u00e9t\u00e9 import\u00e9."));
        } else {
            // At the limit the usual two boxes come, the notice and then the question, and the No
            // set above stops the import.
            QCOMPARE(texts.size(), 2);
            QVERIFY2(texts.last().startsWith(QStringLiteral("Confirm partial import: ")), qPrintable(texts.last()));
        }
        QCOMPARE(table()->rowCount(), rowsBefore);
        QJsonObject after;
        m_window->buildProject(after);
        // Refused or declined, the import must leave the cue table and the master section exactly
        // as they were in the snapshot.
        QCOMPARE(after.value(QStringLiteral("tableaucue")), open.value(QStringLiteral("tableaucue")));
        QCOMPARE(after.value(QStringLiteral("masterDockWidget")), open.value(QStringLiteral("masterDockWidget")));
    }

    // A source of empty scenes: the import lists only the first of its
    // complaints.
    void longWarningListIsCut()
    {
        QJsonObject open;
        m_window->buildProject(open);
        QJsonObject source = open;
        QJsonObject cue = source.value(QStringLiteral("tableaucue")).toObject();
        QJsonObject scenes = cue.value(QStringLiteral("tableCue")).toObject();
        QJsonArray rows;
        // Thirty rows without any content give thirty complaints, enough to pass the cut.
        for (int i = 0; i < 30; ++i)
            rows.append(QJsonObject());
        scenes.insert(QStringLiteral("tableRow"), rows);
        cue.insert(QStringLiteral("tableCue"), scenes);
        source.insert(QStringLiteral("tableaucue"), cue);
        m_file = m_dir.filePath(QStringLiteral("empty-scenes.orv"));
        QVERIFY(writeJson(m_file, source));

        PartialImport::ComponentFlags chosen;
        chosen.masterScenes = true;
        m_dialogs.asked.clear();
        // Complaints do not make the import fail: it returns true and shows them together in one
        // box.
        QVERIFY(m_window->applyPartialImport(m_file, chosen));
        QCOMPARE(m_dialogs.asked.size(), 1);
        const QStringList lines = m_dialogs.asked.first().text.split(QLatin1Char('\n'));
        // Twenty complaints and a closing line make 21; 30 - 20 leaves the 10 that the last line
        // counts.
        QCOMPARE(lines.size(), 21);
        QVERIFY2(lines.first().contains(QStringLiteral("Error to load row No infos.")), qPrintable(lines.first()));
        QCOMPARE(lines.last(), QStringLiteral("\u2026 and 10 more"));
        // This import was really applied, so the snapshot is loaded back for the tests that
        // follow. An empty string means no error.
        QCOMPARE(m_window->restoreProject(open), QString());
    }

    // Three ways to be refused: a file that does not exist, an empty path and an empty choice of
    // components.
    void unreadableFileOnApply()
    {
        PartialImport::ComponentFlags chosen;
        chosen.clips = true;
        m_dialogs.asked.clear();
        QVERIFY(!m_window->applyPartialImport(m_dir.filePath(QStringLiteral("gone.orv")), chosen));
        // Counted before the two calls below, so the single box belongs to the missing file.
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(m_dialogs.asked.first().text.startsWith(QStringLiteral("Unable to open ")));
        QVERIFY(!m_window->applyPartialImport(QString(), chosen));
        QVERIFY(!m_window->applyPartialImport(m_file, PartialImport::ComponentFlags()));
    }

    // Routing kept beside "dmx" by an older file reaches the open show.
    void olderRoutingIsImported()
    {
        QJsonObject open;
        m_window->buildProject(open);
        // The current layout keeps the routes under light.dmx. The file built below puts them
        // directly under light, where older files had them.
        const QJsonObject dmx = open.value(QStringLiteral("light")).toObject().value(QStringLiteral("dmx")).toObject();
        QJsonArray routes = dmx.value(QStringLiteral("universeRouting")).toArray();
        QVERIFY(!routes.isEmpty());
        QJsonObject first = routes.first().toObject();
        QVERIFY(first.contains(QStringLiteral("universe")));
        // Universe 7 marks the changed route so that it can be recognised in the show after the
        // import.
        first.insert(QStringLiteral("universe"), 7);
        routes.replace(0, first);
        QJsonObject light;
        light.insert(QStringLiteral("universeRouting"), routes);
        light.insert(QStringLiteral("interfaces"), dmx.value(QStringLiteral("interfaces")));
        m_file = m_dir.filePath(QStringLiteral("older-routing.orv"));
        QVERIFY(writeJson(m_file, QJsonObject{{QStringLiteral("light"), light}}));

        PartialImport::ComponentFlags chosen;
        chosen.routingMatrices = true;
        QVERIFY(m_window->applyPartialImport(m_file, chosen));
        QJsonObject after;
        m_window->buildProject(after);
        const QJsonArray imported = after.value(QStringLiteral("light"))
                                        .toObject()
                                        .value(QStringLiteral("dmx"))
                                        .toObject()
                                        .value(QStringLiteral("universeRouting"))
                                        .toArray();
        // The marked route is looked for at any position, since the order of the routes after an
        // import is not part of the check.
        const auto routed = std::find_if(imported.begin(), imported.end(), [](const QJsonValue &route) {
            return route.toObject().value(QStringLiteral("universe")).toInt() == 7;
        });
        QVERIFY(routed != imported.end());
    }

    // Checks how clips find their tracks again: rebuildRuntime for the whole table, with its count
    // in the log, and resolveClipTrack for single clips.
    void relink()
    {
        // The window's table: audio, audio, light, automation; fill 11 cells.
        m_window->newProject();
        clearTable();
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        int placed = 0;
        for (int row = 0; row < 3; ++row) {
            // Three rows of four columns make 12 cells. The first two rows take 8 clips and the
            // third takes 3, so the count stops at 11 and the last automation cell stays empty.
            for (int column = 0; column < 4 && placed < 11; ++column) {
                const int type = Mixer::getColumnType(column);
                QJsonObject clip;
                if (type == Utility::Audio)
                    clip.insert(QStringLiteral("filepath"), tone(QStringLiteral("a.wav")));
                table()->createClipAction(row, column, type, clip);
                // A clip counts once it is really in the table, which makes 11 the true number to
                // resolve.
                if (table()->clipAt(row, column))
                    ++placed;
            }
        }
        QCOMPARE(placed, 11);
        {
            // The block limits the capture to this one call, so that a later check cannot find
            // this line again.
            LogCapture log;
            QVERIFY(MainWindow::rebuildRuntime());
            QVERIFY(log.debugLines().contains(QStringLiteral("[PartialImport] rebuildRuntime: resolved 11 of 11 clips")));
        }
        // A twelfth clip in a column without a track, of a kind no track has.
        const int bare = table()->columnCount();
        table()->insertColumn(bare);
        table()->createClip(0, bare, Utility::Video);
        QVERIFY(table()->clipAt(0, bare));
        {
            LogCapture log;
            // One clip without a track is enough for false, although the other 11 are still
            // resolved and counted.
            QVERIFY(!MainWindow::rebuildRuntime());
            QVERIFY(log.debugLines().contains(QStringLiteral("[PartialImport] rebuildRuntime: resolved 11 of 12 clips")));
        }
        table()->removeColumn(bare);
        // A light clip with no track of its own goes to the first light
        // track, never to a light effect track.
        m_window->addLightFxTrack();
        ClipLight loose;
        // No column 99 exists, so the clip cannot be bound by its position and falls back on its
        // type. Index 2 is the light track of the starting layout.
        QVERIFY(MainWindow::resolveClipTrack(&loose, 99));
        QCOMPARE(Mixer::indexOfTrack(QPointer<Track>(qobject_cast<Track *>(loose.track().data()))), 2);
        // No video track: a video clip stays unbound.
        ClipVideo video;
        QVERIFY(!MainWindow::resolveClipTrack(&video, 99));
        QVERIFY(!video.track());

        clearTable();
        LogCapture log;
        // An empty table counts as success: 0 of 0 returns true.
        QVERIFY(MainWindow::rebuildRuntime());
        QVERIFY2(log.debugLines().contains(QStringLiteral("[PartialImport] rebuildRuntime: resolved 0 of 0 clips")),
                 qPrintable(log.debugLines().filter(QStringLiteral("rebuildRuntime")).join(QLatin1Char('|'))));
    }
};

// The class with Q_OBJECT lives in this source file, so the moc file has to be included after it,
// or its meta-object would be missing at link time.
ORV_TEST_MAIN(TestMainWindowImport)
#include "tst_mainwindowimport.moc"
