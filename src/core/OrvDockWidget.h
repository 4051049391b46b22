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
};
