/*
 * Draws table cells in layers and edits their text. Painting goes from row highlight to the
 * standard item to the selection frame, so later layers lie on top. Editing takes the text from
 * the model's edit role into a line editor and writes it back to the same role.
 */
#include "cues/ClipDelegate.h"

#include "core/Utility.h"
#include "cues/CueGridState.h"

#include <QLineEdit>
#include <QPainter>

ClipDelegate::ClipDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

ClipDelegate::~ClipDelegate() = default;

QWidget *ClipDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &) const
{
    return new QLineEdit(parent);
}

void ClipDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.model()->data(index, Qt::EditRole).toString());
}

void ClipDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void ClipDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void ClipDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    const int row = index.row();
    bool highlighted = false;
    // The preset row is tested first, so a row that is both preset and active gets the preset
    // palette.
    if (row == CueGridState::presetRowIndex()) {
        copy.palette = Utility::rowHighlightPalette();
        highlighted = true;
    } else if (row == CueGridState::activeRow()) {
        copy.palette = Utility::columnHighlightPalette();
        highlighted = true;
    }
    // Filled before the base paint, or the background would hide the item.
    if (highlighted)
        painter->fillRect(copy.rect, copy.palette.brush(QPalette::Window));

    QStyledItemDelegate::paint(painter, copy, index);

    if (!(copy.state & QStyle::State_Selected))
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    // Alpha 110 of 255 lets the item's text show through.
    painter->setBrush(QColor(255, 255, 0, 110));
    painter->drawRect(copy.rect.adjusted(1, 1, -1, -1));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0, 0, 0), 2));
    // An outline reaches one pixel further right and down than a fill, hence -2: in a cell 100
    // wide at x 0 it runs from 1 to 98.
    painter->drawRect(copy.rect.adjusted(1, 1, -2, -2));
    painter->setPen(QPen(QColor(255, 255, 0), 4));
    painter->drawRect(copy.rect.adjusted(2, 2, -3, -3));
    painter->restore();
}
