#pragma once

#include "core/MediaCollector.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Window-modal progress of a file copy: a label, a bar for the current file,
// a bar for the whole copy (both in KiB) and a cancel button. It destroys
// itself once closed; copyFiles closes it when the copy ends.
class CopyDialog : public QDialog
{
    Q_OBJECT
public:
    CopyDialog(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
               QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CopyDialog() override;

    // Copies the files into the folder (see MediaCollector), keeping the
    // event loop alive; answers what went where.
    MediaCollector copyFiles(const QStringList &files, const QDir &destination);

public slots:
    void reject() override;

private:
    QLabel *m_label = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QProgressBar *m_totalBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    MediaCollector *m_running = nullptr;
};
