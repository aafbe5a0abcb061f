#pragma once

#include <QString>
#include <QStringList>

class Prompter;

// The capture program's message boxes live in a module of their own, loaded only once a run
// has boxes to show: a run that shows none never loads the widget and GUI libraries, whose
// loading costs more than a whole capture.
namespace MessageBoxModule {

// The module's file name, found beside the program or in the main program's folder.
QString fileName();

// The module's entry: makes a widget application unless one runs, titles it, loads the Chinese
// texts and calls show with real message boxes.
using ShowBoxes = void (*)(int *argc, char **argv, const QString *applicationName,
                           void (*show)(Prompter &boxes, void *context), void *context);
inline constexpr char entryName[] = "kestrowShowBoxes";

// Loads the module from the first folder that holds it and returns its entry; nullptr, with
// why in error, when none does.
ShowBoxes load(const QStringList &folders, QString *error);

} // namespace MessageBoxModule
