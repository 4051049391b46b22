#pragma once

#include "light/programmer/LightPalette.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace Orvalis::Light {

// One palette in the palette window's grid: swatch, name, type, entry count
// and whether the patch uses it. Gestures become requests to the function
// objects its window installs; the tile never changes the model. A click
// selects only once the double-click interval has passed without a second
// click; a press that turns into a drag never selects.
class PaletteTileWidget : public QWidget
{
public:
    using UuidCallback = std::function<void(const QString &uuid)>;
    using DragStartedCallback = std::function<void(const LightPalette &palette)>;
    using SelectCallback = std::function<void(const QString &uuid, Qt::KeyboardModifiers modifiers)>;

    explicit PaletteTileWidget(const LightPalette &palette, QWidget *parent = nullptr);
    ~PaletteTileWidget() override;

    // Double click, and "Apply to Programmer" in the menu.
    void setOpenCallback(UuidCallback callback);
    void setRenameCallback(UuidCallback callback);
    void setDuplicateCallback(UuidCallback callback);
    void setDeleteCallback(UuidCallback callback);
    void setEditCallback(UuidCallback callback);
    void setDragStartedCallback(DragStartedCallback callback);
    // A single click, with the modifiers held at its press.
    void setSelectCallback(SelectCallback callback);

    void setSelected(bool selected);
    // Patched fixtures the palette holds entries for (counted by the window).
    void setUsageCount(int count);
    void setPalette(const LightPalette &palette);

    QString paletteUuid() const { return m_palette.uuid; }
    LightPalette palette() const { return m_palette; }
    bool isSelected() const { return m_selected; }

    // Drags the palette's reference (for the cue table); blocks until dropped.
    void startDrag();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateStyle();
    void clickTimedOut();

    LightPalette m_palette;
    bool m_selected = false;
    int m_usageCount = 0;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    QLabel *m_swatch = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    QTimer *m_clickTimer = nullptr;
    UuidCallback m_open;
    UuidCallback m_rename;
    UuidCallback m_duplicate;
    UuidCallback m_delete;
    UuidCallback m_edit;
    DragStartedCallback m_dragStarted;
    SelectCallback m_select;
};

} // namespace Orvalis::Light
