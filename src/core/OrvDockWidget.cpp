/*
 * Wraps one content widget in a scroll area and turns the dock's state into one JSON object and
 * back. save() writes the factory's data, the floating and full-screen flags and the content's
 * section under the content's object name; load() reads the flags and that section and sets the
 * actions named in the object. A show goes through loadShowSection(), which checks its section
 * against the default one, then hands it to load(). Set the object name before setContent(), and
 * the default section before a show is loaded, since both are read at that moment.
 */
#include "core/OrvDockWidget.h"

#include "base/SectionKeys.h"
#include "core/Factory.h"
#include "core/OrvWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QScrollArea>

namespace {
// Puts the middle in as it stands, so a caller supplies the blanks around it. For a dock named
// Mixer and the middle " floating ", the untranslated line is "Error: load Mixer floating is not
// defined." plus CR LF.
QString errorLine(const QString &dockName, const QString &middle)
{
    return QObject::tr("Error: load %1").arg(dockName) + middle + QObject::tr("is not defined.")
           + QStringLiteral("\r\n");
}

// Dynamic property of a content widget: the object names (QStringList) it
// had before, under which shows saved then hold its section.
const char *const kFormerObjectNames = "formerObjectNames";

SectionKeys::Type typeOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return SectionKeys::Object;
    case QJsonValue::Array:
        return SectionKeys::Array;
    case QJsonValue::String:
        return SectionKeys::String;
    case QJsonValue::Double:
        return SectionKeys::Number;
    case QJsonValue::Bool:
        return SectionKeys::Bool;
    default:
        return SectionKeys::AnyType;
    }
}

// The keys of a saved section that are not the object's own properties.
QStringList dataKeys(const QJsonObject &saved, const QObject *owner)
{
    const QStringList properties = SectionKeys::propertyKeys(owner);
    QStringList keys;
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        // Dynamic properties starting with _q_ belong to Qt itself, so they are left out along
        // with the owner's own properties.
        if (!properties.contains(it.key()) && !it.key().startsWith(QLatin1String("_q_")))
            keys << it.key();
    }
    return keys;
}

QString crLfLines(const QStringList &texts)
{
    QString lines;
    for (const QString &text : texts)
        lines += text + QStringLiteral("\r\n");
    return lines;
}
} // namespace

OrvDockWidget::OrvDockWidget(QWidget *parent)
    : QDockWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setMinimumSize(1, 1);
    setFactory(new Factory(this));
}

OrvDockWidget::~OrvDockWidget() = default;

void OrvDockWidget::setContent(QWidget *content)
{
    // Without a factory the content is neither shown nor taken over; it stays with the caller.
    if (!factory())
        return;
    m_content = content;
    auto *area = new QScrollArea(this);
    // Uses the dock's object name as it is now: a dock named Mixer gets MixerScrollArea, and a
    // later rename does not reach it.
    area->setObjectName(QStringLiteral("%1ScrollArea").arg(objectName()));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setMinimumSize(1, 1);
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Moves the content under the new area. When the current content is given again, this takes it
    // out of the previous area, whose deletion below would otherwise destroy it.
    area->setWidget(content);
    // A content given again replaces the previous one, which goes with it.
    QPointer<QScrollArea> previous = m_scrollArea;
    m_scrollArea = area;
    setWidget(area);
    delete previous.data();
    setMinimumSize(1, 1);
    factory()->connectChild();
}

QWidget *OrvDockWidget::contentWidget() const
{
    return m_content.data();
}

QScrollArea *OrvDockWidget::scrollArea() const
{
    return m_scrollArea.data();
}

QMap<QString, QPointer<QObject>> OrvDockWidget::getControlableParameters()
{
    if (auto *widget = qobject_cast<OrvWidget *>(m_content.data()))
        return widget->getControlableParameters();
    return {};
}

void OrvDockWidget::setControlableParameters(const QString &path, double value)
{
    if (auto *widget = qobject_cast<OrvWidget *>(m_content.data()))
        widget->setControlableParameters(path, value);
}

void OrvDockWidget::retranslateUi()
{
}

QString OrvDockWidget::save(QJsonObject &object)
{
    QString errors;
    // Goes first, so that the keys inserted below replace entries of the same name the factory may
    // have written.
    if (factory())
        factory()->save(object);
    object.insert(QStringLiteral("floating"), isFloating());
    // load reports a missing "fullscreen": what save writes loads cleanly.
    object.insert(QStringLiteral("fullscreen"), isFullScreen());
    if (auto *widget = qobject_cast<OrvWidget *>(m_content.data())) {
        QJsonObject content;
        errors += widget->save(content);
        object.insert(widget->objectName(), content);
    }
    return errors;
}

QString OrvDockWidget::load(const QJsonObject &object)
{
    // A dock that is not readable ignores the object and reports no error.
    if (!isReadable())
        return QString();
    const QString dockName = objectName();
    if (object.isEmpty())
        return errorLine(dockName, QString());

    QString errors;
    // A value that is not a bool reads as false, so it docks a floating dock.
    if (!object.contains(QStringLiteral("floating")))
        errors += errorLine(dockName, QStringLiteral(" floating "));
    else if (object.value(QStringLiteral("floating")).toBool() != isFloating())
        setFloating(!isFloating()); // an unchanged state rebuilds the window flags for nothing

    if (!object.contains(QStringLiteral("fullscreen")))
        errors += errorLine(dockName, QStringLiteral(" fullscreen "));
    else if (object.value(QStringLiteral("fullscreen")).toBool())
        showFullScreen();

    if (auto *widget = qobject_cast<OrvWidget *>(m_content.data())) {
        QString key = widget->objectName();
        // A content renamed since a show was saved reads the section under
        // its former name; save writes the new one.
        if (!object.contains(key)) {
            const QStringList former = widget->property(kFormerObjectNames).toStringList();
            for (const QString &name : former) {
                // The first former name present wins: with former names A and B both saved, A is
                // read.
                if (object.contains(name)) {
                    key = name;
                    break;
                }
            }
        }
        if (!object.contains(key))
            errors += errorLine(dockName, key);
        else
            errors += widget->load(object.value(key).toObject());
    }

    // An action named like the content (the dock's own view action, titled
    // like it) does not read the content's section as its state.
    const QString contentKey = m_content ? m_content->objectName() : QString();
    // Matches direct child actions by their text: {"Snap": {"On": true}} checks the action titled
    // Snap. A value that is not an object becomes an empty one and is reported for lacking its
    // "On".
    for (QObject *child : children()) {
        auto *action = qobject_cast<QAction *>(child);
        if (!action || !object.contains(action->text()) || action->text() == contentKey)
            continue;
        const QJsonObject state = object.value(action->text()).toObject();
        if (!state.contains(QStringLiteral("On"))) {
            errors += errorLine(dockName, action->text());
            continue;
        }
        // Comes first because an action must be checkable before it can be checked.
        action->setCheckable(true);
        action->setChecked(state.value(QStringLiteral("On")).toBool());
    }
    return errors;
}

void OrvDockWidget::setDefaultSection(const QJsonObject &section)
{
    m_defaultSection = section;
}

void OrvDockWidget::loadDefaultSection()
{
    if (!m_defaultSection.isEmpty())
        load(m_defaultSection);
}

// Works on a copy of the section in three steps: former content names are changed to the current
// one, the outer keys and then the content's keys are checked, and load() applies the result. The
// checks only report, so a section with unknown or missing keys is still loaded.
QString OrvDockWidget::loadShowSection(const QJsonValue &value)
{
    if (m_defaultSection.isEmpty())
        return value.isObject() ? load(value.toObject()) : QString();
    if (!isReadable())
        return QString();
    const QString name = objectName();
    if (!value.isObject())
        return crLfLines({value.isUndefined() ? SectionKeys::missingText(name)
                                              : SectionKeys::typeText(name, SectionKeys::Object)});

    QJsonObject section = value.toObject();
    auto *content = qobject_cast<OrvWidget *>(m_content.data());
    const QString contentKey = content ? content->objectName() : QString();
    SectionKeys envelope(name);
    envelope.knownProperties(this);
    if (content) {
        // A section saved under a former name is read under the content's own.
        const QStringList former = content->property(kFormerObjectNames).toStringList();
        for (const QString &old : former) {
            // An existing section under the current name wins. Former names are dropped either
            // way, so they do not show up as unknown keys in the check.
            if (!section.contains(contentKey) && section.contains(old))
                section.insert(contentKey, section.value(old));
            section.remove(old);
        }
    }
    for (QObject *child : children()) {
        // load() reads states under these texts, so they are declared known even when the default
        // section lacks them.
        if (auto *action = qobject_cast<QAction *>(child))
            envelope.known({action->text()});
    }
    // load() itself says when the content or "fullscreen" is missing.
    for (const QString &key : dataKeys(m_defaultSection, this)) {
        // The default value sets the expected type: "floating": false in the default section asks
        // for a bool.
        const SectionKeys::Type type = typeOf(m_defaultSection.value(key));
        if (key == contentKey || key == QLatin1String("fullscreen"))
            envelope.optional(key, type);
        else
            envelope.required(key, type);
    }
    QStringList texts = envelope.check(section);
    if (content && section.value(contentKey).isObject()) {
        const QJsonObject defaults = m_defaultSection.value(contentKey).toObject();
        SectionKeys inner(envelope.pathOf(contentKey));
        inner.knownProperties(content);
        for (const QString &key : dataKeys(defaults, content))
            inner.required(key, typeOf(defaults.value(key)));
        texts += inner.check(section.value(contentKey).toObject());
    }
    return crLfLines(texts) + load(section);
}

void OrvDockWidget::resizeEvent(QResizeEvent *event)
{
    emit wasResized(event->size());
    QDockWidget::resizeEvent(event);
}

// Ignoring the event in both cases keeps the dock from being closed. When a visible docked panel
// hides, hideEvent() emits dockIsVisible(false) once more, so receivers must cope with a repeat.
void OrvDockWidget::closeEvent(QCloseEvent *event)
{
    if (isFloating()) {
        setFloating(false);
        emit dockIsVisible(true);
        emit needActivTab(this);
    } else {
        emit dockIsVisible(false);
        hide();
    }
    event->ignore();
}

void OrvDockWidget::showEvent(QShowEvent *event)
{
    // A floating dock is a window of its own and has no tab to bring forward.
    if (!isFloating())
        emit needActivTab(this);
    emit dockIsVisible(true);
    QDockWidget::showEvent(event);
}

void OrvDockWidget::hideEvent(QHideEvent *event)
{
    emit dockIsVisible(false);
    QDockWidget::hideEvent(event);
}

void OrvDockWidget::changeEvent(QEvent *event)
{
    QDockWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
