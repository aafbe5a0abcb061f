/*
 * Reads the first worksheet of a binary .xls workbook through FreeXL and turns each cell value
 * into the text a spreadsheet program shows. The constructor opens the file and refuses a
 * password-protected workbook, one without sheets, or a first sheet it cannot open, all before any
 * row is asked for. next() then walks the rows reported by freexl_worksheet_dimensions one at a
 * time, reading every column up to the reported width. Handle closes the FreeXL handle when the
 * reader is destroyed, also when the constructor throws after opening.
 */
#include <QFile>

#include <freexl.h>

#include "spreadsheet.h"

namespace {

struct Handle {
    const void *handle = nullptr;
    ~Handle()
    {
        if (handle)
            freexl_close(handle);
    }
};

// FreeXL writes times "HH:MM:SS"; a cell shows "H:mm:ss".
QString shortHour(const QString &time)
{
    // Only an eight-character time with a leading zero is shortened: "09:05:00" gives "9:05:00",
    // while "10:05:00" stays.
    return time.startsWith(QLatin1Char('0')) && time.size() == 8 ? time.mid(1) : time;
}

QString cellText(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SpreadsheetReaders::plainNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATETIME: {
        const QString text = QString::fromUtf8(value.value.text_value);
        // A date-time is expected as 19 characters, a date, a space and a time; a time of midnight
        // is dropped, as serialDateText does.
        if (text.size() != 19)
            return text;
        const QString time = text.mid(11);
        if (time == QLatin1String("00:00:00"))
            return text.left(10);
        return text.left(10) + QLatin1Char(' ') + shortHour(time);
    }
    case FREEXL_CELL_TIME:
        return shortHour(QString::fromUtf8(value.value.text_value));
    default:
        return {};
    }
}

// The first worksheet of an .xls workbook, a row at a time.
class XlsReader : public SheetReader {
public:
    XlsReader(const QString &path, const SpreadsheetLimits &limits) : m_path(path), m_limits(limits)
    {
        const QByteArray nativePath = QFile::encodeName(path);
        if (freexl_open(nativePath.constData(), &m_xls.handle) != FREEXL_OK)
            throw SpreadsheetError(path,
                                   QStringLiteral("不是可读的Excel工作簿（文件已损坏或格式不对）"));
        unsigned int info = 0;
        if (freexl_get_info(m_xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED)
            throw SpreadsheetError(path, QStringLiteral("工作簿有密码保护"));
        if (freexl_get_info(m_xls.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
            throw SpreadsheetError(path, QStringLiteral("工作簿里没有工作表"));
        if (freexl_select_active_worksheet(m_xls.handle, 0) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_xls.handle, &m_rowCount, &m_columnCount) != FREEXL_OK)
            throw SpreadsheetError(path, QStringLiteral("第一个工作表打不开"));
    }

    bool next(SheetRow &out) override
    {
        if (m_next >= m_rowCount)
            return false;
        const unsigned int r = m_next++;
        QStringList cells;
        // Every row within the dimensions is returned, empty ones included, and each cell's text
        // is checked against lineCharacters.
        for (unsigned short c = 0; c < m_columnCount; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(m_xls.handle, r, c, &value) != FREEXL_OK)
                throw SpreadsheetError(m_path, QStringLiteral("单元格无法读取"), int(r) + 1);
            cells << cellText(value);
            if (cells.last().size() > m_limits.lineCharacters)
                throw SpreadsheetReaders::lineTooLong(m_path, int(r) + 1, m_limits);
        }
        // Trailing empty cells are removed, so a returned row that has cells always ends in one
        // that holds text.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out.number = int(r) + 1;
        out.cells = cells;
        return true;
    }

private:
    QString m_path;
    SpreadsheetLimits m_limits;
    Handle m_xls;
    unsigned int m_rowCount = 0;
    unsigned short m_columnCount = 0;
    unsigned int m_next = 0;
};

} // namespace

namespace SpreadsheetReaders {

std::unique_ptr<SheetReader> openXls(const QString &path, const SpreadsheetLimits &limits)
{
    return std::make_unique<XlsReader>(path, limits);
}

} // namespace SpreadsheetReaders
