#pragma once

#include <QString>
#include <QStringList>

// A settings file in the INI layout, read and written by us rather than QSettings: section and
// key names match without regard to case, and a write changes only the line of its key, so
// comments, key order and foreign sections stay as they were.
//
// Files are written in UTF-8. A file that is not UTF-8 is read as GBK, the code page the
// Windows programs wrote their settings in, and is written in UTF-8 from then on. A file whose
// text could not be read (neither UTF-8 nor GBK, or not readable at all) is never written:
// save() refuses, so nothing it held is lost. Neither is a read-only file, whose permission
// bits grant writing to nobody, even where the user could replace it (root).
//
// Values are read with surrounding blanks trimmed; a key present with an empty value reads as
// "" rather than the default. Values are single lines: line breaks written into a value become
// spaces. Where a file holds a section or key twice, the first one is read and written.
class IniFile {
public:
    // Reads the file at once (see load()).
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // Reads the file again. A missing file reads as empty and is no error. A file that cannot
    // be read, or is neither UTF-8 nor GBK, reads as empty and returns false with
    // errorString() set.
    bool load();
    // False when the file read by load() could not be read or held lines that are neither
    // sections, keys, comments nor blank.
    bool isWellFormed() const { return m_errorString.isEmpty(); }
    // False when the file exists but its text could not be read (it could not be opened, or
    // is neither UTF-8 nor GBK); save() then refuses.
    bool textWasRead() const { return !m_textUnread; }
    // True when the file was read as GBK.
    bool wasGbk() const { return m_gbk; }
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

    // Writes the file atomically in UTF-8, creating its folder; a file that already holds
    // exactly these bytes is not touched. On failure (also: a read-only file, or one whose
    // text could not be read) returns false and sets *error (when given) to a text for the
    // user; the file is then left as it was, its permissions too.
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
    bool m_gbk = false;
    bool m_textUnread = false;
    QString m_errorString;
};
