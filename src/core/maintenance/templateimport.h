#pragma once

#include <QString>

// Copies a report template chosen by the user into the program's template folder under its
// own file name. A template of that name is replaced only whole: the copy is written under a
// temporary name in the folder and then renamed over it, so a failed import leaves the
// folder as it was.
class TemplateImport {
public:
    // Returns the path of the imported template, or an empty text with the reason in error.
    static QString copyInto(const QString &source, const QString &folder, QString *error);
};
