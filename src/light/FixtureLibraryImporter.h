#pragma once

#include "light/FixtureDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// Reads fixture definition files for the library scan.
class FixtureLibraryImporter
{
public:
    virtual ~FixtureLibraryImporter();

    virtual QString name() const = 0;
    // Answers without side effects.
    virtual bool canImport(const QString &filePath) const = 0;
    // The definitions of one file; failures are appended to errors when given.
    virtual QList<FixtureDefinition> importFile(const QString &filePath, QStringList *errors = nullptr) const = 0;
};

// The library's importer. Accepts fixture files of both formats; reads the
// program's own definition form only: files in the Open Fixture Library form
// yield no definition for now and are reported as such.
class OpenFixtureLibraryImporter : public FixtureLibraryImporter
{
public:
    QString name() const override;
    bool canImport(const QString &filePath) const override;
    QList<FixtureDefinition> importFile(const QString &filePath, QStringList *errors = nullptr) const override;
};

} // namespace Orvalis::Light
