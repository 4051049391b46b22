#pragma once

#include <QWidget>

#include <memory>

class Ui_AboutWindow;

// The about box: the program's logo, name and version.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

    Ui_AboutWindow *form() const { return m_ui.get(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    std::unique_ptr<Ui_AboutWindow> m_ui;
};
