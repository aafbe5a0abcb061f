/*
 * Reads the first sheet of a spreadsheet file. SheetReader::open looks at the first kilobyte to
 * pick the .xls, .xlsx or comma-separated reader, and Spreadsheet::read drains any reader into a
 * whole table. The comma-separated reader makes one pass over the file with two byte validators to
 * choose UTF-8, GB18030 or code page 936. It then decodes the file again a piece at a time into a
 * buffer that the field parser consumes by position, capping each row's characters by
 * SpreadsheetLimits. The file also defines the error types and the number, date and size texts
 * that the other readers share.
 */
#include "spreadsheet.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <QDate>
#include <QLocale>

#include "boundedfile.h"
#include "gbkcodec.h"

namespace {

// QString::toStdString gives UTF-8, which the exception's technical message is built from.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Both the encoding scan and decoding read pieces of this size, so memory stays bounded whatever
// the file's length.
constexpr qint64 chunkBytes = 256 * 1024;

// The index of the first byte at or after i that may not be ASCII: whole words of ASCII are
// passed over at once, and most of an export is ASCII.
qint64 pastAscii(const uchar *p, qint64 i, qint64 size)
{
    // The mask picks each byte's high bit, so any byte of 0x80 or more stops the skip. memcpy
    // loads the word without needing p + i aligned, and a tail of under eight bytes is left to the
    // caller's byte loop.
    while (i + 8 <= size) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    return i;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut off.
class Utf8Check {
public:
    // The bytes still owed and the range of the next byte survive between calls, so a character
    // split across two pieces is checked as one; after an invalid byte, further calls do nothing.
    void add(const char *data, qint64 size)
    {
        const auto *p = reinterpret_cast<const uchar *>(data);
        for (qint64 i = 0; i < size && m_valid; ++i) {
            // The fast skip runs only between characters; reaching size means the piece ended on
            // ASCII.
            if (m_need == 0 && (i = pastAscii(p, i, size)) == size)
                break;
            const uchar b = p[i];
            if (m_need == 0) {
                if (b < 0x80)
                    continue;
                // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms, so valid two-byte
                // leads start at 0xC2.
                if (b >= 0xC2 && b <= 0xDF) {
                    m_need = 1;
                    m_low = 0x80, m_high = 0xBF;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    m_need = 2;
                    // Narrowing the first continuation byte refuses bad forms: after 0xE0 it must
                    // be 0xA0 or more (else overlong), and after 0xED at most 0x9F (else a
                    // surrogate).
                    m_low = b == 0xE0 ? 0xA0 : 0x80;
                    m_high = b == 0xED ? 0x9F : 0xBF;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    m_need = 3;
                    // After 0xF0 the next byte must be 0x90 or more, and after 0xF4 at most 0x8F,
                    // keeping code points at or below U+10FFFF; leads from 0xF5 up fall to the
                    // else branch.
                    m_low = b == 0xF0 ? 0x90 : 0x80;
                    m_high = b == 0xF4 ? 0x8F : 0xBF;
                } else {
                    m_valid = false;
                }
                continue;
            }
            if (b < m_low || b > m_high) {
                m_valid = false;
                continue;
            }
            // Only the first continuation byte has a narrowed range; later ones take 0x80-0xBF.
            m_low = 0x80, m_high = 0xBF;
            --m_need;
        }
    }
    // valid() also needs no pending sequence, so a file ending mid-character is not UTF-8.
    // failed() lets the scan stop once a bad byte is seen.
    bool valid() const { return m_valid && m_need == 0; }
    bool failed() const { return !m_valid; }

private:
    bool m_valid = true;
    int m_need = 0;
    uchar m_low = 0x80, m_high = 0xBF;
};

// The byte forms of GB18030: one byte below 0x80, two bytes with a lead 0x81-0xFE, four bytes
// with digits in the second and fourth place. Windows code page 936 files may also hold 0x80
// (the euro sign), which GB18030 lacks.
class Gb18030Check {
public:
    // States: 0 between characters, 1 after a lead, 2 after lead and digit, 3 after the third
    // byte. For example, 0x81 0x30 0x81 0x30 runs 0→1→2→3→0.
    void add(const char *data, qint64 size)
    {
        const auto *p = reinterpret_cast<const uchar *>(data);
        for (qint64 i = 0; i < size && m_valid; ++i) {
            if (m_state == 0 && (i = pastAscii(p, i, size)) == size)
                break;
            const uchar b = p[i];
            switch (m_state) {
            case 0:
                // A lone 0x80 is refused here, so a file holding it fails this check and is read
                // as code page 936.
                if (b >= 0x81 && b <= 0xFE)
                    m_state = 1;
                else if (b >= 0x80)
                    m_valid = false;
                break;
            case 1:
                // A digit second byte begins a four-byte form; 0x40-0x7E or 0x80-0xFE completes a
                // two-byte one; 0x7F, 0xFF and bytes below 0x30 or in 0x3A-0x3F are refused.
                if (b >= 0x30 && b <= 0x39)
                    m_state = 2;
                else if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE))
                    m_state = 0;
                else
                    m_valid = false;
                break;
            case 2:
                if (b >= 0x81 && b <= 0xFE)
                    m_state = 3;
                else
                    m_valid = false;
                break;
            default:
                if (b >= 0x30 && b <= 0x39)
                    m_state = 0;
                else
                    m_valid = false;
                break;
            }
        }
    }
    bool valid() const { return m_valid && m_state == 0; }
    bool failed() const { return !m_valid; }

private:
    bool m_valid = true;
    int m_state = 0;
};

// A file over limits.fileBytes becomes a SpreadsheetLimitError naming the bound through
// byteSizeText, such as "256 MB". A file that is not regular, or any other read failure, becomes a
// SpreadsheetError.
[[noreturn]] void cannotOpen(const QString &path, const BoundedFile::ReadError &error,
                             const SpreadsheetLimits &limits)
{
    if (error.reason() == BoundedFile::ReadError::Reason::TooLarge)
        throw SpreadsheetLimitError(
            path,
            QStringLiteral("文件大于%1").arg(SpreadsheetReaders::byteSizeText(limits.fileBytes)));
    if (error.reason() == BoundedFile::ReadError::Reason::NotRegular)
        throw SpreadsheetError(path, QStringLiteral("这不是一个普通文件"));
    throw SpreadsheetError(path, QStringLiteral("文件打不开（%1）").arg(error.message()));
}

// Comma-separated text read a piece at a time: each call of next() gives one text row.
class CsvReader : public SheetReader {
public:
    // Opening m_file can throw BoundedFile::ReadError, which openCsv turns into a spreadsheet
    // error; the whole encoding scan runs before the first row.
    CsvReader(const QString &path, const SpreadsheetLimits &limits)
        : m_path(path), m_limits(limits), m_file(path, limits.fileBytes)
    {
        chooseEncoding();
    }

    bool next(SheetRow &out) override
    {
        if (!available())
            return false;
        ++m_row;
        // The caller's list storage is moved in, cleared and moved back out, so a loop over next()
        // does not build a new list for each row.
        m_cells = std::move(out.cells);
        m_cells.clear();
        // The cap counts the whole text row, including commas and line breaks inside quoted cells.
        m_characters = 0;
        for (;;) {
            // readField appends exactly one cell, even an empty one, so "a,,b" gives three cells.
            readField();
            if (!available())
                break;
            const QChar separator = current();
            if (separator == u',') {
                step();
                if (!available()) {
                    m_cells << QString(); // a trailing comma ends with an empty cell
                    break;
                }
                continue;
            }
            // Line break: CR, LF or CR LF.
            ++m_pos;
            if (separator == u'\r' && available() && current() == u'\n')
                ++m_pos;
            break;
        }
        // A row of one empty cell is an empty line.
        if (m_cells.size() == 1 && m_cells.first().isEmpty())
            m_cells.clear();
        // Numbers count text rows, so a quoted cell spanning several lines still gives a single
        // row number.
        out.number = m_row;
        out.cells = std::move(m_cells);
        return true;
    }

private:
    enum class Encoding { Utf8, Gb18030, Windows936 };

    // A first pass over the bytes tells the encoding; nothing is kept.
    void chooseEncoding()
    {
        QByteArray chunk(chunkBytes, Qt::Uninitialized);
        Utf8Check utf8;
        Gb18030Check gb18030;
        qint64 offset = 0;
        for (;;) {
            // The scan reads the same BoundedFile as decoding does, from offset 0, and keeps no
            // bytes.
            const qint64 got = readAt(offset, chunk.data(), chunk.size());
            if (got == 0)
                break;
            // A byte-order mark decides at once, and decoding starts at offset 3 to skip it.
            if (offset == 0 && got >= 3 && chunk.startsWith("\xEF\xBB\xBF")) {
                m_encoding = Encoding::Utf8;
                m_offset = 3;
                openConverter("UTF-8");
                return;
            }
            utf8.add(chunk.constData(), got);
            gb18030.add(chunk.constData(), got);
            offset += got;
            // The scan stops early only when both checks have failed, because a late bad byte
            // could still change the choice.
            if (utf8.failed() && gb18030.failed())
                break;
        }
        // UTF-8 wins when both checks accept the bytes, as they do for pure ASCII; a file that
        // neither accepts is read as code page 936.
        if (utf8.valid())
            m_encoding = Encoding::Utf8;
        else if (gb18030.valid())
            m_encoding = Encoding::Gb18030;
        else
            m_encoding = Encoding::Windows936;
        openConverter(m_encoding == Encoding::Utf8      ? "UTF-8"
                      : m_encoding == Encoding::Gb18030 ? "GB18030"
                                                        : "windows-936");
    }

    void openConverter(const char *name) { m_decoder = std::make_unique<TextStreamDecoder>(name); }

    // Read failures in the scan or in later refills go through cannotOpen, which never returns, so
    // callers only see spreadsheet errors.
    qint64 readAt(qint64 offset, char *data, qint64 size)
    {
        try {
            return m_file.readAt(offset, data, size);
        } catch (const BoundedFile::ReadError &error) {
            cannotOpen(m_path, error, m_limits);
        }
    }

    // Decodes the next piece of the file onto the text not yet parsed.
    bool refill()
    {
        if (m_atEnd)
            return false;
        // Moved by hand: a removal from the front would leave the room before the text, and
        // the next piece would take a new buffer each time.
        const qsizetype rest = m_text.size() - m_pos;
        if (m_pos > 0 && rest > 0)
            std::memmove(m_text.data(), m_text.constData() + m_pos, size_t(rest) * sizeof(QChar));
        m_text.resize(rest);
        m_pos = 0;
        QByteArray &chunk = m_chunk;
        chunk.resize(chunkBytes);
        const qint64 got = readAt(m_offset, chunk.data(), chunk.size());
        m_offset += got;
        // A read of zero bytes is the end of the file; the decoder is told to flush, and whatever
        // it then refuses becomes the decode error.
        const bool flush = got == 0;
        if (!m_decoder->decode(chunk.constData(), got, flush, m_text))
            throw SpreadsheetError(m_path, QStringLiteral("文字无法解码"), m_row);
        if (flush)
            m_atEnd = true;
        // True even when the final flush added no text; available() calls again and then gets
        // false from m_atEnd.
        return true;
    }

    // True while text is left, decoding more when needed.
    bool available()
    {
        // This is a loop because a refill may add no text, as when a piece holds only part of a
        // multi-byte character.
        while (m_pos >= m_text.size()) {
            if (!refill())
                return false;
        }
        return true;
    }

    QChar current() const { return m_text.at(m_pos); }

    // Moves past one character of the row (line breaks inside cells included).
    void step()
    {
        // The limit is checked before moving, so the character that goes past lineCharacters is
        // the one refused.
        if (++m_characters > m_limits.lineCharacters)
            throw SpreadsheetReaders::lineTooLong(m_path, m_row, m_limits);
        ++m_pos;
    }

    void take(QString &field)
    {
        field += m_text.at(m_pos);
        step();
    }

    // A field: quoted, ="quoted", or plain up to the next comma or line break.
    void readField()
    {
        // A leading = followed by a quote begins the ="…" form; any other = starts a plain field
        // that keeps its text, so =SUM(A1) stays as written.
        QString field;
        bool formula = false;
        const bool quoted = available() && current() == u'"';
        if (!quoted && available() && current() == u'=') {
            take(field);
            if (available() && current() == u'"') {
                formula = true;
            } else {
                takePlain(field);
                m_cells << field;
                return;
            }
        }
        if (quoted || formula) {
            // The quotes pass through step(), so they count toward the row's characters but are
            // not added to the field.
            step(); // opening quote
            bool closed = false;
            while (available()) {
                if (current() == u'"') {
                    step();
                    // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
                    if (available() && current() == u'"') {
                        take(field);
                        continue;
                    }
                    closed = true;
                    break;
                }
                takeQuoted(field);
            }
            // A line break inside a cell stays in its sheet row.
            if (!closed)
                throw SpreadsheetError(m_path, QStringLiteral("引号没有结束"), m_row);
            // Text after the closing quote belongs to the field, as spreadsheet programs
            // read it.
            QString rest;
            // For example, "ab"cd gives abcd.
            takePlain(rest);
            if (formula) {
                // ="…" keeps long numbers as text in exported sheets; the cell shows the inner
                // text.
                field.remove(0, 1); // the "=" taken before the quote
                // With text after the closing quote, the cell is rebuilt as written: ="1""2"x
                // stays ="1""2"x, while ="0123" alone gives 0123.
                if (!rest.isEmpty()) {
                    field = QStringLiteral("=\"") + field.replace(u'"', QStringLiteral("\"\"")) +
                            QLatin1Char('"') + rest;
                }
            } else {
                field += rest;
            }
            m_cells << field;
            return;
        }
        takePlain(field);
        m_cells << field;
    }

    // Takes the run of characters before the next stop (a quote inside quotes, else a comma or
    // line break), a piece of text at a time.
    template <typename Stop> void takeRun(QString &field, Stop stop)
    {
        while (available()) {
            const QChar *begin = m_text.constData() + m_pos;
            const QChar *end = m_text.constData() + m_text.size();
            const QChar *at = begin;
            // The scan works on the decoded buffer directly; when no stop is in it, the whole rest
            // is taken and available() refills for the next piece.
            while (at != end && !stop(at->unicode()))
                ++at;
            const qsizetype count = at - begin;
            // The run's length is added in one step, and the limit applies as in step().
            m_characters += count;
            if (m_characters > m_limits.lineCharacters)
                throw SpreadsheetReaders::lineTooLong(m_path, m_row, m_limits);
            field.append(begin, count);
            m_pos += count;
            if (at != end)
                return;
        }
    }

    void takePlain(QString &field)
    {
        takeRun(field, [](char16_t c) { return c == u',' || c == u'\n' || c == u'\r'; });
    }

    void takeQuoted(QString &field)
    {
        takeRun(field, [](char16_t c) { return c == u'"'; });
    }

    QString m_path;
    SpreadsheetLimits m_limits;
    BoundedFile::Reader m_file;
    Encoding m_encoding = Encoding::Utf8;
    std::unique_ptr<TextStreamDecoder> m_decoder;
    qint64 m_offset = 0;
    bool m_atEnd = false;
    QByteArray m_chunk;
    QString m_text;
    qsizetype m_pos = 0;
    int m_row = 0;
    qint64 m_characters = 0;
    QStringList m_cells;
};

} // namespace

QString Spreadsheet::cell(int row, int column) const
{
    if (row < 1 || row > rows.size())
        return {};
    const QStringList &cells = rows.at(row - 1);
    if (column < 1 || column > cells.size())
        return {};
    return cells.at(column - 1);
}

void Spreadsheet::trimTrailingRows()
{
    const auto holdsValue = [](const QStringList &cells) {
        for (const QString &text : cells)
            if (!text.isEmpty())
                return true;
        return false;
    };
    // A row of only empty strings counts as empty, like a row with no cells.
    while (!rows.isEmpty() && !holdsValue(rows.last()))
        rows.removeLast();
}

// ExplainedError gets "path: problem" in UTF-8 together with the problem and the user text; the
// user text names the row only when row is above zero.
SpreadsheetError::SpreadsheetError(const QString &path, const QString &problem, int row)
    : ExplainedError(
          utf8(path + QStringLiteral(": ") + problem), problem,
          row > 0 ? QStringLiteral("文件“%1”第%2行无法读取：%3").arg(path).arg(row).arg(problem)
                  : QStringLiteral("文件“%1”无法读取：%2").arg(path, problem)),
      m_row(row)
{
}

SpreadsheetLimitError::SpreadsheetLimitError(const QString &path, const QString &problem, int row)
    : SpreadsheetError(path, problem, row)
{
    // This replaces the base user text with one saying the file was not imported; row() still
    // keeps the row.
    setUserText(QStringLiteral("文件“%1”没有导入：%2。").arg(path, problem));
}

std::unique_ptr<SheetReader> SheetReader::open(const QString &path, const SpreadsheetLimits &limits)
{
    // Only the first 1024 bytes are read, and the resize trims to what was read, so a short file
    // is compared on its real length.
    QByteArray head(1024, Qt::Uninitialized);
    try {
        BoundedFile::Reader file(path, limits.fileBytes);
        head.resize(qsizetype(file.readAt(0, head.data(), head.size())));
    } catch (const BoundedFile::ReadError &error) {
        cannotOpen(path, error, limits);
    }
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return SpreadsheetReaders::openXls(path, limits);
    if (head.startsWith("PK"))
        return SpreadsheetReaders::openXlsx(path, limits);
    // Marketplaces often save a web page under a workbook's name; it holds no sheet.
    head = head.trimmed().toLower();
    // The BOM is dropped and the rest trimmed again, so a web page saved with one still matches
    // below.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3).trimmed();
    // contains("<html") catches pages with a comment or other text before the tag.
    if (head.startsWith("<!doctype") || head.startsWith("<html") || head.startsWith("<?xml") ||
        head.startsWith("<table") || head.contains("<html"))
        throw SpreadsheetError(path, QStringLiteral("这是网页或XML文件，不是电子表格"));
    return SpreadsheetReaders::openCsv(path, limits);
}

Spreadsheet Spreadsheet::read(const QString &path, const SpreadsheetLimits &limits)
{
    const std::unique_ptr<SheetReader> reader = SheetReader::open(path, limits);
    Spreadsheet sheet;
    SheetRow row;
    // Gaps are filled with empty rows so that rows[n-1] is always sheet row n: rows 1 and 4 give
    // four entries, with 2 and 3 empty.
    while (reader->next(row)) {
        while (sheet.rows.size() < row.number - 1)
            sheet.rows << QStringList();
        // A row number already present replaces the row stored before.
        if (sheet.rows.size() >= row.number)
            sheet.rows[row.number - 1] = row.cells;
        else
            sheet.rows << row.cells;
    }
    sheet.trimTrailingRows();
    return sheet;
}

namespace SpreadsheetReaders {

std::unique_ptr<SheetReader> openCsv(const QString &path, const SpreadsheetLimits &limits)
{
    try {
        // The constructor opens the file and can throw BoundedFile::ReadError, which is turned
        // into a spreadsheet error here.
        return std::make_unique<CsvReader>(path, limits);
    } catch (const BoundedFile::ReadError &error) {
        cannotOpen(path, error, limits);
    }
}

QString plainNumber(double value)
{
    // Whole values under 1e18 in magnitude print through qint64, so 3.0 shows as 3 and
    // 12345678901234 has no exponent. Other values use 15 significant digits, so 0.1 stays 0.1.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

QString serialDateText(double serial)
{
    const QDate base(1899, 12, 30);
    // floor keeps the fraction non-negative for negative serials too: -0.25 gives the day before
    // the base with 18:00:00.
    const double days = std::floor(serial);
    const QDate date = base.addDays(qint64(days));
    const qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds == 0)
        return day;
    // Rounding to seconds reaches 86400 when the fraction is within half a second of a whole day;
    // that case gives the next day with no time.
    if (seconds >= 86400)
        return date.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return day + QLatin1Char(' ') +
           QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("H:mm:ss"));
}

SpreadsheetLimitError lineTooLong(const QString &path, int row, const SpreadsheetLimits &limits)
{
    return SpreadsheetLimitError(
        path,
        QStringLiteral("第%1行的文字超过%2个字符")
            .arg(row)
            .arg(QLocale(QLocale::English).toString(limits.lineCharacters)),
        row);
}

QString byteSizeText(qint64 bytes)
{
    // The largest unit that divides exactly is used: 2048 gives "2 KB", while 1536 gives
    // "1,536字节".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1字节").arg(QLocale(QLocale::English).toString(bytes));
}

} // namespace SpreadsheetReaders
