#pragma once

#include "light/command/LightCommandBuffer.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;
class Ui_LightKeyboard;

namespace Orvalis::Light {
class FixtureGroupManager;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
} // namespace Orvalis::Light

// The light command-line keypad. Keys build a token buffer; PLEASE parses,
// resolves and executes it on the light model. CLEAR clicked once, twice or
// three times clears the line, then the selection, then the programmer.
// HIGHLIGHT forces the selected fixtures' dimmers through the output
// override while it is on.
class LightKeyBoard : public QWidget
{
    Q_OBJECT
public:
    explicit LightKeyBoard(QWidget *parent = nullptr);
    ~LightKeyBoard() override;

    QString commandDisplay() const;
    // "Fixtures 4 1" in selection order, or "Fixtures --".
    QString fixtureSelectionDisplay() const;

    // Not owned: the light controller owns them.
    void setPatch(Orvalis::Light::LightPatch *patch);
    void setProgrammer(Orvalis::Light::LightProgrammer *programmer);
    void setSelectionManager(Orvalis::Light::LightSelectionManager *manager);

    // Source name of the highlight's output overrides.
    static QString highlightSource();

signals:
    void commandDisplayChanged(const QString &text);
    void fixtureSelectionDisplayChanged(const QString &text);
    void commandExecuted(const QString &message);
    void commandError(const QString &error);

public slots:
    void appendToken(const QString &text);
    void addToken(const QString &text);
    void addNumber(int digit);
    void addNumber0();
    void addNumber1();
    void addNumber2();
    void addNumber3();
    void addNumber4();
    void addNumber5();
    void addNumber6();
    void addNumber7();
    void addNumber8();
    void addNumber9();
    void triggerDigit0();
    void triggerDigit1();
    void triggerDigit2();
    void triggerDigit3();
    void triggerDigit4();
    void triggerDigit5();
    void triggerDigit6();
    void triggerDigit7();
    void triggerDigit8();
    void triggerDigit9();
    void appendThru();
    void triggerThru();
    void clearBuffer();
    // A show loaded or started afresh: empty line, no message, no refused
    // command in sight, no CLEAR clicks pending.
    void resetCommandLine();
    void executeCommand();
    void executePlease();
    void triggerPlease();
    void backspace();
    void triggerBackspace();
    void appendPlus();
    void appendMinus();
    void appendAt();
    void triggerAt();
    void triggerAtFull();
    void triggerAtZero();
    void appendFull();
    void appendFixture();
    void appendGroup();
    void appendSelection();
    void appendProgrammer();
    void appendDimmer();
    void triggerDimmer();
    void appendRed();
    void triggerRed();
    void appendGreen();
    void triggerGreen();
    void appendBlue();
    void triggerBlue();
    void appendWhite();
    void triggerWhite();
    void triggerAmber();
    void triggerUv();
    void triggerMagenta();
    void appendPan();
    void triggerPan();
    void appendTilt();
    void triggerTilt();
    void appendStrobe();
    void triggerStrobe();
    void appendZoom();
    void triggerZoom();
    void appendFocus();
    void triggerFocus();
    void appendKeywordZero();
    void appendPoint();
    void triggerClear();
    void setHighlightEnabled(bool enabled);
    void toggleHighlight();
    void selectNextFixture();
    void selectPreviousFixture();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupKeypad();
    void fitKeys();
    void onClearClicked();
    void resolveClearClicks();
    void refreshCommandLine();
    // Shows the refused command in the empty line's place; empty restores
    // the placeholder.
    void showRefusedCommand(const QString &command);
    // An error from resolving or executing: the line goes, the error and
    // the refused command stay in sight.
    void refuseLine(const QString &error);
    void refreshStatusLine();
    // The patched count and the caption change only with the selection or
    // the patch: the status line redrawn for a programmer write reuses them.
    void invalidateSelectionSummary() { m_selectionSummaryValid = false; }
    // Shows the text under the command line; a non-null style replaces the
    // label's colour.
    void showOutcome(const QString &text, const char *styleSheet = nullptr);
    // False, with the refusal shown, when `added` characters, a new word or
    // joined onto the last, would take the command line past the parser's limit.
    bool lineAccepts(qsizetype added, bool joined = false);

    void applyHighlight();
    void clearHighlight();
    bool validateHighlightSelection(QStringList &validUuids);

    Ui_LightKeyboard *m_ui = nullptr;
    Orvalis::Light::LightCommandBuffer m_buffer;
    QPointer<Orvalis::Light::LightPatch> m_patch;
    QPointer<Orvalis::Light::LightProgrammer> m_programmer;
    QPointer<Orvalis::Light::LightSelectionManager> m_selectionManager;
    QPointer<Orvalis::Light::FixtureGroupManager> m_groupManager; // the patch's own
    QTimer *m_clearTimer = nullptr;
    void settlePendingClear();
    int m_clearClickCount = 0;
    bool m_keyFitPending = false;
    bool m_highlightEnabled = false;
    bool m_highlightFallbackWarned = false;
    bool m_applyingHighlight = false;
    // The last highlight pass had a selection and lit no channel.
    bool m_highlightLitNothing = false;
    QLabel *m_selectionInfoLabel = nullptr;
    bool m_selectionSummaryValid = false;
    QString m_highlightColour; // read from the settings on preference changes only
    int m_selectionCount = 0;
    QString m_selectionCaption;
    QString m_refusedCommand;
};
