/*
 * Keys, or calls that stand in for them, become tokens in a buffer; PLEASE then has the buffer
 * parsed, resolved against the patch and selection, and executed. The buffer is the one source of
 * the command text: its change signal refreshes the line shown. Changes to the patch, selection or
 * programmer arrive as signals and refresh a status line, and changes to the patch or selection
 * also rewrite the highlight overrides in the DMX output. CLEAR clicks are counted over a short
 * window, so methods that edit or run the line settle a pending count before they touch the
 * buffer.
 */
#include "windows/keyboards/LightKeyBoard.h"

#include "base/Logging.h"
#include "light/command/LightCommandExecutor.h"
#include "light/command/LightCommandParser.h"
#include "light/command/LightCommandResolver.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightHighlight.h"
#include "windows/keyboards/Ui_LightKeyboard.h"

#include <QColor>
#include <QDebug>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// Milliseconds CLEAR waits for a further click. A single CLEAR takes effect only after this delay,
// unless another key settles it sooner.
constexpr int kClearWindowMs = 350;
// Every refusal in red: a message left green by the last success would read
// as one.
constexpr const char *kErrorStyle = "color: red;";

// Digits past 32 bits stay a word of type Unknown, as a typed line's do:
// the parser refuses it by name instead of reading 0.
LightCommandToken numberToken(const QString &text)
{
    LightCommandToken token;
    token.text = text;
    bool ok = false;
    // 2147483647 still fits and gives a Number; 2147483648 does not and gives an Unknown token
    // with its text intact. Leading zeros stay in the text: "007" is shown as keyed and has the
    // value 7.
    const int value = text.toInt(&ok, 10);
    token.type = ok ? LightCommandTokenType::Number : LightCommandTokenType::Unknown;
    token.number = ok ? value : 0;
    return token;
}

// A number being keyed, whether or not it still fits 32 bits.
bool isKeyedNumber(const LightCommandToken &token)
{
    // The second case lets a number that has outgrown 32 bits go on growing: without it, the next
    // digit would start a new token beside it.
    return token.type == LightCommandTokenType::Number
        || (token.type == LightCommandTokenType::Unknown && LightCommandParser::isIntegerWord(token.text));
}

// The words PLEASE reads: those before the first PLEASE.
QString commandBeforePlease(const QList<LightCommandToken> &tokens)
{
    QStringList words;
    for (const LightCommandToken &token : tokens) {
        // FIXTURE 1 @ 50 PLEASE gives "FIXTURE 1 @ 50". With no PLEASE in the list, all the words
        // are joined.
        if (token.type == LightCommandTokenType::Please)
            break;
        words.append(token.text);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// The setters run before setupKeypad creates the status label, so their calls to refreshStatusLine
// return early; setupKeypad fills the label once it exists. Without a controller the keyboard
// starts with no model, which the setters can supply later.
LightKeyBoard::LightKeyBoard(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_LightKeyboard)
{
    m_ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);
    if (LightController *controller = LightController::instance()) {
        setPatch(controller->patch());
        setProgrammer(controller->programmer());
        setSelectionManager(controller->selectionManager());
        connect(controller, &LightController::highlightPreferencesChanged, this,
                [this] {
                    // The colour is cached as text; emptying it makes refreshStatusLine ask the
                    // controller again.
                    m_highlightColour.clear();
                    refreshStatusLine();
                });
    }
    qCDebug(lcUi) << "[LightKeyboard] constructor"
                  << "programmer=" << m_programmer.data() << "patch=" << m_patch.data()
                  << "selectionManager=" << m_selectionManager.data() << "groupManager=" << m_groupManager.data();
    setupKeypad();
    // The buffer has not changed yet, so no signal would fill the line: show its first state by
    // hand.
    refreshCommandLine();
    connect(&m_buffer, &LightCommandBuffer::bufferChanged, this, &LightKeyBoard::refreshCommandLine);
}

LightKeyBoard::~LightKeyBoard()
{
    // The override store is shared and outlives this widget, so the highlight would stay on the
    // output if its entries were left there.
    clearHighlight();
    delete m_ui;
}

// Every key 64 x 22, wider when a text needs more room; run again whenever
// the texts change.
void LightKeyBoard::fitKeys()
{
    const QList<QPushButton *> keys = findChildren<QPushButton *>();
    int width = 64;
    for (QPushButton *key : keys) {
        // Polishing applies the style's font and padding. A key that has not been shown yet would
        // otherwise be measured with the wrong ones.
        key->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(key);
        option.rect = QRect(0, 0, 64, 22);
        option.text = key->text();
        const QRect room = key->style()->subElementRect(QStyle::SE_PushButtonContents, &option, key);
        // The width is the text plus whatever the frame takes from a 64-pixel key. If the style
        // leaves 54 pixels for the contents, the frame takes 10, and a text of 70 pixels asks for
        // 80.
        width = std::max(width, key->fontMetrics().horizontalAdvance(option.text) + option.rect.width() - room.width());
    }
    // The widest key sets the width of them all, which keeps the columns even.
    for (QPushButton *key : keys)
        key->setFixedSize(width, 22);
    // Keys not shown yet tell no layout of their new size.
    m_ui->buttonGrid->invalidate();
    if (QLayout *box = layout())
        box->invalidate();
    updateGeometry();
}

// The name under which the highlight's overrides are both written and cleared. The two must agree,
// or old overrides would never be removed; for that reason it is not translated.
QString LightKeyBoard::highlightSource()
{
    return QStringLiteral("Highlight");
}

void LightKeyBoard::setupKeypad()
{
    m_ui->buttonGrid->setSpacing(2);
    m_ui->buttonGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QFont font = button->font();
        font.setPointSize(8);
        button->setFont(font);
    }
    // The fit measures the texts, so it has to follow the change of font above.
    fitKeys();

    using Slot = void (LightKeyBoard::*)();
    // One key of the grid: the object name to look up and the method to call. The position in the
    // table is the position on the keypad, four to a row, so inserting an entry shifts every key
    // after it.
    struct Wiring
    {
        const char *objectName;
        Slot slot;
    };
    static const Wiring wiring[] = {
        {"fixtureButton", &LightKeyBoard::appendFixture},
        {"groupButton", &LightKeyBoard::appendGroup},
        {"thruButton", &LightKeyBoard::appendThru},
        {"atButton", &LightKeyBoard::appendAt},
        {"plusButton", &LightKeyBoard::appendPlus},
        {"minusButton", &LightKeyBoard::appendMinus},
        {"fullButton", &LightKeyBoard::appendFull},
        {"keywordZeroButton", &LightKeyBoard::appendKeywordZero},
        {"dimmerButton", &LightKeyBoard::appendDimmer},
        {"redButton", &LightKeyBoard::appendRed},
        {"greenButton", &LightKeyBoard::appendGreen},
        {"blueButton", &LightKeyBoard::appendBlue},
        {"whiteButton", &LightKeyBoard::appendWhite},
        {"panButton", &LightKeyBoard::appendPan},
        {"tiltButton", &LightKeyBoard::appendTilt},
        {"strobeButton", &LightKeyBoard::appendStrobe},
        {"zoomButton", &LightKeyBoard::appendZoom},
        {"focusButton", &LightKeyBoard::appendFocus},
        {"selectionButton", &LightKeyBoard::appendSelection},
        {"programmerButton", &LightKeyBoard::appendProgrammer},
        {"highlightButton", nullptr},
        {"previousButton", &LightKeyBoard::selectPreviousFixture},
        {"nextButton", &LightKeyBoard::selectNextFixture},
        {"FonctionButton", nullptr},
        {"sevenButton", &LightKeyBoard::addNumber7},
        {"heightButton", &LightKeyBoard::addNumber8},
        {"nineButton", &LightKeyBoard::addNumber9},
        {"backspaceButton", &LightKeyBoard::backspace},
        {"fourButton", &LightKeyBoard::addNumber4},
        {"fiveButton", &LightKeyBoard::addNumber5},
        {"sixButton", &LightKeyBoard::addNumber6},
        {"clearButton", &LightKeyBoard::onClearClicked},
        {"oneButton", &LightKeyBoard::addNumber1},
        {"twoButton", &LightKeyBoard::addNumber2},
        {"threeButton", &LightKeyBoard::addNumber3},
        {"PleaseButton", &LightKeyBoard::executePlease},
        {"zeroButton", &LightKeyBoard::addNumber0},
        {"pointButton", &LightKeyBoard::appendPoint},
    };

    // Take every key out first, then place each at its index in the table.
    QList<QPushButton *> found;
    for (const Wiring &entry : wiring) {
        auto *button = findChild<QPushButton *>(QString::fromLatin1(entry.objectName));
        if (button)
            m_ui->buttonGrid->removeWidget(button);
        // A missing key is stored as null, so that indexes in this list still match those of the
        // table.
        found.append(button);
    }
    for (int index = 0; index < int(std::size(wiring)); ++index) {
        QPushButton *button = found.at(index);
        if (!button)
            continue;
        // Index 24, sevenButton, goes to row 6, column 0; index 31, clearButton, to row 7, column
        // 3. A missing key leaves its cell empty and the others keep their places.
        m_ui->buttonGrid->addWidget(button, index / 4, index % 4);
        if (wiring[index].slot)
            connect(button, &QPushButton::clicked, this, wiring[index].slot);
    }

    // Single-shot, and restarted by each CLEAR click: it fires once, after the last click of a
    // series.
    m_clearTimer = new QTimer(this);
    m_clearTimer->setSingleShot(true);
    connect(m_clearTimer, &QTimer::timeout, this, &LightKeyBoard::resolveClearClicks);
    if (auto *highlight = findChild<QPushButton *>(QStringLiteral("highlightButton"))) {
        highlight->setCheckable(true);
        // Wired to toggled rather than through the table, because the slot needs the checked state
        // as its argument.
        connect(highlight, &QPushButton::toggled, this, &LightKeyBoard::setHighlightEnabled);
    }

    // The status label exists only when the layout is a vertical box. Without it refreshStatusLine
    // does nothing, and fixtureSelectionDisplayChanged is not emitted either.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        m_selectionInfoLabel = new QLabel(this);
        m_selectionInfoLabel->setObjectName(QStringLiteral("lightSelectionInfoLabel"));
        m_selectionInfoLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: #cfcfcf; padding: 2px 4px;"));
        // Rich text, because refreshStatusLine colours the highlight state with span tags.
        m_selectionInfoLabel->setTextFormat(Qt::RichText);
        // Wraps under the keys rather than widening the keypad.
        m_selectionInfoLabel->setWordWrap(true);
        box->addWidget(m_selectionInfoLabel);
        refreshStatusLine();
    }
}

// --- Attaching the model -----------------------------------------------------

void LightKeyBoard::setPatch(LightPatch *patch)
{
    // Cuts every connection from the former patch, so that its later changes no longer reach this
    // widget. Setting the same patch again keeps the connections, and the unique ones below are
    // not doubled.
    if (m_patch && m_patch != patch)
        disconnect(m_patch, nullptr, this, nullptr);
    m_patch = patch;
    invalidateSelectionSummary();
    if (!patch) {
        // With no patch, applyHighlight only removes the overrides already written.
        applyHighlight();
        refreshStatusLine();
        return;
    }
    m_groupManager = patch->groupManager();
    // Qt calls slots in the order they were connected, and that order matters here: the cached
    // summary is dropped first, then the highlight is worked out, then the status line shows the
    // result of both.
    connect(patch, &LightPatch::patchChanged, this, &LightKeyBoard::invalidateSelectionSummary, Qt::UniqueConnection);
    connect(patch, &LightPatch::patchChanged, this, &LightKeyBoard::applyHighlight, Qt::UniqueConnection);
    connect(patch, &LightPatch::patchChanged, this, &LightKeyBoard::refreshStatusLine, Qt::UniqueConnection);
    applyHighlight();
    refreshStatusLine();
}

// Follows the same scheme as setPatch, with the same order of slots. A null manager leaves the
// keyboard without a selection, and applyHighlight then only clears the overrides.
void LightKeyBoard::setSelectionManager(LightSelectionManager *manager)
{
    if (m_selectionManager && m_selectionManager != manager)
        disconnect(m_selectionManager, nullptr, this, nullptr);
    m_selectionManager = manager;
    invalidateSelectionSummary();
    if (manager) {
        connect(manager, &LightSelectionManager::selectionChanged, this,
                &LightKeyBoard::invalidateSelectionSummary, Qt::UniqueConnection);
        connect(manager, &LightSelectionManager::selectionChanged, this, &LightKeyBoard::applyHighlight,
                Qt::UniqueConnection);
        connect(manager, &LightSelectionManager::selectionChanged, this, &LightKeyBoard::refreshStatusLine,
                Qt::UniqueConnection);
    }
    applyHighlight();
    refreshStatusLine();
}

// The highlight and the selection summary do not depend on the programmer, so only the status line
// is refreshed.
void LightKeyBoard::setProgrammer(LightProgrammer *programmer)
{
    if (m_programmer && m_programmer != programmer)
        disconnect(m_programmer, nullptr, this, nullptr);
    m_programmer = programmer;
    if (programmer) {
        connect(programmer, &LightProgrammer::programmerChanged, this, &LightKeyBoard::refreshStatusLine,
                Qt::UniqueConnection);
        connect(programmer, &LightProgrammer::programmerCleared, this, &LightKeyBoard::refreshStatusLine,
                Qt::UniqueConnection);
    }
    refreshStatusLine();
}

// --- Entering tokens -----------------------------------------------------------

bool LightKeyBoard::lineAccepts(qsizetype added, bool joined)
{
    const qsizetype separator = joined || m_buffer.isEmpty() ? 0 : 1;
    const qsizetype length = m_buffer.displayText().size() + separator + added;
    if (length <= LightCommandParser::MaxLineLength)
        return true;
    const QString text = LightCommandParser::lineTooLongError(length);
    qWarning() << "LightKeyboard: key refused:" << text;
    showOutcome(text, kErrorStyle);
    emit commandError(text);
    return false;
}

// Adds one word as a token of its own, in capitals. It never joins the word to the token before;
// for digits that is the work of addNumber.
void LightKeyBoard::addToken(const QString &text)
{
    settlePendingClear();
    const QString word = text.trimmed().toUpper();
    if (word.isEmpty() || !lineAccepts(word.size()))
        return;
    LightCommandToken token;
    token.text = word;
    token.type = LightCommandParser::classifyToken(word);
    bool isInteger = false;
    const int value = word.toInt(&isInteger);
    // A word that classifyToken leaves Unknown still becomes a Number when toInt can read it. A
    // Number too large for toInt keeps its text and gets the value 0.
    if (token.type == LightCommandTokenType::Number
        || (token.type == LightCommandTokenType::Unknown && isInteger)) {
        token.type = LightCommandTokenType::Number;
        token.number = isInteger ? value : 0;
    } else if (token.type == LightCommandTokenType::Parameter) {
        token.parameter = LightCommandParser::parameterDisplayName(word);
    }
    m_buffer.addToken(token);
    qCDebug(lcUi) << "LightKeyboard: token added:" << word;
}

// Sorts text from outside onto the path its key would take. A single digit goes to addNumber and
// may extend the number before it, while a longer text such as "12" always becomes a new token.
// The nested calls settle CLEAR again, which has no effect once the count is zero.
void LightKeyBoard::appendToken(const QString &text)
{
    settlePendingClear();
    const QString word = text.trimmed();
    if (word.isEmpty())
        return;
    if (word.compare(QLatin1String("THRU"), Qt::CaseInsensitive) == 0) {
        appendThru();
    } else if (word.size() > 1) {
        addToken(word);
    } else if (word == QLatin1String("@")) {
        if (!lineAccepts(word.size()))
            return;
        LightCommandToken at;
        at.type = LightCommandTokenType::At;
        at.text = word;
        m_buffer.addToken(at);
    } else if (word.at(0).isDigit()) {
        // digitValue returns -1 for a character without a digit value; qMax keeps that out of the
        // number.
        addNumber(qMax(0, word.at(0).digitValue()));
    } else {
        addToken(word);
    }
}

// Keying 1 then 2 replaces the token "1" with "12"; after THRU or any other word, the digit starts
// a new token.
void LightKeyBoard::addNumber(int digit)
{
    settlePendingClear();
    const QList<LightCommandToken> tokens = m_buffer.tokens();
    if (!tokens.isEmpty() && isKeyedNumber(tokens.constLast())) {
        const QString joined = tokens.constLast().text + QString::number(digit);
        // Checked before the old token is removed, so a refused digit leaves the number as it was.
        // The joined digit needs no separating space.
        if (!lineAccepts(1, /*joined=*/true))
            return;
        m_buffer.removeLastToken();
        m_buffer.addToken(numberToken(joined));
        qCDebug(lcUi) << "LightKeyboard: digit appended:" << joined;
    } else {
        if (!lineAccepts(1))
            return;
        m_buffer.addToken(numberToken(QString::number(digit)));
        qCDebug(lcUi) << "LightKeyboard: digit added:" << digit;
    }
}

// One method without arguments for each digit, because the wiring table holds only pointers to
// such methods.
void LightKeyBoard::addNumber0() { addNumber(0); }
void LightKeyBoard::addNumber1() { addNumber(1); }
void LightKeyBoard::addNumber2() { addNumber(2); }
void LightKeyBoard::addNumber3() { addNumber(3); }
void LightKeyBoard::addNumber4() { addNumber(4); }
void LightKeyBoard::addNumber5() { addNumber(5); }
void LightKeyBoard::addNumber6() { addNumber(6); }
void LightKeyBoard::addNumber7() { addNumber(7); }
void LightKeyBoard::addNumber8() { addNumber(8); }
void LightKeyBoard::addNumber9() { addNumber(9); }
// The trigger methods take the same path as the keys, including the settling of CLEAR and the
// check on length.
void LightKeyBoard::triggerDigit0() { addNumber(0); }
void LightKeyBoard::triggerDigit1() { addNumber(1); }
void LightKeyBoard::triggerDigit2() { addNumber(2); }
void LightKeyBoard::triggerDigit3() { addNumber(3); }
void LightKeyBoard::triggerDigit4() { addNumber(4); }
void LightKeyBoard::triggerDigit5() { addNumber(5); }
void LightKeyBoard::triggerDigit6() { addNumber(6); }
void LightKeyBoard::triggerDigit7() { addNumber(7); }
void LightKeyBoard::triggerDigit8() { addNumber(8); }
void LightKeyBoard::triggerDigit9() { addNumber(9); }

void LightKeyBoard::appendThru()
{
    settlePendingClear();
    if (!lineAccepts(4))
        return;
    LightCommandToken thru;
    thru.type = LightCommandTokenType::Thru;
    thru.text = QStringLiteral("THRU");
    m_buffer.addToken(thru);
}

void LightKeyBoard::triggerThru() { appendThru(); }
void LightKeyBoard::appendPlus() { addToken(QStringLiteral("+")); }
void LightKeyBoard::appendMinus() { addToken(QStringLiteral("-")); }
void LightKeyBoard::appendAt() { appendToken(QStringLiteral("@")); }
void LightKeyBoard::triggerAt() { appendAt(); }

// Enters two tokens and runs nothing: the value is applied only when PLEASE follows.
void LightKeyBoard::triggerAtFull()
{
    appendAt();
    appendFull();
}

void LightKeyBoard::triggerAtZero()
{
    appendAt();
    appendKeywordZero();
}

void LightKeyBoard::appendFull() { addToken(QStringLiteral("FULL")); }
void LightKeyBoard::appendFixture() { addToken(QStringLiteral("FIXTURE")); }
void LightKeyBoard::appendGroup() { addToken(QStringLiteral("GROUP")); }
void LightKeyBoard::appendSelection() { addToken(QStringLiteral("SELECTION")); }
void LightKeyBoard::appendProgrammer() { addToken(QStringLiteral("PROGRAMMER")); }
void LightKeyBoard::appendDimmer() { addToken(QStringLiteral("DIMMER")); }
void LightKeyBoard::triggerDimmer() { appendDimmer(); }
void LightKeyBoard::appendRed() { addToken(QStringLiteral("RED")); }
void LightKeyBoard::triggerRed() { appendRed(); }
void LightKeyBoard::appendGreen() { addToken(QStringLiteral("GREEN")); }
void LightKeyBoard::triggerGreen() { appendGreen(); }
void LightKeyBoard::appendBlue() { addToken(QStringLiteral("BLUE")); }
void LightKeyBoard::triggerBlue() { appendBlue(); }
void LightKeyBoard::appendWhite() { addToken(QStringLiteral("WHITE")); }
void LightKeyBoard::triggerWhite() { appendWhite(); }
void LightKeyBoard::triggerAmber() { addToken(QStringLiteral("AMBER")); }
void LightKeyBoard::triggerUv() { addToken(QStringLiteral("UV")); }
void LightKeyBoard::triggerMagenta() { addToken(QStringLiteral("MAGENTA")); }
void LightKeyBoard::appendPan() { addToken(QStringLiteral("PAN")); }
void LightKeyBoard::triggerPan() { appendPan(); }
void LightKeyBoard::appendTilt() { addToken(QStringLiteral("TILT")); }
void LightKeyBoard::triggerTilt() { appendTilt(); }
void LightKeyBoard::appendStrobe() { addToken(QStringLiteral("STROBE")); }
void LightKeyBoard::triggerStrobe() { appendStrobe(); }
void LightKeyBoard::appendZoom() { addToken(QStringLiteral("ZOOM")); }
void LightKeyBoard::triggerZoom() { appendZoom(); }
void LightKeyBoard::appendFocus() { addToken(QStringLiteral("FOCUS")); }
void LightKeyBoard::triggerFocus() { appendFocus(); }
void LightKeyBoard::appendKeywordZero() { addToken(QStringLiteral("ZERO")); }
// The point stays a separate token and is not attached to the number before it.
void LightKeyBoard::appendPoint() { addToken(QStringLiteral(".")); }

// Empties the line, the message and the refused command. A CLEAR count in progress is left
// running, unlike in resetCommandLine.
void LightKeyBoard::clearBuffer()
{
    showOutcome(QString());
    m_buffer.clear();
    showRefusedCommand(QString());
    qCDebug(lcUi) << "LightKeyboard: buffer cleared";
}

void LightKeyBoard::backspace()
{
    settlePendingClear();
    // Removes a whole token, not a character: 125 keyed digit by digit is one token and goes at
    // once.
    m_buffer.removeLastToken();
    showOutcome(QString());
}

void LightKeyBoard::triggerBackspace() { backspace(); }

// --- PLEASE --------------------------------------------------------------------

void LightKeyBoard::showOutcome(const QString &text, const char *styleSheet)
{
    auto *label = findChild<QLabel *>(QStringLiteral("errorLabel"));
    if (!label)
        return;
    if (styleSheet)
        label->setStyleSheet(QString::fromLatin1(styleSheet));
    label->setText(text);
}

// What happens to the line depends on how far the command gets. A parse error leaves it in place
// to be corrected, a failure to resolve or execute moves it out through refuseLine, and success
// empties it.
void LightKeyBoard::executeCommand()
{
    // If CLEAR is still waiting, it empties the line here, so PLEASE reports an empty command
    // instead of running what was being cleared.
    settlePendingClear();
    qCDebug(lcUi) << "LightKeyboard: PLEASE pressed";
    if (m_buffer.isEmpty()) {
        const QString text = tr("Empty command");
        showOutcome(text, kErrorStyle);
        emit commandError(text);
        return;
    }
    // A PLEASE already in the buffer is not doubled. The flag records whether the last token is
    // ours to take back.
    const bool appended = !m_buffer.hasPlease();
    if (appended) {
        LightCommandToken please;
        please.type = LightCommandTokenType::Please;
        please.text = QStringLiteral("PLEASE");
        m_buffer.addToken(please);
    }

    qCDebug(lcUi) << "LightKeyboard: parsing command";
    const LightCommand parsed = LightCommandParser::parse(m_buffer.tokens());
    if (parsed.type == LightCommandType::Invalid) {
        qWarning() << "LightKeyboard: command invalid:" << parsed.error;
        // The parser stops at the first PLEASE: take ours back so that the
        // corrections keyed next are read.
        if (appended)
            m_buffer.removeLastToken();
        showOutcome(parsed.error, kErrorStyle);
        emit commandError(parsed.error);
        return;
    }
    qCDebug(lcUi) << "LightKeyboard: command parsed - type:" << int(parsed.type);

    qCDebug(lcUi) << "LightKeyboard: resolving command";
    const LightCommand resolved = LightCommandResolver::resolve(parsed, m_patch, m_groupManager, m_selectionManager);
    if (resolved.type == LightCommandType::Invalid) {
        qWarning() << "LightKeyboard: resolve failed:" << resolved.error;
        refuseLine(resolved.error);
        return;
    }

    qCDebug(lcUi) << "LightKeyboard: executing command";
    const LightCommandResult result =
        LightCommandExecutor::execute(resolved, m_patch, m_groupManager, m_selectionManager, m_programmer);
    if (result.success) {
        qCDebug(lcUi) << "LightKeyboard: command executed successfully:" << result.message;
        // The message and the signal come before the buffer is emptied, so a slot connected
        // directly can still read the executed line from commandDisplay.
        showOutcome(result.message, "color: green;");
        emit commandExecuted(result.message);
        m_buffer.clear();
        showRefusedCommand(QString());
    } else {
        qWarning() << "LightKeyboard: command failed:" << result.error;
        refuseLine(result.error);
    }
}

// A command that parsed but could not run leaves the line: the next keys
// start a new command, and the refused one shows in the empty line.
void LightKeyBoard::refuseLine(const QString &error)
{
    showOutcome(error, kErrorStyle);
    emit commandError(error);
    // The words must be taken before the buffer is cleared, as they exist nowhere else.
    const QString refused = commandBeforePlease(m_buffer.tokens());
    m_buffer.clear();
    showRefusedCommand(refused);
}

// Drops pending CLEAR clicks without acting on them, so the selection and the programmer stay as
// they are. settlePendingClear, by contrast, carries the clicks out.
void LightKeyBoard::resetCommandLine()
{
    if (m_clearTimer)
        m_clearTimer->stop();
    m_clearClickCount = 0;
    showOutcome(QString());
    m_buffer.clear();
    showRefusedCommand(QString());
}

void LightKeyBoard::executePlease() { executeCommand(); }
void LightKeyBoard::triggerPlease() { executeCommand(); }

// --- CLEAR ---------------------------------------------------------------------

void LightKeyBoard::onClearClicked()
{
    ++m_clearClickCount;
    // Each click starts the window afresh: clicks at 0, 300 and 600 ms count as three and take
    // effect at 950 ms.
    m_clearTimer->start(kClearWindowMs);
    qCDebug(lcUi) << "[Keyboard] CLEAR clicked count =" << m_clearClickCount;
}

// A key pressed while CLEAR clicks are being counted ends the count: the
// clear applies to what was keyed before it, never to the keys after.
void LightKeyBoard::settlePendingClear()
{
    if (m_clearClickCount == 0 || !m_clearTimer || !m_clearTimer->isActive())
        return;
    // Stopped first, or the timeout would clear the line a second time, taking the keys entered
    // since.
    m_clearTimer->stop();
    resolveClearClicks();
}

// The effects add up: one click clears the line, two also clear the selection, three or more also
// clear the programmer.
void LightKeyBoard::resolveClearClicks()
{
    const int count = m_clearClickCount;
    // Reset before anything is cleared, so that keys entered by slots reacting to the clearing do
    // not find a count still open.
    m_clearClickCount = 0;
    showOutcome(QString());
    m_buffer.clear();
    showRefusedCommand(QString());
    if (count <= 1) {
        qCDebug(lcUi) << "[Keyboard] CLEAR x1: command line cleared";
        return;
    }
    if (m_selectionManager) {
        m_selectionManager->clearSelection();
        qCDebug(lcUi) << "[LightSelectionManager] selection cleared";
    }
    if (count == 2) {
        qCDebug(lcUi) << "[Keyboard] CLEAR x2: selection cleared";
        return;
    }
    if (m_programmer) {
        const qsizetype before = m_programmer->entries().size();
        m_programmer->clearAll();
        qCDebug(lcUi) << "[LightProgrammer] clearAll entries before=" << before
                      << "after=" << m_programmer->entries().size();
    }
    qCDebug(lcUi) << "[Keyboard] CLEAR x3: programmer cleared";
}

// Acts at once as three clicks would, without the wait.
void LightKeyBoard::triggerClear()
{
    m_clearClickCount = 3;
    resolveClearClicks();
}

// --- Displays ------------------------------------------------------------------

QString LightKeyBoard::commandDisplay() const
{
    return m_buffer.displayText();
}

// The text is a placeholder, which Qt shows only while the line edit is empty. Keying hides it,
// and removing those keys with backspace brings it back, until a clear or a successful command
// drops it.
void LightKeyBoard::showRefusedCommand(const QString &command)
{
    // Kept so that changeEvent can build the hint again in a new language. That call passes this
    // very member, and assigning it to itself changes nothing.
    m_refusedCommand = command;
    QLineEdit *line = m_ui ? m_ui->commandLine : nullptr;
    if (!line)
        return;
    line->setPlaceholderText(command.isEmpty() ? Ui_LightKeyboard::placeholderText()
                                               : tr("Refused: %1").arg(command));
}

void LightKeyBoard::refreshCommandLine()
{
    const QString text = m_buffer.displayText();
    if (QLineEdit *line = m_ui ? m_ui->commandLine : nullptr)
        line->setText(text);
    emit commandDisplayChanged(text);
    qCDebug(lcUi) << "LightKeyboard: command buffer changed:" << text;
}

QString LightKeyBoard::fixtureSelectionDisplay() const
{
    if (!m_selectionManager || !m_patch)
        return tr("Fixtures --");
    QStringList numbers;
    for (const QString &uuid : m_selectionManager->selectedFixtureUuids()) {
        // Fixtures without a positive user number are left out: numbers 3, 0 and 7 give "Fixtures
        // 3 7". If none remains, the caption is the same as for no selection.
        if (const int number = m_patch->userNumberOf(uuid); number > 0)
            numbers.append(QString::number(number));
    }
    return numbers.isEmpty() ? tr("Fixtures --") : tr("Fixtures %1").arg(numbers.join(QLatin1Char(' ')));
}

void LightKeyBoard::refreshStatusLine()
{
    if (!m_selectionInfoLabel)
        return;
    // The count and the caption are kept between calls, because this also runs on every programmer
    // change, when the selection is the same. Whatever alters the selection, the patch or the
    // language must invalidate them first.
    if (!m_selectionSummaryValid) {
        m_selectionCount = m_selectionManager ? int(m_selectionManager->selection().size()) : 0;
        m_selectionCaption = fixtureSelectionDisplay();
        m_selectionSummaryValid = true;
    }
    const int fixtures = m_selectionCount;
    const int groups = m_selectionManager ? int(m_selectionManager->selectedGroupUuids().size()) : 0;
    const int parameters = m_programmer ? m_programmer->activeEntryCount() : 0;
    // Empty means not read yet. The amber serves only when there is no controller to ask.
    if (m_highlightColour.isEmpty()) {
        QColor colour(QStringLiteral("#FFD54A"));
        if (LightController *controller = LightController::instance())
            colour = controller->highlightColor();
        m_highlightColour = colour.name();
    }
    QString highlight = m_highlightEnabled
        ? QStringLiteral("<span style=\"color:%1; font-weight:600;\">%2</span>").arg(m_highlightColour, tr("ON"))
        : QStringLiteral("<span style=\"color:#cfcfcf;\">%1</span>").arg(tr("OFF"));
    // The label reads its text as HTML, so the translated words are escaped: a "<" or "&" in a
    // translation would otherwise be taken as markup.
    if (m_highlightEnabled && m_highlightLitNothing)
        highlight += QStringLiteral(" <span style=\"color:#ff6b6b;\">(%1)</span>")
                         .arg(tr("no intensity channel in the selection").toHtmlEscaped());
    m_selectionInfoLabel->setText(tr("Fixtures: %1 | Groups: %2 | Highlight: %3 | Programmer: %4 params")
                                      .arg(fixtures)
                                      .arg(groups)
                                      .arg(highlight)
                                      .arg(parameters));
    // Sent at each refresh, even when the caption is the same as before.
    emit fixtureSelectionDisplayChanged(m_selectionCaption);
}

// The status line and the highlight are not refreshed here: the slots connected to
// selectionChanged do it.
void LightKeyBoard::selectNextFixture()
{
    if (m_selectionManager)
        m_selectionManager->selectNextFixture();
}

void LightKeyBoard::selectPreviousFixture()
{
    if (m_selectionManager)
        m_selectionManager->selectPreviousFixture();
}

void LightKeyBoard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A style sheet sets the keys' fonts and minimum heights as it polishes
    // them: fit the keys once it is done.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) && !m_keyFitPending) {
        // Several style or font events before the event loop runs again lead to a single fit.
        m_keyFitPending = true;
        QMetaObject::invokeMethod(
            this,
            [this]() {
                // Lowered before the fit, so that a style change arriving during it can still
                // queue another.
                m_keyFitPending = false;
                fitKeys();
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::LanguageChange) {
        // The order matters: the cached caption is translated text and has to be dropped before
        // the status line is rebuilt, and the keys can be measured only once they carry their new
        // texts.
        invalidateSelectionSummary();
        m_ui->retranslateUi(this);
        fitKeys();
        showRefusedCommand(m_refusedCommand);
        refreshCommandLine();
        refreshStatusLine();
    }
}

// --- Highlight -----------------------------------------------------------------

void LightKeyBoard::setHighlightEnabled(bool enabled)
{
    if (enabled == m_highlightEnabled) {
        // Asking for the present state again still rewrites the overrides, which brings them back
        // in line with the selection and patch.
        applyHighlight();
        return;
    }
    m_highlightEnabled = enabled;
    if (!enabled)
        m_highlightFallbackWarned = false;
    // Must run before the status line is refreshed, since it decides whether the warning about a
    // selection with no intensity channel is shown.
    applyHighlight();
    refreshStatusLine();
}

void LightKeyBoard::toggleHighlight()
{
    if (m_highlightEnabled)
        m_highlightFallbackWarned = false;
    m_highlightEnabled = !m_highlightEnabled;
    applyHighlight();
    refreshStatusLine();
}

// Removes only what was stored under highlightSource(), not the overrides of other sources. With
// no store there is nothing to remove.
void LightKeyBoard::clearHighlight()
{
    DmxOutputOverride *store = DmxOutputOverride::instance();
    if (!store)
        return;
    store->beginBatch();
    store->clearSource(highlightSource());
    store->endBatch();
    qCDebug(lcUi) << "[Highlight] OFF cleared overrides";
}

// Besides filling the list, this corrects the selection itself. With A, B and C selected and B no
// longer in the patch, the list holds A and C and the selection is set to those two. If none is
// left, the selection is emptied and the result is false.
bool LightKeyBoard::validateHighlightSelection(QStringList &validUuids)
{
    validUuids.clear();
    if (!m_patch || !m_selectionManager)
        return false;
    const QStringList selected = m_selectionManager->selectedFixtureUuids();
    QStringList valid;
    valid.reserve(selected.size());
    for (const QString &uuid : selected) {
        if (m_patch->containsFixture(uuid))
            valid.append(uuid);
        else
            qWarning() << "[Highlight] ignored invalid fixture" << uuid;
    }
    // Filled before the selection is changed below, as that change can run slots of this object.
    validUuids = valid;
    if (valid.isEmpty()) {
        qWarning() << "[Highlight] no valid selected fixture";
        m_selectionManager->setSelectedFixtures({});
        return false;
    }
    if (valid.size() != selected.size())
        m_selectionManager->setSelectedFixtures(valid);
    return true;
}

void LightKeyBoard::applyHighlight()
{
    // validateHighlightSelection may change the selection, whose signal leads straight back here.
    // The inner call returns at once and the outer one finishes with the list it has.
    if (m_applyingHighlight)
        return;
    m_applyingHighlight = true;
    // Lowers the flag on every way out, including the early returns; left raised, it would block
    // all later updates.
    const auto done = qScopeGuard([this] { m_applyingHighlight = false; });

    // The overrides are rebuilt from nothing each time, otherwise fixtures that have left the
    // selection would stay lit.
    clearHighlight();
    m_highlightLitNothing = false;
    if (!m_highlightEnabled || !m_patch || !m_selectionManager || !m_selectionManager->hasSelection()) {
        m_highlightFallbackWarned = false;
        return;
    }
    QStringList valid;
    if (!validateHighlightSelection(valid)) {
        m_highlightFallbackWarned = false;
        return;
    }
    LightController *controller = LightController::instance();
    // 70 is used only when no controller exists to give the preferred level.
    const int defaultLevel = controller ? controller->highlightDefaultDimmer() : 70;
    DmxOutputOverride *store = DmxOutputOverride::instance();
    if (!store)
        return;

    const LightHighlightResult result = writeHighlight(*m_patch, valid, defaultLevel, *store, highlightSource());

    qCDebug(lcUi) << "[Highlight] ON selected=" << m_selectionManager->selectedFixtureUuids().size()
                  << "valid=" << valid.size() << "applied=" << result.applied;
    if (result.applied < 1) {
        // refreshStatusLine turns this into the red note beside ON; it is lowered again at the
        // start of each pass.
        m_highlightLitNothing = true;
        qWarning() << "[Highlight] no valid dimmer output";
    } else if (!result.definitionLevel && !m_highlightFallbackWarned) {
        qWarning() << "[LightKeyboard] no highlight level in patch, fallback" << defaultLevel;
        // Warns once while the highlight stays on with a valid selection, not at every change of
        // fixture. Switching it off or losing the selection allows the warning again.
        m_highlightFallbackWarned = true;
    }
}
