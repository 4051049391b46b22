#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A top-level output window showing one or more surfaces, addressed by
// surface index. The registry owns it.
class VideoSurfaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurfaceWindow(int index, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    int index() const { return m_index; }
    QList<int> surfaceIndices() const { return m_surfaceIndices; }
    void setSurfaceIndices(const QList<int> &indices) { m_surfaceIndices = indices; }

private:
    QString m_id;
    int m_index = 0;
    QList<int> m_surfaceIndices;
};
