#pragma once

#include <stdexcept>

#include <QString>
#include <QStringList>

class DataGrid;
class DataSet;
struct GridColumns;

namespace GridExport {

// The export formats, in the order of the save dialog's filters.
enum class Format { Xlsx, Html, Text, Csv, Rtf };

// A file that could not be written; the text is the system's.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

// Writes the titles and then every row of the data set, in its visible order, of the columns.
// The file is written under a temporary name in the same folder and then renamed over the
// chosen name, so a failure leaves no half file and an older file intact. A new file gets the
// mode the user's umask gives, a replaced one keeps its mode. In CSV and text files a text
// cell that a spreadsheet program would take for a formula starts with an apostrophe. Throws
// Error.
void write(const DataSet &set, const GridColumns &columns, const QString &fileName, Format format,
           SheetLook look = {});

} // namespace GridExport

// The wait window "请稍候...": a non-empty text shows it with that text, painted at once; an
// empty text hides it. One window serves the whole run.
void ShowWait(const QString &text);
// The wait window while shown, for tests; nullptr when hidden or never made.
class QWidget;
QWidget *visibleWaitWindow();

// Asks for a file name and format and writes the grid's visible columns and all its rows;
// nothing on a missing grid or a closed or empty data set. With openAfter the spreadsheet gets
// the look for printing and is opened with the program the desktop associates with it.
void ExportGrid(DataGrid *grid, bool openAfter);
