/*
 * Declares the interface through which widgets are identified, saved, loaded and controlled.
 * load() and save() go through the factory, which setFactory() can replace; the capability flags
 * are plain stored values that this class does not check itself. Derived widgets override the
 * virtual slots, whose versions here for parameters and retranslation are empty.
 */
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class Factory;

// Root of the framework widgets: identity, type, capability flags, JSON
// load and save, controllable parameters and retranslation.
class OrvWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ValueAble READ isValuable WRITE setIsValuable)
    Q_PROPERTY(bool AutomAble READ isAutomable WRITE setIsAutomable)
    Q_PROPERTY(bool ReadAble READ isReadable WRITE setIsReadable)
    Q_PROPERTY(bool addID READ isAddID WRITE setAddID)
    Q_PROPERTY(int m_type READ type WRITE setType DESIGNABLE false)
    Q_PROPERTY(QUuid m_ID READ id WRITE setID DESIGNABLE false)

public:
    explicit OrvWidget(QWidget *parent = nullptr);
    ~OrvWidget() override;

    QSize sizeHint() const override;

    bool isValuable() const { return m_valueAble; }
    bool isAutomable() const { return m_automAble; }
    bool isReadable() const { return m_readAble; }
    bool isAddID() const { return m_addID; }
    int type() const { return m_type; }
    QUuid id() const { return m_ID; }
    Factory *factory() const;
    Qt::KeyboardModifiers keyModifiers() const { return m_keyModifiers; }

signals:
    void needParameterChanged(QPointer<QObject> obj, double val);
    // The default argument is evaluated at each emission, so leaving the id out sends a fresh one;
    // m_ID does not change.
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid());
    void visibilityChanged(bool visible);
    void wasResized(QSize size);
    void isClicked(QUuid id, Qt::KeyboardModifiers keymodif);

public slots:
    // The returned text lists errors, which a dock appends to its own; empty means none.
    virtual QString load(const QJsonObject &object);
    virtual QString save(QJsonObject &object);
    virtual QString name() const;
    virtual void setName(const QString &name);
    virtual QMap<QString, QPointer<QObject>> getControlableParameters();
    virtual void setControlableParameters(const QString &path, qreal value);
    virtual void retranslateUi();

    void setID(const QUuid &id) { m_ID = id; }
    // Swaps the pointer without deleting the former factory.
    void setFactory(QPointer<Factory> factory);
    void setType(int type) { m_type = type; }
    void setIsValuable(bool value) { m_valueAble = value; }
    void setIsAutomable(bool value) { m_automAble = value; }
    void setIsReadable(bool value) { m_readAble = value; }
    void setAddID(bool value) { m_addID = value; }

protected slots:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

protected:
    void changeEvent(QEvent *event) override;

    // Modifiers held at the last mouse press, whichever button it was.
    Qt::KeyboardModifiers m_keyModifiers;
    QString m_name;
    // Becomes null by itself when the factory is destroyed, so it is tested before use.
    QPointer<Factory> m_factory;
    QUuid m_ID;
    // Stays -1 until setType() is called.
    int m_type = -1;
    bool m_valueAble = true;
    bool m_automAble = true;
    bool m_readAble = true;
    // Off here, whereas OrvBase starts with it on.
    bool m_addID = false;
};
