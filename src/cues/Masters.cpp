/*
 * Stacks the scene table above a scroll area holding the master track, and keeps the table's first
 * column and the track at matching widths. Selected signals of the two are passed on as the
 * container's own, while scene and scroll calls are handed down to the table. A new width comes
 * from a dragged header section or from a resize of the container; both paths end in the track's
 * setLargeur. Saving and loading nest each child's JSON under its own key.
 */
#include "cues/Masters.h"

#include "core/controls/ScrollArea.h"
#include "cues/TableMaster.h"
#include "tracks/MasterTrack.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

Masters::Masters(QWidget *parent) : OrvContainer(parent)
{
    // Must run first: it creates the children that the connections below use. It also sets a
    // minimum width of 180, which the next line replaces with the strip's.
    setupForm();
    setMinimumWidth(MasterTrack::minimumStripWidth());
    auto expanding = [](QWidget *widget) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        policy.setVerticalPolicy(QSizePolicy::Expanding);
        widget->setSizePolicy(policy);
    };
    expanding(this);
    expanding(m_masterTrack);

    connect(m_masterTrack, SIGNAL(goWithoutFade()), this, SIGNAL(goWithoutFade()));
    connect(m_masterTrack, SIGNAL(fadeInChanged(qreal)), this, SIGNAL(fadeInChanged(qreal)));
    connect(m_masterTrack, SIGNAL(fadeOutChanged(qreal)), this, SIGNAL(fadeOutChanged(qreal)));
    connect(m_masterTrack, SIGNAL(isvisibleIOchanged(bool)), this, SIGNAL(isvisibleIOchanged(bool)));
    connect(m_masterTable, SIGNAL(scroolChanged(int,int,int,int,bool)), this,
            SIGNAL(scroolChanged(int,int,int,int,bool)));
    connect(m_masterTrack, SIGNAL(audioMasterChanged(qreal)), this, SIGNAL(audioMasterChanged(qreal)));
    connect(m_masterTrack, SIGNAL(lightMasterChanged(qreal)), this, SIGNAL(lightMasterChanged(qreal)));
    // The track area drives the table directly, while the table's own scrolling goes outward
    // through the signal above.
    connect(m_trackScrollArea, SIGNAL(scroolChanged(int,int,int,int,bool)), m_masterTable,
            SLOT(setScrool(int,int,int,int,bool)));
    connect(m_masterTable->horizontalHeader(), SIGNAL(sectionResized(int,int,int)), this,
            SLOT(changeTrackWidth(int,int,int)));
    connect(m_masterTable->verticalHeader(), SIGNAL(sectionPressed(int)), this, SIGNAL(verticalSectionPresed(int)));
}

Masters::~Masters() = default;

void Masters::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MasterWidget"));
    resize(87, 494);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(180, 0);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_masterTable = new TableMaster(this);
    m_masterTable->setObjectName(QStringLiteral("masterTable"));
    // The table's height comes from setTableSize; the fixed policy leaves the remaining height to
    // the scroll area.
    m_masterTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_masterTable->setMinimumSize(2, 0);
    m_masterTable->setLineWidth(0);
    m_masterTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_masterTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    m_masterTable->horizontalHeader()->setMinimumSectionSize(10);
    m_masterTable->horizontalHeader()->setStretchLastSection(true);
    m_masterTable->verticalHeader()->setMinimumSectionSize(2);
    m_verticalLayout->addWidget(m_masterTable);

    m_trackScrollArea = new ScrollArea(this);
    m_trackScrollArea->setObjectName(QStringLiteral("trackScrollArea"));
    m_trackScrollArea->setWidgetResizable(true);
    m_masterTrack = new MasterTrack(nullptr);
    m_masterTrack->setObjectName(QStringLiteral("masterTrack"));
    m_masterTrack->setGeometry(0, 0, 85, 300);
    m_trackScrollArea->setContent(m_masterTrack);
    m_verticalLayout->addWidget(m_trackScrollArea);

    retranslateUi();
}

// The returned QPointer turns null once the track is destroyed, so callers that keep it should
// test it before use.
QPointer<MasterTrack> Masters::masterTrack() const
{
    return m_masterTrack;
}

QPointer<TableMaster> Masters::masterTable() const
{
    return m_masterTable;
}

int Masters::addScene(int row, int moveindex)
{
    return m_masterTable->addScene(row, moveindex);
}

QJsonObject Masters::deleteScene(int row)
{
    return m_masterTable->deleteScene(row);
}

void Masters::setScrool(int step, int min, int max, int val, bool horizontal)
{
    // The qualified name selects the base class version whatever TableMaster declares.
    m_masterTable->DefaultTable::setScrool(step, min, max, val, horizontal);
}

void Masters::changeTrackWidth(int logicalIndex, int, int newSize)
{
    QHeaderView *header = m_masterTable->horizontalHeader();
    // resizeSection emits sectionResized itself; left connected, this slot would re-enter and take
    // off two more pixels each time, down to the minimum.
    disconnect(header, SIGNAL(sectionResized(int,int,int)), this, SLOT(changeTrackWidth(int,int,int)));
    // A section dragged to 200 becomes 198, unless the strip's minimum is larger.
    const int w = std::max(newSize - 2, MasterTrack::minimumStripWidth());
    header->setMinimumSectionSize(MasterTrack::minimumStripWidth());
    header->resizeSection(logicalIndex, w);
    // Only logical column 0 is tied to the track's width.
    if (logicalIndex == 0)
        m_masterTrack->setLargeur(w);
    connect(header, SIGNAL(sectionResized(int,int,int)), this, SLOT(changeTrackWidth(int,int,int)));
}

void Masters::setTableSize(QSize size)
{
    m_masterTable->setFixedHeight(size.height());
}

void Masters::resizeEvent(QResizeEvent *event)
{
    // Painting is held until column and track both have their new width, so no half-resized state
    // shows.
    setUpdatesEnabled(false);
    // A container 300 wide gives 296, or the strip's minimum if that is larger; a negative width
    // counts as 0.
    const int w = std::max(std::max(event->size().width(), 0) - 4, MasterTrack::minimumStripWidth());
    QHeaderView *header = m_masterTable->horizontalHeader();
    // The column takes the container's width, not the user-drag rule.
    disconnect(header, SIGNAL(sectionResized(int,int,int)), this, SLOT(changeTrackWidth(int,int,int)));
    header->setMinimumSectionSize(MasterTrack::minimumStripWidth());
    header->resizeSection(0, w);
    connect(header, SIGNAL(sectionResized(int,int,int)), this, SLOT(changeTrackWidth(int,int,int)));
    // With the slot disconnected above, the track doesn't follow the column by itself and is given
    // the width here.
    m_masterTrack->setLargeur(w);
    OrvContainer::resizeEvent(event);
    setUpdatesEnabled(true);
}

QString Masters::save(QJsonObject &object)
{
    QJsonObject track;
    m_masterTrack->save(track);
    object.insert(QStringLiteral("track"), track);
    QJsonObject table;
    m_masterTable->save(table);
    object.insert(QStringLiteral("table"), table);
    return QString();
}

// The two entries are independent: one that is missing or not an object adds its message and
// leaves that child untouched, while the other still loads.
QString Masters::load(const QJsonObject &object)
{
    QString errors;
    const QJsonValue track = object.value(QStringLiteral("track"));
    if (track.isObject())
        m_masterTrack->load(track.toObject());
    else
        errors += tr("no master track");
    const QJsonValue table = object.value(QStringLiteral("table"));
    if (table.isObject())
        m_masterTable->load(table.toObject());
    else
        errors += tr("no master table");
    return errors;
}

// Needs the table to exist, hence its place at the end of setupForm.
void Masters::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("MasterWidget", "Form"));
    setAccessibleName(QCoreApplication::translate("MasterWidget", "Masters"));
    m_masterTable->setAccessibleName(QCoreApplication::translate("MasterWidget", "SceneTable"));
}
