/*
 * Checks the channel window, the bank of pages inside it and the ChanelWidget that hosts it, all
 * working on the shared LightController. A selection rebuilds the pages, list, labels and buttons
 * at once, while value changes reach the display through a throttled refresh that is counted. On a
 * language change the host replaces its window, so tests read it again afterwards instead of
 * keeping a plain pointer. Since the controller lives through all the tests, init() clears the
 * programmer and the selection before each one.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "RenderRig.h"
#include "core/Language.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/ChannelPageBank.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/programmer/RotaryEncoderWidget.h"
#include "lightwindows/programmer/Ui_ChanelWidget.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

const QString kDimmer = QStringLiteral("Dimmer");
const QString kW1 = QStringLiteral("w1");
const QString kW2 = QStringLiteral("w2");
const QString kBar = QStringLiteral("bar");

// The default of one bank with Dimmer is enough for tests that look only at the page's name or
// place.
ChannelPageDefinition page(const QString &name, const QList<QStringList> &banks = {{QStringLiteral("Dimmer")}})
{
    // Aggregate initialization: the values go in by position, so it depends on name being declared
    // before banks.
    return ChannelPageDefinition{name, banks};
}

QStringList pageNames(const ChannelPageBank *bank)
{
    QStringList names;
    for (const ChannelPage *page : bank->pages())
        names << page->name();
    return names;
}

// Reads the uuid stored under Qt::UserRole, because the visible text is made of the user number
// and the name.
QStringList listed(const QListWidget *list)
{
    QStringList uuids;
    for (int i = 0; i < list->count(); ++i)
        uuids << list->item(i)->data(Qt::UserRole).toString();
    return uuids;
}

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // Create it before the window under test, so that the variable is already set when the window
    // is built.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    // Removes the variable instead of putting back an earlier value, so two objects for the same
    // name must not be nested.
    ~ScopedEnv() { qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char *m_name;
};

} // namespace

// The tests share one patch, which is filled once and not changed afterwards. The programmer and
// the selection are shared as well, but start empty in each test.
class TestChannelWindow : public QObject
{
    Q_OBJECT

    LightController *light() const { return LightController::instance(); }
    // Gives null when no child has this object name. The callers use the result unchecked, so a
    // renamed button ends the run with a crash instead of a failed check.
    QPushButton *button(const ChannelWindow &window, const char *name) const
    {
        return window.findChild<QPushButton *>(QLatin1String(name));
    }
    // A missing label gives a text that no window shows, so the comparison fails and names the
    // cause.
    QString labelText(const ChannelWindow &window, const char *name) const
    {
        auto *label = window.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }

private slots:
    // Runs once, before the first test. The rig must hold exactly the two washes and the bar that
    // the uuid constants refer to.
    void initTestCase()
    {
        fillRig(*light()->patch());
        QCOMPARE(light()->patch()->fixtures().size(), 3);
    }

    // Runs before every test and data row. Some tests leave a fade of 2000 ms or entries behind,
    // so the fade is reset and the entries are dropped without any fade.
    void init()
    {
        light()->programmer()->setFadeMs(0);
        light()->programmer()->clearImmediately();
        light()->selectionManager()->clearSelection();
    }

    // Uses the page bank alone, without a window, from no pages through three pages to a replaced
    // set.
    void bankReplacesAndShowsOnePage()
    {
        ChannelPageBank bank;
        QSignalSpy changed(&bank, &ChannelPageBank::pageChanged);
        bank.setPages({});
        QCOMPARE(bank.currentIndex(), -1);
        QVERIFY(!bank.currentPage());
        QVERIFY(bank.pages().isEmpty());
        QVERIFY(bank.pageButtons().isEmpty());
        bank.refreshCurrentPage(); // nothing to refresh

        bank.setPages({page(QStringLiteral("Intensity")), page(QStringLiteral("Color")), page(QStringLiteral("Gobo"))});
        QCOMPARE(bank.currentIndex(), 0);
        QCOMPARE(bank.currentPage(), bank.pages().first());
        QVERIFY(bank.pageButtons().first()->isChecked());
        QVERIFY(!bank.pages().first()->isHidden());
        QVERIFY(bank.pages().at(1)->isHidden());
        // Selecting the first page is part of setPages() and sends no pageChanged, so the owner
        // has to update itself after setting pages.
        QCOMPARE(changed.size(), 0);

        // A click goes through the same change of page as a call would, and sends the signal once
        // with the new index.
        bank.pageButtons().at(2)->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(bank.currentPage()->name(), QStringLiteral("Gobo"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bank.pages().at(i)->isHidden(), i != 2);
            QCOMPARE(bank.pageButtons().at(i)->isChecked(), i == 2);
        }

        // With three pages, -1 and 3 are the nearest indexes outside. They change nothing and send
        // nothing.
        for (int outside : {-1, 3})
            bank.setCurrentPage(outside);
        QCOMPARE(bank.currentIndex(), 2);
        QCOMPARE(changed.size(), 1);

        // The old pages go with the event loop.
        QPointer<ChannelPage> old = bank.pages().first();
        // The new pages are in place at once, but the old one is deleted later. The QPointer turns
        // null when that happens, and QTRY_VERIFY runs the event loop so that it can.
        bank.setPages({page(QStringLiteral("Beam"))});
        QCOMPARE(pageNames(&bank), QStringList{QStringLiteral("Beam")});
        QCOMPARE(bank.pageButtons().size(), 1);
        QTRY_VERIFY(!old);
    }

    // Follows one window through four states: no selection, two washes, the bar, and no selection
    // again.
    void selectionBuildsFamilyPagesAndKeepsTheCurrentOne()
    {
        ChannelWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("ChannelWindow"));
        QCOMPARE(labelText(window, "channelPageLabel"), QStringLiteral("Page: --"));
        QCOMPARE(labelText(window, "channelBankLabel"), QStringLiteral("Bank: -"));
        QVERIFY(!button(window, "btnChannelStorePalette")->isEnabled());

        LightSelectionManager *selection = light()->selectionManager();
        // The checks below run without waiting, so the window must rebuild its pages inside the
        // selection change.
        selection->setSelection({kW1, kW2});
        ChannelPageBank *bank = window.pageBank();
        QCOMPARE(pageNames(bank), (QStringList{QStringLiteral("Intensity"), QStringLiteral("Position"),
                                               QStringLiteral("Color"), QStringLiteral("Shutter")}));
        QCOMPARE(window.currentPageName(), QStringLiteral("Intensity"));
        QCOMPARE(labelText(window, "channelPageLabel"), QStringLiteral("Page: Intensity"));
        // Pages and banks are numbered from 0 in the code, but the label counts from 1.
        QCOMPARE(labelText(window, "channelBankLabel"), QStringLiteral("Bank: 1/1"));
        QCOMPARE(labelText(window, "channelSelectionCaption"), QStringLiteral("2 fixtures selectionnees"));
        // The first page has none before it. Previous and next stop at the ends instead of
        // wrapping round.
        QVERIFY(!button(window, "btnChannelPrevPage")->isEnabled());
        QVERIFY(button(window, "btnChannelNextPage")->isEnabled());
        QVERIFY(button(window, "btnChannelClearPage")->isEnabled());
        QVERIFY(button(window, "btnChannelStorePalette")->isEnabled());

        // Two steps, from Intensity at 0 past Position to Color at 2.
        button(window, "btnChannelNextPage")->click();
        button(window, "btnChannelNextPage")->click();
        QCOMPARE(window.currentPageName(), QStringLiteral("Color"));
        QCOMPARE(labelText(window, "channelPageLabel"), QStringLiteral("Page: Color"));
        // Navigation re-evaluates the buttons: the way back is open.
        QVERIFY(button(window, "btnChannelPrevPage")->isEnabled());
        QVERIFY(button(window, "btnChannelNextPage")->isEnabled());

        // A page button shows its page with its labels and buttons.
        bank->pageButtons().last()->click();
        // The labels and buttons must also follow a change made in the bank itself, not only one
        // made with the window's own previous and next buttons.
        QCOMPARE(window.currentPageName(), QStringLiteral("Shutter"));
        QCOMPARE(labelText(window, "channelPageLabel"), QStringLiteral("Page: Shutter"));
        QVERIFY(!button(window, "btnChannelNextPage")->isEnabled());
        QVERIFY(button(window, "btnChannelPrevPage")->isEnabled());
        bank->pageButtons().at(2)->click();
        QCOMPARE(window.currentPageName(), QStringLiteral("Color"));

        // Another selection that still has Color keeps it current.
        selection->setSelection({kBar});
        // Color moves from index 2 to index 1 here, so the current page is found again by its
        // name; keeping the index would point past the end.
        QCOMPARE(pageNames(bank), (QStringList{QStringLiteral("Intensity"), QStringLiteral("Color")}));
        QCOMPARE(window.currentPageName(), QStringLiteral("Color"));
        QVERIFY(!bank->currentPage()->isHidden());

        // An empty selection leaves no page; the page label keeps its text.
        selection->clearSelection();
        QVERIFY(bank->pages().isEmpty());
        QCOMPARE(bank->currentIndex(), -1);
        QCOMPARE(window.currentPageName(), QString());
        QCOMPARE(labelText(window, "channelBankLabel"), QStringLiteral("Bank: -"));
        QCOMPARE(labelText(window, "channelPageLabel"), QStringLiteral("Page: Color"));
        QCOMPARE(labelText(window, "channelSelectionCaption"), QStringLiteral("Aucune fixture ou groupe selectionne"));
        // All of these act on the selection or on a page and have nothing to work on now. Clear
        // All stays enabled because it also reaches entries of fixtures that are not selected.
        for (const char *name : {"btnChannelPrevPage", "btnChannelNextPage", "btnChannelPrevBank", "btnChannelNextBank",
                                 "btnChannelClearPage", "btnChannelClearSelection", "btnChannelStorePalette",
                                 "btnChannelRecordCue"})
            QVERIFY2(!button(window, name)->isEnabled(), name);
        QVERIFY(button(window, "btnChannelClearAll")->isEnabled());
    }

    void bankNavigationStepsThroughBanks()
    {
        ChannelWindow window;
        light()->selectionManager()->setSelection({kW1});
        // Five names for a page with four encoders: mid(0, 4) fills the first bank and mid(4)
        // leaves Amber alone in the second.
        const QStringList five = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                                  QStringLiteral("White"), QStringLiteral("Amber")};
        // Puts the pages straight into the bank, as the pages built for this selection are not the
        // two-bank case needed here.
        window.pageBank()->setPages({page(QStringLiteral("Color"), {five.mid(0, 4), five.mid(4)})});
        ChannelPage *color = window.pageBank()->currentPage();
        QVERIFY(color);
        QSignalSpy banks(color, &ChannelPage::bankChanged);
        // The buttons' states follow the selection, not these pages: the
        // slots are called as the buttons would.
        const auto click = [&window](const char *slot) { QVERIFY(QMetaObject::invokeMethod(&window, slot)); };
        // invokeMethod finds the slot by its name at run time and returns false for an unknown
        // one, so a renamed slot fails the test instead of passing unnoticed.
        click("onNextBankClicked");
        QCOMPARE(color->currentBank(), 1);
        QCOMPARE(labelText(window, "channelBankLabel"), QStringLiteral("Bank: 2/2"));
        QVERIFY(button(window, "btnChannelPrevBank")->isEnabled());
        QVERIFY(!button(window, "btnChannelNextBank")->isEnabled());
        click("onNextBankClicked"); // already the last
        QCOMPARE(color->currentBank(), 1);
        click("onPrevBankClicked");
        QCOMPARE(color->currentBank(), 0);
        // One change up and one down. The call made on the last bank did not count, so stopping at
        // the end sends no signal.
        QCOMPARE(banks.size(), 2);
    }

    void listShowsTheSelectionByUserNumber()
    {
        ChannelWindow window;
        // Selected in the reverse of the expected order, so a list that merely kept the selection
        // order would fail.
        light()->selectionManager()->setSelection({kBar, kW2, kW1});
        QCOMPARE(listed(window.selectionList()), (QStringList{kW1, kW2, kBar}));
        QCOMPARE(window.selectionList()->item(0)->text(), QStringLiteral("1 - w1"));
        QCOMPARE(window.selectionList()->selectionMode(), QAbstractItemView::NoSelection);
    }

    // Clear Selection removes the entries of the selected fixtures but leaves them selected; Clear
    // All removes every entry and the selection as well.
    void clearsTouchTheProgrammerAndTheSelection()
    {
        ChannelWindow window;
        LightProgrammer *programmer = light()->programmer();
        LightSelectionManager *selection = light()->selectionManager();
        // The bar gets an entry too but is not selected, which shows where the first clearing
        // stops.
        for (const QString &uuid : {kW1, kW2, kBar})
            programmer->setParameterImmediate(uuid, QStringLiteral("Red"), 0.5, QStringLiteral("Test"));
        selection->setSelection({kW1, kW2});

        button(window, "btnChannelClearSelection")->click();
        QVERIFY(!programmer->hasEntry(kW1, QStringLiteral("Red")));
        QVERIFY(!programmer->hasEntry(kW2, QStringLiteral("Red")));
        QVERIFY(programmer->hasEntry(kBar, QStringLiteral("Red")));
        QCOMPARE(selection->selectedFixtureUuids(), (QStringList{kW1, kW2}));

        // Clear All does not wait for the programmer's fade.
        programmer->setFadeMs(2000);
        // The bar's Red entry from above is still there as well, so an empty programmer proves
        // that Clear All goes beyond the selection. With a fade of 2000 ms it could not be empty
        // right after the click if the clearing faded.
        programmer->setParameterImmediate(kW1, kDimmer, 0.7, QStringLiteral("Test"));
        button(window, "btnChannelClearAll")->click();
        QVERIFY(programmer->isEmpty());
        QVERIFY(!selection->hasSelection());
    }

    // The window only sends a signal and leaves storing to whoever listens. A selection is enough
    // for the buttons to work; the programmer is empty here and stays so.
    void storeAndRecordAreOnlyAskedFor()
    {
        ChannelWindow window;
        light()->selectionManager()->setSelection({kW1});
        QSignalSpy store(&window, &ChannelWindow::storePaletteRequested);
        QSignalSpy record(&window, &ChannelWindow::recordCueRequested);
        button(window, "btnChannelStorePalette")->click();
        button(window, "btnChannelRecordCue")->click();
        QCOMPARE(store.size(), 1);
        QCOMPARE(record.size(), 1);
        QVERIFY(light()->programmer()->isEmpty());
    }

    // The type comes from the page name alone, ignoring case. Some names share a type, such as
    // Dimmer with Intensity and Focus with Beam, and 0 stands for a page without a palette type.
    void paletteTypeOfThePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("color") << "Color" << 1;
        QTest::newRow("position") << "Position" << 2;
        QTest::newRow("beam") << "Beam" << 3;
        QTest::newRow("gobo") << "Gobo" << 4;
        QTest::newRow("intensity") << "Intensity" << 5;
        QTest::newRow("shutter") << "Shutter" << 6;
        QTest::newRow("dimmer") << "Dimmer" << 5;
        QTest::newRow("strobe") << "strobe" << 6;
        QTest::newRow("focus") << "Focus" << 3;
        QTest::newRow("prism") << "Prism" << 0;
        QTest::newRow("control") << "Control" << 0;
        QTest::newRow("custom") << "Custom" << 0;
        QTest::newRow("no page") << "" << 0;
    }
    void paletteTypeOfThePage()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        ChannelWindow window;
        // An empty name means no page at all, for which currentPageName() returns an empty text as
        // well.
        window.pageBank()->setPages(name.isEmpty() ? QList<ChannelPageDefinition>{} : QList{page(name)});
        QCOMPARE(window.currentPageName(), name);
        QCOMPARE(static_cast<int>(window.currentPaletteType()), type);
    }

    // Sends many more changes than the interval allows refreshes, then compares the count with the
    // time that really passed, so that a slow machine does not make the test fail.
    void valueChangesAreThrottled()
    {
        ScopedEnv interval("ORVALIS_LIGHT_UI_REFRESH_MS", "500");
        ChannelWindow window;
        light()->selectionManager()->setSelection({kW1});
        LightProgrammer *programmer = light()->programmer();
        QElapsedTimer clock;
        clock.start();
        // One hundred changes at least 20 ms apart take 2 seconds or more, which spans several
        // intervals of 500 ms.
        for (int i = 0; i < 100; ++i) {
            programmer->setParameterImmediate(kW1, kDimmer, i / 100.0, QStringLiteral("Test"));
            QTest::qWait(20);
        }
        const qint64 elapsed = clock.elapsed();
        // Longer than one interval, so a refresh still pending after the last change can run
        // before the count is read.
        QTest::qWait(600); // the trailing refresh
        // One refresh per started interval at most, plus the trailing one.
        QVERIFY2(window.displayRefreshCount() <= elapsed / 500 + 1,
                 qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(window.displayRefreshCount()).arg(elapsed)));
        // Without this lower bound, a window that never refreshed would pass the check above.
        QVERIFY(window.displayRefreshCount() >= 1);
    }

    // The variable stops only the refresh for value changes. Pages and list come straight from the
    // selection change, so they must still be right.
    void disabledRefreshStillFollowsTheSelection()
    {
        ScopedEnv disabled("ORVALIS_LIGHT_DISABLE_UI_REFRESH", "1");
        ChannelWindow window;
        light()->selectionManager()->setSelection({kW1});
        QCOMPARE(window.pageBank()->pages().size(), 4);
        QCOMPARE(listed(window.selectionList()), QStringList{kW1});
        for (int i = 0; i < 5; ++i)
            light()->programmer()->setParameterImmediate(kW1, kDimmer, i / 10.0, QStringLiteral("Test"));
        // Runs the event loop for a while, since a refresh would come from a timer and could not
        // show up before.
        QTest::qWait(150);
        QCOMPARE(window.displayRefreshCount(), 0);
    }

    // After shutdown() the controller's objects live on and keep sending signals, and none of them
    // may reach the window any more.
    void shutdownDetachesTheWindow()
    {
        ChannelWindow window;
        QCOMPARE(window.patch(), light()->patch());
        QCOMPARE(window.programmer(), light()->programmer());
        QCOMPARE(window.selectionManager(), light()->selectionManager());
        light()->selectionManager()->setSelection({kW1});
        light()->programmer()->setParameterImmediate(kW1, kDimmer, 0.3, QStringLiteral("Test"));
        // Proves first that changes do reach the window, or the unchanged count further down would
        // mean nothing.
        QTRY_VERIFY(window.displayRefreshCount() > 0);

        window.shutdown();
        const int before = window.displayRefreshCount();
        // disconnect() with null for signal and slot matches every connection between the two
        // objects and returns false when there was none to remove.
        QVERIFY(!QObject::disconnect(light()->programmer(), nullptr, &window, nullptr));
        QVERIFY(!QObject::disconnect(light()->selectionManager(), nullptr, &window, nullptr));
        QVERIFY(!QObject::disconnect(LightRenderEngine::instance(), nullptr, &window, nullptr));
        light()->programmer()->setParameterImmediate(kW1, kDimmer, 0.6, QStringLiteral("Test"));
        QTest::qWait(150);
        QCOMPARE(window.displayRefreshCount(), before);
        window.shutdown(); // twice is harmless
    }

    // The host builds a new window on a language change, so its forwarded signals, its objects and
    // the page shown must all be carried over to that window.
    void hostForwardsRequestsAcrossALanguageChange()
    {
        ChanelWidget host;
        QCOMPARE(host.metaObject()->className(), "ChanelWidget");
        QCOMPARE(host.objectName(), QStringLiteral("ChanelWidget"));
        // Only the encoder window shows; the form's tabs stay hidden.
        const auto showsOnlyTheWindow = [this, &host] {
            // A failed check returns only from this lambda, which is why the test asks
            // currentTestFailed() after each call before going on.
            QCOMPARE(host.windowTitle(), QStringLiteral("Form"));
            QTabWidget *tabs = host.form()->tabWidget;
            QVERIFY(tabs->isHidden());
            QCOMPARE(tabs->count(), 6);
            QCOMPARE(host.findChildren<ChannelWindow *>().size(), 1);
            QCOMPARE(host.form()->verticalLayout->indexOf(host.channelWindow()), 1);
            QCOMPARE(host.patch(), light()->patch());
            QCOMPARE(host.programmer(), light()->programmer());
            QCOMPARE(host.selectionManager(), light()->selectionManager());
        };
        showsOnlyTheWindow();
        if (QTest::currentTestFailed())
            return;
        // A QPointer, because this window is deleted during the test and a plain pointer would
        // then dangle.
        QPointer<ChannelWindow> first = host.channelWindow();
        QVERIFY(first);
        QVERIFY(host.findChildren<QPushButton *>(QStringLiteral("storePaletteButton")).isEmpty());
        QSignalSpy store(&host, &ChanelWidget::storePaletteRequested);
        QSignalSpy record(&host, &ChanelWidget::recordCueRequested);
        light()->selectionManager()->setSelection({kW1});

        // Any page but the first will do: a new window that simply opened on its first page would
        // show Intensity and fail below.
        first->showPage(QStringLiteral("Color"), 0);
        QCOMPARE(first->currentPageName(), QStringLiteral("Color"));

        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&host, &change);
        QVERIFY(!first); // replaced at once
        ChannelWindow *second = host.channelWindow();
        QVERIFY(second);
        showsOnlyTheWindow();
        if (QTest::currentTestFailed())
            return;
        // The new window shows the page the old one showed.
        QCOMPARE(second->currentPageName(), QStringLiteral("Color"));
        QCOMPARE(second->findChild<QLabel *>(QStringLiteral("channelPageLabel"))->text(),
                 QStringLiteral("Page: Color"));
        button(*second, "btnChannelStorePalette")->click();
        button(*second, "btnChannelRecordCue")->click();
        // Exactly one signal per click shows that the host is connected to the new window, and
        // connected only once.
        QCOMPARE(store.size(), 1);
        QCOMPARE(record.size(), 1);
        host.connectChannelWindow();
    }

    void hostFormTextsTranslateInTheirContext()
    {
        ChanelWidget host;
        // Translates only texts looked up in the context "ChanelWidget". Position has no entry, so
        // its tab keeps the source text.
        FakeTranslator french({{"Form", "Formulaire"}, {"Dimmer", "Gradateur"}, {"Control", "Controle"}},
                              "ChanelWidget");
        QPointer<ChannelWindow> first = host.channelWindow();
        QVERIFY(QCoreApplication::installTranslator(&french));
        // Installing a translator reaches the widgets through the event loop, so the test waits
        // until the old window is gone before it reads any text.
        QTRY_VERIFY(!first);
        // The same pointer is used again after the translator is removed: the form is given new
        // texts in place, and only the channel window is rebuilt.
        QTabWidget *tabs = host.form()->tabWidget;
        QCOMPARE(host.windowTitle(), QStringLiteral("Formulaire"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Gradateur"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Position"));
        QCOMPARE(tabs->tabText(5), QStringLiteral("Controle"));
        QVERIFY(tabs->isHidden());
        QVERIFY(host.channelWindow());
        QCoreApplication::removeTranslator(&french);
        QTRY_COMPARE(host.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Dimmer"));
        QCOMPARE(host.findChildren<ChannelWindow *>().size(), 1);
    }

    // The columns cover text from the host's window, an encoder, a table header and a button, so a
    // part that misses the change shows up.
    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("clearAll");
        QTest::newRow("en") << "en" << "1 fixture(s) selected" << "Active" << "Merged" << "Clear All";
        QTest::newRow("fr") << "fr" << "1 fixtures selectionnees" << "Actif" << "Consolidé" << "Tout effacer";
    }
    void textsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, status);
        QFETCH(QString, merged);
        QFETCH(QString, clearAll);
        ChanelWidget host;
        light()->selectionManager()->setSelection({kW1});
        light()->programmer()->setParameterImmediate(kW1, kDimmer, 0.5, QStringLiteral("Test"));
        QVERIFY(applyLanguage(qApp, language));
        // Goes back to English even when a check fails, because the language belongs to the
        // application and would change the texts that later rows and tests expect.
        const auto cleanup = qScopeGuard([] { applyLanguage(qApp, QStringLiteral("en")); });
        // The host makes a new window on the change: read it afresh.
        const auto firstEncoder = [&host]() -> RotaryEncoderWidget * {
            // There may be no window or no page for a moment. Returning null then lets the waiting
            // check below try again instead of crashing.
            ChannelPage *page = host.channelWindow() ? host.channelWindow()->pageBank()->currentPage() : nullptr;
            return page ? page->encoders().first() : nullptr;
        };
        QTRY_COMPARE(labelText(*host.channelWindow(), "channelSelectionCaption"), caption);
        // The status is shown once the refresh has read the programmer's entry, so it can come
        // later than the caption and needs a wait of its own.
        QTRY_VERIFY(firstEncoder() && firstEncoder()->statusText() == status);
        ChannelWindow *window = host.channelWindow();
        // The parameter name is a key for the programmer and stays the same in every language;
        // only the texts around it are translated.
        QCOMPARE(firstEncoder()->parameterName(), kDimmer);
        QCOMPARE(button(*window, "btnChannelClearAll")->text(), clearAll);
        QCOMPARE(window->pageBank()->currentPage()->channelTable()->horizontalHeaderItem(7)->text(), merged);
    }
};

ORV_TEST_MAIN(TestChannelWindow)
#include "tst_channelwindow.moc"
