// A batch waybill job of 1,000 ticked merge groups of three rows each in an order database of
// 100,000 rows, timed as the seller waits for it: from the batch command through the number
// dialog, the preview and the print dialog to a written PDF with the waybill numbers written
// back to the orders. Beside the floor: the ticked rows read bare, the same pages drawn again
// by a bare QPdfWriter, and the numbers written by one prepared UPDATE per row.
//
// Usage: bench_waybills [rows] [groups] [runs]   (offscreen unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "benchfigures.h"
#include "printbench.h"
#include "reportpreview.h"
#include "scriptedprompter.h"
#include "waybillfixture.h"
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
    const int groupStep = std::max(1, rows / 3 / groups);

    // The waybills alone: no delivery note follows them (bench_notes times the two together).
    WaybillFixture f(QByteArray("[judge]\ncbdpxz=1\nstr_dylx=0\n"));
    f.main().prompter()->defaultAnswer = true;
    const Connection db = f.db();
    fillOrders(db, rows, groupStep, groups);
    const WaybillTemplate &ems = *WaybillTemplates::forCommand(Command::BatchPrintEmsWaybills);

    using namespace BenchFigures;
    const auto prepare = [&] {
        untouch(db);
        f.showList();
        QFile::remove(f.pdf());
    };
    const Runs job = measure(
        runs,
        [&] {
            f.onPreview(&WaybillFixture::print);
            f.answerRun(QStringLiteral("AB100001"), QStringLiteral("1"));
            f.press(ems.batch);
        },
        prepare);
    Query numbered(db);
    numbered.setSql(QStringLiteral("select count(*) from tb_ddb where kddh like 'AB%'"));
    numbered.exec();
    const int numberedRows = numbered.next() ? numbered.value(0).toInt() : 0;
    const int pages = f.lastPages.pageCount();
    const qint64 pdfBytes = QFileInfo(f.pdf()).size();
    if (f.previewsShown != runs || f.runDialogs != runs || pdfBytes == 0 || numberedRows == 0) {
        std::fprintf(stderr,
                     "the job did not run to its end: %d previews, %d number dialogs, "
                     "%lld PDF bytes, %d rows numbered\n",
                     f.previewsShown, f.runDialogs, pdfBytes, numberedRows);
        return 1;
    }

    const QString floorPdf = QDir(QFileInfo(f.pdf()).path()).filePath(QStringLiteral("floor.pdf"));
    const Runs floor = measure(
        runs,
        [&] {
            readTicked(db.handle());
            BarePdf::write(floorPdf, f.lastPages);
            writeNumbers(db.handle(), "AB");
        },
        [&] { untouch(db); });

    std::printf("batch waybills (%s): %d rows, %d ticked groups of three rows; %d pages, %lld "
                "PDF bytes (floor %lld), %d rows numbered\n",
                qPrintable(ems.fileName), rows, groups, pages, pdfBytes, QFileInfo(floorPdf).size(),
                numberedRows);
    compare("command to PDF written and numbers written back", job,
            "rows read, same pages drawn, numbers written bare", floor);
    return 0;
}
