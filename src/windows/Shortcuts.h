#pragma once

#include "core/OrvWidget.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <memory>

class QAction;
class QTreeWidgetItem;
class Ui_Shortcuts;

// The shortcut editor: the main window's actions with their shortcuts,
// grouped by category. A double-click on the shortcut column captures the
// next key; the set travels in the show file and in "shortcuts.json" files.
class Shortcuts : public OrvWidget
{
    Q_OBJECT
public:
    explicit Shortcuts(QWidget *parent = nullptr);
    ~Shortcuts() override;

    // The window whose actions are listed; null means the main window.
    void setActionSource(QWidget *window);
    // Number of action rows in the tree.
    int actionCount() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The listed actions' shortcuts under "shortcuts" in the show's root.
    QString save(QJsonObject &root) override;
    // Applies the root's "shortcuts" object to the actions it names.
    QString load(const QJsonObject &root) override;
    void rebuildTree();
    void retranslateUi() override;

    void filterChanged(const QString &text);
    void shortcutItemActivated(QTreeWidgetItem *item, int column);
    void resetAllShortcuts();
    void importShortcuts();
    void exportShortcuts();
    void disableSelectedShortcut();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *actionSource() const;
    static QString actionKey(const QAction *action);
    bool isListedAction(const QAction *action) const;
    QString actionCategory(const QAction *action) const;
    QList<QAction *> collectActions() const;
    QList<QTreeWidgetItem *> actionItems() const;
    void refreshShortcutColumn();
    void assignShortcut(QTreeWidgetItem *item, const QKeySequence &sequence);
    QTreeWidgetItem *currentActionItem() const;
    // Shows the text the row had before the capture and ends it.
    void cancelCapture();
    void endCapture();

    std::unique_ptr<Ui_Shortcuts> ui;
    QPointer<QWidget> m_source;
    // Reset snapshot: the shortcuts of the listed actions when the tree was
    // last built, by key (object name, or text when there is none).
    QHash<QString, QList<QKeySequence>> m_defaultShortcuts;
    QTreeWidgetItem *m_capturedItem = nullptr;
    bool m_capturing = false;
};
