#pragma once

// Organisation, domain, application name and version of the program.
// Called before the QApplication exists so that every default QSettings
// resolves to this scope.
void applyApplicationIdentity();

// A file-size limit makes a write fail (and be reported) instead of
// killing the program mid-save: the signal it sends is ignored.
void ignoreFileSizeLimitSignal();

// Video frames are large blocks allocated and freed every frame: the C
// library keeps them for reuse instead of handing each back to the system
// and faulting fresh pages in for the next one.
void keepFrameSizedMemory();
