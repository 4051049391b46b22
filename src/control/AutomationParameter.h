#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

// One automatable target of the show (a fader, a switch, an insert
// parameter, a transport button), reached only through a getter and a
// setter. Converts and clamps every value written to it and remembers
// whether the operator took the target over by hand.
class AutomationParameter : public QObject
{
    Q_OBJECT
public:
    enum ValueType { FloatValue = 0, IntValue = 1, BoolValue = 2, EnumValue = 3 };

    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &)>;

    explicit AutomationParameter(QObject *parent = nullptr);
    AutomationParameter(const QString &id, const QString &name, int kind, double minimum, double maximum,
                        QObject *target, Getter getter, Setter setter, const QString &ownerDomain,
                        const QString &ownerLabel, QObject *parent = nullptr);
    ~AutomationParameter() override;

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    int kind() const { return m_kind; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    QString ownerDomain() const { return m_ownerDomain; }
    QString ownerLabel() const { return m_ownerLabel; }
    // Null once the target is gone.
    QObject *target() const { return m_target.data(); }

    // False once a given target is gone; without one, true when a getter
    // or a setter exists.
    bool isAvailable() const;
    // The target's value through the getter; invalid when none could be read.
    QVariant currentValue();
    // The remembered value, else currentValue.
    QVariant storedValue();
    // Remembers a value; calls no setter and emits nothing.
    void setCurrentValue(const QVariant &value) { m_currentValue = value; }
    // Converts by kind, clamps and writes through the setter. Refused values
    // are logged and change nothing.
    void apply(const QVariant &value, bool fromAutomation);

    bool isManualOverride() const { return m_manualOverride; }
    void setManualOverride(bool overridden);

    // The value as apply converts it for a kind and range; invalid with the
    // reason tag when it is refused.
    static QVariant convert(const QVariant &value, int kind, double minimum, double maximum,
                            QString *reason = nullptr);

signals:
    void valueApplied(const QString &parameterId, const QVariant &value);
    void manualOverrideChanged(const QString &parameterId, bool overridden);

private:
    void reportDestroyedOnce();
    void skip(const char *reason) const;

    QString m_id;
    QString m_name;
    int m_kind = FloatValue;
    double m_minimum = 0.0;
    double m_maximum = 1.0;
    QPointer<QObject> m_target;
    Getter m_getter;
    Setter m_setter;
    QString m_ownerDomain;
    QString m_ownerLabel;
    bool m_manualOverride = false;
    QVariant m_currentValue;
    bool m_hadTarget = false;
    bool m_destroyedReported = false;
};
