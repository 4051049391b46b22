/*
 * Shows how many entries the programmer holds and passes two button clicks on to callbacks. The
 * constructor takes the programmer from the light controller once and connects its
 * programmerChanged signal to refresh, which rewrites the count. The window stores nothing itself:
 * until the owner installs a callback, the matching button does nothing.
 */
#include "light/ProgrammerWindow.h"

#include "light/LightController.h"
#include "light/LightCueState.h"
#include "light/LightProgrammer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Orvalis::Light {

ProgrammerWindow::ProgrammerWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgrammerWindow"));

    m_countLabel = new QLabel(this);
    m_sendToCueButton = new QPushButton(this);
    m_sendToCueButton->setObjectName(QStringLiteral("sendToCueButton"));
    m_storePaletteButton = new QPushButton(this);
    m_storePaletteButton->setObjectName(QStringLiteral("storePaletteButton"));
    connect(m_sendToCueButton, &QPushButton::clicked, this, &ProgrammerWindow::sendToCue);
    connect(m_storePaletteButton, &QPushButton::clicked, this, &ProgrammerWindow::storePalette);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(m_sendToCueButton);
    buttons->addWidget(m_storePaletteButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_countLabel);
    layout->addLayout(buttons);
    layout->addStretch();

    m_programmer = LightController::instance()->programmer();
    // Without a programmer there is nothing to connect, and the count shows 0.
    if (m_programmer)
        connect(m_programmer, &LightProgrammer::programmerChanged, this, &ProgrammerWindow::refresh);
    // Comes last because it sets texts on the label and buttons created above; it also shows the
    // first count.
    retranslateUi();
}

ProgrammerWindow::~ProgrammerWindow() = default;

void ProgrammerWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ProgrammerWindow::retranslateUi()
{
    m_sendToCueButton->setText(tr("Send To Cue"));
    m_storePaletteButton->setText(tr("Store Palette"));
    // The count label contains translated text too, so it has to be rebuilt with the current
    // number.
    refresh();
}

void ProgrammerWindow::setRecordCueCallback(std::function<void(const LightCueState &)> callback)
{
    m_recordCueCallback = std::move(callback);
}

void ProgrammerWindow::setStorePaletteCallback(std::function<void()> callback)
{
    m_storePaletteCallback = std::move(callback);
}

void ProgrammerWindow::sendToCue()
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!m_recordCueCallback)
        return;
    // Asks the controller at the time of the click instead of using the pointer kept for the
    // count.
    LightProgrammer *programmer = LightController::instance()->programmer();
    m_recordCueCallback(programmer ? programmer->toCueState() : LightCueState());
}

void ProgrammerWindow::storePalette()
{
    if (m_storePaletteCallback)
        m_storePaletteCallback();
}

void ProgrammerWindow::refresh()
{
    // The QPointer is null once the programmer is destroyed, which gives 0 here. With 12 entries
    // the label reads "Programmer entries: 12" when untranslated.
    const int count = m_programmer ? int(m_programmer->entries().size()) : 0;
    m_countLabel->setText(tr("Programmer entries: %1").arg(count));
}

} // namespace Orvalis::Light
