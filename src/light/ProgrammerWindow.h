#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace Orvalis::Light {

class LightProgrammer;
struct LightCueState;

// The programmer window of the light controller's programmer: its entry
// count, and the buttons that send its content to a cue or store it as a
// palette through the callbacks the owner installs.
class ProgrammerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ProgrammerWindow(QWidget *parent = nullptr);
    ~ProgrammerWindow() override;

    void setRecordCueCallback(std::function<void(const LightCueState &)> callback);
    void setStorePaletteCallback(std::function<void()> callback);

    // "Send To Cue": runs the record callback with the programmer's state
    // (an empty state without a programmer).
    void sendToCue();
    // "Store Palette": runs the store callback.
    void storePalette();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void refresh();

    QPointer<LightProgrammer> m_programmer;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_sendToCueButton = nullptr;
    QPushButton *m_storePaletteButton = nullptr;
    std::function<void(const LightCueState &)> m_recordCueCallback;
    std::function<void()> m_storePaletteCallback;
};

} // namespace Orvalis::Light
