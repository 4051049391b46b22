/*
 * Lists a rack's inserts as rows and turns the rows' requests into rack operations. Data goes
 * round in a loop: a row emits its index, a slot here calls the rack, the rack emits rackChanged,
 * and rebuildUi makes new rows with fresh indices. The slots therefore don't touch the rows
 * themselves. The rack pointer is guarded, and the slots that use it check it first.
 */
#include "video/VideoInsertWindow.h"

#include "video/VideoInsertParametersWidget.h"
#include "video/VideoInsertRack.h"
#include "video/VideoInsertSlotWidget.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The add menu, in InsertType order.
const char *const addMenuTexts[] = {
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Correction couleur"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Luminosite / contraste"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Saturation"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Gamma"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Teinte / hue"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Noir et blanc"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Inversion"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Opacite / alpha"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Flou leger"),
    QT_TRANSLATE_NOOP("VideoInsertWindow", "Nettete"),
};

} // namespace

VideoInsertWindow::VideoInsertWindow(VideoInsertRack *rack, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_titleLabel = new QLabel(tr("Inserts video"), this);
    m_titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    layout->addWidget(m_titleLabel);

    m_scrollArea = new QScrollArea(this);
    // The container takes the viewport's width, so rows fit without the horizontal scroll bar
    // switched off below.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContainer = new QWidget(m_scrollArea);
    m_listLayout = new QVBoxLayout(m_listContainer);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    m_scrollArea->setWidget(m_listContainer);
    layout->addWidget(m_scrollArea, 1);

    m_addButton = new QPushButton(tr("Ajouter insert"), this);
    layout->addWidget(m_addButton);

    m_addMenu = new QMenu(this);
    int type = 0;
    for (const char *text : addMenuTexts) {
        QAction *action = m_addMenu->addAction(tr(text));
        // The running number is cast back to InsertType when the action fires, so the menu texts
        // must match the enum values counted from 0. A text added in the middle would shift the
        // type of those after it.
        action->setData(type++);
        connect(action, &QAction::triggered, this, &VideoInsertWindow::onAddInsertActionTriggered);
    }
    connect(m_addButton, &QPushButton::clicked, this, &VideoInsertWindow::onAddInsertClicked);

    // Comes last because it calls rebuildUi, which needs the list layout created above.
    setRack(rack);
}

void VideoInsertWindow::setRack(VideoInsertRack *rack)
{
    // Without this, changes in the former rack would keep rebuilding a list that shows another
    // one.
    if (m_rack)
        disconnect(m_rack, nullptr, this, nullptr);
    m_rack = rack;
    if (rack)
        connect(rack, &VideoInsertRack::rackChanged, this, &VideoInsertWindow::rebuildUi);
    rebuildUi();
}

void VideoInsertWindow::updateTrackName(const QString &name)
{
    setWindowTitle(tr("Video Inserts - %1").arg(name));
    m_titleLabel->setText(tr("Inserts video - %1").arg(name));
}

// Runs on every rackChanged, including those raised by an insert's name, state or parameter
// signals, so nothing lasting may be kept in a row.
void VideoInsertWindow::rebuildUi()
{
    // Rows are deleted later: the row whose button started the change is
    // still inside its handler.
    while (m_listLayout->count() > 0) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        // The trailing stretch is an item without a widget; for it just the item is deleted.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    if (m_rack) {
        for (int i = 0; i < m_rack->count(); ++i) {
            auto *row = new VideoInsertSlotWidget(m_listContainer);
            // The index is fixed at this moment and stays right because a change of order triggers
            // another rebuild.
            row->setInsert(m_rack->insertAt(i), i);
            connect(row, &VideoInsertSlotWidget::removeRequested, this, &VideoInsertWindow::onRemoveInsertRequested);
            connect(row, &VideoInsertSlotWidget::moveUpRequested, this, &VideoInsertWindow::onMoveInsertUpRequested);
            connect(row, &VideoInsertSlotWidget::moveDownRequested, this, &VideoInsertWindow::onMoveInsertDownRequested);
            connect(row, &VideoInsertSlotWidget::bypassToggled, this, &VideoInsertWindow::onBypassToggled);
            connect(row, &VideoInsertSlotWidget::editRequested, this, &VideoInsertWindow::onEditRequested);
            m_listLayout->addWidget(row);
        }
    } else {
        m_listLayout->addWidget(new QLabel(tr("Aucun rack video assigne."), m_listContainer));
    }
    // Takes the leftover height, keeping a short list at the top.
    m_listLayout->addStretch(1);
}

void VideoInsertWindow::onAddInsertClicked()
{
    // Opens at the button's lower left corner; popup returns at once and the choice arrives
    // through the action's triggered signal.
    m_addMenu->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height())));
}

void VideoInsertWindow::onAddInsertActionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !m_rack)
        return;
    // Index -1 appends, so a new insert processes frames last.
    m_rack->addInsert(static_cast<VideoInsert::InsertType>(action->data().toInt()), -1);
}

void VideoInsertWindow::onRemoveInsertRequested(int index)
{
    if (m_rack)
        m_rack->removeInsert(index);
}

void VideoInsertWindow::onMoveInsertUpRequested(int index)
{
    // The first row has nowhere to go up, so index 0 is ignored.
    if (m_rack && index > 0)
        m_rack->moveInsert(index, index - 1);
}

void VideoInsertWindow::onMoveInsertDownRequested(int index)
{
    // The last row stays put: with three inserts, index 2 fails the test 2 < 2.
    if (m_rack && index >= 0 && index < m_rack->count() - 1)
        m_rack->moveInsert(index, index + 1);
}

void VideoInsertWindow::onBypassToggled(int index, bool bypassed)
{
    if (m_rack)
        m_rack->setInsertEnabled(index, !bypassed);
}

void VideoInsertWindow::onEditRequested(int index)
{
    if (!m_rack)
        return;
    VideoInsert *insert = m_rack->insertAt(index);
    if (!insert)
        return;

    // Parented to the window and not to the row, since rows are replaced on each rebuild and would
    // take the dialog with them.
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(insert->name());
    auto *layout = new QVBoxLayout(dialog);
    auto *parameters = new VideoInsertParametersWidget(dialog);
    // The form guards its pointer, so the dialog may stay open after the insert is deleted.
    parameters->setInsert(insert);
    layout->addWidget(parameters);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so its click arrives as rejected; closing then frees
    // the dialog through WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(360, 220);
    // Not modal: show returns at once, and dialogs for several inserts can be open together.
    dialog->show();
}
