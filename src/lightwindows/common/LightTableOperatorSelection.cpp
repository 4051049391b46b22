#include "lightwindows/common/LightTableOperatorSelection.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace Orvalis::Light {

namespace {

const char *const kTrackerName = "LightTableOperatorSelection";

// Keeps, in a second selection model on the table's model, the cells the
// operator selected in the table; the record follows the model's rows.
class OperatorSelectionTracker : public QObject
{
public:
    explicit OperatorSelectionTracker(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
        setObjectName(QLatin1String(kTrackerName));
        view->installEventFilter(this);
        if (QWidget *viewport = view->viewport())
            viewport->installEventFilter(this);
        bind();
    }

    // The record, on the view's present selection model. A selection model
    // the record has not followed yet gives all its selected cells to the
    // operator.
    QItemSelectionModel *own()
    {
        bind();
        return m_own;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        Gesture gesture = Gesture::None;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            gesture = kindOf(static_cast<QMouseEvent *>(event)->modifiers(), false);
            break;
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() == Qt::NoButton)
                return false;
            gesture = kindOf(mouse->modifiers(), false);
            break;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool selectAll = key->matches(QKeySequence::SelectAll);
            if (!selectAll && !selectsCells(key->key()))
                return false;
            gesture = kindOf(key->modifiers(), selectAll);
            break;
        }
        default:
            return false;
        }
        // The gesture lasts while its event is handled.
        m_gesture = gesture;
        if (!m_endQueued) {
            m_endQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_gesture = Gesture::None;
                m_endQueued = false;
            });
        }
        return false;
    }

private:
    enum class Gesture { None, Replace, Extend, Toggle };

    static Gesture kindOf(Qt::KeyboardModifiers modifiers, bool selectAll)
    {
        if (selectAll)
            return Gesture::Replace;
        if (modifiers & Qt::ShiftModifier)
            return Gesture::Extend;
        if (modifiers & Qt::ControlModifier)
            return Gesture::Toggle;
        return Gesture::Replace;
    }

    // The keys with which a view moves or extends its selection.
    static bool selectsCells(int key)
    {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Space:
            return true;
        default:
            return false;
        }
    }

    void bind()
    {
        QItemSelectionModel *watched = m_view ? m_view->selectionModel() : nullptr;
        if (watched == m_watched && m_own && watched && m_own->model() == watched->model())
            return;
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        delete m_own.data();
        m_watched = watched;
        if (!watched || !watched->model())
            return;
        m_own = new QItemSelectionModel(watched->model(), this);
        m_own->select(watched->selection(), QItemSelectionModel::ClearAndSelect);
        connect(watched, &QItemSelectionModel::selectionChanged, this, &OperatorSelectionTracker::selectionChanged);
    }

    // Changes that come with signals: the program's own are made silent.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
    {
        if (!m_own || !m_watched)
            return;
        // A click, a drag, a move by key or Select All starts the selection
        // afresh: the table then shows the operator's. A Shift range, a Ctrl
        // click and a change of the model add and take away only the cells
        // they changed (and the cell clicked).
        if (m_gesture == Gesture::Replace) {
            m_own->select(m_watched->selection(), QItemSelectionModel::ClearAndSelect);
            return;
        }
        m_own->select(deselected, QItemSelectionModel::Deselect);
        m_own->select(selected, QItemSelectionModel::Select);
        const QModelIndex current = m_watched->currentIndex();
        if (m_gesture == Gesture::Extend && current.isValid() && m_watched->isSelected(current))
            m_own->select(current, QItemSelectionModel::Select);
    }

    QPointer<QAbstractItemView> m_view;
    QPointer<QItemSelectionModel> m_watched;
    QPointer<QItemSelectionModel> m_own;
    Gesture m_gesture = Gesture::None;
    bool m_endQueued = false;
};

OperatorSelectionTracker *findTracker(const QAbstractItemView *view)
{
    if (!view)
        return nullptr;
    for (QObject *child : view->children()) {
        if (child->objectName() == QLatin1String(kTrackerName)) {
            if (auto *tracker = dynamic_cast<OperatorSelectionTracker *>(child))
                return tracker;
        }
    }
    return nullptr;
}

OperatorSelectionTracker *trackerOf(QAbstractItemView *view)
{
    OperatorSelectionTracker *tracker = findTracker(view);
    return tracker ? tracker : new OperatorSelectionTracker(view);
}

} // namespace

void selectForProgram(QAbstractItemView *view, const QItemSelection &selection,
                      QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel *model = view ? view->selectionModel() : nullptr;
    if (!model)
        return;
    // Bound before the change: what was selected until now is the operator's.
    trackerOf(view)->own();
    const QSignalBlocker quiet(model);
    model->select(selection, command);
}

void forgetOperatorSelection(QAbstractItemView *view)
{
    if (!view || !view->selectionModel())
        return;
    if (QItemSelectionModel *own = trackerOf(view)->own())
        own->clearSelection();
}

void keepOperatorSelection(QAbstractItemView *view, const QModelIndexList &cells)
{
    OperatorSelectionTracker *tracker = findTracker(view);
    QItemSelectionModel *model = view ? view->selectionModel() : nullptr;
    QItemSelectionModel *own = tracker ? tracker->own() : nullptr;
    if (!model || !own)
        return;
    QItemSelection kept;
    for (const QModelIndex &cell : cells) {
        if (cell.isValid() && cell.model() == model->model() && model->isSelected(cell))
            kept.select(cell, cell);
    }
    own->select(kept, QItemSelectionModel::ClearAndSelect);
}

QModelIndexList operatorSelectedIndexes(const QAbstractItemView *view)
{
    QItemSelectionModel *model = view ? view->selectionModel() : nullptr;
    if (!model)
        return {};
    OperatorSelectionTracker *tracker = findTracker(view);
    QItemSelectionModel *own = tracker ? tracker->own() : nullptr;
    if (!own)
        return model->selectedIndexes();
    QModelIndexList cells;
    const QModelIndexList recorded = own->selectedIndexes();
    for (const QModelIndex &cell : recorded) {
        if (model->isSelected(cell))
            cells.append(cell);
    }
    return cells;
}

} // namespace Orvalis::Light
