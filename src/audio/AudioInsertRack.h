#pragma once

// The ordered inserts of one channel. The rack owns its inserts and puts
// every active, non-bypassed one on its channel.

#include "audio/AudioInsert.h"

#include <QList>
#include <QObject>

class QJsonObject;

class AudioInsertRack : public QObject
{
    Q_OBJECT

public:
    using Creator = AudioInsert *(*)(QObject *parent);

    explicit AudioInsertRack(QObject *parent = nullptr);
    ~AudioInsertRack() override;

    // The insert class of a kind; null for a kind without a class.
    static AudioInsert *createInsert(AudioInsert::InsertType type, QObject *parent);
    // Replaces the class that createInsert makes for a kind (null: the built-in one).
    static void setCreator(AudioInsert::InsertType type, Creator creator);

    AudioInsert *addInsert(AudioInsert::InsertType type, int index = -1);
    void removeInsert(int index);
    void removeInsert(AudioInsert *insert);
    void moveInsert(int from, int to);
    void setInsertBypassed(int index, bool bypassed);
    void setInsertActive(int index, bool active);
    AudioInsert *insertAt(int index) const;
    int indexOf(AudioInsert *insert) const;
    int count() const { return int(m_inserts.size()); }
    void setChannel(DWORD channel);
    DWORD channel() const { return m_channel; }
    void reapply();
    void clear();
    QJsonObject toJson() const;
    void fromJson(const QJsonObject &object);

signals:
    void insertAdded(int index);
    void insertRemoved(int index);
    void insertMoved(int from, int to);
    void insertBypassChanged(int index, bool bypassed);
    void insertActiveChanged(int index, bool active);
    void rackChanged();

private:
    void deleteAll();
    static bool processes(const AudioInsert *insert);

    DWORD m_channel = 0;
    QList<AudioInsert *> m_inserts;
    int m_nextPriority = 0;
};
