#include <ctime>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>

#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTimer>

#include "damagedfiles.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "gridexport.h"
#include "gridfixture.h"
#include "jobservice.h"
#include "messageboxprompter.h"
#include "pagedrowreader.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testwaits.h"
#include "threadgate.h"
#include "waitwindow.h"

using GridExport::Format;

// A check that failed in a helper ends the test function too.
#define STOP_ON_FAILURE(call)                                                                      \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

namespace {

// Runs a Python reader (the system's, where the readers are installed) and gives its JSON.
QJsonDocument runPython(const QString &script, const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!python.waitForFinished(TestWaits::programMs) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}

const char *xlsxReader = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        v = cell.value
        if isinstance(v, datetime.datetime):
            v = v.strftime('%Y-%m-%d %H:%M:%S')
        cells.append({'v': v, 't': cell.data_type, 'f': cell.number_format})
    rows.append(cells)
a1 = sheet['A1']
print(json.dumps({'rows': rows, 'gridLines': sheet.print_options.gridLines,
                  'footer': sheet.oddFooter.center.text,
                  'font': a1.font.name, 'colour': a1.font.color.rgb if a1.font.color and isinstance(a1.font.color.rgb, str) else None}))
)";

const char *csvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f))))
)";

QList<QStringList> shownCells(const DataSet &set, const GridColumns &columns)
{
    QList<QStringList> rows;
    rows.append(columns.titles);
    for (int row = 0; row < set.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < columns.count(); ++c)
            cells.append(cellText(set, row, columns.fieldIndexes.at(c)));
        rows.append(cells);
    }
    return rows;
}

// The program's real message boxes, with the save dialog answered by the test. A timer that
// runs while the event loop turns closes every box and keeps its title and text.
class AnsweredBoxes : public MessageBoxPrompter {
public:
    AnsweredBoxes()
    {
        Prompter::install(this);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            ++ticks;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes.append(box->windowTitle() + QLatin1Char('/') + box->text());
                kinds.append(box->objectName());
                box->done(QMessageBox::Ok);
            }
        });
        m_ticker.start(0);
    }
    ~AnsweredBoxes() override { Prompter::install(nullptr); }

    QString saveFileName(const QString &, const QString &, const QString &,
                         QString *chosenFilter) override
    {
        ++asked;
        *chosenFilter = filter;
        return path;
    }
    // The file written for the name answered above, as a dialog that asks nothing.
    QString saveFileWritten(const QString &caption, const QString &fileName, const QString &filter,
                            QString *chosenFilter, const WrittenFile &writtenFile) override
    {
        return Prompter::saveFileWritten(caption, fileName, filter, chosenFilter, writtenFile);
    }

    QString path;
    QString filter;
    int asked = 0;
    int ticks = 0;
    QStringList boxes;
    QStringList kinds; // object names: which box of the prompter

private:
    QTimer m_ticker;
};

QByteArray contents(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The cells of a workbook, which also carries the time it was made.
QJsonDocument workbookCells(const QString &file)
{
    const char *cells = R"(
import json, sys, openpyxl
rows = [[c.value if not hasattr(c.value, 'isoformat') else c.value.isoformat() for c in row]
        for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows()]
print(json.dumps(rows))
)";
    return runPython(QString::fromUtf8(cells), file);
}

// The grid's data set reads its rows by page from now on, as the order list does.
void readByPage(GridFixture &fixture)
{
    fixture.set()->setPagedRows(true);
    fixture.set()->close();
    fixture.set()->open();
    QVERIFY(fixture.set()->isPaged());
}

// Mounts made here stay in this process's own mount namespace, so that one left by a test that
// failed half-way is gone with the process. Done before any thread starts: a thread made
// before would stay in the old namespace.
[[maybe_unused]] const bool ownMountNamespace = [] {
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// A folder on a small file system of its own that is full to the last byte but for the files
// put there first. Mounting needs the superuser, as CI runs.
class FullFolder {
public:
    explicit FullFolder(const QString &path) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = ::mount("kestrow-full", QFile::encodeName(path).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }

    // Fills the space left with a file of its own; true when not a byte is left.
    bool fill()
    {
        QFile filler(m_path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
        filler.close();
        struct statvfs space {};
        return ::statvfs(QFile::encodeName(m_path).constData(), &space) == 0 && space.f_bavail == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

// The seller at the real save dialog: types a name over the one offered and presses Enter.
// Each question about replacing a file is noted and answered in turn from answers; a question
// beyond them is answered No and the dialog then cancelled. Other boxes are noted and closed.
class SaveDialogUser : public QObject {
public:
    SaveDialogUser(const QString &typed, QList<QMessageBox::StandardButton> answers)
        : m_typed(typed), m_answers(std::move(answers))
    {
        m_previous = &Prompter::instance();
        Prompter::install(&m_boxes);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(5);
    }
    ~SaveDialogUser() override { Prompter::install(m_previous); }

    QStringList questions;
    QStringList otherBoxes;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box == m_answered)
                return;
            m_answered = box;
            if (!qobject_cast<QFileDialog *>(box->parentWidget())) {
                otherBoxes << box->text();
                box->done(QMessageBox::Ok);
                return;
            }
            questions << box->text();
            m_giveUp = m_answers.isEmpty();
            const QMessageBox::StandardButton answer =
                m_giveUp ? QMessageBox::No : m_answers.takeFirst();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || !dialog->isVisible() || m_typing)
            return;
        if (m_giveUp) {
            dialog->reject();
            return;
        }
        m_typing = true;
        // Enter waits inside the dialog while a question is up: pressed from a turn of its own.
        QTimer::singleShot(0, dialog, [this, dialog] {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, m_typed);
            if (edit->completer() && edit->completer()->popup()->isVisible())
                QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
            QTest::keyClick(edit, Qt::Key_Return);
            m_typing = false;
        });
    }

    QString m_typed;
    QList<QMessageBox::StandardButton> m_answers;
    MessageBoxPrompter m_boxes;
    Prompter *m_previous = nullptr;
    QTimer m_poll;
    QPointer<QMessageBox> m_answered;
    bool m_typing = false;
    bool m_giveUp = false;
};

// The working folder for a while: the save dialog opens in it.
class InFolder {
public:
    explicit InFolder(const QString &folder) : m_kept(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~InFolder() { QDir::setCurrent(m_kept); }

private:
    QString m_kept;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The search path emptied for a while, so that no program is found to open a file with.
class NoPrograms {
public:
    NoPrograms() : m_path(qgetenv("PATH")), m_browser(qgetenv("BROWSER"))
    {
        qputenv("PATH", QFile::encodeName(m_empty.path()));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~NoPrograms()
    {
        qputenv("PATH", m_path);
        if (!m_browser.isEmpty())
            qputenv("BROWSER", m_browser);
    }

private:
    QByteArray m_path;
    QByteArray m_browser;
    QTemporaryDir m_empty;
};

// Counts the events of a type an object gets.
class EventCounter : public QObject {
public:
    EventCounter(QObject *watched, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { JobWindows::install(); }
    void extensions_data();
    void extensions();
    void csvReadsBackInGridOrder();
    void textReadsBack();
    void htmlReadsBackEscaped();
    void rtfReadsBack();
    void xlsxKeepsTypes_data();
    void xlsxKeepsTypes();
    void xlsxLookForOpening();
    void failuresLeaveOldFiles();
    void formulasStayText_data();
    void formulasStayText();
    void modesFollowTheUmask_data();
    void modesFollowTheUmask();
    void exportGridAsksAndHidesTheWait();
    void cancelWritesNothing();
    void exportRunsBesideTheWindow_data();
    void exportRunsBesideTheWindow();
    void pagedListWritesTheSameFile_data();
    void pagedListWritesTheSameFile();
    void pagedListExportsRowsStillToCome();
    void closingWaitsForTheExport_data();
    void closingWaitsForTheExport();
    void pagedCsvShowsEveryKindAsTheGrid();
    void stoppedExportWritesNoFile_data();
    void stoppedExportWritesNoFile();
    void exportFailuresAreShown_data();
    void exportFailuresAreShown();
    void fullFolderFailuresAreShown_data();
    void fullFolderFailuresAreShown();
    void nearlyFullFolderFailuresAreShown_data();
    void nearlyFullFolderFailuresAreShown();
    void replaceQuestionNamesTheWrittenFile_data();
    void replaceQuestionNamesTheWrittenFile();
    void longTextsAreCut();
    void openFailureIsANotice();
    void waitWindowShowsInTheMiddle();
    void damageMetWhileWritingIsTold_data();
    void damageMetWhileWritingIsTold();
    void placeholderOfAKilledExportGoes_data();
    void placeholderOfAKilledExportGoes();
};

void TestGridExport::extensions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("htm appended") << "report" << int(Format::Html) << "report.htm";
    QTest::newRow("HTM kept") << "report.HTM" << int(Format::Html) << "report.HTM";
    QTest::newRow("sheet after txt") << "data.txt" << int(Format::Xlsx) << "data.txt.xlsx";
    QTest::newRow("bare extension kept") << "xlsx" << int(Format::Xlsx) << "xlsx";
    QTest::newRow("xls gets xlsx") << "old.xls" << int(Format::Xlsx) << "old.xls.xlsx";
    QTest::newRow("csv") << "a" << int(Format::Csv) << "a.csv";
    QTest::newRow("rtf upper") << "a.RTF" << int(Format::Rtf) << "a.RTF";
    QTest::newRow("txt") << "订单" << int(Format::Text) << "订单.txt";
}

void TestGridExport::extensions()
{
    QFETCH(QString, typed);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(GridExport::withExtension(typed, Format(format)), expected);
}

void TestGridExport::csvReadsBackInGridOrder()
{
    GridFixture fixture;
    fixture.grid()->setSortLocal(true);
    fixture.grid()->setSortMarkers({{QStringLiteral("kdfy"), Qt::DescendingOrder}});
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("out.csv"));
    GridExport::write(*fixture.set(), columns, file, Format::Csv);
    const QJsonArray rows = runPython(QString::fromUtf8(csvReader), file).array();
    QList<QStringList> read;
    for (const QJsonValue &row : rows) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        read.append(cells);
    }
    QCOMPARE(read, shownCells(*fixture.set(), columns));
    QCOMPARE(read.at(1).at(1), QStringLiteral("abc")); // the largest amount first
    QCOMPARE(read.at(1).at(7), QStringLiteral("a\"b,c"));
    QCOMPARE(columns.count(), 8); // the hidden column stays out
}

void TestGridExport::textReadsBack()
{
    GridFixture fixture;
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("out.txt"));
    GridExport::write(*fixture.set(), columns, file, Format::Text);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(in.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QList<QStringList> read;
    for (const QString &line : lines)
        read.append(line.split(QLatin1Char('\t')));
    QCOMPARE(read, shownCells(*fixture.set(), columns));
}

void TestGridExport::htmlReadsBackEscaped()
{
    GridFixture fixture;
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("out.htm"));
    GridExport::write(*fixture.set(), columns, file, Format::Html);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(in.readAll()));
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    }
    QVERIFY(table);
    QList<QStringList> read;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells.append(cursor.selectedText());
        }
        read.append(cells);
    }
    QCOMPARE(read, shownCells(*fixture.set(), columns));
}

void TestGridExport::rtfReadsBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        QFAIL("unrtf is not installed");
    GridFixture fixture;
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("out.rtf"));
    GridExport::write(*fixture.set(), columns, file, Format::Rtf);
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file});
    QVERIFY(unrtf.waitForFinished(TestWaits::programMs));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(unrtf.readAllStandardOutput()));
    // unrtf moves the odd character across its cell marks and drops texts in angle brackets
    // from its HTML, so the texts are compared without blanks and such cells are left out.
    auto bare = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    };
    const QString text = bare(document.toPlainText());
    int position = 0;
    int checked = 0;
    for (const QStringList &row : shownCells(*fixture.set(), columns)) {
        for (const QString &cell : row) {
            if (cell.isEmpty() || cell.contains(QLatin1Char('<')))
                continue;
            const int at = text.indexOf(bare(cell), position);
            QVERIFY2(at >= 0, qPrintable(cell + QStringLiteral(" in ") + text));
            position = at + bare(cell).size();
            ++checked;
        }
    }
    QVERIFY(checked > 30);
}

void TestGridExport::xlsxKeepsTypes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("the machine's zone") << QByteArray();
    // Its offset in 1899, where spreadsheet days begin, was not today's.
    QTest::newRow("China") << QByteArrayLiteral("Asia/Shanghai");
}

void TestGridExport::xlsxKeepsTypes()
{
    QFETCH(QByteArray, zone);
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", oldZone);
        else
            qunsetenv("TZ");
        tzset();
    });
    if (!zone.isEmpty()) {
        qputenv("TZ", zone);
        tzset();
    }
    GridFixture fixture;
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("out.xlsx"));
    GridExport::write(*fixture.set(), columns, file, Format::Xlsx);
    const QJsonObject read = runPython(QString::fromUtf8(xlsxReader), file).object();
    const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 5);
    const QJsonArray titles = rows.at(0).toArray();
    for (int c = 0; c < columns.count(); ++c)
        QCOMPARE(titles.at(c).toObject().value(QStringLiteral("v")).toString(),
                 columns.titles.at(c));
    const QJsonArray first = rows.at(1).toArray();
    auto cell = [](const QJsonArray &row, int c) {
        return row.at(c).toObject();
    };
    // A 14-digit order number and a leading 0 stay text.
    QCOMPARE(cell(first, 0).value(QStringLiteral("v")).toString(),
             QStringLiteral("20120001234567"));
    QCOMPARE(cell(first, 0).value(QStringLiteral("t")).toString(), QStringLiteral("s"));
    QCOMPARE(cell(first, 7).value(QStringLiteral("v")).toString(), QStringLiteral("0571"));
    QCOMPARE(cell(first, 3).value(QStringLiteral("v")).toString(),
             QStringLiteral("浙江省杭州市西湖区"));
    // Amounts and counts are numbers, dates dates.
    QCOMPARE(cell(first, 4).value(QStringLiteral("t")).toString(), QStringLiteral("n"));
    QCOMPARE(cell(first, 4).value(QStringLiteral("v")).toDouble(), 12.5);
    QCOMPARE(cell(first, 4).value(QStringLiteral("f")).toString(), QStringLiteral("0.00"));
    QCOMPARE(cell(first, 5).value(QStringLiteral("v")).toDouble(), 3.0);
    QCOMPARE(cell(first, 6).value(QStringLiteral("t")).toString(), QStringLiteral("d"));
    QCOMPARE(cell(first, 6).value(QStringLiteral("v")).toString(),
             QStringLiteral("2012-05-01 00:00:00"));
    QCOMPARE(cell(rows.at(2).toArray(), 6).value(QStringLiteral("v")).toString(),
             QStringLiteral("2012-05-02 10:30:00"));
    QCOMPARE(cell(rows.at(4).toArray(), 1).value(QStringLiteral("v")).toString(),
             QStringLiteral("O'Brien"));
    QVERIFY(!read.value(QStringLiteral("gridLines")).toBool());
}

void TestGridExport::xlsxLookForOpening()
{
    GridFixture fixture;
    const QString file = QDir(fixture.folder()).filePath(QStringLiteral("open.xlsx"));
    GridExport::write(*fixture.set(), GridColumns::of(*fixture.grid()), file, Format::Xlsx,
                      GridExport::SheetLook{true});
    const QJsonObject read = runPython(QString::fromUtf8(xlsxReader), file).object();
    QVERIFY(read.value(QStringLiteral("gridLines")).toBool());
    QCOMPARE(read.value(QStringLiteral("footer")).toString(), QStringLiteral("第&P页"));
    QCOMPARE(read.value(QStringLiteral("font")).toString(), QStringLiteral("宋体"));
    QCOMPARE(read.value(QStringLiteral("colour")).toString().right(6), QStringLiteral("0000FF"));
}

void TestGridExport::failuresLeaveOldFiles()
{
    GridFixture fixture;
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QDir folder(fixture.folder());
    QVERIFY(folder.mkpath(QStringLiteral("adir")));
    QVERIFY(folder.mkpath(QStringLiteral("locked")));
    const QString old = folder.filePath(QStringLiteral("locked/old.out"));
    QFile oldFile(old);
    QVERIFY(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("older");
    oldFile.close();
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::ExeOwner);
    // The superuser writes into read-only folders: that case needs an ordinary user.
    const bool lockedHolds = !QFileInfo(folder.filePath(QStringLiteral("locked"))).isWritable();
    for (const Format format :
         {Format::Xlsx, Format::Html, Format::Text, Format::Csv, Format::Rtf}) {
        // A folder as the file name.
        QVERIFY_THROWS_EXCEPTION(
            GridExport::Error, GridExport::write(*fixture.set(), columns,
                                                 folder.filePath(QStringLiteral("adir")), format));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("adir"))).isDir());
        if (!lockedHolds)
            continue;
        // A read-only folder: the old file stays as it was and no temporary file is left.
        QVERIFY_THROWS_EXCEPTION(GridExport::Error,
                                 GridExport::write(*fixture.set(), columns, old, format));
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        QCOMPARE(oldFile.readAll(), QByteArray("older"));
        oldFile.close();
        QCOMPARE(
            QDir(folder.filePath(QStringLiteral("locked"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("old.out")});
    }
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Replacing an existing file leaves no temporary file beside it.
    for (const Format format : {Format::Xlsx, Format::Csv}) {
        GridExport::write(*fixture.set(), columns, old, format);
        QCOMPARE(
            QDir(folder.filePath(QStringLiteral("locked"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("old.out")});
        QVERIFY(QFileInfo(old).size() > 100);
    }
}

void TestGridExport::formulasStayText_data()
{
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("fee");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("csvLine");
    QTest::addColumn<QByteArray>("textLine");
    const QByteArray head = "\"20120001234567\",";
    const QByteArray tabHead = "20120001234567\t";
    QTest::newRow("dde command")
        << "xABy"
        << "=cmd|' /C calc'!A0" << 12.5 << 3
        << head + "\"xABy\",\"申通\",\"浙江省杭州市西湖区\",\"12.50\",\"3\",\"2012-05-01\","
                  "\"'=cmd|' /C calc'!A0\""
        << tabHead + "xABy\t申通\t浙江省杭州市西湖区\t12.50\t3\t2012-05-01\t'=cmd|' /C calc'!A0";
    QTest::newRow("plus, minus, at")
        << "+1+2"
        << "@SUM(A1)" << 12.5 << 3
        << head + "\"'+1+2\",\"申通\",\"浙江省杭州市西湖区\",\"12.50\",\"3\",\"2012-05-01\","
                  "\"'@SUM(A1)\""
        << tabHead + "'+1+2\t申通\t浙江省杭州市西湖区\t12.50\t3\t2012-05-01\t'@SUM(A1)";
    QTest::newRow("negative numbers stay numbers")
        << "-2+3"
        << "a=b" << -5.5 << -3
        << head +
               "\"'-2+3\",\"申通\",\"浙江省杭州市西湖区\",\"-5.50\",\"-3\",\"2012-05-01\",\"a=b\""
        << tabHead + "'-2+3\t申通\t浙江省杭州市西湖区\t-5.50\t-3\t2012-05-01\ta=b";
    QTest::newRow("tab and carriage return")
        << "\t=1"
        << "\r=2" << 0.0 << 0
        << head + "\"'\t=1\",\"申通\",\"浙江省杭州市西湖区\",\"0.00\",\"0\",\"2012-05-01\","
                  "\"'\r=2\""
        << tabHead + "' =1\t申通\t浙江省杭州市西湖区\t0.00\t0\t2012-05-01\t' =2";
}

// Buyers choose their nicknames and messages: exported as CSV or text, such a text never
// reaches a spreadsheet program as a formula.
void TestGridExport::formulasStayText()
{
    QFETCH(QString, buyer);
    QFETCH(QString, message);
    QFETCH(double, fee);
    QFETCH(int, count);
    QFETCH(QByteArray, csvLine);
    QFETCH(QByteArray, textLine);
    GridFixture fixture;
    fixture.set()->close();
    RawSql::run(fixture.db(),
                QStringLiteral("update tb_dd set tbyhm = ?, bz = ?, kdfy = ?, gmsl = ? where ddh "
                               "= '20120001234567'"),
                {buyer, message, fee, count});
    fixture.set()->open();
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QDir folder(fixture.folder());
    const auto secondLine = [](const QString &file) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray bytes = in.readAll();
        const qsizetype start = bytes.indexOf("\r\n") + 2;
        return bytes.mid(start, bytes.indexOf("\r\n", start) - start);
    };
    GridExport::write(*fixture.set(), columns, folder.filePath(QStringLiteral("out.csv")),
                      Format::Csv);
    QCOMPARE(secondLine(folder.filePath(QStringLiteral("out.csv"))), csvLine);
    GridExport::write(*fixture.set(), columns, folder.filePath(QStringLiteral("out.txt")),
                      Format::Text);
    QCOMPARE(secondLine(folder.filePath(QStringLiteral("out.txt"))), textLine);
}

void TestGridExport::modesFollowTheUmask_data()
{
    QTest::addColumn<int>("format");
    for (const Format format : {Format::Xlsx, Format::Html, Format::Text, Format::Csv, Format::Rtf})
        QTest::newRow(qPrintable(GridExport::extension(format))) << int(format);
}

// A new export file is made as any new file is; a replaced one keeps its mode.
void TestGridExport::modesFollowTheUmask()
{
    QFETCH(int, format);
    GridFixture fixture;
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const QString file =
        QDir(fixture.folder())
            .filePath(QStringLiteral("out.") + GridExport::extension(Format(format)));
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                       : -1;
    };
    const mode_t before = ::umask(022);
    GridExport::write(*fixture.set(), columns, file, Format(format));
    const int shared = modeOf(file);
    QFile::remove(file);
    ::umask(077);
    GridExport::write(*fixture.set(), columns, file, Format(format));
    const int own = modeOf(file);
    ::umask(022);
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
    GridExport::write(*fixture.set(), columns, file, Format(format));
    const int replaced = modeOf(file);
    ::umask(before);
    QCOMPARE(shared, 0644);
    QCOMPARE(own, 0600);
    QCOMPARE(replaced, 0640);
    QVERIFY(QFileInfo(file).size() > 100);
    QCOMPARE(QDir(fixture.folder())
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QStringLiteral("export")),
             QStringList());
}

void TestGridExport::exportGridAsksAndHidesTheWait()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    const QString name = QDir(fixture.folder()).filePath(QStringLiteral("report"));
    prompter.answerPath(name, GridExport::filters().at(3)); // CSV
    ExportGrid(fixture.grid(), true);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QVERIFY(QFileInfo::exists(name + QStringLiteral(".csv")));
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure), QStringList());
    const QJsonArray rows =
        runPython(QString::fromUtf8(csvReader), name + QStringLiteral(".csv")).array();
    QCOMPARE(rows.size(), 5);

    // A folder as the name: the system's error, the wait window hidden.
    QVERIFY(QDir(fixture.folder()).mkpath(QStringLiteral("d.htm")));
    prompter.answerPath(QDir(fixture.folder()).filePath(QStringLiteral("d.htm")),
                        GridExport::filters().at(1));
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY(!visibleWaitWindow());
}

void TestGridExport::cancelWritesNothing()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    prompter.answerPath(QString());
    ExportGrid(fixture.grid(), true);
    QVERIFY(!visibleWaitWindow());
    QStringList written = QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden);
    written.removeIf(
        [](const QString &name) { return name.startsWith(QLatin1String("orders.db")); });
    QCOMPARE(written, QStringList());
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::SaveFile).size(), 1);
    // Nothing is asked for an empty grid.
    fixture.set()->setFilter([](const DataSet &, int) { return false; });
    ExportGrid(fixture.grid(), true);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::SaveFile).size(), 1);
}

void TestGridExport::exportRunsBesideTheWindow_data()
{
    QTest::addColumn<int>("format");
    for (const Format format : {Format::Xlsx, Format::Html, Format::Text, Format::Csv, Format::Rtf})
        QTest::newRow(qPrintable(GridExport::extension(format))) << int(format);
}

// The file is written while the window's event loop goes on turning, from the rows as they
// were at the start, and comes out as the same bytes as a file written on the spot.
void TestGridExport::exportRunsBesideTheWindow()
{
    QFETCH(int, format);
    GridFixture fixture;
    fixture.fillRows(5000);
    const QDir folder(fixture.folder());
    const QString extension = GridExport::extension(Format(format));
    const QString expected = folder.filePath(QStringLiteral("expected.") + extension);
    GridExport::write(*fixture.set(), GridColumns::of(*fixture.grid()), expected, Format(format));

    AnsweredBoxes prompter;
    prompter.path = folder.filePath(QStringLiteral("out"));
    prompter.filter = GridExport::filters().at(format);
    ExportGrid(fixture.grid(), false);
    QVERIFY(GridExport::exportRunning());
    QVERIFY(visibleWaitWindow());
    const int ticksAtStart = prompter.ticks;

    // A second start is refused while the first runs.
    ExportGrid(fixture.grid(), false);
    QCOMPARE(prompter.asked, 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        prompter.boxes, QStringList{QStringLiteral("提示/上一次导出还没有完成，请稍候再试。")},
        TestWaits::eventMs);

    // The window changes the rows meanwhile; the file keeps the ones it started with.
    fixture.set()->setFilter([](const DataSet &, int rawRow) { return rawRow % 2 == 0; });
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 300000);
    QVERIFY(prompter.ticks > ticksAtStart);
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter.boxes.size(), 1); // no failure

    const QString written = prompter.path + QLatin1Char('.') + extension;
    if (Format(format) != Format::Xlsx) {
        QCOMPARE(contents(written), contents(expected));
        return;
    }
    // A workbook carries the time it was made: its cells are compared.
    const QJsonDocument read = workbookCells(written);
    QCOMPARE(read.array().size(), 5001);
    QCOMPARE(read, workbookCells(expected));
}

void TestGridExport::pagedListWritesTheSameFile_data()
{
    exportRunsBesideTheWindow_data();
}

// A list read by page is written from its keys, its rows read again on the export's own
// connection: the file is the one its rows held in memory give, and what the window does to
// the list meanwhile does not reach it.
void TestGridExport::pagedListWritesTheSameFile()
{
    QFETCH(int, format);
    GridFixture fixture;
    // Several pages of rows besides the fixture's: Chinese texts, amounts, counts, dates with
    // and without a time, and NULLs in every kind of column.
    RawSql::run(fixture.db(),
                QStringLiteral(
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 700)"
                    " insert into tb_dd (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz)"
                    " select '2013' || i, case when i % 9 = 0 then null else"
                    " substr('张李王赵abcABD', 1 + i % 9, 1) || (i % 37) end, '申通',"
                    " '地址' || i, case when i % 13 = 0 then null else i % 97 * 0.25 end,"
                    " case when i % 17 = 0 then null else i % 7 - 2 end,"
                    " case when i % 11 = 0 then null when i % 2 = 0 then '2012-03-04 00:00:00'"
                    " else '2012-03-04 10:20:30' end,"
                    " case when i % 5 = 0 then '=1+' || i else 'x' || i end from n"));
    const QList<QPair<QString, Qt::SortOrder>> sort{{QStringLiteral("kdfy"), Qt::DescendingOrder},
                                                    {QStringLiteral("tbyhm"), Qt::AscendingOrder},
                                                    {QStringLiteral("ddh"), Qt::AscendingOrder}};
    const QString filter = QStringLiteral("gmsl is null or gmsl <> :skip");
    const QVariantMap filterValues{{QStringLiteral("skip"), 3}};

    DataSet memory;
    memory.setDatabase(fixture.db());
    memory.setSql(fixture.set()->sql());
    memory.open();
    memory.sortBy(sort);
    memory.setSqlFilter(filter, filterValues);
    QVERIFY(memory.rowCount() > 600);
    const QDir folder(fixture.folder());
    const QString extension = GridExport::extension(Format(format));
    const QString expected = folder.filePath(QStringLiteral("expected.") + extension);
    GridExport::write(memory, GridColumns::of(*fixture.grid()), expected, Format(format));

    readByPage(fixture);
    DataSet *paged = fixture.set();
    paged->sortBy(sort);
    paged->setSqlFilter(filter, filterValues);
    QCOMPARE(paged->rowCount(), memory.rowCount());
    PagedRowsSnapshot snapshot;
    QVERIFY(paged->pagedSnapshot(&snapshot)); // the export takes the keys, not the cells

    AnsweredBoxes prompter;
    prompter.path = folder.filePath(QStringLiteral("out"));
    prompter.filter = GridExport::filters().at(format);
    ExportGrid(fixture.grid(), false);
    QVERIFY(GridExport::exportRunning());
    // The window edits, deletes, adds and filters while the file is written.
    paged->setCurrentRow(0);
    paged->edit();
    paged->setField(QStringLiteral("tbyhm"), QStringLiteral("改过"));
    paged->post();
    paged->setCurrentRow(5);
    paged->deleteCurrent();
    paged->append();
    paged->setField(QStringLiteral("ddh"), QStringLiteral("新单"));
    paged->post();
    paged->setSqlFilter(QStringLiteral("gmsl = :one"), {{QStringLiteral("one"), 1}});
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 300000);
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter.boxes, QStringList()); // no failure

    const QString written = prompter.path + QLatin1Char('.') + extension;
    if (Format(format) != Format::Xlsx) {
        QCOMPARE(contents(written), contents(expected));
        return;
    }
    const QJsonDocument read = workbookCells(written);
    QCOMPARE(read.array().size(), memory.rowCount() + 1);
    QCOMPARE(read, workbookCells(expected));
}

// An export started while a list opened by its first page still waits for the rest writes
// every row, not the first page alone.
void TestGridExport::pagedListExportsRowsStillToCome()
{
    GridFixture fixture;
    fixture.fillRows(1000);
    const QDir folder(fixture.folder());
    const QString expected = folder.filePath(QStringLiteral("expected.csv"));
    GridExport::write(*fixture.set(), GridColumns::of(*fixture.grid()), expected, Format::Csv);

    readByPage(fixture);
    QVERIFY(fixture.set()->rowsPending());
    AnsweredBoxes prompter;
    prompter.path = folder.filePath(QStringLiteral("out"));
    prompter.filter = GridExport::filters().at(int(Format::Csv));
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 300000);
    QCOMPARE(prompter.boxes, QStringList()); // no failure
    QCOMPARE(contents(prompter.path + QStringLiteral(".csv")), contents(expected));
}

void TestGridExport::closingWaitsForTheExport_data()
{
    QTest::addColumn<bool>("paged");
    QTest::newRow("in memory") << false;
    QTest::newRow("by page") << true;
}

// Closing the grid's window while the file is written does not block: the close is held, the
// window stays and goes on painting under the wait window, and it closes by itself once the
// file is whole. The file that was there before stays as it was until then.
void TestGridExport::closingWaitsForTheExport()
{
    QFETCH(bool, paged);
    GridFixture fixture;
    fixture.fillRows(5000);
    if (paged)
        readByPage(fixture);
    const QDir folder(fixture.folder());
    const QString expected = folder.filePath(QStringLiteral("expected.csv"));
    GridExport::write(*fixture.set(), GridColumns::of(*fixture.grid()), expected, Format::Csv);
    AnsweredBoxes prompter;
    prompter.path = folder.filePath(QStringLiteral("out.csv"));
    prompter.filter = GridExport::filters().at(int(Format::Csv));
    {
        QFile old(prompter.path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old file");
    }
    QWidget *window = fixture.grid()->window();
    window->show();
    JobWindows::install();
    int paints = 0;
    EventCounter counter(window, QEvent::Paint, &paints);
    ExportGrid(fixture.grid(), false);
    QVERIFY(GridExport::exportRunning());
    QVERIFY(!window->close()); // returns at once
    QVERIFY(GridExport::exportRunning());
    QVERIFY(window->isVisible());
    QVERIFY(visibleWaitWindow());
    const QByteArray meanwhile = contents(prompter.path);
    QVERIFY(meanwhile == "old file" || meanwhile == contents(expected));
    // The window paints while it waits.
    const int paintsAtClose = paints;
    window->update();
    QTRY_VERIFY_WITH_TIMEOUT(paints > paintsAtClose || !window->isVisible(), TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 300000);
    QVERIFY(!GridExport::exportRunning());
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(prompter.boxes, QStringList());
    QCOMPARE(contents(prompter.path), contents(expected));
    QCOMPARE(QDir(fixture.folder())
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QStringLiteral(".export")),
             QStringList());
}

// A paged list's CSV lines are made straight from SQLite's values: every kind of column, and
// the values a column of its kind does not expect, show as the grid shows them from the data
// set held in memory.
void TestGridExport::pagedCsvShowsEveryKindAsTheGrid()
{
    GridFixture fixture;
    const QStringList rows{
        "0.1 + 0.2, 0, 12.5, '2012-03-04 00:00:00', 3, '=SUM(A1)'",
        "1.0 / 3, 1, -0.004, '2012-03-04 09:05:06', null, '-1'",
        "-0.5, 5, -1.005, '2012-3-4 9:05', 2.6, 'a\"b'",
        "1e-7, null, 1e15, '', '7x', null",
        "123456789.123456789, 2.7, null, null, -12, '中文'",
        "1e15, 0, 0.125, 'no date', 0, ''",
        "2.5e20, 1, 99999.995, '0999-01-01 10:00:00', 1, '+x'",
        "-0.0, 0, 0, '2012-12-31 23:59:59', 1, '@y'",
        "null, 1, 3, '2012-03-04', 2, ' =a'",
        "'abc', 0, 'x', '2012-03-04T10:20:30', 2, '\tt'",
    };
    QVERIFY(RawSql::run(fixture.db(), QStringLiteral("create table kinds (iid integer primary key "
                                                     "autoincrement, d double, b boolean integer, "
                                                     "c currency real, t datetime text, n "
                                                     "integer, x text)"))
                .ok);
    for (const QString &row : rows)
        QVERIFY(
            RawSql::run(fixture.db(),
                        QStringLiteral("insert into kinds (d, b, c, t, n, x) values (%1)").arg(row))
                .ok);
    DataSet memory;
    memory.setDatabase(fixture.db());
    memory.setSql(QStringLiteral("select * from kinds order by iid"));
    memory.open();
    DataSet paged;
    paged.setDatabase(fixture.db());
    paged.setPagedRows(true);
    paged.setSql(memory.sql());
    paged.open();
    QVERIFY(paged.isPaged());
    GridColumns columns;
    for (int field = 0; field < memory.fieldCount(); ++field) {
        columns.fields.append(memory.fieldName(field));
        columns.titles.append(memory.fieldName(field));
        columns.fieldIndexes.append(field);
        columns.kinds.append(memory.fieldKind(field));
        columns.widths.append(80);
    }
    QCOMPARE(columns.kinds, (QList<FieldKind>{FieldKind::Counter, FieldKind::Double,
                                              FieldKind::Bool, FieldKind::Currency, FieldKind::Date,
                                              FieldKind::Integer, FieldKind::Text}));
    const QDir folder(fixture.folder());
    const QString expected = folder.filePath(QStringLiteral("memory.csv"));
    const QString written = folder.filePath(QStringLiteral("paged.csv"));
    GridExport::write(memory, columns, expected, Format::Csv);
    GridExport::write(paged, columns, written, Format::Csv);
    QCOMPARE(QString::fromUtf8(contents(written)), QString::fromUtf8(contents(expected)));
    QVERIFY(contents(expected).contains("\"0.3\""));
    QVERIFY(contents(expected).contains("\"是\""));
}

void TestGridExport::stoppedExportWritesNoFile_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << int(Format::Csv);
    QTest::newRow("xlsx") << int(Format::Xlsx);
}

// "停止" on the wait window while the file is written: the file is not put in place (the one
// there before stays as it was, nothing is left beside it) and the user is told.
void TestGridExport::stoppedExportWritesNoFile()
{
    QFETCH(int, format);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(ThreadGate::install));
    const auto uninstall = qScopeGuard(
        [] { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(ThreadGate::install)); });
    GridFixture fixture;
    fixture.fillRows(1000);
    DataSet *set = fixture.set();
    set->close();
    set->setSql(QStringLiteral("select ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz, iid, "
                               "threadgate() as gate from tb_dd order by ddh"));
    readByPage(fixture);
    const QDir folder(fixture.folder());
    AnsweredBoxes prompter;
    prompter.path = folder.filePath(QStringLiteral("out.") + GridExport::extension(Format(format)));
    prompter.filter = GridExport::filters().at(format);
    {
        QFile old(prompter.path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old file");
    }
    ThreadGate::armed = true;
    bool released = false;
    const auto letGo = qScopeGuard([&released] {
        ThreadGate::armed = false;
        if (!released)
            ThreadGate::release.release();
    });
    ExportGrid(fixture.grid(), false);
    QVERIFY(GridExport::exportRunning());
    // The job reads its first page on its thread, and waits there.
    QTRY_VERIFY_WITH_TIMEOUT(ThreadGate::entered.available() > 0, TestWaits::eventMs);
    ThreadGate::entered.acquire();
    QVERIFY(visibleWaitWindow());
    QPushButton *stop = visibleWaitWindow()->stopButton();
    QCOMPARE(stop->objectName(), QStringLiteral("btnStop"));
    QCOMPARE(stop->text(), QStringLiteral("停止"));
    QVERIFY(stop->isVisible());
    stop->click();
    ThreadGate::release.release();
    released = true;
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), TestWaits::eventMs);
    QVERIFY(!visibleWaitWindow());
    QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes,
                              QStringList{QStringLiteral("提示/导出已停止，文件没有写成。")},
                              TestWaits::eventMs);
    QCOMPARE(contents(prompter.path), QByteArray("old file"));
    QStringList files = QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString &name) { return name.startsWith(QLatin1String("orders.db")); });
    QCOMPARE(files, QStringList{QFileInfo(prompter.path).fileName()});
}

void TestGridExport::exportFailuresAreShown_data()
{
    closingWaitsForTheExport_data();
}

// A file that cannot be written is shown in the failure box once the writing has ended, and
// leaves nothing behind.
void TestGridExport::exportFailuresAreShown()
{
    QFETCH(bool, paged);
    GridFixture fixture;
    if (paged)
        readByPage(fixture);
    const QDir folder(fixture.folder());
    QVERIFY(folder.mkpath(QStringLiteral("locked")));
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::ExeOwner);
    QStringList paths{folder.filePath(QStringLiteral("missing/out"))};
    // The superuser writes into read-only folders: that case needs an ordinary user.
    if (!QFileInfo(folder.filePath(QStringLiteral("locked"))).isWritable())
        paths.append(folder.filePath(QStringLiteral("locked/out")));
    for (const QString &path : paths) {
        for (const Format format : {Format::Xlsx, Format::Csv}) {
            AnsweredBoxes prompter;
            prompter.path = path;
            prompter.filter = GridExport::filters().at(int(format));
            ExportGrid(fixture.grid(), true);
            QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
            QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes.size(), 1, TestWaits::eventMs);
            const QString shown = prompter.boxes.first();
            QVERIFY2(shown.startsWith(QCoreApplication::applicationName() + QLatin1Char('/')) &&
                         shown.size() > QCoreApplication::applicationName().size() + 1,
                     qPrintable(shown));
            QVERIFY(!visibleWaitWindow());
            QVERIFY(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestGridExport::fullFolderFailuresAreShown_data()
{
    exportRunsBesideTheWindow_data();
}

// An export onto a full disk replacing an older file: the failure box says so and stays until
// closed, the older file is kept as it was and nothing else is left in the folder.
void TestGridExport::fullFolderFailuresAreShown()
{
    QFETCH(int, format);
    GridFixture fixture;
    FullFolder full(QDir(fixture.folder()).filePath(QStringLiteral("full")));
    if (!full.mounted())
        QSKIP("A full folder is a small tmpfs mounted for the test: that needs the superuser "
              "(CAP_SYS_ADMIN), which this run does not have.");
    const QString extension = GridExport::extension(Format(format));
    const QString older = full.path() + QStringLiteral("/orders.") + extension;
    GridExport::write(*fixture.set(), GridColumns::of(*fixture.grid()), older, Format(format));
    const QByteArray olderBytes = contents(older);
    QVERIFY(olderBytes.size() > 100);
    QVERIFY(full.fill());

    AnsweredBoxes prompter;
    prompter.path = full.path() + QStringLiteral("/orders");
    prompter.filter = GridExport::filters().at(format);
    ExportGrid(fixture.grid(), true);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes.size(), 1, TestWaits::eventMs);
    QCOMPARE(prompter.kinds, QStringList{QLatin1String(Prompter::failureBoxName)});
    QCOMPARE(prompter.boxes.first(),
             QCoreApplication::applicationName() +
                 QStringLiteral("/没有导出：文件“%1”没有写成。\n磁盘空间不足。").arg(older));
    QVERIFY(!visibleWaitWindow());
    QCOMPARE(contents(older), olderBytes);
    QCOMPARE(QDir(full.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("filler"), QStringLiteral("orders.") + extension}));
}

void TestGridExport::nearlyFullFolderFailuresAreShown_data()
{
    exportRunsBesideTheWindow_data();
}

// A disk with a little room left takes the start of the file, then no more: the failure box
// names the full disk, and nothing is left in the folder.
void TestGridExport::nearlyFullFolderFailuresAreShown()
{
    QFETCH(int, format);
    GridFixture fixture;
    FullFolder full(QDir(fixture.folder()).filePath(QStringLiteral("full")));
    if (!full.mounted())
        QSKIP("A full folder is a small tmpfs mounted for the test: that needs the superuser "
              "(CAP_SYS_ADMIN), which this run does not have.");
    // A file of several pages, whatever its format packs.
    QString remark;
    for (int i = 0; remark.size() < 30000; ++i)
        remark += QString::number(i * 7919 % 100003) + QStringLiteral("号买家留言");
    RawSql::run(fixture.db(), QStringLiteral("update tb_dd set bz = ?"), {remark});
    fixture.set()->close();
    fixture.set()->open();
    QVERIFY(full.fill());
    // A little room again: less than the file needs.
    QVERIFY(QFile::resize(full.path() + QStringLiteral("/filler"),
                          QFileInfo(full.path() + QStringLiteral("/filler")).size() - 8192));
    struct statvfs space {};
    QVERIFY(::statvfs(QFile::encodeName(full.path()).constData(), &space) == 0);
    QVERIFY(space.f_bavail * space.f_frsize >= 4096);

    AnsweredBoxes prompter;
    prompter.path = full.path() + QStringLiteral("/orders");
    prompter.filter = GridExport::filters().at(format);
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes.size(), 1, TestWaits::eventMs);
    QCOMPARE(prompter.kinds, QStringList{QLatin1String(Prompter::failureBoxName)});
    const QString written =
        full.path() + QStringLiteral("/orders.") + GridExport::extension(Format(format));
    QCOMPARE(prompter.boxes.first(),
             QCoreApplication::applicationName() +
                 QStringLiteral("/没有导出：文件“%1”没有写成。\n磁盘空间不足。").arg(written));
    QCOMPARE(QDir(full.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("filler")});
}

void TestGridExport::replaceQuestionNamesTheWrittenFile_data()
{
    QTest::addColumn<bool>("sheetThere");
    QTest::newRow("only the typed name is there") << false;
    QTest::newRow("the sheet is there too") << true;
}

// "orders.htm" typed under the spreadsheet filter writes "orders.htm.xlsx": the real save
// dialog asks about replacing that file, when it is there, and never about "orders.htm",
// which stays as it was.
void TestGridExport::replaceQuestionNamesTheWrittenFile()
{
    QFETCH(bool, sheetThere);
    GridFixture fixture;
    const QString folder = QDir(fixture.folder()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString typed = folder + QStringLiteral("/orders.htm");
    const QString sheet = typed + QStringLiteral(".xlsx");
    const QByteArray page("<html>an older page</html>");
    STOP_ON_FAILURE(writeFile(typed, page));
    if (sheetThere)
        STOP_ON_FAILURE(writeFile(sheet, QByteArray("an older sheet")));
    fixture.grid()->window()->show();

    const InFolder in(folder);
    QList<QMessageBox::StandardButton> answers;
    if (sheetThere)
        answers = {QMessageBox::No, QMessageBox::Yes}; // the dialog stays after a No
    SaveDialogUser seller(QStringLiteral("orders.htm"), answers);
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    TestWaits::runQueuedWork();

    const QString asked = QStringLiteral("“orders.htm.xlsx”已经存在。\n要替换它吗？");
    QCOMPARE(seller.questions, sheetThere ? (QStringList{asked, asked}) : QStringList());
    QCOMPARE(seller.otherBoxes, QStringList());
    QCOMPARE(contents(typed), page);
    const QJsonArray rows = workbookCells(sheet).array();
    QCOMPARE(rows.size(), fixture.set()->rowCount() + 1);
}

// A text longer than a spreadsheet cell holds is written up to what fits, never half a
// character, and one notice after the export names the cells cut; the CSV keeps every text whole.
void TestGridExport::longTextsAreCut()
{
    GridFixture fixture;
    const QString chinese(40000, QChar(u'长'));
    const QString straddling = QString(32766, QLatin1Char('a')) + QStringLiteral("😀bbbbb");
    QString emoji;
    for (int i = 0; i < 20000; ++i)
        emoji += QStringLiteral("😀");
    const QString fits(int(GridExport::xlsxCellCharacters), QLatin1Char('x'));
    const auto update = [&](const char *column, const QString &text, const char *ddh) {
        RawSql::run(
            fixture.db(),
            QStringLiteral("update tb_dd set %1 = ? where ddh = ?").arg(QLatin1String(column)),
            {text, QLatin1String(ddh)});
    };
    update("bz", chinese, "20120001234567");
    update("shdz", straddling, "20120001234567_2");
    update("bz", fits, "20120002000001");
    update("tbyhm", emoji, "20120003000002");
    fixture.set()->close();
    fixture.set()->open();

    AnsweredBoxes prompter;
    prompter.path = QDir(fixture.folder()).filePath(QStringLiteral("long"));
    prompter.filter = GridExport::filters().at(int(Format::Xlsx));
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes.size(), 1, TestWaits::eventMs);
    const QString file = prompter.path + QStringLiteral(".xlsx");
    QCOMPARE(prompter.kinds, QStringList{QLatin1String(Prompter::noticeBoxName)});
    QCOMPARE(prompter.boxes.first(),
             QStringLiteral("提示/文件已保存：\n%1\n\n"
                            "有 3 个单元格的文字超过了电子表格一格最多能放的 32767 个字符，"
                            "只写入了前面的部分：\n"
                            "第 2 行 H 列（备注），原有 40000 个字符\n"
                            "第 3 行 D 列（地址），原有 32773 个字符\n"
                            "第 5 行 B 列（买家），原有 40000 个字符\n"
                            "完整的文字请导出为 CSV 或文本文件。")
                 .arg(file));

    const QJsonArray rows = workbookCells(file).array();
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(1).toArray().at(7).toString(), chinese.left(32767));
    QCOMPARE(rows.at(2).toArray().at(3).toString(), straddling.left(32766));
    QCOMPARE(rows.at(3).toArray().at(7).toString(), fits);
    QCOMPARE(rows.at(4).toArray().at(1).toString(), emoji.left(32766));

    // The CSV holds them whole.
    const QString csv = QDir(fixture.folder()).filePath(QStringLiteral("long.csv"));
    QCOMPARE(GridExport::write(*fixture.set(), GridColumns::of(*fixture.grid()), csv, Format::Csv)
                 .cutCount,
             0);
    const QJsonArray csvRows = runPython(QString::fromUtf8(csvReader), csv).array();
    QCOMPARE(csvRows.at(1).toArray().at(7).toString(), chinese);
    QCOMPARE(csvRows.at(4).toArray().at(1).toString(), emoji);

    // Past the first few cells the rest are counted.
    fixture.fillRows(8);
    RawSql::run(fixture.db(), QStringLiteral("update tb_dd set bz = ?"), {chinese});
    fixture.set()->close();
    fixture.set()->open();
    const GridColumns columns = GridColumns::of(*fixture.grid());
    const GridExport::Written written = GridExport::write(
        *fixture.set(), columns, QDir(fixture.folder()).filePath(QStringLiteral("many.xlsx")),
        Format::Xlsx);
    QCOMPARE(written.cutCount, 8);
    const QStringList lines = GridExport::cutCellsText(written, columns).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(5), QStringLiteral("第 6 行 H 列（备注），原有 40000 个字符"));
    QCOMPARE(lines.at(6), QStringLiteral("……另有 3 个"));
}

// A spreadsheet that was written but that no program opens: a notice, not a failure, saying
// where the file is.
void TestGridExport::openFailureIsANotice()
{
    GridFixture fixture;
    const NoPrograms noPrograms;
    AnsweredBoxes prompter;
    prompter.path = QDir(fixture.folder()).filePath(QStringLiteral("opened"));
    prompter.filter = GridExport::filters().at(int(Format::Xlsx));
    ExportGrid(fixture.grid(), true);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes.size(), 1, TestWaits::eventMs);
    const QString file = prompter.path + QStringLiteral(".xlsx");
    QCOMPARE(prompter.kinds, QStringList{QLatin1String(Prompter::noticeBoxName)});
    QCOMPARE(prompter.boxes.first(),
             QStringLiteral("提示/文件已保存：\n%1\n\n没有程序能打开它：这台电脑上没有设定打开"
                            "这种文件的程序。请到它所在的文件夹里用电子表格程序打开它。")
                 .arg(file));
    QCOMPARE(workbookCells(file).array().size(), 5);

    // Nothing to tell when nothing was to be opened and nothing cut.
    prompter.path = QDir(fixture.folder()).filePath(QStringLiteral("quiet"));
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QVERIFY(QFileInfo::exists(prompter.path + QStringLiteral(".xlsx")));
    const int ticks = prompter.ticks;
    QTRY_VERIFY_WITH_TIMEOUT(prompter.ticks > ticks + 2, TestWaits::eventMs);
    QCOMPARE(prompter.boxes.size(), 1);
}

// The wait window comes up in the middle of the screen, over a main window that fills it, not
// where it was left or at the top left corner.
void TestGridExport::waitWindowShowsInTheMiddle()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (int shown = 0; shown < 2; ++shown) {
        ShowWait(QStringLiteral("请稍候"));
        WaitWindow *wait = visibleWaitWindow();
        QVERIFY(wait);
        QCOMPARE(wait->size(), QSize(231, 58));
        QCOMPARE(wait->text(), QStringLiteral("请稍候"));
        QVERIFY2((wait->frameGeometry().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("wait window at %1,%2")
                                .arg(wait->frameGeometry().x())
                                .arg(wait->frameGeometry().y())));
        // Its search animation loops while it is shown.
        const int frame = wait->animationFrame();
        QTRY_VERIFY_WITH_TIMEOUT(wait->animationFrame() != frame, TestWaits::eventMs);
        wait->move(screen.topLeft());
        ShowWait(QString());
        QVERIFY(!visibleWaitWindow());
    }
}

void TestGridExport::damageMetWhileWritingIsTold_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << int(Format::Xlsx);
    QTest::newRow("csv") << int(Format::Csv);
}

// A damaged page of the list met while the file is written: the failure box tells it in the
// words every path tells damage with, never the database's English or the statement, and
// nothing is left in the folder.
void TestGridExport::damageMetWhileWritingIsTold()
{
    QFETCH(int, format);
    GridFixture fixture;
    fixture.fillRows(1000);
    readByPage(fixture);
    RawSql::run(fixture.db(), QStringLiteral("pragma wal_checkpoint(truncate)"));
    const QString path = fixture.db().path();
    DamagedFiles::overwritePageElsewhere(
        path, DamagedFiles::middleLeafPage(path, QStringLiteral("tb_dd")));
    const QDir folder(fixture.folder());
    QVERIFY(folder.mkpath(QStringLiteral("out")));
    AnsweredBoxes prompter;
    prompter.path =
        folder.filePath(QStringLiteral("out/orders.") + GridExport::extension(Format(format)));
    prompter.filter = GridExport::filters().at(format);
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(prompter.boxes.size(), 1, TestWaits::eventMs);
    QCOMPARE(prompter.kinds, QStringList{QLatin1String(Prompter::failureBoxName)});
    QCOMPARE(prompter.boxes.first(),
             QCoreApplication::applicationName() +
                 QStringLiteral("/没有导出：文件“%1”没有写成。\n").arg(prompter.path) +
                 DatabaseError::damagedFileText(path));
    QVERIFY(QDir(folder.filePath(QStringLiteral("out")))
                .entryList(QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty());
}

void TestGridExport::placeholderOfAKilledExportGoes_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << int(Format::Xlsx);
    QTest::newRow("csv") << int(Format::Csv);
}

// A workbook is written into a hidden placeholder beside its file. One that an export killed
// half-way left there goes with the next export into the folder, whatever its format; the
// placeholder of an export still running (another program's) stays.
void TestGridExport::placeholderOfAKilledExportGoes()
{
    QFETCH(int, format);
    GridFixture fixture;
    const QDir folder(fixture.folder() + QStringLiteral("/out"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString left = folder.filePath(QStringLiteral(".export-0badf00d.xlsx"));
    const QString running = folder.filePath(QStringLiteral(".export-00c0ffee.xlsx"));
    for (const QString &name : {left, running}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile held(running);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    AnsweredBoxes prompter;
    prompter.path =
        folder.filePath(QStringLiteral("orders.") + GridExport::extension(Format(format)));
    prompter.filter = GridExport::filters().at(format);
    ExportGrid(fixture.grid(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    QCOMPARE(prompter.boxes, QStringList());
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{QStringLiteral(".export-00c0ffee.xlsx"),
                          QFileInfo(prompter.path).fileName()}));
}

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"
