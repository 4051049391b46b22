#pragma once

#include "core/OrvWidget.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <memory>

class DmxInterfaceManager;
class LightChanel;
class QGridLayout;
class Ui_DmxSheet;

namespace Orvalis::Light {
struct DmxFrame;
class LightRenderEngine;
}

// Read-only view of one DMX universe's 512 output values, chosen with a
// spin box (1 to 16): the render engine's frame, or the DMX output's last
// frame when there is no engine. Refreshes on every render and DMX send.
// The 512 cells are built when the sheet is first seen (its dock on top,
// or shown outside a dock) or when cells() is first asked.
class DmxSheetWidget : public OrvWidget
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = 512;
    static constexpr int ColumnCount = 12;

    explicit DmxSheetWidget(QWidget *parent = nullptr);
    ~DmxSheetWidget() override;

    // Shows the current frame of the universe.
    void refreshFromFrame(int universe);
    // Shows the frame's bytes; cells beyond its data show 0. Only cells whose
    // value changed are touched.
    void showFrame(const Orvalis::Light::DmxFrame &frame);

    Ui_DmxSheet *form() const { return m_ui.get(); }
    // Cell i shows channel i + 1. Builds the cells if not yet built.
    const QList<LightChanel *> &cells() const;
    bool cellsBuilt() const { return !m_cells.isEmpty(); }

public slots:
    void onDmxOutputChanged();
    void onUniverseSent(int universe);
    void onOutputChanged();
    void retranslateUi() override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int shownUniverse() const;
    void buildCells();
    void buildCellsIfSeen();

    std::unique_ptr<Ui_DmxSheet> m_ui;
    QGridLayout *m_grid = nullptr;
    QList<LightChanel *> m_cells;
    // The bytes the cells show, valid after the first frame.
    QByteArray m_shown;
    bool m_shownValid = false;
    bool m_watchingDock = false;
    QPointer<DmxInterfaceManager> m_manager;
    QPointer<Orvalis::Light::LightRenderEngine> m_engine;
};
