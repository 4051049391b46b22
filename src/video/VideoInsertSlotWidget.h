#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class VideoInsert;

// One row of the insert window: name, bypass, edit, up, down, remove.
// The row only emits requests with its index; the window acts on the rack.
class VideoInsertSlotWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoInsertSlotWidget(QWidget *parent = nullptr);

    void setInsert(VideoInsert *insert, int index);

signals:
    void removeRequested(int index);
    void moveUpRequested(int index);
    void moveDownRequested(int index);
    void bypassToggled(int index, bool bypassed);
    void editRequested(int index);

private slots:
    void onNameButtonClicked();
    void onBypassButtonToggled(bool checked);
    void onEditButtonClicked();
    void onUpButtonClicked();
    void onDownButtonClicked();
    void onRemoveButtonClicked();
    void onInsertNameChanged(const QString &name);
    void onInsertEnabledChanged(bool enabled);

private:
    QPointer<VideoInsert> m_insert;
    int m_index = -1;
    QPushButton *m_nameButton = nullptr;
    QPushButton *m_bypassButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QPushButton *m_removeButton = nullptr;
};
