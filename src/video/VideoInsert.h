#pragma once

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

// One per-pixel effect of a video track's insert chain. Every kind works on
// a 32-bit non-premultiplied ARGB copy of the frame; the frame handed in is
// never changed.
class VideoInsert : public QObject
{
    Q_OBJECT
public:
    enum InsertType {
        ColorCorrection = 0,
        BrightnessContrast = 1,
        Saturation = 2,
        Gamma = 3,
        Hue = 4,
        Grayscale = 5,
        Invert = 6,
        Opacity = 7,
        Blur = 8,
        Sharpen = 9,
        Custom = 10,
    };
    Q_ENUM(InsertType)

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    InsertType type() const { return m_type; }
    bool isEnabled() const { return m_enabled; }

    void setName(const QString &name);
    void setEnabled(bool enabled);

    virtual QImage process(const QImage &frame) const = 0;
    virtual QStringList parameterNames() const;
    // 0.0 for a name the kind does not have.
    virtual double parameter(const QString &name) const;
    // Clamps to the parameter's range; an unknown name is ignored.
    virtual void setParameter(const QString &name, double value);
    virtual QJsonObject parametersToJson() const;
    // Missing or non-number values take their default; emits nothing.
    virtual void parametersFromJson(const QJsonObject &json);

    // {"id", "type", "name", "enabled", "parameters"}
    QJsonObject toJson() const;
    // Reads id, name and enabled when present and the parameters; emits nothing.
    void fromJson(const QJsonObject &json);

    static QString typeName(InsertType type);
    static QString displayName(InsertType type);
    // Exact, case-sensitive; anything unknown gives Custom.
    static InsertType typeFromName(const QString &name);

signals:
    void enabledChanged(bool enabled);
    void nameChanged(const QString &name);
    void parameterChanged(const QString &name, double value);
    void parametersChanged();

protected:
    VideoInsert(InsertType type, const QString &name, QObject *parent = nullptr);

private:
    QUuid m_id;
    QString m_name;
    InsertType m_type;
    bool m_enabled = true;
};

// Null stays null; Format_ARGB32 gives a deep copy; anything else is converted.
QImage toArgb32(const QImage &image);
// Fixed 3x3 box blur of all four channels, edges repeated, each channel the
// integer division of its nine-pixel sum by 9. Returns a Format_ARGB32 image.
QImage boxBlur3x3(const QImage &image);

// The range of one parameter and its stored value. Brightness and hue shift
// are compared with an offset so that values near zero compare sensibly.
struct VideoInsertParameter
{
    const char *name;
    double defaultValue;
    double minimum;
    double maximum;
    double compareOffset;
    double value;
};

// Base of the kinds that have parameters: access by name, clamping, JSON.
class VideoParameterInsert : public VideoInsert
{
    Q_OBJECT
public:
    QStringList parameterNames() const override;
    double parameter(const QString &name) const override;
    void setParameter(const QString &name, double value) override;
    QJsonObject parametersToJson() const override;
    void parametersFromJson(const QJsonObject &json) override;

protected:
    VideoParameterInsert(InsertType type, QList<VideoInsertParameter> parameters, QObject *parent);
    double value(int index) const { return m_parameters[index].value; }

private:
    int indexOf(const QString &name) const;

    QList<VideoInsertParameter> m_parameters;
};

class VideoColorCorrectionInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoColorCorrectionInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

class VideoBrightnessContrastInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoBrightnessContrastInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

class VideoSaturationInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoSaturationInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

class VideoGammaInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoGammaInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

// Rotates the HSL hue without a colour object per pixel: the result may
// differ from a QColor round trip by one level per channel.
class VideoHueInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoHueInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

class VideoGrayscaleInsert : public VideoInsert
{
    Q_OBJECT
public:
    explicit VideoGrayscaleInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

class VideoInvertInsert : public VideoInsert
{
    Q_OBJECT
public:
    explicit VideoInvertInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

class VideoOpacityInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoOpacityInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

// Mixes the frame with its 3x3 box blur by "amount".
class VideoBlurInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoBlurInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};

// Unsharp mask against the 3x3 box blur, scaled by "amount".
class VideoSharpenInsert : public VideoParameterInsert
{
    Q_OBJECT
public:
    explicit VideoSharpenInsert(QObject *parent = nullptr);
    QImage process(const QImage &frame) const override;
};
