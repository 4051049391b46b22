#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class VideoInsertRack;

// The insert rack of one video track as a list of rows, with an add menu
// and a parameters dialog per insert. Works only through the rack's
// operations; the rack is guarded and may go away while the window is open.
class VideoInsertWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VideoInsertWindow(VideoInsertRack *rack, QWidget *parent = nullptr);

    void setRack(VideoInsertRack *rack);

public slots:
    void updateTrackName(const QString &name);

private slots:
    void rebuildUi();
    void onAddInsertClicked();
    void onAddInsertActionTriggered();
    void onRemoveInsertRequested(int index);
    void onMoveInsertUpRequested(int index);
    void onMoveInsertDownRequested(int index);
    void onBypassToggled(int index, bool bypassed);
    void onEditRequested(int index);

private:
    QPointer<VideoInsertRack> m_rack;
    QLabel *m_titleLabel = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_listContainer = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPushButton *m_addButton = nullptr;
    QMenu *m_addMenu = nullptr;
};
