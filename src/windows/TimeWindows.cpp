#include "windows/TimeWindows.h"

#include "cues/DefaultTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

TimeWindows::TimeWindows(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TimeWindows"));

    m_timeLabel = new QLabel(this);
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setDisplayFormat(QStringLiteral("mm:ss.zzz"));
    m_time->setCurrentSection(QDateTimeEdit::SecondSection);
    m_time->setTime(QTime(0, 0));
    m_timeLabel->setBuddy(m_time);

    m_in = new QCheckBox(this);
    m_in->setObjectName(QStringLiteral("in"));
    m_out = new QCheckBox(this);
    m_out->setObjectName(QStringLiteral("out"));
    m_delayIn = new QCheckBox(this);
    m_delayIn->setObjectName(QStringLiteral("delayIn"));
    m_delayOut = new QCheckBox(this);
    m_delayOut->setObjectName(QStringLiteral("delayOut"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_timeLabel);
    timeRow->addWidget(m_time, 1);

    auto *checks = new QHBoxLayout;
    checks->addWidget(m_in);
    checks->addWidget(m_out);
    checks->addWidget(m_delayIn);
    checks->addWidget(m_delayOut);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(timeRow);
    layout->addLayout(checks);
    layout->addWidget(m_buttons);

    retranslateUi();
    m_time->setFocus();
}

TimeWindows::~TimeWindows() = default;

void TimeWindows::installTimeInputMaker()
{
    DefaultTable::setTimeInputMaker([]() -> std::unique_ptr<ClipTimeInput> {
        auto window = std::make_unique<TimeWindows>();
        window->setModal(true);
        return window;
    });
}

int TimeWindows::exec()
{
    return QDialog::exec() == QDialog::Accepted ? 1 : 0;
}

bool TimeWindows::isInChecked() const
{
    return m_in->isChecked();
}

bool TimeWindows::isOutChecked() const
{
    return m_out->isChecked();
}

bool TimeWindows::isDelayInChecked() const
{
    return m_delayIn->isChecked();
}

bool TimeWindows::isDelayOutChecked() const
{
    return m_delayOut->isChecked();
}

double TimeWindows::timeMs() const
{
    const QTime t = m_time->time();
    return double(t.hour()) * 3600000.0 + double(t.minute()) * 60000.0 + double(t.second()) * 1000.0
           + double(t.msec());
}

void TimeWindows::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TimeWindows::retranslateUi()
{
    setWindowTitle(tr("Clip Time"));
    m_timeLabel->setText(tr("Time:"));
    m_time->setToolTip(tr("Minutes, seconds and milliseconds"));
    m_in->setText(tr("In"));
    m_in->setToolTip(tr("Fade in time"));
    m_out->setText(tr("Out"));
    m_out->setToolTip(tr("Fade out time"));
    m_delayIn->setText(tr("DIn"));
    m_delayIn->setToolTip(tr("Delay before the fade in"));
    m_delayOut->setText(tr("Dout"));
    m_delayOut->setToolTip(tr("Delay before the fade out"));
}
