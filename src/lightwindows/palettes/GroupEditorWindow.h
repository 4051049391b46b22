#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Orvalis::Light {

class FixtureGroupManager;
class LightPatch;
class LightSelectionManager;

// Edits one existing fixture group: name, colour and notes on Save;
// membership at once, button by button. Shown without modality.
class GroupEditorWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GroupEditorWindow(QWidget *parent = nullptr);
    ~GroupEditorWindow() override;

    void setGroupManager(FixtureGroupManager *manager);
    void setPatch(LightPatch *patch);
    void setSelectionManager(LightSelectionManager *manager);
    void loadGroup(const QString &groupUuid);
    QString groupUuid() const { return m_groupUuid; }

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onSaveClicked();
    void onCancelClicked();
    void onAddFixtureClicked();
    void onRemoveFixtureClicked();
    void onAddCurrentSelectionClicked();
    void onRemoveCurrentSelectionClicked();
    void onNameChanged(const QString &text);
    void onColorChanged(const QString &text);

private:
    void buildUi();
    void retranslateUi();
    void refreshFixtureList();
    void showLoadFailure();
    void updateButtons();
    void changeMembersFromList(bool add);
    void changeMembersFromSelection(bool add);

    QString m_groupUuid;
    // Not owned; guarded, so that a model destroyed while the dialog is kept
    // reads as none.
    QPointer<FixtureGroupManager> m_groupManager;
    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_colorEdit = nullptr;
    QPlainTextEdit *m_notesEdit = nullptr;
    QListWidget *m_fixtureList = nullptr;
    QPushButton *m_addSelectionButton = nullptr;
    QPushButton *m_removeSelectionButton = nullptr;
    QPushButton *m_addCurrentSelectionButton = nullptr;
    QPushButton *m_removeCurrentSelectionButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    // The last load found its group; the buttons wait for a good load.
    bool m_loaded = false;
};

} // namespace Orvalis::Light
