/*
 * Lays out two rows of transport buttons with two text labels beside them, and turns clicks into
 * the widget's own signals. The constructor makes the grid first, then the buttons and labels,
 * then the connections, and fills in the texts and the override mark last. The setters that show a
 * state coming from outside block the button's signals, so the new state is not reported back to
 * whoever set it. The automation button acts on its own through the AutomationEngine singleton.
 * Buttons and labels are held in guarded pointers, which the update methods test before use.
 */
#include "windows/MainKeyBoard.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "core/MainBouton.h"
#include "cues/TableauCue.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

MainKeyBoard::MainKeyBoard(QWidget *parent)
    : OrvContainer(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    // Passing this to the grid's constructor installs it as the widget's layout. makeButton()
    // finds it again through layout(), so it must exist before the first button.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);

    // Column 5 is left empty in both rows for the light labels added below; the automation button
    // stands beyond them in column 6.
    m_replay = makeButton("ReplayButton", "replay", 0, 0);
    m_pause = makeButton("PauseButton", "pause", 0, 1);
    m_fadeAll = makeButton("FadeAllButton", "fadeall", 0, 2);
    m_jumpMoins = makeButton("JumpMoinsButton", "utility", 0, 3);
    m_jumpPlus = makeButton("JumpPlusButton", "utility", 0, 4);
    m_goBack = makeButton("GoBackButton", "goback", 1, 0);
    m_go = makeButton("GoButton", "go", 1, 1);
    m_stopAll = makeButton("StopAllButton", "stop", 1, 2);
    m_midi = makeButton("MidiButton", "autom", 1, 3);
    m_cueEdit = makeButton("CueEditButton", "utility", 1, 4);
    m_automBack = makeButton("AutomBackButton", "autom", 0, 6);
    m_automBack->setAccessibleName(QStringLiteral("BackToAutom"));

    m_pause->setCheckable(true);
    m_midi->setCheckable(true);
    m_cueEdit->setCheckable(true);
    // Checked before toggled is connected, so the starting edit state emits no cueEditShowToggled.
    // Its text comes from retranslateUi() at the end.
    m_cueEdit->setChecked(true);

    m_lightCommand = new QLabel(this);
    m_lightCommand->setObjectName(QStringLiteral("lightCommandLabel"));
    m_lightSelection = new QLabel(this);
    m_lightSelection->setObjectName(QStringLiteral("lightSelectionLabel"));
    for (QLabel *label : {m_lightCommand.data(), m_lightSelection.data()}) {
        label->setWordWrap(true);
        label->setMinimumWidth(150);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    grid->addWidget(m_lightCommand, 0, 5);
    grid->addWidget(m_lightSelection, 1, 5);

    connect(m_go, &QAbstractButton::clicked, this, &MainKeyBoard::go, Qt::UniqueConnection);
    connect(m_goBack, &QAbstractButton::clicked, this, &MainKeyBoard::goBack, Qt::UniqueConnection);
    connect(m_replay, &QAbstractButton::clicked, this, &MainKeyBoard::replay, Qt::UniqueConnection);
    connect(m_jumpPlus, &QAbstractButton::clicked, this, &MainKeyBoard::jumpPlus, Qt::UniqueConnection);
    connect(m_jumpMoins, &QAbstractButton::clicked, this, &MainKeyBoard::jumpMoins, Qt::UniqueConnection);
    connect(m_midi, &QAbstractButton::toggled, this, &MainKeyBoard::setMidiMode, Qt::UniqueConnection);
    // The text changes before the signal goes out, so listeners find the button already showing
    // the new mode.
    connect(m_cueEdit, &QAbstractButton::toggled, this, [this](bool checked) {
        updateCueEditText();
        emit cueEditShowToggled(checked);
    });

    connect(m_automBack, &QAbstractButton::clicked, this, &MainKeyBoard::onAutomBackClicked);
    // The parameters registered by now, and the engine's overall state.
    for (const AutomationRegistry::ParameterPtr &parameter : AutomationRegistry::instance()->parameters()) {
        if (parameter)
            connect(parameter.data(), &AutomationParameter::manualOverrideChanged, this,
                    &MainKeyBoard::updateBackToAutomButton);
    }
    // Several signals may report the same change. The slot ignores their arguments and reads the
    // engine's state afresh, so repeated calls do no harm.
    connect(AutomationEngine::instance(), &AutomationEngine::manualOverrideStateChanged, this,
            &MainKeyBoard::updateBackToAutomButton);

    retranslateUi();
    updateBackToAutomButton();
}

MainKeyBoard::~MainKeyBoard() = default;

// Needs the QGridLayout already installed, as the cast below is unchecked. The new button is a
// child of this widget, which deletes it.
MainBouton *MainKeyBoard::makeButton(const char *objectName, const char *role, int row, int column)
{
    auto *button = new MainBouton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("transportRole", QString::fromLatin1(role));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    static_cast<QGridLayout *>(layout())->addWidget(button, row, column);
    return button;
}

QAbstractButton *MainKeyBoard::goButton() const { return m_go; }
QAbstractButton *MainKeyBoard::goBackButton() const { return m_goBack; }
QAbstractButton *MainKeyBoard::replayButton() const { return m_replay; }
QAbstractButton *MainKeyBoard::pauseButton() const { return m_pause; }
QAbstractButton *MainKeyBoard::stopAllButton() const { return m_stopAll; }
QAbstractButton *MainKeyBoard::fadeAllButton() const { return m_fadeAll; }
QAbstractButton *MainKeyBoard::cueEditButton() const { return m_cueEdit; }
QAbstractButton *MainKeyBoard::midiButton() const { return m_midi; }
QAbstractButton *MainKeyBoard::automBackButton() const { return m_automBack; }

void MainKeyBoard::updateBackToAutomButton()
{
    if (!m_automBack)
        return;
    m_automBack->setProperty("manualOverrideActive", AutomationEngine::instance()->hasManualOverride());
    // Changing a dynamic property does not restyle a widget by itself. Unpolishing and polishing
    // after the property is set makes the style sheet rules that depend on it apply again.
    m_automBack->style()->unpolish(m_automBack);
    m_automBack->style()->polish(m_automBack);
    m_automBack->update();
}

void MainKeyBoard::onAutomBackClicked()
{
    AutomationEngine::instance()->backToAutomationAll();
    // Refreshed here as well, so the mark is right without waiting for a signal from the engine.
    updateBackToAutomButton();
}

TableauCue *MainKeyBoard::boundTableauCue() const
{
    return m_tableauCue;
}

QString MainKeyBoard::lightCommandDisplay() const
{
    return m_lightCommandText;
}

QString MainKeyBoard::lightFixtureSelectionDisplay() const
{
    return m_lightSelectionText;
}

// The blocker also keeps the constructor's toggled handler from running, so the EDIT or SHOW text
// has to be updated by hand here.
void MainKeyBoard::setCueEditMode(bool isEditMode)
{
    if (!m_cueEdit)
        return;
    const QSignalBlocker blocker(m_cueEdit);
    m_cueEdit->setChecked(isEditMode);
    updateCueEditText();
}

// The table is not owned: the guarded pointer becomes null when the table is deleted, and passing
// null unbinds it.
void MainKeyBoard::bindTableauCue(TableauCue *table)
{
    m_tableauCue = table;
}

void MainKeyBoard::setMidiModeChecked(bool enabled)
{
    if (!m_midi)
        return;
    const QSignalBlocker blocker(m_midi);
    m_midi->setChecked(enabled);
}

// The text is kept apart from the label, so lightCommandDisplay() still answers if the label is
// gone.
void MainKeyBoard::setLightCommandDisplay(const QString &text)
{
    m_lightCommandText = text;
    if (m_lightCommand)
        m_lightCommand->setText(text);
}

void MainKeyBoard::setLightFixtureSelectionDisplay(const QString &text)
{
    m_lightSelectionText = text;
    if (m_lightSelection)
        m_lightSelection->setText(text);
}

void MainKeyBoard::updateCueEditText()
{
    if (m_cueEdit)
        m_cueEdit->setText(m_cueEdit->isChecked() ? tr("EDIT") : tr("SHOW"));
}

// Also used by the constructor for the first texts. The light labels are left alone, since their
// texts arrive ready-made through the setters.
void MainKeyBoard::retranslateUi()
{
    OrvContainer::retranslateUi();
    const auto setText = [](MainBouton *button, const QString &text) {
        if (button)
            button->setText(text);
    };
    setText(m_go, tr("GO"));
    setText(m_goBack, tr("GO BACK"));
    setText(m_replay, tr("REPLAY"));
    setText(m_pause, tr("PAUSE"));
    setText(m_stopAll, tr("STOP"));
    setText(m_fadeAll, tr("FADE ALL"));
    setText(m_jumpPlus, tr("+"));
    setText(m_jumpMoins, tr("-"));
    setText(m_midi, tr("MIDI"));
    setText(m_automBack, tr("Back To Autom"));
    updateCueEditText();
}
