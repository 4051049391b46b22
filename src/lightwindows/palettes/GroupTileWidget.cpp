/*
 * Shows one fixture group as a coloured tile and turns mouse actions on it into signals carrying
 * the group's uuid. setGroup copies what the tile displays and setSelected keeps the highlight;
 * both end in updateAppearance, which derives texts and style sheets from those members. Clicks,
 * the two buttons and the context menu only emit requests, so changing or deleting the group is
 * left to the receivers.
 */
#include "lightwindows/palettes/GroupTileWidget.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/model/FixtureGroup.h"
#include "lightwindows/common/LightWindowText.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// Ties the lookups in this file to one context name, so that callers pass the source text alone.
QString text(const char *source)
{
    return lightWindowText("Orvalis::Light::GroupTileWidget", source);
}

// The tile's own rule matches this name only, so that the labels and
// buttons keep their own sheets.
const QString kTileName = QStringLiteral("groupTile");

} // namespace

GroupTileWidget::GroupTileWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(kTileName);
    // A QWidget subclass does not paint a style sheet's background by itself; without this
    // attribute the tile's colour and border would not appear.
    setAttribute(Qt::WA_StyledBackground, true);
    buildUi();
    setMinimumSize(180, 80);
    setMaximumSize(250, 100);
    qCDebug(lcLight) << "GroupTileWidget created";
}

GroupTileWidget::~GroupTileWidget() = default;

void GroupTileWidget::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    // The texts given here are placeholders until setGroup runs.
    m_nameLabel = new QLabel(text("Group"), this);
    m_nameLabel->setObjectName(QStringLiteral("groupTileName"));
    // The group name is shown literally, even if it contains something that looks like markup.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: white;"));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_nameLabel);

    m_countLabel = new QLabel(text("0 fixtures"), this);
    m_countLabel->setObjectName(QStringLiteral("groupTileCount"));
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: #ddd;"));
    m_countLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_countLabel);

    auto *buttons = new QHBoxLayout;
    m_editButton = new QPushButton(text("Editer"), this);
    m_editButton->setObjectName(QStringLiteral("btnGroupEdit"));
    m_editButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #444; color: white; border: 1px solid #666; border-radius: 3px; "
        "padding: 4px 8px; font-size: 10px; }"));
    m_deleteButton = new QPushButton(text("Supprimer"), this);
    m_deleteButton->setObjectName(QStringLiteral("btnGroupDelete"));
    m_deleteButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #822; color: white; border: 1px solid #a44; border-radius: 3px; "
        "padding: 4px 8px; font-size: 10px; }"));
    buttons->addWidget(m_editButton);
    buttons->addWidget(m_deleteButton);
    layout->addLayout(buttons);

    // The uuid is read at the time of the click, so the connection stays right when setGroup gives
    // the tile another group. The button takes a left press for itself, so groupClicked is not
    // emitted as well.
    connect(m_editButton, &QPushButton::clicked, this, [this] {
        qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnGroupEdit" << m_groupUuid;
        emit groupEditRequested(m_groupUuid);
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnGroupDelete" << m_groupUuid;
        emit groupDeleteRequested(m_groupUuid);
    });
}

// Keeps copies and no link to the group, so it must be called again after the group changes. The
// selected state is left as it is.
void GroupTileWidget::setGroup(const FixtureGroup &group)
{
    m_groupUuid = group.uuid;
    m_userNumber = group.userNumber;
    m_groupName = group.name;
    // An unset colour shows the default background, not a transparent one.
    m_colorName = group.color.isValid() ? group.color.name(QColor::HexArgb) : QString();
    m_fixtureCount = group.fixtureCount();
    updateAppearance();
}

void GroupTileWidget::setSelected(bool selected)
{
    // Skips the restyling below when nothing changes.
    if (selected == m_selected)
        return;
    m_selected = selected;
    qCDebug(lcLight).noquote() << "[GroupTile] setSelected" << m_groupUuid << (selected ? "true" : "false");
    updateAppearance();
}

void GroupTileWidget::updateAppearance()
{
    const QString shownName = m_groupName.isEmpty() ? text("Unnamed group") : m_groupName;
    // Number 7 and name "Front" give "7 - Front"; with a number of 0 or less only the name is
    // shown.
    m_nameLabel->setText(m_userNumber > 0 ? QStringLiteral("%1 - %2").arg(m_userNumber).arg(shownName) : shownName);
    m_countLabel->setText(text("%1 fixtures").arg(m_fixtureCount));

    const QString titleColor = m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#e8e8e8");
    const QString countColor = m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#c9d0d8");
    m_nameLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: %1;").arg(titleColor));
    m_countLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(countColor));

    // Selection wins over the group's own colour, which in turn wins over the default. The colour
    // returns on deselection because m_colorName is not touched.
    const QString background = m_selected                ? QStringLiteral("#2f6fed")
                               : m_colorName.isEmpty() ? QStringLiteral("#1f2329")
                                                       : m_colorName;
    const QString border = m_selected ? QStringLiteral("3px solid #ffffff") : QStringLiteral("1px solid #3a424c");
    // While selected, the hover colour equals the background, so pointing at the tile does not
    // hide the selection.
    const QString hover = m_selected ? QStringLiteral("#2f6fed") : QStringLiteral("#29313a");
    // The name fills both selectors, and the four values are put in by a single arg call, so none
    // is searched for place markers itself.
    setStyleSheet(QStringLiteral("#%1 { background-color: %2; border: %3; border-radius: 6px; }"
                                 " #%1:hover { background-color: %4; }")
                      .arg(kTileName, background, border, hover));
    // A sheet replaced before the tile is first shown is not taken up
    // without a fresh polish.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void GroupTileWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << "groupClicked" << m_groupUuid;
        emit groupClicked(m_groupUuid);
        qCDebug(lcLight).noquote() << "[GroupTile] clicked" << m_groupUuid;
        qCDebug(lcLight).noquote() << "GroupTileWidget: group clicked" << m_groupName;
    }
    // The base class ignores the press, so it also travels on to the parent widget.
    QWidget::mousePressEvent(event);
}

// A left double click therefore emits groupClicked for the first press, then groupEditRequested,
// then groupClicked again through the base class.
void GroupTileWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit groupEditRequested(m_groupUuid);
    // Handled as a further press: a left double click clicks once more.
    QWidget::mouseDoubleClickEvent(event);
}

void GroupTileWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted so that the event does not go on to the parent widget.
    event->accept();
    using Signal = void (GroupTileWidget::*)(const QString &);
    // One menu row: source text, signal name for the log, and signal to emit. The row of null
    // pointers stands for a separator.
    struct Entry
    {
        const char *text;
        const char *signalName;
        Signal signal;
    };
    static const Entry entries[] = {
        {"Edit", "groupEditRequested", &GroupTileWidget::groupEditRequested},
        {"Rename", "groupRenameRequested", &GroupTileWidget::groupRenameRequested},
        {"Delete", "groupDeleteRequested", &GroupTileWidget::groupDeleteRequested},
        {nullptr, nullptr, nullptr},
        {"Add current selection", "groupAddSelectionRequested", &GroupTileWidget::groupAddSelectionRequested},
        {"Remove current selection", "groupRemoveSelectionRequested",
         &GroupTileWidget::groupRemoveSelectionRequested},
    };

    // The menu runs its own loop, in which a rebuild may delete this tile
    // (and the menu with it).
    QPointer<GroupTileWidget> self(this);
    QPointer<QMenu> menu = new QMenu(this);
    QList<QAction *> actions;
    // Each row adds exactly one action, separators included, so positions in actions match those
    // in entries: the separator is 3 and "Add current selection" is 4. Texts are looked up here
    // each time, so the static table does not fix the language.
    for (const Entry &entry : entries) {
        if (entry.text)
            actions.append(menu->addAction(text(entry.text)));
        else
            actions.append(menu->addSeparator());
    }
    QAction *chosen = WindowDialogs::execMenu(menu, event->globalPos());
    if (!self || !menu)
        return;
    // Looked up before the menu is deleted, because the menu owns the actions. No choice gives -1,
    // which ends the method below.
    const qsizetype index = chosen ? actions.indexOf(chosen) : -1;
    delete menu.data();
    if (index < 0 || !entries[index].signal)
        return;
    const Entry &entry = entries[index];
    qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << entry.signalName << m_groupUuid;
    // Comes last, once the menu is gone, and nothing of the tile is used afterwards, since a
    // receiver may delete it.
    emit(this->*entry.signal)(m_groupUuid);
}

} // namespace Orvalis::Light
