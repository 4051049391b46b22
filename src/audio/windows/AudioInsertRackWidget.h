#pragma once

// The inserts of one rack as a list of rows: add, remove, reorder, bypass
// and edit them. Editors open in modeless dialogs.

#include <QList>
#include <QPointer>
#include <QWidget>

class AudioInsertRack;
class InsertSlotWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class AudioInsertRackWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AudioInsertRackWidget(AudioInsertRack *rack, QWidget *parent = nullptr);

    void setRack(AudioInsertRack *rack);
    AudioInsertRack *rack() const;

    QPushButton *addButton() const { return m_addButton; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    // The rows in the list now, top to bottom.
    QList<InsertSlotWidget *> slotWidgets() const;

public slots:
    void updateTrackName(const QString &name);

private slots:
    void rebuildUI();
    void onAddInsert();
    void showInsertEditor(int index);

private:
    QPointer<AudioInsertRack> m_rack;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_slotsContainer = nullptr;
    QVBoxLayout *m_slotsLayout = nullptr;
    QPushButton *m_addButton = nullptr;
};
