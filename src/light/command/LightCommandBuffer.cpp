/*
 * Keeps the entered tokens in order and joins their texts for display. Edits change the list first
 * and signal afterwards, so a slot that reads the buffer sees the new state.
 */
#include "light/command/LightCommandBuffer.h"

#include "base/Logging.h"

#include <QStringList>

#include <algorithm>

namespace Orvalis::Light {

LightCommandBuffer::LightCommandBuffer(QObject *parent)
    : QObject(parent)
{
}

LightCommandBuffer::~LightCommandBuffer() = default;

QList<LightCommandToken> LightCommandBuffer::tokens() const
{
    // The caller gets an implicitly shared copy, so later edits of the buffer do not reach a list
    // it has kept.
    return m_tokens;
}

bool LightCommandBuffer::isEmpty() const
{
    return m_tokens.isEmpty();
}

bool LightCommandBuffer::hasPlease() const
{
    return std::any_of(m_tokens.cbegin(), m_tokens.cend(), [](const LightCommandToken &token) {
        return token.type == LightCommandTokenType::Please;
    });
}

void LightCommandBuffer::addToken(const LightCommandToken &token)
{
    m_tokens.append(token);
    qCDebug(lcLight).noquote() << "LightCommandBuffer: token added" << token.text << "->"
                               << lightCommandTokenTypeName(token.type);
    emit bufferChanged();
}

void LightCommandBuffer::removeLastToken()
{
    if (m_tokens.isEmpty())
        return;
    // takeLast() must not run on an empty list, hence the return above. The removed token is held
    // in a copy because the log still needs its text.
    const LightCommandToken removed = m_tokens.takeLast();
    qCDebug(lcLight).noquote() << "LightCommandBuffer: token removed" << removed.text;
    emit bufferChanged();
}

void LightCommandBuffer::clear()
{
    if (m_tokens.isEmpty())
        return;
    qCDebug(lcLight).noquote() << "LightCommandBuffer: cleared" << m_tokens.size() << "tokens";
    m_tokens.clear();
    emit bufferChanged();
}

QString LightCommandBuffer::displayText() const
{
    QStringList words;
    words.reserve(m_tokens.size());
    for (const LightCommandToken &token : m_tokens)
        words.append(token.text);
    return words.join(QLatin1Char(' '));
}

} // namespace Orvalis::Light
