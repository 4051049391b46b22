/*
 * Lets the operator type one value over several selected table cells. An event filter on the table
 * and its viewport catches the first key, opens a small overlay with a text field and replays the
 * key into it; the same filter then watches that field for the keys that commit or cancel. A
 * commit passes the text to the caller's callback cell by cell, then closes the overlay and gives
 * the focus back to the table. The controller is a child of the table and holds its widgets
 * through guarded pointers, because a callback may destroy them.
 */
#include "lightwindows/common/LightTableKeyboardEditController.h"

#include "base/Logging.h"
#include "core/TextKeyPolicy.h"
#include "lightwindows/common/LightTableOperatorSelection.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// The install function finds an earlier controller among the table's children by this name.
const char *const kControllerName = "LightTableKeyboardEditController";
// The style sheet in openOverlay repeats this name as its selector, so the two must change
// together.
const char *const kOverlayName = "LightTableBatchEditOverlay";

// The overlay's texts, shown as written unless a translator of the QObject
// context knows them; kept out of the program's catalogues.
QString overlayText(const char *sourceText)
{
    return QCoreApplication::translate("QObject", sourceText);
}

class LightTableKeyboardEditController : public QObject
{
public:
    LightTableKeyboardEditController(QAbstractItemView *table, BatchEditApplyFunction applyValue,
                                     BatchEditCanEditFunction canEdit)
        : QObject(table)
        , m_table(table)
        , m_applyValue(std::move(applyValue))
        , m_canEdit(std::move(canEdit))
    {
        setObjectName(QLatin1String(kControllerName));
    }

    // An overlay left open would keep a dead entry over the table.
    ~LightTableKeyboardEditController() override { dropOverlay(false); }

    // Stops watching at once; used when another controller takes the table.
    void retire()
    {
        // The filters go at once because deletion is deferred: until then, two controllers would
        // both answer the same key.
        if (m_table) {
            m_table->removeEventFilter(this);
            if (QWidget *viewport = m_table->viewport())
                viewport->removeEventFilter(this);
        }
        dropOverlay(true);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type first: events that reach the filter while the table is
        // being destroyed must not touch it as a view.
        if (event->type() != QEvent::KeyPress || !m_table)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The field comes first, as its keys have their own meaning. A false result lets the line
        // edit handle ordinary typing itself.
        if (m_editor && watched == m_editor.data())
            return editorKeyPress(key);
        if (watched == m_table.data() || watched == m_table->viewport())
            return tableKeyPress(key);
        return false;
    }

private:
    bool editorKeyPress(QKeyEvent *key)
    {
        switch (key->key()) {
        case Qt::Key_Escape:
            closeOverlay();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commitValue(false);
            return true;
        // Consuming Tab keeps Qt from moving the focus; the commit picks the next cell instead.
        case Qt::Key_Tab:
            commitValue(true);
            return true;
        default:
            return false;
        }
    }

    bool tableKeyPress(QKeyEvent *key)
    {
        // Cells shown selected for a selection made elsewhere are not the
        // operator's: a key typed over one cell of theirs edits that cell.
        const qsizetype selected = operatorSelectedIndexes(m_table).size();
        // The first count includes read-only cells, so two selected cells with one editable still
        // count as a batch. A single cell is left to the table's own editor.
        if (selected <= 1 || editableSelectedIndexes().isEmpty())
            return false;
        if (key->matches(QKeySequence::SelectAll))
            return false;

        const int code = key->key();
        // These keys skip the text and modifier test below. Any other key must carry text and no
        // Ctrl, Alt or Meta, which leaves arrows and shortcuts to the table. Delete and Backspace
        // go on to open the overlay like a typed character.
        const bool editKey = code == Qt::Key_Escape || code == Qt::Key_Tab || code == Qt::Key_Backspace
                             || code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Delete;
        if (!editKey
            && (key->text().isEmpty()
                || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))))
            return false;

        if (code == Qt::Key_Escape) {
            closeOverlay();
            return true;
        }
        if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab) {
            // Without an open entry there is no value: the table keeps its keys.
            if (!m_overlay)
                return false;
            commitValue(code == Qt::Key_Tab);
            return true;
        }

        if (!m_overlay) {
            openOverlay();
        } else if (m_editor) {
            // With the old text selected, the key replayed below replaces it instead of adding to
            // it.
            m_editor->setFocus(Qt::OtherFocusReason);
            m_editor->selectAll();
        }
        if (m_editor) {
            // The field gets its own copy, sent synchronously, so a local object is enough. It
            // passes through this filter again, but Escape, Return, Enter and Tab were dealt with
            // above, so it reaches the line edit.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(m_editor.data(), &copy);
        }
        // The selection may have changed since the overlay was opened.
        updateSelectionCount();
        // Consumed, or the table would also start editing the current cell.
        return true;
    }

    // Editable cells the operator selected in the table, each once, in
    // row-major order.
    QModelIndexList editableSelectedIndexes() const
    {
        QModelIndexList targets;
        if (!m_table)
            return targets;
        QSet<QPair<int, int>> seen;
        const QModelIndexList indexes = operatorSelectedIndexes(m_table);
        for (const QModelIndex &index : indexes) {
            if (index.row() < 0 || index.column() < 0 || !index.model())
                continue;
            if (!index.model()->flags(index).testFlag(Qt::ItemIsEditable))
                continue;
            const QPair<int, int> cell(index.row(), index.column());
            if (seen.contains(cell))
                continue;
            seen.insert(cell);
            targets.append(index);
        }
        // Sets the order in which the callback runs and Tab advances: row 1, column 4 comes before
        // row 2, column 0, however the cells were selected.
        std::sort(targets.begin(), targets.end(), [](const QModelIndex &a, const QModelIndex &b) {
            return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
        });
        return targets;
    }

    void openOverlay()
    {
        // As a child of the viewport the frame floats over the cells and is destroyed along with
        // it.
        QWidget *viewport = m_table->viewport();
        auto *frame = new QFrame(viewport);
        frame->setObjectName(QLatin1String(kOverlayName));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setStyleSheet(QStringLiteral("QFrame#LightTableBatchEditOverlay {"
                                            "  background: rgba(28, 28, 28, 220);"
                                            "  color: white;"
                                            "  border: 1px solid rgba(255, 255, 255, 70);"
                                            "  border-radius: 4px;"
                                            "}"
                                            "QLabel { color: white; }"
                                            "QLineEdit { background: white; color: black; padding: 3px 6px;"
                                            " border-radius: 3px; }"));
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(4);
        auto *label = new QLabel(overlayText("Edition multiple"), frame);
        auto *editor = new QLineEdit(frame);
        editor->setPlaceholderText(overlayText("Tapez une valeur puis Entrée"));
        layout->addWidget(label);
        layout->addWidget(editor);

        // A third of the viewport within limits: 900 wide gives 300, 600 gives 260 instead of 200,
        // and 1500 gives 420 instead of 500.
        frame->setFixedWidth(std::clamp(viewport->width() / 3, 260, 420));
        frame->move(8, 8);
        frame->show();
        frame->raise();

        m_overlay = frame;
        m_editor = editor;
        m_countLabel = label;
        editor->installEventFilter(this);
        updateSelectionCount();
        editor->setFocus(Qt::OtherFocusReason);
    }

    void updateSelectionCount()
    {
        if (!m_countLabel || !m_table)
            return;
        // Counts cells the model marks editable; m_canEdit is asked only on commit, so fewer may
        // be changed.
        m_countLabel->setText(
            overlayText("%1 cellule(s) selectionnee(s)").arg(editableSelectedIndexes().size()));
    }

    void commitValue(bool moveToNext)
    {
        if (!m_table)
            return;
        // An empty field is committed too: the callback then receives an empty string.
        const QString value = m_editor ? m_editor->text().trimmed() : QString();
        // Collected before the first call: a callback may rebuild the table.
        const QModelIndexList targets = editableSelectedIndexes();
        if (targets.isEmpty()) {
            closeOverlay();
            return;
        }

        // A callback that destroys the table takes this controller with it.
        const QPointer<QObject> alive(this);
        int applied = 0;
        int ignored = 0;
        for (const QModelIndex &index : targets) {
            // A cell refused by m_canEdit is counted and skipped, and the others still go through.
            // Without m_canEdit no cell is refused on that ground.
            if (index.row() < 0 || index.column() < 0 || !index.model() || (m_canEdit && !m_canEdit(index))
                || !m_applyValue) {
                ++ignored;
                continue;
            }
            const bool stored = m_applyValue(index, QVariant(value));
            // Once the controller is gone its members must not be read, so this test comes
            // directly after the call.
            if (!alive)
                return;
            if (stored)
                ++applied;
            else
                ++ignored;
        }
        if (!m_table)
            return;
        qCDebug(lcLight) << "[BatchEdit]" << m_table->metaObject()->className() << "selected=" << targets.size()
                         << "applied=" << applied << "ignored=" << ignored << "value=" << value;
        if (m_countLabel)
            m_countLabel->setText(overlayText("Valeur appliquee a %1 cellule(s)").arg(applied));

        QModelIndex next;
        if (moveToNext) {
            const QModelIndex current = m_table->currentIndex();
            // Read again because the callbacks may have changed the selection. With three cells
            // and the current one at position 1, the next is position 2; from the last there is
            // none and the current cell stays. A current cell outside the list leads to the first.
            const QModelIndexList now = editableSelectedIndexes();
            const qsizetype at = now.indexOf(current);
            if (at < 0 && !now.isEmpty())
                next = now.first();
            else if (at >= 0 && at + 1 < now.size())
                next = now.at(at + 1);
        }
        dropOverlay(true);
        if (!m_table)
            return;
        m_table->setFocus(Qt::OtherFocusReason);
        if (next.isValid())
            m_table->setCurrentIndex(next);
    }

    void closeOverlay()
    {
        dropOverlay(true);
        // dropOverlay moves the focus only if it was inside the overlay; here the table gets it in
        // either case.
        if (m_table)
            m_table->setFocus(Qt::OtherFocusReason);
    }

    // Closes the overlay. Its field gives the focus up first: a focused
    // widget that hides passes the focus on like Tab, and the table would
    // take that as a move to its next cell.
    void dropOverlay(bool focusTable)
    {
        // Removed first, so that nothing sent to the field while it closes comes back through this
        // filter.
        if (m_editor)
            m_editor->removeEventFilter(this);
        if (m_overlay) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && m_overlay->isAncestorOf(focus)) {
                if (focusTable && m_table)
                    m_table->setFocus(Qt::OtherFocusReason);
                else
                    focus->clearFocus();
            }
            m_overlay->hide();
            // Deferred because this can run inside the field's own key event, and the field must
            // outlive it.
            m_overlay->deleteLater();
        }
        // Cleared now, without waiting for the deletion, so the next key opens a new overlay.
        m_overlay = nullptr;
        m_editor = nullptr;
        m_countLabel = nullptr;
    }

    QPointer<QAbstractItemView> m_table;
    BatchEditApplyFunction m_applyValue;
    BatchEditCanEditFunction m_canEdit;
    QPointer<QFrame> m_overlay;
    QPointer<QLineEdit> m_editor;
    QPointer<QLabel> m_countLabel;
};

} // namespace

void configureBatchEditTable(QAbstractItemView *view, QAbstractItemView::SelectionBehavior behavior)
{
    if (!view)
        return;
    // The controller acts only on more than one selected cell, so the view must allow extended
    // selection.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(behavior);
    // These triggers serve the single-cell case, where the controller passes keys on and the view
    // opens its own editor.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // What is typed into the cells is theirs, never a window shortcut's.
    TextKeyPolicy::setTakesText(view);
}

void installLightTableKeyboardEditController(QAbstractItemView *view, BatchEditApplyFunction applyValue,
                                             BatchEditCanEditFunction canEdit)
{
    if (!view)
        return;
    const QObjectList children = view->children();
    for (QObject *child : children) {
        if (child->objectName() != QLatin1String(kControllerName))
            continue;
        // The class has no Q_OBJECT macro, so qobject_cast cannot be used on it.
        if (auto *earlier = dynamic_cast<LightTableKeyboardEditController *>(child))
            earlier->retire();
        // If this install was called from the earlier controller's callback, that controller must
        // live until the callback returns.
        child->deleteLater();
        break;
    }
    TextKeyPolicy::setTakesText(view);
    // The view owns the controller as its parent, so callers have nothing to keep or delete.
    auto *controller = new LightTableKeyboardEditController(view, std::move(applyValue), std::move(canEdit));
    view->installEventFilter(controller);
    if (QWidget *viewport = view->viewport())
        viewport->installEventFilter(controller);
}

} // namespace Orvalis::Light
