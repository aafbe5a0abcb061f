#pragma once

#include <QString>
#include <QStringList>

// A settings file in the INI layout, read and written by us rather than QSettings: section and
// key names match without regard to case, values are UTF-8 text, and a write changes only the
// line of its key, so comments, key order and foreign sections stay as they were.
//
// Values are read with surrounding blanks trimmed; a key present with an empty value reads as
// "" rather than the default. Values are single lines: line breaks written into a value become
// spaces. Where a file holds a section or key twice, the first one is read and written.
class IniFile {
public:
    // Reads the file at once (see load()).
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // Reads the file again. A missing file reads as empty and is no error. An unreadable file
    // reads as empty and a file that is not UTF-8 is read with replacement characters; both
    // return false with errorString() set.
    bool load();
    // False when the file read by load() could not be read, was not UTF-8 or held lines that
    // are neither sections, keys, comments nor blank.
    bool isWellFormed() const { return m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; }

    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    bool containsSection(const QString &section) const;
    // Key names of a section in file order, as spelled in the file.
    QStringList keys(const QString &section) const;
    // Section names in file order, as spelled in the file.
    QStringList sections() const;

    // Rewrites the key's line in place, or appends the key to the end of its section; a missing
    // section is added at the end of the file under the name given here.
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Writes the file atomically, creating its folder. On failure returns false and sets
    // *error (when given) to a text for the user; the file is then left as it was.
    bool save(QString *error = nullptr) const;

    // The file's text as save() would write it.
    QString text() const;

private:
    struct Range {
        int header = -1; // index of the section line, -1 when missing
        int end = -1;    // index after the section's last line
    };
    Range findSection(const QString &section) const;
    int findKey(const Range &range, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    QString m_newline = QStringLiteral("\n");
    bool m_byteOrderMark = false;
    QString m_errorString;
};
