/*
 * Creates objects by class name from a process-wide registry, links them by signals and writes
 * object trees as JSON. Creators must be registered first; CreateObject() then looks one up, fills
 * in missing names and chains the result to the factory's parent when both are OrvBase. Chaining
 * joins signal to signal, so an owner re-emits its child's requests and they can climb level by
 * level. Saving starts at the parent and recurses between toJsonObject() and propertyToJson(),
 * with m_writing stopping cycles.
 */
#include "core/Factory.h"

#include <QJsonArray>
#include <QMetaProperty>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace {
// Owns its creators.
struct Registry
{
    QMap<QString, Creator *> creators;
    ~Registry() { qDeleteAll(creators); }
};

// The map is built on first use, so it is ready even for registrations made during static
// initialisation.
QMap<QString, Creator *> &registry()
{
    static Registry r;
    return r.creators;
}
} // namespace

Factory::Factory(QObject *parent)
    : QObject(parent)
    , m_excluded({QStringLiteral("childrenRegion"), QStringLiteral("palette"), QStringLiteral("cursor"),
                  QStringLiteral("windowIcon"), QStringLiteral("locale"), QStringLiteral("sizePolicy")})
{
    if (parent) {
        if (parent->isWidgetType())
            syncNamesFromAccessibleName(parent);
        connectChild();
    }
}

Factory::~Factory() = default;

// Takes ownership whatever the answer: the first creator for a key stays, and a later one is
// deleted, so the caller must not use it after a refusal.
bool Factory::registerCreator(const QString &key, Creator *creator)
{
    if (!creator)
        return false;
    auto &creators = registry();
    if (creators.contains(key)) {
        delete creator;
        return false;
    }
    creators.insert(key, creator);
    return true;
}

bool Factory::isRegistered(const QString &key)
{
    return registry().contains(key);
}

QStringList Factory::registeredKeys()
{
    return registry().keys();
}

QObject *Factory::CreateObject(const QString &className, QObject *parent)
{
    Creator *creator = registry().value(className, nullptr);
    if (!creator) {
        qWarning() << "QObject* Factory::CreateObject(const QString&, QObject*)"
                   << " The key is not registred in factory ";
        return nullptr;
    }
    QObject *object = creator->create(parent);
    if (object && object->isWidgetType())
        syncNamesFromAccessibleName(object);
    // The link goes to the factory's own parent, which need not be the parent passed in.
    QObject *owner = this->parent();
    if (object && owner && passesChainingTest(owner, object))
        chain(owner, object);
    return object;
}

// Fills only what is empty: with accessible name "Cue", no object name and the title "Main", the
// widget becomes "Cue" and keeps its title.
void Factory::syncNamesFromAccessibleName(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return;
    const QString accessible = widget->accessibleName();
    if (accessible.isEmpty())
        return;
    if (widget->objectName().isEmpty())
        widget->setObjectName(accessible);
    if (widget->windowTitle().isEmpty())
        widget->setWindowTitle(accessible);
}

bool Factory::passesChainingTest(QObject *owner, QObject *child)
{
    // A lookup by name through the meta-object, which also answers for base classes and declared
    // interfaces.
    return owner && child && owner->qt_metacast("OrvBase") && child->qt_metacast("OrvBase");
}

bool Factory::chain(QObject *owner, QObject *child, bool once)
{
    const Qt::ConnectionType type = once ? Qt::UniqueConnection : Qt::AutoConnection;
    const QMetaObject::Connection first = connect(child, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)),
                                                  owner, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)), type);
    // With once set, an empty connection means the pair is already chained or lacks the signal.
    // Leaving here matters for the destroyed handler below: it is a lambda, which Qt cannot
    // recognise as a duplicate.
    if (!first && once)
        return false;
    connect(child, SIGNAL(needIdChanged(QPointer<QObject>,QUuid)),
            owner, SIGNAL(needIdChanged(QPointer<QObject>,QUuid)), type);
    // The child may outlive the factory, and the handler then does nothing. m_id is read when the
    // child goes, so a setID() made after chaining still counts.
    QPointer<Factory> self(this);
    connect(child, &QObject::destroyed, child, [self, child]() {
        if (self)
            emit self->needIdChanged(QPointer<QObject>(child), self->m_id);
    });
    return true;
}

// Reaches direct children present at this moment, not grandchildren.
void Factory::connectChild()
{
    QObject *owner = parent();
    if (!owner)
        return;
    const QObjectList children = owner->children();
    for (QObject *child : children) {
        if (child->isWidgetType())
            syncNamesFromAccessibleName(child);
        if (passesChainingTest(owner, child))
            chain(owner, child);
    }
}

void Factory::setID(const QUuid &id)
{
    m_id = id;
}

QString Factory::save(QJsonObject &object)
{
    // The parent is what gets written, not the factory; without one the result is an empty object.
    object = toJsonObject(parent());
    return QString();
}

QString Factory::load(const QJsonObject &)
{
    return QString();
}

QJsonObject Factory::toJsonObject(const QObject *object)
{
    QJsonObject json;
    if (!object)
        return json;
    // An object met again while it is being written (a cycle) is written as {}.
    if (m_writing.contains(object))
        return json;
    // Holds just the objects on the current path, since each is removed when done: one referenced
    // twice side by side is written in full both times.
    m_writing.insert(object);

    json.insert(QStringLiteral("className"), QString::fromLatin1(object->metaObject()->className()));
    json.insert(QStringLiteral("objectName"), object->objectName());

    const QMetaObject *meta = object->metaObject();
    // Counting from 0 takes in the inherited properties as well as the class's own.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (m_excluded.contains(name) || !property.isStored())
            continue;
        propertyToJson(json, name, property.read(object));
    }
    // Properties set at run time are not in the meta-object and need a pass of their own.
    const QList<QByteArray> dynamicNames = object->dynamicPropertyNames();
    for (const QByteArray &rawName : dynamicNames) {
        const QString name = QString::fromLatin1(rawName);
        if (m_excluded.contains(name))
            continue;
        propertyToJson(json, name, object->property(rawName.constData()));
    }

    m_writing.remove(object);
    return json;
}

void Factory::propertyToJson(QJsonObject &target, const QString &name, const QVariant &value)
{
    QJsonValue json;
    const int typeId = value.metaType().id();
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Float:
        json = QJsonValue::fromVariant(value);
        break;
    // Matches QObject* exactly; a pointer to a subclass has another type id and goes to the
    // default branch. A null pointer is written as {}.
    case QMetaType::QObjectStar:
        json = toJsonObject(value.value<QObject *>());
        break;
    case QMetaType::QVariantList:
        json = QJsonArray::fromVariantList(value.toList());
        break;
    default:
        if (value.isValid() && QMetaType::canConvert(value.metaType(), QMetaType::fromType<QString>())) {
            json = QJsonValue::fromVariant(value);
        } else if (value.isValid() && QMetaType::canConvert(value.metaType(), QMetaType::fromType<QSize>())) {
            // QSizeF converts too and is rounded: 10.6 by 4.2 is stored as 11 by 4.
            const QSize size = value.toSize();
            json = QJsonObject{{QStringLiteral("className"), QStringLiteral("QSize")},
                               {QStringLiteral("width"), size.width()},
                               {QStringLiteral("height"), size.height()}};
        } else if (value.isValid() && QMetaType::canConvert(value.metaType(), QMetaType::fromType<QRect>())) {
            const QRect rect = value.toRect();
            json = QJsonObject{{QStringLiteral("className"), QStringLiteral("QRect")},
                               {QStringLiteral("X"), rect.x()},
                               {QStringLiteral("Y"), rect.y()},
                               {QStringLiteral("width"), rect.width()},
                               {QStringLiteral("height"), rect.height()}};
        } else {
            // Text that could not be converted is empty but still a JSON string, not null, so the
            // key is written all the same.
            json = QJsonValue(value.toString());
            qWarning().noquote() << QStringLiteral("Unable to convert property <%1> to JSON - unkown/unsupported type ").arg(name)
                                 << QString::fromLatin1(value.typeName()) << json;
        }
        break;
    }
    // Null values leave no key; a NaN or infinite number ends up here, as JSON has no form for it.
    if (!json.isNull())
        target.insert(name, json);
}
