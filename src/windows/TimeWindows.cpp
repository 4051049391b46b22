/*
 * Shows a dialog that takes one time and the choice of clip times it applies to. The maker
 * registered with DefaultTable builds a fresh window per call, and the getters read the form
 * directly, so the window must outlive exec until they are read.
 */
#include "windows/TimeWindows.h"

#include "cues/DefaultTable.h"
#include "windows/Ui_TimeWindows.h"

#include <QEvent>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

TimeWindows::TimeWindows(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_TimeWindows>())
{
    m_ui->setupUi(this);
    // Stepping and typing start at the seconds instead of the first section.
    m_ui->timeEdit->setCurrentSection(QDateTimeEdit::SecondSection);
    m_ui->timeEdit->setFocus();
}

// Defined here because the unique_ptr needs the complete Ui_TimeWindows to delete it.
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
    return m_ui->inButton->isChecked();
}

bool TimeWindows::isOutChecked() const
{
    return m_ui->outButton->isChecked();
}

bool TimeWindows::isDelayInChecked() const
{
    return m_ui->dinButton->isChecked();
}

bool TimeWindows::isDelayOutChecked() const
{
    return m_ui->doutButton->isChecked();
}

double TimeWindows::timeMs() const
{
    const QTime t = m_ui->timeEdit->time();
    // 00:01:02.500 gives 60000 + 2000 + 500 = 62500; the largest QTime, 86399999, still fits an
    // int.
    return double(t.hour() * 3600000 + t.minute() * 60000 + t.second() * 1000 + t.msec());
}

QTimeEdit *TimeWindows::timeEdit() const
{
    return m_ui->timeEdit;
}

void TimeWindows::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}
