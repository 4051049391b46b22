#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// File > New and a drop of files onto the cue table, in the window as the
// program builds it, with the template places the program searches: New
// gives the template's show, else the built-in empty one, never the open
// show; the files of one drop, with the scenes made for them, go and come
// back with one Undo and one Redo from the keyboard.
class TestNewShowAndDropEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QJsonValue m_builtInTable;

    TableauCue *table() const { return m_window->tableauCue(); }
    // The template a Save template writes, and New reads.
    static QString templateFile() { return MainWindow::templateFilePath(QStringLiteral("template.orv"), true); }

    // A show of several scenes, clips in the first column.
    void openShowOfScenes(int scenes)
    {
        while (table()->rowCount() < scenes)
            table()->addSceneCmd(-1, -1, QJsonObject());
        const int column = m_window->nearestColumnOfType(Utility::Audio, 0);
        QVERIFY(column >= 0);
        for (int row = 0; row < scenes; ++row) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), m_dir.filePath(QStringLiteral("1.wav")));
            table()->createClipAction(row, column, Utility::Audio, clip);
            QVERIFY(table()->clipAt(row, column));
        }
        QVERIFY(m_window->hasUnsavedChanges());
    }

    // File > New from its menu entry; the open show is discarded.
    void fileNew()
    {
        m_dialogs.answer = QMessageBox::Discard;
        m_window->form()->actionNew->trigger();
    }

    QJsonValue tableSection()
    {
        QJsonObject root;
        m_window->buildProject(root);
        return root.value(QStringLiteral("tableaucue"));
    }

    void press(const QKeySequence &keys)
    {
        QTest::keyClick(table(), keys[0].key(), keys[0].keyboardModifiers());
        QCoreApplication::processEvents();
    }

    // The files dropped as a file manager drops them, below the scenes or
    // on a scene's cell.
    bool drop(const QStringList &names, int row, int column)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(m_dir.filePath(name));
        mime.setUrls(urls);
        const int x = table()->columnViewportPosition(column) + 10;
        const int y = row >= 0 ? table()->rowViewportPosition(row) + 3 : table()->viewport()->height() - 5;
        QDragEnterEvent enter(QPoint(x, y), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table()->viewport(), &enter);
        QDragMoveEvent move(QPoint(x, y), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table()->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent dropped(QPointF(x, y), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table()->viewport(), &dropped);
        return dropped.isAccepted();
    }

    // Every clip as "visual row=file name" of the column.
    QStringList clipsOf(int column) const
    {
        QStringList cells;
        for (int visual = 0; visual < table()->rowCount(); ++visual) {
            const int row = table()->verticalHeader()->logicalIndex(visual);
            if (const QPointer<Clip> clip = table()->clipAt(row, column))
                cells << QStringLiteral("%1=%2").arg(visual).arg(QFileInfo(clip->filepath()).fileName());
        }
        return cells;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *name : {"1.wav", "2.wav", "3.wav"}) {
            const auto data = AudioTestFiles::makeShorts(4800, 2, [](int, int) { return 0.25; });
            QVERIFY(AudioTestFiles::writeShorts(m_dir.filePath(QLatin1String(name)), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                48000, 2, data));
        }
        // The program's own template places: none holds a template.
        MainWindow::setTemplateFolders({});
        for (const QString &candidate : MainWindow::templateCandidates(QStringLiteral("template.orv")))
            QVERIFY2(!QFile::exists(candidate), qPrintable(candidate));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_builtInTable = tableSection();
        QVERIFY(table()->columnCount() > 0);
    }

    void cleanupTestCase()
    {
        QFile::remove(templateFile());
        m_window.reset();
    }

    // Without a template file: the built-in new show, the table emptied of
    // the open show's scenes, however the show was left.
    void newWithoutTemplateIsTheBuiltInShow_data()
    {
        QTest::addColumn<QString>("show");
        QTest::newRow("edited") << QStringLiteral("edited");
        QTest::newRow("opened from its file") << QStringLiteral("opened");
        QTest::newRow("in SHOW mode") << QStringLiteral("show mode");
        QTest::newRow("playing") << QStringLiteral("playing");
    }

    void newWithoutTemplateIsTheBuiltInShow()
    {
        QFETCH(QString, show);
        QFile::remove(templateFile());
        openShowOfScenes(4);
        if (show == QLatin1String("opened")) {
            const QString file = m_dir.filePath(QStringLiteral("scenes.orv"));
            m_window->saveAs(file);
            Utility::setFileDialogHook([file](bool, int, const QString &, const QString &) { return file; });
            m_window->form()->actionLoad->trigger();
            Utility::setFileDialogHook(nullptr);
            QCOMPARE(Utility::projectPath(), file);
            QCOMPARE(table()->rowCount(), 4);
        } else if (show == QLatin1String("show mode")) {
            table()->setCueMode(1);
            QVERIFY(!table()->isCueEditMode());
        } else if (show == QLatin1String("playing")) {
            table()->setPressetAt(0);
            m_window->onTransportGo();
        }
        fileNew();
        QCOMPARE(m_window->windowTitle().left(8), QStringLiteral("Untitled"));
        QCOMPARE(table()->rowCount(), 0);
        QCOMPARE(int(table()->allClips().size()), 0);
        QCOMPARE(tableSection(), m_builtInTable);
        QVERIFY(!m_window->hasUnsavedChanges());
        QCOMPARE(sharedUndoStack()->count(), 0);
        table()->setCueMode(0);
        if (Mixer *mixer = m_window->mixer())
            mixer->stopAll();
    }

    // With a template file written by Save template: its show, whatever the
    // open one held; removed again, the built-in show.
    void newWithATemplateIsTheTemplatesShow()
    {
        openShowOfScenes(2);
        m_window->saveTemplate();
        QVERIFY(QFile::exists(templateFile()));
        fileNew();
        openShowOfScenes(5);
        fileNew();
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(int(table()->allClips().size()), 2);
        QVERIFY(!m_window->hasUnsavedChanges());

        QVERIFY(QFile::remove(templateFile()));
        openShowOfScenes(3);
        fileNew();
        QCOMPARE(table()->rowCount(), 0);
        QCOMPARE(tableSection(), m_builtInTable);
    }

    // Three files onto an empty table, and onto the last of two scenes:
    // one Undo takes clips and new scenes away, one Redo gives them back.
    void dropOfFilesIsOneUndoStep_data()
    {
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("dropRow");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("empty table") << 0 << -1 << QStringList{"0=1.wav", "1=2.wav", "2=3.wav"};
        QTest::newRow("on the last of two scenes") << 2 << 1 << QStringList{"1=1.wav", "2=2.wav", "3=3.wav"};
        QTest::newRow("below two scenes") << 2 << -1 << QStringList{"2=1.wav", "3=2.wav", "4=3.wav"};
    }

    void dropOfFilesIsOneUndoStep()
    {
        QFETCH(int, scenes);
        QFETCH(int, dropRow);
        QFETCH(QStringList, dropped);
        QFile::remove(templateFile());
        fileNew();
        QCOMPARE(table()->rowCount(), 0);
        while (table()->rowCount() < scenes)
            table()->addSceneCmd(-1, -1, QJsonObject());
        sharedUndoStack()->clear();
        const int column = m_window->nearestColumnOfType(Utility::Audio, 0);
        QVERIFY(column >= 0);
        TableMaster *master = table()->tableMaster();
        QVERIFY(master);

        QVERIFY(drop({QStringLiteral("1.wav"), QStringLiteral("2.wav"), QStringLiteral("3.wav")}, dropRow, column));
        const int rows = scenes + int(dropped.size()) - (dropRow >= 0 && dropRow < scenes ? scenes - dropRow : 0);
        QCOMPARE(table()->rowCount(), rows);
        QCOMPARE(master->rowCount(), rows);
        QCOMPARE(clipsOf(column), dropped);
        QCOMPARE(sharedUndoStack()->count(), 1);

        press(QKeySequence(QKeySequence::Undo));
        QCOMPARE(clipsOf(column), QStringList());
        QCOMPARE(table()->rowCount(), scenes);
        QCOMPARE(master->rowCount(), scenes);

        press(QKeySequence(QKeySequence::Redo));
        QCOMPARE(table()->rowCount(), rows);
        QCOMPARE(master->rowCount(), rows);
        QCOMPARE(clipsOf(column), dropped);
    }
};

ORV_TEST_MAIN(TestNewShowAndDropEndToEnd)
#include "tst_newshowanddropendtoend.moc"
