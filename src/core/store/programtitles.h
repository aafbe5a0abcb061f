#pragma once

#include <QString>

// The titles of the programs' message boxes, which are also their application names.
namespace ProgramTitle {

// The main program: its notices and failure boxes, which the watchdog tells apart by it.
inline QString mainProgram()
{
    return QStringLiteral("nvprint");
}

// The capture program.
inline QString captureProgram()
{
    return QStringLiteral("nvzzcj");
}

} // namespace ProgramTitle
