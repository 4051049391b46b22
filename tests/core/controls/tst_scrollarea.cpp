/*
 * Checks how a ScrollArea passes on scroll bar moves, takes over a content widget and hands named
 * parameters to it. The cases build real areas, drive them through their scroll bars, public calls
 * or by-name calls, and read the outcome from bars, signal spies and warnings. ScrollArea is
 * registered with the factory before the other cases run, which creation by name depends on. Apart
 * from that registration the cases share no state, since each one builds its own area and content.
 */
#include "OrvTest.h"

#include "core/Factory.h"
#include "core/OrvContainer.h"
#include "core/controls/CheckBox.h"
#include "core/controls/ScrollArea.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {
// A framework widget content that records what reaches it.
class RecordingContainer : public OrvContainer
{
    Q_OBJECT
public:
    using OrvContainer::OrvContainer;
    // Returns the container itself under "inner", so that an area that did ask its content would
    // answer with a non-empty map and raise the counter, and either trace would give it away.
    QMap<QString, QPointer<QObject>> getControlableParameters() override
    {
        ++reads;
        return {{QStringLiteral("inner"), QPointer<QObject>(this)}};
    }
    void setControlableParameters(const QString &, double) override { ++writes; }
    int reads = 0;
    int writes = 0;
};

// ignoreMessage() with a plain string compares the whole message, so this text has to match the
// warning character for character, including the space in "> >".
const char *const kParamWarning = "virtual QMap<QString, QPointer<QObject> > ScrollArea::getControlableParameters() "
                                  "widget mixer dont inherit from OrvBase";
const char *const kSetWarning = "virtual void ScrollArea::setControlableParameters(QString, qreal) "
                                "widget mixer dont inherit from OrvBase";

// An area whose horizontal bar has room to move.
void giveRange(ScrollArea &area, bool horizontal)
{
    // The bar gets its range by hand because these areas hold no content that would need
    // scrolling; a bar limited to 0..0 would refuse any move, and no signal would follow.
    QScrollBar *bar = horizontal ? area.horizontalScrollBar() : area.verticalScrollBar();
    bar->setRange(0, 500);
    bar->setPageStep(120);
}
} // namespace

class TestScrollArea : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot before the test functions, so the name is known to the factory by the
    // time CreateObject() looks it up.
    void initTestCase() { Factory::registerClass<ScrollArea>(QStringLiteral("ScrollArea")); }

    void createdByNameWithOwnFactory()
    {
        Factory factory;
        // Created without a parent, the object belongs to the test, and the scoped pointer deletes
        // it even when a failing QVERIFY returns early.
        QScopedPointer<QObject> object(factory.CreateObject(QStringLiteral("ScrollArea"), nullptr));
        auto *area = qobject_cast<ScrollArea *>(object.data());
        QVERIFY(area);
        QVERIFY(area->factory());
        // The area is the parent of its own factory, so Qt's object tree deletes the factory
        // together with the area.
        QCOMPARE(area->factory()->parent(), area);
        QVERIFY(area->isValuable() && area->isAutomable() && area->isReadable() && area->isAddID());
        QJsonObject json;
        QVERIFY(area->save(json).isEmpty());
        QCOMPARE(json.value("className").toString(), QStringLiteral("ScrollArea"));
    }

    void barMovesAreReported_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("horizontal") << true;
        QTest::newRow("vertical") << false;
    }
    void barMovesAreReported()
    {
        QFETCH(bool, horizontal);
        ScrollArea leader;
        ScrollArea follower;
        giveRange(leader, horizontal);
        // Connected only after the range was set, so the follower has to learn range and page step
        // from the one signal that the move itself sends.
        connect(&leader, &ScrollArea::scroolChanged, &follower, &ScrollArea::setScrool);
        QSignalSpy spy(&leader, &ScrollArea::scroolChanged);

        QScrollBar *bar = horizontal ? leader.horizontalScrollBar() : leader.verticalScrollBar();
        bar->setValue(230);
        QCOMPARE(spy.count(), 1);
        // The signal carries page step, minimum, maximum, value and orientation, in the order in
        // which setScrool() takes them; this is what allows the direct connection between two
        // areas.
        QCOMPARE(spy.at(0), (QVariantList{120, 0, 500, 230, horizontal}));

        QScrollBar *followed = horizontal ? follower.horizontalScrollBar() : follower.verticalScrollBar();
        QScrollBar *other = horizontal ? follower.verticalScrollBar() : follower.horizontalScrollBar();
        QCOMPARE(followed->pageStep(), 120);
        QCOMPARE(followed->minimum(), 0);
        QCOMPARE(followed->maximum(), 500);
        QCOMPARE(followed->value(), 230);
        // The untouched bar still has a maximum of 0, which shows that the orientation flag chose
        // the bar and that the range did not land on both.
        QCOMPARE(other->value(), 0);
        QCOMPARE(other->maximum(), 0);
    }

    // Two areas that follow each other settle at once on the same position.
    void mutualFollowersSettle()
    {
        ScrollArea a;
        ScrollArea b;
        // Only one of the two areas gets a range. The other receives 0..500 with the first signal,
        // and without it the later move to 40 could not be told from a clamped one.
        giveRange(a, true);
        connect(&a, &ScrollArea::scroolChanged, &b, &ScrollArea::setScrool);
        connect(&b, &ScrollArea::scroolChanged, &a, &ScrollArea::setScrool);
        QSignalSpy spyA(&a, &ScrollArea::scroolChanged);
        QSignalSpy spyB(&b, &ScrollArea::scroolChanged);
        a.horizontalScrollBar()->setValue(300);
        QCOMPARE(b.horizontalScrollBar()->value(), 300);
        b.horizontalScrollBar()->setValue(40);
        QCOMPARE(a.horizontalScrollBar()->value(), 40);
        // Moving a to 300 moves b, and b's answer sets a to the 300 it already has, which emits
        // nothing and ends the loop. The move to 40 runs the same way from b, so each side reports
        // twice; an echo would push a count above 2.
        QCOMPARE(spyA.count(), 2);
        QCOMPARE(spyB.count(), 2);
    }

    void fourArgumentFormsAreHorizontal()
    {
        ScrollArea area;
        // The call goes by name with four ints, so it succeeds only if the meta-object offers
        // setScrool in exactly that form; QVERIFY fails when the lookup does.
        QVERIFY(QMetaObject::invokeMethod(&area, "setScrool", Q_ARG(int, 50), Q_ARG(int, 0), Q_ARG(int, 400),
                                          Q_ARG(int, 75)));
        QCOMPARE(area.horizontalScrollBar()->pageStep(), 50);
        QCOMPARE(area.horizontalScrollBar()->maximum(), 400);
        QCOMPARE(area.horizontalScrollBar()->value(), 75);
        QCOMPARE(area.verticalScrollBar()->maximum(), 0);

        // A value outside the given range ends at its limit, and is reported.
        QSignalSpy spy(&area, SIGNAL(scroolChanged(int,int,int,int)));
        // Range and page step repeat the earlier call, so the move from 75 to the limit of 400 is
        // the only change and accounts for the single signal.
        area.setScrool(50, 0, 400, 900);
        QCOMPARE(area.horizontalScrollBar()->value(), 400);
        QCOMPARE(spy.count(), 1);
    }

    void checkBoxContentGetsItsValues()
    {
        ScrollArea area;
        auto *box = new CheckBox;
        box->setObjectName(QStringLiteral("loop"));
        area.setContent(box);
        QCOMPARE(area.widget(), box);

        // The key is matched against the content's object name: "other" leaves the box alone,
        // while "loop" checks it with 1 and clears it with 0.
        area.setControlableParameters(QStringLiteral("other"), 1);
        QVERIFY(!box->isChecked());
        area.setControlableParameters(QStringLiteral("loop"), 1);
        QVERIFY(box->isChecked());
        // Called through the base class, as code that knows only OrvBase would do it, to prove
        // that the override is reached there too.
        static_cast<OrvBase &>(area).setControlableParameters(QStringLiteral("loop"), 0);
        QVERIFY(!box->isChecked());

        const auto parameters = area.getControlableParameters();
        QCOMPARE(parameters.keys(), QStringList{QStringLiteral("loop")});
        QCOMPARE(parameters.value(QStringLiteral("loop")).data(), box);
    }

    void frameworkWidgetContentIsNotReached()
    {
        ScrollArea area;
        auto *mixer = new RecordingContainer;
        mixer->setObjectName(QStringLiteral("mixer"));
        area.setContent(mixer);

        // One ignoreMessage() covers one message, and the test fails if that message never comes.
        // Announcing it before each of the two reads therefore proves that the warning is repeated
        // on every call rather than given once.
        QTest::ignoreMessage(QtWarningMsg, kParamWarning);
        QVERIFY(area.getControlableParameters().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, kParamWarning);
        QVERIFY(area.getControlableParameters().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, kSetWarning);
        area.setControlableParameters(QStringLiteral("inner"), 1);
        QCOMPARE(mixer->reads, 0);
        QCOMPARE(mixer->writes, 0);
    }

    void inactiveAreaNeitherReportsNorForwards_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("disabled") << "disabled";
        QTest::newRow("not automable") << "notAutomable";
        QTest::newRow("no content") << "noContent";
    }
    void inactiveAreaNeitherReportsNorForwards()
    {
        QFETCH(QString, condition);
        ScrollArea area;
        auto *box = new CheckBox;
        box->setObjectName(QStringLiteral("loop"));
        if (condition == QLatin1String("noContent")) {
            // The box becomes a child of the area without passing through setContent(), so it has
            // the right name and is deleted with the area, yet is not its content.
            box->setParent(&area);
        } else {
            area.setContent(box);
            if (condition == QLatin1String("disabled"))
                area.setEnabled(false);
            else
                area.setIsAutomable(false);
        }
        // And silently: no warning either.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The box would answer to "loop" in an active area, so an empty map and an unchecked box
        // can only come from the condition under test.
        QVERIFY(area.getControlableParameters().isEmpty());
        area.setControlableParameters(QStringLiteral("loop"), 1);
        QVERIFY(!box->isChecked());
    }

    void setContentChainsFrameworkChildrenOnce()
    {
        ScrollArea area;
        const QUuid factoryId = QUuid::createUuid();
        // A known id is set on the factory so that the id arriving with needIdChanged below can be
        // traced back to it.
        area.factory()->setID(factoryId);
        auto *panel = new QWidget;
        auto *box = new CheckBox(panel);
        auto *plain = new QWidget(panel);
        // The plain widget has an accessible name but no object name; setContent() is expected to
        // fill the second from the first.
        plain->setAccessibleName(QStringLiteral("strip"));
        area.setContent(panel);
        area.setContent(panel); // the same content again chains nothing more
        QCOMPARE(plain->objectName(), QStringLiteral("strip"));

        QSignalSpy parameterSpy(&area, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)));
        // The box sits one level below the content, so its signal reaches the area only if
        // setContent() connected the descendants. A second connection from the repeated call would
        // make the count 2.
        box->notifyParameterChanged(QPointer<QObject>(box), 0.4);
        QCOMPARE(parameterSpy.count(), 1);

        QSignalSpy destroyedSpy(area.factory(), &Factory::needIdChanged);
        // Deleting the box must make the factory announce it once, with the factory's own id as
        // the second argument; a doubled connection would show here as well.
        delete box;
        QCOMPARE(destroyedSpy.count(), 1);
        QCOMPARE(destroyedSpy.at(0).at(1).toUuid(), factoryId);
    }

    void setContentWithoutFactoryDoesNothing()
    {
        ScrollArea area;
        delete area.factory();
        auto *box = new CheckBox;
        area.setContent(box);
        QVERIFY(!area.widget());
        // The refused box was never given a parent, so it still belongs to the test and has to be
        // deleted here.
        delete box;
    }

    // The area scrolls sideways only: growing or shrinking it never leaves
    // its content taller than the viewport.
    void contentNeverTallerThanViewport()
    {
        ScrollArea area;
        auto *content = new QWidget;
        // The minimum width of 2000 forces sideways scrolling at a width of 300, while the minimum
        // height of 0 leaves the content free to shrink to any viewport.
        content->setMinimumSize(2000, 0);
        content->resize(2000, 1000);
        area.setContent(content);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The heights go up and down in turn, because a cap that only ever grew would pass the
        // larger sizes and fail at 150 or 90. The viewport is the measure, not the area, since a
        // visible horizontal bar can take part of the height.
        for (int height : {600, 150, 900, 90}) {
            area.resize(300, height);
            QCoreApplication::processEvents();
            QCOMPARE(content->maximumHeight(), area.viewport()->height());
            QVERIFY2(content->height() <= area.viewport()->height(), qPrintable(QString::number(height)));
        }
    }
};

ORV_TEST_MAIN(TestScrollArea)
#include "tst_scrollarea.moc"
