/*
 * Builds one insert row with hand-placed children and turns its button clicks into signals. The
 * constructor builds the form before connecting, because the connections need the buttons. The row
 * does not move or remove itself: its three signals carry no argument, so a receiver has to tell
 * rows apart by the sender.
 */
#include "tracks/AudioInsertWidget.h"

#include "core/Factory.h"
#include "core/controls/MainBouton.h"
#include "core/controls/ScrollArea.h"

#include <QHBoxLayout>
#include <QSpacerItem>

AudioInsertWidget::AudioInsertWidget(QWidget *parent)
    : OrvContainer(parent)
{
    setupForm();
    connect(m_deleteButton, SIGNAL(clicked()), this, SIGNAL(needDelete()));
    connect(m_upButton, SIGNAL(clicked()), this, SIGNAL(needUp()));
    connect(m_downButton, SIGNAL(clicked()), this, SIGNAL(needDown()));
    // Comes after setupForm, so the children and their object names already exist when
    // connectChild runs.
    if (m_factory)
        m_factory->connectChild();
}

AudioInsertWidget::~AudioInsertWidget() = default;

void AudioInsertWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AudioInsertWidget"));
    resize(887, 352);
    // The form has no layout: a row squeezed below its size would hide its
    // buttons, so the inserts window scrolls instead.
    setMinimumSize(887, 352);

    m_insertScrollArea = new ScrollArea(this);
    m_insertScrollArea->setObjectName(QStringLiteral("insertScrollArea"));
    m_insertScrollArea->setGeometry(10, 80, 871, 261);
    m_insertScrollArea->setWidgetResizable(true);
    m_insertControl = new OrvWidget();
    m_insertControl->setObjectName(QStringLiteral("insertControl"));
    m_insertControl->setGeometry(0, 0, 869, 259);
    m_insertScrollArea->setContent(m_insertControl);

    m_layoutWidget = new QWidget(this);
    m_layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    m_layoutWidget->setGeometry(10, 20, 871, 51);
    m_horizontalLayout = new QHBoxLayout(m_layoutWidget);
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer is added first, so it takes the spare width and pushes the buttons to
    // the far end of the row.
    m_horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_onButton = new MainBouton(m_layoutWidget);
    m_onButton->setObjectName(QStringLiteral("OnButton"));
    m_onButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_onButton->setCheckable(true);
    m_horizontalLayout->addWidget(m_onButton);

    // Appends to the layout, so the order of the calls is the order on screen: after "On" come
    // "Up", "Down" and "Delete".
    auto makeButton = [this](const char *name) {
        auto *button = new MainBouton(m_layoutWidget);
        button->setObjectName(QLatin1String(name));
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        m_horizontalLayout->addWidget(button);
        return button;
    };
    m_upButton = makeButton("upButton");
    m_downButton = makeButton("downButton");
    m_deleteButton = makeButton("deleteButton");

    // Must stay last, since retranslateUi uses the widgets made above without a null check.
    retranslateUi();
}

// Sets only texts and accessible names, so it can be repeated after a language change without
// altering the checked state or the layout.
void AudioInsertWidget::retranslateUi()
{
    setWindowTitle(tr("Form"));
    setAccessibleName(tr("Insert"));
    m_insertScrollArea->setAccessibleName(tr("insertControlScroll"));
    m_insertControl->setAccessibleName(tr("insertControl"));
    m_onButton->setText(tr("On"));
    m_onButton->setAccessibleName(tr("On"));
    m_upButton->setText(tr("Up"));
    m_upButton->setAccessibleName(tr("Up"));
    m_downButton->setText(tr("Down"));
    m_downButton->setAccessibleName(tr("Down"));
    m_deleteButton->setText(tr("Delete"));
    m_deleteButton->setAccessibleName(tr("Delete"));
}

// Returns the first match in list order, so " Gain " finds an entry called "gain". Only the
// argument is trimmed, not the stored names. An entry whose object has been destroyed still
// matches by name but gives null, because its QPointer has been cleared.
QObject *AudioInsertWidget::entry(const QString &name) const
{
    const QString key = name.trimmed();
    for (const auto &named : m_entries) {
        if (named.first.compare(key, Qt::CaseInsensitive) == 0)
            return named.second.data();
    }
    return nullptr;
}
