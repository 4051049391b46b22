#pragma once

// Translates the given texts of one context, standing in for a language
// switch in tests.

#include <QHash>
#include <QString>
#include <QTranslator>

class FakeTranslator : public QTranslator
{
public:
    FakeTranslator(QHash<QString, QString> texts, const char *context)
        : m_texts(std::move(texts))
        , m_context(context)
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, m_context) != 0)
            return QString();
        return m_texts.value(QString::fromUtf8(source));
    }

private:
    QHash<QString, QString> m_texts;
    const char *m_context;
};
