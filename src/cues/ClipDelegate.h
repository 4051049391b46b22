#pragma once

#include <QStyledItemDelegate>

// Item delegate of the cue table: paints the preset row and the active
// row in their highlight palettes and frames selected cells; item texts are
// edited with a plain line editor.
class ClipDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ClipDelegate(QObject *parent = nullptr);
    ~ClipDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
