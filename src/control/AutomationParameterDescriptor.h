#pragma once

#include <QString>

// Where an automatable parameter sits: domain, target, parameter and
// sub-parameter, as translated labels and as the key words of its
// automation key, with the words of its owner. The empty record (trackIndex
// -1) stands for a key that is not registered.
struct AutomationParameterDescriptor
{
    QString domainLabel;
    QString targetLabel;
    QString parameterLabel;
    QString subParameterLabel;
    QString domainKey;
    QString targetKey;
    QString parameterKey;
    QString subParameterKey;
    QString key;
    QString displayPath;
    QString ownerDomain;
    QString ownerLabel;
    QString ownerType;
    QString ownerName;
    int trackIndex = -1;
};
