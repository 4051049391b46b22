#pragma once

// The transport keypad's form: six transport buttons in one grid, the MIDI
// and back-to-automation buttons in a second, both in an outer grid. The
// keypad adds the cue-mode button and the resource panel afterwards. The
// buttons are held guarded: a button deleted under the keypad reads null.

#include "core/controls/MainBouton.h"

#include <QPointer>

class QGridLayout;
class QSpacerItem;
class QWidget;

class Ui_MainKeyboard
{
public:
    QGridLayout *gridLayout_4 = nullptr;
    QGridLayout *gridLayout2 = nullptr;
    QPointer<MainBouton> replayButton;
    QPointer<MainBouton> PauseButton;
    QPointer<MainBouton> FadeAllButton;
    QPointer<MainBouton> GoBackButton;
    QPointer<MainBouton> GoButton;
    QPointer<MainBouton> StopAllButton;
    QGridLayout *gridLayout_3 = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPointer<MainBouton> MidiButton;
    QPointer<MainBouton> AutomBackButton;
    QSpacerItem *verticalSpacer = nullptr;

    void setupUi(QWidget *MainKeyboard);
    void retranslateUi(QWidget *MainKeyboard);
};
