#pragma once

#include "light/model/FixtureDefinition.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QVariant;

namespace Orvalis::Light {

// Creates or edits one fixture definition: manufacturer, model, categories
// and the modes with their channels, parameters and virtual dimmer. A saved
// definition leaves through definitionSaved(); it can also be written to
// and read from a JSON file.
class FixtureEditorWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FixtureEditorWindow(QWidget *parent = nullptr);
    ~FixtureEditorWindow() override;

    // Replaces everything the editor shows; edits not saved are dropped.
    void setDefinition(const FixtureDefinition &definition);
    FixtureDefinition definition() const;
    bool hasDefinition() const;

signals:
    void definitionSaved(const Orvalis::Light::FixtureDefinition &definition);

public slots:
    void saveDefinition();
    void loadDefinitionFromFile();
    void saveDefinitionToFile();
    void createNewDefinition();
    void cancel();
    void addMode();
    void removeMode();
    void duplicateMode();
    void modeSelectionChanged();
    void refreshModeTable();
    void refreshModeList();
    void addChannel();
    void removeChannel();
    void addParameter();
    void removeParameter();
    void handleChannelTableItemChanged(QTableWidgetItem *item);
    void handleParameterTableItemChanged(QTableWidgetItem *item);
    void manufacturerChanged(const QString &text);
    void modelChanged(const QString &text);
    void categoryTextChanged(const QString &text);
    void addCategory();
    void removeCategory();

protected:
    void changeEvent(QEvent *event) override;
    // Enter confirms a field, never the whole dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    QWidget *buildInformationTab();
    QWidget *buildModesTab();
    QWidget *buildChannelsTab();
    QWidget *buildParametersTab();
    void retranslateUi();
    void populateFromDefinition();
    void showWarning(const QString &text);
    void logButton() const;

    bool hasCurrentMode() const;
    // Copies every widget of the mode tabs into the current mode.
    void syncCurrentModeFromUi();
    void refreshVirtualDimmerPanel();
    void readVirtualDimmerPanel();
    void fillChannelRow(int row);
    void fillParameterRow(int row);
    bool applyBatchName(QTableWidget *table, const QModelIndex &index, const QVariant &value);

    FixtureDefinition m_definition;
    bool m_hasDefinition = false;
    int m_currentModeIndex = -1;
    bool m_updating = false;
    // Position of the parameter the last synchronisation removed, else -1:
    // the rows of the parameters table below it no longer match the mode.
    int m_syncRemovedParameter = -1;

    QTabWidget *m_tabs = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_saveFileButton = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

    QLineEdit *m_manufacturerEdit = nullptr;
    QLineEdit *m_modelEdit = nullptr;
    QLineEdit *m_categoryEdit = nullptr;
    QPushButton *m_addCategoryButton = nullptr;
    QPushButton *m_removeCategoryButton = nullptr;
    QListWidget *m_categoryList = nullptr;

    QListWidget *m_modeList = nullptr;
    QPushButton *m_addModeButton = nullptr;
    QPushButton *m_removeModeButton = nullptr;
    QPushButton *m_duplicateModeButton = nullptr;
    QLineEdit *m_modeNameEdit = nullptr;
    QSpinBox *m_footprintSpin = nullptr;

    QCheckBox *m_virtualDimmerCheck = nullptr;
    QLineEdit *m_virtualDimmerNameEdit = nullptr;
    QLabel *m_virtualDimmerInfoLabel = nullptr;
    QListWidget *m_virtualDimmerList = nullptr;

    QTableWidget *m_channelTable = nullptr;
    QPushButton *m_addChannelButton = nullptr;
    QPushButton *m_removeChannelButton = nullptr;
    QTableWidget *m_parameterTable = nullptr;
    QPushButton *m_addParameterButton = nullptr;
    QPushButton *m_removeParameterButton = nullptr;
};

} // namespace Orvalis::Light
