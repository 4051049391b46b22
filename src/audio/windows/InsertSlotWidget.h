#pragma once

// One row of the insert rack window: the insert's name and its bypass, edit,
// move and remove buttons. Every signal carries the index the row was made
// with.

#include <QPointer>
#include <QWidget>

class AudioInsert;
class QPushButton;

class InsertSlotWidget : public QWidget
{
    Q_OBJECT

public:
    InsertSlotWidget(AudioInsert *insert, int index, QWidget *parent = nullptr);

    AudioInsert *insert() const { return m_insert; }
    int index() const { return m_index; }
    QPushButton *nameButton() const { return m_nameButton; }
    QPushButton *bypassButton() const { return m_bypassButton; }
    QPushButton *editButton() const { return m_editButton; }
    QPushButton *upButton() const { return m_upButton; }
    QPushButton *downButton() const { return m_downButton; }
    QPushButton *removeButton() const { return m_removeButton; }

signals:
    void removeRequested(int index);
    void moveUpRequested(int index);
    void moveDownRequested(int index);
    void bypassToggled(int index, bool bypassed);
    void editRequested(int index);

private:
    QPointer<AudioInsert> m_insert;
    int m_index = -1;
    QPushButton *m_nameButton = nullptr;
    QPushButton *m_bypassButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QPushButton *m_removeButton = nullptr;
};
