#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUuid>

class Factory;
class QWidget;

// Framework interface of classes whose Qt base is not a framework widget
// (wrapped controls, docks, tables, players). A gadget, not a QObject: the
// derived QObject declares the signals needParameterChanged and
// needIdChanged, whose moc-generated functions override the hooks below.
// Code holding a QObject* reaches this part with qt_metacast("OrvBase").
class OrvBase
{
    Q_GADGET
    Q_PROPERTY(bool ValueAble READ isValuable WRITE setIsValuable)
    Q_PROPERTY(bool AutomAble READ isAutomable WRITE setIsAutomable)
    Q_PROPERTY(bool ReadAble READ isReadable WRITE setIsReadable)
    Q_PROPERTY(bool addID READ isAddID WRITE setAddID)
    Q_PROPERTY(int m_type READ type WRITE setType DESIGNABLE false)
    Q_PROPERTY(QUuid m_ID READ id WRITE setID DESIGNABLE false)

public:
    OrvBase();

    virtual QString load(const QJsonObject &object);
    virtual QString save(QJsonObject &object);
    virtual QMap<QString, QPointer<QObject>> getControlableParameters();
    virtual void setControlableParameters(const QString &path, qreal value);
    virtual void notifyParameterChanged(QPointer<QObject> object, qreal value);
    virtual void notifyIdChanged(QObject *object);
    virtual QPointer<QObject> asQObject();
    virtual QPointer<QWidget> asWidget();
    virtual OrvBase *base();
    virtual void needParameterChanged(QPointer<QObject> obj, qreal val);
    virtual void needIdChanged(QPointer<QObject> ptr, QUuid id);

    bool isValuable() const { return m_valueAble; }
    bool isAutomable() const { return m_automAble; }
    bool isReadable() const { return m_readAble; }
    bool isAddID() const { return m_addID; }
    int type() const { return m_type; }
    QUuid id() const { return m_ID; }

    void setIsValuable(bool value) { m_valueAble = value; }
    void setIsAutomable(bool value) { m_automAble = value; }
    void setIsReadable(bool value) { m_readAble = value; }
    void setAddID(bool value) { m_addID = value; }
    void setType(int value) { m_type = value; }
    void setID(const QUuid &id);

    Factory *factory() const;
    void setFactory(Factory *factory);

protected:
    // Objects are always destroyed through their Qt base.
    ~OrvBase();

    QUuid m_ID;
    int m_type = -1;
    bool m_valueAble = true;
    bool m_automAble = true;
    bool m_readAble = true;
    bool m_addID = true;
    QPointer<Factory> m_factory;
};

// The OrvBase part of an object, or null when it does not mix it in.
OrvBase *orvBaseOf(QObject *object);
