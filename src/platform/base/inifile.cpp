/*
 * Keeps an INI file as a list of text lines and answers each read or edit by scanning them:
 * findSection gives a section's header index and the index after its last line, findKey looks for
 * a key only inside that range, and the edit methods change, insert or remove single lines so
 * everything else stays as read. load() decodes the bytes (UTF-8 first, then GBK unless a byte
 * order mark was there), keeps the line break style, notes whether the text went unread and checks
 * each line's form. save() joins the lines with that break and writes UTF-8, and refuses when
 * load() could not read the text.
 */
#include "inifile.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "gbkcodec.h"

namespace {

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// "[name]" gives name; anything else gives false.
bool sectionName(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    // The last ']' closes the name, so "[ Main ] ; note" gives "Main". Index 0 is the '[', so
    // close < 1 only happens when there is no ']' at all.
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

// "key=value" gives key and value; comments, blanks and sections give false.
bool keyValue(const QString &line, QString *key, QString *value = nullptr)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed) || trimmed.startsWith(QLatin1Char('[')))
        return false;
    // The first '=' splits, so "a = b = c" gives key "a" and value "b = c"; a line starting with
    // '=' has no key and is rejected.
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return false;
    *key = trimmed.left(equals).trimmed();
    if (key->isEmpty())
        return false;
    if (value)
        *value = trimmed.mid(equals + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString singleLine(QString value)
{
    // CR LF goes first so the pair becomes one space, not two: "a\r\nb" gives "a b".
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    load();
}

bool IniFile::load()
{
    // Resets everything, so a second load, or one that fails, keeps nothing from the text read
    // before.
    m_lines.clear();
    m_newline = QStringLiteral("\n");
    m_byteOrderMark = false;
    m_gbk = false;
    m_textUnread = false;
    m_errorString.clear();

    QFile file(m_path);
    // A missing file leaves no lines and no error; save() later creates it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        // A folder in the file's place holds no text that a write could lose.
        m_textUnread = QFileInfo(m_path).isFile();
        m_errorString = QStringLiteral("无法读取文件“%1”：%2").arg(m_path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_byteOrderMark = true;
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // A byte order mark says UTF-8, so such a file is not tried as GBK.
        bool gbkRead = false;
        // A file that is neither UTF-8 nor GBK keeps no lines and is marked unread, so save() will
        // not overwrite it.
        const QString gbk = m_byteOrderMark ? QString() : Gbk::decode(bytes, &gbkRead);
        if (!gbkRead) {
            m_textUnread = true;
            m_errorString = QStringLiteral("文件“%1”既不是 UTF-8 也不是 GBK 编码的文本，无法读取。")
                                .arg(m_path);
            return false;
        }
        text = gbk;
        m_gbk = true;
    }

    // One CR LF anywhere makes every line be written back with CR LF.
    if (text.contains(QLatin1String("\r\n")))
        m_newline = QStringLiteral("\r\n");
    m_lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: "a\n\n" splits into "a", "", "" and keeps "a", "",
    // which text() turns back into "a\n\n".
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    for (QString &line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }

    // Only the first bad line is reported, by its 1-based number. The lines stay loaded, so values
    // can still be read from a file that is not well formed.
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        QString name;
        if (trimmed.isEmpty() || isComment(trimmed) || sectionName(trimmed, &name) ||
            keyValue(trimmed, &name))
            continue;
        m_errorString = QStringLiteral("文件“%1”第 %2 行格式不正确。").arg(m_path).arg(i + 1);
        break;
    }
    return m_errorString.isEmpty();
}

// The first section with a matching name wins. Its range ends at the next header of any name: for
// [A], x=1, [B], [A] it is header 0, end 2. Keys above the first header belong to no section.
IniFile::Range IniFile::findSection(const QString &section) const
{
    Range range;
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!sectionName(m_lines.at(i), &name))
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(name, section))
            range.header = i;
    }
    // The last section in the file runs to the end of the lines.
    if (range.header >= 0)
        range.end = int(m_lines.size());
    return range;
}

int IniFile::findKey(const Range &range, const QString &key) const
{
    QString name;
    // Callers pass only a found range (header >= 0); the first matching key in the range is
    // returned.
    for (int i = range.header + 1; i < range.end; ++i) {
        if (keyValue(m_lines.at(i), &name) && sameName(name, key))
            return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    const Range range = findSection(section);
    if (range.header < 0)
        return defaultValue;
    const int line = findKey(range, key);
    if (line < 0)
        return defaultValue;
    QString name, value;
    keyValue(m_lines.at(line), &name, &value);
    return value;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const Range range = findSection(section);
    return range.header >= 0 && findKey(range, key) >= 0;
}

bool IniFile::containsSection(const QString &section) const
{
    return findSection(section).header >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    const Range range = findSection(section);
    if (range.header < 0)
        return result;
    QString name;
    for (int i = range.header + 1; i < range.end; ++i) {
        // Duplicates are compared without case, and the first spelling is kept.
        if (keyValue(m_lines.at(i), &name) && !result.contains(name, Qt::CaseInsensitive))
            result.append(name);
    }
    return result;
}

QStringList IniFile::sections() const
{
    QStringList result;
    QString name;
    for (const QString &line : m_lines) {
        if (sectionName(line, &name) && !result.contains(name, Qt::CaseInsensitive))
            result.append(name);
    }
    return result;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Only the value is cleaned: "a\nb " is stored as "a b". The key is written as given.
    const QString cleanValue = singleLine(value).trimmed();
    const Range range = findSection(section);
    if (range.header < 0) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        // A new section goes at the end of the file, with no blank line added before it.
        m_lines.append(key + QLatin1Char('=') + cleanValue);
        return;
    }
    const int line = findKey(range, key);
    if (line >= 0) {
        QString name;
        keyValue(m_lines.at(line), &name);
        // The key keeps its spelling from the file; only the value part of the line changes.
        m_lines[line] = name + QLatin1Char('=') + cleanValue;
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    int insertAt = range.end;
    // With header 2, "a=1" at 3, blanks at 4 and 5 and the next header at 6, the walk stops at 4,
    // so the key goes right after "a=1". In an empty section it goes right after the header.
    while (insertAt > range.header + 1 && m_lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, key + QLatin1Char('=') + cleanValue);
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    Range range = findSection(section);
    if (range.header < 0)
        return;
    // Removes every line of the key in the section, searching again from the header after each
    // removal. end shrinks with each removal so the range never reaches into the next section.
    for (int line = findKey(range, key); line >= 0; line = findKey(range, key)) {
        m_lines.removeAt(line);
        --range.end;
    }
}

void IniFile::removeSection(const QString &section)
{
    const Range range = findSection(section);
    if (range.header < 0)
        return;
    // Only the first section of that name goes, from its header to the next header; later
    // duplicates stay.
    m_lines.remove(range.header, range.end - range.header);
}

QString IniFile::text() const
{
    QString result;
    for (const QString &line : m_lines)
        result += line + m_newline;
    return result;
}

bool IniFile::save(QString *error) const
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("无法保存文件“%1”：%2").arg(m_path, reason);
        return false;
    };
    // What could not be read would be lost by a write.
    if (m_textUnread)
        return fail(QStringLiteral("文件的内容无法读取，为免丢失其中的内容，文件保持原样。"));

    QByteArray bytes;
    // A byte order mark is written again only when the file had one. A file read as GBK is written
    // as UTF-8 without one.
    if (m_byteOrderMark)
        bytes = "\xEF\xBB\xBF";
    bytes += text().toUtf8();

    const QFileInfo info(m_path);
    if (info.isFile()) {
        // Nothing to change: not even a read-only file is a failure then.
        QFile current(m_path);
        // When the file cannot be opened for reading, this comparison fails and the permission
        // check below still applies.
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) {
            if (error)
                error->clear();
            return true;
        }
        // Root may replace any file; a mode that lets nobody write still means "keep it".
        const QFile::Permissions anyWrite =
            QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (!(info.permissions() & anyWrite) || !info.isWritable())
            return fail(QStringLiteral("文件是只读的，保持原样。"));
    }
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹“%1”。").arg(info.absolutePath()));

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so each
    // failure return below leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    if (error)
        error->clear();
    return true;
}
