/*
 * Lists the actions of a window in a tree by category, lets the user give them other shortcuts,
 * and reads and writes these as JSON. The actions themselves hold the current shortcuts; the tree
 * only shows them, and refreshShortcutColumn derives its second column from them after a change. A
 * double click starts a capture, during which the widget filters the events of the whole
 * application until a key is assigned or the capture ends. The constructor leaves the tree empty,
 * so rebuildTree, directly or through retranslateUi, has to run before there are rows to edit or
 * reset.
 */
#include "windows/Shortcuts.h"

#include "base/SafeWrite.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "windows/MainWindow.h"
#include "windows/Ui_Shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

namespace {

// Column 1 data of an action row.
constexpr int ActionRole = Qt::UserRole;
// Column 1 text that cancelCapture puts back, because the prompt overwrites the shown text during
// a capture.
constexpr int ShownBeforeCaptureRole = Qt::UserRole + 1;

// The row holds a guarded pointer, so the result is null once the action has been deleted. Callers
// have to test it, since a row can outlive its action until the next rebuild.
QPointer<QAction> rowAction(const QTreeWidgetItem *item)
{
    return item->data(1, ActionRole).value<QPointer<QAction>>();
}

QString nativeText(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

} // namespace

Shortcuts::Shortcuts(QWidget *parent)
    : OrvWidget(parent)
    , ui(std::make_unique<Ui_Shortcuts>())
{
    ui->setupUi(this);
    QHeaderView *header = ui->shortcutTree->header();
    // Column 1 is the last one; a stretched last section would override its fit to the contents.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSortIndicator(0, Qt::AscendingOrder);
    ui->shortcutTree->setAlternatingRowColors(true);

    connect(ui->filterEdit, &QLineEdit::textChanged, this, &Shortcuts::filterChanged);
    connect(ui->shortcutTree, &QTreeWidget::itemDoubleClicked, this, &Shortcuts::shortcutItemActivated);
    connect(ui->importButton, &QPushButton::clicked, this, &Shortcuts::importShortcuts);
    connect(ui->exportButton, &QPushButton::clicked, this, &Shortcuts::exportShortcuts);
    connect(ui->disableButton, &QPushButton::clicked, this, &Shortcuts::disableSelectedShortcut);
    connect(ui->resetButton, &QPushButton::clicked, this, &Shortcuts::resetAllShortcuts);
}

Shortcuts::~Shortcuts()
{
    if (m_capturing)
        qApp->removeEventFilter(this);
}

void Shortcuts::setActionSource(QWidget *window)
{
    m_source = window;
}

// The window given to setActionSource wins; without one, or after it was destroyed, the main
// window serves. The result can be null, and callers have to expect that.
QWidget *Shortcuts::actionSource() const
{
    if (m_source)
        return m_source.data();
    return MainWindow::instance().data();
}

int Shortcuts::actionCount() const
{
    return static_cast<int>(actionItems().size());
}

// The key identifies an action in the tree, in the reset table and in the JSON file. An action
// without an object name is known by its text, so its key changes when that text is translated.
QString Shortcuts::actionKey(const QAction *action)
{
    return action->objectName().isEmpty() ? action->text() : action->objectName();
}

// An action needs a key and one reason to be listed: a shortcut, a category property, the
// showInShortcuts property, or an entry in m_defaultShortcuts. The last keeps an action in the
// export after its shortcut has been cleared.
bool Shortcuts::isListedAction(const QAction *action) const
{
    const QString key = actionKey(action);
    if (key.isEmpty())
        return false;
    return !action->shortcut().isEmpty()
           || !action->property("shortcutCategory").toString().trimmed().isEmpty()
           || action->property("showInShortcuts").toBool() || m_defaultShortcuts.contains(key);
}

QString Shortcuts::actionCategory(const QAction *action) const
{
    const QString category = action->property("shortcutCategory").toString().trimmed();
    if (!category.isEmpty())
        return category;
    // Without a category property, the first associated menu that has a title or an object name
    // gives the category.
    const QList<QObject *> associated = action->associatedObjects();
    for (QObject *object : associated) {
        const auto *menu = qobject_cast<QMenu *>(object);
        if (!menu)
            continue;
        if (!menu->title().isEmpty())
            return menu->title();
        if (!menu->objectName().isEmpty())
            return menu->objectName();
    }
    return tr("General");
}

// Returns one action for each key, the first listed one in the order of findChildren. Both the
// tree and save take their actions from here.
QList<QAction *> Shortcuts::collectActions() const
{
    QList<QAction *> taken;
    QWidget *source = actionSource();
    if (!source)
        return taken;
    QSet<QString> keys;
    const QList<QAction *> all = source->findChildren<QAction *>();
    for (QAction *action : all) {
        const QString key = actionKey(action);
        if (key.isEmpty() || keys.contains(key) || !isListedAction(action))
            continue;
        // The key is claimed only after the tests above, so an action that is not listed does not
        // hide a later one with the same key.
        keys.insert(key);
        taken.append(action);
    }
    return taken;
}

// Gathers the action rows into a list of their own, hidden rows included. Callers can then change
// texts while walking it, even if a sorted tree moves its rows meanwhile.
QList<QTreeWidgetItem *> Shortcuts::actionItems() const
{
    QList<QTreeWidgetItem *> items;
    const QTreeWidget *tree = ui->shortcutTree;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j)
            items.append(category->child(j));
    }
    return items;
}

QTreeWidgetItem *Shortcuts::currentActionItem() const
{
    QTreeWidgetItem *item = ui->shortcutTree->currentItem();
    // Categories are made only for at least one action, so a row without children is an action
    // row.
    return item && item->childCount() == 0 ? item : nullptr;
}

// Makes all rows anew, so item pointers kept from before are invalid afterwards. Callers that want
// to keep the current row have to remember its key, as retranslateUi does.
void Shortcuts::rebuildTree()
{
    // The rows go away: a running capture has nothing left to write to.
    if (m_capturing)
        endCapture();

    QTreeWidget *tree = ui->shortcutTree;
    const bool sorting = tree->isSortingEnabled();
    // With sorting on, the tree could reorder rows while they are being filled. The former setting
    // comes back once all rows exist, which sorts them in one go.
    tree->setSortingEnabled(false);
    tree->clear();
    m_defaultShortcuts.clear();

    // Category name -> its actions in collection order.
    QMap<QString, QList<QAction *>> categories;
    const QList<QAction *> actions = collectActions();
    for (QAction *action : actions)
        categories[actionCategory(action)].append(action);

    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        auto *categoryItem = new QTreeWidgetItem(tree);
        categoryItem->setText(0, it.key());
        categoryItem->setFlags(categoryItem->flags() & ~Qt::ItemIsSelectable);
        categoryItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        for (QAction *action : it.value()) {
            const QString key = actionKey(action);
            // The whole list of shortcuts is kept, not just the first one shown, so that
            // resetAllShortcuts can restore the alternatives too.
            m_defaultShortcuts.insert(key, action->shortcuts());
            auto *item = new QTreeWidgetItem(categoryItem);
            item->setText(0, action->text().isEmpty() ? action->objectName() : action->text());
            item->setData(0, Qt::UserRole, key);
            item->setToolTip(0, action->toolTip());
            item->setData(1, ActionRole, QVariant::fromValue(QPointer<QAction>(action)));
            item->setText(1, nativeText(action->shortcut()));
        }
        categoryItem->setExpanded(true);
    }
    tree->setSortingEnabled(sorting);
    // The column texts must be final before the filter runs, because the filter matches them as
    // well. New rows start out visible, so the filter has to be applied again.
    refreshShortcutColumn();
    filterChanged(ui->filterEdit->text());
}

// Works in two passes, since a conflict is known only after all rows are counted. If two actions
// both have Ctrl+S, its count is 2 and both rows are marked; a third action with Ctrl+K has count
// 1 and shows plain text. Only the first shortcut of each action is compared, and cleared
// shortcuts are not counted, so disabled actions never conflict with each other.
void Shortcuts::refreshShortcutColumn()
{
    const QList<QTreeWidgetItem *> items = actionItems();
    QHash<QString, int> uses;
    for (QTreeWidgetItem *item : items) {
        if (const QPointer<QAction> action = rowAction(item)) {
            const QString text = nativeText(action->shortcut());
            if (!text.isEmpty())
                ++uses[text];
        }
    }
    for (QTreeWidgetItem *item : items) {
        const QPointer<QAction> action = rowAction(item);
        // The action was deleted after the rows were made; the row stays, with an empty column.
        if (!action) {
            item->setText(1, QString());
            item->setToolTip(1, QString());
            continue;
        }
        const QString text = nativeText(action->shortcut());
        if (text.isEmpty()) {
            item->setText(1, tr("Disabled"));
            item->setToolTip(1, tr("Disabled"));
        } else if (uses.value(text) > 1) {
            item->setText(1, tr("%1 [Conflict]").arg(text));
            item->setToolTip(1, tr("Shortcut conflict detected. Reassign one of the actions using %1.").arg(text));
        } else {
            item->setText(1, text);
            item->setToolTip(1, text);
        }
    }
}

// Matches the action name or the shown shortcut text, ignoring case, so typing "conflict" finds
// the marked rows in an untranslated interface. The category name is not searched; a category is
// visible only while one of its rows is.
void Shortcuts::filterChanged(const QString &text)
{
    QTreeWidget *tree = ui->shortcutTree;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = tree->topLevelItem(i);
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

void Shortcuts::shortcutItemActivated(QTreeWidgetItem *item, int column)
{
    // Only the shortcut column of an action row starts a capture. A second one may not start while
    // one runs, as it would replace m_capturedItem and leave the first row showing the prompt.
    if (!item || column != 1 || item->childCount() > 0 || m_capturing)
        return;
    m_capturedItem = item;
    m_capturing = true;
    item->setData(1, ShownBeforeCaptureRole, item->text(1));
    item->setText(1, tr("[press new shortcut]"));
    ui->shortcutTree->setCurrentItem(item);
    // The filter goes on the application because the key press is sent to whichever widget has the
    // focus, not necessarily to this one.
    qApp->installEventFilter(this);
}

// Does its work only during a capture. Key presses are then consumed whether they assign something
// or not, so the focused widget does not act on them.
bool Shortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_capturing || !m_capturedItem)
        return OrvWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed before the shortcut map sees it, so the key reaches the
        // capture and no command fires.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
        switch (key) {
        // Escape ends the capture with any modifiers held, so it cannot be assigned here.
        case Qt::Key_Escape:
            cancelCapture();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
            // A modifier pressed alone is only the start of a combination: for Ctrl+K the Ctrl
            // press is swallowed and the capture waits for K. Return, Enter and Space are
            // swallowed with or without modifiers, so they cannot be assigned.
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Backspace or Delete alone clears the shortcut. With a modifier, as in Ctrl+Delete,
            // it goes on to become the shortcut itself.
            if (modifiers == Qt::NoModifier) {
                assignShortcut(m_capturedItem, QKeySequence());
                return true;
            }
            break;
        default:
            break;
        }
        const QKeySequence sequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
        if (!sequence.isEmpty())
            assignShortcut(m_capturedItem, sequence);
        return true;
    }
    case QEvent::MouseButtonPress:
        // A click ends the capture but is not consumed, so the button or row under the mouse still
        // reacts to it.
        cancelCapture();
        break;
    default:
        break;
    }
    return OrvWidget::eventFilter(watched, event);
}

void Shortcuts::hideEvent(QHideEvent *event)
{
    // A capture left running would keep swallowing every key of the program.
    if (m_capturing)
        cancelCapture();
    OrvWidget::hideEvent(event);
}

// Puts back the text from before the prompt exactly as it was shown, a conflict mark included. The
// action has not been touched by then, so nothing else needs undoing.
void Shortcuts::cancelCapture()
{
    if (m_capturedItem)
        m_capturedItem->setText(1, m_capturedItem->data(1, ShownBeforeCaptureRole).toString());
    endCapture();
}

// Leaves the row's text alone; callers restore or refresh it. The item pointer is dropped here,
// which is why rebuildTree calls this before it deletes the rows.
void Shortcuts::endCapture()
{
    m_capturing = false;
    m_capturedItem = nullptr;
    qApp->removeEventFilter(this);
}

// Serves both the capture and the Disable button. An empty sequence clears the shortcut. A
// sequence that another action already uses is accepted, and the refresh then marks both rows.
void Shortcuts::assignShortcut(QTreeWidgetItem *item, const QKeySequence &sequence)
{
    if (item) {
        if (const QPointer<QAction> action = rowAction(item)) {
            // Replaces all shortcuts of the action, alternatives included, by this single one.
            action->setShortcut(sequence);
            item->setData(1, ShownBeforeCaptureRole, nativeText(sequence));
        }
    }
    // Also runs when no capture is active, as from the Disable button; removing a filter that is
    // not installed has no effect.
    endCapture();
    refreshShortcutColumn();
}

void Shortcuts::disableSelectedShortcut()
{
    if (QTreeWidgetItem *item = currentActionItem())
        assignShortcut(item, QKeySequence());
}

// Gives each action back the list recorded at the last rebuildTree. Hidden rows are reset too, so
// an active filter does not limit the reset.
void Shortcuts::resetAllShortcuts()
{
    const QList<QTreeWidgetItem *> items = actionItems();
    for (QTreeWidgetItem *item : items) {
        const QString key = item->data(0, Qt::UserRole).toString();
        if (const QPointer<QAction> action = rowAction(item))
            action->setShortcuts(m_defaultShortcuts.value(key));
        item->setData(1, ShownBeforeCaptureRole, QVariant());
    }
    refreshShortcutColumn();
}

// Writes an object that maps each action key to the action's first shortcut; a disabled action
// gets an empty string. The other entries of root stay as they are.
QString Shortcuts::save(QJsonObject &root)
{
    QJsonObject shortcuts;
    const QList<QAction *> actions = collectActions();
    for (const QAction *action : actions) {
        const QString key = actionKey(action);
        if (!key.isEmpty())
            shortcuts.insert(key, action->shortcut().toString(QKeySequence::PortableText));
    }
    root.insert(QStringLiteral("shortcuts"), shortcuts);
    return QString();
}

QString Shortcuts::load(const QJsonObject &root)
{
    const QJsonValue section = root.value(QStringLiteral("shortcuts"));
    // A root without this section changes nothing and is not an error.
    if (!section.isObject())
        return QString();
    QList<QAction *> actions;
    // Takes all actions of the source instead of collectActions, so that an action not listed at
    // present, for lack of a shortcut, can receive one. Where several actions share a key, each of
    // them gets the sequence.
    if (QWidget *source = actionSource())
        actions = source->findChildren<QAction *>();
    const QJsonObject shortcuts = section.toObject();
    // Actions whose key is not in the section keep their shortcuts, and keys that match no action
    // are passed over.
    for (auto it = shortcuts.constBegin(); it != shortcuts.constEnd(); ++it) {
        const QKeySequence sequence = QKeySequence::fromString(it.value().toString(), QKeySequence::NativeText);
        for (QAction *action : std::as_const(actions)) {
            if (actionKey(action) == it.key())
                action->setShortcut(sequence);
        }
    }
    refreshShortcutColumn();
    return QString();
}

// The shortcuts are changed only after the whole file has been read and parsed as a JSON object.
// Until then a cancelled dialog or an error leaves them as they were.
void Shortcuts::importShortcuts()
{
    const QString path = Utility::askFilePath(false, this, tr("Importer les raccourcis"), QString(),
                                              tr("Fichiers JSON (*.json)"));
    if (path.isEmpty())
        return;
    const QString title = tr("Import des raccourcis");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        WindowDialogs::ask(this, QMessageBox::Warning, title, tr("Impossible d'ouvrir le fichier %1.").arg(path));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        WindowDialogs::ask(this, QMessageBox::Warning, title,
                           tr("Fichier JSON invalide: %1").arg(parseError.errorString()));
        return;
    }
    const QString error = load(document.object());
    if (!error.isEmpty())
        WindowDialogs::ask(this, QMessageBox::Warning, title, error);
}

void Shortcuts::exportShortcuts()
{
    const QString path = Utility::askFilePath(true, this, tr("Exporter les raccourcis"),
                                              QStringLiteral("shortcuts.json"), tr("Fichiers JSON (*.json)"));
    if (path.isEmpty())
        return;
    const QString title = tr("Export des raccourcis");
    QJsonObject root;
    const QString error = save(root);
    if (!error.isEmpty()) {
        WindowDialogs::ask(this, QMessageBox::Warning, title, error);
        return;
    }
    // A failed write keeps the old file and says why.
    SafeWrite::Options text;
    text.text = true;
    const SafeWrite::Result result = SafeWrite::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), text);
    if (result.ok())
        return;
    WindowDialog box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = tr("Impossible d'écrire le fichier %1.").arg(path);
    box.informativeText = result.error;
    // The path and the error text may contain characters that look like markup; plain text shows
    // them literally.
    box.textFormat = Qt::PlainText;
    WindowDialogs::ask(this, box);
}

// Rebuilds the tree because its categories and action names are translated texts. The filter text
// and the current row are carried over, the row by its key since the items are deleted.
void Shortcuts::retranslateUi()
{
    const QString filter = ui->filterEdit->text();
    QString currentKey;
    if (const QTreeWidgetItem *item = currentActionItem())
        currentKey = item->data(0, Qt::UserRole).toString();

    ui->retranslateUi(this);
    rebuildTree();

    ui->filterEdit->setText(filter);
    // Setting the text the field already holds emits no textChanged, so the filter is applied
    // directly.
    filterChanged(filter);
    if (currentKey.isEmpty())
        return;
    const QList<QTreeWidgetItem *> items = actionItems();
    for (QTreeWidgetItem *item : items) {
        // No row matches if the action is no longer listed or its key was a text that has changed;
        // the former row is then not made current again.
        if (item->data(0, Qt::UserRole).toString() == currentKey) {
            ui->shortcutTree->setCurrentItem(item);
            break;
        }
    }
}
