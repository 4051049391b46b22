#pragma once

// Files the tests read from tests/data/, carried in the repository. A test
// checks each with ORV_REQUIRE_TEST_DATA before use: missing data fails the
// test, it never passes or skips quietly.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace TestData {
// The Open Fixture Library's files, with its licence.
inline QString oflFolder()
{
    return QDir::cleanPath(QStringLiteral(ORVALIS_SOURCE_DIR "/tests/data/ofl"));
}
inline QString ofl(const QString &relative)
{
    return oflFolder() + QLatin1Char('/') + relative;
}
} // namespace TestData

// Fails the test when the file or folder is missing.
#define ORV_REQUIRE_TEST_DATA(path)                                                                                   \
    QVERIFY2(QFileInfo::exists(path), qPrintable(QStringLiteral("test data missing: %1").arg(path)))
