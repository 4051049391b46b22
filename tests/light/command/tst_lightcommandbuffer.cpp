/*
 * Feeds tokens made by LightCommandParser into a LightCommandBuffer and watches three things
 * together: the stored list with its joined text, the bufferChanged signal and the debug log. Each
 * case builds its own buffer, so counts start from zero. init turns on the debug category before
 * each case because the log comparisons depend on it, and cleanup puts the filter rules back
 * afterwards.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/command/LightCommandBuffer.h"
#include "light/command/LightCommandParser.h"

#include <QLoggingCategory>
#include <QSignalSpy>

using namespace Orvalis::Light;

class TestLightCommandBuffer : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true")); }
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // Each change emits once and logs once; the text follows the list.
    void changesEmitOnceEach()
    {
        LightCommandBuffer buffer;
        QSignalSpy changed(&buffer, &LightCommandBuffer::bufferChanged);
        LogCapture log;

        for (const LightCommandToken &token : LightCommandParser::tokenize(QStringLiteral("1 thru 5")))
            buffer.addToken(token);
        // The line splits into 1, THRU and 5, so three calls to addToken give three signals.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(buffer.displayText(), QStringLiteral("1 THRU 5"));
        QVERIFY(!buffer.isEmpty());
        QVERIFY(!buffer.hasPlease());
        // One line is logged per token, so index 1 belongs to the second one, THRU.
        QCOMPARE(log.debugLines().value(1), QStringLiteral("LightCommandBuffer: token added THRU -> Thru"));

        buffer.addToken(LightCommandParser::tokenize(QStringLiteral("please")).value(0));
        QVERIFY(buffer.hasPlease());
        QCOMPARE(changed.count(), 4);

        buffer.removeLastToken();
        QCOMPARE(changed.count(), 5);
        QVERIFY(!buffer.hasPlease());
        QCOMPARE(buffer.tokens().size(), 3);
        QCOMPARE(log.debugLines().last(), QStringLiteral("LightCommandBuffer: token removed PLEASE"));

        buffer.clear();
        QCOMPARE(changed.count(), 6);
        QVERIFY(buffer.isEmpty());
        QCOMPARE(buffer.displayText(), QString());
        // The logged count is the number of tokens held before clearing: PLEASE was already
        // removed, which leaves 1, THRU and 5.
        QCOMPARE(log.debugLines().last(), QStringLiteral("LightCommandBuffer: cleared 3 tokens"));
    }

    // Any token in any order is kept, a Please in the middle included.
    void storesWithoutChecking()
    {
        LightCommandBuffer buffer;
        const auto tokens = LightCommandParser::tokenize(QStringLiteral("please @ store please"));
        for (const LightCommandToken &token : tokens)
            buffer.addToken(token);
        QCOMPARE(buffer.tokens().size(), 4);
        QCOMPARE(buffer.displayText(), QStringLiteral("PLEASE @ STORE PLEASE"));
    }

    // On an empty buffer clear and removeLastToken change nothing: no
    // signal, no log line.
    void emptyOperationsAreSilent()
    {
        LightCommandBuffer buffer;
        QSignalSpy changed(&buffer, &LightCommandBuffer::bufferChanged);
        LogCapture log;
        buffer.clear();
        buffer.removeLastToken();
        QCOMPARE(changed.count(), 0);
        QVERIFY(log.debugLines().isEmpty());

        // Repeats the check on a buffer that became empty by removal. The signal and log records
        // are wiped first, so only the last two calls are measured.
        buffer.addToken(LightCommandToken());
        buffer.removeLastToken();
        log.clear();
        changed.clear();
        buffer.removeLastToken();
        buffer.clear();
        QCOMPARE(changed.count(), 0);
        QVERIFY(log.debugLines().isEmpty());
    }
};

ORV_TEST_MAIN(TestLightCommandBuffer)
#include "tst_lightcommandbuffer.moc"
