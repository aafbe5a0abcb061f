#pragma once

class QString;

// Opens a file with the program the desktop associates with it, starts it when it is an
// executable program, or opens an address ("http://...", "mailto:...") in its program.
// Returns 0 on success and non-zero otherwise (2 when the file does not exist).
int ShellOpen(const QString &file);

// Starts an executable program on its own (it outlives this one) in programFolder, with
// programFolder as its program folder (Paths::programFolderVariable) whatever folder this
// program runs for; the rest of the environment is this program's. Returns false when the
// file is not an executable program or cannot be started.
bool StartProgramFor(const QString &program, const QString &programFolder);
