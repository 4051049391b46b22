#pragma once

#include "control/AutomationParameterDescriptor.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AutomationCurveEditorWidget;
class AutomationParameter;
class ClipAutom;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// One entry of a level picker: the shown label and the key word it stands for.
struct AutomationLevelItem
{
    QString label;
    QString key;
};

using AutomationDescriptorField = std::function<QString(const AutomationParameterDescriptor &)>;

// The orders of the pickers: the full catalogue (Volume first within a
// target), the "Only affected" list, and the entries of one level.
bool descriptorCatalogueLess(const AutomationParameterDescriptor &a, const AutomationParameterDescriptor &b);
bool descriptorPathLess(const AutomationParameterDescriptor &a, const AutomationParameterDescriptor &b);
bool levelItemLess(const AutomationLevelItem &a, const AutomationLevelItem &b);
// The distinct (label, key) pairs of one level, first label per key, sorted.
QList<AutomationLevelItem> buildLevelItems(const QList<AutomationParameterDescriptor> &descriptors,
                                           const AutomationDescriptorField &label,
                                           const AutomationDescriptorField &key);
// Refills a picker with the items ("--" when none), selecting the wanted key
// (exact match) or else the first entry, without emitting its signals.
void fillLevelCombo(QComboBox *picker, const QList<AutomationLevelItem> &items, const QString &wantedKey);
// Leaves the picker with "--" alone, selected.
void resetLevelCombo(QComboBox *picker);
// The key of the picker's current entry; empty for "--" or a missing picker.
QString comboKey(const QComboBox *picker);
// One number: the default locale without group separators, then the C rules
// with "," read as ".".
bool parseNumberText(QString text, double *value);

// The clip inspector's editor of an automation cell: four pickers choose the
// driven parameter (domain, target, parameter, sub-parameter), duration and
// loops, a box adds a typed point, and the curve editor edits the curve.
// Every edit goes straight into the cell; the editor follows the engine's
// playhead while the clip plays.
class AutomationEditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationEditorWidget(QWidget *parent = nullptr);
    ~AutomationEditorWidget() override;

    // Binds the cell (null unbinds; the cell is never owned) and loads it.
    void setClip(ClipAutom *clip);
    // Reads the registry's parameters again and refreshes the pickers.
    void reloadParameters();

    // The key the four pickers denote; empty when one of them shows "--".
    QString currentKey() const;
    QList<AutomationParameterDescriptor> availableDescriptors() const;
    QList<AutomationParameterDescriptor> filterDescriptors(const QString &domainKey, const QString &targetKey,
                                                           const QString &parameterKey) const;
    void refreshHierarchy(const QString &key);
    // A typed time in seconds: "1.25", "3s", "1250ms", "01:02.500", "1:00:00".
    static bool parseTimeText(const QString &text, double *seconds, QString *errorText);

    ClipAutom *clip() const;
    AutomationCurveEditorWidget *curveEditor() const { return m_curveEditor; }
    // The key of the curve being edited.
    QString editedKey() const { return m_currentKey; }

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onHierarchyChanged(int index);
    void onDurationChanged(double value);
    void onLoopCountChanged(int value);
    void onLoopEnabledChanged(bool on);
    void syncClipFromUi();
    void onAddPointClicked();
    void onAutomationPlaybackPosition(const QString &clipKey, const QString &oscAddress, double playbackTimeSec,
                                      double elapsedTimeSec, double durationSec);
    void onAutomationClipStopped(const QString &clipKey);

private:
    void loadFromClip();
    void selectCurve(const QString &key);
    void commitCurrentCurve();
    void applyUiToClip();
    void updateAddPointControls();
    bool tryAddPoint(double timeSec, double value, bool replace);
    QSharedPointer<AutomationParameter> currentParameter() const;
    AutomationParameterDescriptor currentDescriptor() const;
    void retranslateUi();
    void editControlsChanged();
    // The clip key's base names the bound clip (its parameter or a curve).
    bool isBoundClipKey(const QString &clipKey) const;

    QComboBox *m_domainCombo = nullptr;
    QComboBox *m_targetCombo = nullptr;
    QComboBox *m_parameterCombo = nullptr;
    QComboBox *m_subParameterCombo = nullptr;
    QDoubleSpinBox *m_durationSpin = nullptr;
    QSpinBox *m_loopCountSpin = nullptr;
    QCheckBox *m_loopEnabledCheck = nullptr;
    QCheckBox *m_onlyAffectedCheck = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QLineEdit *m_timeEdit = nullptr;
    QDoubleSpinBox *m_valueSpin = nullptr;
    QPushButton *m_addButton = nullptr;
    AutomationCurveEditorWidget *m_curveEditor = nullptr;
    QPointer<ClipAutom> m_clip;
    QList<AutomationParameterDescriptor> m_descriptors;
    QString m_currentKey;
    bool m_updating = false;
    QLabel *m_domainLabel = nullptr;
    QLabel *m_targetLabel = nullptr;
    QLabel *m_parameterLabel = nullptr;
    QLabel *m_subParameterLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_loopCountLabel = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QGroupBox *m_addPointGroup = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
};
