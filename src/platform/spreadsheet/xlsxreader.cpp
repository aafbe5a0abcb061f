#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <zlib.h>

#include "spreadsheet.h"

namespace {

// Entries of a zip archive by name: what a workbook of the Open XML format is packed in.
class ZipArchive {
public:
    ZipArchive(const QString &path, const QByteArray &bytes) : m_path(path), m_bytes(bytes)
    {
        readDirectory();
    }

    bool contains(const QString &name) const { return m_entries.contains(name); }

    QByteArray entry(const QString &name) const
    {
        const auto found = m_entries.constFind(name);
        if (found == m_entries.constEnd())
            throw SpreadsheetError(m_path, QStringLiteral("工作簿缺少%1").arg(name));
        const Entry &e = *found;
        if (e.localOffset + 30 > quint64(m_bytes.size()) || u32(e.localOffset) != 0x04034b50)
            damaged();
        const quint64 data = e.localOffset + 30 + u16(e.localOffset + 26) + u16(e.localOffset + 28);
        if (data + e.compressedSize > quint64(m_bytes.size()))
            damaged();
        const QByteArray packed = m_bytes.mid(qsizetype(data), qsizetype(e.compressedSize));
        if (e.method == 0)
            return packed;
        if (e.method != 8)
            throw SpreadsheetError(m_path, QStringLiteral("工作簿的压缩方式不认识"));
        // The size the directory gives bounds what is unpacked.
        static constexpr quint64 limit = 512u * 1024u * 1024u;
        if (e.size > limit)
            throw SpreadsheetError(m_path, QStringLiteral("工作表太大"));
        QByteArray out(qsizetype(e.size), Qt::Uninitialized);
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            damaged();
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        stream.avail_in = uInt(packed.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        const int result = inflate(&stream, Z_FINISH);
        const quint64 produced = stream.total_out;
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != e.size)
            damaged();
        return out;
    }

private:
    struct Entry {
        quint16 method = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localOffset = 0;
    };

    [[noreturn]] void damaged() const
    {
        throw SpreadsheetError(m_path, QStringLiteral("工作簿已损坏"));
    }

    quint32 u16(quint64 at) const
    {
        if (at + 2 > quint64(m_bytes.size()))
            damaged();
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8;
    }

    quint32 u32(quint64 at) const
    {
        if (at + 4 > quint64(m_bytes.size()))
            damaged();
        return u16(at) | u16(at + 2) << 16;
    }

    void readDirectory()
    {
        const qsizetype size = m_bytes.size();
        qsizetype end = -1;
        for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
            if (u32(quint64(at)) == 0x06054b50) {
                end = at;
                break;
            }
        }
        if (end < 0)
            throw SpreadsheetError(m_path, QStringLiteral("不是Excel工作簿（压缩包已损坏）"));
        const quint32 count = u16(quint64(end) + 10);
        quint64 at = u32(quint64(end) + 16);
        for (quint32 i = 0; i < count; ++i) {
            if (u32(at) != 0x02014b50)
                damaged();
            Entry e;
            e.method = quint16(u16(at + 10));
            e.compressedSize = u32(at + 20);
            e.size = u32(at + 24);
            const quint32 nameLength = u16(at + 28);
            const quint32 extraLength = u16(at + 30);
            const quint32 commentLength = u16(at + 32);
            e.localOffset = u32(at + 42);
            if (at + 46 + nameLength > quint64(size))
                damaged();
            const QString name =
                QString::fromUtf8(m_bytes.constData() + at + 46, qsizetype(nameLength));
            m_entries.insert(name, e);
            at += 46 + nameLength + extraLength + commentLength;
        }
    }

    QString m_path;
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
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
    int column = 0;
    for (const QChar c : reference) {
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c.unicode() - u'A' + 1);
        else
            break;
    }
    return column;
}

int rowOfReference(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    return reference.mid(i).toInt();
}

void checkXml(const QXmlStreamReader &xml, const QString &path, const QString &part)
{
    if (xml.hasError())
        throw SpreadsheetError(path, QStringLiteral("%1已损坏（%2）").arg(part, xml.errorString()));
}

// Text of a shared string or inline string item: its <t> runs, phonetic runs left out.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int phonetic = 0;
    const QString itemName = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == itemName)
                break;
        }
    }
    return text;
}

QString firstSheetPart(const ZipArchive &zip, const QString &path)
{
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
                if (target.startsWith(QLatin1Char('/')))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
        checkXml(xml, path, QStringLiteral("工作簿关系"));
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

namespace SpreadsheetReaders {

Spreadsheet readXlsx(const QString &path, const QByteArray &bytes)
{
    const ZipArchive zip(path, bytes);
    if (!zip.contains(QStringLiteral("xl/workbook.xml")))
        throw SpreadsheetError(path, QStringLiteral("压缩包里没有Excel工作簿"));

    QStringList shared;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(zip.entry(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("si"))
                shared << readStringItem(xml);
        }
        checkXml(xml, path, QStringLiteral("共享文字表"));
    }

    // Which cell styles show dates.
    QList<bool> dateStyles;
    if (zip.contains(QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader xml(zip.entry(QStringLiteral("xl/styles.xml")));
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
                    dateStyles << (builtInDateFormat(id) || customDates.contains(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellFormats = false;
            }
        }
        checkXml(xml, path, QStringLiteral("样式表"));
    }

    Spreadsheet sheet;
    QXmlStreamReader xml(zip.entry(firstSheetPart(zip, path)));
    int currentRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            currentRow = r > 0 ? r : currentRow + 1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString reference = attributes.value(QLatin1String("r")).toString();
        const QString type = attributes.value(QLatin1String("t")).toString();
        const int style = attributes.value(QLatin1String("s")).toInt();
        int row = reference.isEmpty() ? currentRow : rowOfReference(reference);
        if (row <= 0)
            row = qMax(1, currentRow);
        int column = columnOfReference(reference);
        if (column <= 0)
            column = row - 1 < sheet.rows.size() ? int(sheet.rows.at(row - 1).size()) + 1 : 1;
        if (row > 1048576 || column > 16384)
            throw SpreadsheetError(path, QStringLiteral("单元格位置不对"), row);

        QString value;
        QString inlineText;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                inlineText = readStringItem(xml);
            else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
        }
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                throw SpreadsheetError(path, QStringLiteral("文字表引用不对"), row);
            text = shared.at(index);
        } else if (type == QLatin1String("inlineStr")) {
            text = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = value;
        } else if (type == QLatin1String("b")) {
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok)
                text = value;
            else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style))
                text = serialDateText(number);
            else
                text = plainNumber(number);
        }
        while (sheet.rows.size() < row)
            sheet.rows << QStringList();
        QStringList &cells = sheet.rows[row - 1];
        while (cells.size() < column)
            cells << QString();
        cells[column - 1] = text;
    }
    checkXml(xml, path, QStringLiteral("工作表"));
    return sheet;
}

} // namespace SpreadsheetReaders
