#pragma once

#include "core/OrvWidget.h"

#include <QList>
#include <QPointer>

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace Orvalis::Light {

class LightPatch;
class LightProgrammer;
class LightSelectionManager;
struct LightCueState;
struct ProgrammerEntry;

// The table of the light programmer: one row per entry, its LIVE / BLIND
// state and fade time, clears by row, fixture or parameter, level and
// active-flag editing in place, and the programmer's content sent to a cue,
// stored as a palette or copied as JSON. Rows are refreshed once per pass of
// the event loop after the programmer, patch or selection changed, and at
// once by refresh(); rows naming the same entries are refilled in place.
class ProgrammerWindow : public OrvWidget
{
    Q_OBJECT
public:
    enum Column {
        FixtureColumn = 0,
        FixtureIdColumn,
        GroupColumn,
        ParameterColumn,
        TypeColumn,
        ValueColumn,
        Dmx8Column,
        Dmx16Column,
        UniverseColumn,
        AddressColumn,
        CoarseColumn,
        FineColumn,
        SourceColumn,
        UpdatedColumn,
        ActiveColumn,
        ErrorColumn,
        ColumnCount
    };

    explicit ProgrammerWindow(QWidget *parent = nullptr);
    ~ProgrammerWindow() override;

    void setRecordCueCallback(std::function<void(const LightCueState &)> callback);
    void setStorePaletteCallback(std::function<void()> callback);

    // Attach the model objects; none is allowed (the window then shows an
    // empty programmer).
    void setProgrammer(LightProgrammer *programmer);
    void setPatch(LightPatch *patch);
    void setSelectionManager(LightSelectionManager *manager);

    // "Store Palette": runs the store callback.
    void storePalette();

    void retranslateUi() override;

public slots:
    void refresh();
    void onEntryChanged(const Orvalis::Light::ProgrammerEntry &entry);
    void onTableItemChanged(QTableWidgetItem *item);
    void onClearAllClicked();
    void onClearSelectedClicked();
    void onClearFixtureClicked();
    void onClearParameterClicked();
    void onRecordCueClicked();
    void onToggleBlindClicked();
    void onCopyJsonClicked();

private:
    struct RowTarget
    {
        QString fixtureUuid;
        QString parameterName;
    };

    void buildUi();
    void populateRow(int row, const ProgrammerEntry &entry);
    static QString cellText(const ProgrammerEntry &entry, int column);
    static QVariant rowForeground(const ProgrammerEntry &entry);
    bool sameRows(const QList<ProgrammerEntry> &entries) const;
    void updateRows(const QList<ProgrammerEntry> &entries);
    void updateModeIndicator();
    void updateEmptyState();
    QList<int> selectedRows() const;
    // Fixture uuid and parameter of a row; false when a cell is missing.
    bool rowTarget(int row, RowTarget *target) const;
    // Asks for one rebuild when control is back in the event loop.
    void scheduleRefresh();
    void onFadeValueChanged(double seconds);
    bool canBatchEdit(const QModelIndex &index) const;
    bool applyBatchValue(const QModelIndex &index, const QVariant &value);
    static void logClick(const QObject *button);

    QPointer<LightPatch> m_patch;
    QPointer<LightProgrammer> m_programmer;
    QPointer<LightSelectionManager> m_selectionManager;
    bool m_updating = false;
    bool m_refreshPending = false;
    QLabel *m_emptyLabel = nullptr;
    QLabel *m_modeLabel = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QLabel *m_fadeCaption = nullptr;
    QLabel *m_modeCaption = nullptr;
    QDoubleSpinBox *m_fadeField = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_clearAllButton = nullptr;
    QPushButton *m_clearSelectedButton = nullptr;
    QPushButton *m_clearFixtureButton = nullptr;
    QPushButton *m_clearParameterButton = nullptr;
    QPushButton *m_recordCueButton = nullptr;
    QPushButton *m_storePaletteButton = nullptr;
    QPushButton *m_blindButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_copyJsonButton = nullptr;
    std::function<void(const LightCueState &)> m_recordCueCallback;
    std::function<void()> m_storePaletteCallback;
};

} // namespace Orvalis::Light
