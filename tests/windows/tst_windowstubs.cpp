#include "OrvTest.h"

#include "audio/BassEngine.h"
#include "core/MainBouton.h"
#include "core/OrvDockWidget.h"
#include "windows/AboutWindow.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/Shortcuts.h"
#include "windows/UpdateChecker.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Style sheet warnings written while it lives.
class StyleWarnings
{
public:
    StyleWarnings()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&StyleWarnings::handler);
    }
    ~StyleWarnings() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && (text.contains(QLatin1String("Could not parse"))
                                     || text.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive)))
            s_lines.append(text);
    }
    inline static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QColor centreColour(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The visible rows of the tree: "category/action\tshortcut".
QStringList visibleRows(QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = tree->topLevelItem(i);
        if (category->isHidden())
            continue;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem *item = category->child(j);
            if (!item->isHidden())
                rows.append(category->text(0) + QLatin1Char('/') + item->text(0) + QLatin1Char('\t') + item->text(1));
        }
    }
    return rows;
}

QAction *addAction(QWidget *window, const QString &name, const QString &text, const QKeySequence &key = {})
{
    auto *action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(key);
    window->addAction(action);
    return action;
}

} // namespace

class TestWindowStubs : public QObject
{
    Q_OBJECT

private slots:
    void registerDockKeysByTrimmedName()
    {
        QMainWindow main;
        DockWorkspaceManager manager(&main, &main);
        QSignalSpy changed(&manager, &DockWorkspaceManager::workspacesChanged);

        auto *mixer = new OrvDockWidget(&main);
        mixer->setObjectName(QStringLiteral("  mixerDockWidget "));
        auto *blank = new OrvDockWidget(&main);
        blank->setObjectName(QStringLiteral("   "));
        auto *unnamed = new OrvDockWidget(&main);
        auto *cue = new OrvDockWidget(&main);
        cue->setObjectName(QStringLiteral("cueDockWidget"));
        auto *mixerAgain = new OrvDockWidget(&main);
        mixerAgain->setObjectName(QStringLiteral("mixerDockWidget"));

        manager.registerDock(nullptr);
        manager.registerDock(mixer);
        manager.registerDock(blank);
        manager.registerDock(unnamed);
        manager.registerDock(cue);
        QCOMPARE(manager.dock(QStringLiteral("mixerDockWidget")), mixer);
        manager.registerDock(mixerAgain);

        const auto docks = manager.registeredDocks();
        QCOMPARE(docks.size(), 2);
        QCOMPARE(docks.at(0).data(), mixerAgain);
        QCOMPARE(docks.at(1).data(), cue);
        QCOMPARE(manager.dock(QStringLiteral("mixerDockWidget")), mixerAgain);
        QCOMPARE(manager.dock(QStringLiteral(" cueDockWidget ")), cue);
        QCOMPARE(manager.dock(QString()), nullptr);

        delete cue;
        QCOMPARE(manager.registeredDocks().size(), 1);
        QCOMPARE(manager.dock(QStringLiteral("cueDockWidget")), nullptr);
        QCOMPARE(changed.count(), 0);
    }

    void workspacesComeAndGo()
    {
        QMainWindow main;
        DockWorkspaceManager manager(&main, &main);
        QSignalSpy changed(&manager, &DockWorkspaceManager::workspacesChanged);

        QPointer<DockWorkspaceWindow> first = manager.createWorkspace();
        QPointer<DockWorkspaceWindow> second = manager.createWorkspace();
        QPointer<DockWorkspaceWindow> third = manager.createWorkspace();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(manager.workspaceWindows(), (QList<DockWorkspaceWindow *>{first, second, third}));
        QCOMPARE(first->parent(), nullptr);
        QCOMPARE(second->number(), 2);
        QCOMPARE(second->windowTitle(), QStringLiteral("Workspace 2"));

        manager.setWorkspaceTitle(second, QStringLiteral("  Stage left "));
        QCOMPARE(second->customTitle(), QStringLiteral("Stage left"));
        QCOMPARE(second->windowTitle(), QStringLiteral("Stage left"));
        manager.setWorkspaceTitle(second, QStringLiteral("  "));
        QCOMPARE(second->windowTitle(), QStringLiteral("Workspace 2"));
        QCOMPARE(changed.count(), 5);

        // Closed by its own title bar: it leaves the list as well.
        third->show();
        third->close();
        QTRY_VERIFY(third.isNull());
        QCOMPARE(manager.workspaceWindows(), (QList<DockWorkspaceWindow *>{first, second}));
        QCOMPARE(changed.count(), 6);

        changed.clear();
        manager.closeAllWorkspaces();
        QVERIFY(manager.workspaceWindows().isEmpty());
        QCOMPARE(changed.count(), 2);
        QTRY_VERIFY(first.isNull() && second.isNull());
        QCOMPARE(changed.count(), 2);

        // Numbers keep growing after a close.
        QPointer<DockWorkspaceWindow> fourth = manager.createWorkspace();
        QCOMPARE(fourth->number(), 4);
        manager.closeWorkspace(nullptr, true);
        QCOMPARE(manager.workspaceWindows().size(), 1);
    }

    void updateCheckReportsOnlyWhenAsked()
    {
        UpdateChecker checker(nullptr);
        QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
        QSignalSpy none(&checker, &UpdateChecker::noUpdateAvailable);
        QSignalSpy failed(&checker, &UpdateChecker::checkFailed);

        checker.checkForUpdates(true);
        QCOMPARE(checker.checkCount(), 1);
        QCOMPARE(failed.count(), 0);

        checker.checkForUpdates(false);
        QCOMPARE(checker.checkCount(), 2);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("No update service is configured."));
        QCOMPARE(available.count() + none.count(), 0);
    }

    void shortcutTreeListsAndFilters()
    {
        QMainWindow window;
        auto *editor = new Shortcuts;
        window.setCentralWidget(editor);
        addAction(&window, QStringLiteral("actionSave"), QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")));
        addAction(&window, QStringLiteral("actionQuit"), QStringLiteral("Quit"), QKeySequence(QStringLiteral("Ctrl+Q")));
        QAction *digit = addAction(&window, QStringLiteral("digit1"), QStringLiteral("Digit 1"), QKeySequence(Qt::Key_1));
        digit->setProperty("shortcutCategory", QStringLiteral(" Light Keyboard "));
        QAction *about = addAction(&window, QString(), QStringLiteral("About"));
        about->setProperty("showInShortcuts", true);
        addAction(&window, QStringLiteral("actionNew"), QStringLiteral("New"));              // no shortcut
        addAction(&window, QStringLiteral("actionBlank"), QString(), QKeySequence(Qt::Key_F5)); // no text
        addAction(&window, QStringLiteral("actionSave"), QStringLiteral("Save again"), QKeySequence(Qt::Key_F6));
        // An action of a widget inside the window counts too.
        auto *inner = new QWidget(editor);
        addAction(inner, QStringLiteral("actionPaste"), QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")));

        editor->rebuildTree();
        auto *tree = editor->findChild<QTreeWidget *>(QStringLiteral("shortcutTree"));
        QVERIFY(tree);
        QCOMPARE(editor->actionCount(), 5);
        QCOMPARE(tree->topLevelItemCount(), 2);
        const QString save = QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText);
        QStringList all = visibleRows(tree);
        all.sort();
        QStringList expected{QStringLiteral("General/About\t"),
                             QStringLiteral("General/Paste\t")
                                 + QKeySequence(QStringLiteral("Ctrl+V")).toString(QKeySequence::NativeText),
                             QStringLiteral("General/Quit\t")
                                 + QKeySequence(QStringLiteral("Ctrl+Q")).toString(QKeySequence::NativeText),
                             QStringLiteral("General/Save\t") + save,
                             QStringLiteral("Light Keyboard/Digit 1\t1")};
        QCOMPARE(all, expected);

        // The filter matches either column, without regard to case, and
        // hides a category with nothing left.
        auto *filter = editor->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        QVERIFY(filter);
        filter->setText(QStringLiteral("sAVe"));
        QCOMPARE(visibleRows(tree), QStringList{QStringLiteral("General/Save\t") + save});
        filter->setText(QStringLiteral("1"));
        QCOMPARE(visibleRows(tree), QStringList{QStringLiteral("Light Keyboard/Digit 1\t1")});
        filter->setText(QStringLiteral("nothing like it"));
        QVERIFY(visibleRows(tree).isEmpty());

        // A rebuild keeps the filter; an explicit source lists its actions only.
        QWidget other;
        addAction(&other, QStringLiteral("actionGo"), QStringLiteral("Go"), QKeySequence(Qt::Key_Space));
        editor->setActionSource(&other);
        filter->setText(QStringLiteral("g"));
        editor->rebuildTree();
        QCOMPARE(editor->actionCount(), 1);
        QCOMPARE(visibleRows(tree).size(), 1);
        filter->setText(QStringLiteral("x"));
        QVERIFY(visibleRows(tree).isEmpty());
    }

    void shortcutFormNames()
    {
        Shortcuts editor;
        QCOMPARE(editor.objectName(), QStringLiteral("Shortcuts"));
        QCOMPARE(editor.windowTitle(), QStringLiteral("Shortcuts"));
        auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("shortcutTree"));
        QVERIFY(tree);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Action"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Shortcut"));
        QVERIFY(tree->isSortingEnabled());
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("filterEdit"))->placeholderText(),
                 QStringLiteral("Search shortcuts..."));
        for (const char *name : {"importButton", "exportButton", "disableButton", "resetButton"}) {
            auto *button = editor.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(button, name);
            QVERIFY2(!button->isEnabled(), name);
        }
        QCOMPARE(editor.actionCount(), 0);
    }

    void preferenceWindowForm()
    {
        QWidget main;
        PreferenceWindow window(&main);
        QCOMPARE(window.objectName(), QStringLiteral("PreferenceWindow"));
        QCOMPARE(window.metaObject()->className(), "PreferenceWindow");
        QCOMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(window.accessibleName(), QStringLiteral("Preferences"));
        QVERIFY(window.isWindow());

        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 3);
        const QStringList names{QStringLiteral("Audio"), QStringLiteral("Light"), QStringLiteral("Video")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), names.at(i));
            QCOMPARE(tabs->tabText(i), names.at(i));
        }

        auto *label = window.findChild<QLabel *>(QStringLiteral("audioSettingsLabel"));
        QVERIFY(label);
        QVERIFY(label->text().isEmpty());
        auto *engine = new BassEngine;
        window.setBassEngine(engine);
        QCOMPARE(window.bassEngine(), engine);
        QVERIFY(label->text().contains(QString::number(BassEngine::sampleRate)));
        QVERIFY(label->text().contains(QString::number(BassEngine::bufferSizeMs)));
        delete engine;
        QCOMPARE(window.bassEngine(), nullptr);
        QCOMPARE(window.cueTable(), nullptr);
    }

    void aboutWindowForm()
    {
        AboutWindow about(nullptr);
        QCOMPARE(about.objectName(), QStringLiteral("AboutWindow"));
        QVERIFY(about.windowFlags().testFlag(Qt::Dialog));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Orvalis"));
        QCOMPARE(about.accessibleName(), QStringLiteral("About"));
        auto *image = about.findChild<QLabel *>(QStringLiteral("imagelabel"));
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), QSize(256, 256));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("versionlabel"))->text(),
                 QCoreApplication::applicationVersion());
    }

    void themeParsesAndMatches()
    {
        QFile file(QStringLiteral(":/styles/orvalis_dark.qss"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString sheet = QString::fromUtf8(file.readAll());
        QVERIFY(sheet.contains(QLatin1String("MainBouton[transportRole=\"go\"]")));

        StyleWarnings warnings;
        qApp->setStyleSheet(sheet);

        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        const auto button = [&](const char *role, bool override) {
            auto *b = new MainBouton(&host);
            b->setProperty("transportRole", QLatin1String(role));
            if (override)
                b->setProperty("manualOverrideActive", QStringLiteral("true"));
            b->setFixedSize(80, 40);
            layout->addWidget(b);
            return b;
        };
        MainBouton *go = button("go", false);
        MainBouton *stop = button("stop", false);
        MainBouton *autom = button("autom", false);
        MainBouton *overridden = button("autom", true);
        auto *cpu = new QProgressBar(&host);
        cpu->setObjectName(QStringLiteral("cpuBar"));
        cpu->setValue(100);
        cpu->setFixedWidth(80);
        layout->addWidget(cpu);
        auto *dock = new OrvDockWidget(&host);
        dock->setObjectName(QStringLiteral("mixerDockWidget"));
        layout->addWidget(dock);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QColor goColour = centreColour(go);
        QVERIFY2(goColour.green() > goColour.red() && goColour.green() > goColour.blue(), qPrintable(goColour.name()));
        const QColor stopColour = centreColour(stop);
        QVERIFY2(stopColour.red() > stopColour.green() && stopColour.red() > stopColour.blue(),
                 qPrintable(stopColour.name()));
        const QColor automColour = centreColour(autom);
        QVERIFY2(qAbs(automColour.red() - automColour.green()) < 16, qPrintable(automColour.name()));
        const QColor overrideColour = centreColour(overridden);
        QVERIFY2(overrideColour.red() > overrideColour.green() + 24, qPrintable(overrideColour.name()));
        QCOMPARE(cpu->height(), 8);
        const QColor cpuColour = centreColour(cpu);
        QVERIFY2(cpuColour.red() > cpuColour.blue() + 64, qPrintable(cpuColour.name()));

        QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));
        qApp->setStyleSheet(QString());
    }
};

ORV_TEST_MAIN(TestWindowStubs)
#include "tst_windowstubs.moc"
