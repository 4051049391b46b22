#include "windows/Shortcuts.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString actionKey(const QAction *action)
{
    return action->objectName().isEmpty() ? action->text() : action->objectName();
}

bool isListed(const QAction *action)
{
    if (action->text().isEmpty() || actionKey(action).isEmpty())
        return false;
    return !action->shortcut().isEmpty() || action->property("showInShortcuts").toBool();
}

} // namespace

Shortcuts::Shortcuts(QWidget *parent)
    : OrvWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Shortcuts"));
    resize(400, 400);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("filterEdit"));
    m_filterEdit->setClearButtonEnabled(true);
    m_verticalLayout->addWidget(m_filterEdit);

    m_shortcutTree = new QTreeWidget(this);
    m_shortcutTree->setObjectName(QStringLiteral("shortcutTree"));
    m_shortcutTree->setAlternatingRowColors(true);
    m_shortcutTree->setRootIsDecorated(true);
    m_shortcutTree->setItemsExpandable(true);
    m_shortcutTree->setColumnCount(2);
    m_shortcutTree->header()->setVisible(true);
    m_shortcutTree->header()->setStretchLastSection(false);
    m_shortcutTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_shortcutTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_shortcutTree->header()->setSortIndicator(0, Qt::AscendingOrder);
    m_shortcutTree->setSortingEnabled(true);
    m_verticalLayout->addWidget(m_shortcutTree);

    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    const auto makeButton = [this](const char *name) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        // Import, export, disable and reset are not available yet.
        button->setEnabled(false);
        m_buttonLayout->addWidget(button);
        return button;
    };
    m_importButton = makeButton("importButton");
    m_exportButton = makeButton("exportButton");
    m_disableButton = makeButton("disableButton");
    m_resetButton = makeButton("resetButton");
    m_buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(m_buttonLayout);

    connect(m_filterEdit, &QLineEdit::textChanged, this, &Shortcuts::filterChanged);

    Shortcuts::retranslateUi();
}

Shortcuts::~Shortcuts() = default;

void Shortcuts::setActionSource(QWidget *window)
{
    m_source = window;
}

QWidget *Shortcuts::actionSource() const
{
    return m_source ? m_source.data() : window();
}

void Shortcuts::rebuildTree()
{
    m_shortcutTree->setSortingEnabled(false);
    m_shortcutTree->clear();
    m_defaultShortcuts.clear();
    m_actionCount = 0;

    // Category name -> its actions in the order they were found.
    QMap<QString, QList<QAction *>> categories;
    QSet<QString> seen;
    if (QWidget *source = actionSource()) {
        const auto actions = source->findChildren<QAction *>();
        for (QAction *action : actions) {
            if (!isListed(action))
                continue;
            const QString key = actionKey(action);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            QString category = action->property("shortcutCategory").toString().trimmed();
            if (category.isEmpty())
                category = tr("General");
            categories[category].append(action);
        }
    }

    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        auto *categoryItem = new QTreeWidgetItem(m_shortcutTree);
        categoryItem->setText(0, it.key());
        categoryItem->setFlags(categoryItem->flags() & ~Qt::ItemIsSelectable);
        categoryItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        for (QAction *action : it.value()) {
            const QString key = actionKey(action);
            m_defaultShortcuts.insert(key, action->shortcuts());
            const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
            auto *item = new QTreeWidgetItem(categoryItem);
            item->setText(0, action->text());
            item->setData(0, Qt::UserRole, key);
            item->setToolTip(0, action->toolTip());
            item->setText(1, shortcut);
            item->setToolTip(1, shortcut);
            ++m_actionCount;
        }
        categoryItem->setExpanded(true);
    }
    m_shortcutTree->setSortingEnabled(true);
    filterChanged(m_filterEdit->text());
}

void Shortcuts::filterChanged(const QString &text)
{
    for (int i = 0; i < m_shortcutTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = m_shortcutTree->topLevelItem(i);
        bool anyShown = false;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem *item = category->child(j);
            const bool shown = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive)
                               || item->text(1).contains(text, Qt::CaseInsensitive);
            item->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        category->setHidden(!anyShown);
    }
}

void Shortcuts::retranslateUi()
{
    setWindowTitle(tr("Shortcuts"));
    m_filterEdit->setPlaceholderText(tr("Search shortcuts..."));
    m_shortcutTree->setHeaderLabels({tr("Action"), tr("Shortcut")});
    m_importButton->setText(tr("Import"));
    m_exportButton->setText(tr("Export"));
    m_disableButton->setText(tr("Disable Selected"));
    m_resetButton->setText(tr("Reset All to Defaults"));
    // Category names are translated: list again once a tree was built.
    if (m_shortcutTree->topLevelItemCount() > 0)
        rebuildTree();
}

QString Shortcuts::save(QJsonObject &root)
{
    QJsonObject shortcuts;
    if (QWidget *source = actionSource()) {
        const QList<QAction *> actions = source->findChildren<QAction *>();
        for (QAction *action : actions) {
            if (action->shortcuts().isEmpty())
                continue;
            const QString key = action->objectName().isEmpty() ? action->text() : action->objectName();
            QJsonArray sequences;
            for (const QKeySequence &sequence : action->shortcuts())
                sequences.append(sequence.toString(QKeySequence::PortableText));
            shortcuts.insert(key, sequences);
        }
    }
    root.insert(QStringLiteral("shortcuts"), shortcuts);
    return QString();
}

QString Shortcuts::load(const QJsonObject &root)
{
    Q_UNUSED(root);
    return QString();
}
