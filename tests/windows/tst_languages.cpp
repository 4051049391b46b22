#include "OrvTest.h"

#include "MainWindowRig.h"

#include "core/Language.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QGroupBox>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <memory>

namespace {

// Texts shown by one part of the window, by where they show.
using Texts = QMap<QString, QString>;

// Words the operator reads alike in English and in French; the light
// keypad's command words stay as the command line shows them.
const QSet<QString> sameInBoth = {
    "GO", "STOP", "PAUSE", "MIDI", "+", "-", "@", "<-", "UV", "PAN", "TILT", "ZOOM", "STROBE", "FOCUS",
    "THRU", "FULL", "PLEASE", "DIMMER", "FIXTURE", "GROUP", "ZERO", "RED", "GREEN", "BLUE", "WHITE", "SEL", "PROG",
    "HIGHLIGHT", "PREVIOUS", "NEXT", "CLEAR", "Fn", ".",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};

// The texts of every button and label among the widget's descendants,
// keyed by object name.
Texts widgetTexts(const QWidget *root, const QString &prefix)
{
    Texts texts;
    const auto add = [&](const QObject *object, const QString &text) {
        if (!text.isEmpty())
            texts.insert(prefix + QLatin1Char('/') + object->objectName(), text);
    };
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        add(button, button->text());
    for (const QLabel *label : root->findChildren<QLabel *>())
        add(label, label->text());
    return texts;
}

void addMenuTexts(const QMenu *menu, const QString &prefix, Texts &texts)
{
    const QList<QAction *> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const QAction *action = actions.at(i);
        if (action->isSeparator())
            continue;
        const QString where = prefix + QLatin1Char('/') + QString::number(i);
        texts.insert(where, action->text());
        if (const QMenu *submenu = action->menu())
            addMenuTexts(submenu, where, texts);
    }
}

// Opens the panel's context menu as a right click does and reads it, its
// submenus included; false when no menu opened.
bool readContextMenu(QDockWidget *dock, Texts &texts)
{
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        addMenuTexts(menu, dock->objectName(), texts);
        menu->close();
    });
    poll.start(0);
    const QPoint centre = dock->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, dock->mapToGlobal(centre));
    QCoreApplication::sendEvent(dock, &event);
    return opened;
}

// An object's name, or its class where it has none.
QString objectLabel(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                           : object->objectName();
}

// Where the object sits among its siblings: its name where no sibling has
// it, else the rank of its entry in the parent's actions for an action or a
// submenu (as the menu lists them), else its rank among the siblings of the
// same label.
QString objectSegment(const QObject *object)
{
    const QString label = objectLabel(object);
    const QObject *parent = object->parent();
    if (!parent)
        return label;
    const auto sameLabel = [&](const QObject *sibling) { return objectLabel(sibling) == label; };
    const QObjectList &siblings = parent->children();
    if (!object->objectName().isEmpty() && std::count_if(siblings.cbegin(), siblings.cend(), sameLabel) == 1)
        return label;
    if (const auto *parentWidget = qobject_cast<const QWidget *>(parent)) {
        const auto *menu = qobject_cast<const QMenu *>(object);
        const QAction *entry = menu ? menu->menuAction() : qobject_cast<const QAction *>(object);
        const int rank = entry ? int(parentWidget->actions().indexOf(entry)) : -1;
        if (rank >= 0)
            return label + QStringLiteral("@%1").arg(rank);
    }
    int rank = 0;
    int count = 0;
    for (const QObject *sibling : siblings) {
        if (!sameLabel(sibling))
            continue;
        if (sibling == object)
            rank = count;
        ++count;
    }
    return count > 1 ? label + QStringLiteral("[%1]").arg(rank) : label;
}

// Where the object sits under root: its segments from root down.
QString objectPath(const QObject *object, const QObject *root)
{
    QStringList segments;
    for (const QObject *o = object; o && o != root; o = o->parent())
        segments.prepend(objectSegment(o));
    return segments.join(QLatin1Char('/'));
}

// Every text the root and its descendants show: buttons, labels, group
// titles, actions, combo items, tabs, dock titles and tool tips, keyed by
// where they sit and what they are.
void addAllTexts(const QObject *root, const QString &prefix, Texts &texts)
{
    QObjectList objects{const_cast<QObject *>(root)};
    for (QObject *child : root->findChildren<QObject *>())
        objects << child;
    for (const QObject *object : std::as_const(objects)) {
        const QString where = prefix + objectPath(object, root);
        const auto add = [&](const QString &what, const QString &text) {
            if (!text.isEmpty())
                texts.insert(where + QLatin1Char('#') + what, text);
        };
        if (const auto *action = qobject_cast<const QAction *>(object)) {
            add(QStringLiteral("text"), action->text());
            add(QStringLiteral("toolTip"), action->toolTip());
            continue;
        }
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (!widget)
            continue;
        add(QStringLiteral("toolTip"), widget->toolTip());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            add(QStringLiteral("text"), button->text());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            add(QStringLiteral("text"), label->text());
        if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            add(QStringLiteral("title"), group->title());
        if (const auto *dock = qobject_cast<const QDockWidget *>(widget))
            add(QStringLiteral("title"), dock->windowTitle());
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(QStringLiteral("item%1").arg(i), combo->itemText(i));
        }
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(QStringLiteral("tab%1").arg(i), tabs->tabText(i));
        }
    }
}

// Texts that may differ between a window switched to a language and one
// started in it: the clock's quit action has no name, so the shortcut list
// keys it by the text it was made with, and it keeps that text.
bool mayDiffer(const QString &where)
{
    return where.contains(QLatin1String("/analogClock/QAction"));
}

// The transport keypad's meters show readings that change by the second:
// their figures are masked, their words kept.
void maskMeterReadings(Texts &texts)
{
    static const QRegularExpression meter(QStringLiteral("/resource(Cpu|Gpu)Label"));
    static const QRegularExpression figure(QStringLiteral("\\d+(\\.\\d+)?"));
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it.key().contains(meter))
            it.value().replace(figure, QStringLiteral("#"));
    }
}

// Has the transport keypad measure once more, so that a window just opened
// shows figures as one that has run for a while does.
void readMetersAgain(QWidget *window)
{
    if (auto *keys = window->findChild<MainKeyBoard *>())
        QMetaObject::invokeMethod(keys, "refreshResourceIndicators");
}

struct PeekButton : QPushButton
{
    using QPushButton::initStyleOption;
};

// The room the button's style leaves for its icon and text, and what they take.
QPair<int, int> contentsRoomAndNeed(QPushButton *button)
{
    QStyleOptionButton option;
    (button->*(&PeekButton::initStyleOption))(&option);
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int need = option.icon.isNull() ? 0 : option.iconSize.width();
    if (!option.text.isEmpty())
        need += (need > 0 ? 4 : 0) + option.fontMetrics.horizontalAdvance(option.text);
    return {contents.width(), need};
}

} // namespace

// The window in one language and then the other: the dock panels' context
// menus, both keypads and the clips' buttons show no text of the other
// language, and follow a switch at run time; after a switch every text reads
// as in a window started in that language.
class TestLanguages : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    void switchTo(const char *code)
    {
        m_window->setLanguage(QString::fromLatin1(code));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Menus rebuilt by the switch drop their old submenus later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the operator reads on the keypads and the panels' context menus;
    // the panels whose menu did not open go to unopened.
    Texts shownTexts(QStringList *unopened) const
    {
        Texts texts;
        texts.insert(widgetTexts(m_window->findChild<MainKeyBoard *>(), QStringLiteral("MainKeyBoard")));
        texts.insert(widgetTexts(m_window->lightKeyBoard(), QStringLiteral("LightKeyBoard")));
        for (const QPointer<OrvDockWidget> &dock : m_window->managedDocks()) {
            if (dock && !readContextMenu(dock, texts))
                *unopened << dock->objectName();
        }
        maskMeterReadings(texts);
        return texts;
    }

    QDockWidget *firstManagedDock() const
    {
        const QList<QPointer<OrvDockWidget>> docks = m_window->managedDocks();
        return docks.isEmpty() ? nullptr : docks.first().data();
    }

    Clip *clipInFirstCell()
    {
        TableauCue *table = m_window->tableauCue();
        if (table->rowCount() == 0)
            table->insertRow(0);
        if (!table->clipAt(0, 0))
            table->createClip(0, 0, Utility::Audio);
        Clip *clip = table->clipAt(0, 0);
        if (clip)
            clip->ensureControls();
        return clip;
    }

    // Top-level widgets that were there before the window: not its own.
    QList<QPointer<QWidget>> m_foreignWindows;

    // Replaces the window by a new one started in the language.
    void openWindow(const char *code)
    {
        closeWindow();
        m_foreignWindows.clear();
        for (QWidget *widget : QApplication::topLevelWidgets())
            m_foreignWindows << widget;
        applyLanguage(qApp, QString::fromLatin1(code));
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_window->isInitDone());
        m_window->showMaximized();
        QVERIFY(m_window->findChild<MainKeyBoard *>());
        QVERIFY(m_window->lightKeyBoard());
        QVERIFY(m_window->managedDocks().size() > 1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One panel in a workspace and a refused command on the command lines.
    void arrangeWindow()
    {
        // One panel in a workspace: the others list it by its numbered title.
        DockWorkspaceManager *manager = m_window->dockWorkspaceManager();
        DockWorkspaceWindow *workspace = manager->createWorkspace();
        QVERIFY(workspace);
        manager->moveDockToWorkspace(firstManagedDock(), workspace, Qt::LeftDockWidgetArea);

        // A refused line stays on both command lines.
        m_window->lightKeyBoard()->triggerThru();
        m_window->lightKeyBoard()->triggerPlease();
    }

    void closeWindow()
    {
        if (m_window)
            m_window->dockWorkspaceManager()->closeAllWorkspaces();
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every text of the window, its own windows among them, and of the
    // top-level widgets without parent it made.
    Texts windowTexts() const
    {
        Texts texts;
        addAllTexts(m_window.get(), QStringLiteral("MainWindow/"), texts);
        QMap<QString, int> ranks;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->parent() || widget == m_window.get() || m_foreignWindows.contains(widget))
                continue;
            const QString label = objectLabel(widget);
            const QString prefix = label + QStringLiteral("[%1]/").arg(ranks[label]++);
            addAllTexts(widget, prefix, texts);
        }
        maskMeterReadings(texts);
        return texts;
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        openWindow("en");
        arrangeWindow();
    }

    void cleanupTestCase()
    {
        closeWindow();
    }

    // Texts given in both languages, and one of each kind of text that is
    // made once and relabelled later.
    void expectedTexts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // "panel": a panel still in the main window; its menu's third entry
        // is the move submenu.
        QTest::newRow("move submenu") << "panel/2" << "Move to" << "Déplacer vers";
        QTest::newRow("move to main window") << "panel/2/0" << "Main window" << "Fenetre principale";
        QTest::newRow("move to workspace") << "panel/2/1" << "Workspace 1" << "Espace 1";
        QTest::newRow("move to new window") << "panel/2/3" << "New dock window" << "Nouvelle fenetre de docks";
        // A refused line stays on the command line, keyed words as they are.
        QTest::newRow("refused line mirrored") << "MainKeyBoard/lightCommandMirrorLabel" << "Light cmd THRU"
                                           << "Commande lumiere THRU";
        QTest::newRow("transport key") << "MainKeyBoard/FadeAllButton" << "FADE ALL" << "FONDU GÉNÉRAL";
    }
    void expectedTexts()
    {
        QFETCH(QString, where);
        QFETCH(QString, english);
        QFETCH(QString, french);
        const QList<QPointer<OrvDockWidget>> docks = m_window->managedDocks();
        QVERIFY(docks.size() > 1 && docks.at(1));
        where.replace(QRegularExpression(QStringLiteral("^panel")), docks.at(1)->objectName());
        for (const auto &[code, expected] : {std::pair{"en", english}, std::pair{"fr", french}, std::pair{"en", english}}) {
            switchTo(code);
            QStringList unopened;
            const Texts texts = shownTexts(&unopened);
            QVERIFY2(unopened.isEmpty(), qPrintable(unopened.join(QStringLiteral(", "))));
            QVERIFY2(texts.contains(where), qPrintable(where));
            QCOMPARE(texts.value(where), expected);
        }
    }

    // A text left in the other language reads alike in both: only words of
    // both languages may.
    void noTextOfTheOtherLanguage()
    {
        QStringList unopened;
        switchTo("en");
        const Texts english = shownTexts(&unopened);
        switchTo("fr");
        const Texts french = shownTexts(&unopened);
        switchTo("en");
        const Texts again = shownTexts(&unopened);
        QVERIFY2(unopened.isEmpty(), qPrintable(unopened.join(QStringLiteral(", "))));
        QVERIFY(!english.isEmpty());
        QCOMPARE(french.keys(), english.keys());
        QStringList alike;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (french.value(it.key()) == it.value() && !sameInBoth.contains(it.value()))
                alike << it.key() + QStringLiteral(": ") + it.value();
        }
        QVERIFY2(alike.isEmpty(), qPrintable(alike.join(QLatin1Char('\n'))));
        // Back in English, every text is the English one again.
        QCOMPARE(again, english);
    }

    // The Play and Stop buttons of a clip show their whole text, or their
    // icon alone with the text as tooltip where the cell is too narrow;
    // never a cut text, in either language, at any column width.
    void clipButtonsNeverCut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<QString>("play");
        for (const int width : {60, 137, 240, 400}) {
            QTest::addRow("en, %d px", width) << "en" << width << "Play";
            QTest::addRow("fr, %d px", width) << "fr" << width << "Lecture";
        }
    }
    void clipButtonsNeverCut()
    {
        QFETCH(QString, language);
        QFETCH(int, columnWidth);
        QFETCH(QString, play);
        Clip *clip = clipInFirstCell();
        QVERIFY(clip);
        // Made in the other language, then switched.
        switchTo(language == QLatin1String("fr") ? "en" : "fr");
        m_window->tableauCue()->setColumnWidth(0, columnWidth);
        switchTo(qPrintable(language));
        QTRY_VERIFY(qAbs(clip->width() - columnWidth) <= 4);
        auto *playButton = clip->findChild<QPushButton *>(QStringLiteral("Play"));
        auto *stopButton = clip->findChild<QPushButton *>(QStringLiteral("Stop"));
        QVERIFY(playButton && stopButton);
        const QString stop = QStringLiteral("Stop");
        for (const auto &[button, text] : {std::pair{playButton, play}, std::pair{stopButton, stop}}) {
            const QString shown = button->text().isEmpty() ? button->toolTip() : button->text();
            QCOMPARE(shown, text);
            if (button->width() == 0)
                continue; // no room left beside Play
            const auto [room, need] = contentsRoomAndNeed(button);
            QVERIFY2(room >= need, qPrintable(QStringLiteral("%1: %2 px for %3 px").arg(text).arg(room).arg(need)));
        }
        if (columnWidth >= 240) {
            QCOMPARE(playButton->text(), play);
            QCOMPARE(stopButton->text(), stop);
        }
    }

    // After a switch at run time the window and its windows show every text
    // as a window started in that language does.
    void switchShowsWhatAStartShows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("English to French") << "en" << "fr";
        QTest::newRow("French to English") << "fr" << "en";
    }
    void switchShowsWhatAStartShows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        openWindow(qPrintable(from));
        switchTo(qPrintable(to));
        readMetersAgain(m_window.get());
        const Texts switched = windowTexts();
        openWindow(qPrintable(to));
        readMetersAgain(m_window.get());
        const Texts started = windowTexts();
        QVERIFY(!started.isEmpty());
        QSet<QString> keys(switched.keyBegin(), switched.keyEnd());
        keys.unite(QSet<QString>(started.keyBegin(), started.keyEnd()));
        QStringList differences;
        for (const QString &key : std::as_const(keys)) {
            const QString afterSwitch = switched.value(key, QStringLiteral("-"));
            const QString atStart = started.value(key, QStringLiteral("-"));
            if (afterSwitch != atStart && !mayDiffer(key))
                differences << QStringLiteral("%1: \"%2\" after the switch, \"%3\" at start")
                                   .arg(key, afterSwitch, atStart);
        }
        differences.sort();
        // One line each: a failure message is cut short.
        for (const QString &difference : std::as_const(differences))
            qWarning().noquote() << difference;
        QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 texts differ").arg(differences.size())));
        // The window stays as the other tests expect it.
        arrangeWindow();
    }
};

ORV_TEST_MAIN_TWO_SCREENS(TestLanguages)
#include "tst_languages.moc"
