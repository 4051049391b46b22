#pragma once

// The ordered chain of video inserts of one video track: index 0 processes
// a frame first. The rack owns its inserts, creates them by kind and reports
// every change with rackChanged.

#include "video/VideoInsert.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>

class VideoInsertRack : public QObject
{
    Q_OBJECT
public:
    explicit VideoInsertRack(QObject *parent = nullptr);
    ~VideoInsertRack() override;

    int count() const { return int(m_inserts.size()); }
    VideoInsert *insertAt(int index) const;
    int indexOf(VideoInsert *insert) const { return int(m_inserts.indexOf(insert)); }
    // Null when the kind cannot be made (Custom or out of range).
    VideoInsert *addInsert(VideoInsert::InsertType type, int index = -1);
    void removeInsert(int index);
    void removeInsert(VideoInsert *insert);
    void moveInsert(int from, int to);
    void setInsertEnabled(int index, bool enabled);
    void clear();

    // The frame through every enabled insert in order; a null frame, an
    // empty chain or one of disabled inserts gives the frame back.
    QImage process(const QImage &frame) const;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &json);

signals:
    void insertAdded(int index);
    void insertRemoved(int index);
    void insertMoved(int from, int to);
    void insertEnabledChanged(int index, bool enabled);
    void rackChanged();

private slots:
    void onInsertChanged();

private:
    VideoInsert *createInsert(VideoInsert::InsertType type);
    void connectInsert(VideoInsert *insert);
    bool validIndex(int index) const { return index >= 0 && index < m_inserts.size(); }

    QList<VideoInsert *> m_inserts;
};
