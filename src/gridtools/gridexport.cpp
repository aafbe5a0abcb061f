#include "gridexport.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>

#include <xlsxwriter.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringEncoder>
#include <QThread>
#include <QWidget>

#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "gridvalues.h"
#include "pagedrowreader.h"
#include "prompter.h"
#include "shell.h"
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

// The file a text format is written to: under a temporary name beside the target until it is
// whole, the bytes passed on in large pieces as the rows come.
class TextFile {
public:
    explicit TextFile(const QString &fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw Error(m_file.errorString().toStdString());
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
            throw Error(m_file.errorString().toStdString());
    }

private:
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_file.write(m_buffer) != m_buffer.size())
            throw Error(m_file.errorString().toStdString());
        m_buffer.truncate(0);
    }

    static constexpr qsizetype flushBytes = qsizetype(1) << 20;
    QSaveFile m_file;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

void writeHtml(Rows &rows, TextFile &out)
{
    const GridColumns &columns = rows.columns();
    QString line = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title></title></head><body>\n<table border=\"1\">\n<tr>");
    for (const QString &title : columns.titles)
        line += QStringLiteral("<th>") + title.toHtmlEscaped() + QStringLiteral("</th>");
    line += QStringLiteral("</tr>\n");
    out.add(line);
    while (rows.next()) {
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

void writePlainText(Rows &rows, TextFile &out)
{
    const GridColumns &columns = rows.columns();
    QStringList cells;
    for (const QString &title : columns.titles)
        cells.append(flat(title));
    out.add(QString(cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n")));
    while (rows.next()) {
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

void writeCsv(Rows &rows, TextFile &out)
{
    const GridColumns &columns = rows.columns();
    out.add(QByteArray("\xEF\xBB\xBF"));
    QStringList cells;
    for (const QString &title : columns.titles)
        cells.append(csvField(title));
    out.add(QString(cells.join(QLatin1Char(',')) + QStringLiteral("\r\n")));
    while (rows.next()) {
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

void writeRtf(Rows &rows, TextFile &out)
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
    while (rows.next()) {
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

// A new empty file beside the target for the workbook to be written to and then renamed over
// the target. It is made as any new file is, its mode from the user's umask; when it is to
// replace a file, it takes that file's mode.
QString createBeside(const QFileInfo &target)
{
    const QString folder = target.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            folder + QStringLiteral("/.export-%1.xlsx")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                           QFile::ReadOther | QFile::WriteOther)) {
            if (QFileInfo::exists(name))
                continue; // taken: another name
            throw Error(file.errorString().toStdString());
        }
        struct stat replaced {};
        if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &replaced) == 0 &&
            ::fchmod(file.handle(), replaced.st_mode & 07777) != 0) {
            const int systemError = errno;
            file.remove();
            throw Error(std::strerror(systemError));
        }
        return name;
    }
    throw Error(QStringLiteral("无法在 %1 中建立临时文件").arg(folder).toStdString());
}

void writeXlsx(Rows &rows, const QString &fileName, SheetLook look)
{
    const QFileInfo target(fileName);
    if (target.isDir())
        throw Error(QStringLiteral("%1 是一个文件夹").arg(fileName).toStdString());
    // Removed on every way out but the rename.
    struct Temporary {
        QString name;
        bool kept = false;
        ~Temporary()
        {
            if (!kept)
                QFile::remove(name);
        }
    } temporary{createBeside(target)};
    const QByteArray temporaryName = QFile::encodeName(temporary.name);

    // Rows go to the file as they are written, so the memory stays small whatever the rows.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(temporaryName.constData(), &options);
    if (!book)
        throw Error(std::strerror(errno));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const GridColumns &columns = rows.columns();
    lxw_format *title = workbook_add_format(book);
    if (look.forOpening) {
        format_set_font_name(title, "宋体");
        format_set_font_color(title, 0x0000FF);
        worksheet_gridlines(sheet, LXW_SHOW_PRINT_GRIDLINES);
        worksheet_set_footer(sheet, "&C第&P页");
    }
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    lxw_format *day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *moment = workbook_add_format(book);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");

    for (int c = 0; c < columns.count(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns.titles.at(c).toUtf8().constData(),
                               title);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns.widths.at(c) / 7.0,
                             nullptr);
    }
    Utf8Buffer utf8;
    for (lxw_row_t r = 1; rows.next(); ++r) {
        for (int c = 0; c < columns.count(); ++c) {
            const auto col = lxw_col_t(c);
            const QVariant &value = rows.value(c);
            switch (columns.kinds.at(c)) {
            case FieldKind::Currency:
            case FieldKind::Double:
            case FieldKind::Integer:
            case FieldKind::Counter:
                if (!value.isNull())
                    worksheet_write_number(sheet, r, col, value.toDouble(),
                                           columns.kinds.at(c) == FieldKind::Currency ? money
                                                                                      : nullptr);
                break;
            case FieldKind::Date: {
                const QDateTime when = value.toDateTime();
                if (!value.isNull() && when.isValid())
                    worksheet_write_number(sheet, r, col, excelDate(when),
                                           when.time() == QTime(0, 0) ? day : moment);
                break;
            }
            case FieldKind::Text:
                // Most cells: the text as it is, without a copy.
                if (value.typeId() == QMetaType::QString) {
                    worksheet_write_string(
                        sheet, r, col, utf8.of(*static_cast<const QString *>(value.constData())),
                        nullptr);
                    break;
                }
                [[fallthrough]];
            default:
                worksheet_write_string(sheet, r, col, utf8.of(rows.text(c)), nullptr);
            }
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        const int systemError = errno;
        throw Error(result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE
                        ? std::strerror(systemError)
                        : lxw_strerror(result));
    }
    std::error_code code;
    std::filesystem::rename(temporaryName.constData(), QFile::encodeName(fileName).constData(),
                            code);
    if (code)
        throw Error(code.message());
    temporary.kept = true;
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

namespace {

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
            throw Error(error.what());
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

} // namespace

std::unique_ptr<Rows> rowsOf(DataSet &set, const GridColumns &columns)
{
    set.fetchAll(); // a file names every row, not the first page alone
    PagedRowsSnapshot snapshot;
    if (set.pagedSnapshot(&snapshot)) {
        try {
            return std::make_unique<PagedRows>(std::move(snapshot), columns);
        } catch (const DatabaseError &) {
            // A statement another connection cannot run (over a temporary table, say): the
            // cells are copied through the data set's own connection instead, which reports
            // its own failures.
        }
    }
    return std::make_unique<CopiedRows>(Table::of(set, columns));
}

void write(DataSet &set, const GridColumns &columns, const QString &fileName, Format format,
           SheetLook look)
{
    write(*rowsOf(set, columns), fileName, format, look);
}

void write(const Table &table, const QString &fileName, Format format, SheetLook look)
{
    TableRows rows(table);
    write(rows, fileName, format, look);
}

void write(Rows &rows, const QString &fileName, Format format, SheetLook look)
{
    if (QFileInfo(fileName).isDir())
        throw Error(QStringLiteral("%1 是一个文件夹").arg(fileName).toStdString());
    if (format == Format::Xlsx) {
        writeXlsx(rows, fileName, look);
        return;
    }
    TextFile out(fileName);
    if (format == Format::Html)
        writeHtml(rows, out);
    else if (format == Format::Text)
        writePlainText(rows, out);
    else if (format == Format::Csv)
        writeCsv(rows, out);
    else
        writeRtf(rows, out);
    out.commit();
}

} // namespace GridExport

namespace {

// The export being written on its own thread. It lives on the window's thread: the worker
// only writes the rows taken for it and leaves its failure text behind.
class ExportJob : public QObject {
public:
    ExportJob(std::unique_ptr<GridExport::Rows> rows, const QString &fileName,
              GridExport::Format format, bool openAfter, QWidget *window)
        : m_rows(std::move(rows)), m_fileName(fileName), m_openAfter(openAfter), m_window(window)
    {
        const GridExport::SheetLook look{openAfter};
        m_thread = QThread::create([this, fileName, format, look] {
            try {
                GridExport::write(*m_rows, fileName, format, look);
            } catch (const std::exception &error) {
                // Nothing is left behind: the file is written aside and put in place only
                // when whole.
                m_failure = QStringLiteral("没有导出：文件“%1”没有写成。\n%2")
                                .arg(fileName, QString::fromStdString(error.what()));
            }
            m_rows.reset(); // a connection of its own is closed on the thread that used it
        });
        connect(m_thread, &QThread::finished, this, &ExportJob::finish);
        if (m_window)
            m_window->installEventFilter(this);
        // Quitting without closing the window still waits for the file.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &ExportJob::waitAndFinish);
    }
    ~ExportJob() override
    {
        m_thread->wait();
        delete m_thread;
    }

    void start() { m_thread->start(); }

    static ExportJob *&running()
    {
        static ExportJob *job = nullptr;
        return job;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window closes only once the file is finished and any failure is shown.
        if (watched == m_window && event->type() == QEvent::Close)
            waitAndFinish();
        return false;
    }

private:
    void waitAndFinish()
    {
        m_thread->wait();
        finish();
    }

    // On the window's thread once the worker has ended; a second call does nothing.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_window)
            m_window->removeEventFilter(this);
        running() = nullptr;
        deleteLater();
        ShowWait(QString());
        if (!m_failure.isEmpty()) {
            Prompter::instance().failure(m_failure);
            return;
        }
        if (m_openAfter && ShellOpen(m_fileName) != 0)
            Prompter::instance().failure(QStringLiteral("无法打开文件：%1").arg(m_fileName));
    }

    std::unique_ptr<GridExport::Rows> m_rows; // read by the worker alone once it started
    QThread *m_thread = nullptr;
    QString m_fileName;
    bool m_openAfter;
    QPointer<QWidget> m_window;
    QString m_failure; // written by the worker, read after it ended
    bool m_finished = false;
};

} // namespace

bool GridExport::exportRunning()
{
    return ExportJob::running() != nullptr;
}

void ExportGrid(DataGrid *grid, bool openAfter)
{
    if (ExportJob::running()) {
        Prompter::instance().notice(QStringLiteral("提示"),
                                    QStringLiteral("上一次导出还没有完成，请稍候再试。"));
        return;
    }
    DataSet *set = usableDataSet(grid);
    if (!set)
        return;
    QString chosenFilter = GridExport::filters().first();
    const QString name = Prompter::instance().saveFileName(
        QString(), QStringLiteral("文件1"), GridExport::filters().join(QStringLiteral(";;")),
        &chosenFilter);
    if (name.isEmpty())
        return;
    const GridExport::Format format = GridExport::formatOfFilter(chosenFilter);
    const QString fileName = GridExport::withExtension(name, format);
    const bool asSheet = format == GridExport::Format::Xlsx && openAfter;
    ShowWait(QStringLiteral("请稍候"));
    // What the file is written from is taken here, so the window may change the data set while
    // the file is written.
    auto *job = new ExportJob(GridExport::rowsOf(*set, GridColumns::of(*grid)), fileName, format,
                              asSheet, grid->window());
    ExportJob::running() = job;
    job->start();
}
