/*
 * Builds a light command from key presses and runs it on PLEASE. Keys that enter text add one
 * token each to a list; the joined tokens are the line that is displayed and later parsed,
 * resolved and executed, after which the outcome is shown in its place. The selection text is
 * separate: it follows signals of the patch and the selection manager, not the keys. Both texts
 * are remembered, so their change signals are emitted just when the text differs.
 */
#include "windows/LightKeyBoard.h"

#include "light/LightCommandExecutor.h"
#include "light/LightCommandParser.h"
#include "light/LightCommandResolver.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightSelectionManager.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// "1-3, 5" for the numbers {5, 1, 2, 3}; duplicates count once.
QString rangesText(QList<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    // unique() drops neighbouring duplicates only, so the list must be sorted first; erase() then
    // cuts off the leftover tail.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList parts;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        // Extends the run while the next number is one higher. With 1, 2, 3, 5 it stops at index
        // 2, giving "1-3", and the outer loop goes on at index 3.
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        parts << (j == i ? QString::number(numbers.at(i))
                         : QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// Ties a key's object name to its source text. retranslateUi() finds the text by this name, so a
// name here must match the one passed to addKey() exactly, including case.
struct KeyText
{
    const char *objectName;
    const char *text;
};

// Translated in the keypad's own context.
const KeyText keyTexts[] = {
    {"zeroButton", "0"},
    {"oneButton", "1"},
    {"twoButton", "2"},
    {"threeButton", "3"},
    {"fourButton", "4"},
    {"fiveButton", "5"},
    {"sixButton", "6"},
    {"sevenButton", "7"},
    {"eightButton", "8"},
    {"nineButton", "9"},
    {"thruButton", QT_TRANSLATE_NOOP("LightKeyBoard", "THRU")},
    {"atButton", "@"},
    {"fullButton", QT_TRANSLATE_NOOP("LightKeyBoard", "FULL")},
    {"keywordZeroButton", QT_TRANSLATE_NOOP("LightKeyBoard", "ZERO")},
    {"PleaseButton", QT_TRANSLATE_NOOP("LightKeyBoard", "PLEASE")},
    {"backspaceButton", "<-"},
    {"clearButton", QT_TRANSLATE_NOOP("LightKeyBoard", "CLEAR")},
    {"redButton", QT_TRANSLATE_NOOP("LightKeyBoard", "RED")},
    {"greenButton", QT_TRANSLATE_NOOP("LightKeyBoard", "GREEN")},
    {"blueButton", QT_TRANSLATE_NOOP("LightKeyBoard", "BLUE")},
    {"whiteButton", QT_TRANSLATE_NOOP("LightKeyBoard", "WHITE")},
    {"uvButton", QT_TRANSLATE_NOOP("LightKeyBoard", "UV")},
    {"amberButton", QT_TRANSLATE_NOOP("LightKeyBoard", "AMBER")},
    {"panButton", QT_TRANSLATE_NOOP("LightKeyBoard", "PAN")},
    {"tiltButton", QT_TRANSLATE_NOOP("LightKeyBoard", "TILT")},
    {"dimmerButton", QT_TRANSLATE_NOOP("LightKeyBoard", "DIMMER")},
    {"strobeButton", QT_TRANSLATE_NOOP("LightKeyBoard", "STROBE")},
    {"zoomButton", QT_TRANSLATE_NOOP("LightKeyBoard", "ZOOM")},
    {"focusButton", QT_TRANSLATE_NOOP("LightKeyBoard", "FOCUS")},
};

} // namespace

LightKeyBoard::LightKeyBoard(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_commandLabel = new QLabel(this);
    m_commandLabel->setObjectName(QStringLiteral("commandLine"));
    m_commandLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_commandLabel->setMinimumHeight(36);
    m_commandLabel->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_commandLabel);
    m_grid = new QGridLayout;
    m_grid->setSpacing(3);
    layout->addLayout(m_grid);

    addKey("sevenButton", 0, 0, &LightKeyBoard::triggerDigit7);
    addKey("eightButton", 0, 1, &LightKeyBoard::triggerDigit8);
    addKey("nineButton", 0, 2, &LightKeyBoard::triggerDigit9);
    addKey("thruButton", 0, 3, &LightKeyBoard::triggerThru);
    addKey("fourButton", 1, 0, &LightKeyBoard::triggerDigit4);
    addKey("fiveButton", 1, 1, &LightKeyBoard::triggerDigit5);
    addKey("sixButton", 1, 2, &LightKeyBoard::triggerDigit6);
    addKey("atButton", 1, 3, &LightKeyBoard::triggerAt);
    addKey("oneButton", 2, 0, &LightKeyBoard::triggerDigit1);
    addKey("twoButton", 2, 1, &LightKeyBoard::triggerDigit2);
    addKey("threeButton", 2, 2, &LightKeyBoard::triggerDigit3);
    addKey("fullButton", 2, 3, &LightKeyBoard::triggerAtFull);
    addKey("zeroButton", 3, 0, &LightKeyBoard::triggerDigit0);
    addKey("backspaceButton", 3, 1, &LightKeyBoard::triggerBackspace);
    addKey("clearButton", 3, 2, &LightKeyBoard::triggerClear);
    addKey("keywordZeroButton", 3, 3, &LightKeyBoard::triggerAtZero);
    QPushButton *please = addKey("PleaseButton", 4, 0, &LightKeyBoard::triggerPlease);
    // addKey() has put the key in a single cell; adding it again moves it to a place that spans
    // all four columns.
    m_grid->addWidget(please, 4, 0, 1, 4);
    addKey("redButton", 5, 0, &LightKeyBoard::triggerRed);
    addKey("greenButton", 5, 1, &LightKeyBoard::triggerGreen);
    addKey("blueButton", 5, 2, &LightKeyBoard::triggerBlue);
    addKey("whiteButton", 5, 3, &LightKeyBoard::triggerWhite);
    addKey("uvButton", 6, 0, &LightKeyBoard::triggerUv);
    addKey("amberButton", 6, 1, &LightKeyBoard::triggerAmber);
    addKey("panButton", 6, 2, &LightKeyBoard::triggerPan);
    addKey("tiltButton", 6, 3, &LightKeyBoard::triggerTilt);
    addKey("dimmerButton", 7, 0, &LightKeyBoard::triggerDimmer);
    addKey("strobeButton", 7, 1, &LightKeyBoard::triggerStrobe);
    addKey("zoomButton", 7, 2, &LightKeyBoard::triggerZoom);
    addKey("focusButton", 7, 3, &LightKeyBoard::triggerFocus);

    // The keys are created blank, so their texts, and the first state of both displays, are set
    // once all of them exist.
    retranslateUi();
}

LightKeyBoard::~LightKeyBoard() = default;

// Creates a key without text, places it in the grid and connects its click to the slot. The grid
// has to exist by then. A name with no entry in keyTexts leaves the key blank.
QPushButton *LightKeyBoard::addKey(const char *objectName, int row, int column, void (LightKeyBoard::*slot)())
{
    auto *key = new QPushButton(this);
    key->setObjectName(QString::fromLatin1(objectName));
    // Clicking a key leaves the keyboard focus with the widget that has it.
    key->setFocusPolicy(Qt::NoFocus);
    m_grid->addWidget(key, row, column);
    connect(key, &QPushButton::clicked, this, slot);
    m_keys << key;
    return key;
}

void LightKeyBoard::retranslateUi()
{
    for (QPushButton *key : std::as_const(m_keys)) {
        const QByteArray name = key->objectName().toLatin1();
        for (const KeyText &entry : keyTexts) {
            // Compares the characters, not the pointers, because one side is a QByteArray.
            if (name == entry.objectName)
                key->setText(tr(entry.text));
        }
    }
    // The tokens are fixed command words and a message is kept as it was received, so a language
    // change alters neither; the selection text is built anew with tr().
    showCommand();
    refreshSelectionDisplay();
}

void LightKeyBoard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void LightKeyBoard::setPatch(LightPatch *patch)
{
    // Cuts the old patch's signals to this keypad. Without it a replaced patch would go on
    // triggering refreshes, and setting the same patch twice would connect it twice.
    if (m_patch)
        disconnect(m_patch, nullptr, this, nullptr);
    m_patch = patch;
    if (patch)
        connect(patch, &LightPatch::patchChanged, this, &LightKeyBoard::refreshSelectionDisplay);
    // Refreshes at once, since the new patch may give the selected fixtures other numbers without
    // sending a signal; with null the text falls back to "No selection".
    refreshSelectionDisplay();
}

void LightKeyBoard::setProgrammer(LightProgrammer *programmer)
{
    // Needs no connection or refresh: the programmer is used just when PLEASE executes a command.
    m_programmer = programmer;
}

void LightKeyBoard::setSelectionManager(LightSelectionManager *manager)
{
    // The old manager is disconnected first for the same reason as in setPatch(): no refreshes
    // from a replaced one and no double connection.
    if (m_selectionManager)
        disconnect(m_selectionManager, nullptr, this, nullptr);
    m_selectionManager = manager;
    if (manager)
        connect(manager, &LightSelectionManager::selectionChanged, this, &LightKeyBoard::refreshSelectionDisplay);
    refreshSelectionDisplay();
}

QString LightKeyBoard::commandDisplay() const
{
    return m_shownCommand;
}

QString LightKeyBoard::fixtureSelectionDisplay() const
{
    return m_selectionText;
}

void LightKeyBoard::appendToken(const QString &token)
{
    // The first token after a command removes its result message, so the message cannot return
    // when the tokens are deleted again.
    m_message.clear();
    m_tokens << token;
    showCommand();
}

void LightKeyBoard::setMessage(const QString &message)
{
    // The tokens have to go, because showCommand() prefers a non-empty line and would hide the
    // message behind it.
    m_tokens.clear();
    m_message = message;
    showCommand();
}

void LightKeyBoard::showCommand()
{
    // Tokens bring their own spaces, so digits join into numbers: "1", "2", " THRU ", "5" read "12
    // THRU 5". simplified() trims the ends and reduces double spaces to one, so a line of spaces
    // counts as empty.
    const QString line = m_tokens.join(QString()).simplified();
    const QString shown = !line.isEmpty() ? line : m_message;
    m_commandLabel->setText(shown);
    // Repeated calls with the same text, as after a language change, emit nothing.
    if (shown == m_shownCommand)
        return;
    m_shownCommand = shown;
    emit commandDisplayChanged(shown);
}

void LightKeyBoard::refreshSelectionDisplay()
{
    QList<int> numbers;
    // Both are needed: the manager knows which fixtures are selected, the patch knows their
    // numbers. If either is absent the list stays empty.
    if (m_patch && m_selectionManager) {
        const QStringList selected = m_selectionManager->selectedFixtureUuids();
        for (const QString &uuid : selected) {
            // Fixtures without a positive number are left out of the text.
            if (const int number = m_patch->userNumberOf(uuid); number > 0)
                numbers << number;
        }
    }
    // Numbers 5, 1, 2 and 3 give "Fixtures 1-3, 5", whatever order they were selected in.
    const QString text = numbers.isEmpty() ? tr("No selection") : tr("Fixtures %1").arg(rangesText(numbers));
    if (text == m_selectionText)
        return;
    m_selectionText = text;
    emit fixtureSelectionDisplayChanged(text);
}

void LightKeyBoard::triggerDigit0() { appendToken(QStringLiteral("0")); }
void LightKeyBoard::triggerDigit1() { appendToken(QStringLiteral("1")); }
void LightKeyBoard::triggerDigit2() { appendToken(QStringLiteral("2")); }
void LightKeyBoard::triggerDigit3() { appendToken(QStringLiteral("3")); }
void LightKeyBoard::triggerDigit4() { appendToken(QStringLiteral("4")); }
void LightKeyBoard::triggerDigit5() { appendToken(QStringLiteral("5")); }
void LightKeyBoard::triggerDigit6() { appendToken(QStringLiteral("6")); }
void LightKeyBoard::triggerDigit7() { appendToken(QStringLiteral("7")); }
void LightKeyBoard::triggerDigit8() { appendToken(QStringLiteral("8")); }
void LightKeyBoard::triggerDigit9() { appendToken(QStringLiteral("9")); }
// The spaces keep the word apart from the digits around it; without them 1, THRU, 5 would join to
// "1THRU5".
void LightKeyBoard::triggerThru() { appendToken(QStringLiteral(" THRU ")); }
void LightKeyBoard::triggerAt() { appendToken(QStringLiteral(" @ ")); }

// After a typed @ the level keys add only their value.
void LightKeyBoard::triggerAtFull()
{
    // The last token is compared with its spaces, exactly as triggerAt() adds it. The empty check
    // comes first because constLast() needs an element. Pressing 1, @, FULL and pressing 1, FULL
    // both give "1 @ FULL".
    const bool afterAt = !m_tokens.isEmpty() && m_tokens.constLast() == QLatin1String(" @ ");
    appendToken(afterAt ? QStringLiteral("FULL") : QStringLiteral(" @ FULL"));
}

void LightKeyBoard::triggerAtZero()
{
    const bool afterAt = !m_tokens.isEmpty() && m_tokens.constLast() == QLatin1String(" @ ");
    // Enters the digit, not the word on the key: 1, ZERO gives "1 @ 0", and so does 1, @, ZERO.
    appendToken(afterAt ? QStringLiteral("0") : QStringLiteral(" @ 0"));
}

// As with THRU, the attribute words carry spaces on both sides; RED followed by BLUE shows "RED
// BLUE", since showCommand() reduces the double space.
void LightKeyBoard::triggerRed() { appendToken(QStringLiteral(" RED ")); }
void LightKeyBoard::triggerGreen() { appendToken(QStringLiteral(" GREEN ")); }
void LightKeyBoard::triggerBlue() { appendToken(QStringLiteral(" BLUE ")); }
void LightKeyBoard::triggerWhite() { appendToken(QStringLiteral(" WHITE ")); }
void LightKeyBoard::triggerUv() { appendToken(QStringLiteral(" UV ")); }
void LightKeyBoard::triggerAmber() { appendToken(QStringLiteral(" AMBER ")); }
void LightKeyBoard::triggerPan() { appendToken(QStringLiteral(" PAN ")); }
void LightKeyBoard::triggerTilt() { appendToken(QStringLiteral(" TILT ")); }
void LightKeyBoard::triggerDimmer() { appendToken(QStringLiteral(" DIMMER ")); }
void LightKeyBoard::triggerStrobe() { appendToken(QStringLiteral(" STROBE ")); }
void LightKeyBoard::triggerZoom() { appendToken(QStringLiteral(" ZOOM ")); }
void LightKeyBoard::triggerFocus() { appendToken(QStringLiteral(" FOCUS ")); }

void LightKeyBoard::triggerBackspace()
{
    m_message.clear();
    // Removes the whole last token: one digit of a number, but all of " THRU " or " @ FULL". On an
    // empty line the key just clears the message.
    if (!m_tokens.isEmpty())
        m_tokens.removeLast();
    showCommand();
}

void LightKeyBoard::triggerClear()
{
    // Empties the command line and the message; the selection and the programmer are not touched.
    setMessage(QString());
}

void LightKeyBoard::triggerPlease()
{
    const QString line = m_tokens.join(QString()).simplified();
    // Without a command nothing is parsed or executed, and PLEASE just removes an earlier message.
    if (line.isEmpty()) {
        setMessage(QString());
        return;
    }
    // The PLEASE key adds no token of its own, so the word is appended here, with a space to keep
    // it apart from the last one.
    const LightCommand parsed = LightCommandParser::parse(LightCommandParser::tokenize(line + QStringLiteral(" PLEASE")));
    // The groups belong to the patch, so without a patch there are none to pass on.
    FixtureGroupManager *groups = m_patch ? m_patch->groupManager() : nullptr;
    // Each stage works on the result of the one before: parsed words, then the command resolved
    // against patch, groups and selection, then its execution. No stage is skipped here on
    // failure; the final result alone tells whether it worked.
    const LightCommand resolved = LightCommandResolver::resolve(parsed, m_patch, groups, m_selectionManager);
    const LightCommandResult result =
        LightCommandExecutor::execute(resolved, m_patch, groups, m_selectionManager, m_programmer);
    // The typed line is dropped after a failure as well as after a success, and the result text
    // stays until the next key press.
    setMessage(result.success ? result.message : result.error);
}
