#pragma once

#include "core/OrvContainer.h"

#include <QPointer>

class MainBouton;
class QAbstractButton;
class QLabel;
class TableauCue;

// The transport keypad: GO, GO BACK, REPLAY, PAUSE, STOP, FADE ALL, jump keys,
// the cue-mode and MIDI learn buttons, the back-to-automation button, and two
// lines that repeat the light command line and the light selection. Apart
// from back to automation (marked while the automation engine reports a hand
// override), it runs nothing itself: the main window connects its signals
// and buttons.
class MainKeyBoard : public OrvContainer
{
    Q_OBJECT
public:
    explicit MainKeyBoard(QWidget *parent = nullptr);
    ~MainKeyBoard() override;

    // Null once the button is gone.
    QAbstractButton *goButton() const;
    QAbstractButton *goBackButton() const;
    QAbstractButton *replayButton() const;
    QAbstractButton *pauseButton() const;
    QAbstractButton *stopAllButton() const;
    QAbstractButton *fadeAllButton() const;
    QAbstractButton *cueEditButton() const;
    QAbstractButton *midiButton() const;
    QAbstractButton *automBackButton() const;

    TableauCue *boundTableauCue() const;
    QString lightCommandDisplay() const;
    QString lightFixtureSelectionDisplay() const;

signals:
    void go();
    void goBack();
    void jumpPlus();
    void jumpMoins();
    void replay();
    void setMidiMode(bool enabled);
    void cueEditShowToggled(bool editMode);

public slots:
    // Shows the mode without emitting cueEditShowToggled.
    void setCueEditMode(bool isEditMode);
    void bindTableauCue(TableauCue *table);
    // Checks the MIDI button without emitting setMidiMode.
    void setMidiModeChecked(bool enabled);
    void setLightCommandDisplay(const QString &text);
    void setLightFixtureSelectionDisplay(const QString &text);
    void retranslateUi() override;

private slots:
    // Marks the back-to-automation button while a hand override is active.
    void updateBackToAutomButton();
    void onAutomBackClicked();

private:
    MainBouton *makeButton(const char *objectName, const char *role, int row, int column);
    void updateCueEditText();

    QPointer<MainBouton> m_go;
    QPointer<MainBouton> m_goBack;
    QPointer<MainBouton> m_replay;
    QPointer<MainBouton> m_pause;
    QPointer<MainBouton> m_stopAll;
    QPointer<MainBouton> m_fadeAll;
    QPointer<MainBouton> m_jumpPlus;
    QPointer<MainBouton> m_jumpMoins;
    QPointer<MainBouton> m_cueEdit;
    QPointer<MainBouton> m_midi;
    QPointer<MainBouton> m_automBack;
    QPointer<QLabel> m_lightCommand;
    QPointer<QLabel> m_lightSelection;
    QPointer<TableauCue> m_tableauCue;
    QString m_lightCommandText;
    QString m_lightSelectionText;
};
