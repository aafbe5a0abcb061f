#pragma once

#include <QString>

#include "connection.h"

// The capture program's place in the capture folder (<ProgramFiles>/brevlin7): its copy of the
// program, the context-menu page, its settings copy, and the browser's context-menu entry with
// the outside library that registers it.
namespace CaptureInstall {

QString menuText(); // the entry's text
QString menuKey();  // HKEY_CURRENT_USER\...\MenuExt\<menu text>
QString pagePath(); // the capture folder's "Brevlin.htm"
// The registering library beside the main program ("brevlin" with the system's suffix).
QString libraryPath();
// Tests only: another library in its place; empty returns to the usual one.
void setLibraryPath(const QString &path);

// At every first showing, silently; no step stops the next: the folders, the page and the
// capture program when missing, the settings copy from settingsFile always, and on the first
// run (szb.mm "1") the entry and the registration ("2", back to "1" when registering failed).
void refresh(const Connection &db, const QString &settingsFile);

// Calls the library's DllRegisterServer / DllUnregisterServer. The result is the library's,
// 0 for success; -1 when the library or the function is missing (*error says why).
int registerLibrary(QString *error = nullptr);
int unregisterLibrary(QString *error = nullptr);

// The file of the capture program's message boxes, which goes with the program.
QString messageBoxModule();

// The capture program and its message boxes from the program folder into the capture folder;
// replace says whether an existing copy is replaced. Returns false when it could not be copied.
bool copyProgram(bool replace);

void writeMenuEntry();  // throws RegistryError
void deleteMenuEntry(); // throws RegistryError
bool menuEntryExists();

} // namespace CaptureInstall
