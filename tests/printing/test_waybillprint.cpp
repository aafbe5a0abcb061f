/*
 * Runs each waybill print command against a WaybillFixture database and main window, printing
 * through the real report preview to PDF. The tests check the staging rows, the prepared pages,
 * the PDF text and page sizes, and the order columns written back. A typical test adds orders
 * (group number, order number, extra columns), ticks rows for a batch, shows the list, queues the
 * preview action and the dialog answers, then presses a command. The fixture counts previews and
 * number dialogs and keeps the last prepared pages and template. init builds a new fixture for
 * every test and replaces the two delivery-note hand-over commands with recorders, so each test
 * can see which hand-over a job ended with.
 */
#include <functional>
#include <map>

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

#include "clock.h"
#include "connection.h"
#include "databaseerror.h"
#include "dataset.h"
#include "intervals.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderrows.h"
#include "pdftext.h"
#include "printstate.h"
#include "printwriteback.h"
#include "programsettings.h"
#include "query.h"
#include "report.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "reporttext.h"
#include "scriptedprompter.h"
#include "sqlvalue.h"
#include "templateeditor.h"
#include "templatefile.h"
#include "testfolders.h"
#include "waybillfixture.h"
#include "waybillprinting.h"
#include "waybilltemplates.h"

namespace {

// Returns one size in points per MediaBox array with a zero origin found in the raw file bytes. A
// file that cannot be opened gives an empty list, which fails the callers' page-count checks.
QList<QSizeF> pdfPageSizes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    QList<QSizeF> sizes;
    // Latin-1 maps each byte to one character, so binary content cannot break the match on the
    // ASCII keywords.
    auto matches = box.globalMatch(QString::fromLatin1(file.readAll()));
    while (matches.hasNext()) {
        const auto match = matches.next();
        sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

// Lines are joined with newlines so a test can tell a line that is exactly a value (checked as
// "value\n" or at the end) from one that merely contains it.
QString pageText(const PreparedPage &page)
{
    return page.texts().join(QLatin1Char('\n'));
}

// The courier name expected in kdmc after printing from either sf template.
const QString courierOfSf = QStringLiteral("顺丰速运");

} // namespace

// Waybill print jobs on the main window, printed through the real preview to PDF.
class TestWaybillPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyTemplatePrints_data();
    void everyTemplatePrints();

    void singlePrintsOnlyPrintableRows();
    void singleAsksOnlyWhenEveryRowIsPrinted();
    void singleRefusesGroupWithNothingToShip();
    void singleTextsCoverSixtyRowsAndTheFirstFee();
    void goodsBoxShowsWholeLinesAndCountsTheRest_data();
    void goodsBoxShowsWholeLinesAndCountsTheRest();
    void senderComesFromTheShopBoxWhenNotByOrderShop();
    void remarkOnlyRowOnStoVersusSf();
    void stoAttributesShowTheFirstEntryEvenCut_data();
    void stoAttributesShowTheFirstEntryEvenCut();
    void stoAttributesCountItemsNotLines_data();
    void stoAttributesCountItemsNotLines();
    void singleOnEmptyListOrUnnumberedRowEndsSilently();

    void batchFollowsTheSortedList();
    void batchDropsGroupsWithNothingToShip();
    void batchInMergeViewTakesRepresentativeTicks();
    void batchOfFortyGroups();
    void batchWithoutTicksAsksForSelection();

    void singleNumberReachesTheWholeGroup();
    void pageTwoOfThreeStillNumbersEveryGroup();
    void cancelAndCurrentPageWriteNothing();
    void reprintAsksAgainAndOverwrites();
    void printedMarkFollowsSetting_data();
    void printedMarkFollowsSetting();
    void skippingTheNumberWritesTheCourierOnly();
    void sameCourierFromEitherSfTemplate();
    void writeBackFailureRollsTheStepBack();
    void lockedDatabaseAtPrintSaysWhatWasNotRecorded();
    void handOverReopensTheOrderList();
    void emptiedBoxesKeepTheirSettings();
    void noteHookMarksTheNotesGroups_data();
    void noteHookMarksTheNotesGroups();

    void missingTemplateEndsTheJob();
    void foreignTemplateIsRefused();
    void failingContentUpdateRollsBack();
    void busyDatabaseLeavesStagingAndOrdersWhole();

    void batchEditItemOpensTheSameTemplate();
    void designerMoveReachesTheNextPrint();

private:
    WaybillFixture *f = nullptr;
    // The commands whose recorder ran, in order. An empty list means the job ended without handing
    // over to the delivery notes.
    QList<Command> m_handedOver;
    // The delivery notes' own hand-over handlers, replaced by recorders.
    std::map<Command, std::function<void()>> m_noteHandOver;
};

void TestWaybillPrint::init()
{
    f = new WaybillFixture;
    m_handedOver.clear();
    // fakeCommand returns the handler it displaces. Keeping it lets handOverReopensTheOrderList
    // put the real hand-over back.
    for (const Command c : {Command::NoteAfterWaybill, Command::NotesAfterBatchWaybills})
        m_noteHandOver[c] = f->main().fakeCommand(c, [this, c] { m_handedOver << c; });
}

void TestWaybillPrint::cleanup()
{
    // Nulled because lockedDatabaseAtPrintSaysWhatWasNotRecorded calls cleanup and init by hand in
    // the middle of a test.
    delete f;
    f = nullptr;
}

void TestWaybillPrint::everyTemplatePrints_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("batch");
    // Two rows per template, single and batch, so adding a template to WaybillTemplates::all adds
    // its tests without changes here.
    for (int i = 0; i < WaybillTemplates::all().size(); ++i) {
        const WaybillTemplate &t = WaybillTemplates::all().at(i);
        QTest::addRow("%s single", qPrintable(t.fileName)) << i << false;
        QTest::addRow("%s batch", qPrintable(t.fileName)) << i << true;
    }
}

void TestWaybillPrint::everyTemplatePrints()
{
    QFETCH(int, index);
    QFETCH(bool, batch);
    const WaybillTemplate &t = WaybillTemplates::all().at(index);
    // Group 1 holds D001 and D001_2, and group 2 holds D002. The single print covers only group 1,
    // while the batch ticks one row in each group and covers both.
    const qint64 first = f->addOrder(1, QStringLiteral("D001"),
                                     {{QStringLiteral("cm"), SqlValue::text(QStringLiteral("L"))}});
    const qint64 second =
        f->addOrder(1, QStringLiteral("D001_2"),
                    {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("T恤"))},
                     {QStringLiteral("gmsl"), SqlValue::number(1)}});
    const qint64 other = f->addOrder(2, QStringLiteral("D002"));
    if (batch) {
        f->tick(first);
        f->tick(other);
    }
    f->showList();

    ReportTemplate layout;
    TemplateError error;
    QVERIFY(TemplateFile::read(WaybillFixture::templateFile(t.fileName), &layout, &error));
    const QSizeF size = layout.page.pageSizeMm();
    // Templates whose file name starts with sf are expected at 216 × 140 mm, and all others at 230
    // × 127 mm.
    QCOMPARE(size,
             t.fileName.startsWith(QLatin1String("sf")) ? QSizeF(216, 140) : QSizeF(230, 127));

    // Answers are queued before the press because printing from inside the preview is what opens
    // the number dialog.
    f->onPreview([](ReportPreview &preview) { preview.printReport(); });
    if (batch)
        f->answerRun(QStringLiteral("AB120009"), QStringLiteral("1"));
    else
        f->answerSingle(QStringLiteral("SF12345678"));
    f->press(batch ? t.batch : t.print);

    QCOMPARE(f->previewsShown, 1);
    QVERIFY(f->flagInPreview);
    // The job-running flag must be up inside the preview and down again once the command has
    // returned.
    QVERIFY(!f->printing()->printState().waybillJobRunning());
    QVERIFY(f->lastTemplate.endsWith(QStringLiteral("/report/") + t.fileName));
    QCOMPARE(f->lastPages.pageCount(), batch ? 2 : 1);
    for (const PreparedPage &page : f->lastPages.pages) {
        QCOMPARE(page.sizeMm, size);
        for (const PreparedItem &item : page.items) {
            const QRectF r = item.rectMm;
            // Every item must lie on the page, with 0.01 mm allowed for rounding.
            QVERIFY2(r.left() >= -0.01 && r.top() >= -0.01 && r.right() <= size.width() + 0.01 &&
                         r.bottom() <= size.height() + 0.01,
                     qPrintable(item.name));
        }
    }
    // The PDF pages have the form's size (points).
    const QList<QSizeF> pdf = pdfPageSizes(f->pdf());
    QCOMPARE(pdf.size(), batch ? 2 : 1);
    for (const QSizeF &s : pdf) {
        // Millimetres to points is width / 25.4 × 72: for example, 230 mm is about 652 pt, and the
        // check allows 1.5 pt either way.
        QVERIFY(qAbs(s.width() - size.width() / 25.4 * 72) < 1.5);
        QVERIFY(qAbs(s.height() - size.height() / 25.4 * 72) < 1.5);
    }

    // Search and copy in the PDF find what the page shows, digits and all.
    const QString printed = pdfText(f->pdf());
    for (const char *expected : {"1:连衣裙数量:2订单号:D001", "13800000002", "010-66668888",
                                 "北京市朝阳区建国路88号", "王收件"})
        QVERIFY2(printed.contains(QString::fromUtf8(expected)), qPrintable(printed));
    // U+2E80–U+2FDF are the CJK radical blocks. Finding none shows that the PDF text maps glyphs
    // back to ordinary ideographs rather than to look-alike radicals.
    static const QRegularExpression radicals(QStringLiteral("[\\x{2E80}-\\x{2FDF}]"));
    QVERIFY2(!printed.contains(radicals), qPrintable(printed));

    const QString text = pageText(f->lastPages.pages.first());
    for (const char *expected :
         {"张寄件", "杭州衣衣服饰", "杭州市西湖区文三路1号", "0571-88880000", "13900000001",
          "李经办", "2026-12-13", "王收件", "北京市朝阳区建国路88号", "13800000002", "010-66668888",
          "1:连衣裙数量:2订单号:D001"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
    // Extras is compared with >=, so a template at Postcodes also expects the city and signature
    // values, and one at Signature also expects the city.
    const bool city = t.extras >= WaybillTemplate::Extras::City;
    const bool signature = t.extras >= WaybillTemplate::Extras::Signature;
    const bool postcodes = t.extras >= WaybillTemplate::Extras::Postcodes;
    QCOMPARE(text.contains(QStringLiteral("杭州\n")) || text.endsWith(QStringLiteral("杭州")),
             city);
    QCOMPARE(text.contains(QStringLiteral("易碎勿压")), signature);
    QCOMPARE(text.contains(QStringLiteral("100020")), postcodes);
    QCOMPARE(text.contains(QStringLiteral("310000")), postcodes);

    // Extra columns filled, the others left at their default.
    const QList<QVariantMap> staged = f->stagingRows();
    QCOMPARE(staged.size(), batch ? 2 : 1);
    const QVariantMap &row = staged.first();
    QCOMPARE(row.value(QStringLiteral("fhrsq")).toString(),
             city ? QStringLiteral("杭州") : QString());
    QCOMPARE(row.value(QStringLiteral("brqm")).toString(),
             signature ? QStringLiteral("易碎勿压") : QString());
    QCOMPARE(row.value(QStringLiteral("yzbm")).toString(),
             postcodes ? QStringLiteral("100020") : QString());
    QCOMPARE(row.value(QStringLiteral("fhryzbm")).toString(),
             postcodes ? QStringLiteral("310000") : QString());
    // 3 is the fixture's default quantity of 2 on D001 (shown as 数量:2 in the goods line) plus the
    // 1 given to D001_2.
    QCOMPARE(row.value(QStringLiteral("zsl")).toDouble(), 3.0);
    QCOMPARE(row.value(QStringLiteral("kdfy")).toString(), QStringLiteral("8"));

    // Courier and number written to every row of the groups printed.
    for (const qint64 iid : {first, second})
        QCOMPARE(f->orderValue(iid, QStringLiteral("kdmc")).toString(), t.courier);
    // A batch numbers the groups in list order, starting at the typed number and stepping by the
    // increment: AB120009 for group 1 and AB120010 for group 2. A single print leaves group 2
    // unnumbered.
    QCOMPARE(f->orderValue(first, QStringLiteral("kddh")).toString(),
             batch ? QStringLiteral("AB120009") : QStringLiteral("SF12345678"));
    QCOMPARE(f->orderValue(second, QStringLiteral("kddh")),
             f->orderValue(first, QStringLiteral("kddh")));
    QCOMPARE(f->orderValue(other, QStringLiteral("kddh")).toString(),
             batch ? QStringLiteral("AB120010") : QString());
    // A single job hands over to NoteAfterWaybill and a batch to NotesAfterBatchWaybills, once
    // each.
    QCOMPARE(m_handedOver,
             QList<Command>{batch ? Command::NotesAfterBatchWaybills : Command::NoteAfterWaybill});
}

void TestWaybillPrint::singlePrintsOnlyPrintableRows()
{
    // One held row, one shipped row and one plain row in group 3; only the plain row may appear in
    // the goods text.
    f->addOrder(3, QStringLiteral("H1"),
                {{QStringLiteral("sfth"), SqlValue::boolean(true)},
                 {QStringLiteral("gmsl"), SqlValue::number(5)}});
    f->addOrder(3, QStringLiteral("H2"),
                {{QStringLiteral("sffh"), SqlValue::text(QStringLiteral("是"))},
                 {QStringLiteral("gmsl"), SqlValue::number(4)}});
    f->addOrder(3, QStringLiteral("P1"), {{QStringLiteral("gmsl"), SqlValue::number(1.5)}});
    f->showList();
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 1);
    const QVariantMap row = f->stagingRows().value(0);
    QCOMPARE(row.value(QStringLiteral("fhnr")).toString(),
             QStringLiteral("1:连衣裙数量:1.5订单号:P1\r\n"));
    // The quantity total still counts every row: 5 + 4 + 1.5 = 10.5, even though only P1 is listed
    // in the goods text.
    QCOMPARE(row.value(QStringLiteral("zsl")).toDouble(), 10.5);
    QCOMPARE(row.value(QStringLiteral("hbxh")).toLongLong(), 3);
    // No question is asked, because the group has unprinted rows.
    QVERIFY(f->main().prompter()->shown.isEmpty());
}

void TestWaybillPrint::singleAsksOnlyWhenEveryRowIsPrinted()
{
    // One unprinted row, even a held one, prints without the question.
    f->addOrder(4, QStringLiteral("A1"), {{QStringLiteral("sfdy"), SqlValue::boolean(true)}});
    const qint64 held =
        f->addOrder(4, QStringLiteral("A2"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
    f->showList();
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 1);
    QVERIFY(f->main().prompter()->texts(ScriptedPrompter::Shown::Question).isEmpty());

    // Marking the held row printed too leaves every row printed, which brings up the reprint
    // question.
    OrderRows::exec(f->db(), QStringLiteral("update tb_ddb set sfdy=1 where iid=%1").arg(held));
    // A "no" stops before the preview and stages nothing. The hand-over count stays at the 1 from
    // the first print, so a declined reprint hands nothing over.
    f->main().prompter()->answer(false);
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 1);
    QCOMPARE(f->main().prompter()->shown.last().title, QStringLiteral("询问"));
    QCOMPARE(f->main().prompter()->shown.last().text,
             QStringLiteral("当前订单已标注为打印，您确定还要打印吗？"));
    QVERIFY(f->stagingRows().isEmpty());
    QCOMPARE(m_handedOver.size(), 1);

    f->main().prompter()->answer(true);
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 2);
    QCOMPARE(m_handedOver.size(), 2);
}

void TestWaybillPrint::singleRefusesGroupWithNothingToShip()
{
    // Every row is either held or shipped, so the group has nothing to ship: the job is refused
    // with the notice, and the job flag is cleared.
    f->addOrder(5, QStringLiteral("S1"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
    f->addOrder(5, QStringLiteral("S2"),
                {{QStringLiteral("sffh"), SqlValue::text(QStringLiteral("是"))}});
    f->showList();
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 0);
    QCOMPARE(f->main().prompter()->texts(),
             QStringList{QStringLiteral("当前订单已标注为屯货或已经发货了，不能打印和发货！")});
    QVERIFY(f->stagingRows().isEmpty());
    QVERIFY(m_handedOver.isEmpty());
    QVERIFY(!f->printing()->printState().waybillJobRunning());
}

void TestWaybillPrint::singleTextsCoverSixtyRowsAndTheFirstFee()
{
    // Order numbers sort apart from insertion: the fee comes from the first by ddh.
    for (int i = 61; i >= 1; --i) {
        QVariantMap more = {{QStringLiteral("gmsl"), SqlValue::number(1)},
                            {QStringLiteral("kdfy"), SqlValue::currency(i == 1 ? 12.5 : 6)}};
        if (i == 2)
            more.insert(QStringLiteral("cm"), SqlValue::text(QStringLiteral("L")));
        // Padding to three digits (N001 … N061) makes text order match numeric order.
        f->addOrder(6, QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), more);
    }
    f->showList();
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    const QVariantMap row = f->stagingRows().value(0);
    const QString goods = row.value(QStringLiteral("fhnr")).toString();
    // There are 61 rows but 60 lines: the goods text stops after sixty rows, while the total
    // quantity still counts all 61.
    QCOMPARE(goods.count(QStringLiteral("\r\n")), 60);
    QVERIFY(goods.startsWith(QStringLiteral("1:连衣裙数量:1订单号:N001\r\n")));
    QVERIFY(goods.endsWith(QStringLiteral("60:连衣裙数量:1订单号:N060\r\n")));
    // Only N002 has a size, so the attributes text holds a single entry ending in a lone \r.
    QCOMPARE(row.value(QStringLiteral("cmyshh")).toString(), QStringLiteral("订单N002->尺码:L\r"));
    // 12.5 is N001's fee, the first row by ddh, even though it was inserted last.
    QCOMPARE(row.value(QStringLiteral("kdfy")).toString(), QStringLiteral("12.5"));
    QCOMPARE(row.value(QStringLiteral("zsl")).toDouble(), 61.0);
}

void TestWaybillPrint::goodsBoxShowsWholeLinesAndCountsTheRest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    // The two 20-row cases overflow the goods box in two templates, and the 3-row case fits whole.
    QTest::newRow("sf.rmf, 20 rows") << QStringLiteral("sf.rmf") << 20;
    QTest::newRow("tt10.rmf, 20 rows") << QStringLiteral("tt10.rmf") << 20;
    QTest::newRow("sf.rmf, 3 rows") << QStringLiteral("sf.rmf") << 3;
}

void TestWaybillPrint::goodsBoxShowsWholeLinesAndCountsTheRest()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    for (int i = 1; i <= rows; ++i) {
        // Order numbers are padded to two digits so the lines sort in row order.
        f->addOrder(7, QStringLiteral("26121300000%1").arg(i, 2, 10, QLatin1Char('0')),
                    {{QStringLiteral("gmsl"), SqlValue::number(1)},
                     {QStringLiteral("cm"), SqlValue::text(QStringLiteral("180x200cm"))}});
    }
    f->showList();
    f->onPreview([](ReportPreview &preview) { preview.printReport(); });
    f->answerSingle(QStringLiteral("SF12345678"));
    const auto found =
        std::find_if(WaybillTemplates::all().cbegin(), WaybillTemplates::all().cend(),
                     [&file](const WaybillTemplate &t) { return t.fileName == file; });
    QVERIFY(found != WaybillTemplates::all().cend());
    f->press(found->print);
    QCOMPARE(f->previewsShown, 1);

    // The stored text keeps every row.
    QCOMPARE(f->stagingRows()
                 .value(0)
                 .value(QStringLiteral("fhnr"))
                 .toString()
                 .count(QStringLiteral("\r\n")),
             rows);
    const PreparedItem *goods = f->lastPages.pages.first().item(QStringLiteral("goods"));
    QVERIFY(goods);
    const QStringList lines = goods->lines;
    // Lines that fit whole, the first rows in order, then the count of the rows left out.
    QVERIFY(ReportText::neededHeightMm(int(lines.size()), goods->font) <=
            ReportText::contentRect(goods->rectMm).height() + 1e-6);
    QVERIFY(goods->font.sizePt >= 6);
    // With more than three rows the box is expected to overflow, and its last line is the count.
    // For example, a box with 8 lines shows 7 rows and then "……另有 13 件商品" for 20 rows.
    const int shown = rows > 3 ? int(lines.size()) - 1 : rows;
    QVERIFY(shown > 0);
    for (int i = 0; i < shown; ++i) {
        QCOMPARE(lines.at(i), QStringLiteral("%1:连衣裙数量:1订单号:26121300000%2")
                                  .arg(i + 1)
                                  .arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    const QString count = QStringLiteral("……另有 %1 件商品").arg(rows - shown);
    if (rows > 3)
        QCOMPARE(lines.last(), count);
    else
        QCOMPARE(lines.size(), rows);

    // The PDF reads the same lines back, the count among them.
    const QString printed = pdfText(f->pdf());
    // The last row line shown is also searched in the PDF, to check that the cut falls at the same
    // place on paper.
    QVERIFY2(printed.contains(lines.at(shown - 1)), qPrintable(printed));
    QCOMPARE(printed.contains(count), rows > 3);
    // The attribute box follows the same rule.
    const PreparedItem *attributes = f->lastPages.pages.first().item(QStringLiteral("attributes"));
    QVERIFY(attributes);
    QCOMPARE(attributes->lines.first(), QStringLiteral("订单2612130000001->尺码:180x200cm"));
    // The attributes box ends in its own count line only when rows were left out.
    QCOMPARE(attributes->lines.last().endsWith(QStringLiteral("件商品的属性")), rows > 3);
}

void TestWaybillPrint::senderComesFromTheShopBoxWhenNotByOrderShop()
{
    // A sender record for shop 店B, to be picked up through the shop box.
    OrderRows::exec(f->db(),
                    QStringLiteral("insert into tb_fhrxxb (tbyhm,jjr) values ('店B','赵店B')"));
    f->addOrder(7, QStringLiteral("B1"));
    f->showList();
    // With this setting off, the sender is looked up by the shop chosen in the selling-shop box
    // instead of the order's shop.
    f->main().settings()->setSenderByOrderShop(false);
    f->main().window()->sellingShopBox()->setCurrentText(QStringLiteral("店B"));
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->stagingRows().value(0).value(QStringLiteral("fhrxm")).toString(),
             QStringLiteral("赵店B"));

    // A shop without a record: every sender column empty.
    f->main().window()->sellingShopBox()->setCurrentText(QStringLiteral("无此店"));
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    const QVariantMap row = f->stagingRows().value(0);
    for (const char *column : {"fhrxm", "fhrdz", "fhrsjhm", "fhrdhhm", "fhrdw", "fhjbr", "fhrsq"})
        QVERIFY2(row.value(QLatin1String(column)).toString().isEmpty(), column);
}

void TestWaybillPrint::remarkOnlyRowOnStoVersusSf()
{
    // A row whose only attribute is a remark.
    f->addOrder(8, QStringLiteral("R1"),
                {{QStringLiteral("bz"), SqlValue::text(QStringLiteral("加急"))}});
    f->showList();
    f->onPreview();
    // The first command puts the remark into cmyshh as an attribute entry; the second, pressed
    // below, leaves cmyshh empty for the same row.
    f->press(Command::PrintShentongWaybill);
    QCOMPARE(f->stagingRows().value(0).value(QStringLiteral("cmyshh")).toString(),
             QStringLiteral("订单R1->备注:加急\r"));
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->stagingRows().value(0).value(QStringLiteral("cmyshh")).toString(), QString());
}

void TestWaybillPrint::stoAttributesShowTheFirstEntryEvenCut_data()
{
    // The 400-character remark outgrows the box, with or without fifteen short rows after it; the
    // 6-character remark lets all entries fit.
    QTest::addColumn<int>("remarkLength"); // of the first row's remark
    QTest::addColumn<int>("shortRows");    // rows after it, each with a short entry
    QTest::addColumn<bool>("cut");
    QTest::newRow("long first entry alone") << 400 << 0 << true;
    QTest::newRow("long first entry and 15 short ones") << 400 << 15 << true;
    QTest::newRow("entries that all fit") << 6 << 3 << false;
}

// The single 申通 waybill adds the remark to a row's attributes; a long remark makes the first
// entry longer than the whole attribute box.
void TestWaybillPrint::stoAttributesShowTheFirstEntryEvenCut()
{
    QFETCH(int, remarkLength);
    QFETCH(int, shortRows);
    QFETCH(bool, cut);
    QString remark;
    // The sample text is repeated until it is long enough, then truncated to exactly remarkLength
    // characters.
    while (remark.size() < remarkLength)
        remark += QStringLiteral("不要放快递柜，请送到家门口，颜色要藏青色，尺码XL，上次发错了，"
                                 "这次千万看清楚，急用谢谢。");
    remark.truncate(remarkLength);
    f->addOrder(9, QStringLiteral("S00"),
                {{QStringLiteral("hh"), SqlValue::text(QStringLiteral("WY-2024"))},
                 {QStringLiteral("ys"), SqlValue::text(QStringLiteral("藏青色"))},
                 {QStringLiteral("cm"), SqlValue::text(QStringLiteral("XL"))},
                 {QStringLiteral("bz"), SqlValue::text(remark)}});
    for (int i = 1; i <= shortRows; ++i) {
        f->addOrder(9, QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')),
                    {{QStringLiteral("cm"), SqlValue::text(QStringLiteral("M"))}});
    }
    f->showList();
    f->onPreview([](ReportPreview &preview) { preview.printReport(); });
    f->answerSingle(QStringLiteral("ST12345678"));
    f->press(Command::PrintShentongWaybill);
    QCOMPARE(f->previewsShown, 1);

    const QString first = QStringLiteral("订单S00->货号:WY-2024颜色:藏青色尺码:XL备注:") + remark;
    const PreparedItem *box = f->lastPages.pages.first().item(QStringLiteral("attributes"));
    QVERIFY(box);
    const QStringList lines = box->lines;
    QVERIFY(!lines.isEmpty());
    // Whole lines only, none wider than the box, at no less than 6 pt.
    QVERIFY(box->font.sizePt >= 6);
    QVERIFY(ReportText::neededHeightMm(int(lines.size()), box->font) <=
            box->rectMm.height() + 1e-6);
    for (const QString &line : lines) {
        QVERIFY2(ReportText::textWidthMm(line, box->font) <=
                     ReportText::contentRect(box->rectMm).width() + 0.01,
                 qPrintable(line));
    }
    const QString count = QStringLiteral("……另有 %1 件商品的属性").arg(shortRows);
    QStringList shown = lines;
    if (cut) {
        // The first entry as far as it fits, its end marked, then the count of the rest.
        if (shortRows > 0)
            QCOMPARE(shown.takeLast(), count);
        QVERIFY2(shown.last().endsWith(QStringLiteral("……")), qPrintable(shown.last()));
        // The cut lines are joined and the two-character end mark is chopped, so what remains must
        // be a leading part of the full entry.
        QString part = shown.join(QString());
        part.chop(2);
        QVERIFY2(first.startsWith(part), qPrintable(part));
        // More than a third of the entry must show, so the box cannot satisfy the rule by dropping
        // the first entry.
        QVERIFY(part.size() > first.size() / 3);
        QVERIFY(part.contains(QStringLiteral("颜色:藏青色尺码:XL")));
        // The box is used to its last line.
        QVERIFY(ReportText::neededHeightMm(int(lines.size()) + 1, box->font) >
                box->rectMm.height() + 1e-6);
    } else {
        QStringList entries{first};
        for (int i = 1; i <= shortRows; ++i)
            entries << QStringLiteral("订单S%1->尺码:M").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(shown.join(QString()), entries.join(QString()));
        QVERIFY(!lines.join(QString()).contains(QStringLiteral("……")));
    }

    // On paper: the beginning of the entry, with colour and size, and the count.
    const QString printed = pdfText(f->pdf()).remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(printed.contains(QStringLiteral("订单S00->货号:WY-2024颜色:藏青色尺码:XL")),
             qPrintable(printed));
    // The count only reaches paper when short rows were left out.
    QCOMPARE(printed.contains(QStringLiteral("……另有")), cut && shortRows > 0);
}

void TestWaybillPrint::stoAttributesCountItemsNotLines_data()
{
    QTest::addColumn<bool>("batch");
    // One, three and twelve items per group; only twelve is expected to overflow the box.
    QTest::addColumn<int>("items"); // of each group; the first carries the message
    QTest::addColumn<bool>("allFit");
    QTest::newRow("single, one item") << false << 1 << true;
    QTest::newRow("single, three items") << false << 3 << true;
    QTest::newRow("single, twelve items") << false << 12 << false;
    QTest::newRow("batch, one item") << true << 1 << true;
    QTest::newRow("batch, three items") << true << 3 << true;
    QTest::newRow("batch, twelve items") << true << 12 << false;
}

// A buyer's message on eight lines is one item's attributes, not eight items: the 申通 box
// shows every item it has room for whole, with its item code, colour, size and message, and
// counts only the items it leaves out.
void TestWaybillPrint::stoAttributesCountItemsNotLines()
{
    QFETCH(bool, batch);
    QFETCH(int, items);
    QFETCH(bool, allFit);
    // Eight lines stored as one remark, which the box must count as one item.
    const QStringList messageLines = {
        QStringLiteral("不要放快递柜"),       QStringLiteral("请直接送到家门口"),
        QStringLiteral("白天家里有老人在"),   QStringLiteral("要藏青色XL码的"),
        QStringLiteral("上次发成黑色M码了"),  QStringLiteral("千万别再发错"),
        QStringLiteral("急用，麻烦尽快发货"), QStringLiteral("谢谢！")};
    const QList<qint64> groups = batch ? QList<qint64>{9, 10} : QList<qint64>{9};
    QStringList entries; // of one group, as the box is to show them
    for (const qint64 group : groups) {
        for (int i = 0; i < items; ++i) {
            // Order numbers are S, the group, then a two-digit index, for example S900 and S901 in
            // group 9.
            const QString ddh = QStringLiteral("S%1%2").arg(group).arg(i, 2, 10, QLatin1Char('0'));
            const QString code = QStringLiteral("WY-20%1").arg(i, 2, 10, QLatin1Char('0'));
            QVariantMap more = {{QStringLiteral("hh"), SqlValue::text(code)},
                                {QStringLiteral("ys"), SqlValue::text(QStringLiteral("藏青色"))},
                                {QStringLiteral("cm"), SqlValue::text(QStringLiteral("XL"))}};
            QString entry = QStringLiteral("->货号:%1颜色:藏青色尺码:XL").arg(code);
            if (i == 0) {
                // The stored remark separates its lines with \r\n, but the expected text joins
                // them with nothing, because the checks compare box lines joined without
                // separators.
                more.insert(QStringLiteral("bz"),
                            SqlValue::text(messageLines.join(QStringLiteral("\r\n"))));
                entry += QStringLiteral("备注:") + messageLines.join(QString());
            }
            // The expected entries come from the first group only; both groups hold the same
            // entries apart from their order-number prefix.
            if (group == groups.first())
                entries << entry;
            const qint64 iid = f->addOrder(group, ddh, more);
            // Only each group's first row is ticked, which is enough for the batch to take the
            // whole group.
            if (i == 0)
                f->tick(iid);
        }
    }
    f->showList();
    f->onPreview([](ReportPreview &preview) { preview.printReport(); });
    if (batch)
        f->answerRun(QString(), QString());
    else
        f->answerSingle(QString());
    f->press(batch ? Command::BatchPrintShentongWaybills : Command::PrintShentongWaybill);
    QCOMPARE(f->previewsShown, 1);
    QCOMPARE(f->lastPages.pageCount(), groups.size());

    const QString printed = pdfText(f->pdf()).remove(QRegularExpression(QStringLiteral("\\s")));
    for (int g = 0; g < groups.size(); ++g) {
        const PreparedItem *box = f->lastPages.pages.at(g).item(QStringLiteral("attributes"));
        QVERIFY(box);
        QVERIFY(box->font.sizePt >= 6);
        QVERIFY(ReportText::neededHeightMm(int(box->lines.size()), box->font) <=
                box->rectMm.height() + 1e-6);
        QStringList shownLines = box->lines;
        const QString prefix = QStringLiteral("订单S%1").arg(groups.at(g));
        QString note;
        if (!shownLines.isEmpty() && shownLines.last().startsWith(QStringLiteral("……另有")))
            note = shownLines.takeLast();
        // Whole entries, in order, each with everything it holds; the count is of the rest.
        const QString shown = shownLines.join(QString()).remove(QLatin1Char(' '));
        // kept counts the whole entries shown by their prefix. For example, kept = 2 expects
        // 订单S900 + entry 0 followed by 订单S901 + entry 1.
        const int kept = int(shown.count(prefix));
        QVERIFY(kept >= 1);
        QString expected;
        for (int i = 0; i < kept; ++i)
            expected +=
                prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + entries.at(i);
        QCOMPARE(shown, expected);
        QCOMPARE(kept == items, allFit);
        QCOMPARE(note,
                 allFit ? QString() : QStringLiteral("……另有 %1 件商品的属性").arg(items - kept));
        // On paper: the message whole, the count where there is one.
        QVERIFY2(printed.contains(prefix + QStringLiteral("00") + entries.first()),
                 qPrintable(printed));
        if (!note.isEmpty())
            QVERIFY2(printed.contains(QString(note).remove(QLatin1Char(' '))), qPrintable(printed));
    }
    QCOMPARE(printed.contains(QStringLiteral("另有")), !allFit);
}

void TestWaybillPrint::singleOnEmptyListOrUnnumberedRowEndsSilently()
{
    // Group 0 stands for a row without a merge number.
    const qint64 unnumbered = f->addOrder(0, QStringLiteral("Z1"));
    f->addOrder(9, QStringLiteral("Z2"));
    f->showList();
    // Current row: the row without a merge number.
    QVERIFY(f->orders()->locate(QStringLiteral("iid"), unnumbered));
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    // Printing from an unnumbered current row ends without a preview, a notice or a hand-over.
    QCOMPARE(f->previewsShown, 0);
    QVERIFY(f->main().prompter()->shown.isEmpty());
    QVERIFY(m_handedOver.isEmpty());

    OrderRows::exec(f->db(), QStringLiteral("delete from tb_ddb"));
    f->showList();
    QVERIFY(f->orders()->isEmpty());
    // On an empty list both the single and the batch command end silently.
    f->press(Command::PrintShunfengWaybill);
    f->press(Command::BatchPrintShunfengWaybills);
    QCOMPARE(f->previewsShown, 0);
    QVERIFY(f->main().prompter()->shown.isEmpty());
    QVERIFY(m_handedOver.isEmpty());
}

void TestWaybillPrint::batchFollowsTheSortedList()
{
    const qint64 a = f->addOrder(10, QStringLiteral("X1"),
                                 {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("甲"))}});
    const qint64 b = f->addOrder(11, QStringLiteral("X9"),
                                 {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("乙"))}});
    const qint64 c = f->addOrder(10, QStringLiteral("X3"),
                                 {{QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("丙"))}});
    // All three rows are ticked; groups 10 and 11 each get one page.
    for (const qint64 iid : {a, b, c})
        f->tick(iid);
    f->showList();
    // Newest order number first: the first ticked row of group 11 comes before group 10's.
    f->orders()->sortBy({{QStringLiteral("ddh"), Qt::DescendingOrder}});
    f->onPreview();
    f->answerRun(QString(), QString());
    f->press(Command::BatchPrintShunfengWaybills);
    const QList<QVariantMap> staged = f->stagingRows();
    QCOMPARE(staged.size(), 2);
    // Group 11 comes first because its ticked row X9 sorts first under descending ddh.
    QCOMPARE(staged.at(0).value(QStringLiteral("hbxh")).toLongLong(), 11);
    QCOMPARE(staged.at(1).value(QStringLiteral("hbxh")).toLongLong(), 10);
    // Goods of a batch in iid order, each group once.
    QCOMPARE(staged.at(1).value(QStringLiteral("fhnr")).toString(),
             QStringLiteral("1:甲数量:2订单号:X1\r\n2:丙数量:2订单号:X3\r\n"));
    QCOMPARE(OrderRows::count(f->db(), QStringLiteral("tb_hbxhb")), 2);
    // After the batch the list's current row is back at the first row.
    QCOMPARE(f->orders()->currentRow(), 0);
}

void TestWaybillPrint::batchDropsGroupsWithNothingToShip()
{
    const qint64 held =
        f->addOrder(12, QStringLiteral("Y1"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
    const qint64 shown = f->addOrder(13, QStringLiteral("Y2"));
    const qint64 printed =
        f->addOrder(14, QStringLiteral("Y3"), {{QStringLiteral("sfdy"), SqlValue::boolean(true)}});
    // A ticked row not yet numbered has no group: it is passed over.
    const qint64 unnumbered = f->addOrder(0, QStringLiteral("Y4"));
    for (const qint64 iid : {held, shown, printed, unnumbered})
        f->tick(iid);
    f->showList();
    // The held group is dropped, and the printed group still prints in a batch without the
    // question.
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    f->answerRun(QString(), QString());
    f->press(Command::BatchPrintShunfengWaybills);
    const QList<QVariantMap> staged = f->stagingRows();
    QCOMPARE(staged.size(), 2);
    QCOMPARE(staged.at(0).value(QStringLiteral("hbxh")).toLongLong(), 13);
    QCOMPARE(staged.at(1).value(QStringLiteral("hbxh")).toLongLong(), 14);
    QVERIFY(f->main().prompter()->shown.isEmpty());
    QCOMPARE(f->orderValue(held, QStringLiteral("kdmc")).toString(), QString());
    QCOMPARE(f->orderValue(unnumbered, QStringLiteral("kdmc")).toString(), QString());
    // tb_hbxhb gets 3 rows although only 2 groups are staged.
    QCOMPARE(OrderRows::count(f->db(), QStringLiteral("tb_hbxhb")), 3);
    QCOMPARE(f->orderValue(shown, QStringLiteral("kdmc")).toString(), courierOfSf);
}

void TestWaybillPrint::batchInMergeViewTakesRepresentativeTicks()
{
    const qint64 first = f->addOrder(15, QStringLiteral("M1"));
    f->addOrder(15, QStringLiteral("M2"));
    f->addOrder(16, QStringLiteral("M3"));
    const qint64 hidden = f->addOrder(16, QStringLiteral("M4"));
    f->tick(first);
    f->tick(hidden); // only the group's first row shows in the merge view
    f->showList(true);
    QCOMPARE(f->orders()->rowCount(), 2);
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    // One group is left, so the single-number dialog is used instead of the run dialog, as
    // singleDialogs confirms.
    f->answerSingle(QString());
    f->press(Command::BatchPrintShunfengWaybills);
    const QList<QVariantMap> staged = f->stagingRows();
    QCOMPARE(staged.size(), 1);
    QCOMPARE(staged.at(0).value(QStringLiteral("hbxh")).toLongLong(), 15);
    // Two lines, M1 and M2: the merge view's tick on group 15's first row takes the whole group,
    // and group 16 is skipped because its ticked row is hidden.
    QCOMPARE(staged.at(0).value(QStringLiteral("fhnr")).toString().count(QStringLiteral("\r\n")),
             2);
    QCOMPARE(f->singleDialogs, 1);
}

void TestWaybillPrint::batchOfFortyGroups()
{
    for (int g = 1; g <= 40; ++g)
        f->tick(f->addOrder(100 + g, QStringLiteral("F%1").arg(g)));
    f->showList();
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    // With start KD002345 and increment 2, the first three groups get KD002345, KD002347 and
    // KD002349.
    f->answerRun(QStringLiteral("KD002345"), QStringLiteral("2"));
    f->press(Command::BatchPrintShunfengWaybills);
    const QList<QVariantMap> staged = f->stagingRows();
    QCOMPARE(staged.size(), 40);
    QCOMPARE(f->lastPages.pageCount(), 40);
    // One run dialog covers all forty groups.
    QCOMPARE(f->runDialogs, 1);
    const QStringList expected = {QStringLiteral("KD002345"), QStringLiteral("KD002347"),
                                  QStringLiteral("KD002349")};
    for (int i = 0; i < 3; ++i) {
        Query q(f->db());
        q.setSql(QStringLiteral("select kddh from tb_ddb where hbxh= :h"));
        q.bindInteger(QStringLiteral("h"), staged.at(i).value(QStringLiteral("hbxh")).toLongLong());
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), expected.at(i));
    }
}

void TestWaybillPrint::batchWithoutTicksAsksForSelection()
{
    f->addOrder(17, QStringLiteral("T1"));
    f->showList();
    f->onPreview();
    f->press(Command::BatchPrintShunfengWaybills);
    QCOMPARE(f->previewsShown, 0);
    QCOMPARE(f->main().prompter()->texts(), QStringList{QStringLiteral("请您先选择记录！")});
    QVERIFY(m_handedOver.isEmpty());
    QVERIFY(!f->printing()->printState().waybillJobRunning());
}

void TestWaybillPrint::singleNumberReachesTheWholeGroup()
{
    const qint64 a = f->addOrder(18, QStringLiteral("G1"));
    const qint64 b =
        f->addOrder(18, QStringLiteral("G2"), {{QStringLiteral("sfth"), SqlValue::boolean(true)}});
    const qint64 other = f->addOrder(19, QStringLiteral("G3"));
    f->showList();
    QVERIFY(f->orders()->locate(QStringLiteral("iid"), a));
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    // The number is kept as typed, blanks included.
    f->answerSingle(QStringLiteral(" SF00001 "));
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->singleDialogs, 1);
    for (const qint64 iid : {a, b}) {
        QCOMPARE(f->orderValue(iid, QStringLiteral("kddh")).toString(),
                 QStringLiteral(" SF00001 "));
        QCOMPARE(f->orderValue(iid, QStringLiteral("kdmc")).toString(), courierOfSf);
    }
    // Group 19 is outside the printed group and is left untouched.
    QCOMPARE(f->orderValue(other, QStringLiteral("kdmc")).toString(), QString());
    // Under the default setting a waybill marks nothing printed.
    QCOMPARE(f->orderValue(a, QStringLiteral("sfdy")).toLongLong(), 0);
}

void TestWaybillPrint::pageTwoOfThreeStillNumbersEveryGroup()
{
    f->main().settings()->setMarkPrintedAfter(QStringLiteral("打印快递单之后"));
    QList<qint64> rows;
    for (int g = 22; g >= 20; --g) // staging order differs from the numbers' order
        rows << f->addOrder(g, QStringLiteral("P%1").arg(g));
    for (const qint64 iid : rows)
        f->tick(iid);
    f->showList();
    // Sorted by iid, the list runs 22, 21, 20, which is the order the numbers are handed out.
    f->orders()->sortBy({{QStringLiteral("iid"), Qt::AscendingOrder}});
    // Only page 2 is printed, yet all three groups are numbered and marked, and the PDF has a
    // single page.
    ScriptedPrintDialog::Answer pageTwo;
    pageTwo.range = ScriptedPrintDialog::Range::Pages;
    pageTwo.fromPage = pageTwo.toPage = 2;
    f->printDialog().answer(pageTwo);
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    f->answerRun(QStringLiteral("AB129999"), QStringLiteral("1"));
    f->press(Command::BatchPrintShunfengWaybills);
    QCOMPARE(f->runDialogs, 1);
    QCOMPARE(f->orderValue(rows.at(0), QStringLiteral("kddh")).toString(),
             QStringLiteral("AB129999"));
    // AB129999 + 1 gives AB130000: the count carries past the last four digits into the 12.
    QCOMPARE(f->orderValue(rows.at(1), QStringLiteral("kddh")).toString(),
             QStringLiteral("AB130000"));
    QCOMPARE(f->orderValue(rows.at(2), QStringLiteral("kddh")).toString(),
             QStringLiteral("AB130001"));
    for (const qint64 iid : rows) {
        QCOMPARE(f->orderValue(iid, QStringLiteral("sfdy")).toLongLong(), 1);
        QCOMPARE(f->orderValue(iid, QStringLiteral("dysj")).toString(),
                 QStringLiteral("2026-12-13 9:05:07"));
        QCOMPARE(SqlValue::toDate(f->orderValue(iid, QStringLiteral("ddysj"))),
                 WaybillFixture::today);
    }
    QCOMPARE(pdfPageSizes(f->pdf()).size(), 1);
}

void TestWaybillPrint::cancelAndCurrentPageWriteNothing()
{
    f->main().settings()->setMarkPrintedAfter(QStringLiteral("打印快递单之后"));
    const qint64 a = f->addOrder(23, QStringLiteral("C1"));
    f->showList();
    ScriptedPrintDialog::Answer cancel;
    // The print dialog is cancelled, and then the current page is printed, which goes to the
    // default printer without that dialog.
    cancel.accept = false;
    f->printDialog().answer(cancel);
    f->onPreview([](ReportPreview &p) {
        p.printReport();
        p.printCurrentPage();
    });
    f->press(Command::PrintShunfengWaybill);
    // Neither path asks for a number or writes the courier or the printed mark.
    QCOMPARE(f->singleDialogs, 0);
    QCOMPARE(f->printDialog().defaultPrinter, 1);
    QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), QString());
    QCOMPARE(f->orderValue(a, QStringLiteral("sfdy")).toLongLong(), 0);
    // The job still hands over to the delivery note.
    QCOMPARE(m_handedOver, QList<Command>{Command::NoteAfterWaybill});
}

void TestWaybillPrint::reprintAsksAgainAndOverwrites()
{
    const qint64 a = f->addOrder(24, QStringLiteral("RP1"));
    f->showList();
    // Two prints in one preview ask for a number twice, and the second number overwrites the
    // first.
    f->onPreview([this](ReportPreview &p) {
        f->answerSingle(QStringLiteral("FIRST0001"));
        p.printReport();
        f->answerSingle(QStringLiteral("SECOND002"));
        p.printReport();
    });
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->singleDialogs, 2);
    QCOMPARE(f->orderValue(a, QStringLiteral("kddh")).toString(), QStringLiteral("SECOND002"));
}

void TestWaybillPrint::printedMarkFollowsSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("marked");
    QTest::newRow("after notes (default)") << QStringLiteral("打印发货单之后") << false;
    QTest::newRow("after waybills") << QStringLiteral("打印快递单之后") << true;
    // The trailing blank is not trimmed, so the setting is matched exactly and this row marks
    // nothing.
    QTest::newRow("other text") << QStringLiteral("打印快递单之后 ") << false;
}

void TestWaybillPrint::printedMarkFollowsSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, marked);
    f->main().settings()->setMarkPrintedAfter(setting);
    const qint64 a = f->addOrder(25, QStringLiteral("U1"));
    f->showList();
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    f->answerSingle(QStringLiteral("NUM12345"));
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->orderValue(a, QStringLiteral("sfdy")).toLongLong(), marked ? 1 : 0);
    QCOMPARE(f->orderValue(a, QStringLiteral("dysj")).toString(),
             marked ? QStringLiteral("2026-12-13 9:05:07") : QString());
    // Number and courier whatever the setting.
    QCOMPARE(f->orderValue(a, QStringLiteral("kddh")).toString(), QStringLiteral("NUM12345"));
    QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), courierOfSf);
}

void TestWaybillPrint::skippingTheNumberWritesTheCourierOnly()
{
    // An existing number on K1 must survive a batch whose number was skipped.
    const qint64 a =
        f->addOrder(26, QStringLiteral("K1"),
                    {{QStringLiteral("kddh"), SqlValue::text(QStringLiteral("OLD99999"))}});
    const qint64 b = f->addOrder(27, QStringLiteral("K2"));
    f->tick(a);
    f->tick(b);
    f->showList();
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    f->answerRun(QString(), QString());
    f->press(Command::BatchPrintEmsWaybills);
    // Skipping the number leaves kddh as it was, but the courier is written to both rows.
    QCOMPARE(f->orderValue(a, QStringLiteral("kddh")).toString(), QStringLiteral("OLD99999"));
    QCOMPARE(f->orderValue(b, QStringLiteral("kddh")).toString(), QString());
    QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), QStringLiteral("EMS"));
    QCOMPARE(f->orderValue(b, QStringLiteral("kdmc")).toString(), QStringLiteral("EMS"));

    // A single print with the number skipped likewise writes only the courier.
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    f->answerSingle(QString());
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->orderValue(f->orders()->integer(QStringLiteral("iid")), QStringLiteral("kdmc"))
                 .toString(),
             courierOfSf);
}

void TestWaybillPrint::sameCourierFromEitherSfTemplate()
{
    const qint64 a = f->addOrder(28, QStringLiteral("SF1"));
    f->showList();
    for (const Command c : {Command::PrintShunfengCodWaybill, Command::PrintShunfengWaybill}) {
        // kdmc is cleared before each command, so each command has to write the courier itself.
        OrderRows::exec(f->db(), QStringLiteral("update tb_ddb set kdmc=''"));
        f->onPreview([](ReportPreview &p) { p.printReport(); });
        f->answerSingle(QString());
        f->press(c);
        QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), courierOfSf);
    }
}

void TestWaybillPrint::writeBackFailureRollsTheStepBack()
{
    const qint64 a = f->addOrder(42, QStringLiteral("WF1"));
    const qint64 b = f->addOrder(43, QStringLiteral("WF2"));
    f->tick(a);
    f->tick(b);
    f->showList();
    // The second group's write fails: the first group's is undone with it.
    OrderRows::exec(f->db(),
                    QStringLiteral("create trigger wb_fail before update of kdmc on tb_ddb "
                                   "when old.hbxh = 43 begin select raise(abort, "
                                   "'write refused'); end"));
    int pages = 0;
    f->onPreview([&pages](ReportPreview &p) {
        // Pages are counted as they print, to check that printing goes on despite the failed
        // write.
        QObject::connect(&p, &ReportPreview::pagePrinted, &p, [&pages] { ++pages; });
        p.printReport();
    });
    f->answerRun(QStringLiteral("AB120009"), QStringLiteral("1"));
    f->press(Command::BatchPrintShunfengWaybills);
    // The seller learns that the pages print but the numbers are missing.
    QCOMPARE(f->main().prompter()->texts(ScriptedPrompter::Shown::Failure),
             QStringList{QStringLiteral("2 张快递单照常打印，快递单号没有写入。")});
    QVERIFY(f->main().prompter()->shown.first().detail.contains(QStringLiteral("write refused")));
    // Both groups are rolled back, not only the group whose update the trigger refused.
    for (const qint64 iid : {a, b}) {
        QCOMPARE(f->orderValue(iid, QStringLiteral("kddh")).toString(), QString());
        QCOMPARE(f->orderValue(iid, QStringLiteral("kdmc")).toString(), QString());
    }
    QCOMPARE(pages, 2);
    QCOMPARE(m_handedOver, QList<Command>{Command::NotesAfterBatchWaybills});
}

void TestWaybillPrint::lockedDatabaseAtPrintSaysWhatWasNotRecorded()
{
    // The program's connections wait only briefly for another's write lock.
    cleanup();
    // Set between cleanup and init so the new fixture's connections pick up the short busy wait.
    // The default is restored after the press.
    Intervals::current().databaseBusy = 100;
    init();
    const qint64 a = f->addOrder(52, QStringLiteral("LK1"));
    const qint64 b = f->addOrder(53, QStringLiteral("LK2"));
    f->tick(a);
    f->tick(b);
    f->showList();
    // The capture program takes the write lock while the print dialog is up.
    const Connection other =
        Connection::open(f->main().folders()->homeFile(QStringLiteral("dat/kvtrd.mdb")));
    int pages = 0;
    f->onPreview([&pages, &other](ReportPreview &p) {
        QObject::connect(&p, &ReportPreview::pagePrinted, &p, [&pages] { ++pages; });
        // The second connection holds a write lock only while printReport runs, then rolls back
        // and releases it.
        Query lock(other);
        lock.setSql(QStringLiteral("begin immediate"));
        lock.exec();
        p.printReport();
        Query end(other);
        end.setSql(QStringLiteral("rollback"));
        end.exec();
    });
    f->answerRun(QStringLiteral("AB120009"), QStringLiteral("1"));
    f->press(Command::BatchPrintShunfengWaybills);
    Intervals::restoreDefaults();
    // The pages print, and the seller learns that the numbers are missing and why.
    QCOMPARE(pages, 2);
    QCOMPARE(f->main().prompter()->texts(ScriptedPrompter::Shown::Failure),
             QStringList{QStringLiteral("2 张快递单照常打印，快递单号没有写入。\n") +
                         DatabaseError::reasonOf(SQLITE_BUSY)});
    for (const qint64 iid : {a, b}) {
        QCOMPARE(f->orderValue(iid, QStringLiteral("kddh")).toString(), QString());
        QCOMPARE(f->orderValue(iid, QStringLiteral("kdmc")).toString(), QString());
    }
}

void TestWaybillPrint::handOverReopensTheOrderList()
{
    // With no note asked for, the delivery notes' hand-over reopens the list, so that it shows
    // the numbers just written.
    f->main().settings()->setNoteAfterWaybill(false);
    // The real hand-over is put back in place of the recorder so the reopened list can be checked.
    f->main().window()->replaceCommand(Command::NoteAfterWaybill,
                                       m_noteHandOver.at(Command::NoteAfterWaybill));
    const qint64 a = f->addOrder(44, QStringLiteral("HO1"));
    f->showList();
    f->onPreview([](ReportPreview &p) { p.printReport(); });
    f->answerSingle(QStringLiteral("SF55555"));
    f->press(Command::PrintShunfengWaybill);
    QVERIFY(f->orders()->locate(QStringLiteral("iid"), a));
    QCOMPARE(f->orders()->text(QStringLiteral("kddh")), QStringLiteral("SF55555"));
    QCOMPARE(f->orders()->text(QStringLiteral("kdmc")), courierOfSf);
}

void TestWaybillPrint::emptiedBoxesKeepTheirSettings()
{
    QComboBox *shop = f->main().window()->sellingShopBox();
    shop->setCurrentText(QStringLiteral("店X"));
    // Emptying the box keeps the last shop name in the settings.
    shop->setCurrentText(QString());
    QCOMPARE(f->main().settings()->shopName(), QStringLiteral("店X"));
    ProgramSettings &settings = *f->main().settings();
    WaybillPrinting::rememberDefaultCourier(settings, QStringLiteral("顺丰"));
    // An empty courier name leaves the remembered default as it was.
    WaybillPrinting::rememberDefaultCourier(settings, QString());
    QCOMPARE(settings.defaultCourier(), QStringLiteral("顺丰"));
}

void TestWaybillPrint::noteHookMarksTheNotesGroups_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("marked");
    QTest::newRow("after notes") << QStringLiteral("打印发货单之后") << true;
    QTest::newRow("after waybills") << QStringLiteral("打印快递单之后") << false;
}

void TestWaybillPrint::noteHookMarksTheNotesGroups()
{
    QFETCH(QString, setting);
    QFETCH(bool, marked);
    f->main().settings()->setMarkPrintedAfter(setting);
    const qint64 a = f->addOrder(40, QStringLiteral("NT1"));
    const qint64 b = f->addOrder(41, QStringLiteral("NT2"));
    const qint64 unnumbered = f->addOrder(0, QStringLiteral("NT3"));
    // Note numbers: two good ones, one without a merge number, one empty, one not a number.
    OrderRows::exec(f->db(),
                    QStringLiteral("insert into tb_khb (tbyhm,hbxh) values ('x','261213-40'),"
                                   "('x','261213-'),('x',''),('x','261213-4a'),"
                                   "('x','261213- 41 ')"));
    DataSet noteHeaders(QStringLiteral("qkh"));
    noteHeaders.setDatabase(f->db());
    noteHeaders.setSql(QStringLiteral("select * from tb_khb"));
    DataSet *headers = &noteHeaders;
    // The note job is begun first, as the print state would be during a real note print.
    f->printing()->printState().beginNoteJob();
    // noteHook returns a callable, which is run at once over the headers.
    f->printing()->writeBack()->noteHook(headers)();
    for (const qint64 iid : {a, b}) {
        QCOMPARE(f->orderValue(iid, QStringLiteral("sfdy")).toLongLong(), marked ? 1 : 0);
        // 261213-40 marks group 40, and '261213- 41 ' marks group 41, so blanks around the number
        // are tolerated. The entries 261213-, an empty value and 261213-4a mark nothing.
        QCOMPARE(f->orderValue(iid, QStringLiteral("dysj")).toString(),
                 marked ? QStringLiteral("2026-12-13 9:05:07") : QString());
        // A note job writes no courier.
        QCOMPARE(f->orderValue(iid, QStringLiteral("kdmc")).toString(), QString());
    }
    QCOMPARE(f->orderValue(unnumbered, QStringLiteral("sfdy")).toLongLong(), 0);
    QVERIFY(f->main().prompter()->shown.isEmpty());
    // The walk leaves the headers on their first row.
    if (marked)
        QCOMPARE(headers->currentRow(), 0);
}

void TestWaybillPrint::missingTemplateEndsTheJob()
{
    const qint64 a = f->addOrder(29, QStringLiteral("E1"));
    f->showList();
    // With ems.rmf removed, the SF layout loaded by the first print stays in memory.
    QVERIFY(QFile::remove(f->main().folders()->homeFile(QStringLiteral("report/ems.rmf"))));
    // An earlier job's layout is loaded: it must not print under EMS.
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 1);
    m_handedOver.clear();
    // All four commands, print and edit, from both menus, must stop with the same notice: no
    // preview, no designer and no courier written.
    for (const Command c : {Command::PrintEmsWaybill, Command::BatchPrintEmsWaybills,
                            Command::EditEmsWaybill, Command::EditEmsWaybillFromBatchMenu}) {
        f->main().prompter()->forget();
        f->tick(a);
        f->press(c);
        QCOMPARE(f->main().prompter()->texts(), QStringList{QStringLiteral("报表模板没有找到！")});
    }
    QCOMPARE(f->previewsShown, 1);
    QVERIFY(m_handedOver.isEmpty());
    QVERIFY(f->main().window()->findChild<ReportDesigner *>() == nullptr);
    QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), QString());
    QVERIFY(!f->printing()->printState().waybillJobRunning());
}

void TestWaybillPrint::foreignTemplateIsRefused()
{
    const qint64 a = f->addOrder(30, QStringLiteral("FT1"));
    f->showList();
    // A binary file in place of the template is refused before any preview, and the notice names
    // the file.
    f->main().folders()->writeHomeFile(QStringLiteral("report/cces.rmf"),
                                       QByteArray("RMF\x01\x02 binary"));
    f->onPreview();
    f->press(Command::PrintCcesWaybill);
    QCOMPARE(f->previewsShown, 0);
    QCOMPARE(f->main().prompter()->shown.size(), 1);
    QVERIFY(f->main().prompter()->shown.first().text.contains(QStringLiteral("cces.rmf")));
    QVERIFY(m_handedOver.isEmpty());

    // A template that names a column the staging table lacks: told, nothing written.
    QFile sf(WaybillFixture::templateFile(QStringLiteral("sf.rmf")));
    QVERIFY(sf.open(QIODevice::ReadOnly));
    QByteArray json = sf.readAll();
    // The template is renamed to a column the staging table lacks, and the failure notice is
    // expected to name that column.
    json.replace("\"field\": \"sfrxm\"", "\"field\": \"nosuchcolumn\"");
    f->main().folders()->writeHomeFile(QStringLiteral("report/sf.rmf"), json);
    f->main().prompter()->forget();
    f->press(Command::PrintShunfengWaybill);
    QCOMPARE(f->previewsShown, 0);
    QCOMPARE(f->main().prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY(f->main().prompter()->shown.first().text.contains(QStringLiteral("nosuchcolumn")));
    QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), QString());
    QVERIFY(m_handedOver.isEmpty());
}

void TestWaybillPrint::failingContentUpdateRollsBack()
{
    const qint64 a = f->addOrder(31, QStringLiteral("FU1"));
    f->tick(a);
    f->showList();
    OrderRows::exec(f->db(), QStringLiteral("create trigger fail_update before update on tb_fhzb "
                                            "begin select raise(abort, 'update refused'); end"));
    // With every update of tb_fhzb refused, each command reports one failure, stages nothing and
    // clears the job flag.
    for (const Command c : {Command::PrintShentongTaobaoWaybill, Command::PrintShunfengWaybill,
                            Command::BatchPrintShunfengWaybills}) {
        f->main().prompter()->forget();
        f->onPreview();
        f->press(c);
        QCOMPARE(f->main().prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
        QVERIFY(f->stagingRows().isEmpty());
        QVERIFY(!f->printing()->printState().waybillJobRunning());
    }
    QCOMPARE(f->previewsShown, 0);
    QVERIFY(m_handedOver.isEmpty());
}

void TestWaybillPrint::busyDatabaseLeavesStagingAndOrdersWhole()
{
    const qint64 a = f->addOrder(32, QStringLiteral("BZ1"));
    f->showList();
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    // A first print leaves one staging row, which the failed print below must keep.
    QCOMPARE(f->stagingRows().size(), 1);

    // Another program holds the write lock through the whole wait.
    {
        const Connection second =
            Connection::open(f->main().folders()->homeFile(QStringLiteral("dat/kvtrd.mdb")));
        Query lock(second);
        lock.setSql(QStringLiteral("begin immediate"));
        lock.exec();
        f->main().prompter()->forget();
        f->press(Command::PrintShunfengWaybill);
        // The lock outlasts the wait, so the print fails with one notice and no new preview.
        QCOMPARE(f->main().prompter()->texts(ScriptedPrompter::Shown::Failure).size(), 1);
        QCOMPARE(f->previewsShown, 1);
        Query end(second);
        end.setSql(QStringLiteral("rollback"));
        end.exec();
    }
    QCOMPARE(f->stagingRows().size(), 1);
    QCOMPARE(f->orderValue(a, QStringLiteral("kdmc")).toString(), QString());
    QVERIFY(!f->printing()->printState().waybillJobRunning());
}

void TestWaybillPrint::batchEditItemOpensTheSameTemplate()
{
    QStringList opened;
    for (const Command c :
         {Command::EditCcesWaybill, Command::EditCcesWaybillFromBatchMenu,
          Command::EditPostalParcelWaybill, Command::EditPostalParcelWaybillFromBatchMenu}) {
        bool shown = false;
        // The timer runs inside the designer's modal loop, records the template file the report
        // loaded, then rejects the designer.
        QTimer::singleShot(0, this, [this, &opened, &shown] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *designer = qobject_cast<ReportDesigner *>(w);
                    designer && w->isVisible()) {
                    shown = true;
                    opened << QFileInfo(f->printing()->report()->fileName()).fileName();
                    designer->reject();
                }
            }
        });
        f->press(c);
        QVERIFY(shown);
    }
    // The edit item under either menu opens the same template file.
    QCOMPARE(opened, QStringList({QStringLiteral("cces.rmf"), QStringLiteral("cces.rmf"),
                                  QStringLiteral("yzbgkd.rmf"), QStringLiteral("yzbgkd.rmf")}));
}

void TestWaybillPrint::designerMoveReachesTheNextPrint()
{
    f->addOrder(33, QStringLiteral("DM1"));
    f->showList();
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    const QRectF before = f->lastPages.pages.first().item(QStringLiteral("receiverName"))->rectMm;

    // Moves receiverName by 5 × 3 mm in the designer, saves, and closes it before the next print.
    QTimer::singleShot(0, this, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *designer = qobject_cast<ReportDesigner *>(w);
            if (!designer || !w->isVisible())
                continue;
            TemplateEditor *editor = designer->editor();
            const ReportBand &band = editor->layout().bands.first();
            for (int i = 0; i < band.items.size(); ++i) {
                if (band.items.at(i).name == QLatin1String("receiverName"))
                    editor->select({0, i});
            }
            editor->moveSelection(QPointF(5, 3));
            QVERIFY(designer->save());
            designer->reject();
        }
    });
    f->press(Command::EditShunfengWaybillFromBatchMenu); // the batch menu's 顺丰 edit item
    f->onPreview();
    f->press(Command::PrintShunfengWaybill);
    const QRectF after = f->lastPages.pages.first().item(QStringLiteral("receiverName"))->rectMm;
    // The next print places the item 5 mm right and 3 mm lower than before.
    QCOMPARE(after.topLeft(), before.topLeft() + QPointF(5, 3));
}

QTEST_MAIN(TestWaybillPrint)
#include "test_waybillprint.moc"
