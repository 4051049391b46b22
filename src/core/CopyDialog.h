#pragma once

#include "core/MediaCollector.h"

#include <QMessageBox>
#include <QProgressDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// Window-modal progress of a file copy: a label, a bar for the current file,
// the dialog's own bar for the whole copy (both in KiB) and a cancel button.
// It destroys itself once closed; copyFiles closes it when the copy ends.
class CopyDialog : public QProgressDialog
{
    Q_OBJECT
public:
    CopyDialog(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
               QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CopyDialog() override;

    // Copies the files into the folder (see MediaCollector), then closes the
    // dialog; answers what went where. Unless cancelled, the files left out
    // are named in one warning.
    // confine: the folder the destination must stay inside (MediaCollector).
    MediaCollector copyFiles(const QStringList &files, const QDir &destination, const QString &confine = QString());

    // Stands in for the message boxes (tests). None installed: real boxes.
    using MessageHook = std::function<void(QMessageBox::Icon icon, const QString &title, const QString &text)>;
    static void setMessageHook(MessageHook hook);

    QSize sizeHint() const override;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);

    QLabel *m_label = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QProgressBar *m_totalBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    MediaCollector *m_running = nullptr;
};
