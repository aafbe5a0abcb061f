#pragma once

class QString;

// Opens a file with the program the desktop associates with it, starts it when it is an
// executable program, or opens an address ("http://...", "mailto:...") in its program.
// Returns 0 on success and non-zero otherwise (2 when the file does not exist).
int ShellOpen(const QString &file);
