/*
 * Wraps one Mixer in a scroll area that fills the widget without margins, and hands both out
 * through accessors. Scroll positions travel both ways: the area's own signal is re-emitted as
 * this widget's signal, while setScrool pushes a position from outside into the area. The
 * constructor builds the children in order, since the text update and the signal relay both use
 * them.
 */
#include "tracks/MixerWidget.h"

#include "base/Logging.h"
#include "core/controls/ScrollArea.h"
#include "tracks/Mixer.h"

#include <QHBoxLayout>

MixerWidget::MixerWidget(QWidget *parent) : OrvWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MixerWidget"));
    resize(680, 424);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // setSizePolicy replaces the whole policy, so the height-for-width flag is carried over from
    // the current one first.
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);

    m_horizontalLayout = new QHBoxLayout(this);
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(0);
    m_horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_scrollArea = new ScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    m_scrollArea->setLineWidth(0);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scrollArea->setWidgetResizable(true);

    m_mixer = new Mixer(nullptr);
    m_mixer->setObjectName(QStringLiteral("mixer"));
    m_mixer->setGeometry(0, 0, 678, 422);
    m_mixer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_mixer->setMinimumSize(0, 2);
    m_scrollArea->setContent(m_mixer);
    m_horizontalLayout->addWidget(m_scrollArea);

    // Dereferences the scroll area and the mixer, so it has to come after both are created.
    retranslateUi();
    m_scrollArea->setWidgetResizable(true);
    // The signatures are matched as text at run time, so changing either signal's arguments still
    // compiles but breaks the relay.
    connect(m_scrollArea, SIGNAL(scroolChanged(int,int,int,int,bool)), this,
            SIGNAL(scroolChanged(int,int,int,int,bool)));
}

MixerWidget::~MixerWidget() = default;

QPointer<Mixer> MixerWidget::mixer() const
{
    return m_mixer;
}

QPointer<ScrollArea> MixerWidget::scrollArea() const
{
    return m_scrollArea;
}

void MixerWidget::setScrool(int step, int min, int max, int val, bool horizontal)
{
    qCDebug(lcPerf) << "void MixerWidget::setScrool(int, int, int, int, bool)" << val;
    m_scrollArea->setScrool(step, min, max, val, horizontal);
}

void MixerWidget::retranslateUi()
{
    setWindowTitle(tr("MixerWindow"));
    setAccessibleName(tr("MixerWindow"));
    m_scrollArea->setAccessibleName(tr("MixerScrool"));
    m_mixer->setAccessibleName(tr("Mixer"));
}
