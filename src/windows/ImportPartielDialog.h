#pragma once

#include "windows/PartialImport.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Asks which components of another show to import: one check box per
// component that show holds, all unticked at first.
class ImportPartielDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImportPartielDialog(const PartialImport::ComponentFlags &availability, QWidget *parent = nullptr);

    // The ticked components; false for those without a box.
    PartialImport::ComponentFlags selection() const;
    PartialImport::ComponentFlags selectedComponents() const { return selection(); }
    bool isChecked(const QString &key) const;
    // Null when the key has no box.
    QCheckBox *checkBox(const QString &key) const;

    static QString componentLabel(const QString &key);

    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
    // Appends an unticked box for an available component; nothing otherwise.
    void addComponentCheckBox(const QString &key, const QString &label, bool available);

private:
    void setAllChecked(bool checked);

    QVBoxLayout *m_layout = nullptr;
    QMap<QString, QCheckBox *> m_checkBoxes;
    QLabel *m_label = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clearAll = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_cancel = nullptr;
};
