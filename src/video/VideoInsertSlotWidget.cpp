/*
 * Shows one insert as a row of buttons and turns clicks into signals carrying the row's index.
 * setInsert binds the row to an insert and a position, after which the name and bypass button
 * follow the insert's own signals. Control runs outward through the request signals and state
 * comes back through the insert, so the row never changes the insert itself. The index is a
 * snapshot and stays as given until setInsert is called again.
 */
#include "video/VideoInsertSlotWidget.h"

#include "video/VideoInsert.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

VideoInsertSlotWidget::VideoInsertSlotWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);

    m_nameButton = new QPushButton(tr("Insert video"), this);
    m_nameButton->setFlat(true);
    m_nameButton->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    // Stretch 1 gives the name the spare width; the other buttons keep their fixed widths.
    layout->addWidget(m_nameButton, 1);

    m_bypassButton = new QPushButton(tr("B"), this);
    m_bypassButton->setFixedWidth(30);
    m_bypassButton->setCheckable(true);
    m_bypassButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #555; } QPushButton:checked { background: #c44; }"));
    layout->addWidget(m_bypassButton);

    m_editButton = new QPushButton(tr("E"), this);
    m_editButton->setFixedWidth(30);
    layout->addWidget(m_editButton);

    m_upButton = new QPushButton(QStringLiteral("^"), this);
    m_upButton->setFixedWidth(25);
    layout->addWidget(m_upButton);

    m_downButton = new QPushButton(QStringLiteral("v"), this);
    m_downButton->setFixedWidth(25);
    layout->addWidget(m_downButton);

    m_removeButton = new QPushButton(QStringLiteral("x"), this);
    m_removeButton->setFixedWidth(25);
    m_removeButton->setStyleSheet(QStringLiteral("QPushButton { color: #c44; }"));
    layout->addWidget(m_removeButton);

    connect(m_nameButton, &QPushButton::clicked, this, &VideoInsertSlotWidget::onNameButtonClicked);
    // Uses toggled because it carries the new state. It also fires when code calls setChecked,
    // which is why the state updates below block the button's signals.
    connect(m_bypassButton, &QPushButton::toggled, this, &VideoInsertSlotWidget::onBypassButtonToggled);
    connect(m_editButton, &QPushButton::clicked, this, &VideoInsertSlotWidget::onEditButtonClicked);
    connect(m_upButton, &QPushButton::clicked, this, &VideoInsertSlotWidget::onUpButtonClicked);
    connect(m_downButton, &QPushButton::clicked, this, &VideoInsertSlotWidget::onDownButtonClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &VideoInsertSlotWidget::onRemoveButtonClicked);
}

void VideoInsertSlotWidget::setInsert(VideoInsert *insert, int index)
{
    // Drops the links to the previous insert; otherwise its later renames or state changes would
    // still alter this row. The guarded pointer is null if that insert is already gone.
    if (m_insert)
        disconnect(m_insert, nullptr, this, nullptr);
    m_insert = insert;
    m_index = index;
    // A null insert is allowed: the row then shows the placeholder text with bypass unchecked.
    if (insert) {
        connect(insert, &VideoInsert::nameChanged, this, &VideoInsertSlotWidget::onInsertNameChanged);
        connect(insert, &VideoInsert::enabledChanged, this, &VideoInsertSlotWidget::onInsertEnabledChanged);
    }
    m_nameButton->setText(insert ? insert->name() : tr("Insert video"));
    // Showing the state is no request: the window is not told.
    const QSignalBlocker blocker(m_bypassButton);
    // Bypass is the inverse of enabled: an enabled insert gives an unchecked button, a disabled
    // one a checked button.
    m_bypassButton->setChecked(insert && !insert->isEnabled());
}

// The name acts as a second edit button and sends the same request.
void VideoInsertSlotWidget::onNameButtonClicked()
{
    emit editRequested(m_index);
}

// Passes on the bypass state, not the enabled state; the receiver has to invert it.
void VideoInsertSlotWidget::onBypassButtonToggled(bool checked)
{
    emit bypassToggled(m_index, checked);
}

void VideoInsertSlotWidget::onEditButtonClicked()
{
    emit editRequested(m_index);
}

void VideoInsertSlotWidget::onUpButtonClicked()
{
    emit moveUpRequested(m_index);
}

void VideoInsertSlotWidget::onDownButtonClicked()
{
    emit moveDownRequested(m_index);
}

void VideoInsertSlotWidget::onRemoveButtonClicked()
{
    emit removeRequested(m_index);
}

void VideoInsertSlotWidget::onInsertNameChanged(const QString &name)
{
    m_nameButton->setText(name);
}

// Keeps the button right when the insert is switched from elsewhere than this row.
void VideoInsertSlotWidget::onInsertEnabledChanged(bool enabled)
{
    // A row waiting for deletion may hold an outdated index: echoing the
    // new state back as a request could bypass another insert.
    const QSignalBlocker blocker(m_bypassButton);
    m_bypassButton->setChecked(!enabled);
}
