/*
 * Builds a dialog with a check box for each component on offer and turns the ticks back into
 * component flags. The key list of PartialImport drives both directions, and the map from key to
 * box links them: a key without a box reads as not chosen. Widget texts are set in one place,
 * which runs at the end of construction and again on each language change.
 */
#include "windows/ImportPartielDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ImportPartielDialog::ImportPartielDialog(const PartialImport::ComponentFlags &availability, QWidget *parent)
    : QDialog(parent)
{
    resize(420, 420);
    m_layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_layout->addWidget(m_label);

    // The inserts bring nothing in: never offered, whatever the caller says.
    for (const QString &key : PartialImport::componentKeys())
        addComponentCheckBox(key, componentLabel(key),
                             key != QLatin1String("audioInserts") && PartialImport::componentFlag(availability, key));

    auto *row = new QHBoxLayout;
    m_selectAll = new QPushButton(this);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_clearAll = new QPushButton(this);
    m_clearAll->setObjectName(QStringLiteral("clearAllButton"));
    row->addWidget(m_selectAll);
    row->addWidget(m_clearAll);
    row->addStretch();
    m_layout->addLayout(row);

    m_buttons = new QDialogButtonBox(this);
    // The text stays empty until retranslateUi(). The role, not the text, decides whether a click
    // ends in accept() or reject().
    m_import = m_buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_cancel = m_buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_layout->addWidget(m_buttons);

    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Without a box there is nothing to choose, so just Cancel stays usable. With boxes, Import is
    // enabled even while none is ticked, and selection() then holds no component.
    const bool any = !m_checkBoxes.isEmpty();
    m_import->setEnabled(any);
    m_selectAll->setEnabled(any);
    m_clearAll->setEnabled(any);
    // Has to come after all widgets exist, since it writes to each of them without a null check.
    retranslateUi();
}

PartialImport::ComponentFlags ImportPartielDialog::selection() const
{
    PartialImport::ComponentFlags flags;
    for (const QString &key : PartialImport::componentKeys())
        PartialImport::setComponentFlag(flags, key, isChecked(key));
    return flags;
}

bool ImportPartielDialog::isChecked(const QString &key) const
{
    // value() gives null for a key that was not offered, which counts as unticked.
    const QCheckBox *box = m_checkBoxes.value(key);
    return box && box->isChecked();
}

QCheckBox *ImportPartielDialog::checkBox(const QString &key) const
{
    return m_checkBoxes.value(key);
}

QString ImportPartielDialog::componentLabel(const QString &key)
{
    const char *label = PartialImport::componentDialogLabelSource(key);
    // The source text is looked up in this dialog's translation context; a key without a label is
    // shown as it is.
    return label ? QCoreApplication::translate("ImportPartielDialog", label) : key;
}

void ImportPartielDialog::addComponentCheckBox(const QString &key, const QString &label, bool available)
{
    if (!available)
        return;
    auto *box = new QCheckBox(label, this);
    box->setObjectName(key);
    box->setChecked(false);
    // The box goes to the end of the layout. The constructor adds the boxes before the button
    // rows, which keeps them between the label and the buttons.
    m_layout->addWidget(box);
    m_checkBoxes.insert(key, box);
}

void ImportPartielDialog::retranslateUi()
{
    setWindowTitle(tr("Partial import"));
    m_label->setText(tr("Choose the components to import from the backup."));
    m_selectAll->setText(tr("Select all"));
    m_clearAll->setText(tr("Clear all"));
    m_import->setText(tr("Import"));
    m_cancel->setText(tr("Cancel"));
    for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it)
        it.value()->setText(componentLabel(it.key()));
}

void ImportPartielDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void ImportPartielDialog::setAllChecked(bool checked)
{
    for (QCheckBox *box : std::as_const(m_checkBoxes))
        box->setChecked(checked);
}
