#pragma once

// Opens the main window as the program starts it, switches its language
// through View > Language, and finds the keys of both keypads and of the
// Programmer that are hidden, cut or out of their panel's view.

#include "MainWindowRig.h"

#include "core/Language.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>

namespace KeypadFit {

// Runs what the window posted: its first layout, the panels' working sizes.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window started in the language, maximised on the screen.
inline std::unique_ptr<MainWindow> startWindow(const char *code)
{
    applyLanguage(qApp, QString::fromLatin1(code));
    auto window = std::make_unique<MainWindow>();
    window->showMaximized();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    settle();
    return window;
}

// Picks the language's entry of View > Language (English first, then
// French), as a click does.
inline bool chooseLanguage(MainWindow *window, const QString &code)
{
    QMenu *menu = window->languageMenu();
    const int entry = code == QLatin1String("fr") ? 1 : 0;
    if (!menu || menu->actions().size() <= entry)
        return false;
    menu->actions().at(entry)->trigger();
    settle();
    return currentLanguage() == code;
}

struct Key
{
    QString name; // panel/objectName
    QPushButton *button = nullptr;
};

// Every key of the transport keypad, the light keypad and the Programmer.
inline QList<Key> keys(MainWindow *window)
{
    QList<Key> found;
    const auto add = [&found](const QString &panel, const QList<QPushButton *> &buttons) {
        for (QPushButton *button : buttons)
            found.append({panel + QLatin1Char('/') + button->objectName(), button});
    };
    if (auto *transport = window->findChild<MainKeyBoard *>())
        add(QStringLiteral("MainKeyBoard"), transport->findChildren<QPushButton *>());
    if (LightKeyBoard *light = window->lightKeyBoard())
        add(QStringLiteral("LightKeyBoard"), light->findChildren<QPushButton *>());
    if (auto *programmer = window->findChild<Orvalis::Light::ProgrammerWindow *>())
        add(QStringLiteral("Programmer"), programmer->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly));
    return found;
}

struct PeekButton : QPushButton
{
    using QPushButton::initStyleOption;
};

// The width the button's style leaves for its text, and what the text takes.
inline QPair<int, int> textRoomAndNeed(QPushButton *button)
{
    QStyleOptionButton option;
    (button->*(&PeekButton::initStyleOption))(&option);
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int need = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    need += option.fontMetrics.horizontalAdvance(option.text);
    return {contents.width(), need};
}

// The first ancestor that hides part of the widget, or null.
inline QWidget *clippingAncestor(QWidget *widget)
{
    QWidget *window = widget->window();
    const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        const QRect area = parent == window ? window->rect() : QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
        if (!area.contains(shown))
            return parent;
        if (parent == window)
            break;
    }
    return nullptr;
}

// One line per key the operator cannot read or reach whole.
inline QStringList faults(MainWindow *window)
{
    QStringList lines;
    const QList<Key> all = keys(window);
    if (all.isEmpty())
        lines << QStringLiteral("no keys");
    for (const Key &key : all) {
        const QString label = QStringLiteral("%1 \"%2\"").arg(key.name, key.button->text());
        if (!key.button->isVisible()) {
            lines << label + QStringLiteral(": hidden");
            continue;
        }
        const auto [room, need] = textRoomAndNeed(key.button);
        if (room < need)
            lines << label + QStringLiteral(": %1 px for a text of %2 px").arg(room).arg(need);
        if (key.button->height() < key.button->minimumSizeHint().height())
            lines << label + QStringLiteral(": %1 px high, needs %2").arg(key.button->height())
                                 .arg(key.button->minimumSizeHint().height());
        if (QWidget *clip = clippingAncestor(key.button))
            lines << label + QStringLiteral(": cut by %1 (%2)").arg(clip->objectName(),
                                                                       QString::fromLatin1(clip->metaObject()->className()));
    }
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        lines << QStringLiteral("window larger than the screen");
    return lines;
}

// Each key's size, by key.
inline QMap<QString, QSize> keySizes(MainWindow *window)
{
    QMap<QString, QSize> sizes;
    for (const Key &key : keys(window))
        sizes.insert(key.name, key.button->size());
    return sizes;
}

// The lines of two size maps that differ.
inline QStringList sizeDifferences(const QMap<QString, QSize> &switched, const QMap<QString, QSize> &started)
{
    QStringList lines;
    QStringList names = switched.keys() + started.keys();
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        const QSize a = switched.value(name);
        const QSize b = started.value(name);
        if (a != b)
            lines << QStringLiteral("%1: %2x%3 after the switch, %4x%5 at start")
                         .arg(name)
                         .arg(a.width())
                         .arg(a.height())
                         .arg(b.width())
                         .arg(b.height());
    }
    return lines;
}

// The languages a window starts in.
inline void startLanguages()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("French") << QStringLiteral("fr");
}

// The languages a window starts in and is then switched to, in turn.
inline void switchPaths()
{
    QTest::addColumn<QStringList>("path");
    QTest::newRow("English to French") << QStringList{QStringLiteral("en"), QStringLiteral("fr")};
    QTest::newRow("French to English") << QStringList{QStringLiteral("fr"), QStringLiteral("en")};
    QTest::newRow("English, French, English")
        << QStringList{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("en")};
}

// The two checks on the window, for the test programs of each screen.
class Session
{
    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    void open(const QString &code)
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window = startWindow(qPrintable(code));
        QVERIFY(m_window);
    }

    static void report(const QStringList &lines)
    {
        // One line each: a failure message is cut short.
        for (const QString &line : lines)
            qWarning().noquote() << line;
    }

public:
    void prepare()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
    }

    void close()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        applyLanguage(qApp, QStringLiteral("en"));
    }

    // A window started in the language shows every key whole and in view.
    void checkStart()
    {
        QFETCH(QString, language);
        open(language);
        QVERIFY(m_window);
        const QStringList lines = faults(m_window.get());
        report(lines);
        QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(lines.size())));
    }

    // After each switch every key is whole and in view, and at the end the
    // keys have the sizes of a window started in the last language.
    void checkSwitch()
    {
        QFETCH(QStringList, path);
        open(path.first());
        QVERIFY(m_window);
        for (const QString &code : path.mid(1)) {
            QVERIFY(chooseLanguage(m_window.get(), code));
            const QStringList lines = faults(m_window.get());
            report(lines);
            QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("%1 faults in %2").arg(lines.size()).arg(code)));
        }
        const QMap<QString, QSize> switched = keySizes(m_window.get());
        open(path.last());
        QVERIFY(m_window);
        const QStringList lines = sizeDifferences(switched, keySizes(m_window.get()));
        report(lines);
        QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("%1 keys differ").arg(lines.size())));
    }
};

} // namespace KeypadFit
