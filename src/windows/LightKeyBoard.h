#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;

namespace Orvalis::Light {
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
} // namespace Orvalis::Light

// The light command-line keypad. Keys append tokens to the command line;
// PLEASE parses, resolves and executes it on the light model and shows the
// outcome in place of the empty line.
class LightKeyBoard : public QWidget
{
    Q_OBJECT
public:
    explicit LightKeyBoard(QWidget *parent = nullptr);
    ~LightKeyBoard() override;

    // Not owned.
    void setPatch(Orvalis::Light::LightPatch *patch);
    void setProgrammer(Orvalis::Light::LightProgrammer *programmer);
    void setSelectionManager(Orvalis::Light::LightSelectionManager *manager);

    QString commandDisplay() const;
    QString fixtureSelectionDisplay() const;

signals:
    void commandDisplayChanged(const QString &text);
    void fixtureSelectionDisplayChanged(const QString &text);

public slots:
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
    void triggerThru();
    void triggerAt();
    void triggerAtFull();
    void triggerAtZero();
    void triggerPlease();
    void triggerBackspace();
    void triggerClear();
    void triggerRed();
    void triggerGreen();
    void triggerBlue();
    void triggerWhite();
    void triggerUv();
    void triggerAmber();
    void triggerPan();
    void triggerTilt();
    void triggerDimmer();
    void triggerStrobe();
    void triggerZoom();
    void triggerFocus();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *addKey(const char *objectName, int row, int column, void (LightKeyBoard::*slot)());
    void retranslateUi();
    void appendToken(const QString &token);
    // Clears the line and shows the text until the next key.
    void setMessage(const QString &message);
    void showCommand();
    void refreshSelectionDisplay();

    QGridLayout *m_grid = nullptr;
    QLabel *m_commandLabel = nullptr;
    QList<QPushButton *> m_keys;
    QPointer<Orvalis::Light::LightPatch> m_patch;
    QPointer<Orvalis::Light::LightProgrammer> m_programmer;
    QPointer<Orvalis::Light::LightSelectionManager> m_selectionManager;
    QStringList m_tokens;
    // Shown in place of the empty line until the next key.
    QString m_message;
    QString m_shownCommand;
    QString m_selectionText;
};
