/*
 * Builds the transport form in two steps: setupUi creates the buttons and nests the grids, then
 * calls retranslateUi for the texts, the accessible names and the one shortcut. Most buttons come
 * from makeButton, which sets the name and size policy in one place. retranslateUi may run again
 * later and skips a button that has been deleted meanwhile, but it needs a valid form widget.
 */
#include "windows/keyboards/Ui_MainKeyboard.h"

#include "core/controls/MainBouton.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeySequence>
#include <QSpacerItem>
#include <QWidget>

namespace {

MainBouton *makeButton(QWidget *parent, const char *name, QSizePolicy::Policy horizontal,
                       QSizePolicy::Policy vertical)
{
    auto *button = new MainBouton(parent);
    button->setObjectName(QString::fromLatin1(name));
    QSizePolicy policy(horizontal, vertical);
    // A new QSizePolicy starts with height-for-width off, so the button's own flag is carried over
    // before its policy is replaced.
    policy.setHeightForWidth(button->sizePolicy().hasHeightForWidth());
    button->setSizePolicy(policy);
    return button;
}

} // namespace

void Ui_MainKeyboard::setupUi(QWidget *MainKeyboard)
{
    if (MainKeyboard->objectName().isEmpty())
        MainKeyboard->setObjectName(QStringLiteral("MainKeyboard"));
    MainKeyboard->resize(808, 93);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Same carry-over as in makeButton, here for the form itself.
    policy.setHeightForWidth(MainKeyboard->sizePolicy().hasHeightForWidth());
    MainKeyboard->setSizePolicy(policy);
    MainKeyboard->setMinimumSize(QSize(0, 10));

    // Given the form as parent, this grid becomes its layout. The two inner grids start without a
    // parent and are taken over by addLayout.
    gridLayout_4 = new QGridLayout(MainKeyboard);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout2 = new QGridLayout();
    gridLayout2->setObjectName(QStringLiteral("gridLayout2"));

    replayButton = makeButton(MainKeyboard, "replayButton", QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout2->addWidget(replayButton, 0, 0, 1, 1);
    PauseButton = makeButton(MainKeyboard, "PauseButton", QSizePolicy::Preferred, QSizePolicy::Fixed);
    PauseButton->setCheckable(true);
    gridLayout2->addWidget(PauseButton, 0, 1, 1, 1);
    FadeAllButton = makeButton(MainKeyboard, "FadeAllButton", QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout2->addWidget(FadeAllButton, 0, 2, 1, 1);
    // Made without makeButton, so it keeps the size policy that MainBouton gives it, unlike the
    // buttons around it.
    GoBackButton = new MainBouton(MainKeyboard);
    GoBackButton->setObjectName(QStringLiteral("GoBackButton"));
    gridLayout2->addWidget(GoBackButton, 1, 0, 1, 1);
    GoButton = makeButton(MainKeyboard, "GoButton", QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout2->addWidget(GoButton, 1, 1, 1, 1);
    StopAllButton = makeButton(MainKeyboard, "StopAllButton", QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout2->addWidget(StopAllButton, 1, 2, 1, 1);
    gridLayout_4->addLayout(gridLayout2, 0, 0, 1, 1);

    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    // Takes the spare width in column 0, which pushes the two buttons to the right edge. The grid
    // owns the spacer once it is added.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout_3->addItem(horizontalSpacer, 0, 0, 1, 1);
    MidiButton = makeButton(MainKeyboard, "MidiButton", QSizePolicy::Preferred, QSizePolicy::Preferred);
    MidiButton->setCheckable(true);
    gridLayout_3->addWidget(MidiButton, 0, 1, 1, 1);
    AutomBackButton = makeButton(MainKeyboard, "AutomBackButton", QSizePolicy::Preferred, QSizePolicy::Preferred);
    AutomBackButton->setCheckable(true);
    gridLayout_3->addWidget(AutomBackButton, 0, 2, 1, 1);
    // Takes the spare height under the buttons, which keeps them in the top row.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_3->addItem(verticalSpacer, 1, 1, 1, 1);
    gridLayout_4->addLayout(gridLayout_3, 0, 1, 1, 1);

    retranslateUi(MainKeyboard);
}

void Ui_MainKeyboard::retranslateUi(QWidget *MainKeyboard)
{
    // The context here has to match the one in the QT_TRANSLATE_NOOP marks, or the lookup falls
    // back to the source text.
    const auto tr = [](const char *text) { return QCoreApplication::translate("MainKeyboard", text); };
    // A null accessible name leaves the button's current one alone, as for GoBackButton.
    const auto label = [&tr](MainBouton *button, const char *text, const char *accessibleName) {
        if (!button)
            return;
        if (accessibleName)
            button->setAccessibleName(tr(accessibleName));
        button->setText(tr(text));
    };
    MainKeyboard->setWindowTitle(tr(QT_TRANSLATE_NOOP("MainKeyboard", "Form")));
    MainKeyboard->setAccessibleName(tr(QT_TRANSLATE_NOOP("MainKeyboard", "mainKey")));
    label(replayButton, QT_TRANSLATE_NOOP("MainKeyboard", "REPLAY"), QT_TRANSLATE_NOOP("MainKeyboard", "Replay"));
    label(PauseButton, QT_TRANSLATE_NOOP("MainKeyboard", "PAUSE"), QT_TRANSLATE_NOOP("MainKeyboard", "Pause"));
    // No key of its own: Shift+Escape is the light keypad's CLEAR.
    label(FadeAllButton, QT_TRANSLATE_NOOP("MainKeyboard", "FADE ALL"), QT_TRANSLATE_NOOP("MainKeyboard", "FadeAll"));
    label(GoBackButton, QT_TRANSLATE_NOOP("MainKeyboard", "GoBack"), nullptr);
    label(GoButton, QT_TRANSLATE_NOOP("MainKeyboard", "GO"), QT_TRANSLATE_NOOP("MainKeyboard", "Go"));
    label(StopAllButton, QT_TRANSLATE_NOOP("MainKeyboard", "STOP"), QT_TRANSLATE_NOOP("MainKeyboard", "StopAll"));
    // Comes after the label on purpose: in a Qt button, setText replaces the shortcut with the
    // mnemonic of the new text, or clears it. Each retranslation therefore has to set it again.
    // The key text goes through translation too, so a translated form must still parse as a key
    // sequence.
    if (StopAllButton)
        StopAllButton->setShortcut(QKeySequence(tr(QT_TRANSLATE_NOOP("MainKeyboard", "Ctrl+Alt+Backspace"))));
    label(MidiButton, QT_TRANSLATE_NOOP("MainKeyboard", "Midi"), QT_TRANSLATE_NOOP("MainKeyboard", "MidiAffect"));
    label(AutomBackButton, QT_TRANSLATE_NOOP("MainKeyboard", "Back To Autom"),
          QT_TRANSLATE_NOOP("MainKeyboard", "BackToAutom"));
}
