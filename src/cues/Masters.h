#pragma once

#include "core/OrvContainer.h"

#include <QJsonObject>
#include <QPointer>

class MasterTrack;
class QVBoxLayout;
class ScrollArea;
class TableMaster;

// The scene table above a scroll area holding the master strip. Relays the
// strip's and the table's signals under its own name, keeps the table's
// column and the strip as wide as itself, and saves both as one object.
class Masters : public OrvContainer
{
    Q_OBJECT
public:
    explicit Masters(QWidget *parent = nullptr);
    ~Masters() override;

    QPointer<MasterTrack> masterTrack() const;
    QPointer<TableMaster> masterTable() const;
    ScrollArea *trackScrollArea() const { return m_trackScrollArea; }

signals:
    void goWithoutFade();
    void fadeInChanged(qreal val);
    void fadeOutChanged(qreal val);
    void isvisibleIOchanged(bool visible);
    void scroolChanged(int step, int min, int max, int val, bool horizontal = true);
    void audioMasterChanged(qreal val);
    void lightMasterChanged(qreal val);
    void verticalSectionPresed(int index);

public slots:
    int addScene(int row = -1, int moveindex = -1);
    QJsonObject deleteScene(int row = -1);
    void setScrool(int step, int min, int max, int val, bool horizontal = false);
    void changeTrackWidth(int logicalIndex, int oldSize, int newSize);
    void setTableSize(QSize size);

    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupForm();

    QVBoxLayout *m_verticalLayout = nullptr;
    TableMaster *m_masterTable = nullptr;
    ScrollArea *m_trackScrollArea = nullptr;
    MasterTrack *m_masterTrack = nullptr;
};
