/*
 * Builds one rack row and links its buttons to an insert. The bypass button changes the insert
 * itself and then reports it, while edit, move and remove just emit a request for the owner to
 * carry out. Changes made elsewhere flow back through the insert's signals. The index is fixed at
 * construction, so rows kept after a reorder would report their old positions.
 */
#include "audio/windows/InsertSlotWidget.h"

#include "audio/AudioInsert.h"

#include <QHBoxLayout>
#include <QPushButton>

InsertSlotWidget::InsertSlotWidget(AudioInsert *insert, int index, QWidget *parent)
    : QWidget(parent)
    , m_insert(insert)
    , m_index(index)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);

    m_nameButton = new QPushButton(m_insert ? m_insert->name() : QStringLiteral("Empty"), this);
    m_nameButton->setFlat(true);
    m_nameButton->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    layout->addWidget(m_nameButton, 1);

    m_bypassButton = new QPushButton(tr("B"), this);
    m_bypassButton->setFixedWidth(30);
    m_bypassButton->setCheckable(true);
    // Set before the connection below, so the initial state emits no bypassToggled.
    m_bypassButton->setChecked(m_insert && m_insert->isBypassed());
    m_bypassButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #555; } QPushButton:checked { background: #c44; }"));
    layout->addWidget(m_bypassButton);

    m_editButton = new QPushButton(tr("E"), this);
    m_editButton->setFixedWidth(30);
    layout->addWidget(m_editButton);

    m_upButton = new QPushButton(tr("▲"), this);
    m_upButton->setFixedWidth(25);
    layout->addWidget(m_upButton);

    m_downButton = new QPushButton(tr("▼"), this);
    m_downButton->setFixedWidth(25);
    layout->addWidget(m_downButton);

    m_removeButton = new QPushButton(tr("✖"), this);
    m_removeButton->setFixedWidth(25);
    m_removeButton->setStyleSheet(QStringLiteral("QPushButton { color: #c44; }"));
    layout->addWidget(m_removeButton);

    // Also runs when bypassChanged sets the button, so a bypass made elsewhere is reported too.
    // The exchange ends there because setChecked with an unchanged state emits no toggled. Once
    // the insert is destroyed m_insert is null, and the signal is still emitted.
    connect(m_bypassButton, &QPushButton::toggled, this, [this](bool on) {
        if (m_insert)
            m_insert->setBypassed(on);
        emit bypassToggled(m_index, on);
    });
    connect(m_editButton, &QPushButton::clicked, this, [this]() { emit editRequested(m_index); });
    connect(m_upButton, &QPushButton::clicked, this, [this]() { emit moveUpRequested(m_index); });
    connect(m_downButton, &QPushButton::clicked, this, [this]() { emit moveDownRequested(m_index); });
    connect(m_removeButton, &QPushButton::clicked, this, [this]() { emit removeRequested(m_index); });

    if (m_insert) {
        connect(m_insert, &AudioInsert::bypassChanged, m_bypassButton, &QPushButton::setChecked);
        connect(m_insert, &AudioInsert::nameChanged, m_nameButton, &QPushButton::setText);
    }
}
