#pragma once

#include <QList>
#include <QString>

// The light keypad's command line: "<n> [THRU <m>] [@ <0-100 | FULL | 0>]",
// n and m being 1-based positions in the patch's fixture list.
class LightCommandParser
{
public:
    struct Command
    {
        bool valid = false;
        int first = 0; // first <= last
        int last = 0;
        bool hasLevel = false;
        double level = 0.0; // 0 to 1
    };

    // Words are separated by spaces, case ignored; anything else is invalid.
    static Command parse(const QString &line);

    // "1-3, 5" for the positions {5, 1, 2, 3}; duplicates count once.
    static QString rangesText(QList<int> positions);
};
