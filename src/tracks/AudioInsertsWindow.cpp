/*
 * Keeps a list of insert rows and a vertical layout of the same widgets in step. A row's button
 * signal reaches a slot with the default index -1, and position() then finds the row through
 * sender(); callers in code can pass an index instead. The list holds QPointers, so a row
 * destroyed elsewhere leaves a null entry that lookups by name and id skip. Adding and moving
 * change both list and layout, while deleting changes the list alone.
 */
#include "tracks/AudioInsertsWindow.h"

#include "core/Factory.h"
#include "core/OrvContainer.h"
#include "core/controls/ScrollArea.h"
#include "tracks/AudioInsertWidget.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

AudioInsertsWindow::AudioInsertsWindow(QWidget *parent)
    : OrvWindow(parent)
{
    setupForm();
    if (m_factory)
        m_factory->connectChild();
}

AudioInsertsWindow::~AudioInsertsWindow() = default;

void AudioInsertsWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AudioInsertsWindow"));
    resize(560, 375);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_insertListLayout = new QHBoxLayout();
    m_insertListLayout->setObjectName(QStringLiteral("insertListLayout"));
    m_insertList = new QTreeView(this);
    m_insertList->setObjectName(QStringLiteral("m_insertList"));
    m_insertListLayout->addWidget(m_insertList);
    m_horizontalLayout->addLayout(m_insertListLayout);

    m_bouttonLayout = new QVBoxLayout();
    m_bouttonLayout->setObjectName(QStringLiteral("bouttonLayout"));
    m_addFxButton = new QToolButton(this);
    m_addFxButton->setObjectName(QStringLiteral("addFxButton"));
    m_addFxButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_bouttonLayout->addWidget(m_addFxButton);
    // The expanding spacer below the button keeps it at the top of its column.
    m_bouttonLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_horizontalLayout->addLayout(m_bouttonLayout);
    m_verticalLayout->addLayout(m_horizontalLayout);

    m_insertScrollArea = new ScrollArea(this);
    m_insertScrollArea->setObjectName(QStringLiteral("insertScrollArea"));
    m_insertScrollArea->setWidgetResizable(true);
    m_insertContents = new OrvContainer();
    m_insertContents->setObjectName(QStringLiteral("insertContents"));
    m_insertContents->setGeometry(0, 0, 536, 224);
    // addInsert puts its rows into this layout, and gives them m_insertContents as parent.
    m_insertLayout = new QVBoxLayout(m_insertContents);
    m_insertLayout->setObjectName(QStringLiteral("insertLayout"));
    m_insertScrollArea->setContent(m_insertContents);
    m_verticalLayout->addWidget(m_insertScrollArea);

    retranslateUi();
}

void AudioInsertsWindow::retranslateUi()
{
    setWindowTitle(tr("Insert"));
    setAccessibleName(tr("InsertWindow"));
    m_insertList->setAccessibleName(tr("InsertList"));
    m_addFxButton->setText(tr("Add"));
    m_addFxButton->setAccessibleName(tr("Add"));
    m_insertScrollArea->setAccessibleName(tr("InsertScrool"));
    m_insertContents->setAccessibleName(tr("Inserts"));
}

// Null also comes back for a valid index whose row has been destroyed.
AudioInsertWidget *AudioInsertsWindow::insertAt(int index) const
{
    if (index < 0 || index >= m_inserts.size())
        return nullptr;
    return m_inserts.at(index).data();
}

// The comparison is exact, case included, and the first match in list order wins.
AudioInsertWidget *AudioInsertsWindow::insertByName(const QString &name) const
{
    for (const QPointer<AudioInsertWidget> &row : m_inserts) {
        if (row && row->name() == name)
            return row.data();
    }
    return nullptr;
}

AudioInsertWidget *AudioInsertsWindow::insertById(const QUuid &id) const
{
    for (const QPointer<AudioInsertWidget> &row : m_inserts) {
        if (row && row->id() == id)
            return row.data();
    }
    return nullptr;
}

int AudioInsertsWindow::position(int index) const
{
    if (index < 0) {
        // sender() is set only while a slot runs because of a signal. A direct call with a
        // negative index therefore has no row to find and gives -1. So does a signal from a row
        // that has already left the list.
        QObject *row = sender();
        if (!qobject_cast<AudioInsertWidget *>(row))
            return -1;
        for (int i = 0; i < m_inserts.size(); ++i) {
            if (m_inserts.at(i) == row)
                return i;
        }
        return -1;
    }
    // With three rows, index 2 gives 2 and index 3 gives -1.
    return index < m_inserts.size() ? index : -1;
}

void AudioInsertsWindow::addInsert(int index)
{
    // Any negative index appends; an index equal to the size does the same, and a larger one is
    // ignored.
    if (index < 0)
        index = int(m_inserts.size());
    if (index > m_inserts.size())
        return;

    auto *row = new AudioInsertWidget(m_insertContents);
    // On screen the new row goes where its list neighbours put it.
    int layoutIndex = -1;
    // Looks for the first living row at or after index and takes its layout position. List and
    // layout positions can differ: if A was deleted but is still on screen above B, the list is
    // [B], and addInsert(0) finds B at layout position 1, so the new row lands between them.
    for (int i = index; i < m_inserts.size() && layoutIndex < 0; ++i) {
        if (m_inserts.at(i))
            layoutIndex = m_insertLayout->indexOf(m_inserts.at(i).data());
    }
    m_inserts.insert(index, row);
    // When no living row follows, layoutIndex is still -1, which makes insertWidget append at the
    // end.
    m_insertLayout->insertWidget(layoutIndex, row);

    connect(row, SIGNAL(needDelete()), this, SLOT(deleteInsert()));
    connect(row, SIGNAL(needUp()), this, SLOT(moveInsertUp()));
    connect(row, SIGNAL(needDown()), this, SLOT(moveInsertDown()));
}

// The widget keeps its parent and its connections. A later click on one of its buttons still
// arrives here, but position() no longer finds it and nothing happens.
void AudioInsertsWindow::deleteInsert(int index)
{
    const int pos = position(index);
    if (pos < 0)
        return;
    // The row stays in the layout and on screen.
    m_inserts.removeAt(pos);
}

void AudioInsertsWindow::moveInsertUp(int index)
{
    const int pos = position(index);
    // Covers both a row that was not found (-1) and the first row (0), which has nothing above it.
    if (pos <= 0)
        return;
    exchange(pos, pos - 1);
}

void AudioInsertsWindow::moveInsertDown(int index)
{
    const int pos = position(index);
    if (pos < 0 || pos + 1 >= m_inserts.size())
        return;
    exchange(pos, pos + 1);
}

void AudioInsertsWindow::exchange(int from, int to)
{
    // If the moving row is gone, nothing changes. If only its neighbour is gone, the list entries
    // still swap, but there is no widget to move past.
    AudioInsertWidget *row = m_inserts.at(from).data();
    if (!row)
        return;
    AudioInsertWidget *other = m_inserts.at(to).data();
    if (other) {
        // The row is taken out first so that otherIndex is counted without it. Moving C up in [A,
        // B, C] leaves [A, B], finds B at 1 and inserts there: [A, C, B]. Moving A down leaves [B,
        // C], finds B at 0 and inserts at 1: [B, A, C].
        m_insertLayout->removeWidget(row);
        const int otherIndex = m_insertLayout->indexOf(other);
        m_insertLayout->insertWidget(to < from ? otherIndex : otherIndex + 1, row);
    }
    m_inserts.swapItemsAt(from, to);
}
