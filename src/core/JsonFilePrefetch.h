#pragma once

#include "core/Utility.h"

#include <QString>

// Starts reading and parsing a show file on a thread of its own; the next
// Utility::openJsonFile of the same path and format takes that read (and
// tells its errors as its own), unless the file changed since. GUI thread.
void prefetchJsonFile(const QString &path, Utility::SaveFormat format = Utility::Json);
