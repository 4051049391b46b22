#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariant>

class QWidget;

// Makes one widget class by name; one instance per registered class.
class Creator
{
public:
    virtual ~Creator() = default;
    virtual QObject *create(QObject *parent) = 0;
};

template<typename T>
class DerivedQWidgetCreator : public Creator
{
public:
    QObject *create(QObject *parent) override
    {
        QWidget *widgetParent = qobject_cast<QWidget *>(parent);
        return new T(widgetParent);
    }
};

// Process-wide class registry, and per object the companion that writes
// its owner's JSON form and chains framework children to the owner.
class Factory : public QObject
{
    Q_OBJECT
public:
    explicit Factory(QObject *parent = nullptr);
    ~Factory() override;

    // Registry. A key already present keeps its first creator (returns false).
    static bool registerCreator(const QString &key, Creator *creator);
    static bool isRegistered(const QString &key);
    static QStringList registeredKeys();

    template<typename T>
    static bool registerClass(const QString &key)
    {
        if (isRegistered(key))
            return false;
        return registerCreator(key, new DerivedQWidgetCreator<T>());
    }

    QObject *CreateObject(const QString &className, QObject *parent);

    static void syncNamesFromAccessibleName(QObject *object);
    // True when both objects mix in the framework interface OrvBase.
    static bool passesChainingTest(QObject *owner, QObject *child);

    QString save(QJsonObject &object);
    QString load(const QJsonObject &object);

    QJsonObject toJsonObject(const QObject *object);
    void propertyToJson(QJsonObject &target, const QString &name, const QVariant &value);

    // Chains the child's change signals to the owner's. With `once`, a child
    // already chained is left alone (returns false).
    bool chain(QObject *owner, QObject *child, bool once = false);

    QUuid id() const { return m_id; }
    QSet<QString> excludedNames() const { return m_excluded; }

signals:
    void needIdChanged(QPointer<QObject> ptr, QUuid id);
    void needParameterChanged(QPointer<QObject> obj, qreal val);

public slots:
    void setID(const QUuid &id);
    void connectChild();

private:

    QSet<QString> m_excluded;
    QUuid m_id;
    QSet<const QObject *> m_writing; // objects whose form is being written (cycle guard)
};
