#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "explainederror.h"

// Bounds of what a spreadsheet file may hold, far above any real export: a larger file, a
// longer line or cell, or a workbook part that unpacks larger is refused before it fills
// the memory.
struct SpreadsheetLimits {
    qint64 fileBytes = 256 * 1024 * 1024;
    // Characters of one text line (a row of comma-separated text) or one cell.
    qint64 lineCharacters = 1024 * 1024;
    // Bytes of one part of an .xlsx workbook once unpacked.
    qint64 partBytes = 256 * 1024 * 1024;
};

// One row of a sheet: its number (1-based) and the cells' texts; it may be shorter than others.
struct SheetRow {
    int number = 0;
    QStringList cells;
};

// The rows of the first sheet of a spreadsheet file, one at a time, each cell's text as a
// spreadsheet program shows it. Numbers are written plainly (an integral number without
// exponent or ".0", so long order numbers stay whole), date cells as "yyyy-MM-dd" with
// " H:mm:ss" when they carry a time. Only one row is held at a time (an .xlsx workbook also
// holds its table of shared texts).
class SheetReader {
public:
    // Opens a file, choosing the reader by its content, not its name: an OLE2 compound file is
    // an .xls workbook, a zip an .xlsx workbook, anything else comma-separated text. A web page,
    // a zip that is no workbook, a damaged or encrypted workbook throw SpreadsheetError naming
    // the file; a file past the limits throws SpreadsheetLimitError.
    static std::unique_ptr<SheetReader> open(const QString &path,
                                             const SpreadsheetLimits &limits = {});
    virtual ~SheetReader() = default;

    // The next row in sheet order; false after the last. Rows that hold nothing may be left
    // out. Throws SpreadsheetError (a text with an unterminated quote names the sheet row
    // where it starts) or SpreadsheetLimitError.
    virtual bool next(SheetRow &row) = 0;
};

// The first sheet of a file read whole: for small files and tests.
class Spreadsheet {
public:
    // Reads every row with SheetReader (same errors); empty rows at the end are dropped.
    static Spreadsheet read(const QString &path, const SpreadsheetLimits &limits = {});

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

// A file refused because it goes past a bound of SpreadsheetLimits; the user text names the
// file and the bound.
class SpreadsheetLimitError : public SpreadsheetError {
public:
    SpreadsheetLimitError(const QString &path, const QString &problem, int row = 0);
};

namespace SpreadsheetReaders {
// Comma-separated text: UTF-8 with BOM, else strict UTF-8, else GB18030. Quoted fields may hold
// commas, "" and line breaks; ="…" gives its inner text; a leading apostrophe stays.
std::unique_ptr<SheetReader> openCsv(const QString &path, const SpreadsheetLimits &limits);
std::unique_ptr<SheetReader> openXls(const QString &path, const SpreadsheetLimits &limits);
std::unique_ptr<SheetReader> openXlsx(const QString &path, const SpreadsheetLimits &limits);
// A number as a spreadsheet shows it in a general cell.
QString plainNumber(double value);
// A date serial number (days since 1899-12-30, time as the fraction) as cell text.
QString serialDateText(double serial);
// "256 MB" and the like for the texts of refusals.
QString byteSizeText(qint64 bytes);
// The refusal of a row whose text goes past limits.lineCharacters.
SpreadsheetLimitError lineTooLong(const QString &path, int row, const SpreadsheetLimits &limits);
} // namespace SpreadsheetReaders
