/*
 * Checks the source tree and the built libraries against the areas' list. initTestCase reads that
 * list into m_areas, and the include and widget slots walk it. Includes are judged by the full set
 * of areas reachable through links, folder sizes by a plain directory walk, and the widget rule by
 * the NEEDED entries readelf prints for each library. Include and folder faults are gathered and
 * reported together, while the widget slot stops at its first.
 */
#include "OrvTest.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

// The layout of src/ as the build describes it (areas.txt, written by
// src/CMakeLists.txt): includes point down the area list, folders stay
// small enough to read, and the areas without widgets need no QtWidgets.

namespace {

// Source files a folder may hold directly before it should be split.
constexpr int kFolderLimit = 60;

// One line of the list. The links are the direct ones only; reachable() follows them further.
struct Area
{
    QString name;
    bool noWidgets = false;
    QString library;
    QStringList links;
};

QList<Area> readAreas()
{
    QList<Area> areas;
    QFile file(QStringLiteral(ORVALIS_AREAS_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the areas' list %s", ORVALIS_AREAS_FILE);
    while (!file.atEnd()) {
        // simplified() trims the line end and folds runs of blanks, so the split gives no empty
        // fields. The line "light no-widgets lib.so core,net" gives four fields, the last holding
        // two links.
        const QStringList fields = QString::fromUtf8(file.readLine()).simplified().split(QLatin1Char(' '));
        // Blank and short lines are skipped. An area that links nothing has just three fields and
        // keeps an empty links list.
        if (fields.size() < 3)
            continue;
        Area area;
        area.name = fields.at(0);
        area.noWidgets = fields.at(1) == QLatin1String("no-widgets");
        area.library = fields.at(2);
        if (fields.size() > 3)
            area.links = fields.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
        areas.append(area);
    }
    return areas;
}

// Every area an area may include: itself and what it links, followed down.
QHash<QString, QSet<QString>> reachable(const QList<Area> &areas)
{
    QHash<QString, QStringList> links;
    for (const Area &area : areas)
        links.insert(area.name, area.links);
    QHash<QString, QSet<QString>> reach;
    for (const Area &area : areas) {
        QSet<QString> seen{area.name};
        QStringList pending = area.links;
        // Walks the links with a list of pending names. The seen set drops repeats, so even a
        // cycle of links ends. If a links b and b links c, a reaches a, b and c.
        while (!pending.isEmpty()) {
            const QString next = pending.takeLast();
            if (seen.contains(next))
                continue;
            seen.insert(next);
            pending += links.value(next);
        }
        reach.insert(area.name, seen);
    }
    return reach;
}

QString sourceDir()
{
    // The macro has to expand to a string literal, since "/src" is joined to it by the
    // preprocessor's literal concatenation.
    return QStringLiteral(ORVALIS_SOURCE_DIR "/src");
}

bool isSource(const QString &name)
{
    return name.endsWith(QLatin1String(".cpp")) || name.endsWith(QLatin1String(".h"));
}

// The shared libraries a library names as needed.
QStringList neededLibraries(const QString &library, QString *error)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), library});
    // waitForFinished() is false both when readelf can't be started and when it runs past 30
    // seconds. On success the error text is left untouched, so callers must pass in an empty
    // string.
    if (!readelf.waitForFinished(30000) || readelf.exitStatus() != QProcess::NormalExit || readelf.exitCode() != 0) {
        *error = QStringLiteral("readelf -d %1 failed: %2 %3")
                     .arg(library, readelf.errorString(), QString::fromLocal8Bit(readelf.readAllStandardError()));
        return {};
    }
    QStringList needed;
    // Matches only the tag and the brackets, not the words between them, which may be translated.
    // A line ending in "[libQt6Widgets.so.6]" gives "libQt6Widgets.so.6".
    static const QRegularExpression line(QStringLiteral("\\(NEEDED\\).*\\[([^\\]]+)\\]"));
    auto matches = line.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput()));
    while (matches.hasNext())
        needed << matches.next().captured(1);
    return needed;
}

} // namespace

class TestStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_areas = readAreas();
        QVERIFY2(m_areas.size() > 2, "the areas' list is empty");
        for (const Area &area : std::as_const(m_areas))
            QVERIFY2(QFileInfo(sourceDir() + QLatin1Char('/') + area.name).isDir(), qPrintable(area.name));
    }

    // No source includes a header of an area its own does not link.
    void includesPointDown()
    {
        const QHash<QString, QSet<QString>> reach = reachable(m_areas);
        QSet<QString> names;
        for (const Area &area : std::as_const(m_areas))
            names.insert(area.name);
        // The multiline option lets ^ match at each line start. "core/Factory.h" in quotes
        // captures "core"; angle brackets and quoted names without a folder don't match.
        static const QRegularExpression include(QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]+\"([a-z]+)/[^\"]*\""),
                                                QRegularExpression::MultilineOption);
        QStringList faults;
        int files = 0;
        for (const Area &area : std::as_const(m_areas)) {
            QDirIterator it(sourceDir() + QLatin1Char('/') + area.name, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!isSource(path))
                    continue;
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
                while (matches.hasNext()) {
                    const auto match = matches.next();
                    const QString target = match.captured(1);
                    // A folder that is no area is let pass. An area's own name is in its reach, so
                    // its own headers are never faults.
                    if (names.contains(target) && !reach.value(area.name).contains(target))
                        faults << QStringLiteral("%1: %2").arg(path.mid(sourceDir().size() + 1), match.captured(0));
                }
            }
        }
        // A wrong source folder would yield no files and so no faults; this keeps the slot from
        // passing on nothing.
        QVERIFY2(files > 100, "too few sources found: wrong source folder?");
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("includes that run up the area list:\n") + faults.join('\n')));
    }

    void foldersStaySmall()
    {
        QStringList crowded;
        // The iterator returns only folders below its start, so src/ itself is put in first. Each
        // folder is then counted for its direct files alone.
        QStringList folders{sourceDir()};
        QDirIterator it(sourceDir(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        for (const QString &folder : std::as_const(folders)) {
            int count = 0;
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                count += isSource(name) ? 1 : 0;
            if (count > kFolderLimit)
                crowded << QStringLiteral("%1: %2 files").arg(folder).arg(count);
        }
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join('\n')));
    }

    // The light engine is among the areas without widgets, and none of them
    // needs QtWidgets or an area that does.
    void noWidgetsWhereNoneBelong()
    {
        QSet<QString> widgetLibraries{QStringLiteral("libQt6Widgets")};
        bool lightFound = false;
        for (const Area &area : std::as_const(m_areas)) {
            // All areas are gone through before any library is checked, since one may need an area
            // listed after it. "libcore.so.1" is cut to "libcore", so version suffixes don't
            // matter in the comparison.
            if (!area.noWidgets)
                widgetLibraries.insert(QFileInfo(area.library).completeBaseName().section(QLatin1Char('.'), 0, 0));
            if (area.name == QLatin1String("light")) {
                lightFound = true;
                QVERIFY2(area.noWidgets, "the light engine must build without widgets");
            }
        }
        QVERIFY(lightFound);
        for (const Area &area : std::as_const(m_areas)) {
            if (!area.noWidgets)
                continue;
            QString error;
            const QStringList needed = neededLibraries(area.library, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // An empty list would pass the loop below unchecked, so it counts as a failure.
            QVERIFY2(!needed.isEmpty(), qPrintable(area.library));
            for (const QString &library : needed)
                QVERIFY2(!widgetLibraries.contains(library.section(QLatin1Char('.'), 0, 0)),
                         qPrintable(QStringLiteral("%1 needs %2").arg(area.library, library)));
        }
    }

private:
    QList<Area> m_areas;
};

ORV_TEST_MAIN(TestStructure)
#include "tst_structure.moc"
