/*
 * Tests Spreadsheet::read, which loads a CSV or .xlsx file into rows of cell text read through the
 * 1-based cell(row, column), and SheetReader, which yields rows one at a time. CSV input is
 * written as GBK or UTF-8 bytes into a temporary folder. .xlsx input is built with libxlsxwriter.
 * Each test reads the file back and compares texts. Failures arrive as SpreadsheetError, and
 * breaches of the optional bounds as SpreadsheetLimitError. Both carry a row number and a user
 * message that names the file. The bounds are file bytes, line characters and unpacked part bytes,
 * in that order.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include "gbkbytes.h"
#include "spreadsheet.h"

// Reading spreadsheet files as a spreadsheet program shows them: CSV traits and encodings,
// typed .xlsx cells, and files that are no spreadsheet.
class TestSpreadsheet : public QObject {
    Q_OBJECT

private:
    // One folder serves every test, so a file written under the same name by a later data row
    // replaces the earlier one.
    QTemporaryDir m_dir;

    // Aborts the whole run if the bytes can't be written in full, since reading a short file would
    // test nothing.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The error a file gives; fails the test when it reads.
    static SpreadsheetError readError(const QString &path)
    {
        // Returns the error thrown by read. If read succeeds instead, qFatal ends the process, so
        // nothing is returned on that path.
        try {
            Spreadsheet::read(path);
        } catch (const SpreadsheetError &error) {
            return error;
        }
        qFatal("%s was read", qPrintable(path));
    }

private Q_SLOTS:
    void csvTraits()
    {
        // Rows: the header; a ="…" long number, a quoted comma and doubled quotes; an apostrophe
        // number, a quoted line break and a trailing empty cell; a blank line; a ="…" leading-zero
        // number and a cell with spaces; and a row of empty cells only.
        const QString text =
            QStringLiteral("号码,名称,备注\r\n"
                           "=\"123456789012345678\",\"甲,乙\",\"说\"\"好\"\"的\"\r\n"
                           "'13800138000,\"两\n行\",\r\n"
                           "\r\n"
                           "=\"0012\",丙, 留空格 \r\n"
                           ",,\r\n");
        const Spreadsheet sheet = Spreadsheet::read(write(QStringLiteral("a.csv"), gbkBytes(text)));
        // The text holds six records, the second spanning two lines. The final ",," record has
        // only empty cells and is dropped, leaving 5.
        QCOMPARE(sheet.rowCount(), 5); // the empty rows at the end are dropped
        // The ="…" wrapper gives back only its inner text, so all 18 digits stay as written.
        QCOMPARE(sheet.cell(2, 1), QStringLiteral("123456789012345678"));
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("甲,乙"));
        QCOMPARE(sheet.cell(2, 3), QStringLiteral("说\"好\"的"));
        QCOMPARE(sheet.cell(3, 1), QStringLiteral("'13800138000")); // the apostrophe stays
        QCOMPARE(sheet.cell(3, 2), QStringLiteral("两\n行"));
        // The trailing comma makes an empty third cell.
        QCOMPARE(sheet.cell(3, 3), QString());
        // rows is 0-based while cell is 1-based, so rows.at(3) is row 4, the blank line.
        QVERIFY(sheet.rows.at(3).isEmpty()); // a blank line is an empty row
        QCOMPARE(sheet.cell(5, 1), QStringLiteral("0012"));
        QCOMPARE(sheet.cell(5, 3), QStringLiteral(" 留空格 "));
        // A cell outside the sheet reads as an empty string instead of throwing.
        QCOMPARE(sheet.cell(9, 9), QString());
    }

    void csvEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("名称,数量\n连衣裙€,2\n");
        // The same UTF-8 text with a byte-order mark in front.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
        QTest::newRow("UTF-8") << text.toUtf8();
        // GB18030 holds the euro sign too; GBK bytes alone are read the same way.
        QTest::newRow("GBK") << gbkBytes(text);
    }

    void csvEncodings()
    {
        QFETCH(QByteArray, bytes);
        const Spreadsheet sheet = Spreadsheet::read(write(QStringLiteral("e.csv"), bytes));
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("名称"));
        QCOMPARE(sheet.cell(2, 1), QStringLiteral("连衣裙€"));
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("2"));
    }

    void unterminatedQuoteNamesItsRow()
    {
        QByteArray bytes = "a,b\n";
        // Rows 2 to 6 each hold a quoted cell across two physical lines, so physical lines run
        // ahead of row numbers.
        for (int row = 2; row <= 6; ++row)
            bytes += "x,\"y\ny\"\n"; // line breaks inside cells count no rows
        bytes += "z,\"never closed\n1,2\n";
        const QString path = write(QStringLiteral("broken.csv"), bytes);
        const SpreadsheetError error = readError(path);
        QCOMPARE(error.row(), 7);
        QVERIFY(error.userText().contains(path));
        QVERIFY(error.userText().contains(QStringLiteral("第7行")));
    }

    void numbersAndDates_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Fifteen digits come back in full, with no exponent.
        QTest::newRow("15 digits") << 123456789012345.0 << QStringLiteral("123456789012345");
        QTest::newRow("integral") << 2.0 << QStringLiteral("2");
        QTest::newRow("fraction") << 100.5 << QStringLiteral("100.5");
        QTest::newRow("negative") << -3.25 << QStringLiteral("-3.25");
    }

    void numbersAndDates()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Integral values lose the fractional part, so 2.0 gives "2".
        QCOMPARE(SpreadsheetReaders::plainNumber(value), text);
    }

    void serialDates()
    {
        // A whole serial day number gives only the date. The fraction of a day,
        // (10×3600+11×60+12)/86400 = 36672/86400, adds the time 10:11:12.
        QCOMPARE(SpreadsheetReaders::serialDateText(40683.0), QStringLiteral("2011-05-20"));
        QCOMPARE(SpreadsheetReaders::serialDateText(40683.0 + (10 * 3600 + 11 * 60 + 12) / 86400.0),
                 QStringLiteral("2011-05-20 10:11:12"));
        // The hour is not zero-padded ("9:05:00"), while minutes and seconds are.
        QCOMPARE(SpreadsheetReaders::serialDateText(40684.0 + (9 * 3600 + 5 * 60) / 86400.0),
                 QStringLiteral("2011-05-21 9:05:00"));
    }

    void xlsxTypedCells()
    {
        const QString path = m_dir.filePath(QStringLiteral("typed.xlsx"));
        // libxlsxwriter counts rows and columns from 0, so its (1, 0) is cell(2, 1).
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *timed = workbook_add_format(book);
        format_set_num_format(timed, "yyyy-mm-dd hh:mm:ss");
        lxw_format *dated = workbook_add_format(book);
        format_set_num_format(dated, "yyyy-mm-dd");
        worksheet_write_string(sheet, 0, 0, "订单编号", nullptr);
        // The 18-digit number is written as a string and must stay text.
        worksheet_write_string(sheet, 1, 0, "123456789012345678", nullptr);
        worksheet_write_number(sheet, 2, 0, 123456789012345.0, nullptr);
        worksheet_write_number(sheet, 2, 1, 12.5, nullptr);
        lxw_datetime moment = {2011, 5, 20, 10, 11, 12};
        // The date-time format makes the reader give date and time. The date-only format on the
        // next cell gives just the date.
        worksheet_write_datetime(sheet, 1, 2, &moment, timed);
        lxw_datetime day = {2011, 5, 22, 0, 0, 0};
        worksheet_write_datetime(sheet, 2, 2, &day, dated);
        // Nothing is written to 0-based row 3, so row 4 in cell terms is empty, yet rowCount still
        // reaches row 5.
        worksheet_write_string(sheet, 4, 3, "后面", nullptr); // row 4 stays empty
        // workbook_close writes the file; reading only makes sense once it reports no error.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const Spreadsheet read = Spreadsheet::read(path);
        QCOMPARE(read.rowCount(), 5);
        QCOMPARE(read.cell(1, 1), QStringLiteral("订单编号"));
        QCOMPARE(read.cell(2, 1), QStringLiteral("123456789012345678"));
        QCOMPARE(read.cell(3, 1), QStringLiteral("123456789012345"));
        QCOMPARE(read.cell(3, 2), QStringLiteral("12.5"));
        QCOMPARE(read.cell(2, 3), QStringLiteral("2011-05-20 10:11:12"));
        QCOMPARE(read.cell(3, 3), QStringLiteral("2011-05-22"));
        QVERIFY(read.rows.at(3).isEmpty());
        QCOMPARE(read.cell(5, 4), QStringLiteral("后面"));
    }

    // Bounds: a file, a line or cell, or an unpacked workbook part past its bound is refused
    // naming the file and the bound; one at the bound is read.
    void limits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<qint64>("lineCharacters");
        QTest::addColumn<qint64>("partBytes");
        QTest::addColumn<QString>("refusal"); // empty: read

        const QByteArray line = "a," + QByteArray(97, 'x') + "\n"; // 100 bytes, 99 characters
        // The file is exactly 100 bytes against a bound of 100, so it is read. Against 99 it is
        // refused.
        QTest::newRow("file at its bound")
            << "at.csv" << line << qint64(100) << qint64(100) << qint64(1 << 20) << QString();
        QTest::newRow("file past its bound") << "past.csv" << line << qint64(99) << qint64(100)
                                             << qint64(1 << 20) << QStringLiteral("文件大于99字节");
        // The second line is "b," plus 98 y, which is 100 characters and exactly at the bound.
        // With 99 y it reaches 101 and is refused as row 2.
        QTest::newRow("line at its bound")
            << "line.csv" << line + "b," + QByteArray(98, 'y') + "\n"
            << qint64(1 << 20) << qint64(100) << qint64(1 << 20) << QString();
        QTest::newRow("line past its bound")
            << "long.csv" << line + "b," + QByteArray(99, 'y') + "\n"
            << qint64(1 << 20) << qint64(100) << qint64(1 << 20)
            << QStringLiteral("第2行的文字超过100个字符");
        // A quoted cell that never closes runs into the bound, not to the end of the file.
        QTest::newRow("open quote past the line bound")
            << "quote.csv" << line + "\"" + QByteArray(5000, 'z') << qint64(1 << 20) << qint64(100)
            << qint64(1 << 20) << QStringLiteral("第2行的文字超过100个字符");
        // 5000 characters with no line break against a bound of 1000 are refused as row 1. The
        // message writes the bound with a thousands separator.
        QTest::newRow("one long line, no line break")
            << "one.csv" << QByteArray(5000, 'w') << qint64(1 << 20) << qint64(1000)
            << qint64(1 << 20) << QStringLiteral("第1行的文字超过1,000个字符");
    }

    void limits()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, fileBytes);
        QFETCH(qint64, lineCharacters);
        QFETCH(qint64, partBytes);
        QFETCH(QString, refusal);
        const QString path = write(name, bytes);
        try {
            // The bounds go in the order file bytes, line characters, unpacked part bytes.
            Spreadsheet::read(path, {fileBytes, lineCharacters, partBytes});
            // Reaching this line with a non-empty refusal means a file past its bound was read.
            QVERIFY2(refusal.isEmpty(), "read past a bound");
        } catch (const SpreadsheetLimitError &error) {
            // The whole message is checked: the file path in quotes followed by the refusal text.
            QCOMPARE(error.userText(), QStringLiteral("文件“%1”没有导入：%2。").arg(path, refusal));
        }
    }

    // An .xlsx part that unpacks past its bound is refused before it is unpacked whole, and so
    // is a cell past the line bound.
    void xlsxLimits()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.xlsx"));
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        // 2000 number rows plus one 3000-character string make the sheet part unpack to more than
        // 16 KB.
        for (int r = 0; r < 2000; ++r)
            worksheet_write_number(sheet, lxw_row_t(r), 0, r, nullptr);
        worksheet_write_string(sheet, 2000, 1, QByteArray(3000, 'q').constData(), nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        // Under the default bounds all 2001 rows are read.
        QCOMPARE(Spreadsheet::read(path).rowCount(), 2001);
        try {
            // With the part bound at 16 KB, the message names the part's path inside the workbook.
            Spreadsheet::read(path, {1 << 20, 1 << 20, 16 * 1024});
            QFAIL("read past the part bound");
        } catch (const SpreadsheetLimitError &error) {
            QCOMPARE(error.userText(),
                     QStringLiteral(
                         "文件“%1”没有导入：工作簿的“xl/worksheets/sheet1.xml”解压后大于16 KB。")
                         .arg(path));
        }
        try {
            // A line bound of 2000 characters is below the 3000-character string.
            Spreadsheet::read(path, {1 << 20, 2000, 1 << 20});
            QFAIL("read past the cell bound");
        } catch (const SpreadsheetLimitError &error) {
            QCOMPARE(error.row(), 0); // shared texts are read before the rows
            QVERIFY2(error.userText().contains(QStringLiteral("超过2,000个字符")),
                     qPrintable(error.userText()));
        }
    }

    // Rows come one at a time; text is decoded in pieces, so characters and quoted cells cut
    // by a piece's end must come out whole.
    void streamsLargeFiles_data()
    {
        QTest::addColumn<bool>("gbk");
        QTest::newRow("GBK") << true;
        QTest::newRow("UTF-8") << false;
    }

    void streamsLargeFiles()
    {
        QFETCH(bool, gbk);
        QString text = QStringLiteral("号码,名称\n");
        const int rows = 30000; // several pieces of the reader
        for (int r = 1; r <= rows; ++r)
            text += QStringLiteral("%1,\"连衣裙%1, 特价\n第%1行\"\n").arg(r);
        const QByteArray bytes = gbk ? gbkBytes(text) : text.toUtf8();
        // Makes sure the text really passes 512 KiB.
        QVERIFY(bytes.size() > 2 * 256 * 1024);
        const std::unique_ptr<SheetReader> reader =
            SheetReader::open(write(QStringLiteral("big.csv"), bytes));
        SheetRow row;
        // next fills row and returns true while records remain, and false once they run out.
        QVERIFY(reader->next(row));
        QCOMPARE(row.cells, (QStringList{"号码", "名称"}));
        for (int r = 1; r <= rows; ++r) {
            QVERIFY(reader->next(row));
            // row.number counts records, not lines. Record r follows the header, so its number is
            // r + 1 even though every record spans two lines.
            QCOMPARE(row.number, r + 1);
            QCOMPARE(row.cells, (QStringList{QString::number(r),
                                             QStringLiteral("连衣裙%1, 特价\n第%1行").arg(r)}));
        }
        QVERIFY(!reader->next(row));
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Each row's bytes either don't match what the file name promises or stop short. Every one
        // must fail with an error that names the path.
        QTest::newRow("web page named .xls")
            << QStringLiteral("page.xls")
            << QByteArray("<html><body><table><tr><td>1</td></tr></table></body></html>");
        QTest::newRow("XML named .xls")
            << QStringLiteral("sheet.xls") << QByteArray("<?xml version=\"1.0\"?><Workbook/>");
        // An empty zip: end of central directory only.
        QTest::newRow("zip without a workbook")
            << QStringLiteral("empty.xlsx")
            << QByteArray("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
        QTest::newRow("zip cut short")
            << QStringLiteral("cut.xlsx") << QByteArray("PK\x03\x04garbage");
        // Eight header bytes followed by 600 filler bytes.
        QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        ole += QByteArray(600, '\x07');
        QTest::newRow("damaged .xls") << QStringLiteral("damaged.xls") << ole;
    }

    void badInput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = write(name, bytes);
        const SpreadsheetError error = readError(path);
        // On failure, QVERIFY2 shows the actual message.
        QVERIFY2(error.userText().contains(path), qPrintable(error.userText()));
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
