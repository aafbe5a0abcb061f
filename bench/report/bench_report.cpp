// Prepares and renders one-page courier waybills from a staging table to PDF, beside the floor:
// the staging rows read bare and the same pages drawn by a bare QPdfWriter. Also the time until
// the preview shows its first page, and the peak memory.
//   bench_report [waybills] [runs]   (default 1000 waybills, 3 runs)
#include <sys/resource.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "barepdf.h"
#include "baresqlite.h"
#include "benchfigures.h"
#include "connection.h"
#include "dataset.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportpreparer.h"
#include "reportpreview.h"
#include "reportrenderer.h"
#include "sqlstatement.h"
#include "transaction.h"

namespace {

// Reads the process's peak resident size from getrusage, which Linux reports in kilobytes; being a
// peak it never falls, so later readings only grow.
long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Creates tb_fhzb and fills it with count rows in one transaction, through one raw prepared INSERT
// reused per row; a failed prepare or step stops the program with SQLite's message. kddh and kdmc
// are not inserted, so they stay null.
void fillStaging(const Connection &db, int count)
{
    execSql(db.handle(),
            QStringLiteral(
                "create table tb_fhzb (iid INTEGER PRIMARY KEY AUTOINCREMENT, tbyhm TEXT, "
                "sjcjrq DATETIME TEXT, kddh TEXT, kdmc TEXT, sfrdz TEXT, sfsf TEXT, sfsq TEXT, "
                "sfdq TEXT, sfrxm TEXT, sjh TEXT, dhhm TEXT, hbxh INTEGER, fhrxm TEXT, fhrdz "
                "TEXT, fhrsjhm TEXT, fhrdhhm TEXT, fhrq DATETIME TEXT, fhrdw TEXT, ddh TEXT, "
                "fhjbr TEXT, fhnr TEXT, fhrsq TEXT, brqm TEXT, yzbm TEXT, fhryzbm TEXT, kdfy "
                "TEXT, cmyshh TEXT, zsl DOUBLE)"));
    Transaction transaction(db);
    sqlite3_stmt *insert = nullptr;
    const QByteArray insertSql = QByteArrayLiteral(
        "insert into tb_fhzb (tbyhm, sjcjrq, sfrdz, sfsf, sfsq, sfdq, sfrxm, sjh, dhhm, hbxh, "
        "fhrxm, fhrdz, fhrsjhm, fhrdhhm, fhrq, fhrdw, fhjbr, fhnr, fhrsq, yzbm, fhryzbm, kdfy, "
        "cmyshh, zsl) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)");
    // The 24 placeholders match the 24 listed columns and the 24 entries of values below, bound in
    // the same order.
    if (sqlite3_prepare_v2(db.handle(), insertSql.constData(), -1, &insert, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db.handle()));
    // Rows start at 1, so iid and hbxh both run 1..count. The phone numbers pad i to at least four
    // digits: i = 7 gives 13900000007 and 0571-88880007, while i = 12345 runs one digit longer.
    for (int i = 1; i <= count; ++i) {
        const QVariantList values = {
            QStringLiteral("buyer%1").arg(i),
            QStringLiteral("2026-12-15 00:00:00"),
            QStringLiteral("浙江省杭州市西湖区文三路%1号电子大厦12层1205室").arg(i),
            QStringLiteral("浙江省"),
            QStringLiteral("杭州市"),
            QStringLiteral("西湖区"),
            QStringLiteral("收件人%1").arg(i),
            QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("0571-8888%1").arg(i, 4, 10, QLatin1Char('0')),
            i,
            QStringLiteral("店主"),
            QStringLiteral("上海市浦东新区世纪大道100号"),
            QStringLiteral("13800000000"),
            QStringLiteral("021-66668888"),
            QStringLiteral("2026-12-15 00:00:00"),
            QStringLiteral("小店"),
            QStringLiteral("经办人"),
            QStringLiteral("1:纯棉短袖T恤数量:2订单号:26121500%1\r\n2:休闲长裤数量:1订单号:"
                           "26121501%1\r\n3:帽子数量:1订单号:26121502%1\r\n")
                .arg(i),
            QStringLiteral("上海"),
            QStringLiteral("310000"),
            QStringLiteral("200120"),
            QStringLiteral("12"),
            QStringLiteral("订单26121500%1->货号:T100颜色:白色尺码:L\r订单26121501%1->尺码:32\r")
                .arg(i),
            4.0,
        };
        // Resetting before binding lets the single statement serve every row; all 24 parameters
        // are bound again each time, so no value carries over from the previous row.
        sqlite3_reset(insert);
        // SQLite parameters are numbered from 1, hence v + 1.
        for (int v = 0; v < values.size(); ++v)
            bindValue(insert, v + 1, values.at(v));
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("%s", sqlite3_errmsg(db.handle()));
    }
    // The statement is finalized before the commit, so no open statement is left on the connection
    // when the transaction ends.
    sqlite3_finalize(insert);
    transaction.commit();
}

// Builds a field bound to column of the data set registered as qkdst_s, placed by a millimetre
// rectangle at the given point size.
ReportItem field(const QString &name, const QString &column, const QRectF &rect, double size,
                 bool bold = false)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Field;
    item.name = name;
    item.dataSet = QStringLiteral("qkdst_s");
    item.field = column;
    item.rectMm = rect;
    item.font.sizePt = size;
    item.font.bold = bold;
    return item;
}

// Builds a fixed-text item at 9 pt; kind is left at its default, and the texts below embed qkdst_s
// columns in square brackets.
ReportItem text(const QString &name, const QString &content, const QRectF &rect)
{
    ReportItem item;
    item.name = name;
    item.text = content;
    item.rectMm = rect;
    item.font.sizePt = 9;
    return item;
}

// A courier form of 230 x 127 mm with the usual sender, receiver and goods blocks.
ReportTemplate waybillLayout()
{
    ReportTemplate layout;
    // The band height equals the page height and newPageAfter is set, so each staging row is
    // expected to fill one page of its own.
    layout.page.paper = QStringLiteral("Custom");
    layout.page.widthMm = 230;
    layout.page.heightMm = 127;
    layout.page.marginsMm = QMarginsF();
    layout.page.offsetMm = QPointF(1.5, -1);
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.dataSet = QStringLiteral("qkdst_s");
    band.heightMm = 127;
    band.newPageAfter = true;
    band.items
        << text(QStringLiteral("senderCaption"), QStringLiteral("寄件人"), {8, 10, 14, 6})
        << field(QStringLiteral("sender"), QStringLiteral("fhrxm"), {24, 10, 40, 6}, 11)
        << field(QStringLiteral("senderCompany"), QStringLiteral("fhrdw"), {70, 10, 40, 6}, 10)
        << field(QStringLiteral("senderAddress"), QStringLiteral("fhrdz"), {24, 18, 88, 12}, 10)
        << field(QStringLiteral("senderPhone"), QStringLiteral("fhrdhhm"), {24, 32, 40, 6}, 10)
        << field(QStringLiteral("senderMobile"), QStringLiteral("fhrsjhm"), {70, 32, 40, 6}, 10)
        << field(QStringLiteral("senderCity"), QStringLiteral("fhrsq"), {24, 40, 30, 6}, 10)
        << field(QStringLiteral("senderPost"), QStringLiteral("fhryzbm"), {70, 40, 30, 6}, 10)
        << text(QStringLiteral("receiverCaption"), QStringLiteral("收件人"), {120, 10, 14, 6})
        << field(QStringLiteral("receiver"), QStringLiteral("sfrxm"), {136, 10, 40, 6}, 12, true)
        << field(QStringLiteral("address"), QStringLiteral("sfrdz"), {136, 18, 88, 12}, 10)
        << field(QStringLiteral("phone"), QStringLiteral("dhhm"), {136, 32, 40, 6}, 10)
        << field(QStringLiteral("mobile"), QStringLiteral("sjh"), {182, 32, 40, 6}, 10)
        << field(QStringLiteral("post"), QStringLiteral("yzbm"), {136, 40, 30, 6}, 10)
        << field(QStringLiteral("goods"), QStringLiteral("fhnr"), {8, 58, 104, 40}, 8)
        << field(QStringLiteral("attributes"), QStringLiteral("cmyshh"), {8, 100, 104, 20}, 8)
        << text(QStringLiteral("quantity"), QStringLiteral("共 [qkdst_s.zsl|qty] 件"),
                {120, 58, 40, 6})
        << text(QStringLiteral("fee"), QStringLiteral("运费 [qkdst_s.kdfy] 元"), {170, 58, 40, 6})
        << field(QStringLiteral("handler"), QStringLiteral("fhjbr"), {136, 100, 40, 6}, 10)
        << text(QStringLiteral("date"), QStringLiteral("[qkdst_s.fhrq|yyyy年M月d日]"),
                {180, 110, 40, 6});
    // The rule and frame are appended after the fields and texts.
    ReportItem rule;
    rule.kind = ReportItem::Kind::Line;
    rule.name = QStringLiteral("rule");
    rule.rectMm = QRectF(8, 54, 214, 0);
    ReportItem frame;
    frame.kind = ReportItem::Kind::Frame;
    frame.name = QStringLiteral("goodsFrame");
    frame.rectMm = QRectF(6, 56, 108, 66);
    band.items << rule << frame;
    layout.bands << band;
    return layout;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A missing or non-numeric argument gives atoi 0, which max raises to one waybill; the same
    // holds for runs below.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    // The temporary directory holds the database and both PDFs and is removed when main returns.
    QTemporaryDir dir;
    Connection db = Connection::openOrCreate(dir.filePath(QStringLiteral("bench.db")));
    fillStaging(db, count);
    // Taken after filling, so the last line reports how far the report work raised the peak above
    // what the data load had already reached.
    const long baseline = peakMemoryKb();

    // Registered as qkdst_s, the name the band and every field use; the data set's own name qkdst
    // is not the name the template looks up.
    DataSet staging(QStringLiteral("qkdst"));
    staging.setDatabase(db);
    staging.setSql(QStringLiteral("select * from tb_fhzb order by iid"));
    ReportDataRegistry registry;
    registry.add(QStringLiteral("qkdst_s"), &staging);
    Report report(&registry);
    report.setTemplate(waybillLayout());

    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    using namespace BenchFigures;

    // The preview: how long until its first page shows.
    const Runs firstPage = measure(runs, [&] {
        // Closing first makes each preview open the data set and read the rows afresh; the preview
        // is destroyed at the end of each run.
        staging.close();
        ReportPreview preview(&report);
        if (!preview.start())
            qFatal("the preview did not start");
    });
    // Left closed so the first timed prepare run also starts from unread data.
    staging.close();

    // Preparing and rendering to PDF, the data read afresh.
    const QString pdf = dir.filePath(QStringLiteral("waybills.pdf"));
    PreparedReport prepared;
    Runs prepareRuns;
    Runs renderRuns;
    // Each run times prepare and render separately into prepareRuns and renderRuns, while whole
    // times both together; prepared keeps only the last run's pages.
    const Runs whole = measure(runs, [&] {
        staging.close();
        double start = now();
        ReportPreparer preparer(report.reportTemplate(), &registry);
        if (!preparer.start())
            qFatal("%s", qPrintable(preparer.errorText()));
        // Prepares in repeated calls with argument 100 until step returns false; the loop body is
        // empty because step does the work.
        while (preparer.step(100)) {
        }
        prepareRuns.add(now() - start);
        // Taken before rendering so writePdf draws exactly the pages that were timed as prepared.
        prepared = preparer.takeResult();
        start = now();
        QString error;
        if (!ReportRenderer::writePdf(prepared, pdf, &error))
            qFatal("%s", qPrintable(error));
        renderRuns.add(now() - start);
    });
    const int pages = prepared.pageCount();
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));
    // The floor does no preparing: it reads every cell of the same rows through SQLite's own API
    // and draws the last prepared pages with the bare writer, giving the cost of the data and
    // drawing alone.
    const Runs floor = measure(runs, [&] {
        BareSqlite::Statement query(db.handle(), "select * from tb_fhzb order by iid");
        BareSqlite::Cells cells;
        BareSqlite::readAll(query, cells);
        BarePdf::write(floorPdf, prepared);
    });

    // Sizes are printed in KB by dividing bytes by 1024, for both the report's PDF and the
    // floor's.
    std::printf("waybills %d, pages %d; PDF %.1f KB (floor %.1f KB)\n", count, pages,
                QFileInfo(pdf).size() / 1024.0, QFileInfo(floorPdf).size() / 1024.0);
    compare("prepare and render to PDF", whole, "rows read bare, same pages drawn bare", floor);
    print("of which prepare", prepareRuns);
    print("of which render", renderRuns);
    // firstPage was measured first, before any full prepare had run in this process.
    print("preview shows its first page", firstPage);
    // Both readings are peaks, so the difference is the growth in peak resident size since the
    // database was filled; dividing kilobytes by 1024 gives MB.
    std::printf("peak memory: %.1f MB (%.1f MB above the filled database)\n",
                peakMemoryKb() / 1024.0, (peakMemoryKb() - baseline) / 1024.0);
    return 0;
}
