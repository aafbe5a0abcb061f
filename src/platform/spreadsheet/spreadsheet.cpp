#include "spreadsheet.h"

#include <cmath>

#include <QDate>
#include <QFile>
#include <QStringDecoder>

#include <unicode/ucnv.h>

#include "gbkcodec.h"

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// GB18030, or Windows code page 936 for the few bytes where the two differ (0x80 is the euro
// sign in files written on Windows).
QString decodeGb18030(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GB18030", &status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU has no GB18030 converter");
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QString result(bytes.size() + 1, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar *>(result.data()), int32_t(result.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return Gbk::decode(bytes);
    result.resize(length);
    return result;
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict(bytes);
    if (!strict.hasError())
        return text;
    return decodeGb18030(bytes);
}

// ="…" keeps long numbers as text in exported sheets; the cell shows the inner text.
QString formulaText(const QString &field)
{
    if (field.size() >= 3 && field.startsWith(QLatin1String("=\"")) &&
        field.endsWith(QLatin1Char('"'))) {
        QString inner = field.mid(2, field.size() - 3);
        return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return field;
}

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
    while (!rows.isEmpty() && !holdsValue(rows.last()))
        rows.removeLast();
}

SpreadsheetError::SpreadsheetError(const QString &path, const QString &problem, int row)
    : ExplainedError(
          utf8(path + QStringLiteral(": ") + problem), problem,
          row > 0 ? QStringLiteral("文件“%1”第%2行无法读取：%3").arg(path).arg(row).arg(problem)
                  : QStringLiteral("文件“%1”无法读取：%2").arg(path, problem)),
      m_row(row)
{
}

Spreadsheet Spreadsheet::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetError(path, QStringLiteral("文件打不开（%1）").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();

    Spreadsheet sheet;
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        sheet = SpreadsheetReaders::readXls(path);
    } else if (bytes.startsWith("PK")) {
        sheet = SpreadsheetReaders::readXlsx(path, bytes);
    } else {
        // Marketplaces often save a web page under a workbook's name; it holds no sheet.
        QByteArray head = bytes.left(1024).trimmed().toLower();
        if (head.startsWith("\xEF\xBB\xBF"))
            head = head.mid(3).trimmed();
        if (head.startsWith("<!doctype") || head.startsWith("<html") || head.startsWith("<?xml") ||
            head.startsWith("<table") || head.contains("<html"))
            throw SpreadsheetError(path, QStringLiteral("这是网页或XML文件，不是电子表格"));
        sheet = SpreadsheetReaders::readCsv(path, bytes);
    }
    sheet.trimTrailingRows();
    return sheet;
}

namespace SpreadsheetReaders {

Spreadsheet readCsv(const QString &path, const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    Spreadsheet sheet;
    QStringList row;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool rowOpen = false;
    const auto endField = [&](bool formula) {
        row << (formula ? formulaText(field) : field);
        field.clear();
    };
    while (i < n) {
        rowOpen = true;
        bool formula = false;
        // A field: quoted, ="quoted", or plain up to the next comma or line break.
        if (text.at(i) == u'"' || (text.at(i) == u'=' && i + 1 < n && text.at(i + 1) == u'"')) {
            if (text.at(i) == u'=') {
                formula = true;
                field += QLatin1String("=\"");
                ++i;
            }
            // A line break inside a cell stays in its sheet row.
            const int startRow = int(sheet.rows.size()) + 1;
            ++i; // opening quote
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i);
                if (c == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += formula ? QLatin1String("\"\"") : QLatin1String("\"");
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += c;
                ++i;
            }
            if (!closed)
                throw SpreadsheetError(path, QStringLiteral("引号没有结束"), startRow);
            if (formula)
                field += QLatin1Char('"');
            // Text after the closing quote belongs to the field, as spreadsheet programs read it.
            while (i < n && text.at(i) != u',' && text.at(i) != u'\n' && text.at(i) != u'\r')
                field += text.at(i++);
        } else {
            while (i < n && text.at(i) != u',' && text.at(i) != u'\n' && text.at(i) != u'\r')
                field += text.at(i++);
        }
        endField(formula);
        if (i >= n)
            break;
        const QChar separator = text.at(i);
        if (separator == u',') {
            ++i;
            if (i >= n)
                row << QString(); // a trailing comma ends with an empty cell
            continue;
        }
        // Line break: CR, LF or CR LF.
        if (separator == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        ++i;
        sheet.rows << row;
        row.clear();
        rowOpen = false;
    }
    if (rowOpen)
        sheet.rows << row;
    // A row of one empty cell is an empty line.
    for (QStringList &cells : sheet.rows)
        if (cells.size() == 1 && cells.first().isEmpty())
            cells.clear();
    return sheet;
}

QString plainNumber(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

QString serialDateText(double serial)
{
    const QDate base(1899, 12, 30);
    const double days = std::floor(serial);
    const QDate date = base.addDays(qint64(days));
    const qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds == 0)
        return day;
    if (seconds >= 86400)
        return date.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return day + QLatin1Char(' ') +
           QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("H:mm:ss"));
}

} // namespace SpreadsheetReaders
