/*
 * Checks the byte-level GBK helpers: search, cut, trim, replace, line splitting, marker splitting
 * and scratch-file reading. Most tests encode a Qt string with Gbk::encode, run one helper on the
 * bytes and compare the bytes or their decoded text. Positions and start arguments are 1-based
 * byte offsets, and 0 means no match. Several rows put a needle whose bytes occur across the
 * boundary between two characters, so matches and cuts must fall on character starts. A randomized
 * test checks pos and copy against a reference walk from the first byte.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "capturefixtures.h"
#include "gbktext.h"
#include "pagetext.h"

class TestGbkText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markerLengths();
    void pos_data();
    void pos();
    void copy_data();
    void copy();
    void searchAndCutAgreeWithAWalkFromTheStart();
    void trimAndReplace();
    void lines_data();
    void lines();
    void splitText_data();
    void splitText();
    void scratchFileLines();
};

// Each two-byte character counts twice, so five characters give 10 bytes and the ASCII slash makes
// the second marker 11 (5 × 2 + 1).
void TestGbkText::markerLengths()
{
    // The byte lengths the cut rules count on.
    QCOMPARE(Gbk::encode(QStringLiteral("订单编号：")).size(), 10);
    QCOMPARE(Gbk::encode(QStringLiteral("身高/年龄：")).size(), 11);
    QCOMPARE(Gbk::encode(QStringLiteral("旺旺在线")).size(), 8);
}

// from is 1-based as well. In "byte positions", 'a' is byte 1 and the ten-byte marker takes bytes
// 2–11, so 'b' is found at 12. An empty needle never matches.
void TestGbkText::pos_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    QTest::newRow("ascii") << "abcabc"
                           << "c" << 1 << 3;
    QTest::newRow("from") << "abcabc"
                          << "c" << 4 << 6;
    QTest::newRow("missing") << "abc"
                             << "x" << 1 << 0;
    QTest::newRow("empty needle") << "abc"
                                  << "" << 1 << 0;
    QTest::newRow("byte positions") << "a订单编号：b"
                                    << "b" << 1 << 12;
    // 甘新 is B8 CA D0 C2: the middle bytes are 市 (CA D0) across the boundary.
    QTest::newRow("hidden city mark") << "甘新"
                                      << "市" << 1 << 0;
    // The leading blank moves the hidden pair to bytes 3–4; the only match on a character start is
    // the real mark at byte 6.
    QTest::newRow("city mark after hidden one") << " 甘新市"
                                                << "市" << 1 << 6;
    // Byte 2 is the trail byte of the first character. The search backs up to its start at byte 1
    // and then walks 3, 5, so it skips the hidden pair at bytes 2–3 and still finds the mark at 5.
    QTest::newRow("from inside a character") << "甘新市"
                                             << "市" << 2 << 5;
}

void TestGbkText::pos()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    QFETCH(int, expected);
    QCOMPARE(Gbk::pos(Gbk::encode(text), Gbk::encode(needle), from), expected);
}

// start is a 1-based byte index and count a byte length. A start below one acts as one, and a zero
// or negative count or a start past the end gives an empty result.
void TestGbkText::copy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "abcdef" << 2 << 3 << "bcd";
    QTest::newRow("count past end") << "abcdef" << 5 << 10 << "ef";
    QTest::newRow("start past end") << "abc" << 4 << 1 << "";
    QTest::newRow("zero count") << "abc" << 1 << 0 << "";
    QTest::newRow("negative count") << "abc" << 2 << -5 << "";
    QTest::newRow("start below one") << "abc" << 0 << 2 << "ab";
    // Start 3 and count 4 cover bytes 3–6, exactly the last two characters.
    QTest::newRow("chinese") << "甲乙丙" << 3 << 4 << "乙丙";
    // A cut ending inside a character leaves it out.
    QTest::newRow("end inside character") << "12345678901234甲" << 1 << 15 << "12345678901234";
    // Bytes 1–3 end on the lead byte of the second character, so only the first comes back.
    QTest::newRow("end inside second") << "甘新" << 1 << 3 << "甘";
    // A cut starting inside a character keeps it whole.
    QTest::newRow("start inside character") << "：快递" << 2 << 10 << "：快递";
    // Byte 4 is the trail byte of the character at bytes 3–4, so the cut moves back to byte 3 and
    // drops only the colon.
    QTest::newRow("start on trail byte") << "：快递" << 4 << 10 << "快递";
}

void TestGbkText::copy()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(Gbk::decode(Gbk::copy(Gbk::encode(text), start, count)), expected);
}

// Control bytes such as \x01 and \x1f go with blanks from both ends. The two-byte ideographic
// space stays; only the ASCII blank before it is removed. An all-blank input becomes empty.
void TestGbkText::trimAndReplace()
{
    QCOMPARE(Gbk::trim(QByteArray("\t\r\n \x01"
                                  "a b\x1f ")),
             QByteArray("a b"));
    QCOMPARE(Gbk::trim(Gbk::encode(QStringLiteral(" 　甲 "))), Gbk::encode(QStringLiteral("　甲")));
    QCOMPARE(Gbk::trim(QByteArray(" \t ")), QByteArray());
    // Replacing skips matches across a character boundary.
    QCOMPARE(Gbk::decode(Gbk::replaceAll(Gbk::encode(QStringLiteral("甘新市，市")),
                                         Gbk::encode(QStringLiteral("市")), {})),
             QStringLiteral("甘新，"));
    // Plain ASCII patterns are replaced at every occurrence, and an empty replacement deletes
    // them.
    QCOMPARE(Gbk::replaceAll("a&nbsp;b&nbsp;", "&nbsp;", ""), QByteArray("ab"));
}

// CR LF is one break, while a lone LF or CR is one break each. A break at the very end adds no
// trailing empty line, and empty input gives no lines at all.
void TestGbkText::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    QTest::newRow("crlf") << QByteArray("a\r\nb") << L{"a", "b"};
    QTest::newRow("lf and cr") << QByteArray("a\nb\rc") << L{"a", "b", "c"};
    QTest::newRow("break at end adds no line") << QByteArray("a\r\n") << L{"a"};
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\r\nb") << L{"a", "", "", "b"};
    QTest::newRow("lone break") << QByteArray("\r\n") << L{""};
    QTest::newRow("no text") << QByteArray() << L{};
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << L{"a", "", "b"};
}

void TestGbkText::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, expected);
    const QList<QByteArray> lines = Gbk::lines(text);
    QCOMPARE(lines, expected);
    // Index lines.size() is one past the last line. Asking for it gives an empty array instead of
    // failing.
    QCOMPARE(Gbk::line(lines, lines.size()), QByteArray());
    // Joining the lines and splitting them again must give back the same list.
    if (!expected.isEmpty())
        QCOMPARE(Gbk::lines(Gbk::joinLines(lines)), expected);
}

// drop is how many bytes are removed at each cut, counted from the start of the marker. A drop
// longer than the marker also eats bytes after it, and a shorter one leaves the marker's tail in
// the next piece. Empty pieces are kept, so a marker at the end gives a trailing empty piece.
void TestGbkText::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("drop");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("order blocks") << "a订单编号：b订单编号：c"
                                  << "订单编号：" << 10 << QStringList{"a", "b", "c"};
    QTest::newRow("no marker") << "abc"
                               << "订单编号：" << 10 << QStringList{"abc"};
    QTest::newRow("empty text") << ""
                                << "@@@" << 3 << QStringList{""};
    QTest::newRow("marker at end") << "a@@@"
                                   << "@@@" << 3 << QStringList{"a", ""};
    QTest::newRow("markers in a row") << "a@@@@@@b"
                                      << "@@@" << 3 << QStringList{"a", "", "b"};
    // At each cut, 10 bytes go. The first cut takes the 6-byte "<Deal>", CR LF and "<I", which
    // leaves "D>1</ID>". The second takes "<Deal>", CR LF and the two blanks, which leaves "y".
    QTest::newRow("deal drops four more") << "x<Deal>\r\n<ID>1</ID><Deal>\r\n  y"
                                          << "<Deal>" << 10 << QStringList{"x", "D>1</ID>", "y"};
    // The six-character marker is 12 bytes, so a drop of 13 also takes the line break.
    QTest::newRow("deal page drops one more") << "头我的拍拍收藏\n尾"
                                              << "我的拍拍收藏" << 13 << QStringList{"头", "尾"};
    // The full-width comma is 2 bytes, so a drop of 3 also removes the blank after it.
    QTest::newRow("comma drops the blank") << "甲， 乙， 丙"
                                           << "，" << 3 << QStringList{"甲", "乙", "丙"};
    // The extra byte would be half a character: the character stays whole.
    QTest::newRow("comma before a character") << "甲，乙，丙"
                                              << "，" << 3 << QStringList{"甲", "乙", "丙"};
    // The 6-byte marker loses only "<Nam", so "e>" stays at the head of the next piece.
    QTest::newRow("smaller drop leaves the tail") << "a<Name>b"
                                                  << "<Name>" << 4 << QStringList{"a", "e>b"};
    // A drop of 1 stops inside the two-byte comma, yet the whole comma is removed.
    QTest::newRow("drop inside the marker character") << "甲，乙"
                                                      << "，" << 1 << QStringList{"甲", "乙"};
    // Two blanks in a row give an empty piece between them.
    QTest::newRow("space") << "浙江省 杭州市  西湖区"
                           << " " << 1 << QStringList{"浙江省", "杭州市", "", "西湖区"};
    QTest::newRow("hidden marker is no cut") << "甘新"
                                             << "市" << 2 << QStringList{"甘新"};
}

void TestGbkText::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(int, drop);
    QFETCH(QStringList, pieces);
    QStringList got;
    for (const QByteArray &piece : SplitText(Gbk::encode(text), Gbk::encode(marker), drop))
        got << Gbk::decode(piece);
    QCOMPARE(got, pieces);
}

// ScratchFile::path builds the location under the directory named by KESTROW_PROGRAM_FILES, so the
// variable is set before path is called. Reading a file that does not exist throws
// ScratchFileError.
void TestGbkText::scratchFileLines()
{
    QTemporaryDir programFiles;
    qputenv("KESTROW_PROGRAM_FILES", programFiles.path().toLocal8Bit());
    const QString name = QString::fromLatin1(ScratchFile::DealPage);
    QCOMPARE(ScratchFile::path(name), programFiles.path() + QStringLiteral("/nvsoft/nv2.txt"));
    QVERIFY_THROWS_EXCEPTION(ScratchFileError, ScratchFile::readLines(name));

    // The nvsoft folder is made only now, so the first read above found neither folder nor file.
    QVERIFY(QDir().mkpath(programFiles.path() + QStringLiteral("/nvsoft")));
    QFile out(ScratchFile::path(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(gbkText(QStringLiteral("我的拍拍收藏\n<Deal>\n\n尾\n")));
    out.close();
    // The empty line is kept, and the final LF adds no extra line.
    QCOMPARE(ScratchFile::readLines(name),
             (QList<QByteArray>{Gbk::encode(QStringLiteral("我的拍拍收藏")), "<Deal>", "",
                                Gbk::encode(QStringLiteral("尾"))}));

    // A FIFO in its place is refused at once instead of waiting for a writer.
    QVERIFY(QFile::remove(ScratchFile::path(name)));
    // mkfifo comes from <sys/stat.h> and returns 0 once the named pipe exists at the scratch path.
    QCOMPARE(::mkfifo(QFile::encodeName(ScratchFile::path(name)).constData(), 0600), 0);
    QVERIFY_THROWS_EXCEPTION(ScratchFileError, ScratchFile::readLines(name));
}

namespace {

// The character starts of text, found the plain way: one character after another from the
// first byte, plus the end.
QList<qsizetype> boundariesOf(const QByteArray &text)
{
    QList<qsizetype> starts;
    qsizetype b = 0;
    while (b < text.size()) {
        starts << b;
        const uchar lead = uchar(text.at(b));
        // At the last byte there is no trail byte; the 0 used instead fails the trail range, so a
        // final lead byte stands alone.
        const uchar trail = b + 1 < text.size() ? uchar(text.at(b + 1)) : 0;
        // A byte in 0x81–0xFE followed by a byte in 0x40–0xFE other than 0x7F forms one two-byte
        // character. Any other byte is a character of its own.
        const bool pair =
            lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
        b += pair ? 2 : 1;
    }
    // The end offset is appended so a range ending at the last byte can round to text.size().
    starts << text.size();
    return starts;
}

// Returns the largest 0-based start not above index, or 0 if none. The list is ascending, so the
// loop stops at the first start past index. With starts {0, 2, 3, 5} and index 4 the result is 3.
qsizetype lastStartAtOrBefore(const QList<qsizetype> &starts, qsizetype index)
{
    qsizetype result = 0;
    for (const qsizetype b : starts) {
        if (b > index)
            break;
        result = b;
    }
    return result;
}

} // namespace

// The searches jump to candidates and find character starts near them; on texts mixing
// single bytes, lead and trail bytes they must agree with a walk from the first byte.
void TestGbkText::searchAndCutAgreeWithAWalkFromTheStart()
{
    const QByteArray alphabet("a 0@\x7F\xFF\x81\xA3\xBA\xCA\xD0\xFE", 12);
    // The fixed seed makes every run draw the same 3000 cases, so a failure repeats.
    QRandomGenerator random(936);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int length = random.bounded(24);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        QByteArray needle;
        // Three times in four the needle is a 1–3 byte slice of the text, so matches are common.
        // Otherwise it is one byte drawn from the alphabet, which may not occur in the text.
        if (!text.isEmpty() && random.bounded(4) != 0) {
            const int at = random.bounded(int(text.size()));
            needle = text.mid(at, 1 + random.bounded(3));
        } else {
            needle = alphabet.mid(random.bounded(alphabet.size()), 1);
        }
        const QList<qsizetype> starts = boundariesOf(text);
        // from runs from 0 to size + 1, so starts below one and past the end are exercised.
        const int from = random.bounded(int(text.size()) + 2);

        // The reference result starts at the character holding byte from, with a from below 1
        // treated as 1. It takes the first character start whose bytes begin with the needle, and
        // the answer is that 0-based start plus 1.
        int expected = 0;
        const qsizetype first = lastStartAtOrBefore(starts, qMax(from, 1) - 1);
        // first equals text.size() when from lies past the last byte, and then nothing can match.
        if (first < text.size()) {
            for (const qsizetype b : starts) {
                if (b >= first && b < text.size() && text.mid(b, needle.size()) == needle) {
                    expected = int(b + 1);
                    break;
                }
            }
        }
        // The text and needle are printed as hex when a check fails.
        const QByteArray shown = text.toHex(' ') + " / " + needle.toHex(' ');
        QVERIFY2(Gbk::pos(text, needle, from) == expected, shown.constData());

        // count runs from -1 to 6, so zero and negative counts are covered; both give an empty
        // cut.
        const int count = random.bounded(8) - 1;
        QByteArray cut;
        const qsizetype cutFirst = qMax(from, 1) - 1;
        if (count > 0 && cutFirst < text.size()) {
            // Both ends round down to a character start, so a character split by the end of the
            // range is left out. With starts {0, 2, 4}, cutFirst 1 and count 2, begin is 0 and end
            // is 2, so the cut is bytes 0–1.
            const qsizetype begin = lastStartAtOrBefore(starts, cutFirst);
            const qsizetype end =
                lastStartAtOrBefore(starts, qMin<qsizetype>(text.size(), cutFirst + count));
            cut = text.mid(begin, end - begin);
        }
        QVERIFY2(Gbk::copy(text, from, count) == cut, shown.constData());
    }
}

QTEST_GUILESS_MAIN(TestGbkText)
#include "test_gbktext.moc"
