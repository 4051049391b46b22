/*
 * Declares the base class that insert kinds derive from: identity, flags and JSON form are handled
 * here, while subclasses override the virtual methods to build and tune the actual effect.
 * m_channel and m_fxHandle together tell whether an effect is in place, and a channel with a zero
 * handle means it has been taken off for now.
 */
#pragma once

// An audio effect placed on one channel of the audio library, and the common
// interface of every kind of insert (equaliser, compressor, plug-in).

#include "audio/engine/AudioLibrary.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

class QJsonObject;
class QWidget;

class AudioInsert : public QObject
{
    Q_OBJECT

public:
    // toJson() writes these values as integers, so renumbering them would change the meaning of
    // data already saved.
    enum InsertType {
        EQ8 = 0,
        Compressor = 1,
        VST = 2,
        Custom = 3,
    };
    Q_ENUM(InsertType)

    AudioInsert(InsertType type, const QString &name, QObject *parent = nullptr);
    ~AudioInsert() override;

    virtual bool applyToChannel(DWORD channel);
    virtual bool removeFromChannel(DWORD channel);
    virtual bool updateParameters();
    virtual QStringList parameterNames() const;
    virtual double parameter(const QString &name) const;
    virtual void setParameter(const QString &name, double value);
    virtual QJsonObject toJson() const;
    virtual void fromJson(const QJsonObject &object);
    virtual QWidget *createEditor(QWidget *parent);

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    InsertType type() const { return m_type; }
    bool isBypassed() const { return m_bypassed; }
    bool isActive() const { return m_active; }
    DWORD channel() const { return m_channel; }
    int priority() const { return m_priority; }

    void setName(const QString &name);
    void setBypassed(bool bypassed);
    void setActive(bool active);

signals:
    void bypassChanged(bool bypassed);
    void activeChanged(bool active);
    void nameChanged(const QString &name);
    // The base setParameter() emits neither this nor parametersChanged(); that is left to
    // subclasses.
    void parameterChanged(const QString &name, double value);
    void parametersChanged();

protected:
    QUuid m_id;
    QString m_name;
    InsertType m_type;
    bool m_bypassed = false;
    bool m_active = true;
    // This class only ever resets the handle to zero; whatever applies the effect has to store it.
    HFX m_fxHandle = 0;
    DWORD m_channel = 0;
    // Not included in toJson(), so it does not survive saving through the base class.
    int m_priority = 0;

private:
    friend class AudioInsertRack;
    // Takes every effect off the channel and keeps the channel.
    void takeOffChannel();
    void putBackOnChannel();
};
