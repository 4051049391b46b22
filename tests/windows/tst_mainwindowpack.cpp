/*
 * Runs MainWindow::saveAndBuild() and readProjectFile() on real files in a temporary folder, with
 * the file dialog answered by a hook and the message boxes recorded. One window is made in
 * initTestCase() and shared, so the cue table, the project path and the dialog answer carry over
 * from one slot to the next. placeTwoSounds() fills two cells of the table, and later tests work
 * on the clips an earlier one left there, which makes the order of the slots matter. A pack test
 * sets the project path or the dialog answer, calls saveAndBuild(), then looks at folders, clip
 * paths, project path and boxes.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "windows/Ui_MainWindow.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a caller that must
// tell them apart has to check for existence itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, since opening a file for writing does not. The file is closed
// when the function returns, so its bytes are on disk for the window to read.
bool writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The list is sorted by name with capitals before small letters, so "Gala.orv" comes before
// "audio" in the expected lists. Hidden entries are left out, and a folder that does not exist
// gives an empty list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Reading a show file without a dialog, and packing a show with its media
// into a folder of its own.
class TestMainWindowPack : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QString m_answer; // the save dialog's answer
    // Counts the calls of the file dialog hook. It only grows, so a test sets it to 0 before the
    // command it measures.
    int m_asked = 0;

    TableauCue *table() const { return m_window->form()->tableCue; }

    // Two sounds of one name from two folders, in the first audio column.
    void placeTwoSounds()
    {
        const auto data = AudioTestFiles::makeShorts(4800, 1, [](int, int) { return 0.25; });
        // Row 0 gets media0/tone.wav and row 1 gets media1/tone.wav: one file name from two
        // folders, the clash that packing has to solve.
        for (int row = 0; row < 2; ++row) {
            const QString file = m_dir.filePath(QStringLiteral("media%1/tone.wav").arg(row));
            QDir().mkpath(QFileInfo(file).absolutePath());
            // A failing check in this helper leaves only the helper. The calling slot is marked as
            // failed but goes on with its next line.
            QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, data));
            // Scenes are added only until the row exists, so a second call reuses the rows already
            // there.
            while (table()->rowCount() <= row)
                table()->addSceneCmd(-1, -1, QJsonObject());
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table()->createClipAction(row, 0, Utility::Audio, clip);
            QVERIFY(table()->clipAt(row, 0));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The boxes are captured and the startup prepared before the window is constructed, so
        // that its constructor already runs under both.
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        // Stands in for the file dialog: it counts the question and returns m_answer whatever
        // title or filter is asked for. An empty answer is what a cancelled dialog gives.
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) {
            ++m_asked;
            return m_answer;
        });
    }

    void cleanupTestCase()
    {
        // The hook holds a pointer to this test object, so it is taken out before the object goes.
        // The window is then destroyed while the temporary folder still exists.
        Utility::setFileDialogHook(nullptr);
        m_window.reset();
    }

    void readProjectFile_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message"); // %1 the path

        // QByteArray() is null and so writes no file, while a QByteArray made from text is not
        // null. The test tells the two apart with isNull().
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("Unable to open %1\n");
        QTest::newRow("bad JSON") << QByteArray("{ \"a\": ") << false << QStringLiteral("JSON error in %1: ");
        QTest::newRow("array") << QByteArray("[1, 2]") << false
                               << QStringLiteral("The file %1 does not contain a valid project.");
        QTest::newRow("empty object") << QByteArray("{}") << true << QString();
        QTest::newRow("show") << QByteArray("{\"version\": 3}") << true << QString();
    }
    void readProjectFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        // The row's name becomes the file name, for example "reader/bad JSON.orv", so no row meets
        // the file of another.
        const QString path = m_dir.filePath(QStringLiteral("reader/%1.orv").arg(QTest::currentDataTag()));
        if (!bytes.isNull())
            QVERIFY(writeText(path, bytes));
        // A known object and a known error text go in, so that the checks below can see whether
        // the reader touched them: a refused file must leave the project alone, a good one must
        // leave the error text alone.
        const QJsonObject before{{QStringLiteral("kept"), true}};
        QJsonObject project = before;
        QString error = QStringLiteral("old");
        QCOMPARE(MainWindow::readProjectFile(path, project, &error), ok);
        if (ok) {
            QCOMPARE(project, QJsonDocument::fromJson(bytes).object());
            QCOMPARE(error, QStringLiteral("old"));
        } else {
            QCOMPARE(project, before);
            // Only the start is compared, because the JSON row's message goes on with the parser's
            // own text after the path.
            QVERIFY2(error.startsWith(message.arg(QDir::toNativeSeparators(path))), qPrintable(error));
            // Without a message pointer it fails the same, silently.
            QVERIFY(!MainWindow::readProjectFile(path, project, nullptr));
            QCOMPARE(project, before);
        }
    }

    void cancelledSaveTouchesNothing()
    {
        // The clips placed here stay in the table after the cancelled save, and
        // newShowBecomesAShowFolder() packs them.
        placeTwoSounds();
        Utility::setProjectPath(QString());
        m_answer.clear();
        m_asked = 0;
        const QStringList before = entriesOf(m_dir.path());
        m_window->saveAndBuild();
        QCOMPARE(m_asked, 1);
        QCOMPARE(entriesOf(m_dir.path()), before);
        QCOMPARE(table()->clipAt(0, 0)->filepath(), m_dir.filePath(QStringLiteral("media0/tone.wav")));
        QVERIFY(Utility::projectPath().isEmpty());
    }

    void newShowBecomesAShowFolder()
    {
        const QString shows = m_dir.filePath(QStringLiteral("Shows"));
        QVERIFY(QDir().mkpath(shows));
        m_answer = shows + QStringLiteral("/Gala.orv");
        m_asked = 0;
        m_window->saveAndBuild();
        QCOMPARE(m_asked, 1);

        const QString folder = shows + QStringLiteral("/Gala");
        const QString show = folder + QStringLiteral("/Gala.orv");
        // The show is first saved as Shows/Gala.orv and then moved into Shows/Gala. The folder as
        // the single entry proves that the move left no second copy beside it.
        QCOMPARE(entriesOf(shows), QStringList{QStringLiteral("Gala")});
        QCOMPARE(entriesOf(folder), (QStringList{QStringLiteral("Gala.orv"), QStringLiteral("audio"),
                                                 QStringLiteral("images"), QStringLiteral("video"),
                                                 QStringLiteral("waveform")}));
        // One name, two sources: both copies survive under their own names.
        QCOMPARE(entriesOf(folder + QStringLiteral("/audio")),
                 (QStringList{QStringLiteral("tone.wav"), QStringLiteral("tone_1.wav")}));
        QCOMPARE(Utility::projectPath(), show);
        const QString marker = Clip::projectFolderMarker();
        QCOMPARE(table()->clipAt(0, 0)->filepath(), marker + QStringLiteral("/audio/tone.wav"));
        QCOMPARE(table()->clipAt(1, 0)->filepath(), marker + QStringLiteral("/audio/tone_1.wav"));
        QCOMPARE(table()->clipAt(1, 0)->absoluteFilepath(), folder + QStringLiteral("/audio/tone_1.wav"));
        // The file in the folder already holds the new paths.
        const QByteArray written = readAll(show);
        QVERIFY(written.contains((marker + QStringLiteral("/audio/tone.wav")).toUtf8()));
        QVERIFY(written.contains((marker + QStringLiteral("/audio/tone_1.wav")).toUtf8()));
        QVERIFY(!written.contains("media1"));

        // Again: no question, nothing moves, the folders stay.
        m_asked = 0;
        // The project path is now Gala/Gala.orv, a show already in the folder of its name. Packing
        // must neither nest another Gala inside it nor copy the sounds once more as tone_2.wav.
        m_window->saveAndBuild();
        QCOMPARE(m_asked, 0);
        QCOMPARE(entriesOf(shows), QStringList{QStringLiteral("Gala")});
        QCOMPARE(entriesOf(folder + QStringLiteral("/audio")),
                 (QStringList{QStringLiteral("tone.wav"), QStringLiteral("tone_1.wav")}));
        QCOMPARE(Utility::projectPath(), show);
    }

    void severalDotsNameTheFolder()
    {
        const QString shows = m_dir.filePath(QStringLiteral("Dots"));
        QVERIFY(QDir().mkpath(shows));
        // Without a show file the clips' folder paths lead nowhere: the
        // files not copied are named to the operator.
        Utility::setProjectPath(QString());
        m_answer = shows + QStringLiteral("/Gala.final.orv");
        m_dialogs.asked.clear();
        m_window->saveAndBuild();
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(m_dialogs.asked.first().text.startsWith(QStringLiteral("These files could not be copied:")));
        // Only the last suffix is cut for the folder's name: Gala.final.orv goes into Gala.final,
        // not into Gala.
        QCOMPARE(Utility::projectPath(), shows + QStringLiteral("/Gala.final/Gala.final.orv"));
        QVERIFY(QFileInfo(shows + QStringLiteral("/Gala.final/audio")).isDir());
    }

    void failedMoveStopsBeforeTheGather()
    {
        // The show folder already holds a file of that name.
        const QString shows = m_dir.filePath(QStringLiteral("Clash"));
        // Different content under the same name makes a wrong overwrite visible when the file is
        // read back below.
        QVERIFY(writeText(shows + QStringLiteral("/Gala/Gala.orv"), "{\"other\": true}"));
        Utility::setProjectPath(QString());
        m_answer = shows + QStringLiteral("/Gala.orv");
        m_dialogs.asked.clear();
        const QString before = table()->clipAt(0, 0)->filepath();
        m_window->saveAndBuild();
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY(m_dialogs.asked.first().text.contains(QStringLiteral("could not be moved")));
        QCOMPARE(readAll(shows + QStringLiteral("/Gala/Gala.orv")), QByteArray("{\"other\": true}"));
        // The save before the move has succeeded, so the show stays where the operator put it.
        // With the move refused, no media folder is made, no clip path changes and the project
        // path stays empty.
        QVERIFY(QFileInfo::exists(shows + QStringLiteral("/Gala.orv")));
        QCOMPARE(entriesOf(shows + QStringLiteral("/Gala")), QStringList{QStringLiteral("Gala.orv")});
        QCOMPARE(table()->clipAt(0, 0)->filepath(), before);
        QVERIFY(Utility::projectPath().isEmpty());
    }

    // A show folder or a media folder that is a symbolic link (a received
    // show may hold one) is refused, named, and nothing is written anywhere.
    void linkedShowFolderIsRefused_data()
    {
        QTest::addColumn<QString>("link");   // below the row's folder, "" for none
        QTest::addColumn<QString>("target"); // where it leads, below the row's folder
        QTest::addColumn<QString>("show");   // the show file, below the row's folder
        // The test's name suffix "link" is the place of the symbolic link and "target" where it
        // points. The rows cover the show folder itself and the four media folders, with targets
        // outside, beside, inside and nowhere.
        QTest::newRow("the show folder a link") << "pkg/Gala" << "victim" << "pkg/Gala.orv";
        QTest::newRow("audio a link") << "pkg/Gala/audio" << "victim" << "pkg/Gala.orv";
        QTest::newRow("video a link") << "pkg/Gala/video" << "victim" << "pkg/Gala.orv";
        QTest::newRow("images a link") << "pkg/Gala/images" << "victim" << "pkg/Gala.orv";
        QTest::newRow("waveform a link") << "pkg/Gala/waveform" << "victim" << "pkg/Gala.orv";
        QTest::newRow("a link to a folder beside") << "pkg/Gala" << "pkg/Other" << "pkg/Gala.orv";
        QTest::newRow("a link to a folder inside") << "pkg/Gala/audio" << "pkg/Gala/video" << "pkg/Gala.orv";
        QTest::newRow("a dangling link") << "pkg/Gala" << "missing" << "pkg/Gala.orv";
        QTest::newRow("a dangling media folder") << "pkg/Gala/video" << "missing" << "pkg/Gala.orv";
        QTest::newRow("the show in a linked show folder") << "pkg/Gala" << "victim" << "pkg/Gala/Gala.orv";
        // The control row: the same set-up without a link has to pack normally, so the refusals in
        // the other rows are due to the link alone.
        QTest::newRow("no link") << "" << "" << "pkg/Gala.orv";
    }
    void linkedShowFolderIsRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, show);
        const QString row = m_dir.filePath(QStringLiteral("links/") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(row + QStringLiteral("/victim")));
        QVERIFY(QDir().mkpath(row + QStringLiteral("/pkg/Other")));
        if (!link.isEmpty()) {
            // Targets below pkg/ are made here and "victim" already exists. "missing" is
            // deliberately not made, which leaves its link dangling.
            if (target.startsWith(QLatin1String("pkg/")))
                QVERIFY(QDir().mkpath(row + QLatin1Char('/') + target));
            // The link's parent has to exist before the link: for pkg/Gala/audio this makes
            // pkg/Gala as a real folder.
            QVERIFY(QDir().mkpath(QFileInfo(row + QLatin1Char('/') + link).absolutePath()));
            QVERIFY(QFile::link(row + QLatin1Char('/') + target, row + QLatin1Char('/') + link));
        }
        const QByteArray original("{\"original\": true}");
        const QString showFile = row + QLatin1Char('/') + show;
        // In the row where the show lies in a linked show folder, this write goes through the link
        // and lands in victim. The listings are therefore taken after it.
        QVERIFY(writeText(showFile, original));
        // Places the sounds afresh, so the clips point outside the show folder again and there is
        // media to copy in each row.
        placeTwoSounds();
        const QString source = m_dir.filePath(QStringLiteral("media0/tone.wav"));
        QCOMPARE(table()->clipAt(0, 0)->filepath(), source);
        const QByteArray sourceBytes = readAll(source);
        const QStringList victimBefore = entriesOf(row + QStringLiteral("/victim"));
        const QStringList otherBefore = entriesOf(row + QStringLiteral("/pkg/Other"));
        Utility::setProjectPath(showFile);
        m_dialogs.asked.clear();
        m_asked = 0;

        m_window->saveAndBuild();

        QCOMPARE(m_asked, 0);
        QCOMPARE(readAll(source), sourceBytes);
        if (link.isEmpty()) {
            QVERIFY(m_dialogs.asked.isEmpty());
            QCOMPARE(Utility::projectPath(), row + QStringLiteral("/pkg/Gala/Gala.orv"));
            QCOMPARE(entriesOf(row + QStringLiteral("/pkg/Gala/audio")),
                     (QStringList{QStringLiteral("tone.wav"), QStringLiteral("tone_1.wav")}));
            return;
        }
        QCOMPARE(m_dialogs.asked.size(), 1);
        const QString named = QDir::toNativeSeparators(row + QLatin1Char('/') + link);
        // The space after the path marks its end. Without it, a message naming pkg/Gala/audio or
        // pkg/Gala.orv would also count as naming pkg/Gala.
        QVERIFY2(m_dialogs.asked.first().text.contains(named + QLatin1Char(' ')), qPrintable(m_dialogs.asked.first().text));
        // The show file still has its first content, so the refusal came before the show was
        // saved, not only before the media were copied.
        QCOMPARE(readAll(showFile), original);
        QCOMPARE(entriesOf(row + QStringLiteral("/victim")), victimBefore);
        QCOMPARE(entriesOf(row + QStringLiteral("/pkg/Other")), otherBefore);
        // Creating something through the dangling link would bring its target into being.
        QVERIFY(!QFileInfo::exists(row + QStringLiteral("/missing")));
        QCOMPARE(Utility::projectPath(), showFile);
        QCOMPARE(table()->clipAt(0, 0)->filepath(), source);
    }

    void readOnlyShowBuildsNothing()
    {
        // Root is not held back by permission bits, so the save would succeed and the test would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes read-only files");
        const QString shows = m_dir.filePath(QStringLiteral("Locked"));
        const QString show = shows + QStringLiteral("/Gala.orv");
        QVERIFY(writeText(show, "{}"));
        QVERIFY(QFile::setPermissions(show, QFile::ReadOwner | QFile::ReadUser));
        Utility::setProjectPath(show);
        m_window->saveAndBuild();
        // No Gala folder beside the file: when the show cannot be saved, neither the move nor the
        // copying starts.
        QCOMPARE(entriesOf(shows), QStringList{QStringLiteral("Gala.orv")});
        QCOMPARE(Utility::projectPath(), show);
    }
};

// The test class is declared in this source file, so the moc output has to be included after it
// for the slots to be found.
ORV_TEST_MAIN(TestMainWindowPack)
#include "tst_mainwindowpack.moc"
