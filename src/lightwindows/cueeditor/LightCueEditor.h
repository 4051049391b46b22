#pragma once

#include "light/render/LightCue.h"
#include "lightwindows/cueeditor/LightCueRows.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ClipLight;
struct LightCueEditorInputs;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QVariant;

namespace Orvalis::Light {
class LightPaletteManager;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
} // namespace Orvalis::Light

// Edits the light cue of one light clip, entry by entry, straight into the
// clip; tests it live through the render engine and exchanges its entries
// with the programmer. Hosted by the clip inspector.
class LightCueEditor : public QWidget
{
    Q_OBJECT
public:
    explicit LightCueEditor(QWidget *parent = nullptr);
    ~LightCueEditor() override;

    // Null unbinds. Takes a new Revert point.
    void setClip(ClipLight *clip);
    void setPatch(Orvalis::Light::LightPatch *patch);
    void setSelectionManager(Orvalis::Light::LightSelectionManager *manager);
    ClipLight *clip() const;
    bool isTesting() const { return !m_previewClipId.isEmpty(); }
    QString previewClipId() const { return m_previewClipId; }

    // The keyboard batch edit's two calls, per selected cell.
    bool canBatchEditCell(const QModelIndex &index) const;
    bool applyBatchCellValue(const QModelIndex &index, const QVariant &value);

    // Entry-table rebuilds so far.
    int tableRebuildCount() const { return m_tableRebuilds; }

signals:
    void cueChanged();
    void sendToProgrammerRequested();
    void replaceFromProgrammerRequested();
    void mergeFromProgrammerRequested();
    void openPaletteEditorRequested(const QString &paletteId);
    void convertToFixedRequested();

public slots:
    // Everything from the clip at once.
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onApplyClicked();
    void onRevertClicked();
    void onAddEntryClicked();
    void onRemoveEntryClicked();
    void onOpenPaletteEditorClicked();
    void onConvertToFixedClicked();
    void onDetachFromPaletteClicked();
    void onSendToProgrammerClicked();
    void onReplaceFromProgrammerClicked();
    void onMergeFromProgrammerClicked();
    void onLinkedPaletteIdChanged(const QString &text);
    void onSourceFixtureChanged(int index);
    void onSourceGroupChanged(int index);
    void onSourceParameterChanged(int index);
    void onSourceValueChanged(int value);
    void onFixtureComboChanged(int index);
    void onTestClicked();
    void onStopTestClicked();
    void onTableCellChanged(QTableWidgetItem *item);
    void onTableSelectionChanged();

private:
    void buildUi();
    void retranslateUi();
    // Coalesces refreshes asked by renders, fades and model changes on the
    // light windows' interval.
    void scheduleRefresh();
    void runScheduledRefresh();
    void updateHeader();
    void rebuildTable();
    void updateActionVisibility();
    // keepChoice: the fixture and group pickers keep the item chosen while
    // it still exists.
    void rebuildSourcePickers(bool keepChoice = true);
    void rebuildParameterPicker();
    void updateRuntimeStatus();
    QList<Orvalis::Light::LightCueEntryRow> buildRows() const;
    // The cue's rows, each under the key the bound clip stores it by.
    QList<Orvalis::Light::LightCueEntryRow> rowsOf(const Orvalis::Light::LightCue &cue) const;
    QStringList parameterNamesOfFixture(const QString &fixtureUuid) const;
    bool isFixedCue() const;
    void applyTableToClip();
    void revertToSnapshot();
    void startTest();
    void stopTest();
    void logButton(const char *objectName) const;

    QPointer<ClipLight> m_clip;
    Orvalis::Light::LightPatch *m_patch = nullptr;
    Orvalis::Light::LightSelectionManager *m_selectionManager = nullptr;
    Orvalis::Light::LightProgrammer *m_programmer = nullptr;
    Orvalis::Light::LightPaletteManager *m_paletteManager = nullptr;
    QString m_previewClipId;
    Orvalis::Light::LightCue m_snapshot;
    bool m_updating = false;
    int m_tableRebuilds = 0;
    QTimer *m_refreshTimer = nullptr;
    // The rows the table shows now, for skipping an unchanged rebuild.
    QList<Orvalis::Light::LightCueEntryRow> m_shownRows;

    QScrollArea *m_scrollArea = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_idLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    QLabel *m_trackLabel = nullptr;
    QLabel *m_paletteIdLabel = nullptr;
    QLineEdit *m_paletteIdEdit = nullptr;
    QGroupBox *m_addEntryBox = nullptr;
    QComboBox *m_sourceKindCombo = nullptr;
    QComboBox *m_fixtureCombo = nullptr;
    QComboBox *m_groupCombo = nullptr;
    QComboBox *m_parameterCombo = nullptr;
    QSpinBox *m_valueSpin = nullptr;
    QPushButton *m_addEntryBoxButton = nullptr;
    QTableWidget *m_table = nullptr;
    QGroupBox *m_fixedActionsBox = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_revertButton = nullptr;
    QPushButton *m_addEntryButton = nullptr;
    QPushButton *m_removeEntryButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_stopTestButton = nullptr;
    QPushButton *m_sendToProgrammerButton = nullptr;
    QPushButton *m_replaceFromProgrammerButton = nullptr;
    QPushButton *m_mergeFromProgrammerButton = nullptr;
    QGroupBox *m_paletteActionsBox = nullptr;
    QPushButton *m_openPaletteEditorButton = nullptr;
    QPushButton *m_convertToFixedButton = nullptr;
    QPushButton *m_detachFromPaletteButton = nullptr;
    // Receiver of the table's signals. Gone before the child widgets are: a
    // cell editor that commits while the panel is destroyed reaches nothing.
    QObject m_tableSignalContext;
    // What the shown rows and the fixture picker were made from: unchanged
    // inputs spare the scheduled refresh their work.
    std::shared_ptr<LightCueEditorInputs> m_inputs;
};
