#pragma once

#include "core/OrvWindow.h"

#include <QList>
#include <QPointer>
#include <QUuid>

class AudioInsertWidget;
class OrvContainer;
class QHBoxLayout;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class ScrollArea;

// A vertical list of insert rows. The list keeps the on-screen order of the
// rows it holds; a deleted row leaves the list but stays on screen.
class AudioInsertsWindow : public OrvWindow
{
    Q_OBJECT
public:
    explicit AudioInsertsWindow(QWidget *parent = nullptr);
    ~AudioInsertsWindow() override;

    int insertCount() const { return int(m_inserts.size()); }
    // The row at a list position, or null.
    AudioInsertWidget *insertAt(int index) const;
    // The row whose name is name, or null.
    AudioInsertWidget *insertByName(const QString &name) const;
    // The row with this widget id, or null.
    AudioInsertWidget *insertById(const QUuid &id) const;

public slots:
    void addInsert(int index = -1);
    void deleteInsert(int index = -1);
    void moveInsertUp(int index = -1);
    void moveInsertDown(int index = -1);
    void retranslateUi() override;

private:
    void setupForm();
    // The list position addressed by a slot call: the index, or the sending
    // row's position when it is negative; -1 when outside the list.
    int position(int index) const;
    // Exchanges the entries at from and to (neighbours) and moves the row at
    // from next to the other one in the row layout.
    void exchange(int from, int to);

    QVBoxLayout *m_verticalLayout = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    QHBoxLayout *m_insertListLayout = nullptr;
    QTreeView *m_insertList = nullptr;
    QVBoxLayout *m_bouttonLayout = nullptr;
    QToolButton *m_addFxButton = nullptr;
    ScrollArea *m_insertScrollArea = nullptr;
    OrvContainer *m_insertContents = nullptr;
    QVBoxLayout *m_insertLayout = nullptr;

    QList<QPointer<AudioInsertWidget>> m_inserts;
};
