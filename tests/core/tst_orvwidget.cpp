/*
 * Puts the framework's plain, window and dock widgets through clicks, closes, language events and
 * JSON save and load, and checks their signals and error texts. Most dock tests follow one number,
 * the level of FaderPanel: it is set on the panel, written by the dock under the panel's object
 * name, edited in the JSON, then read back. Object names are set before save and load there,
 * because they become JSON keys and parts of the error texts. Each test builds its own widgets, so
 * none depends on what another left behind.
 */
#include "OrvTest.h"

#include "core/Factory.h"
#include "core/OrvContainer.h"
#include "core/OrvDockWidget.h"
#include "core/OrvWidget.h"
#include "core/OrvWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QScrollArea>
#include <QSignalSpy>

// Content that restores its own keys, as every framework widget class does.
class FaderPanel : public OrvContainer
{
    Q_OBJECT
public:
    explicit FaderPanel(QWidget *parent = nullptr) : OrvContainer(parent) {}
    // The base class writes its keys first and level is added to the same object, so the caller
    // gets both. An empty return means no error.
    QString save(QJsonObject &object) override
    {
        OrvContainer::save(object);
        object.insert(QStringLiteral("level"), level);
        return QString();
    }
    // A missing key yields an undefined value, for which isDouble() is false, so a missing level
    // and one of another type end in the same error. Text such as "0.25" is refused, not
    // converted. The check stands before the assignment: a refused load leaves level as it was,
    // which the dock tests rely on when they expect 0.5 to survive.
    QString load(const QJsonObject &object) override
    {
        if (!object.value(QStringLiteral("level")).isDouble())
            return QStringLiteral("Error: level is not defined.\r\n");
        level = object.value(QStringLiteral("level")).toDouble();
        return QString();
    }
    // Counting the calls lets a test tell one retranslation from two.
    void retranslateUi() override { ++retranslations; }
    double level = 0;
    int retranslations = 0;
};

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestOrvWidget : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        OrvWidget widget;
        QCOMPARE(widget.sizeHint(), QSize(300, 300));
        QVERIFY(!widget.isAddID());
        QVERIFY(widget.isAutomable() && widget.isReadable() && widget.isValuable());
        QCOMPARE(widget.type(), -1);
        widget.setName(QStringLiteral("Piste 1"));
        QCOMPARE(widget.name(), QStringLiteral("Piste 1"));
        QCOMPARE(widget.windowTitle(), QStringLiteral("Piste 1"));
        // A saved m_type is accepted without an error text but does not change the type, which is
        // still -1 afterwards.
        QVERIFY(widget.load(QJsonObject{{"m_type", 7}}).isEmpty());
        QCOMPARE(widget.type(), -1);
    }

    void mousePressReportsLeftClicksOnly()
    {
        OrvWidget widget;
        widget.resize(50, 50);
        QSignalSpy clicked(&widget, &OrvWidget::isClicked);
        // A right press sends no signal, yet its modifiers are stored: Control can be read back
        // while the count is still 0.
        QTest::mousePress(&widget, Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(widget.keyModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
        QTest::mousePress(&widget, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toUuid(), widget.id());
        // The signal carries the modifiers of its own press: Shift, not the Control kept from the
        // right press before it.
        QCOMPARE(clicked.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    }

    void closeHidesAndKeepsWidget()
    {
        // A QPointer turns null when its object is deleted, so the check after close() can tell a
        // hidden widget from a destroyed one.
        QPointer<OrvWidget> widget = new OrvWidget;
        widget->show();
        // The spy is made after show(), so the one signal counted below comes from the hide.
        QSignalSpy visibility(widget.data(), &OrvWidget::visibilityChanged);
        // close() returns false when the widget does not accept the close event; the widget is
        // hidden all the same.
        QVERIFY(!widget->close());
        QVERIFY(widget);
        QVERIFY(!widget->isVisible());
        QCOMPARE(visibility.count(), 1);
        QCOMPARE(visibility.at(0).at(0).toBool(), false);
        // The widget has no parent and the close kept it, so the test has to delete it.
        delete widget.data();
    }

    void languageChangeRetranslatesOnce()
    {
        FaderPanel panel;
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers before it returns, so the count can be read on the next line, and the
        // event may live on the stack.
        QCoreApplication::sendEvent(&panel, &change);
        QCOMPARE(panel.retranslations, 1);
    }

    void idChangedDefaultsToFreshId()
    {
        OrvWidget widget;
        QSignalSpy spy(&widget, &OrvWidget::needIdChanged);
        // Emitted with one argument: the second comes from the signal's default, and the spy
        // records it like a passed one. It must be an id that is not null.
        emit widget.needIdChanged(QPointer<QObject>(&widget));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!spy.at(0).at(1).toUuid().isNull());
    }

    void windowStaysOnTopAndSavesParent()
    {
        OrvWidget parent;
        parent.setObjectName(QStringLiteral("host"));
        auto *window = new OrvWindow(&parent);
        QVERIFY(window->windowFlags() & Qt::Window);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QJsonObject json;
        window->save(json);
        // The name written is that of the parent, "host"; the window itself was given none.
        QCOMPARE(json.value("objectName").toString(), QStringLiteral("host"));
        OrvWindow orphan;
        // The object starts with a key, so an empty result proves that save without a parent
        // clears what it is given and does not merely add nothing.
        QJsonObject empty{{QStringLiteral("k"), 1}};
        orphan.save(empty);
        QVERIFY(empty.isEmpty());
    }

    void dockSaveLoadRoundTrip()
    {
        QMainWindow main;
        auto *dock = new OrvDockWidget(&main);
        dock->setObjectName(QStringLiteral("mixerDock"));
        main.addDockWidget(Qt::LeftDockWidgetArea, dock);
        auto *panel = new FaderPanel;
        panel->setObjectName(QStringLiteral("panel"));
        // 0.75 differs from the initial 0, so finding it in the second panel proves that it came
        // through the JSON. It is also exact in binary, so it can be compared directly.
        panel->level = 0.75;
        dock->setContent(panel);
        // The scroll area's name is the dock's name with "ScrollArea" added.
        QCOMPARE(dock->scrollArea()->objectName(), QStringLiteral("mixerDockScrollArea"));
        QCOMPARE(dock->contentWidget(), panel);
        auto *action = new QAction(QStringLiteral("Lock"), dock);
        Q_UNUSED(action);
        // A dock just added to a main window is docked. Saving a floating one makes the later
        // isFloating() check depend on the load.
        dock->setFloating(true);

        QJsonObject json;
        QVERIFY(dock->save(json).isEmpty());
        QCOMPARE(json.value("className").toString(), QStringLiteral("OrvDockWidget"));
        QCOMPARE(json.value("floating").toBool(), true);
        // The content's own save ends up in a nested object, keyed by the content's object name.
        QCOMPARE(json.value("panel").toObject().value("level").toDouble(), 0.75);
        // Puts an entry for the action in by hand, replacing one that may be there. The key is the
        // action's text, and "On": true is what makes the load turn the action checkable and
        // checked.
        json.insert(QStringLiteral("Lock"), QJsonObject{{QStringLiteral("On"), true}});

        // A second window and dock with the same object names, since the names are the keys under
        // which the load looks for its values.
        QMainWindow main2;
        auto *fresh = new OrvDockWidget(&main2);
        fresh->setObjectName(QStringLiteral("mixerDock"));
        main2.addDockWidget(Qt::LeftDockWidgetArea, fresh);
        auto *freshPanel = new FaderPanel;
        freshPanel->setObjectName(QStringLiteral("panel"));
        fresh->setContent(freshPanel);
        auto *lock = new QAction(QStringLiteral("Lock"), fresh);
        const QString errors = fresh->load(json);
        // save writes "fullscreen" too: what it wrote loads without an error.
        QCOMPARE(json.value("fullscreen").toBool(true), false);
        QCOMPARE(errors, QString());
        QVERIFY(fresh->isFloating());
        QCOMPARE(freshPanel->level, 0.75);
        QVERIFY(lock->isCheckable() && lock->isChecked());
    }

    void dockLoadReportsMissingAndWrongMembers()
    {
        QMainWindow main;
        auto *dockPtr = new OrvDockWidget(&main);
        main.addDockWidget(Qt::LeftDockWidgetArea, dockPtr);
        OrvDockWidget &dock = *dockPtr;
        dock.setObjectName(QStringLiteral("d"));
        auto *panel = new FaderPanel;
        panel->setObjectName(QStringLiteral("panel"));
        panel->level = 0.5;
        dock.setContent(panel);
        // The action has no object name, so its text is what ties it to the "Lock" key. The dock
        // is its parent and deletes it.
        new QAction(QStringLiteral("Lock"), &dock);

        // The text is "load ", the dock's name d and "is not defined", joined as they stand. An
        // empty object gives this one error, with none for the panel or the action.
        QCOMPARE(dock.load(QJsonObject()), QStringLiteral("Error: load dis not defined.\r\n"));

        // Each wrong member has its own outcome: text for floating is passed over without an error
        // and the dock stays docked; the number 3 for panel leaves the panel without a level, so
        // FaderPanel's own error appears; Lock without "On" is reported under the dock's name plus
        // the action's text, dLock. The content's error comes before the action's.
        const QJsonObject bad{{QStringLiteral("floating"), QStringLiteral("yes")},
                              {QStringLiteral("fullscreen"), false},
                              {QStringLiteral("panel"), 3},
                              {QStringLiteral("Lock"), QJsonObject{{QStringLiteral("Off"), true}}}};
        const QString errors = dock.load(bad);
        QVERIFY(!dock.isFloating());
        QCOMPARE(errors, QStringLiteral("Error: level is not defined.\r\nError: load dLockis not defined.\r\n"));
        QCOMPARE(panel->level, 0.5);

        dock.setIsReadable(false);
        // The same empty object gave an error above; once the dock is not readable, it gives none.
        QVERIFY(dock.load(QJsonObject()).isEmpty());
    }

    // A show's section read against the section the dock wrote for a new
    // show: what is not read is listed, and what is missing or unreadable
    // comes from that section, not from the show open before.
    void dockShowSectionAgainstItsDefault_data()
    {
        // change names the edit made to the section, texts is the whole expected report, and level
        // tells where the value came from: 0.25 from the show, 0.5 from the default section.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<double>("level");
        QTest::newRow("as written") << QString() << QString() << 0.25;
        QTest::newRow("unknown key") << "extra" << "d/extra: unknown key, not read\r\n" << 0.25;
        // Two texts for one fault: the comparison with the default section names the path
        // d/panel/level, then the panel's own load adds its error. The level stays at the default
        // 0.5.
        QTest::newRow("content's key missing")
            << "no level" << "d/panel/level: missing\r\nError: level is not defined.\r\n" << 0.5;
        QTest::newRow("content's key of another type")
            << "level text" << "d/panel/level: not a number, not read\r\nError: level is not defined.\r\n" << 0.5;
        // A key that differs in its last letter counts twice in the comparison, once as unknown
        // and once as missing; the panel's error follows.
        QTest::newRow("content's key, one byte")
            << "levex"
            << "d/panel/levex: unknown key, not read\r\nd/panel/level: missing\r\nError: level is not defined.\r\n"
            << 0.5;
        QTest::newRow("content missing") << "no panel" << "Error: load dpanelis not defined.\r\n" << 0.5;
        // The panel lists "old" among its formerObjectNames, so a section stored under that key is
        // read as the panel's, and nothing is reported.
        QTest::newRow("content under its former name") << "former" << QString() << 0.25;
        QTest::newRow("section missing") << "undefined" << "d: missing\r\n" << 0.5;
        QTest::newRow("section of another type") << "number" << "d: not an object, not read\r\n" << 0.5;
    }

    void dockShowSectionAgainstItsDefault()
    {
        QFETCH(QString, change);
        QFETCH(QString, texts);
        QFETCH(double, level);
        QMainWindow main;
        auto *dock = new OrvDockWidget(&main);
        main.addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->setObjectName(QStringLiteral("d"));
        auto *panel = new FaderPanel;
        panel->setObjectName(QStringLiteral("panel"));
        panel->setProperty("formerObjectNames", QStringList{QStringLiteral("old")});
        panel->level = 0.5;
        dock->setContent(panel);
        QJsonObject defaults;
        // Saved while level is 0.5, which makes 0.5 the default that the rows expect; level may
        // change only after this.
        dock->save(defaults);
        dock->setDefaultSection(defaults);

        // Qt's JSON objects copy on write, so the edits below do not reach defaults.
        QJsonObject section = defaults;
        QJsonObject content = section.value(QStringLiteral("panel")).toObject();
        content.insert(QStringLiteral("level"), 0.25);
        if (change == QLatin1String("no level"))
            content.remove(QStringLiteral("level"));
        else if (change == QLatin1String("level text"))
            content.insert(QStringLiteral("level"), QStringLiteral("0.25"));
        else if (change == QLatin1String("levex"))
            content.insert(QStringLiteral("levex"), content.take(QStringLiteral("level")));
        // toObject() gave a copy, so the edited content has to be put back into the section.
        section.insert(QStringLiteral("panel"), content);
        if (change == QLatin1String("extra"))
            section.insert(QStringLiteral("extra"), true);
        else if (change == QLatin1String("no panel"))
            section.remove(QStringLiteral("panel"));
        else if (change == QLatin1String("former"))
            section.insert(QStringLiteral("old"), section.take(QStringLiteral("panel")));
        // Held as a QJsonValue, so that it can also be undefined, as for a key that is absent, or
        // a plain number.
        QJsonValue value = section;
        if (change == QLatin1String("undefined"))
            value = QJsonValue(QJsonValue::Undefined);
        else if (change == QLatin1String("number"))
            value = 3;

        // The show open before had its own level; the dock returns to its
        // default before a show's section is read.
        panel->level = 0.9;
        // Without this step the rows that expect 0.5 would find 0.9, since a refused level leaves
        // the panel's value alone.
        dock->loadDefaultSection();
        QCOMPARE(panel->level, 0.5);
        QCOMPARE(dock->loadShowSection(value), texts);
        QCOMPARE(panel->level, level);
    }

    void dockCloseRedocksOrHides()
    {
        QMainWindow main;
        auto *dock = new OrvDockWidget(&main);
        main.addDockWidget(Qt::LeftDockWidgetArea, dock);
        main.show();
        // isVisible() is true only if the ancestors are shown as well, so the main window has to
        // be up before the dock's visibility means something.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        dock->setFloating(true);
        // Both spies start after setFloating, so its signals are not counted.
        QSignalSpy visible(dock, &OrvDockWidget::dockIsVisible);
        QSignalSpy activate(dock, &OrvDockWidget::needActivTab);
        dock->close();
        QVERIFY(!dock->isFloating());
        QVERIFY(dock->isVisible());
        // Re-docking hides and shows the dock on the way; it ends visible.
        QVERIFY(visible.count() >= 1);
        QCOMPARE(visible.last().at(0).toBool(), true);
        QVERIFY(activate.count() >= 1);

        visible.clear();
        // The dock is docked now, so this second close hides it. The spy was cleared just before:
        // the two signals expected, both false, belong to this close alone.
        dock->close();
        QVERIFY(!dock->isVisible());
        QCOMPARE(visible.count(), 2);
        QCOMPARE(visible.at(0).at(0).toBool(), false);
        QCOMPARE(visible.at(1).at(0).toBool(), false);
    }

    void dockWithoutFrameworkContentIgnoresParameters()
    {
        OrvDockWidget dock;
        // A plain QWidget has no parameters to pass on: setting one has no effect, asking for them
        // gives an empty result, and save still writes the dock's own keys.
        dock.setContent(new QWidget);
        dock.setControlableParameters(QStringLiteral("any/path"), 1.0);
        QVERIFY(dock.getControlableParameters().isEmpty());
        QJsonObject json;
        dock.save(json);
        QVERIFY(json.contains(QStringLiteral("floating")));
    }
};

// The .moc file included after this holds the meta-object code for the Q_OBJECT classes declared
// in this source; without it the test does not link.
ORV_TEST_MAIN(TestOrvWidget)
#include "tst_orvwidget.moc"
