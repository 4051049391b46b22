#pragma once

#include <QString>

// A short English description of an audio library error code, for logs.
QString audioErrorText(int code);
