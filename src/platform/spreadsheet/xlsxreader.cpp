/*
 * Reads the first worksheet of a zip-packed Open XML workbook, unpacking parts as they are parsed;
 * only small parts are unpacked whole. ZipArchive reads the central directory at the end of the
 * file into a table by name. Its Stream inflates one entry a piece at a time and refuses any entry
 * that declares or produces more than partBytes. StreamedXml feeds those pieces to a
 * QXmlStreamReader when it runs out of data. XlsxReader loads the shared strings and date styles
 * first, then opens the sheet that the workbook's first sheet element points to; between calls to
 * next(), members keep the state of the current row and cell.
 */
#include <memory>

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <zlib.h>

#include "boundedfile.h"
#include "spreadsheet.h"

namespace {

// Size of each compressed read and of each unpacked piece, which bounds the memory one read takes.
constexpr qint64 outChunkBytes = 256 * 1024;

// Entries of a zip archive by name: what a workbook of the Open XML format is packed in. The
// archive is read from the file as its entries are unpacked, a piece at a time.
class ZipArchive {
public:
    // Values come from a central directory record; sizes and the offset are 32-bit there and are
    // widened for arithmetic.
    struct Entry {
        QString name;
        quint16 method = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localOffset = 0;
    };

    // One entry unpacked a piece at a time; no more than the limit is ever unpacked.
    class Stream {
    public:
        Stream(const ZipArchive &zip, const Entry &entry) : m_zip(zip), m_entry(entry)
        {
            // The declared size is checked first, and produced() checks the real output as well.
            if (qint64(entry.size) > zip.m_limits.partBytes)
                zip.partTooLarge(entry.name);
            char local[30];
            // The local header has a 30-byte fixed part; its name and extra lengths (at 26 and 28)
            // may differ from the central directory's, so the data offset is taken from the local
            // header.
            if (zip.readAt(entry.localOffset, local, sizeof local) != qint64(sizeof local) ||
                le32(local) != 0x04034b50)
                zip.damaged();
            m_next = entry.localOffset + 30 + le16(local + 26) + le16(local + 28);
            m_remaining = entry.compressedSize;
            // Method 8 is deflate, read raw (negative window bits: no zlib header); method 0 is
            // stored and copied as is.
            if (entry.method == 8) {
                if (inflateInit2(&m_inflate, -MAX_WBITS) != Z_OK)
                    zip.damaged();
                m_inflating = true;
            } else if (entry.method != 0) {
                throw SpreadsheetError(zip.m_path, QStringLiteral("工作簿的压缩方式不认识"));
            }
        }

        ~Stream()
        {
            if (m_inflating)
                inflateEnd(&m_inflate);
        }

        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;

        // The next unpacked piece; empty at the end of the entry.
        QByteArray read()
        {
            if (m_done)
                return {};
            QByteArray out;
            // Stored data is copied in pieces; the empty piece after the last one ends the entry
            // and checks its length.
            if (!m_inflating) {
                out = takeInput(outChunkBytes);
                if (out.isEmpty())
                    finish();
            } else {
                out.resize(outChunkBytes);
                m_inflate.next_out = reinterpret_cast<Bytef *>(out.data());
                m_inflate.avail_out = uInt(out.size());
                // The loop runs until some output is produced, so read() returns empty only at the
                // end of the entry.
                while (m_inflate.avail_out == uInt(out.size())) {
                    // m_input keeps the compressed piece alive while zlib points into it.
                    if (m_inflate.avail_in == 0) {
                        m_input = takeInput(outChunkBytes);
                        m_inflate.next_in = reinterpret_cast<Bytef *>(m_input.data());
                        m_inflate.avail_in = uInt(m_input.size());
                    }
                    const uInt before = m_inflate.avail_in;
                    const int result = inflate(&m_inflate, Z_NO_FLUSH);
                    if (result == Z_STREAM_END) {
                        out.resize(out.size() - qsizetype(m_inflate.avail_out));
                        produced(out.size());
                        finish();
                        return out;
                    }
                    // Z_BUF_ERROR only means no progress was possible in this call, a case the
                    // check below handles.
                    if (result != Z_OK && result != Z_BUF_ERROR)
                        m_zip.damaged();
                    // Input used up without the end of the stream: the entry is cut short.
                    if (before == 0 && m_inflate.avail_in == 0 &&
                        m_inflate.avail_out == uInt(out.size()))
                        m_zip.damaged();
                }
                out.resize(out.size() - qsizetype(m_inflate.avail_out));
            }
            produced(out.size());
            return out;
        }

    private:
        // Never reads past the entry's compressed size; once that is consumed, the result is
        // empty.
        QByteArray takeInput(qint64 most)
        {
            const qint64 count = qMin<qint64>(most, qint64(m_remaining));
            QByteArray bytes(qsizetype(count), Qt::Uninitialized);
            if (count > 0 && m_zip.readAt(m_next, bytes.data(), count) != count)
                m_zip.damaged();
            m_next += quint64(count);
            m_remaining -= quint64(count);
            return bytes;
        }

        void produced(qint64 count)
        {
            m_total += count;
            if (m_total > m_zip.m_limits.partBytes)
                m_zip.partTooLarge(m_entry.name);
        }

        void finish()
        {
            m_done = true;
            // The unpacked length must equal the directory's size field, so an entry of any other
            // length is refused as damaged.
            if (quint64(m_total) != m_entry.size)
                m_zip.damaged();
        }

        const ZipArchive &m_zip;
        Entry m_entry;
        quint64 m_next = 0;
        quint64 m_remaining = 0;
        z_stream m_inflate{};
        bool m_inflating = false;
        QByteArray m_input;
        qint64 m_total = 0;
        bool m_done = false;
    };

    ZipArchive(const QString &path, const SpreadsheetLimits &limits)
        : m_path(path), m_limits(limits), m_file(openFile(path, limits))
    {
        readDirectory();
    }

    bool contains(const QString &name) const { return m_entries.contains(name); }

    // The Stream holds a reference to this archive, so the archive must outlive it.
    std::unique_ptr<Stream> open(const QString &name) const
    {
        const auto found = m_entries.constFind(name);
        if (found == m_entries.constEnd())
            throw SpreadsheetError(m_path, QStringLiteral("工作簿缺少%1").arg(name));
        return std::make_unique<Stream>(*this, *found);
    }

    // A whole entry, for the small parts of a workbook.
    QByteArray entry(const QString &name) const
    {
        const std::unique_ptr<Stream> stream = open(name);
        QByteArray bytes;
        for (QByteArray piece = stream->read(); !piece.isEmpty(); piece = stream->read())
            bytes += piece;
        return bytes;
    }

    QString path() const { return m_path; }
    const SpreadsheetLimits &limits() const { return m_limits; }

private:
    static std::unique_ptr<BoundedFile::Reader> openFile(const QString &path,
                                                         const SpreadsheetLimits &limits)
    {
        try {
            return std::make_unique<BoundedFile::Reader>(path, limits.fileBytes);
        } catch (const BoundedFile::ReadError &error) {
            throw SpreadsheetError(path, QStringLiteral("文件打不开（%1）").arg(error.message()));
        }
    }

    static quint32 le16(const char *p)
    {
        const auto *u = reinterpret_cast<const uchar *>(p);
        // Little-endian, like every zip header field.
        return quint32(u[0]) | quint32(u[1]) << 8;
    }

    static quint32 le32(const char *p) { return le16(p) | le16(p + 2) << 16; }

    qint64 readAt(quint64 offset, char *data, qint64 count) const
    {
        // An offset past the end counts as damage; a short count is returned at end of file, and
        // callers compare it with what they asked for.
        if (offset > quint64(m_file->size()))
            damaged();
        try {
            qint64 done = 0;
            // Reads repeat until the count is met or a read returns nothing, in case one read
            // gives fewer bytes than asked.
            while (done < count) {
                const qint64 got = m_file->readAt(qint64(offset) + done, data + done, count - done);
                if (got == 0)
                    break;
                done += got;
            }
            return done;
        } catch (const BoundedFile::ReadError &error) {
            throw SpreadsheetError(m_path,
                                   QStringLiteral("文件无法读取（%1）").arg(error.message()));
        }
    }

    [[noreturn]] void damaged() const
    {
        throw SpreadsheetError(m_path, QStringLiteral("工作簿已损坏"));
    }

    [[noreturn]] void partTooLarge(const QString &name) const
    {
        throw SpreadsheetLimitError(
            m_path, QStringLiteral("工作簿的“%1”解压后大于%2")
                        .arg(name, SpreadsheetReaders::byteSizeText(m_limits.partBytes)));
    }

    void readDirectory()
    {
        const qint64 size = m_file->size();
        // The end record is 22 bytes plus a comment of up to 65535 bytes, so it lies within this
        // tail.
        const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
        QByteArray tail(qsizetype(tailSize), Qt::Uninitialized);
        if (readAt(quint64(size - tailSize), tail.data(), tailSize) != tailSize)
            damaged();
        qsizetype end = -1;
        // The search starts at the last position a 22-byte record fits and goes backwards.
        for (qsizetype at = tail.size() - 22; at >= 0; --at) {
            if (le32(tail.constData() + at) == 0x06054b50) {
                end = at;
                break;
            }
        }
        if (end < 0)
            throw SpreadsheetError(m_path, QStringLiteral("不是Excel工作簿（压缩包已损坏）"));
        // Offsets 10, 12 and 16 of the end record hold the total entry count, the directory size
        // and the directory offset.
        const quint32 count = le16(tail.constData() + end + 10);
        const quint64 directorySize = le32(tail.constData() + end + 12);
        const quint64 directoryOffset = le32(tail.constData() + end + 16);
        // Checked before allocating, so the directory buffer is never larger than the file.
        if (directoryOffset + directorySize > quint64(size))
            damaged();
        QByteArray directory(qsizetype(directorySize), Qt::Uninitialized);
        if (readAt(directoryOffset, directory.data(), qint64(directorySize)) !=
            qint64(directorySize))
            damaged();
        const char *d = directory.constData();
        quint64 at = 0;
        for (quint32 i = 0; i < count; ++i) {
            // Each record has a 46-byte fixed part followed by the name, the extra field and the
            // comment; the fixed part and the name must lie inside the directory.
            if (at + 46 > directorySize || le32(d + at) != 0x02014b50)
                damaged();
            Entry e;
            e.method = quint16(le16(d + at + 10));
            e.compressedSize = le32(d + at + 20);
            e.size = le32(d + at + 24);
            const quint32 nameLength = le16(d + at + 28);
            const quint32 extraLength = le16(d + at + 30);
            const quint32 commentLength = le16(d + at + 32);
            e.localOffset = le32(d + at + 42);
            if (at + 46 + nameLength > directorySize)
                damaged();
            e.name = QString::fromUtf8(d + at + 46, qsizetype(nameLength));
            // QHash::insert replaces an entry of the same name seen earlier.
            m_entries.insert(e.name, e);
            at += 46 + nameLength + extraLength + commentLength;
        }
    }

    QString m_path;
    SpreadsheetLimits m_limits;
    std::unique_ptr<BoundedFile::Reader> m_file;
    QHash<QString, Entry> m_entries;
};

// An XML reader fed from an entry as it is unpacked.
class StreamedXml {
public:
    explicit StreamedXml(std::unique_ptr<ZipArchive::Stream> stream) : m_stream(std::move(stream))
    {
    }

    // QXmlStreamReader reports a premature end when it has used all data added so far, so the next
    // unpacked piece is added and parsing resumes. Once the entry is exhausted, that error stands
    // and Invalid is returned.
    QXmlStreamReader::TokenType readNext()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid &&
                xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const QByteArray more = m_stream->read();
                if (!more.isEmpty()) {
                    xml.addData(more);
                    continue;
                }
            }
            return token;
        }
    }

    bool atEnd() const { return xml.atEnd(); }

    QXmlStreamReader xml;

private:
    std::unique_ptr<ZipArchive::Stream> m_stream;
};

// Built-in number formats that show a date or time.
bool builtInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A custom format shows a date when it has date or time letters outside quotes and brackets.
bool customDateFormat(const QString &code)
{
    // "yyyy-mm-dd" shows a date; "0.00", "[Red]0" (letters in brackets skipped) and "0\d" (escaped
    // d) do not.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            const QChar lower = c.toLower();
            if (lower == u'y' || lower == u'd' || lower == u'm' || lower == u'h' || lower == u's')
                return true;
        }
    }
    return false;
}

// Column number (1-based) of a cell reference such as "AB12"; 0 when it has none.
int columnOfReference(QStringView reference)
{
    // Leading capitals are read as base 26 with A=1: "AB12" gives 1*26+2 = 28, and a reference
    // starting with a digit gives 0.
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Stopping at 16385 keeps a long run of letters from overflowing int.
        if (column > 16384)
            return 16385; // past the last column; the caller refuses it
    }
    return column;
}

void checkXml(const QXmlStreamReader &xml, const QString &path, const QString &part)
{
    if (xml.hasError())
        throw SpreadsheetError(path, QStringLiteral("%1已损坏（%2）").arg(part, xml.errorString()));
}

// Text of a shared string item: its <t> runs, phonetic runs left out.
QString readStringItem(StreamedXml &stream, const ZipArchive &zip)
{
    QXmlStreamReader &xml = stream.xml;
    QString text;
    // A phonetic run has its own <t> inside the item, so text is taken only while no rPh is open.
    int phonetic = 0;
    bool inText = false;
    while (!stream.atEnd()) {
        const QXmlStreamReader::TokenType token = stream.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t"))
                inText = true;
        } else if (token == QXmlStreamReader::Characters) {
            if (inText && phonetic == 0) {
                text += xml.text();
                // Row 0: shared strings belong to no sheet row.
                if (text.size() > zip.limits().lineCharacters)
                    throw SpreadsheetReaders::lineTooLong(zip.path(), 0, zip.limits());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The end of <si> closes the item, and the caller's loop looks for the next one.
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == QLatin1String("t"))
                inText = false;
            else if (xml.name() == QLatin1String("si"))
                break;
        } else if (token == QXmlStreamReader::Invalid) {
            // Invalid ends the item early, and the caller's checkXml reports the error.
            break;
        }
    }
    return text;
}

QString firstSheetPart(const ZipArchive &zip, const QString &path)
{
    // The relationship id of the first sheet element (its attribute with local name id) leads to
    // the part through the workbook relationships.
    QString relationId;
    {
        QXmlStreamReader xml(zip.entry(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd() && relationId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relationId = a.value().toString();
            }
        }
        checkXml(xml, path, QStringLiteral("工作簿目录"));
    }
    if (!relationId.isEmpty() && zip.contains(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader xml(zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relationId) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading / is taken from the package root; any other is under
                // xl/, so worksheets/sheet1.xml gives xl/worksheets/sheet1.xml.
                if (target.startsWith(QLatin1Char('/')))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
        checkXml(xml, path, QStringLiteral("工作簿关系"));
    }
    // If no relationship was found, the usual first-sheet part is tried, and open() throws if it
    // is missing.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// The first worksheet of an .xlsx workbook, unpacked and parsed as its rows are asked for.
class XlsxReader : public SheetReader {
public:
    XlsxReader(const QString &path, const SpreadsheetLimits &limits)
        : m_path(path), m_limits(limits), m_zip(path, limits)
    {
        if (!m_zip.contains(QStringLiteral("xl/workbook.xml")))
            throw SpreadsheetError(path, QStringLiteral("压缩包里没有Excel工作簿"));
        // Both tables are read whole before the sheet, because cells refer to them by index.
        readSharedStrings();
        readDateStyles();
        m_sheet = std::make_unique<StreamedXml>(m_zip.open(firstSheetPart(m_zip, path)));
    }

    bool next(SheetRow &out) override
    {
        QXmlStreamReader &xml = m_sheet->xml;
        // next() returns as soon as a row closes, leaving the XML reader inside the sheet for the
        // following call.
        while (!m_sheet->atEnd()) {
            const QXmlStreamReader::TokenType token = m_sheet->readNext();
            if (token == QXmlStreamReader::StartElement) {
                startElement(xml);
            } else if (token == QXmlStreamReader::Characters) {
                if (m_inValue)
                    m_value += xml.text();
                else if (m_inText && m_phonetic == 0)
                    m_inlineText += xml.text();
                // The cap applies to the current cell's text and is checked as each piece arrives.
                if (m_value.size() > m_limits.lineCharacters ||
                    m_inlineText.size() > m_limits.lineCharacters)
                    throw SpreadsheetReaders::lineTooLong(m_path, m_row, m_limits);
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name == QLatin1String("v")) {
                    m_inValue = false;
                } else if (name == QLatin1String("t")) {
                    m_inText = false;
                } else if (name == QLatin1String("rPh")) {
                    --m_phonetic;
                } else if (name == QLatin1String("c")) {
                    endCell();
                } else if (name == QLatin1String("row")) {
                    // Cells are kept by column, so a row whose only cell is C1 gives two empty
                    // cells before it.
                    out.number = m_row;
                    out.cells = m_cells;
                    m_cells.clear();
                    return true;
                }
            }
        }
        // Reaching the end with a parse error, a sheet cut short included, throws; a clean end
        // returns false.
        checkXml(xml, m_path, QStringLiteral("工作表"));
        return false;
    }

private:
    void readSharedStrings()
    {
        if (!m_zip.contains(QStringLiteral("xl/sharedStrings.xml")))
            return;
        StreamedXml stream(m_zip.open(QStringLiteral("xl/sharedStrings.xml")));
        while (!stream.atEnd()) {
            if (stream.readNext() == QXmlStreamReader::StartElement &&
                stream.xml.name() == QLatin1String("si"))
                m_shared << readStringItem(stream, m_zip);
        }
        checkXml(stream.xml, m_path, QStringLiteral("共享文字表"));
    }

    // Which cell styles show dates.
    void readDateStyles()
    {
        if (!m_zip.contains(QStringLiteral("xl/styles.xml")))
            return;
        QXmlStreamReader xml(m_zip.entry(QStringLiteral("xl/styles.xml")));
        QSet<int> customDates;
        bool inCellFormats = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("numFmt")) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    if (customDateFormat(
                            xml.attributes().value(QLatin1String("formatCode")).toString()))
                        customDates.insert(id);
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellFormats = true;
                } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    // m_dateStyles is indexed by position in cellXfs, which a cell's s attribute
                    // refers to. customDates only holds formats read so far, so numFmt elements
                    // must come before cellXfs.
                    m_dateStyles << (builtInDateFormat(id) || customDates.contains(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellFormats = false;
            }
        }
        checkXml(xml, m_path, QStringLiteral("样式表"));
    }

    void startElement(const QXmlStreamReader &xml)
    {
        const QStringView name = xml.name();
        if (name == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // A missing or invalid r continues from the previous row's number.
            m_row = r > 0 ? r : m_row + 1;
            if (m_row > 1048576)
                throw SpreadsheetError(m_path, QStringLiteral("单元格位置不对"), m_row);
            m_cells.clear();
        } else if (name == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            m_type = attributes.value(QLatin1String("t")).toString();
            m_style = attributes.value(QLatin1String("s")).toInt();
            m_column = columnOfReference(attributes.value(QLatin1String("r")));
            // A cell without a usable reference goes after the cells collected so far.
            if (m_column <= 0)
                m_column = int(m_cells.size()) + 1;
            if (m_column > 16384)
                throw SpreadsheetError(m_path, QStringLiteral("单元格位置不对"), m_row);
            m_value.clear();
            m_inlineText.clear();
            m_phonetic = 0;
        } else if (name == QLatin1String("v")) {
            m_inValue = true;
        } else if (name == QLatin1String("t")) {
            m_inText = true;
        } else if (name == QLatin1String("rPh")) {
            ++m_phonetic;
        }
    }

    void endCell()
    {
        QString text;
        if (m_type == QLatin1String("s")) {
            bool ok = false;
            const int index = m_value.toInt(&ok);
            // An s cell's value is an index into the shared table; an index out of range is an
            // error, not empty text.
            if (!ok || index < 0 || index >= m_shared.size())
                throw SpreadsheetError(m_path, QStringLiteral("文字表引用不对"), m_row);
            text = m_shared.at(index);
        } else if (m_type == QLatin1String("inlineStr")) {
            text = m_inlineText;
        } else if (m_type == QLatin1String("str") || m_type == QLatin1String("e")) {
            text = m_value;
        } else if (m_type == QLatin1String("b")) {
            text = m_value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (!m_value.isEmpty()) {
            // Other cells with a value are read as numbers. A style whose format shows dates gives
            // a date text, so 1.5 gives the day after the base with 12:00:00.
            bool ok = false;
            const double number = m_value.toDouble(&ok);
            if (!ok)
                text = m_value;
            else if (m_style >= 0 && m_style < m_dateStyles.size() && m_dateStyles.at(m_style))
                text = SpreadsheetReaders::serialDateText(number);
            else
                text = SpreadsheetReaders::plainNumber(number);
        }
        // Pads with empty cells up to the column; a later cell with a smaller column overwrites in
        // place.
        while (m_cells.size() < m_column)
            m_cells << QString();
        m_cells[m_column - 1] = text;
    }

    QString m_path;
    SpreadsheetLimits m_limits;
    ZipArchive m_zip;
    QStringList m_shared;
    QList<bool> m_dateStyles;
    std::unique_ptr<StreamedXml> m_sheet;

    // Where the parse of the sheet stands.
    int m_row = 0;
    QStringList m_cells;
    QString m_type;
    // A missing s attribute reads as 0, the first cellXfs entry.
    int m_style = 0;
    int m_column = 0;
    QString m_value;
    QString m_inlineText;
    bool m_inValue = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

} // namespace

namespace SpreadsheetReaders {

std::unique_ptr<SheetReader> openXlsx(const QString &path, const SpreadsheetLimits &limits)
{
    return std::make_unique<XlsxReader>(path, limits);
}

} // namespace SpreadsheetReaders
