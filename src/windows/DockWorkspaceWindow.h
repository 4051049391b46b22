#pragma once

#include <QMainWindow>

// An extra top-level window that holds dock panels of the main window.
class DockWorkspaceWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DockWorkspaceWindow(int number, QWidget *parent = nullptr);
    ~DockWorkspaceWindow() override;

    int number() const { return m_number; }
    QString customTitle() const { return m_customTitle; }
    // Stores the trimmed text; empty goes back to the numbered title.
    void setCustomTitle(const QString &title);

signals:
    // From the destructor, while the window is still whole.
    void aboutToBeDestroyed(QObject *window);

private:
    void refreshTitle();

    int m_number = 0;
    QString m_customTitle;
};
