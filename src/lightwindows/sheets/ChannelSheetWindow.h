#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QModelIndex;
class QTableView;
class QTimer;

namespace Orvalis::Light {

class ChannelSheetModel;
class LightPatch;
class LightRenderEngine;
class LightSelectionManager;

// The channel sheet: filter, grouping and column controls over the live
// table of the light output, a colour legend and a status line. Renders,
// patch, selection, override and highlight changes reach the table through
// one throttled refresh.
class ChannelSheetWindow : public QWidget
{
    Q_OBJECT
public:
    // At most this often, columns are fitted again to changed values.
    static constexpr int ColumnFitMs = 200;

    explicit ChannelSheetWindow(QWidget *parent = nullptr);
    ~ChannelSheetWindow() override;

    void setRenderEngine(LightRenderEngine *engine);
    void setPatch(LightPatch *patch);
    void setSelectionManager(LightSelectionManager *selectionManager);
    // Stops the refresh timer and detaches the window from its sources.
    void disconnectSources();

    ChannelSheetModel *model() const { return m_model; }
    // Fits every column but the last to the rows in view.
    void fitColumns();
    QTableView *table() const { return m_table; }

    // The operator's choices: grouping and filter combo indexes (0..2), and
    // the column families Dimmer, Color, Position and Beam (0..3). Setting
    // one acts as the control does.
    int groupingChoice() const;
    void setGroupingChoice(int index);
    int filterChoice() const;
    void setFilterChoice(int index);
    bool showsColumnFamily(int family) const;
    void setShowsColumnFamily(int family, bool show);

public slots:
    void requestRefresh();
    void onRenderFinished();
    void onProgrammerChanged();
    void onPatchChanged();
    void onPaletteChanged();
    void onGroupsChanged();
    void onSelectionChanged();
    void onDebouncedRefresh();
    void onTableCellDoubleClicked(const QModelIndex &index);
    void onGroupingModeChanged(int index);
    void onFilterChanged(int index);
    void onShowActiveOnlyChanged(int state);
    void onShowSelectedOnlyChanged(int state);
    void onIncludeSourceInGroupingChanged(int state);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void retranslateUi();
    void updateLegend();
    void connectSources();
    void scheduleRefresh();
    // The row counts of the model as it is now.
    void updateStatus();
    void syncTableSelection();
    int rowForFixture(const QString &fixtureUuid) const;

    QPointer<LightRenderEngine> m_renderEngine;
    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;
    ChannelSheetModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QComboBox *m_groupingCombo = nullptr;
    QComboBox *m_filterCombo = nullptr;
    QCheckBox *m_activeOnlyBox = nullptr;
    QCheckBox *m_selectedOnlyBox = nullptr;
    QCheckBox *m_includeSourceBox = nullptr;
    QCheckBox *m_dimmerBox = nullptr;
    QCheckBox *m_colorBox = nullptr;
    QCheckBox *m_positionBox = nullptr;
    QCheckBox *m_beamBox = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_legendLabel = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_columnFitTimer = nullptr;
    bool m_sourcesConnected = false;
};

} // namespace Orvalis::Light
