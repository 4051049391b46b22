#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class DmxInterfaceManager;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class QTimer;

namespace Orvalis::Light {

class DMXSheetModel;
class DmxOutputOverride;
class LightRenderEngine;

// An editable live view of one DMX universe: a universe choice, a button
// that removes every DMX override, the 16 x 32 grid of the sheet model and
// a status line. Renders and DMX sends reach the grid through one
// throttled refresh. A value typed into one cell of a larger selection is
// copied to the other selected cells.
class DMXSheetWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DMXSheetWindow(QWidget *parent = nullptr);
    ~DMXSheetWindow() override;

    void setRenderEngine(LightRenderEngine *engine);
    void setOutputOverride(DmxOutputOverride *store);
    void setDmxInterfaceManager(::DmxInterfaceManager *manager);

    DMXSheetModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }

public slots:
    void requestRefresh();
    void onRenderFinished();
    void onUniverseChanged(int universe);
    void onUniverseComboChanged(int index);
    void onDebouncedRefresh();
    void onClearOverridesClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void scheduleRefresh();
    void propagateEdit(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<LightRenderEngine> m_renderEngine;
    QPointer<DmxOutputOverride> m_outputOverride;
    QPointer<::DmxInterfaceManager> m_dmxManager;
    DMXSheetModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QComboBox *m_universeCombo = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPushButton *m_clearButton = nullptr;
    QTimer *m_refreshTimer = nullptr;
    bool m_engineConnected = false;
    // Set while an edit is copied over the selection, and while the batch
    // entry writes its cells: those writes are not copied again.
    bool m_propagating = false;
};

} // namespace Orvalis::Light
