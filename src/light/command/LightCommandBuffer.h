#pragma once

#include "light/command/LightCommandToken.h"

#include <QList>
#include <QObject>

namespace Orvalis::Light {

// The command line as entered so far: an ordered list of tokens, checked
// for nothing. bufferChanged is emitted once per change of the list and
// never when an operation leaves it as it was.
class LightCommandBuffer : public QObject
{
    Q_OBJECT

public:
    explicit LightCommandBuffer(QObject *parent = nullptr);
    ~LightCommandBuffer() override;

    QList<LightCommandToken> tokens() const;
    bool isEmpty() const;
    bool hasPlease() const;

    void addToken(const LightCommandToken &token);
    void removeLastToken();
    void clear();

    // The tokens' texts joined by single spaces.
    QString displayText() const;

signals:
    void bufferChanged();

private:
    QList<LightCommandToken> m_tokens;
};

} // namespace Orvalis::Light
