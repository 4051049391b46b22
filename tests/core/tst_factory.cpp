/*
 * Checks how a Factory creates objects by class name, how it relays signals from children to their
 * owner, how objects are written to JSON, and how an OrvBase control handles its id and its action
 * paths. The creators sit in a static registry which initTestCase fills once, so a Factory built
 * inside a test can create from it. Signal relaying depends on an OrvBase owner: ProbeOwner and
 * ProbeControl form such a pair, while an OrvContainer owner shows the opposite case. JSON is
 * reached through save() on a widget or through toJsonObject() on the factory.
 */
#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "core/Factory.h"
#include "core/OrvBase.h"
#include "core/OrvContainer.h"
#include "core/OrvDockWidget.h"
#include "core/OrvWidget.h"
#include "core/OrvWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonArray>
#include <QSignalSpy>

// A wrapped control of the kind the framework chains: Qt base first, OrvBase second.
class ProbeControl : public QCheckBox, public OrvBase
{
    Q_OBJECT
public:
    explicit ProbeControl(QWidget *parent = nullptr) : QCheckBox(parent) {}
signals:
    // Both signals override virtual functions of OrvBase, so a call made through the OrvBase part
    // ends in the body moc writes for this class, and QObject connections see it.
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id) override;
};

// A framework-interface owner with a factory of its own.
class ProbeOwner : public QWidget, public OrvBase
{
    Q_OBJECT
public:
    // The tests reach this factory again through owner.factory(), so it has to be set before a
    // child is created or connected.
    explicit ProbeOwner(QWidget *parent = nullptr) : QWidget(parent) { setFactory(new Factory(this)); }
signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id) override;
};

// A plain object whose QObject* properties can point at each other.
class Linked : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *peer MEMBER peer)
public:
    // MEMBER ties the property straight to this field, so assigning the pointer is enough for a
    // walk over the properties to find it. Nothing is owned, so two stack objects may point at
    // each other.
    QObject *peer = nullptr;
};

// Qt Test runs the private slots in the order they are declared, with initTestCase once before the
// others. A slot ending in _data fills the rows for the slot of the same name.
class TestFactory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerWidgetCreators();
        // The key has to equal the class name, because createsRegisteredClassesByExactName
        // compares the two for every registered key, this one included.
        Factory::registerClass<ProbeControl>(QStringLiteral("ProbeControl"));
    }

    void createsRegisteredClassesByExactName()
    {
        Factory factory;
        QWidget parent;
        for (const QString &key : Factory::registeredKeys()) {
            QObject *object = factory.CreateObject(key, &parent);
            QVERIFY2(object, qPrintable(key));
            // The name comes from the meta-object, so a registered class that lacks Q_OBJECT would
            // report its base class here and fail.
            QCOMPARE(QString::fromLatin1(object->metaObject()->className()), key);
            QCOMPARE(object->parent(), &parent);
        }
        // A QObject that is no widget gives no parent.
        QObject notAWidget;
        // Without a parent nothing else would delete the object, hence the scoped pointer. The
        // objects in the loop above are deleted by their parent instead.
        QScopedPointer<QObject> orphan(factory.CreateObject(QStringLiteral("OrvWidget"), &notAWidget));
        QVERIFY(orphan);
        QVERIFY(!orphan->parent());
    }

    void refusesUnknownOrMiscasedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("unknown") << "NoSuchWidget";
        // Differs from the registered OrvWidget in case only, so the lookup has to be
        // case-sensitive.
        QTest::newRow("lower case") << "orvwidget";
        QTest::newRow("empty") << "";
    }
    void refusesUnknownOrMiscasedKeys()
    {
        QFETCH(QString, key);
        Factory factory;
        // The expectation must be set before the call, and the test also fails if the warning
        // never comes. The text is compared exactly, with the signature and the double space, so a
        // change to CreateObject's signature means a change here.
        QTest::ignoreMessage(QtWarningMsg,
                             "QObject* Factory::CreateObject(const QString&, QObject*)  The key is not registred in factory ");
        QVERIFY(!factory.CreateObject(key, nullptr));
    }

    void registeringTwiceKeepsFirstCreator()
    {
        // OrvWidget is already taken by initTestCase, so registerClass returns false and must
        // leave the stored creator alone; otherwise the object created below would be an
        // OrvContainer.
        QVERIFY(!Factory::registerClass<OrvContainer>(QStringLiteral("OrvWidget")));
        Factory factory;
        QScopedPointer<QObject> object(factory.CreateObject(QStringLiteral("OrvWidget"), nullptr));
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), QStringLiteral("OrvWidget"));
    }

    void chainsOnlyFrameworkInterfaceChildren()
    {
        ProbeOwner owner;
        // The owner is an OrvBase, so creating the child through its factory already connects the
        // child's signals to the owner's; no connectChild() is needed for the first delivery.
        auto *control = qobject_cast<ProbeControl *>(owner.factory()->CreateObject(QStringLiteral("ProbeControl"), &owner));
        QVERIFY(control);
        QSignalSpy spy(&owner, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)));
        emit control->needParameterChanged(QPointer<QObject>(control), 0.25);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QPointer<QObject>>().data(), control);
        QCOMPARE(spy.at(0).at(1).toDouble(), 0.25);

        // Connecting again doubles the delivery (no check for earlier connections).
        owner.factory()->connectChild();
        // Two connections now exist, so this single notification arrives twice: 1 delivery from
        // before plus 2 gives 3.
        control->notifyParameterChanged(QPointer<QObject>(control), 0.5);
        QCOMPARE(spy.count(), 3);

        // An OrvWidget owner is no OrvBase: nothing is chained.
        OrvContainer track;
        auto *inner = qobject_cast<ProbeControl *>(track.factory()->CreateObject(QStringLiteral("ProbeControl"), &track));
        // The signature text has to match the signal as the container declares it. A spy on an
        // unknown signal records nothing, and the zero below would then say nothing about
        // chaining.
        QSignalSpy trackSpy(&track, SIGNAL(needParameterChanged(QPointer<QObject>,double)));
        emit inner->needParameterChanged(QPointer<QObject>(inner), 1.0);
        QCOMPARE(trackSpy.count(), 0);
    }

    void destroyedChildReportsOncePerChain()
    {
        ProbeOwner owner;
        const QUuid factoryId = QUuid::createUuid();
        owner.factory()->setID(factoryId);
        // Built with new rather than by the factory, so the only connections are those of the two
        // connectChild() calls that follow.
        auto *control = new ProbeControl(&owner);
        owner.factory()->connectChild();
        owner.factory()->connectChild();
        QSignalSpy spy(owner.factory(), &Factory::needIdChanged);
        // Each of the two chains reports the destruction once, which makes two signals. They carry
        // the id of the factory, not that of the deleted control.
        delete control;
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(1).toUuid(), factoryId);
    }

    void accessibleNameFillsEmptyNames()
    {
        QWidget owner;
        auto *named = new QWidget(&owner);
        named->setAccessibleName(QStringLiteral("fader"));
        auto *kept = new QWidget(&owner);
        kept->setObjectName(QStringLiteral("kept"));
        kept->setAccessibleName(QStringLiteral("other"));
        // The names are filled in while the factory is constructed, so the children must exist and
        // have their accessible names before this line.
        Factory factory(&owner);
        QCOMPARE(named->objectName(), QStringLiteral("fader"));
        QCOMPARE(named->windowTitle(), QStringLiteral("fader"));
        // A name that is already set wins over the accessible name; only empty ones are filled.
        QCOMPARE(kept->objectName(), QStringLiteral("kept"));
    }

    void jsonFormOfPlainWidget()
    {
        OrvWidget widget;
        widget.setObjectName(QStringLiteral("w"));
        widget.setGeometry(10, 20, 30, 40);
        // The old key proves that save() replaces the whole object instead of adding to it.
        QJsonObject json{{QStringLiteral("stale"), 1}};
        QVERIFY(widget.save(json).isEmpty());
        QVERIFY(!json.contains(QStringLiteral("stale")));
        QCOMPARE(json.value("className").toString(), QStringLiteral("OrvWidget"));
        QCOMPARE(json.value("objectName").toString(), QStringLiteral("w"));
        QCOMPARE(json.value("m_type").toInt(), -1);
        QCOMPARE(json.value("addID").toBool(), false);
        QCOMPARE(QUuid(json.value("m_ID").toString()), widget.id());
        // A rectangle becomes a nested object that carries its own className, so a reader can tell
        // a QRect from a QSize.
        const QJsonObject geometry = json.value("geometry").toObject();
        QCOMPARE(geometry.value("className").toString(), QStringLiteral("QRect"));
        QCOMPARE(geometry.value("X").toInt(), 10);
        QCOMPARE(geometry.value("Y").toInt(), 20);
        QCOMPARE(geometry.value("width").toInt(), 30);
        QCOMPARE(geometry.value("height").toInt(), 40);
        QCOMPARE(json.value("minimumSize").toObject().value("className").toString(), QStringLiteral("QSize"));
        // These are properties of QWidget that must stay out of the saved form; pos and size would
        // only repeat what geometry holds.
        for (const char *excluded : {"palette", "cursor", "windowIcon", "locale", "sizePolicy", "childrenRegion", "pos", "size"})
            QVERIFY2(!json.contains(QLatin1String(excluded)), excluded);
    }

    void jsonFormOfDynamicProperties()
    {
        OrvWidget widget;
        auto *child = new OrvWidget(&widget);
        child->setObjectName(QStringLiteral("child"));
        widget.setProperty("list", QVariantList{1, QStringLiteral("two")});
        widget.setProperty("palette", 3);
        // A QObject pointer is written as the whole object it points at, nested under the property
        // name, while a null pointer reads back as an empty object.
        widget.setProperty("childRef", QVariant::fromValue<QObject *>(child));
        widget.setProperty("nullRef", QVariant::fromValue<QObject *>(nullptr));
        widget.setProperty("undeclared", QStringLiteral("here"));
        QJsonObject json;
        widget.save(json);
        QCOMPARE(json.value("list").toArray(), (QJsonArray{1, QStringLiteral("two")}));
        QVERIFY(!json.contains(QStringLiteral("palette")));
        QCOMPARE(json.value("childRef").toObject().value("objectName").toString(), QStringLiteral("child"));
        QCOMPARE(json.value("nullRef").toObject(), QJsonObject());
        QCOMPARE(json.value("undeclared").toString(), QStringLiteral("here"));
    }

    void unsupportedValueWarnsAndWritesText()
    {
        OrvWidget widget;
        widget.setProperty("where", QPoint(1, 2));
        // The pattern names the property, so the warning has to say which value could not be
        // converted. It must be set up before save() runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to convert property <where> to JSON")));
        QJsonObject json;
        widget.save(json);
        QCOMPARE(json.value("where").toString(), QString());
    }

    void cyclicObjectPropertiesEndWithEmptyObject()
    {
        Linked a;
        Linked b;
        a.setObjectName(QStringLiteral("a"));
        b.setObjectName(QStringLiteral("b"));
        // Writing a leads to b, and b leads back to a. The second visit to a has to end in an
        // empty object, or the walk would never finish.
        a.peer = &b;
        b.peer = &a;
        Factory factory;
        const QJsonObject json = factory.toJsonObject(&a);
        const QJsonObject peer = json.value("peer").toObject();
        QCOMPARE(peer.value("objectName").toString(), QStringLiteral("b"));
        QCOMPARE(peer.value("peer").toObject(), QJsonObject());
        // Shared, non-cyclic references are still written in full.
        Linked c;
        a.peer = &c;
        b.peer = &c;
        OrvWidget holder;
        // Here c is reached twice, through a and through b, and both copies must be full. So the
        // cycle guard may only stop objects that are still being written further up, not every
        // object seen before.
        holder.setProperty("one", QVariant::fromValue<QObject *>(&a));
        holder.setProperty("two", QVariant::fromValue<QObject *>(&b));
        QJsonObject both;
        holder.save(both);
        QVERIFY(both.value("one").toObject().value("peer").toObject().contains("className"));
        QVERIFY(both.value("two").toObject().value("peer").toObject().contains("className"));
    }

    void orvBaseIdentityAndCast()
    {
        ProbeControl one;
        ProbeControl two;
        QVERIFY(!one.id().isNull());
        QVERIFY(one.id() != two.id());
        QCOMPARE(one.type(), -1);
        QVERIFY(one.isValuable() && one.isAutomable() && one.isReadable() && one.isAddID());
        // OrvBase is the second base, so its address differs from that of the QObject part; the
        // helper has to return the properly adjusted pointer.
        QCOMPARE(orvBaseOf(&one), static_cast<OrvBase *>(&one));
        OrvWidget widget;
        QVERIFY(!orvBaseOf(&widget));
        QVERIFY(one.getControlableParameters().isEmpty());
        QJsonObject untouched{{QStringLiteral("k"), 1}};
        // For an OrvBase control save() leaves the given object as it was, unlike OrvWidget, whose
        // save() drops old keys.
        QVERIFY(one.save(untouched).isEmpty());
        QCOMPARE(untouched.value("k").toInt(), 1);
    }

    void setIdEmitsIdChanged()
    {
        ProbeControl control;
        QSignalSpy spy(&control, SIGNAL(needIdChanged(QPointer<QObject>,QUuid)));
        const QUuid id = QUuid::createUuid();
        control.setID(id);
        QCOMPARE(control.id(), id);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toUuid(), id);
    }

    void actionPathDrivesDirectChildActions()
    {
        ProbeControl control;
        auto *toggle = new QAction(QStringLiteral("Mute"), &control);
        toggle->setCheckable(true);
        auto *trigger = new QAction(QStringLiteral("Go"), &control);
        QSignalSpy triggered(trigger, &QAction::triggered);
        // The action hangs below a plain QObject, so it is a grandchild of the control and its
        // path must find nothing.
        auto *nested = new QAction(QStringLiteral("Deep"), new QObject(&control));
        QSignalSpy nestedSpy(nested, &QAction::triggered);
        // A path is the control's id, a slash and the text of the action.
        const QString id = control.id().toString();

        // For a checkable action the value sets the state: 0.5 checks it and -1 unchecks it.
        control.setControlableParameters(id + "/Mute", 0.5);
        QVERIFY(toggle->isChecked());
        control.setControlableParameters(id + "/Mute", -1);
        QVERIFY(!toggle->isChecked());

        // A plain action fires on each positive value, even when no zero comes in between, and 0
        // does not fire it. Values 1, 1, 0 therefore give two triggers.
        control.setControlableParameters(id + "/Go", 1);
        control.setControlableParameters(id + "/Go", 1);
        control.setControlableParameters(id + "/Go", 0);
        QCOMPARE(triggered.count(), 2);

        control.setControlableParameters(id + "/Deep", 1);
        control.setControlableParameters(QUuid::createUuid().toString() + "/Mute", 1);
        QCOMPARE(nestedSpy.count(), 0);
        QVERIFY(!toggle->isChecked());

        // With addID off the control ignores even its own path. It is switched on again below so
        // that the last check depends on the disabled state alone.
        control.setAddID(false);
        control.setControlableParameters(id + "/Mute", 1);
        QVERIFY(!toggle->isChecked());
        control.setAddID(true);
        control.setEnabled(false);
        control.setControlableParameters(id + "/Mute", 1);
        QVERIFY(!toggle->isChecked());
    }
};

// The Q_OBJECT classes are defined in this source, so the moc output, which holds the bodies of
// their signals, has to be included after them.
ORV_TEST_MAIN(TestFactory)
#include "tst_factory.moc"
