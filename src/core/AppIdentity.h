#pragma once

// Organisation, domain, application name and version of the program.
// Called before the QApplication exists so that every default QSettings
// resolves to this scope.
void applyApplicationIdentity();
