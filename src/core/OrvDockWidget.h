#pragma once

#include "core/OrvBase.h"

#include <QDockWidget>

class QScrollArea;

// Base of the dock panels: one content widget in a scroll area, never closed
// (a floating dock docks again, a docked one hides), saved as one JSON object.
class OrvDockWidget : public QDockWidget, public OrvBase
{
    Q_OBJECT
public:
    explicit OrvDockWidget(QWidget *parent = nullptr);
    ~OrvDockWidget() override;

    void setContent(QWidget *content);
    QWidget *contentWidget() const;
    QScrollArea *scrollArea() const;

    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    // The section the dock writes for a new show: what the dock returns to
    // before a show is read, and what a show's section is checked against.
    void setDefaultSection(const QJsonObject &section);
    QJsonObject defaultSection() const { return m_defaultSection; }
    // Back to the default section; its texts are dropped.
    void loadDefaultSection();
    // Loads a show's section (any JSON value, undefined when the show has
    // none) after listing, one line each ended by CR LF, a key the dock does
    // not write, a key it writes that is missing and a value of another
    // type. What the section lacks stays as it was: the caller returns the
    // dock to its default section first. Without a default section, load()
    // of an object.
    QString loadShowSection(const QJsonValue &value);
    QMap<QString, QPointer<QObject>> getControlableParameters() override;
    virtual void retranslateUi();

signals:
    void needParameterChanged(QPointer<QObject> obj, double val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;
    void wasResized(QSize size);
    void dockIsVisible(bool visible);
    void needActivTab(const QDockWidget *dock);

public slots:
    void setControlableParameters(const QString &path, double value) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_scrollArea;
    QJsonObject m_defaultSection;
};
