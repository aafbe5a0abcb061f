/*
 * Lays a report template out on pages from its datasets, a batch of master records per call. start
 * compiles every band's items into segments bound to datasets, columns and aggregate slots and
 * chooses how detail rows follow the master; step runs record for each master row, which makes the
 * master, detail header, detail rows and detail footer as Outputs and hands them to place, opening
 * pages with their headers and footers as it goes. finish adds the master footer and summary,
 * closes the last page and fills in the page count. Report, group and page totals run in parallel
 * vectors indexed by slot.
 */
#include "reportpreparer.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>

#include "clock.h"
#include "databaseerror.h"
#include "dataset.h"
#include "reportdataregistry.h"
#include "reportexpression.h"
#include "reporttext.h"

namespace {

using Type = ReportBand::Type;
using Kind = ReportExpression::Kind;

// Picks the totals a SUM or COUNT reads: Report for title, master, detail data, master footer and
// summary bands; Group, reset for each master record, for detail header and footer; Page, reset
// for each page, for page header and footer.
enum class Scope { Report, Group, Page };

// An expression bound to its dataset and column index. dataSet stays null and field -1 when the
// expression names no data; slot indexes aggregates for Sum and Count and is -1 otherwise.
struct Segment {
    Kind kind = Kind::Literal;
    QString text;
    DataSet *dataSet = nullptr;
    int field = -1;
    FieldKind fieldKind = FieldKind::Text;
    QString format;
    int slot = -1;
};

struct CompiledItem {
    const ReportItem *item = nullptr;
    QList<Segment> segments;
    // Decoded once when the band is compiled and copied into every output of it.
    QImage image;
};

struct CompiledBand {
    const ReportBand *band = nullptr;
    // Set only for data bands that name a dataset.
    DataSet *dataSet = nullptr;
    QList<CompiledItem> items;
};

// An aggregate of the template: a sum of one column or a count of rows of one dataset.
struct Slot {
    Kind kind = Kind::Sum;
    DataSet *dataSet = nullptr;
    // -1 for COUNT(ds), which names no column.
    int field = -1;
};

// A band made for one place in the report, not yet put on a page.
struct Output {
    Type type = Type::MasterData;
    double height = 0;
    double designHeight = 0; // a band taller than this grew for its content
    QList<PreparedItem> items;
    // Empty for bands that are not data rows; putBody adds them to the page totals only once the
    // band lands on a page, and a cut-off remainder carries none.
    QVector<double> contributions; // data rows: what the row adds to each aggregate
};

// All prints every detail row under each master record; FollowsMaster moves the master's current
// row and lets the detail dataset follow it; Linked looks rows up by the values of the band's
// master fields.
enum class DetailMode { All, FollowsMaster, Linked };

double numberOf(const QVariant &value)
{
    // Text is trimmed first, so " 12.5 " counts as 12.5; text that is no number counts as 0.
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    return value.toDouble();
}

// A link value compared the way the database compares it: text without regard to case.
QString keyPart(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Numbers of every listed type go through the shortest form, so the integer 2 and the double
    // 2.0 both give "2" and match. A null value gives empty text, as empty text does.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return ReportExpression::shortestNumber(value.toDouble());
    default:
        return value.toString().toLower();
    }
}

void relayout(PreparedItem &item)
{
    // Fitting starts from the design size each time, so a text shrunk once can fit larger again
    // after its tokens are replaced; the size reached is stored in font.sizePt.
    ReportFont design = item.font;
    design.sizePt = item.designSizePt > 0 ? item.designSizePt : item.font.sizePt;
    const ReportText::Fitted fitted =
        ReportText::fitLines(item.text, design, ReportText::contentRect(item.rectMm).size(),
                             item.wordWrap, item.fit, item.stretch);
    item.lines = fitted.lines;
    item.font.sizePt = fitted.sizePt;
}

} // namespace

// CompiledBand keeps pointers into layout.bands and its items, so layout must stay unchanged once
// start has run. One band per type: a later band of the same type replaces an earlier one in
// bands.
struct ReportPreparer::Private {
    ReportTemplate layout;
    ReportDataRegistry *registry = nullptr;
    QStringList errors;

    QHash<Type, CompiledBand> bands;
    QList<Slot> aggregates;
    QVector<double> reportTotals;
    QVector<double> groupTotals;
    QVector<double> pageTotals;

    // Current row of each dataset, and the row number within its band.
    QHash<const DataSet *, int> rows;
    int line = 0;

    DetailMode detailMode = DetailMode::All;
    QList<int> masterLinkFields;
    QHash<QString, QList<int>> detailIndex;
    // Only in FollowsMaster mode: the master dataset and the row it stood on, put back by
    // restoreMaster.
    DataSet *movedMaster = nullptr;
    int movedMasterRow = -1;

    // 0 without a master band; 1 when the master band names no dataset, so that it prints once.
    int recordCount = 0;
    int nextRecord = 0;
    bool started = false;
    bool finished = false;

    PreparedReport result;
    int page = -1;
    // Where the next band goes, in millimetres from the paper's top; bodyBottom is the printable
    // foot less the page footer's design height.
    double cursor = 0;
    double bodyBottom = 0;
    bool pageHasBody = false;
    // Set by newPageAfter and served only when the next band is placed, so the last record never
    // leaves an empty page.
    bool pendingNewPage = false;
    bool inDetail = false;
    bool inRecords = false;

    const CompiledBand *compiled(Type type) const
    {
        auto found = bands.constFind(type);
        return found == bands.constEnd() ? nullptr : &*found;
    }

    // --- start ---

    DataSet *dataSetNamed(const QString &name)
    {
        // A missing dataset is reported once however many items name it; a closed one is opened
        // here, and a database error is recorded instead of thrown.
        DataSet *dataSet = registry ? registry->find(name) : nullptr;
        if (!dataSet) {
            const QString error = QStringLiteral("报表数据集“%1”不存在").arg(name);
            if (!errors.contains(error))
                errors << error;
            return nullptr;
        }
        if (!dataSet->isOpen()) {
            try {
                dataSet->open();
            } catch (const DatabaseError &e) {
                errors << QStringLiteral("报表数据集“%1”无法打开：%2").arg(name, e.message());
                return nullptr;
            }
        }
        return dataSet;
    }

    int fieldOf(DataSet *dataSet, const QString &dataSetName, const QString &field)
    {
        // An unknown column is recorded and -1 returned; compiling goes on so that start reports
        // every error at once.
        const int index = dataSet->fieldIndex(field);
        if (index < 0) {
            const QString error = QStringLiteral("报表字段“%1.%2”不存在").arg(dataSetName, field);
            if (!errors.contains(error))
                errors << error;
        }
        return index;
    }

    int slotFor(Kind kind, DataSet *dataSet, int field)
    {
        // Identical aggregates share one slot, so [SUM(a.x)] written in two bands reads one total.
        for (int i = 0; i < aggregates.size(); ++i) {
            if (aggregates.at(i).kind == kind && aggregates.at(i).dataSet == dataSet &&
                aggregates.at(i).field == field)
                return i;
        }
        aggregates << Slot{kind, dataSet, field};
        return int(aggregates.size()) - 1;
    }

    Segment compileSegment(const ReportExpression &e)
    {
        Segment s;
        s.kind = e.kind;
        s.text = e.text;
        s.format = e.format;
        // Literals, page, pages, date, time and line need no dataset.
        if (!e.usesData())
            return s;
        s.dataSet = dataSetNamed(e.dataSet);
        if (!s.dataSet)
            return s;
        if (!e.field.isEmpty()) {
            s.field = fieldOf(s.dataSet, e.dataSet, e.field);
            if (s.field >= 0)
                s.fieldKind = s.dataSet->fieldKind(s.field);
        }
        if (e.kind == Kind::Sum || e.kind == Kind::Count)
            s.slot = slotFor(e.kind, s.dataSet, s.field);
        return s;
    }

    CompiledBand compileBand(const ReportBand &band)
    {
        CompiledBand cb;
        cb.band = &band;
        if (band.isDataBand() && !band.dataSet.isEmpty())
            cb.dataSet = dataSetNamed(band.dataSet);
        for (const ReportItem &item : band.items) {
            CompiledItem ci;
            ci.item = &item;
            // A field item compiles as the single expression [dataSet.field|format]; image items
            // and other kinds get no segments.
            if (item.kind == ReportItem::Kind::Field) {
                ReportExpression e;
                e.kind = Kind::Field;
                e.dataSet = item.dataSet;
                e.field = item.field;
                e.format = item.format;
                ci.segments << compileSegment(e);
            } else if (item.kind == ReportItem::Kind::Text) {
                const QList<ReportExpression> parts = ReportExpression::parse(item.text);
                for (const ReportExpression &e : parts)
                    ci.segments << compileSegment(e);
            } else if (item.kind == ReportItem::Kind::Image) {
                ci.image.loadFromData(item.imageData);
            }
            cb.items << ci;
        }
        return cb;
    }

    void setUpDetail()
    {
        const CompiledBand *master = compiled(Type::MasterData);
        const CompiledBand *detail = compiled(Type::DetailData);
        if (!master || !detail || !master->dataSet || !detail->dataSet)
            return;
        // A detail dataset tied to the master needs no index: moving the master's row selects its
        // rows.
        if (detail->dataSet->master() == master->dataSet) {
            detailMode = DetailMode::FollowsMaster;
            return;
        }
        const QStringList &fields = detail->band->masterFields;
        if (fields.isEmpty())
            return;
        QList<int> detailFields;
        // Each master field is looked up by the same name in both datasets; an unknown one records
        // an error, which makes start fail.
        for (const QString &field : fields) {
            masterLinkFields << fieldOf(master->dataSet, master->band->dataSet, field);
            detailFields << fieldOf(detail->dataSet, detail->band->dataSet, field);
        }
        if (masterLinkFields.contains(-1) || detailFields.contains(-1))
            return;
        detailMode = DetailMode::Linked;
        // The index maps each key to its detail rows in row order, built once, so each master
        // record costs one lookup.
        const int count = detail->dataSet->rowCount();
        for (int row = 0; row < count; ++row)
            detailIndex[keyOf(detail->dataSet, row, detailFields)] << row;
    }

    static QString keyOf(const DataSet *dataSet, int row, const QList<int> &fields)
    {
        QString key;
        for (int field : fields)
            key += keyPart(dataSet->value(row, field)) + QChar(0x1f);
        return key;
    }

    bool start()
    {
        // All bands compile before errors are checked, so one failed start lists every unknown
        // dataset and field.
        for (const ReportBand &band : layout.bands)
            bands.insert(band.type, compileBand(band));
        setUpDetail();
        if (!errors.isEmpty())
            return false;
        // The three totals vectors have one entry per slot and line up with Output::contributions.
        reportTotals.fill(0, aggregates.size());
        groupTotals.fill(0, aggregates.size());
        pageTotals.fill(0, aggregates.size());
        for (const CompiledBand &cb : std::as_const(bands)) {
            if (cb.dataSet)
                rows.insert(cb.dataSet, cb.dataSet->rowCount() > 0 ? 0 : -1);
        }
        const CompiledBand *master = compiled(Type::MasterData);
        if (master)
            recordCount = master->dataSet ? master->dataSet->rowCount() : 1;
        // The master's row is saved here because detailRows moves it and restoreMaster must put it
        // back.
        if (detailMode == DetailMode::FollowsMaster) {
            movedMaster = master->dataSet;
            movedMasterRow = movedMaster->currentRow();
        }
        started = true;
        return true;
    }

    // --- bands ---

    QString evaluate(const CompiledItem &ci, Scope scope) const
    {
        QString text;
        for (const Segment &s : ci.segments) {
            switch (s.kind) {
            case Kind::Literal:
                text += s.text;
                break;
            case Kind::Field: {
                // A field whose dataset no band runs over has no row here and prints nothing, as
                // does one on an empty dataset or with an unresolved column.
                const int row = rows.value(s.dataSet, -1);
                if (s.dataSet && s.field >= 0 && row >= 0 && row < s.dataSet->rowCount()) {
                    text += ReportExpression::formatValue(s.dataSet->value(row, s.field),
                                                          s.fieldKind, s.format);
                }
                break;
            }
            case Kind::Sum:
            case Kind::Count: {
                const QVector<double> &totals = scope == Scope::Group  ? groupTotals
                                                : scope == Scope::Page ? pageTotals
                                                                       : reportTotals;
                const double value = s.slot >= 0 ? totals.value(s.slot) : 0;
                // A count formats as an integer; a sum takes its column's kind, a text column
                // treated as a double.
                if (s.kind == Kind::Count)
                    text += ReportExpression::formatValue(value, FieldKind::Integer, s.format);
                else
                    text += ReportExpression::formatValue(
                        value, s.fieldKind == FieldKind::Text ? FieldKind::Double : s.fieldKind,
                        s.format);
                break;
            }
            case Kind::Page:
                // The number is not known until the page is finished, so a token character is
                // written here and replaced by finishPage; the count token is replaced by finish.
                text += QChar(PageToken);
                break;
            case Kind::Pages:
                text += QChar(PagesToken);
                break;
            case Kind::Date:
                text += ReportExpression::formatValue(
                    Clock::today(), FieldKind::Date,
                    s.format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : s.format);
                break;
            case Kind::Time:
                text += Clock::now().time().toString(s.format.isEmpty() ? QStringLiteral("H:mm:ss")
                                                                        : s.format);
                break;
            case Kind::Line:
                // line is the row number within the band, from 1, set by record.
                text += QString::number(line);
                break;
            }
        }
        // A text that names the break ending its entries keeps its breaks for the fitting.
        if (ci.item->fit.entryEnd != TextFit::EntryEnd::AnyBreak)
            return text;
        return ReportText::normalizeBreaks(text);
    }

    Output produce(const CompiledBand &cb, Scope scope) const
    {
        Output out;
        out.type = cb.band->type;
        const double bandHeight = cb.band->heightMm;
        double height = bandHeight;
        QList<double> growth; // how much taller than designed each item came out
        for (const CompiledItem &ci : cb.items) {
            // Each output starts from the template's item and its design rectangle, so nothing
            // grown carries over from earlier rows.
            PreparedItem p = PreparedItem::fromTemplate(*ci.item);
            growth << 0;
            if (p.kind == PreparedItem::Kind::Text) {
                p.text = evaluate(ci, scope);
                relayout(p);
                if (ci.item->stretch) {
                    const double needed = ReportText::grownHeightMm(
                        int(p.lines.size()), p.font, ci.item->font, ci.item->rectMm.height());
                    // A stretching text grows to the height its lines need and never shrinks;
                    // growth keeps how much, for pushing the items below.
                    if (needed > p.rectMm.height() + 1e-6) {
                        growth.back() = needed - p.rectMm.height();
                        p.rectMm.setHeight(needed);
                    }
                }
            } else if (p.kind == PreparedItem::Kind::Image) {
                p.image = ci.image;
            }
            if (cb.band->stretch)
                height = std::max(height, p.rectMm.bottom());
            out.items << p;
        }
        if (cb.band->stretch)
            height = std::max(height, bandHeight + moveDownBelowGrown(cb, growth, &out.items));
        // Stretching items that end at the band's foot are cells of one row: they keep to the
        // foot, so that a taller neighbour does not leave their borders short.
        if (height > bandHeight) {
            // Example: a 10 mm band grows to 16 mm; a stretching item designed to end at 10 mm now
            // ends at 16 mm, level with its neighbour.
            for (int i = 0; i < cb.items.size(); ++i) {
                const ReportItem &item = *cb.items.at(i).item;
                if (item.stretch && std::abs(item.rectMm.bottom() - bandHeight) < 1e-6)
                    out.items[i].rectMm.setBottom(height);
            }
        }
        out.height = height;
        out.designHeight = bandHeight;
        return out;
    }

    // What stands below a grown item, across its width, moves down with it, and so on down
    // the band. Returns how far the lowest bottom moved, which the band grows by.
    static double moveDownBelowGrown(const CompiledBand &cb, const QList<double> &growth,
                                     QList<PreparedItem> *items)
    {
        const int count = int(cb.items.size());
        QList<int> order;
        for (int i = 0; i < count; ++i)
            order << i;
        auto designRect = [&cb](int i) {
            return cb.items.at(i).item->rectMm;
        };
        // Sorted by design top, stable for ties, so every item that can push one is handled before
        // it.
        std::stable_sort(order.begin(), order.end(), [&designRect](int a, int b) {
            return designRect(a).top() < designRect(b).top();
        });
        QList<double> shift(count, 0);
        double moved = 0;
        for (int j = 0; j < count; ++j) {
            const QRectF below = designRect(order.at(j));
            for (int k = 0; k < j; ++k) {
                const int i = order.at(k);
                const QRectF above = designRect(i);
                const double push = shift.at(i) + growth.at(i);
                // Only an item ending above this one's top, overlapping it across, and pushed or
                // grown, moves it, by the largest push. Example: A at 0-5 mm grows 3 mm; B at 6-9
                // mm under it shifts 3; C at 10-12 mm under B shifts 3 as well.
                if (push <= 0 || above.bottom() > below.top() + 1e-6 ||
                    above.right() <= below.left() + 1e-6 || below.right() <= above.left() + 1e-6)
                    continue;
                shift[order.at(j)] = std::max(shift.at(order.at(j)), push);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (shift.at(i) > 0)
                (*items)[i].rectMm.translate(0, shift.at(i));
            // The band grows by the largest shift plus growth: 3 mm in that example.
            moved = std::max(moved, shift.at(i) + growth.at(i));
        }
        return moved;
    }

    // Adds a data row to the report and group totals; returns what it adds to a page.
    QVector<double> count(const DataSet *dataSet, int row)
    {
        QVector<double> contributions(aggregates.size(), 0);
        for (int i = 0; i < aggregates.size(); ++i) {
            const Slot &slot = aggregates.at(i);
            if (slot.dataSet != dataSet)
                continue;
            // A count adds 1 per row; a sum adds the column's number, 0 for row -1. Page totals
            // are left for putBody.
            contributions[i] = slot.kind == Kind::Count
                                   ? 1
                                   : (row >= 0 ? numberOf(dataSet->value(row, slot.field)) : 0);
            reportTotals[i] += contributions.at(i);
            groupTotals[i] += contributions.at(i);
        }
        return contributions;
    }

    // --- pages ---

    QRectF printable() const { return layout.page.printableRectMm(); }

    void put(const Output &out, double top)
    {
        // Band rectangles are relative to the band; this moves them onto the page: printable left
        // plus the page offset, and the band's top plus the offset.
        const QPointF origin(printable().left() + layout.page.offsetMm.x(),
                             top + layout.page.offsetMm.y());
        QList<PreparedItem> &items = result.pages[page].items;
        for (PreparedItem item : out.items) {
            item.rectMm.translate(origin);
            items << item;
        }
    }

    // Puts a band at the cursor without looking for room: headers at the top of a page.
    void putHeader(const CompiledBand *cb, Scope scope)
    {
        if (!cb)
            return;
        const Output out = produce(*cb, scope);
        // Headers leave pageHasBody false, so a page holding only headers still counts as empty to
        // place.
        put(out, cursor);
        cursor += out.height;
    }

    void newPage()
    {
        // The previous page gets its footer and page numbers before the next one begins.
        if (page >= 0)
            finishPage();
        PreparedPage p;
        p.sizeMm = layout.page.pageSizeMm();
        result.pages << p;
        page = int(result.pages.size()) - 1;
        cursor = printable().top();
        const CompiledBand *footer = compiled(Type::PageFooter);
        // Room for the footer is kept at its design height; the footer itself is produced, and may
        // stretch, in finishPage.
        bodyBottom = printable().bottom() - (footer ? footer->band->heightMm : 0);
        pageHasBody = false;
        pageTotals.fill(0);
        // Title only on the first page, page header on every page; master and detail headers
        // repeat only while records, or details, are under way.
        if (page == 0)
            putHeader(compiled(Type::Title), Scope::Report);
        putHeader(compiled(Type::PageHeader), Scope::Page);
        if (page > 0) {
            const CompiledBand *masterHeader = compiled(Type::MasterHeader);
            if (masterHeader && masterHeader->band->repeatOnNewPage && inRecords)
                putHeader(masterHeader, Scope::Report);
            const CompiledBand *detailHeader = compiled(Type::DetailHeader);
            if (inDetail && detailHeader && detailHeader->band->repeatOnNewPage)
                putHeader(detailHeader, Scope::Group);
        }
    }

    void finishPage()
    {
        if (const CompiledBand *footer = compiled(Type::PageFooter)) {
            const Output out = produce(*footer, Scope::Page);
            // The footer stands on the printable foot, by its produced height.
            put(out, printable().bottom() - out.height);
        }
        const QString number = QString::number(page + 1);
        for (PreparedItem &item : result.pages[page].items) {
            // Each text holding the page token gets the page number, from 1, and is fitted again,
            // since the number may be wider than the token.
            if (item.kind == PreparedItem::Kind::Text && item.text.contains(QChar(PageToken))) {
                item.text.replace(QChar(PageToken), number);
                relayout(item);
            }
        }
    }

    double freshPageRoom() const
    {
        // The room a band would get on a new page, below the page header at its design height.
        double room = bodyBottom - printable().top();
        if (const CompiledBand *header = compiled(Type::PageHeader))
            room -= header->band->heightMm;
        return room;
    }

    void place(Output out)
    {
        // pendingNewPage is served here, when a band is actually placed, so newPageAfter never
        // opens a page with nothing on it.
        if (page < 0 || pendingNewPage) {
            pendingNewPage = false;
            newPage();
        }
        // A band that does not fit the room left goes to a fresh page. One grown taller than a
        // whole page, by a long remark say, is cut anyway: it starts where this page has room
        // and goes on over the next pages instead of running off the paper. One designed so is
        // left whole, as designed.
        while (cursor + out.height > bodyBottom + 1e-6) {
            const bool grown = out.height > out.designHeight + 1e-6;
            // A band that fits a fresh page moves there whole. Example: bodyBottom 270 mm, cursor
            // 250 mm, a grown band 500 mm tall and fresh-page room of 260 mm: it does not move,
            // and is cut at 20 mm instead.
            if (pageHasBody && (!grown || out.height <= freshPageRoom() + 1e-6)) {
                newPage();
                continue;
            }
            Output rest;
            // A band at design size, or one with no line that fits, goes whole to the next page;
            // on a page still empty it is put anyway and runs past the foot.
            if (!grown || !splitBand(&out, bodyBottom - cursor, &rest)) {
                if (!pageHasBody)
                    break;
                newPage(); // not even a first line has room here
                continue;
            }
            putBody(out);
            newPage();
            // The remainder has designHeight 0, so it counts as grown and is cut again if it still
            // overruns.
            out = std::move(rest);
        }
        putBody(out);
    }

    void putBody(const Output &out)
    {
        put(out, cursor);
        cursor += out.height;
        pageHasBody = true;
        // The page totals take a row's contributions on the page where it is actually placed.
        for (int i = 0; i < out.contributions.size(); ++i)
            pageTotals[i] += out.contributions.at(i);
        // inDetail tells newPage whether to repeat the detail header: set after it, cleared by the
        // detail footer or the next master row.
        if (out.type == Type::DetailHeader)
            inDetail = true;
        else if (out.type == Type::DetailFooter || out.type == Type::MasterData)
            inDetail = false;
    }

    // Where a text item's lines stand in a band: the top of the first line and the height of
    // one, as the renderer places them.
    static std::pair<double, double> lineGeometry(const PreparedItem &item)
    {
        const double lineHeight = ReportText::lineHeightMm(item.font);
        const double textHeight = lineHeight * double(item.lines.size());
        double top = item.rectMm.top();
        if (item.alignment & Qt::AlignVCenter)
            top += (item.rectMm.height() - textHeight) / 2;
        else if (item.alignment & Qt::AlignBottom)
            top += item.rectMm.height() - textHeight;
        // The first line never starts above the item's top, even when text taller than the item is
        // centred or bottom-aligned.
        return {std::max(top, item.rectMm.top()), lineHeight};
    }

    // Cuts a band that does not fit the room left on a page: what fits stays in *out, the
    // rest moves up into *rest. The cut runs as low as the room allows but through no line of
    // text and no picture, so that every line stands whole, once; texts, frames and lines that
    // reach across it go on below it, a cell's borders closed on both sides. A text whose lines
    // all have room above the cut stands there whole, placed in that part of its item as its
    // alignment says: the one-line cells of a row taller than a page print in the row's first
    // piece, not in the middle of the whole row pages further on. False when nothing would
    // stand above the cut.
    static bool splitBand(Output *out, double room, Output *rest)
    {
        constexpr double eps = 1e-6;
        double cut = room;
        // An item crosses the cut when it starts above the current cut and ends below the room.
        const auto across = [&cut, room](const PreparedItem &item) {
            return item.rectMm.top() < cut - eps && item.rectMm.bottom() > room + eps;
        };
        const auto textHeight = [](const PreparedItem &item) {
            return ReportText::lineHeightMm(item.font) * double(item.lines.size());
        };
        // Texts that go above the cut whole; one is taken back when the cut comes too close.
        QList<bool> wholeAbove;
        // Example: room 20 mm, a text at 2 mm with three 5 mm lines ends at 17 mm, so it may stand
        // whole above.
        for (const PreparedItem &item : std::as_const(out->items))
            wholeAbove << (item.kind == PreparedItem::Kind::Text && !item.lines.isEmpty() &&
                           item.rectMm.top() + textHeight(item) <= room + eps);
        // Repeats until the cut stops falling: lowering it for one item can leave another's line
        // or a whole-above text across the new cut.
        for (bool lowered = true; lowered;) {
            lowered = false;
            for (int i = 0; i < out->items.size(); ++i) {
                const PreparedItem &item = out->items.at(i);
                if (!across(item))
                    continue;
                if (wholeAbove.at(i)) {
                    if (item.rectMm.top() + textHeight(item) <= cut + eps)
                        continue;
                    // A whole-above text whose lines no longer fit above the lowered cut is cut
                    // through its lines like the others.
                    wholeAbove[i] = false;
                    lowered = true;
                    continue;
                }
                double limit = cut;
                if (item.kind == PreparedItem::Kind::Text) {
                    const auto [first, lineHeight] = lineGeometry(item);
                    // The cut moves up to the top of the first line that straddles it. Example:
                    // lines from 2 mm in 5 mm steps, cut at 20 mm: the line at 17-22 mm moves the
                    // cut to 17 mm.
                    for (int j = 0; j < item.lines.size(); ++j) {
                        const double top = first + j * lineHeight;
                        if (top < limit - eps && top + lineHeight > limit + eps) {
                            limit = top;
                            break;
                        }
                    }
                } else if (item.kind == PreparedItem::Kind::Image) {
                    // A picture is never cut: the cut moves above it.
                    limit = item.rectMm.top();
                }
                if (limit < cut - eps) {
                    cut = limit;
                    lowered = true;
                }
            }
        }
        // Nothing would stand above the cut, as with a first line or picture crossing the room at
        // the band's top.
        if (cut <= eps)
            return false;

        // A piece with no lines, no borders and no visible fill is dropped rather than printed
        // empty.
        const auto shows = [](const PreparedItem &part) {
            return part.kind != PreparedItem::Kind::Text || !part.lines.isEmpty() ||
                   part.borders != ReportItem::NoBorder ||
                   (part.fillColor.isValid() && part.fillColor.alpha() > 0);
        };
        QList<PreparedItem> above;
        QList<PreparedItem> below;
        for (int i = 0; i < out->items.size(); ++i) {
            const PreparedItem &item = out->items.at(i);
            // Items ending within the room stay as they are, even below a lowered cut, since the
            // first piece is made room tall.
            if (item.rectMm.bottom() <= room + eps) {
                above << item;
                continue;
            }
            // Items lying wholly below move up by the cut into the remainder.
            if (!across(item)) {
                below << item;
                below.back().rectMm.translate(0, -cut);
                continue;
            }
            PreparedItem first = item;
            PreparedItem second = item;
            first.rectMm.setBottom(cut);
            second.rectMm.setTop(cut);
            second.rectMm.translate(0, -cut);
            if (item.kind == PreparedItem::Kind::Text) {
                const auto [top, lineHeight] = lineGeometry(item);
                int kept = 0;
                // A whole-above text keeps all its lines in the first piece; another keeps the
                // lines that end by the cut.
                if (wholeAbove.at(i))
                    kept = int(item.lines.size());
                while (kept < item.lines.size() && top + (kept + 1) * lineHeight <= cut + eps)
                    ++kept;
                first.lines = item.lines.mid(0, kept);
                second.lines = item.lines.mid(kept);
                first.text = first.lines.join(QLatin1Char('\n'));
                second.text = second.lines.join(QLatin1Char('\n'));
            }
            if (shows(first))
                above << first;
            if (shows(second))
                below << second;
        }
        rest->type = out->type;
        rest->items = below;
        // The remainder is the band's height less the cut; it counts no contributions, so a row's
        // amounts are added once, with its first piece.
        rest->height = out->height - cut;
        rest->designHeight = 0;
        rest->contributions.clear();
        out->items = above;
        // The first piece fills the page down to bodyBottom.
        out->height = room;
        return true;
    }

    QList<int> detailRows(int record)
    {
        const CompiledBand *detail = compiled(Type::DetailData);
        if (!detail)
            return {};
        // A detail band without a dataset prints once per record.
        if (!detail->dataSet)
            return {0};
        const CompiledBand *master = compiled(Type::MasterData);
        switch (detailMode) {
        case DetailMode::FollowsMaster:
            // The master's current row moves to this record so that the detail dataset holds its
            // rows; all of them are then printed.
            master->dataSet->setCurrentRow(record);
            break;
        case DetailMode::Linked:
            // A record with no matching key gets no detail rows.
            return detailIndex.value(keyOf(master->dataSet, record, masterLinkFields));
        case DetailMode::All:
            break;
        }
        QList<int> all;
        const int count = detail->dataSet->rowCount();
        for (int row = 0; row < count; ++row)
            all << row;
        return all;
    }

    void record(int index)
    {
        const CompiledBand *master = compiled(Type::MasterData);
        // The master header goes before the first record.
        if (index == 0 && compiled(Type::MasterHeader))
            place(produce(*compiled(Type::MasterHeader), Scope::Report));
        inRecords = true;
        inDetail = false;
        // Group totals restart for each record, so detail header and footer show this record's
        // figures.
        groupTotals.fill(0);
        QList<Output> block;
        if (master->dataSet)
            rows[master->dataSet] = index;
        // line numbers the master row among records, then each detail row within its record, from
        // 1.
        line = index + 1;
        {
            const QVector<double> contributions =
                master->dataSet ? count(master->dataSet, index) : QVector<double>();
            Output out = produce(*master, Scope::Report);
            out.contributions = contributions;
            block << out;
        }
        if (const CompiledBand *detail = compiled(Type::DetailData)) {
            if (const CompiledBand *header = compiled(Type::DetailHeader))
                block << produce(*header, Scope::Group);
            const QList<int> lines = detailRows(index);
            for (int i = 0; i < lines.size(); ++i) {
                if (detail->dataSet)
                    rows[detail->dataSet] = lines.at(i);
                line = i + 1;
                const QVector<double> contributions =
                    detail->dataSet ? count(detail->dataSet, lines.at(i)) : QVector<double>();
                Output out = produce(*detail, Scope::Report);
                out.contributions = contributions;
                block << out;
            }
            if (const CompiledBand *footer = compiled(Type::DetailFooter))
                block << produce(*footer, Scope::Group);
        }
        // The whole block is made before any of it is placed, so keepTogether can measure it; a
        // pending new page is opened first so the measure starts on the right page.
        if (pendingNewPage) {
            pendingNewPage = false;
            newPage();
        }
        if (master->band->keepTogether && page >= 0) {
            double total = 0;
            for (const Output &out : std::as_const(block))
                total += out.height;
            // The block moves to a new page only when it overruns this one and fits a fresh page;
            // a longer block starts here and is cut by place.
            if (pageHasBody && cursor + total > bodyBottom + 1e-6 && total <= freshPageRoom())
                newPage();
        }
        for (const Output &out : std::as_const(block))
            place(out);
        // No page is requested after the last record, which would leave it empty.
        if (master->band->newPageAfter && index + 1 < recordCount)
            pendingNewPage = true;
    }

    void finish()
    {
        // With the flags cleared, pages opened by the master footer or summary repeat no master or
        // detail header.
        inRecords = false;
        inDetail = false;
        if (const CompiledBand *footer = compiled(Type::MasterFooter))
            place(produce(*footer, Scope::Report));
        if (const CompiledBand *summary = compiled(Type::Summary))
            place(produce(*summary, Scope::Report));
        // When nothing was placed, the report still gets one page, with its title, header and
        // footer.
        if (page < 0)
            newPage();
        finishPage();
        // The page count is known only now, so the count token is replaced and the text refitted
        // on every page.
        const QString pages = QString::number(result.pageCount());
        for (PreparedPage &p : result.pages) {
            for (PreparedItem &item : p.items) {
                if (item.kind == PreparedItem::Kind::Text &&
                    item.text.contains(QChar(PagesToken))) {
                    item.text.replace(QChar(PagesToken), pages);
                    relayout(item);
                }
            }
        }
        restoreMaster();
        finished = true;
    }

    void restoreMaster()
    {
        if (movedMaster) {
            movedMaster->setCurrentRow(movedMasterRow);
            movedMaster = nullptr;
        }
    }
};

ReportPreparer::ReportPreparer(const ReportTemplate &layout, ReportDataRegistry *registry)
    : d(std::make_unique<Private>())
{
    // The template is copied, and the compiled bands point into this copy.
    d->layout = layout;
    d->registry = registry;
}

ReportPreparer::~ReportPreparer()
{
    // Puts the master's row back even when preparing stopped before finish.
    d->restoreMaster();
}

bool ReportPreparer::start()
{
    // A second call after a successful start does not compile again.
    if (d->started)
        return true;
    return d->start();
}

bool ReportPreparer::step(int records)
{
    if (!d->started || d->finished)
        return false;
    if (d->compiled(ReportBand::Type::MasterData)) {
        // At least one record per call, at most to the last one; with no master band the range is
        // empty and finish runs at once.
        const int end = std::min(d->recordCount, d->nextRecord + std::max(1, records));
        while (d->nextRecord < end) {
            // Advanced first so that a page begun inside the record knows more is to come.
            const int index = d->nextRecord++;
            d->record(index);
        }
    }
    // finish runs in the same call that handles the last record; step then returns false.
    if (d->nextRecord >= d->recordCount)
        d->finish();
    return !d->finished;
}

bool ReportPreparer::isFinished() const
{
    return d->finished;
}

QString ReportPreparer::errorText() const
{
    return d->errors.join(QLatin1Char('\n'));
}

int ReportPreparer::completedPageCount() const
{
    if (d->finished)
        return d->result.pageCount();
    // While preparing, the current page is still open, so the completed pages number its index; -1
    // before the first page gives 0.
    return std::max(0, d->page);
}

const PreparedReport &ReportPreparer::result() const
{
    return d->result;
}

PreparedReport ReportPreparer::takeResult()
{
    // Moves the pages out instead of copying them.
    return std::move(d->result);
}

bool ReportPreparer::prepare(const ReportTemplate &layout, ReportDataRegistry *registry,
                             PreparedReport *result, QString *error)
{
    ReportPreparer preparer(layout, registry);
    if (!preparer.start()) {
        if (error)
            *error = preparer.errorText();
        return false;
    }
    // Each step handles up to 1000 records and returns false once finish has run.
    while (preparer.step(1000)) {
    }
    if (result)
        *result = preparer.takeResult();
    if (error)
        error->clear();
    return true;
}
