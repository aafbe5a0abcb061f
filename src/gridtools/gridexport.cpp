#include "gridexport.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QWidget>

#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetcolumns.h"
#include "displaytext.h"
#include "gridcolumns.h"
#include "gridvalues.h"
#include "jobservice.h"
#include "pagedcells.h"
#include "pagedrowreader.h"
#include "prompter.h"
#include "shell.h"
#include "storeddate.h"
#include "waitwindow.h"

namespace GridExport {

namespace {

struct FormatInfo {
    Format format;
    const char *filter;
    const char *extension;
};

constexpr FormatInfo formats[] = {
    {Format::Xlsx, "EXCEL电子表格 (*.XLSX)", "xlsx"}, {Format::Html, "HTML网页 (*.HTM)", "htm"},
    {Format::Text, "文本文件 (*.TXT)", "txt"},        {Format::Csv, "CSV (*.CSV)", "csv"},
    {Format::Rtf, "RTF富文本 (*.RTF)", "rtf"},
};

// Why a file could not be written, in the user's words where the system's error is a common
// one; the system's own text goes to standard error.
QString reasonOf(int systemError)
{
    const QString system = QString::fromLocal8Bit(std::strerror(systemError));
    qWarning().noquote() << "export:" << system;
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足。");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入这个文件夹的权限。");
    case EROFS:
        return QStringLiteral("这个磁盘只能读，不能写。");
    case ENOENT:
        return QStringLiteral("文件夹不存在。");
    default:
        return system;
    }
}

// The same for the error text of a Qt file, which is the system's text of its error (and
// Qt's own translation of a few of them).
QString reasonOf(const QString &fileError)
{
    for (const int systemError : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT}) {
        if (fileError == qt_error_string(systemError) ||
            fileError == QString::fromLocal8Bit(std::strerror(systemError)))
            return reasonOf(systemError);
    }
    qWarning().noquote() << "export:" << fileError;
    return fileError;
}

// The file a text format is written to: under a temporary name beside the target until it is
// whole, the bytes passed on in large pieces as the rows come.
class TextFile {
public:
    explicit TextFile(const QString &fileName) : m_file(fileName)
    {
        // Unbuffered: a write that Qt's own buffer took would fail only when the file is
        // closed, and QSaveFile would then put the short file in place all the same.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Error(reasonOf(m_file.errorString()).toStdString());
    }
    void add(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= flushBytes)
            flush();
    }
    void add(QStringView text)
    {
        const qsizetype start = m_buffer.size();
        m_buffer.resize(start + m_encoder.requiredSpace(text.size()));
        char *end = m_encoder.appendToBuffer(m_buffer.data() + start, text);
        m_buffer.resize(end - m_buffer.constData());
        if (m_buffer.size() >= flushBytes)
            flush();
    }
    void commit()
    {
        flush();
        if (!m_file.commit())
            throw Error(reasonOf(m_file.errorString()).toStdString());
    }

private:
    void flush()
    {
        // A disk that fills up takes part of a write without an error; the error (a full
        // disk) comes with the next write, of the rest.
        for (qsizetype done = 0; done < m_buffer.size();) {
            const qint64 written =
                m_file.write(m_buffer.constData() + done, m_buffer.size() - done);
            if (written <= 0)
                throw Error(reasonOf(m_file.errorString()).toStdString());
            done += qsizetype(written);
        }
        m_buffer.truncate(0);
    }

    static constexpr qsizetype flushBytes = qsizetype(1) << 20;
    QSaveFile m_file;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// The next row, unless a stop was asked: then JobStopped leaves the file unwritten.
bool nextRow(Rows &rows, const StopToken &stop)
{
    stop.throwIfStopped();
    return rows.next();
}

void writeHtml(Rows &rows, TextFile &out, const StopToken &stop)
{
    const GridColumns &columns = rows.columns();
    QString line = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title></title></head><body>\n<table border=\"1\">\n<tr>");
    for (const QString &title : columns.titles)
        line += QStringLiteral("<th>") + title.toHtmlEscaped() + QStringLiteral("</th>");
    line += QStringLiteral("</tr>\n");
    out.add(line);
    while (nextRow(rows, stop)) {
        line = QStringLiteral("<tr>");
        for (int c = 0; c < columns.count(); ++c)
            line += QStringLiteral("<td>") + rows.text(c).toHtmlEscaped() + QStringLiteral("</td>");
        line += QStringLiteral("</tr>\n");
        out.add(line);
    }
    out.add(QStringLiteral("</table>\n</body></html>\n"));
}

// A text cell that a spreadsheet program would take for a formula gets a leading apostrophe:
// buyers choose their own nicknames and messages, and such a text must not run when the seller
// opens the file. Numbers, negative ones too, are no text cells and stay as they are.
QString spreadsheetCell(const Rows &rows, int c)
{
    QString text = rows.text(c);
    if (rows.columns().kinds.at(c) != FieldKind::Text || text.isEmpty())
        return text;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        text.prepend(QLatin1Char('\''));
        break;
    default:
        break;
    }
    return text;
}

QString flat(QString text)
{
    // A tab or line break inside a value would split it into cells or rows.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void writePlainText(Rows &rows, TextFile &out, const StopToken &stop)
{
    const GridColumns &columns = rows.columns();
    QStringList cells;
    for (const QString &title : columns.titles)
        cells.append(flat(title));
    out.add(QString(cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n")));
    while (nextRow(rows, stop)) {
        cells.clear();
        for (int c = 0; c < columns.count(); ++c)
            cells.append(flat(spreadsheetCell(rows, c)));
        out.add(QString(cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n")));
    }
}

QString csvField(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void writeCsv(Rows &rows, TextFile &out, const StopToken &stop)
{
    const GridColumns &columns = rows.columns();
    out.add(QByteArray("\xEF\xBB\xBF"));
    QStringList cells;
    for (const QString &title : columns.titles)
        cells.append(csvField(title));
    out.add(QString(cells.join(QLatin1Char(',')) + QStringLiteral("\r\n")));
    QByteArray line;
    while (nextRow(rows, stop)) {
        line.clear();
        if (rows.appendCsvLine(line)) {
            out.add(line);
            continue;
        }
        cells.clear();
        for (int c = 0; c < columns.count(); ++c)
            cells.append(csvField(spreadsheetCell(rows, c)));
        out.add(QString(cells.join(QLatin1Char(',')) + QStringLiteral("\r\n")));
    }
}

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

void writeRtf(Rows &rows, TextFile &out, const StopToken &stop)
{
    const GridColumns &columns = rows.columns();
    out.add(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil SimSun;}}\\uc1\\f0\\fs20\n"));
    QByteArray rowStart = "\\trowd\\trgaph60";
    int right = 0;
    for (int c = 0; c < columns.count(); ++c) {
        right += qMax(1, columns.widths.at(c)) * 15; // pixels to twips
        rowStart += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                    QByteArray::number(right);
    }
    auto addRow = [&](const QStringList &cells, bool bold) {
        QByteArray row = rowStart + '\n';
        for (const QString &cell : cells)
            row += "\\pard\\intbl" + QByteArray(bold ? "\\b " : " ") + rtfText(cell) +
                   QByteArray(bold ? "\\b0" : "") + "\\cell\n";
        row += "\\row\n";
        out.add(row);
    };
    addRow(columns.titles, true);
    QStringList cells;
    while (nextRow(rows, stop)) {
        cells.clear();
        for (int c = 0; c < columns.count(); ++c)
            cells.append(rows.text(c));
        addRow(cells, false);
    }
    out.add(QByteArray("\\pard\\par\n}\n"));
}

// Excel counts days from 1899-12-30 on the wall clock: a moment's serial is its day and time
// of day as shown. Counted through the time zone instead, a zone whose offset changed since
// 1899 (China's, from local mean time) would shift every moment by minutes, and each count
// would ask the system for the zone.
double excelDate(const QDateTime &moment)
{
    static const qint64 epochDay = QDate(1899, 12, 30).toJulianDay();
    return double(moment.date().toJulianDay() - epochDay) +
           double(moment.time().msecsSinceStartOfDay()) / 86400000.0;
}

// The UTF-8 form of the cell texts, written into one buffer that the next text reuses.
class Utf8Buffer {
public:
    const char *of(QStringView text)
    {
        const qsizetype needed = m_encoder.requiredSpace(text.size()) + 1;
        if (qsizetype(m_bytes.size()) < needed)
            m_bytes.resize(size_t(needed));
        char *end = m_encoder.appendToBuffer(m_bytes.data(), text);
        *end = '\0';
        return m_bytes.data();
    }

private:
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::vector<char> m_bytes;
};

// Placeholders are named so: ".export-" and eight hexadecimal digits.
const QString placeholderPattern = QStringLiteral(".export-????????.xlsx");

// Removes the placeholders in the folder that no export holds: an export that was killed left
// them. One that runs holds its own locked (flock, which no other open or close of the file
// lets go), so it is never taken for one left behind.
void removeLeftPlaceholders(const QString &folder)
{
    const QStringList names =
        QDir(folder).entryList({placeholderPattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // Still the file of that name: another export may have put a new one in its place.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// A new empty file beside the target for the workbook to be written to and then renamed over
// the target. It is made as any new file is, its mode from the user's umask; when it is to
// replace a file, it takes that file's mode. It is held locked until it is gone or in place.
class Placeholder {
public:
    explicit Placeholder(const QFileInfo &target)
    {
        const QString folder = target.absolutePath();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate =
                folder + QStringLiteral("/.export-%1.xlsx")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            const QByteArray path = QFile::encodeName(candidate);
            const int fd = ::open(path.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue; // taken: another name
                throw Error(reasonOf(errno).toStdString());
            }
            // Taken for one left behind by another export's sweep in this very moment: that
            // sweep removes it.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
            struct stat replaced {};
            if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &replaced) == 0 &&
                ::fchmod(fd, replaced.st_mode & 07777) != 0) {
                const int systemError = errno;
                ::unlink(path.constData());
                ::close(fd);
                throw Error(reasonOf(systemError).toStdString());
            }
            m_name = candidate;
            m_lock = fd;
            return;
        }
        throw Error(QStringLiteral("无法在 %1 中建立临时文件").arg(folder).toStdString());
    }
    // Removed on every way out but the rename (keep()).
    ~Placeholder()
    {
        if (!m_kept)
            QFile::remove(m_name);
        ::close(m_lock);
    }
    Placeholder(const Placeholder &) = delete;
    Placeholder &operator=(const Placeholder &) = delete;

    const QString &name() const { return m_name; }
    void keep() { m_kept = true; }

private:
    QString m_name;
    int m_lock = -1;
    bool m_kept = false;
};

// A failed call of libxlsxwriter; the file is not written.
void check(lxw_error result)
{
    if (result != LXW_NO_ERROR) {
        qWarning().noquote() << "export:" << lxw_strerror(result);
        throw Error(QStringLiteral("表格写入出错：%1")
                        .arg(QLatin1String(lxw_strerror(result)))
                        .toStdString());
    }
}

// The part of a text a cell holds: no more than its characters, and never the first half of
// a character written in two.
QStringView fitting(QStringView text)
{
    if (text.size() <= xlsxCellCharacters)
        return text;
    qsizetype length = xlsxCellCharacters;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length);
}

void writeXlsx(Rows &rows, const QString &fileName, SheetLook look, Written &written,
               const StopToken &stop)
{
    const QFileInfo target(fileName);
    if (target.isDir())
        throw Error(QStringLiteral("%1 是一个文件夹").arg(fileName).toStdString());
    Placeholder temporary(target);
    const QByteArray temporaryName = QFile::encodeName(temporary.name());

    // Rows go to the file as they are written, so the memory stays small whatever the rows.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Closed on every way out; after a failure only to free it, into the temporary file.
    struct Book {
        lxw_workbook *book;
        ~Book()
        {
            if (book)
                workbook_close(book);
        }
        lxw_error close() { return workbook_close(std::exchange(book, nullptr)); }
    } book{workbook_new_opt(temporaryName.constData(), &options)};
    if (!book.book)
        throw Error(reasonOf(errno).toStdString());
    lxw_worksheet *sheet = workbook_add_worksheet(book.book, nullptr);
    if (!sheet)
        throw Error(reasonOf(errno).toStdString());
    const GridColumns &columns = rows.columns();
    lxw_format *title = workbook_add_format(book.book);
    if (look.forOpening) {
        format_set_font_name(title, "宋体");
        format_set_font_color(title, 0x0000FF);
        worksheet_gridlines(sheet, LXW_SHOW_PRINT_GRIDLINES);
        check(worksheet_set_footer(sheet, "&C第&P页"));
    }
    lxw_format *money = workbook_add_format(book.book);
    format_set_num_format(money, "0.00");
    lxw_format *day = workbook_add_format(book.book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *moment = workbook_add_format(book.book);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");

    Utf8Buffer utf8;
    for (int c = 0; c < columns.count(); ++c) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), utf8.of(fitting(columns.titles.at(c))),
                                     title));
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns.widths.at(c) / 7.0,
                                   nullptr));
    }
    const auto writeText = [&](lxw_row_t r, int c, QStringView text) {
        const QStringView part = fitting(text);
        if (part.size() < text.size()) {
            if (written.cutCells.size() < Written::cellsKept)
                written.cutCells.append({int(r) - 1, c, text.size()});
            ++written.cutCount;
        }
        check(worksheet_write_string(sheet, r, lxw_col_t(c), utf8.of(part), nullptr));
    };
    for (lxw_row_t r = 1; nextRow(rows, stop); ++r) {
        if (r >= LXW_ROW_MAX)
            throw Error(QStringLiteral("EXCEL电子表格最多能放 %1 行，这里的行太多了；请分批导出，"
                                       "或导出为 CSV 或文本文件。")
                            .arg(LXW_ROW_MAX - 1)
                            .toStdString());
        for (int c = 0; c < columns.count(); ++c) {
            const auto col = lxw_col_t(c);
            const QVariant &value = rows.value(c);
            switch (columns.kinds.at(c)) {
            case FieldKind::Currency:
            case FieldKind::Double:
            case FieldKind::Integer:
            case FieldKind::Counter:
                if (!value.isNull())
                    check(worksheet_write_number(
                        sheet, r, col, value.toDouble(),
                        columns.kinds.at(c) == FieldKind::Currency ? money : nullptr));
                break;
            case FieldKind::Date: {
                const QDateTime when = value.toDateTime();
                if (!value.isNull() && when.isValid())
                    check(worksheet_write_number(sheet, r, col, excelDate(when),
                                                 when.time() == QTime(0, 0) ? day : moment));
                break;
            }
            case FieldKind::Text:
                // Most cells: the text as it is, without a copy.
                if (value.typeId() == QMetaType::QString) {
                    writeText(r, c, *static_cast<const QString *>(value.constData()));
                    break;
                }
                [[fallthrough]];
            default:
                writeText(r, c, rows.text(c));
            }
        }
    }
    // The rows wait in a file of libxlsxwriter's own until the workbook is closed, and it does
    // not look whether they reached it (a full temporary folder).
    if (sheet->optimize_tmpfile &&
        (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile)))
        throw Error(reasonOf(errno).toStdString());
    errno = 0;
    const lxw_error result = book.close();
    if (result != LXW_NO_ERROR) {
        const int systemError = errno;
        qWarning().noquote() << "export:" << lxw_strerror(result);
        throw Error(systemError != 0 ? reasonOf(systemError).toStdString()
                                     : QStringLiteral("表格写入出错：%1")
                                           .arg(QLatin1String(lxw_strerror(result)))
                                           .toStdString());
    }
    std::error_code code;
    std::filesystem::rename(temporaryName.constData(), QFile::encodeName(fileName).constData(),
                            code);
    if (code)
        throw Error(reasonOf(code.value()).toStdString());
    temporary.keep();
}

} // namespace

QStringList filters()
{
    QStringList result;
    for (const FormatInfo &info : formats)
        result.append(QString::fromUtf8(info.filter));
    return result;
}

Format formatOfFilter(const QString &filter)
{
    for (const FormatInfo &info : formats) {
        if (filter == QString::fromUtf8(info.filter))
            return info.format;
    }
    return Format::Xlsx;
}

QString extension(Format format)
{
    for (const FormatInfo &info : formats) {
        if (info.format == format)
            return QLatin1String(info.extension);
    }
    return {};
}

QString withExtension(const QString &fileName, Format format)
{
    const QString ext = extension(format);
    if (fileName.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

Table Table::of(const DataSet &set, const GridColumns &columns)
{
    Table table;
    table.m_columns = columns;
    table.m_rows = set.rowCount();
    table.m_values.reserve(size_t(table.m_rows) * size_t(columns.count()));
    for (int row = 0; row < table.m_rows; ++row) {
        for (const int field : columns.fieldIndexes)
            table.m_values.emplace_back(set.value(row, field));
    }
    return table;
}

void *Table::allocateLarge(size_t bytes)
{
    constexpr size_t hugePage = size_t(2) << 20;
    void *memory = nullptr;
    if (bytes < 2 * hugePage) {
        memory = std::malloc(bytes);
    } else {
        const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        if (posix_memalign(&memory, hugePage, rounded) == 0)
            ::madvise(memory, rounded, MADV_HUGEPAGE); // a refusal only costs speed
        else
            memory = nullptr;
    }
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

const QVariant &Table::value(int row, int column) const
{
    return m_values[size_t(row) * size_t(m_columns.count()) + size_t(column)];
}

QString Table::text(int row, int column) const
{
    return GridValues::filterText(value(row, column), m_columns.kinds.at(column));
}

QString Rows::text(int column) const
{
    return GridValues::filterText(value(column), columns().kinds.at(column));
}

bool Rows::appendCsvLine(QByteArray &) const
{
    return false;
}

namespace {

// A failure to read the rows, told in the user's words: a damaged file or a full disk as every
// path tells them, else the database's message. The statement goes to standard error only.
[[noreturn]] void failReading(const DatabaseError &error)
{
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    throw Error((error.reason().isEmpty() ? error.detail() : error.reason()).toStdString());
}

class TableRows : public Rows {
public:
    explicit TableRows(const Table &table) : m_table(table) {}
    const GridColumns &columns() const override { return m_table.columns(); }
    bool next() override { return ++m_row < m_table.rowCount(); }
    const QVariant &value(int column) const override { return m_table.value(m_row, column); }

private:
    const Table &m_table;
    int m_row = -1;
};

class CopiedRows : public TableRows {
public:
    explicit CopiedRows(Table table) : TableRows(m_kept), m_kept(std::move(table)) {}

private:
    Table m_kept;
};

// The rows of a paged data set, read again page by page on a connection of their own.
class PagedRows : public Rows {
public:
    PagedRows(PagedRowsSnapshot snapshot, const GridColumns &columns)
        : m_reader(std::move(snapshot)), m_columns(columns), m_values(size_t(columns.count()))
    {
        m_reader.readOnly(columns.fieldIndexes);
    }
    const GridColumns &columns() const override { return m_columns; }
    bool next() override
    {
        try {
            if (!m_reader.next())
                return false;
        } catch (const DatabaseError &error) {
            failReading(error);
        }
        for (int c = 0; c < m_columns.count(); ++c)
            m_values[size_t(c)] = m_reader.value(m_columns.fieldIndexes.at(c));
        return true;
    }
    const QVariant &value(int column) const override { return m_values[size_t(column)]; }

private:
    PagedRowReader m_reader;
    GridColumns m_columns;
    std::vector<QVariant> m_values; // of the current row
};

// The value a cell of the column holds in a data set, from SQLite's value, as DataColumn reads
// it: for the texts a kind of its own does not give fast.
QVariant fieldValue(const DataColumn &column, sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    switch (column.storage) {
    case DataColumn::Strings:
        if (type == SQLITE_NULL)
            return QVariant(QString());
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    case DataColumn::Reals:
        return type == SQLITE_NULL ? QVariant() : QVariant(sqlite3_value_double(value));
    case DataColumn::Ints: {
        if (type == SQLITE_NULL)
            return {};
        const qint64 whole = type == SQLITE_FLOAT ? std::llround(sqlite3_value_double(value))
                                                  : sqlite3_value_int64(value);
        return column.kind == FieldKind::Bool ? QVariant(whole != 0) : QVariant(whole);
    }
    case DataColumn::Dates: {
        qint64 packed = 0;
        if (type != SQLITE_TEXT ||
            !StoredDate::parse(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                               sqlite3_value_bytes(value), &packed))
            return {};
        return QVariant(StoredDate::unpack(packed));
    }
    case DataColumn::Variants:
        break;
    }
    switch (type) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)),
                                   sqlite3_value_bytes(value)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    }
}

void appendNumber(std::string &out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, size_t(end - digits));
}

void appendTwoDigits(std::string &out, int number)
{
    out += char('0' + number / 10);
    out += char('0' + number % 10);
}

// DisplayText::number for a finite value: rounded to millionths, read back from its 15
// significant digits (so 0.1 + 0.2 shows as 0.3), written with the fewest digits that give it.
void appendPlainNumber(std::string &out, double value)
{
    double clean = std::fabs(value) < 1e12 ? std::round(value * 1e6) / 1e6 : value;
    char digits[400];
    const auto general =
        std::to_chars(digits, digits + sizeof digits, clean, std::chars_format::general, 15);
    std::from_chars(digits, general.ptr, clean);
    if (clean == 0) {
        out += '0';
        return;
    }
    const auto fixed =
        std::to_chars(digits, digits + sizeof digits, clean, std::chars_format::fixed);
    out.append(digits, size_t(fixed.ptr - digits));
}

// Appends the text the grid shows for a cell of the column, in UTF-8, straight from SQLite's
// value where the kind allows it: the same text DisplayText gives for the data set's value, but
// without a QString or a QDateTime (whose local time would ask the system for the zone).
void appendShown(std::string &out, const DataColumn &column, FieldKind kind, sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    if (kind == column.kind) {
        switch (column.storage) {
        case DataColumn::Strings:
            if (type != SQLITE_NULL)
                out.append(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                           size_t(sqlite3_value_bytes(value)));
            return;
        case DataColumn::Ints: {
            if (type == SQLITE_NULL)
                return;
            const qint64 whole = type == SQLITE_FLOAT ? std::llround(sqlite3_value_double(value))
                                                      : sqlite3_value_int64(value);
            if (kind == FieldKind::Bool)
                out += whole != 0 ? "是" : "否";
            else
                appendNumber(out, whole);
            return;
        }
        case DataColumn::Reals: {
            if (type == SQLITE_NULL)
                return;
            const double amount = sqlite3_value_double(value);
            if (!std::isfinite(amount))
                break;
            if (kind == FieldKind::Double) {
                appendPlainNumber(out, amount);
                return;
            }
            if (kind != FieldKind::Currency || std::fabs(amount) >= 9e14)
                break;
            // DisplayText::currency: the ten-thousandths rounded to cents.
            const qint64 units = std::llround(amount * 10000.0);
            const qint64 cents = ((units < 0 ? -units : units) + 50) / 100;
            if (cents == 0) {
                out += "0.00";
                return;
            }
            if (units < 0)
                out += '-';
            appendNumber(out, cents / 100);
            out += '.';
            appendTwoDigits(out, int(cents % 100));
            return;
        }
        case DataColumn::Dates: {
            qint64 packed = 0;
            if (type != SQLITE_TEXT ||
                !StoredDate::parse(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                   sqlite3_value_bytes(value), &packed))
                return;
            constexpr qint64 secondsPerDay = 86400;
            int year = 0;
            int month = 0;
            int day = 0;
            QDate::fromJulianDay(packed / secondsPerDay).getDate(&year, &month, &day);
            if (year < 1000 || year > 9999)
                break;
            // DisplayText::dateTime: "yyyy-MM-dd", and " H:mm:ss" unless at midnight.
            appendNumber(out, year);
            out += '-';
            appendTwoDigits(out, month);
            out += '-';
            appendTwoDigits(out, day);
            const int seconds = int(packed % secondsPerDay);
            if (seconds != 0) {
                out += ' ';
                appendNumber(out, seconds / 3600);
                out += ':';
                appendTwoDigits(out, seconds / 60 % 60);
                out += ':';
                appendTwoDigits(out, seconds % 60);
            }
            return;
        }
        case DataColumn::Variants:
            break;
        }
    }
    out += DisplayText::of(fieldValue(column, value), kind).toStdString();
}

// The rows of a paged data set for a CSV file: read again page by page on a connection of
// their own, each cell put into the text the grid shows straight from SQLite's value, and the
// file's line of a row made from those texts at once.
class PagedCsvRows : public Rows {
public:
    PagedCsvRows(PagedRowsSnapshot snapshot, const GridColumns &columns)
        : m_cells(std::move(snapshot)), m_columns(columns)
    {
        for (const int field : m_columns.fieldIndexes) {
            if (field < 0 || field >= int(m_cells.snapshot().columns.size()))
                throw Error(QStringLiteral("The list has no field %1.").arg(field).toStdString());
        }
        m_take = [this](sqlite3_stmt *row) {
            if (m_pageRows++ == 0) {
                m_ends.clear();
                m_texts.clear();
            }
            const std::vector<DataColumn> &fields = m_cells.snapshot().columns;
            for (int c = 0; c < m_columns.count(); ++c) {
                const int field = m_columns.fieldIndexes.at(c);
                appendShown(m_texts, fields[size_t(field)], m_columns.kinds.at(c),
                            sqlite3_column_value(row, field));
                m_ends.push_back(m_texts.size());
            }
        };
    }
    const GridColumns &columns() const override { return m_columns; }
    bool next() override
    {
        m_pageRows = 0;
        try {
            return m_cells.next(m_take, &m_row);
        } catch (const DatabaseError &error) {
            failReading(error);
        }
    }
    // The text of a cell, as the grid shows it: the cells are held as texts alone.
    const QVariant &value(int column) const override
    {
        m_value = QVariant(text(column));
        return m_value;
    }
    QString text(int column) const override
    {
        const std::string_view cell = this->cell(column);
        return QString::fromUtf8(cell.data(), qsizetype(cell.size()));
    }

    // Every cell quoted, a text cell that a spreadsheet program would take for a formula after
    // an apostrophe, as writeCsv makes them of the cells.
    bool appendCsvLine(QByteArray &out) const override
    {
        for (int c = 0; c < m_columns.count(); ++c) {
            if (c > 0)
                out += ',';
            out += '"';
            const std::string_view text = cell(c);
            if (m_columns.kinds.at(c) == FieldKind::Text && !text.empty() &&
                std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
                out += '\'';
            size_t from = 0;
            for (size_t quote = text.find('"'); quote != std::string_view::npos;
                 quote = text.find('"', from)) {
                out.append(text.data() + from, qsizetype(quote + 1 - from));
                out += '"';
                from = quote + 1;
            }
            out.append(text.data() + from, qsizetype(text.size() - from));
            out += '"';
        }
        out += "\r\n";
        return true;
    }

private:
    std::string_view cell(int column) const
    {
        const size_t at = size_t(m_row) * size_t(m_columns.count()) + size_t(column);
        const size_t begin = at == 0 ? 0 : m_ends[at - 1];
        return std::string_view(m_texts).substr(begin, m_ends[at] - begin);
    }

    PagedCells m_cells;
    PagedCells::Take m_take;
    GridColumns m_columns;
    std::string m_texts;        // the texts of the current page's cells, one after another
    std::vector<size_t> m_ends; // where each cell's text ends, row by row
    int m_pageRows = 0;
    int m_row = -1;
    mutable QVariant m_value;
};

} // namespace

std::unique_ptr<Rows> rowsOf(DataSet &set, const GridColumns &columns, Format format)
{
    // A file names every row: a paged list's are read again on a connection of their own.
    PagedRowsSnapshot snapshot;
    if (set.snapshotOfEveryRow(&snapshot)) {
        if (format == Format::Csv)
            return std::make_unique<PagedCsvRows>(std::move(snapshot), columns);
        return std::make_unique<PagedRows>(std::move(snapshot), columns);
    }
    return std::make_unique<CopiedRows>(Table::of(set, columns));
}

Written write(DataSet &set, const GridColumns &columns, const QString &fileName, Format format,
              SheetLook look)
{
    return write(*rowsOf(set, columns, format), fileName, format, look);
}

Written write(const Table &table, const QString &fileName, Format format, SheetLook look)
{
    TableRows rows(table);
    return write(rows, fileName, format, look);
}

Written write(Rows &rows, const QString &fileName, Format format, SheetLook look,
              const StopToken &stop)
{
    if (QFileInfo(fileName).isDir())
        throw Error(QStringLiteral("%1 是一个文件夹").arg(fileName).toStdString());
    // Whatever its format, an export into the folder removes what a killed one left there.
    removeLeftPlaceholders(QFileInfo(fileName).absolutePath());
    Written written;
    if (format == Format::Xlsx) {
        writeXlsx(rows, fileName, look, written, stop);
        return written;
    }
    TextFile out(fileName);
    if (format == Format::Html)
        writeHtml(rows, out, stop);
    else if (format == Format::Text)
        writePlainText(rows, out, stop);
    else if (format == Format::Csv)
        writeCsv(rows, out, stop);
    else
        writeRtf(rows, out, stop);
    out.commit();
    return written;
}

namespace {

// The letters of a spreadsheet column, from 0: A to Z, then AA.
QString columnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

QString cutCellsText(const Written &written, const GridColumns &columns)
{
    if (written.cutCount == 0)
        return {};
    QStringList lines{
        QStringLiteral(
            "有 %1 个单元格的文字超过了电子表格一格最多能放的 %2 个字符，只写入了前面的部分：")
            .arg(written.cutCount)
            .arg(xlsxCellCharacters)};
    for (const CutCell &cell : written.cutCells) {
        // The title row is the sheet's first.
        lines.append(QStringLiteral("第 %1 行 %2 列（%3），原有 %4 个字符")
                         .arg(cell.row + 2)
                         .arg(columnLetters(cell.column), columns.titles.value(cell.column))
                         .arg(cell.length));
    }
    if (written.cutCount > written.cutCells.size())
        lines.append(
            QStringLiteral("……另有 %1 个").arg(written.cutCount - written.cutCells.size()));
    lines.append(QStringLiteral("完整的文字请导出为 CSV 或文本文件。"));
    return lines.join(QLatin1Char('\n'));
}

QString writtenNotice(const QString &fileName, const QString &cutCells, bool openFailed)
{
    if (cutCells.isEmpty() && !openFailed)
        return {};
    QString text = QStringLiteral("文件已保存：\n%1").arg(QDir::toNativeSeparators(fileName));
    if (!cutCells.isEmpty())
        text += QStringLiteral("\n\n") + cutCells;
    if (openFailed)
        text += QStringLiteral("\n\n没有程序能打开它：这台电脑上没有设定打开这种文件的程序。"
                               "请到它所在的文件夹里用电子表格程序打开它。");
    return text;
}

} // namespace GridExport

namespace {

const JobType exportJob{QStringLiteral("export"),
                        QStringLiteral("导出"),
                        {JobLook::Window::Wait, QStringLiteral("请稍候"),
                         QStringLiteral("正在导出数据…"), JobLook::CanStop,
                         QStringLiteral("导出已停止，文件没有写成。")}};

} // namespace

bool GridExport::exportRunning()
{
    return JobService::instance().running(exportJob.id) != nullptr;
}

void ExportGrid(DataGrid *grid, bool openAfter)
{
    JobService &jobs = JobService::instance();
    if (jobs.refuse(exportJob))
        return;
    DataSet *set = usableDataSet(grid);
    if (!set)
        return;
    QString chosenFilter = GridExport::filters().first();
    // The file gets the chosen format's extension, and the dialog asks about replacing that one.
    const QString fileName = Prompter::instance().saveFileWritten(
        QString(), QStringLiteral("文件1"), GridExport::filters().join(QStringLiteral(";;")),
        &chosenFilter, [](const QString &typed, const QString &filter) {
            return GridExport::withExtension(typed, GridExport::formatOfFilter(filter));
        });
    if (fileName.isEmpty())
        return;
    const GridExport::Format format = GridExport::formatOfFilter(chosenFilter);
    const bool asSheet = format == GridExport::Format::Xlsx && openAfter;
    // What the file is written from is taken here, so the window may change the data set while
    // the file is written. The worker alone reads it once started, and drops it (a connection
    // of its own is closed on the thread that used it).
    std::shared_ptr<GridExport::Rows> rows;
    {
        ShowWait(QStringLiteral("请稍候"));
        const auto hide = qScopeGuard([] { ShowWait(QString()); }); // a failure box shows alone
        rows = GridExport::rowsOf(*set, GridColumns::of(*grid), format);
    }
    const GridExport::SheetLook look{asSheet};
    // Nothing is left behind by a failure or a stop: the file is written aside and put in place
    // only when whole.
    jobs.run<QString>(
        exportJob, grid->window(),
        [rows = std::move(rows), fileName, format, look](const JobContext &job) mutable {
            const std::shared_ptr<GridExport::Rows> written = std::move(rows);
            return GridExport::cutCellsText(
                GridExport::write(*written, fileName, format, look, job.stop()),
                written->columns());
        },
        [fileName, asSheet](JobResult<QString> &result) {
            if (!result.succeeded())
                return;
            // The file is written: a program missing to open it is no failure of the export.
            const bool openFailed = asSheet && ShellOpen(fileName) != 0;
            const QString notice = GridExport::writtenNotice(fileName, *result, openFailed);
            if (!notice.isEmpty())
                Prompter::instance().notice(QStringLiteral("提示"), notice);
        },
        {QStringLiteral("没有导出：文件“%1”没有写成。").arg(fileName)});
}
