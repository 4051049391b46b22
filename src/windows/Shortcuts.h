#pragma once

#include "core/OrvWidget.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

// The shortcut editor: the actions of a window with their shortcuts, grouped
// by category, with a filter.
class Shortcuts : public OrvWidget
{
    Q_OBJECT
public:
    explicit Shortcuts(QWidget *parent = nullptr);
    ~Shortcuts() override;

    // The window whose actions are listed; null means the top-level window
    // this editor lives in.
    void setActionSource(QWidget *window);
    // Number of actions in the tree.
    int actionCount() const { return m_actionCount; }

public slots:
    // The listed actions' key sequences under "shortcuts" in the show's root.
    QString save(QJsonObject &root) override;
    // Key sequences are taken back from the show with the full editor.
    QString load(const QJsonObject &root) override;
    void rebuildTree();
    void filterChanged(const QString &text);
    void retranslateUi() override;

private:
    QWidget *actionSource() const;

    QPointer<QWidget> m_source;
    // Reset snapshot: the shortcuts of the listed actions when the tree was
    // last built, by key (object name, or text when there is none).
    QHash<QString, QList<QKeySequence>> m_defaultShortcuts;
    int m_actionCount = 0;

    QVBoxLayout *m_verticalLayout = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QTreeWidget *m_shortcutTree = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_disableButton = nullptr;
    QPushButton *m_resetButton = nullptr;
};
