#include "core/CopyDialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHash>
#include <QLabel>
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

CopyDialog::MessageHook &messageHook()
{
    static CopyDialog::MessageHook hook;
    return hook;
}

// Lines past this are counted, not listed: the box must fit the screen.
constexpr int kListedFiles = 20;

} // namespace

CopyDialog::CopyDialog(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
                       QWidget *parent, Qt::WindowFlags flags)
    : QProgressDialog(labelText, cancelButtonText, minimum, maximum, parent, flags)
{
    m_label = new QLabel(labelText, this);
    m_label->setObjectName(QStringLiteral("label"));
    m_fileBar = new QProgressBar(this);
    m_fileBar->setObjectName(QStringLiteral("fileProgress"));
    m_totalBar = new QProgressBar(this);
    m_totalBar->setObjectName(QStringLiteral("totalProgress"));
    m_cancelButton = new QPushButton(cancelButtonText, this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    setLabel(m_label);
    setBar(m_totalBar);
    setCancelButton(m_cancelButton);
    setRange(minimum, maximum);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_fileBar);
    layout->addWidget(m_totalBar);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);

    setAutoReset(true);
    setAutoClose(true);
    // Shown as soon as the copy moves, so Cancel is there at once.
    setMinimumDuration(0);
    setWindowModality(Qt::WindowModal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_DeleteOnClose);

    // Latched here: an automatic reset clears the dialog's own flag.
    connect(this, &QProgressDialog::canceled, this, [this] {
        if (m_running)
            m_running->requestCancel();
    });
}

CopyDialog::~CopyDialog() = default;

void CopyDialog::setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void CopyDialog::showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    const MessageHook hook = messageHook();
    if (hook) {
        hook(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QSize CopyDialog::sizeHint() const
{
    // The layout's, once there is one: it also holds the file bar.
    if (!layout())
        return QProgressDialog::sizeHint();
    return QDialog::sizeHint().expandedTo(QProgressDialog::sizeHint());
}

void CopyDialog::resizeEvent(QResizeEvent *event)
{
    // The layout places the children, not the progress dialog.
    QDialog::resizeEvent(event);
}

void CopyDialog::reject()
{
    // While copying, closing means cancel; copyFiles closes once stopped.
    if (m_running)
        emit canceled();
    else
        QProgressDialog::reject();
}

void CopyDialog::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        emit canceled();
        return;
    }
    QProgressDialog::closeEvent(event);
}

MediaCollector CopyDialog::copyFiles(const QStringList &files, const QDir &destination, const QString &confine)
{
    MediaCollector collector(files, destination, confine);

    // Place in the list (first listing) of each file to copy, for the label.
    QHash<QString, int> firstPlace;
    for (int i = int(files.size()) - 1; i >= 0; --i)
        firstPlace.insert(files.at(i), i);
    QList<int> places;
    QStringList copied;
    for (const MediaCollector::Entry &entry : collector.entries()) {
        if (entry.action == MediaCollector::Action::Copy) {
            places.append(firstPlace.value(entry.source));
            copied.append(entry.source);
        }
    }

    m_running = &collector;
    setRange(0, kib(collector.copyBytes()));
    setValue(0);

    // Events run while the copy goes on: should the dialog be destroyed
    // (its parent going away), the copy stops without touching it.
    const QPointer<CopyDialog> self(this);
    QString started; // the file whose transfer began last
    bool errorShown = false;
    QHash<QString, QString> reasons; // source -> why its copy failed
    const auto progress = [&](int index, int, qint64 fileDone, qint64 fileSize, qint64 totalDone) {
        if (!self) {
            collector.requestCancel();
            return;
        }
        if (fileDone == 0) {
            started = copied.at(index);
            setLabelText(tr("Copy files") + QLatin1Char(' ') + QString::number(places.at(index) + 1) + tr("/")
                         + QString::number(files.size()));
            m_fileBar->reset();
            m_fileBar->setRange(0, kib(fileSize));
            m_fileBar->setValue(0);
        }
        setValue(kib(totalDone)); // once shown, processes pending events
        if (!self) {
            collector.requestCancel();
            return;
        }
        m_fileBar->setValue(kib(fileDone));
        if (wasCanceled())
            collector.requestCancel();
    };
    const auto failure = [&](const QString &source, const QString &error) {
        qWarning().noquote() << "[Collect] copy failed:" << source << error;
        reasons.insert(source, error);
        // A transfer that broke, once per copy; files that could not be
        // opened are named with the others at the end.
        if (self && source == started && !errorShown) {
            errorShown = true;
            showMessage(this, QMessageBox::Critical, tr("Error:"),
                        tr("An error occurred during transfer. Please run the save again.") + QLatin1Char('\n')
                            + error);
        }
    };
    collector.run(progress, failure);
    if (!self)
        return collector;

    const QStringList left = collector.isCancelled() ? QStringList() : collector.notCollected();
    const QPointer<QWidget> owner = parentWidget();
    m_running = nullptr;
    close(); // deleted once events run: no member from here on

    if (!left.isEmpty()) {
        QString text = tr("These files could not be copied:");
        for (int i = 0; i < qMin(int(left.size()), kListedFiles); ++i) {
            text += QLatin1Char('\n') + QDir::toNativeSeparators(left.at(i));
            const QString reason = reasons.value(left.at(i));
            if (!reason.isEmpty())
                text += QStringLiteral(" (%1)").arg(reason);
        }
        if (left.size() > kListedFiles)
            text += QLatin1Char('\n') + tr("and %n more", nullptr, int(left.size()) - kListedFiles);
        if (!confine.isEmpty() && !MediaCollector::liesInside(destination.absolutePath(), confine))
            text += QLatin1Char('\n')
                    + tr("%1 leads outside the show folder: nothing is copied into it.")
                          .arg(QDir::toNativeSeparators(destination.absolutePath()));
        showMessage(owner, QMessageBox::Warning, tr("Error:"), text);
    }
    return collector;
}
