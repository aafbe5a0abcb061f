/*
 * Checks the template file format through Report and TemplateFile: fixtures saved and read back
 * unchanged, a template with every setting filled in surviving JSON, and load and save failures
 * reported with a code and with the path in the message. All test functions share one temporary
 * folder, so each names its own files, by data tag or by a name used nowhere else. Failures are
 * read from Report::lastError after load or saveAs returns false.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "report.h"
#include "reportdata.h"
#include "templatefile.h"

// The template file format: round trips, and files that are missing or not ours.
class TestReportFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesRoundTripUnchanged_data();
    void fixturesRoundTripUnchanged();
    void everySettingSurvivesSaveAndLoad();
    void badFilesAreReported_data();
    void badFilesAreReported();
    void failedLoadDropsThePreviousTemplate();
    void nameIsFoundWithoutRegardToCase();
    void failedSaveIsReported();

private:
    QTemporaryDir m_dir;
};

void TestReportFile::fixturesRoundTripUnchanged_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("waybill") << QStringLiteral("waybill.rmf");
    QTest::newRow("notes") << QStringLiteral("notes.rmf");
}

void TestReportFile::fixturesRoundTripUnchanged()
{
    QFETCH(QString, fixture);
    Report report;
    // The error text is printed if the fixture fails to load.
    QVERIFY2(report.load(ReportData::fixture(fixture)), qPrintable(report.lastError().text()));
    const ReportTemplate loaded = report.reportTemplate();
    QVERIFY(!loaded.bands.isEmpty());

    const QString copy = m_dir.filePath(fixture);
    QVERIFY(report.saveAs(copy));
    Report again;
    QVERIFY(again.load(copy));
    QVERIFY(again.reportTemplate() == loaded);
    // A second save writes the same bytes: saving an unchanged template changes no file.
    QCOMPARE(TemplateFile::toJson(again.reportTemplate()), TemplateFile::toJson(loaded));
}

void TestReportFile::everySettingSurvivesSaveAndLoad()
{
    ReportTemplate layout;
    // The quotes in the title check that the writer escapes them in JSON.
    layout.title = QStringLiteral("圆通 \"1003\"");
    layout.page.paper = QStringLiteral("Custom");
    layout.page.widthMm = 127;
    layout.page.heightMm = 230;
    layout.page.orientation = PageSetup::Orientation::Landscape;
    // Each setting takes a value other than its default, so any one the writer or reader drops
    // shows up as a difference.
    layout.page.marginsMm = QMarginsF(1.5, 2, 3.25, 4);
    layout.page.offsetMm = QPointF(-2.5, 1.75);
    // The byte count is given because a QByteArray built from a string literal alone stops at the
    // first zero byte.
    layout.page.backgroundImage = QByteArray("\x89PNG\r\n\x1a\n fake bytes", 20);
    layout.page.backgroundOpacity = 0.3;

    ReportBand master;
    master.type = ReportBand::Type::MasterData;
    master.name = QStringLiteral("单据");
    master.heightMm = 42.5;
    master.dataSet = QStringLiteral("qkhdb_s");
    master.newPageAfter = true;
    master.keepTogether = true;
    master.stretch = true;
    ReportItem field;
    field.kind = ReportItem::Kind::Field;
    field.name = QStringLiteral("date");
    field.rectMm = QRectF(1.25, 2.5, 30, 6);
    field.dataSet = QStringLiteral("qkhdb_s");
    field.field = QStringLiteral("rq");
    field.format = QStringLiteral("yyyy-MM-dd");
    field.font = ReportFont{QStringLiteral("黑体"), 10.5, true, true, true};
    field.alignment = Qt::AlignRight | Qt::AlignBottom;
    field.wordWrap = false;
    field.clip = true;
    field.stretch = true;
    field.borders = ReportItem::LeftBorder | ReportItem::BottomBorder;
    field.lineWidthMm = 0.35;
    field.textColor = QColor(0x11, 0x22, 0x33);
    field.lineColor = QColor(0x44, 0x55, 0x66);
    field.fillColor = QColor(10, 20, 30, 40);
    ReportItem text;
    text.name = QStringLiteral("note");
    // CR LF, a lone CR and a field reference are kept in the text exactly as written.
    text.text = QStringLiteral("第一行\r\n第二行\r[qkhdb_s.tbyhm]");
    text.rectMm = QRectF(0, 10, 50, 12);
    ReportItem image;
    image.kind = ReportItem::Kind::Image;
    image.name = QStringLiteral("logo");
    image.rectMm = QRectF(60, 0, 20, 20);
    image.imageData = QByteArray("\x00\x01\x02\xff", 4);
    image.keepAspect = false;
    master.items << field << text << image;
    ReportBand detail;
    detail.type = ReportBand::Type::DetailData;
    detail.dataSet = QStringLiteral("qdddb_s");
    detail.masterFields = {QStringLiteral("tbyhm"), QStringLiteral("rq")};
    ReportBand header;
    header.type = ReportBand::Type::DetailHeader;
    header.repeatOnNewPage = true;
    layout.bands << master << header << detail;
    // The bands are sorted by type before saving; the loop below compares them index by index, so
    // the loaded bands must come back in this order.
    std::sort(layout.bands.begin(), layout.bands.end(),
              [](const ReportBand &a, const ReportBand &b) { return a.type < b.type; });

    ReportTemplate loaded;
    TemplateError error;
    QVERIFY(TemplateFile::fromJson(TemplateFile::toJson(layout), &loaded, &error));
    QCOMPARE(loaded.page, layout.page);
    QCOMPARE(loaded.bands.size(), layout.bands.size());
    // Items are compared before whole bands, so a failure names the first item that does not come
    // back equal.
    for (int b = 0; b < layout.bands.size(); ++b) {
        for (int i = 0; i < layout.bands.at(b).items.size(); ++i)
            QVERIFY2(loaded.bands.at(b).items.at(i) == layout.bands.at(b).items.at(i),
                     qPrintable(layout.bands.at(b).items.at(i).name));
        QVERIFY(loaded.bands.at(b) == layout.bands.at(b));
    }
    QVERIFY(loaded == layout);
}

void TestReportFile::badFilesAreReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("missing") << QByteArray() << int(TemplateError::Code::Missing)
                             << QStringLiteral("报表模板没有找到！");
    QTest::newRow("binary from elsewhere")
        << QByteArray("\x07\x00TRM\x01\x02\x03" "binary", 15) << int(TemplateError::Code::NotOurFormat)
        << QStringLiteral("不是本程序的报表模板");
    QTest::newRow("other json") << QByteArray(R"({"bands": []})")
                                << int(TemplateError::Code::NotOurFormat)
                                << QStringLiteral("不是本程序的报表模板");
    QTest::newRow("empty file") << QByteArray("") << int(TemplateError::Code::NotOurFormat)
                                << QStringLiteral("不是本程序的报表模板");
    // The message quotes the version found in the file.
    QTest::newRow("newer version")
        << QByteArray(R"({"format": "kestrow-report", "version": 99, "bands": []})")
        << int(TemplateError::Code::NewerVersion) << QStringLiteral("版本 99");
    QTest::newRow("unknown band")
        << QByteArray(R"({"format": "kestrow-report", "version": 1, "bands": [{"type": "x"}]})")
        << int(TemplateError::Code::Invalid) << QStringLiteral("未知的栏类型");
    QTest::newRow("two master bands")
        << QByteArray(R"({"format": "kestrow-report", "version": 1, "bands": [
             {"type": "masterData", "height": 5}, {"type": "masterData", "height": 5}]})")
        << int(TemplateError::Code::Invalid) << QStringLiteral("只能有一个");
    QTest::newRow("detail without master")
        << QByteArray(R"({"format": "kestrow-report", "version": 1, "bands": [
             {"type": "detailData", "height": 5, "dataSet": "qdddb_s"}]})")
        << int(TemplateError::Code::Invalid) << QStringLiteral("主项数据栏");
    // The message names the field that failed, width.
    QTest::newRow("negative size")
        << QByteArray(R"({"format": "kestrow-report", "version": 1, "bands": [
             {"type": "masterData", "height": 5, "items": [
               {"kind": "text", "x": 1, "y": 1, "width": -4, "height": 2}]}]})")
        << int(TemplateError::Code::Invalid) << QStringLiteral("width");
    QTest::newRow("field without column")
        << QByteArray(R"({"format": "kestrow-report", "version": 1, "bands": [
             {"type": "masterData", "height": 5, "items": [
               {"kind": "field", "name": "f", "dataSet": "qkdst_s"}]}]})")
        << int(TemplateError::Code::Invalid) << QStringLiteral("没有数据集或字段");
}

void TestReportFile::badFilesAreReported()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, inMessage);
    // Each row writes its own file, named after its data tag; the missing row writes none, so that
    // path does not exist.
    const QString path = m_dir.filePath(QStringLiteral("%1.rmf").arg(QTest::currentDataTag()));
    if (code != int(TemplateError::Code::Missing)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the brace below, so its content is on
        // disk before the load.
        file.write(content);
    }
    Report report;
    QVERIFY(!report.load(path));
    QCOMPARE(int(report.lastError().code), code);
    QVERIFY2(report.lastError().text().contains(inMessage), qPrintable(report.lastError().text()));
    // Every message names the file it concerns.
    QVERIFY(report.lastError().text().contains(path));
}

void TestReportFile::failedLoadDropsThePreviousTemplate()
{
    Report report;
    QVERIFY(report.load(ReportData::fixture(QStringLiteral("waybill.rmf"))));
    // ems.rmf is never created, so this load fails with the waybill still loaded.
    QVERIFY(!report.load(m_dir.filePath(QStringLiteral("ems.rmf"))));
    // Another courier's layout must never print under this job's name.
    QVERIFY(!report.isLoaded());
    QVERIFY(report.reportTemplate().bands.isEmpty());
    QVERIFY(report.fileName().isEmpty());
}

void TestReportFile::nameIsFoundWithoutRegardToCase()
{
    // The copy is written under an upper-case name and then opened under a lower-case one.
    QVERIFY(QFile::copy(ReportData::fixture(QStringLiteral("waybill.rmf")),
                        m_dir.filePath(QStringLiteral("ST.RMF"))));
    Report report;
    QVERIFY(report.load(m_dir.filePath(QStringLiteral("st.rmf"))));
    // The report keeps the name as it is spelled on disk, not as it was asked for.
    QCOMPARE(report.fileName(), m_dir.filePath(QStringLiteral("ST.RMF")));
}

void TestReportFile::failedSaveIsReported()
{
    Report report;
    QVERIFY(report.load(ReportData::fixture(QStringLiteral("waybill.rmf"))));
    // The folder does not exist, so writing the file fails.
    const QString path = m_dir.filePath(QStringLiteral("no such folder/sf.rmf"));
    QVERIFY(!report.saveAs(path));
    QCOMPARE(report.lastError().code, TemplateError::Code::WriteFailed);
    QVERIFY(report.lastError().text().contains(path));
    // The report still belongs to the file it came from.
    QCOMPARE(report.fileName(), ReportData::fixture(QStringLiteral("waybill.rmf")));
}

QTEST_MAIN(TestReportFile)
#include "test_reportfile.moc"
