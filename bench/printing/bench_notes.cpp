// Batch delivery notes for 1,000 ticked merge groups of three lines each in an order database
// of 100,000 rows, timed as the seller waits for them, each to a written PDF:
// - the batch note job alone, from its command through the preview and the print dialog;
// - the batch waybill job with the note job it chains, from the waybill command through the
//   number dialog, both previews and print dialogs, the numbers written back.
// Beside the floors: the ticked rows read bare, the same pages drawn again by a bare
// QPdfWriter, and for the waybills the numbers written by one prepared UPDATE per row.
//
// Usage: bench_notes [rows] [groups] [runs] [style]   (offscreen unless QT_QPA_PLATFORM is set;
// style by template name, jdjtfbz by default)

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "benchfigures.h"
#include "notefixture.h"
#include "notestyles.h"
#include "printbench.h"
#include "reportpreview.h"
#include "scriptedprompter.h"
#include "waybilltemplates.h"

using namespace PrintBench;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KESTROW_SOURCE_DIR", KESTROW_SOURCE_DIR);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int groups = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int runs = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 5;
    const QString styleName =
        argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("jdjtfbz");
    const NoteStyle *style = NoteStyle::byName(styleName);
    if (!style) {
        std::fprintf(stderr, "no note style %s\n", qPrintable(styleName));
        return 1;
    }
    const int groupStep = std::max(1, rows / 3 / groups);

    NoteFixture f;
    f.main().prompter()->defaultAnswer = true;
    const Connection db = f.db();
    fillOrders(db, rows, groupStep, groups);
    const QString floorPdf = QDir(QFileInfo(f.pdf()).path()).filePath(QStringLiteral("floor.pdf"));
    using namespace BenchFigures;
    const auto prepare = [&] {
        untouch(db);
        f.showList();
        QFile::remove(f.pdf());
    };
    const auto requirePdf = [&](const char *job, int previews) {
        if (f.previewsShown != previews || QFileInfo(f.pdf()).size() == 0) {
            std::fprintf(stderr, "%s did not run to its end: %d previews, %lld PDF bytes\n", job,
                         f.previewsShown, QFileInfo(f.pdf()).size());
            std::exit(1);
        }
    };

    // The note job alone.
    const Runs notes = measure(
        runs,
        [&] {
            f.onPreview([](ReportPreview &preview) { preview.printReport(); });
            f.press(style->batch);
        },
        prepare);
    requirePdf("the note job", runs);
    const PreparedReport notePages = f.lastPages;
    const Runs notesFloor = measure(
        runs,
        [&] {
            readTicked(db.handle());
            BarePdf::write(floorPdf, notePages);
        },
        [&] { untouch(db); });
    std::printf("batch notes (%s): %d rows, %d ticked groups of three rows; %d pages\n",
                qPrintable(styleName), rows, groups, notePages.pageCount());
    compare("note command to PDF written", notes, "rows read, same pages drawn bare", notesFloor);

    // The waybill job and the note it chains.
    const WaybillTemplate &ems = *WaybillTemplates::forCommand(Command::BatchPrintEmsWaybills);
    PreparedReport waybillPages;
    f.previewsShown = 0;
    const Runs chained = measure(
        runs,
        [&] {
            f.onPreview([&](ReportPreview &waybill) {
                waybillPages = f.lastPages;
                f.whenShown(QStringLiteral("TFormlxts"), [](QWidget *dialog) {
                    dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))
                        ->setText(QStringLiteral("AB100001"));
                    dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"))
                        ->setText(QStringLiteral("1"));
                    dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
                });
                waybill.printReport();
                f.onPreview([](ReportPreview &note) { note.printReport(); });
            });
            f.press(ems.batch);
        },
        prepare);
    requirePdf("the waybill job with its note", 2 * runs);
    Query numbered(db);
    numbered.setSql(QStringLiteral("select count(*) from tb_ddb where kddh like 'AB%'"));
    numbered.exec();
    const int numberedRows = numbered.next() ? numbered.value(0).toInt() : 0;
    const PreparedReport chainedNotes = f.lastPages;
    const Runs chainedFloor = measure(
        runs,
        [&] {
            readTicked(db.handle());
            BarePdf::write(floorPdf, waybillPages);
            writeNumbers(db.handle(), "AB");
            readTicked(db.handle());
            BarePdf::write(floorPdf, chainedNotes);
        },
        [&] { untouch(db); });
    std::printf("batch waybills (%s) and the chained notes: %d + %d pages, %d rows numbered\n",
                qPrintable(ems.fileName), waybillPages.pageCount(), chainedNotes.pageCount(),
                numberedRows);
    compare("waybill command to both PDFs written, numbers written back", chained,
            "rows read twice, same pages drawn bare, numbers written bare", chainedFloor);
    return 0;
}
