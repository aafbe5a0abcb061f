/*
 * Sets up DataGrids and restores their saved layout from Grid.ini. SetupGrid() turns on the
 * sorting, title and indicator options and caps wide designed columns. It then calls
 * RestoreGridLayout(), which reads one key per column from the grid's section, places the columns,
 * rebuilds the sort markers and applies everything with updates held off. gridLayoutWords() splits
 * stored values into words. SetGridFooter() fills footer rows with fixed texts, a count and a
 * chosen aggregate under listed fields.
 */
#include "gridsetup.h"

#include <optional>

#include "datagrid.h"
#include "inifile.h"
#include "paths.h"

namespace {

using Markers = QList<QPair<QString, Qt::SortOrder>>;

std::optional<int> number(const QStringList &words, int at)
{
    // A missing or non-integer word gives no value, so callers keep the column's current setting.
    if (at >= words.size())
        return std::nullopt;
    bool ok = false;
    const int value = words.at(at).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int markerOf(const Markers &markers, const QString &field)
{
    for (const auto &m : markers) {
        if (m.first.compare(field, Qt::CaseInsensitive) == 0)
            return m.second == Qt::AscendingOrder ? 1 : 2;
    }
    return 0;
}

bool sameMarkers(const Markers &a, const Markers &b)
{
    if (a.size() != b.size())
        return false;
    // The lists match when they have the same fields, compared without case, in the same order and
    // with the same directions.
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).first.compare(b.at(i).first, Qt::CaseInsensitive) != 0 ||
            a.at(i).second != b.at(i).second)
            return false;
    }
    return true;
}

// Visible columns first: "条数" and "合计" belong under the first column the user sees.
QList<int> footerOrder(const DataGrid *grid)
{
    QList<int> shown;
    QList<int> hidden;
    for (int i = 0; i < grid->columnCount(); ++i)
        (grid->column(i).visible ? shown : hidden) << i;
    return shown + hidden;
}

void setFirstFooter(DataGrid *grid, int column, DataGrid::FooterKind kind, const QString &text)
{
    QList<DataGrid::Footer> footers = grid->footers(column);
    if (footers.isEmpty())
        footers.append(DataGrid::Footer());
    // Only the first footer's kind is replaced, and one is added if the column has none; the text
    // is set only for a Text footer, so other kinds keep whatever text was there.
    footers[0].kind = kind;
    if (kind == DataGrid::FooterKind::Text)
        footers[0].text = text;
    grid->setFooters(column, footers);
}

void insertFooters(DataGrid *grid, int column, const QList<DataGrid::Footer> &top)
{
    // The new footers go above the existing ones and push them down to later footer rows.
    grid->setFooters(column, top + grid->footers(column));
}

} // namespace

QStringList gridLayoutWords(const QString &value)
{
    QStringList words;
    const int n = value.size();
    int i = 0;
    auto skipBlanks = [&] {
        // Every character up to and including space counts as a blank.
        while (i < n && value.at(i) <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString word;
        if (value.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (value.at(i) == QLatin1Char('"')) {
                    // Inside quotes a doubled quote stands for one quote and a single quote ends
                    // the word, so commas and blanks inside quotes are kept.
                    if (i + 1 < n && value.at(i + 1) == QLatin1Char('"')) {
                        word += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += value.at(i++);
            }
        } else {
            const int start = i;
            // An unquoted word runs to the next blank or comma; at a second comma in a row it is
            // empty, so "a,,b" gives three words.
            while (i < n && value.at(i) > QLatin1Char(' ') && value.at(i) != QLatin1Char(','))
                ++i;
            word = value.mid(start, i - start);
        }
        words << word;
        skipBlanks();
        if (i < n && value.at(i) == QLatin1Char(',')) {
            // A comma at the very end adds an empty last word, so the text 1, 80,"x,y", gives 1,
            // 80, x,y and an empty word.
            if (i + 1 == n)
                words << QString();
            ++i;
            skipBlanks();
        }
    }
    return words;
}

void SetupGrid(DataGrid *grid, bool filterRow)
{
    if (!grid)
        return;
    grid->setAutoSortMarking(true);
    grid->setTitleButtons(true);
    grid->setMultiSortMarking(true);
    grid->setSortLocal(true);
    grid->setMultiTitle(true);
    for (int i = 0; i < grid->columnCount(); ++i) {
        if (grid->column(i).width >= 180)
            grid->setColumnWidth(i, 100);
    }
    RestoreGridLayout(grid); // widths saved in the file win over the cap above
    // Filtering is applied locally, and the filter row is shown only when the caller asks for it.
    if (filterRow) {
        grid->setFilterLocal(true);
        grid->setFilterRowVisible(true);
    }
    ShowIndicatorMenu(grid);
}

void RestoreGridLayout(DataGrid *grid)
{
    if (!grid)
        return;
    // The section is named after the grid's owner class and object name joined by '$'; each
    // column's key is the object name, a dot and the field.
    const QString sectionName = grid->ownerClassName() + QLatin1Char('$') + grid->objectName();
    const IniFile file(Paths::programFile(QStringLiteral("Grid.ini")));
    if (!file.containsSection(sectionName))
        return;

    const QString prefix = grid->objectName() + QLatin1Char('.');
    const QList<DataGrid::Column> before = grid->columns();
    const Markers markersBefore = grid->sortMarkers();
    const int n = before.size();

    struct Restored {
        DataGrid::Column column;
        std::optional<int> position;
        int marker = 0;
        int sortIndex = 0;
        int designIndex = 0;
    };
    QList<Restored> restored;
    for (int i = 0; i < n; ++i) {
        Restored r;
        r.column = before.at(i);
        r.designIndex = i;
        r.marker = markerOf(markersBefore, r.column.field);
        const QString key = prefix + r.column.field;
        if (file.contains(sectionName, key)) {
            // The words of a column's value are: 0 position, 1 width, 2 sort mark (0-2), 3
            // visible, 4 sort index, 5 and 6 drop-down rows and width, and 7 title. A missing or
            // out-of-range word leaves the design's value, except the title, which is emptied when
            // there are fewer than eight words.
            const QStringList words = gridLayoutWords(file.value(sectionName, key));
            r.position = number(words, 0);
            if (const auto width = number(words, 1); width && *width >= 0)
                r.column.width = *width;
            if (const auto marker = number(words, 2); marker && *marker >= 0 && *marker <= 2)
                r.marker = *marker;
            if (const auto visible = number(words, 3))
                r.column.visible = *visible != 0;
            r.sortIndex = number(words, 4).value_or(0);
            if (const auto rows = number(words, 5))
                r.column.dropDownRows = *rows;
            if (const auto width = number(words, 6))
                r.column.dropDownWidth = *width;
            r.column.title = words.size() >= 8 ? words.at(7) : QString();
        }
        restored << r;
    }

    // Columns with a position take that place; the others fill the free places in order.
    QList<int> keyed;
    QList<int> free;
    for (int i = 0; i < n; ++i)
        (restored.at(i).position ? keyed : free) << i;
    // The sort is stable, so columns claiming the same position keep design order. Each then takes
    // the first free place at or after its position, clamped to the last place, or the first free
    // place anywhere if none is left after it. With four columns where A and B both claim 2 and C
    // and D claim none, A takes 2, B takes 3, and C and D fill 0 and 1.
    std::stable_sort(keyed.begin(), keyed.end(), [&](int a, int b) {
        return *restored.at(a).position < *restored.at(b).position;
    });
    QVector<int> place(n, -1);
    for (int i : std::as_const(keyed)) {
        int at = qBound(0, *restored.at(i).position, n - 1);
        while (at < n && place.at(at) >= 0)
            ++at;
        if (at == n)
            at = place.indexOf(-1);
        place[at] = i;
    }
    int next = 0;
    for (int at = 0; at < n; ++at) {
        if (place.at(at) < 0)
            place[at] = free.at(next++);
    }
    QList<DataGrid::Column> columns;
    for (int at = 0; at < n; ++at)
        columns << restored.at(place.at(at)).column;

    // Sort marks in the order of their sort index; marks without one come last.
    QList<int> marked;
    // Marks are collected in the new column order, which the stable sort keeps among marks without
    // a positive sort index.
    for (int at = 0; at < n; ++at) {
        if (restored.at(place.at(at)).marker != 0)
            marked << place.at(at);
    }
    std::stable_sort(marked.begin(), marked.end(), [&](int a, int b) {
        const int ia = restored.at(a).sortIndex;
        const int ib = restored.at(b).sortIndex;
        // Positive indices come first, in ascending order, and zero or negative ones follow;
        // indices A 2, B 0, C 1 give C, A, B.
        if ((ia > 0) != (ib > 0))
            return ia > 0;
        return ia < ib;
    });
    Markers markers;
    for (int i : std::as_const(marked)) {
        markers.append({restored.at(i).column.field,
                        restored.at(i).marker == 1 ? Qt::AscendingOrder : Qt::DescendingOrder});
    }

    // The (Default) key holds the row height and the number of row lines; missing or negative
    // words give 0.
    const QStringList defaults =
        gridLayoutWords(file.value(sectionName, QStringLiteral("(Default)")));

    // One redraw, after every column is read.
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    grid->setColumns(columns);
    grid->setRowHeight(qMax(0, number(defaults, 0).value_or(0)));
    grid->setRowLines(qMax(0, number(defaults, 1).value_or(0)));
    // Markers are set only when they differ, case aside, from the grid's current ones.
    if (!sameMarkers(markers, markersBefore))
        grid->setSortMarkers(markers);
    // The earlier update state is restored rather than forced on, so a grid that its caller had
    // frozen stays frozen.
    grid->setUpdatesEnabled(updates);
}

void ShowIndicatorMenu(DataGrid *grid)
{
    if (!grid)
        return;
    grid->setIndicatorDropDownSign(true);
    grid->setIndicatorTitleButton(true);
}

void SetGridFooter(DataGrid *grid, const QString &fields, int mode, int kind)
{
    using Kind = DataGrid::FooterKind;
    // Both the first and the second column in footer order are needed.
    if (!grid || grid->columnCount() < 2)
        return;
    grid->setSumListActive(true);

    // The kind is taken as a FooterKind value when it lies in 0 to 5, and as None otherwise.
    const Kind value = kind >= 0 && kind <= 5 ? Kind(kind) : Kind::None;
    // Cut at every ","; the piece after the last one is always kept.
    const QStringList names = fields.toUpper().split(QLatin1Char(','), Qt::KeepEmptyParts);
    auto listed = [&](int column) {
        const QString field = grid->column(column).field.toUpper();
        // Fields are compared in upper case, and a column with no field never matches, even when
        // the list holds an empty piece.
        return !field.isEmpty() && names.contains(field);
    };
    const QList<int> order = footerOrder(grid);
    const int first = order.at(0);
    const int second = order.at(1);

    // Mode 1 gives one footer row, with a fixed text under the first column in footer order and
    // the row count under the second. Mode 2 gives one row, with a fixed text first and the chosen
    // kind under each listed field. Mode 3 adds two new rows above any existing footers. Other
    // modes change no footers, though the sum list has already been turned on.
    switch (mode) {
    case 1:
        grid->setFooterRowCount(1);
        setFirstFooter(grid, first, Kind::Text, QStringLiteral("条数"));
        setFirstFooter(grid, second, Kind::Count, {});
        break;
    case 2:
        grid->setFooterRowCount(1);
        setFirstFooter(grid, first, Kind::Text, QStringLiteral("合计"));
        for (int i = 0; i < grid->columnCount(); ++i) {
            if (listed(i))
                setFirstFooter(grid, i, value, {});
        }
        break;
    case 3:
        grid->setFooterRowCount(2);
        insertFooters(
            grid, first,
            {{Kind::Text, QStringLiteral("条数"), {}}, {Kind::Text, QStringLiteral("合计"), {}}});
        insertFooters(grid, second, {{Kind::Count, {}, {}}});
        for (int i = 0; i < grid->columnCount(); ++i) {
            if (listed(i))
                insertFooters(grid, i, {{Kind::None, {}, {}}, {value, {}, {}}});
        }
        break;
    default:
        break;
    }
}
