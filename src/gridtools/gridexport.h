#pragma once

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "gridcolumns.h"
#include "stoptoken.h"

class DataGrid;
class DataSet;

namespace GridExport {

// The export formats, in the order of the save dialog's filters.
enum class Format { Xlsx, Html, Text, Csv, Rtf };

// A file that could not be written; the text says why in the user's words.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most characters a spreadsheet cell holds; a longer text is written up to that many.
constexpr qsizetype xlsxCellCharacters = 32767;

// A text cell written in part, since the format holds no more.
struct CutCell {
    int row = 0;          // of the rows written, from 0
    int column = 0;       // of the columns written, from 0
    qsizetype length = 0; // characters of the whole text
};

// What a written file holds less than the rows: the first cut cells, and how many there are.
struct Written {
    static constexpr int cellsKept = 5;
    QList<CutCell> cutCells;
    qsizetype cutCount = 0;
};

// The save dialog's filters, one per format in order.
QStringList filters();
// The format of a chosen filter; the first when it is not one of them.
Format formatOfFilter(const QString &filter);
QString extension(Format format); // lower case, without the dot
// The name with "." and the extension appended unless its last characters, as many as the
// extension has and compared without regard to case, already are the extension.
QString withExtension(const QString &fileName, Format format);

// Options of the spreadsheet as it is opened for the user: grid lines printed, the page number
// centred in the footer and the title row in 宋体 blue.
struct SheetLook {
    bool forOpening = false;
};

// The cells an export writes: the values of the columns in every row of the data set, in its
// visible order, copied on the window's thread so that the file can be written on another
// while the window goes on changing the set. Texts are shared with the set, not copied.
class Table {
public:
    static Table of(const DataSet &set, const GridColumns &columns);

    const GridColumns &columns() const { return m_columns; }
    int rowCount() const { return m_rows; }
    const QVariant &value(int row, int column) const;
    // The text of a value as the grid cell shows it.
    QString text(int row, int column) const;

private:
    GridColumns m_columns;
    int m_rows = 0;
    // Memory for a large copy in huge pages where the system gives them: faulting in tens of
    // thousands of small pages costs more than copying the cells.
    template <typename T> struct LargeAllocator {
        using value_type = T;
        LargeAllocator() = default;
        template <typename U> LargeAllocator(const LargeAllocator<U> &) {}
        T *allocate(size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
        void deallocate(T *p, size_t) { std::free(p); }
        bool operator==(const LargeAllocator &) const { return true; }
    };
    static void *allocateLarge(size_t bytes);

    std::vector<QVariant, LargeAllocator<QVariant>> m_values; // row by row
};

// The rows a file is written from, one after another, on the thread that writes it.
class Rows {
public:
    virtual ~Rows() = default;
    virtual const GridColumns &columns() const = 0;
    // To the next row, the first at the first call; false after the last. Throws Error.
    virtual bool next() = 0;
    // A cell of the current row, in the data set's form.
    virtual const QVariant &value(int column) const = 0;
    // The text of a cell as the grid cell shows it.
    virtual QString text(int column) const;
    // Appends the current row's line of a CSV file, UTF-8, when the rows hold it ready from
    // their own texts; false, appending nothing, when the writer is to make it of the cells.
    virtual bool appendCsvLine(QByteArray &out) const;
};

// The rows of the data set in its visible order, taken on the window's thread so that the file
// can be written on another while the window goes on changing the set. A pending edit is posted
// first, as leaving the row would. A data set that reads its rows by page gives the keys of its
// rows, which are then read again page by page on a connection of the export's own, as the file
// stood when they were taken (for a CSV file straight into its texts); a data set held in memory
// has its cells copied (Table).
std::unique_ptr<Rows> rowsOf(DataSet &set, const GridColumns &columns,
                             Format format); // reads every row first

// Writes the titles and then every row of the data set, in its visible order, of the columns.
// The file is written under a temporary name in the same folder and then renamed over the
// chosen name, so a failure leaves no half file and an older file intact. A new file gets the
// mode the user's umask gives, a replaced one keeps its mode. In CSV and text files a text
// cell that a spreadsheet program would take for a formula starts with an apostrophe. Throws
// Error. A spreadsheet holds no text longer than xlsxCellCharacters: what fits is written,
// never splitting a character, and the cells so cut are given back.
Written write(DataSet &set, const GridColumns &columns, const QString &fileName, Format format,
              SheetLook look = {});
// The same for cells already copied, or rows read as they are written; safe on any thread. A
// stop throws JobStopped before the next row: the file is then not put in place.
Written write(const Table &table, const QString &fileName, Format format, SheetLook look = {});
Written write(Rows &rows, const QString &fileName, Format format, SheetLook look = {},
              const StopToken &stop = {});

// The lines of a notice naming the cut cells by the spreadsheet's row number and column letter
// and the column's title; empty when none was cut.
QString cutCellsText(const Written &written, const GridColumns &columns);
// The notice after a file was written: where it is, the cells cut, and, when it was to be
// opened and no program opened it, that. Empty when there is nothing to tell.
QString writtenNotice(const QString &fileName, const QString &cutCells, bool openFailed);

// Whether an export started by ExportGrid is still being written.
bool exportRunning();

} // namespace GridExport

// Asks for a file name and format and writes the grid's visible columns and all its rows;
// nothing on a missing grid or a closed or empty data set. With openAfter the spreadsheet gets
// the look for printing and is opened with the program the desktop associates with it.
// The file is written on a thread of its own under the wait window, so the window goes on
// painting and answering; the call returns once the writing has started, and a failure is
// shown when it ends. It is a job of the program (JobService): while one export runs another
// is refused with a notice, and closing the grid's window waits, painting, for the file to be
// finished. The wait window's "停止" stops it: the file is then not put in place (an older file
// stays as it was) and the user is told "导出已停止，文件没有写成。".
void ExportGrid(DataGrid *grid, bool openAfter);
