/*
 * Keeps the grid's filter row: one line edit per field, made on the strip while the row is visible
 * and deleted when hidden, and per-field texts under lower-cased keys that outlive the edits. The
 * owner calls place to position the edits over the column cells, apply to turn the texts into a
 * like-filter on the data set when filtering is local, and dataSetReset after the data set
 * changes.
 */
#include "gridfilterrow.h"

#include <QLineEdit>
#include <QSet>
#include <QWidget>

#include "dataset.h"
#include "sqlfilter.h"
#include "sqlvalue.h"

GridFilterRow::GridFilterRow(QWidget *strip, QObject *parent) : QObject(parent), m_strip(strip) {}

GridFilterRow::~GridFilterRow()
{
    dropEdits();
}

// Hiding deletes the edits but keeps the texts, so showing again refills them.
void GridFilterRow::setVisible(bool on)
{
    m_visible = on;
    if (on)
        makeEdits();
    else
        dropEdits();
}

void GridFilterRow::setFields(const QStringList &fields)
{
    m_fields = fields;
    if (m_visible)
        makeEdits();
}

QLineEdit *GridFilterRow::edit(const QString &field) const
{
    return m_edits.value(field.toLower());
}

// Stored even while hidden; a live edit shows it at once.
void GridFilterRow::setText(const QString &field, const QString &text)
{
    m_texts.insert(field.toLower(), text);
    if (QLineEdit *line = edit(field))
        line->setText(text);
}

QString GridFilterRow::text(const QString &field) const
{
    return m_texts.value(field.toLower());
}

// Reuses edits of fields still listed, makes missing ones hidden until place positions them, and
// deletes those no longer listed. Fields differing only in case share one edit. Typing stores the
// text; Enter emits applyRequested.
void GridFilterRow::makeEdits()
{
    if (!m_strip)
        return;
    QSet<QString> wanted;
    for (const QString &field : std::as_const(m_fields)) {
        const QString key = field.toLower();
        wanted.insert(key);
        if (m_edits.value(key))
            continue;
        auto *line = new QLineEdit(m_strip);
        line->setObjectName(QLatin1String("filter_") + field);
        line->setFrame(false);
        line->setPlaceholderText(QStringLiteral("过滤"));
        line->setStyleSheet(QStringLiteral(
            "QLineEdit { border: none; border-right: 1px solid #d5deea; border-bottom: 1px "
            "solid #b8c6d8; border-radius: 0; padding: 0 3px; background: #fffef2; }"));
        line->setText(m_texts.value(key));
        line->hide(); // until placed
        connect(line, &QLineEdit::textEdited, this,
                [this, key](const QString &text) { m_texts.insert(key, text); });
        connect(line, &QLineEdit::returnPressed, this, &GridFilterRow::applyRequested);
        m_edits.insert(key, line);
    }
    for (auto it = m_edits.begin(); it != m_edits.end();) {
        if (!wanted.contains(it.key())) {
            delete it.value();
            it = m_edits.erase(it);
        } else {
            ++it;
        }
    }
}

void GridFilterRow::dropEdits()
{
    for (const QPointer<QLineEdit> &line : std::as_const(m_edits))
        delete line.data();
    m_edits.clear();
}

// Each edit goes to the first non-empty rectangle given for its field; edits not placed this time
// are hidden.
void GridFilterRow::place(const QList<QPair<QString, QRect>> &cells)
{
    if (m_edits.isEmpty())
        return;
    QSet<QLineEdit *> placed;
    for (const auto &cell : cells) {
        QLineEdit *line = edit(cell.first);
        if (!line || placed.contains(line) || cell.second.isEmpty())
            continue;
        placed.insert(line);
        line->setGeometry(cell.second);
        line->show();
    }
    for (const QPointer<QLineEdit> &line : std::as_const(m_edits)) {
        if (line && !placed.contains(line.data()))
            line->hide();
    }
}

// Each non-empty text of a field the data set knows becomes "shown text like %text% escape '\'",
// joined with "and". With no condition left, the filter is cleared only if this row had set it.
void GridFilterRow::apply(DataSet *set)
{
    if (!m_local || !set)
        return;
    // Each text is a part of the cell's shown text, "%" and "_" included, in any case of Latin
    // letters.
    SqlFilter::Filter filter;
    QStringList conditions;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const int f = set->fieldIndex(it.key());
        if (f < 0)
            continue;
        const QString pattern =
            QLatin1Char('%') + SqlValue::escapeLike(it.value()) + QLatin1Char('%');
        conditions << filter.shownText(*set, f) + QLatin1String(" like ") + filter.bind(pattern) +
                          QLatin1String(" escape '\\'");
    }
    if (conditions.isEmpty()) {
        if (m_active) {
            m_active = false;
            set->clearFilter();
        }
        return;
    }
    filter.fragment = conditions.join(QLatin1String(" and "));
    SqlFilter::apply(*set, filter);
    m_active = true;
}

// When this row's filter was active but the data set is no longer filtered, the texts and edits
// are cleared to match; otherwise nothing changes.
void GridFilterRow::dataSetReset(const DataSet &set)
{
    if (!m_active || set.isFiltered())
        return;
    m_active = false;
    m_texts.clear();
    for (const QPointer<QLineEdit> &line : std::as_const(m_edits)) {
        if (line)
            line->clear();
    }
}
