#include "core/CopyDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

int kib(qint64 bytes)
{
    return int(qMin<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}

} // namespace

CopyDialog::CopyDialog(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
                       QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);

    m_label = new QLabel(labelText, this);
    m_label->setObjectName(QStringLiteral("label"));
    m_fileBar = new QProgressBar(this);
    m_fileBar->setObjectName(QStringLiteral("fileProgress"));
    m_totalBar = new QProgressBar(this);
    m_totalBar->setObjectName(QStringLiteral("totalProgress"));
    m_totalBar->setRange(minimum, maximum);
    m_cancelButton = new QPushButton(cancelButtonText, this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, &CopyDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_fileBar);
    layout->addWidget(m_totalBar);
    layout->addLayout(buttons);
}

CopyDialog::~CopyDialog() = default;

void CopyDialog::reject()
{
    // While copying, cancel asks the copy to stop; it closes the dialog.
    if (m_running)
        m_running->requestCancel();
    else
        QDialog::reject();
}

MediaCollector CopyDialog::copyFiles(const QStringList &files, const QDir &destination)
{
    MediaCollector collector(files, destination);
    m_running = &collector;
    m_totalBar->setRange(0, kib(collector.copyBytes()));
    m_totalBar->setValue(0);
    show();

    // The event loop may close this dialog (its parent going away): the copy
    // then stops without touching it.
    const QPointer<CopyDialog> self(this);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool errorShown = false;
    const auto progress = [&](int index, int count, qint64 fileDone, qint64 fileSize, qint64 totalDone) {
        if (!self) {
            collector.requestCancel();
            return;
        }
        if (fileDone == 0) {
            m_label->setText(tr("Copy files") + QLatin1Char(' ') + QString::number(index + 1) + QLatin1Char('/')
                             + QString::number(count));
            m_fileBar->setRange(0, kib(fileSize));
        }
        m_fileBar->setValue(kib(fileDone));
        m_totalBar->setValue(kib(totalDone));
        if (fileDone == 0 || fileDone == fileSize || sinceEvents.elapsed() >= 30) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    };
    const auto failure = [&](const QString &source, const QString &error) {
        qWarning().noquote() << "[Collect] copy failed:" << source << error;
        // One message per copy, however many files fail.
        if (self && !errorShown) {
            errorShown = true;
            QMessageBox::critical(this, tr("Error:"), tr("An error occurred during transfer. Please run the save again."));
        }
    };
    collector.run(progress, failure);

    if (self) {
        m_running = nullptr;
        close();
    }
    return collector;
}
