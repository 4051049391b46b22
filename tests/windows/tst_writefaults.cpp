/*
 * Runs nine writers against two faults, eighteen rows in one table-driven test. For a row,
 * writer() turns the name into a target path, the bytes to find there before and an action; the
 * test lays down the old file, takes a snapshot of the whole temporary folder, puts the fault in
 * force around the action alone, and then compares what was said and what is on disk. The main
 * window, the caught dialogs and the file dialogs' answer are shared by the rows, so an action
 * that depends on the project path or the answer sets it before it writes.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "LogCapture.h"
#include "MainWindowRig.h"
#include "WriteFaults.h"

#include "audio/waveform/WaveFormScanner.h"
#include "audio/waveform/WaveformCache.h"
#include "core/CopyDialog.h"
#include "core/Utility.h"
#include "lightwindows/patch/FixtureEditorLogic.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below folder with its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // Keys are paths relative to folder, such as "Gala/place/Gala.orv". Hidden entries and folders
    // count too, so a temporary file or an empty folder left behind changes the map.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("<folder>") : readAll(path));
    }
    return files;
}

} // namespace

// Every writer of the program, on a full disk and in a read-only folder:
// it says why on screen (a cache in the log), and the file it would have
// replaced stays byte for byte, with nothing left beside it.
class TestWriteFaults : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QString m_answer; // the file dialogs' answer

    // One writer, given the show folder: the file it replaces (whose folder
    // takes the fault), the bytes there before, and the operator's action.
    struct Writer
    {
        QString target;
        QByteArray old; // null: no file before (a copy never replaces one)
        std::function<void()> act;
        bool cache = false; // says so in the log, not on screen
    };

    // Picks the case by row name; a name that matches no branch is taken as the media copy, so a
    // new writer needs its branch above that. Actions run after this returns and therefore capture
    // paths by value.
    Writer writer(const QString &name, const QString &show)
    {
        const QString folder = show + QStringLiteral("/place");
        const QByteArray old("{\n    \"previous\": \"file\"\n}\n");
        if (name == QLatin1String("show")) {
            const QString target = folder + QStringLiteral("/Gala.orv");
            return {target, old, [this, target] {
                        Utility::setProjectPath(target);
                        m_window->save();
                    }};
        }
        if (name == QLatin1String("template")) {
            return {folder + QStringLiteral("/template.orv"), old, [this, folder] {
                        // Static state of MainWindow, pointed at this row's folder for one save
                        // and emptied again for later rows.
                        MainWindow::setTemplateFolders({folder});
                        m_window->saveTemplate(QString());
                        MainWindow::setTemplateFolders({});
                    }};
        }
        if (name == QLatin1String("ASCII export")) {
            const QString target = folder + QStringLiteral("/orvalis_export.asc");
            return {target, old, [this, target] {
                        m_answer = target;
                        m_window->exportAscii();
                    }};
        }
        if (name.startsWith(QLatin1String("running order"))) {
            const bool csv = name.endsWith(QLatin1String("CSV"));
            const QString target = folder + (csv ? QStringLiteral("/order.csv") : QStringLiteral("/order.json"));
            return {target, old, [this, target, csv] {
                        ConduiteDeclarationDock *dock = m_window->conduiteDeclarationDock();
                        // The CSV and JSON rows share this model: without clearing, the second of
                        // them would write 400 entries.
                        dock->model()->clear();
                        for (int i = 0; i < 200; ++i) {
                            ConduiteDeclarationEntry entry;
                            entry.cueName = QStringLiteral("Cue %1").arg(i);
                            entry.title = QStringLiteral("A title long enough to fill a line");
                            dock->model()->appendEntry(entry);
                        }
                        m_answer = target;
                        // Called by name, so a renamed or non-invokable method shows up here as
                        // false, not as a build error.
                        QVERIFY(QMetaObject::invokeMethod(dock, csv ? "exportCsv" : "exportJson"));
                    }};
        }
        if (name == QLatin1String("shortcuts")) {
            const QString target = folder + QStringLiteral("/shortcuts.json");
            return {target, old, [this, target] {
                        m_answer = target;
                        m_window->form()->shortcuts->exportShortcuts();
                    }};
        }
        if (name == QLatin1String("fixture definition")) {
            const QString target = folder + QStringLiteral("/spot.json");
            return {target, old, [this, target] {
                        Orvalis::Light::FixtureEditorWindow editor;
                        editor.setDefinition(Orvalis::Light::makeDefaultDefinition());
                        m_answer = target;
                        editor.saveDefinitionToFile();
                    }};
        }
        if (name == QLatin1String("waveform cache")) {
            // A damaged cache in the show's waveform folder is written anew.
            const QString media = show + QStringLiteral("/tone.wav");
            QDir().mkpath(show);
            // One second of mono at 48000 frames, a ramp repeating after 100 frames from 0 to
            // 0.495: frame 150 gives 50 / 200 = 0.25.
            const auto samples = AudioTestFiles::makeShorts(48000, 1, [](int f, int) { return (f % 100) / 200.0; });
            // This function returns a value, so QVERIFY with its bare return cannot be used;
            // qFatal stops the run.
            if (!AudioTestFiles::writeShorts(media, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, samples))
                qFatal("cannot write the media");
            Utility::setProjectPath(show + QStringLiteral("/Gala.orv"));
            const QString target = newWaveformCacheFile(media);
            // The fault falls on the target's folder and the snapshot covers the temporary folder,
            // so a cache elsewhere would put the fault outside it and go uncompared.
            if (!target.startsWith(show + QStringLiteral("/waveform/")))
                qFatal("the cache lies elsewhere: %s", qPrintable(target));
            return {target, QByteArray("a damaged cache"), [media] {
                        WaveFormScanner scanner;
                        // Made before the scan starts. The count is read as soon as initiate()
                        // returns, so the scan has to finish inside that call.
                        QSignalSpy finished(&scanner, &WaveFormScanner::finished);
                        scanner.initiate(media, 48000);
                        // Only time is lost: the waveform is there.
                        QCOMPARE(finished.size(), 1);
                        QCOMPARE(scanner.channelCount(), 1);
                        QVERIFY(!scanner.levels().isEmpty());
                    }, true};
        }
        // The media copies of Save and Build.
        const QString source = QFileInfo(show).absolutePath() + QStringLiteral("/sources/tone.wav");
        // Lies beside the show folder, outside the audio folder that takes the fault, so the copy
        // can still read it.
        if (!writeAll(source, QByteArray(64 * 1024, 'w')))
            qFatal("cannot write the source");
        const QString audio = show + QStringLiteral("/audio");
        return {audio + QStringLiteral("/tone.wav"), QByteArray(), [show, audio, source] {
                    auto *dialog = new CopyDialog(QStringLiteral("Relink and save"), QStringLiteral("Cancel"), 0, 64);
                    const MediaCollector result = dialog->copyFiles({source}, QDir(audio), show);
                    // Carries out pending deleteLater() calls now instead of waiting for an event
                    // loop.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QCOMPARE(result.notCollected(), QStringList{source});
                }};
    }

private slots:
    void initTestCase()
    {
        // Installed before the window is built, so that a dialog raised during its start is caught
        // too.
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        // Reads m_answer at the call, not now, so an action can name its own target.
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_answer; });
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        Utility::setProjectPath(QString());
        m_window.reset();
    }

    void writersSaySoAndKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("diskFull"); // else a read-only folder
        // These names are the keys writer() compares with, so both places change together.
        for (const char *name : {"show", "template", "ASCII export", "running order CSV", "running order JSON",
                                 "shortcuts", "fixture definition", "waveform cache", "media copy"}) {
            QTest::addRow("%s, disk full", name) << QString::fromLatin1(name) << true;
            QTest::addRow("%s, read-only folder", name) << QString::fromLatin1(name) << false;
        }
    }
    void writersSaySoAndKeepTheOldFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        // Called before the fault, since some writers lay down their own media here.
        const Writer w = writer(name, dir.filePath(QStringLiteral("Gala")));
        const QString folder = QFileInfo(w.target).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        if (!w.old.isNull())
            QVERIFY(writeAll(w.target, w.old));
        // Taken after all set-up, so a difference later comes from the action.
        const QMap<QString, QByteArray> before = contents(dir.path());

        m_dialogs.asked.clear();
        LogCapture log;
        {
            // The block ends the fault before results are read and the folder is removed.
            std::unique_ptr<WriteFaults::DiskFull> full;
            std::unique_ptr<WriteFaults::ReadOnlyFolder> readOnly;
            if (diskFull) {
                full = std::make_unique<WriteFaults::DiskFull>();
                QVERIFY(full->holds(dir.path()));
            } else {
                readOnly = std::make_unique<WriteFaults::ReadOnlyFolder>(folder);
                QVERIFY(readOnly->holds());
            }
            w.act();
        }
        // A check that fails inside an action returns from the action alone, so its failure is
        // picked up here.
        QVERIFY(!QTest::currentTestFailed());

        // The system's own English texts. "File too large" is the one for passing a file size
        // limit, so that is the error the full disk has to give a writer.
        const QString reason = diskFull ? QStringLiteral("File too large") : QStringLiteral("Permission denied");
        QStringList said;
        if (w.cache) {
            said = log.warnings();
            QVERIFY(m_dialogs.asked.isEmpty());
        } else {
            for (const WindowDialog &box : std::as_const(m_dialogs.asked)) {
                QCOMPARE(box.icon == QMessageBox::Warning || box.icon == QMessageBox::Critical, true);
                said << box.text + QLatin1Char('\n') + box.informativeText;
            }
        }
        QVERIFY2(!said.isEmpty(), "nothing said");
        // Joined, so the reason may stand in any one of the messages.
        QVERIFY2(said.join(QLatin1Char('\n')).contains(reason), qPrintable(said.join(QLatin1Char('\n'))));
        // The old file as it was, nothing beside it.
        QCOMPARE(contents(dir.path()), before);
        if (!w.old.isNull())
            QCOMPARE(readAll(w.target), w.old);
    }
};

ORV_TEST_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
