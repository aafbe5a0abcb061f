#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "explainederror.h"

// The first sheet of a spreadsheet file, read the way a spreadsheet program opens it: each
// cell's text as the program shows it. Numbers are written plainly (an integral number without
// exponent or ".0", so long order numbers stay whole), date cells as "yyyy-MM-dd" with
// " H:mm:ss" when they carry a time. Rows are kept up to the last one that holds a value.
class Spreadsheet {
public:
    // Reads a file, choosing the reader by its content, not its name: an OLE2 compound file is
    // an .xls workbook, a zip an .xlsx workbook, anything else comma-separated text. A web page,
    // a zip that is no workbook, a damaged or encrypted workbook or a text with an unterminated
    // quote throws SpreadsheetError naming the file (and the sheet row where known).
    static Spreadsheet read(const QString &path);

    // Sheet rows from row 1; a row may be shorter than others.
    QList<QStringList> rows;

    int rowCount() const { return int(rows.size()); }
    // The text of a cell by 1-based row and column; empty outside the sheet.
    QString cell(int row, int column) const;
    // Drops empty rows at the end.
    void trimTrailingRows();
};

// A file that cannot be read as a spreadsheet; the user text names the file and row.
class SpreadsheetError : public ExplainedError {
public:
    // row 0: the problem is not tied to a row.
    SpreadsheetError(const QString &path, const QString &problem, int row = 0);
    int row() const { return m_row; }

private:
    int m_row;
};

// The readers behind Spreadsheet::read, for tests of one format.
namespace SpreadsheetReaders {
// Comma-separated text: UTF-8 with BOM, else strict UTF-8, else GB18030. Quoted fields may hold
// commas, "" and line breaks; ="…" gives its inner text; a leading apostrophe stays.
Spreadsheet readCsv(const QString &path, const QByteArray &bytes);
Spreadsheet readXls(const QString &path);
Spreadsheet readXlsx(const QString &path, const QByteArray &bytes);
// A number as a spreadsheet shows it in a general cell.
QString plainNumber(double value);
// A date serial number (days since 1899-12-30, time as the fraction) as cell text.
QString serialDateText(double serial);
} // namespace SpreadsheetReaders
