/*
 * Turns the lines of the record filter dialog into one SQL filter and applies it to the grid's
 * data set. In the dialog the user picks a column by its caption, a comparison word and a value;
 * the value list offers samples from the set's first rows. "Add" writes a line such as "name like
 * '%ab%'", and each later line is prefixed with "and" or "or". "OK" reads the lines back with
 * parse(), which checks every field, operator and literal against the set and binds the values. A
 * line it cannot read throws Error; the set's filter is then cleared and the dialog stays open.
 * FilterGrid clears any filter and opens the dialog once the set's rows are known.
 */
#include "conditionfilter.h"

#include <memory>

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "handlerguard.h"
#include "prompter.h"
#include "sqlfilter.h"
#include "sqlvalue.h"
#include "storeddate.h"

namespace ConditionFilter {

namespace {

// Pairs a comparison word shown to the user with the SQL operator that condition() writes into a
// line.
struct Word {
    const char *word;
    const char *op;
};

// The order here is the order of the comparison box, since comparisonWords() walks the table front
// to back.
constexpr Word comparisons[] = {
    {"包含", "like"}, {"等于", "="},        {"不等于", "<>"},     {"大于", ">"},
    {"小于", "<"},    {"大于或等于", ">="}, {"小于或等于", "<="}, {"不包含", "not like"},
};

enum class Op { Like, NotLike, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };

// Counters are compared by value here, like the other number kinds, and not by their text.
bool isNumeric(FieldKind kind)
{
    return kind == FieldKind::Currency || kind == FieldKind::Double || kind == FieldKind::Integer ||
           kind == FieldKind::Counter;
}

QString sqlOperator(Op op)
{
    switch (op) {
    case Op::Like:
        return QStringLiteral("like");
    case Op::NotLike:
        return QStringLiteral("not like");
    case Op::Equal:
        return QStringLiteral("=");
    case Op::NotEqual:
        return QStringLiteral("<>");
    case Op::Greater:
        return QStringLiteral(">");
    case Op::Less:
        return QStringLiteral("<");
    case Op::GreaterEqual:
        return QStringLiteral(">=");
    case Op::LessEqual:
        return QStringLiteral("<=");
    }
    return {};
}

// Reads one filter line left to right; every reader skips leading blanks first, and m_pos only
// moves past what was taken.
class Scanner {
public:
    explicit Scanner(const QString &line) : m_line(line) {}

    void skipBlanks()
    {
        while (m_pos < m_line.size() && m_line.at(m_pos).isSpace())
            ++m_pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_line.size();
    }
    // A word of letters, digits and "_" (Chinese letters included).
    QString word()
    {
        skipBlanks();
        const int start = m_pos;
        while (m_pos < m_line.size() &&
               (m_line.at(m_pos).isLetterOrNumber() || m_line.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        return m_line.mid(start, m_pos - start);
    }
    // Leaves the position where it was, so parse() can decide between "and", "or", "like" and
    // "not" before consuming anything.
    QString peekWord()
    {
        const int saved = m_pos;
        const QString result = word();
        m_pos = saved;
        return result;
    }
    QString symbol()
    {
        skipBlanks();
        // Two-character symbols are tried first; otherwise ">=" would be taken as ">" and the "="
        // left over would make the literal fail.
        static const char *symbols[] = {"<>", ">=", "<=", "=", ">", "<"};
        for (const char *s : symbols) {
            const QLatin1String sym(s);
            if (QStringView(m_line).mid(m_pos).startsWith(sym)) {
                m_pos += sym.size();
                return sym;
            }
        }
        return {};
    }
    // A quoted literal or a bare number; nullopt-like empty flag on failure.
    bool literal(QString *out)
    {
        skipBlanks();
        if (m_pos >= m_line.size())
            return false;
        // Inside quotes a doubled quote stands for one: 'it''s' gives it's. This mirrors quoted().
        if (m_line.at(m_pos) == QLatin1Char('\'')) {
            QString text;
            ++m_pos;
            while (m_pos < m_line.size()) {
                const QChar c = m_line.at(m_pos++);
                if (c == QLatin1Char('\'')) {
                    if (m_pos < m_line.size() && m_line.at(m_pos) == QLatin1Char('\'')) {
                        text.append(c);
                        ++m_pos;
                        continue;
                    }
                    *out = text;
                    return true;
                }
                text.append(c);
            }
            return false; // no closing quote
        }
        // A bare literal takes digits, "." and "-" and must then read as a number: "12.5" passes,
        // while "1-2" and "-" fail.
        const int start = m_pos;
        while (m_pos < m_line.size() &&
               (m_line.at(m_pos).isDigit() || m_line.at(m_pos) == QLatin1Char('.') ||
                m_line.at(m_pos) == QLatin1Char('-')))
            ++m_pos;
        if (m_pos == start)
            return false;
        *out = m_line.mid(start, m_pos - start);
        bool ok = false;
        out->toDouble(&ok);
        return ok;
    }

private:
    QString m_line;
    int m_pos = 0;
};

// The message carries the whole line as written, so the notice shows which line could not be read.
[[noreturn]] void fail(const QString &line)
{
    throw Error(QStringLiteral("无法识别的筛选条件：%1").arg(line));
}

} // namespace

QStringList comparisonWords()
{
    QStringList words;
    for (const Word &w : comparisons)
        words.append(QString::fromUtf8(w.word));
    return words;
}

// Gives an empty text for a word that is not in the table.
QString operatorOf(const QString &comparisonWord)
{
    for (const Word &w : comparisons) {
        if (comparisonWord == QString::fromUtf8(w.word))
            return QLatin1String(w.op);
    }
    return {};
}

// Only the two words in the join box are known; any other gives an empty text, and addCondition()
// then adds nothing.
QString joinOf(const QString &joinWord)
{
    if (joinWord == QStringLiteral("并且"))
        return QStringLiteral("and");
    if (joinWord == QStringLiteral("或者"))
        return QStringLiteral("or");
    return {};
}

// Doubles each quote, so "O'Neil" becomes 'O''Neil', which Scanner::literal reads back as O'Neil.
QString quoted(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString condition(const QString &field, const QString &comparisonWord, const QString &value)
{
    const QString op = operatorOf(comparisonWord);
    // Both "like" and "not like" end in "like", so both get the value wrapped in "%": 包含 with "ab"
    // gives "name like '%ab%'".
    const bool like = op.endsWith(QLatin1String("like"));
    const QString literal = quoted(like ? QLatin1Char('%') + value + QLatin1Char('%') : value);
    return field + QLatin1Char(' ') + op + QLatin1Char(' ') + literal;
}

// The lines join strictly from left to right, with no precedence: "x = 1", "or y = 2", "and z = 3"
// give "(((x = 1) or (y = 2)) and (z = 3))", each condition with its values bound.
SqlFilter::Filter parse(const DataSet &set, const QStringList &lines)
{
    SqlFilter::Filter filter;
    QString where;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        Scanner scan(line);
        QString join;
        // Matched in lower case, so "AND" and "Or" are read as joins as well.
        const QString first = scan.peekWord().toLower();
        if (first == QLatin1String("and") || first == QLatin1String("or")) {
            // A first line that starts with a join has nothing to join to.
            if (where.isEmpty())
                fail(line);
            scan.word();
            join = first;
        } else if (!where.isEmpty()) {
            // Every line after the first needs a join word.
            fail(line);
        }
        const QString name = scan.word();
        // An empty name, such as a line that starts with a quote, is treated like an unknown
        // field.
        const int field = name.isEmpty() ? -1 : set.fieldIndex(name);
        if (field < 0)
            fail(line);
        const FieldKind kind = set.fieldKind(field);
        Op op = Op::Equal;
        const QString opWord = scan.peekWord().toLower();
        if (opWord == QLatin1String("like")) {
            scan.word();
            op = Op::Like;
        } else if (opWord == QLatin1String("not")) {
            scan.word();
            // "not" is only read as the start of "not like".
            if (scan.word().toLower() != QLatin1String("like"))
                fail(line);
            op = Op::NotLike;
        } else {
            const QString symbol = scan.symbol();
            static const QList<QPair<QString, Op>> ops = {
                {QStringLiteral("="), Op::Equal},         {QStringLiteral("<>"), Op::NotEqual},
                {QStringLiteral(">"), Op::Greater},       {QStringLiteral("<"), Op::Less},
                {QStringLiteral(">="), Op::GreaterEqual}, {QStringLiteral("<="), Op::LessEqual}};
            bool known = false;
            // Compares every entry with the symbol; an empty symbol matches none of them and fails
            // the line.
            for (const auto &[text, candidate] : ops) {
                if (symbol == text) {
                    op = candidate;
                    known = true;
                }
            }
            if (!known)
                fail(line);
        }
        QString literal;
        // Anything left after the literal, even a second literal, fails the whole line.
        if (!scan.literal(&literal) || !scan.atEnd())
            fail(line);

        // The line's meaning, with the literal bound: the cells' text matched in any case of
        // Latin letters, numbers by value, dates by moment, other values by their text.
        QString condition;
        const QString sqlOp = sqlOperator(op);
        if (op == Op::Like || op == Op::NotLike) {
            condition = filter.compareText(set, field, sqlOp, SqlFilter::likePattern(literal));
        } else if (isNumeric(kind)) {
            bool ok = false;
            // A quoted literal works for a number field too: '12' reads as 12 once its quotes are
            // gone.
            const double number = literal.trimmed().toDouble(&ok);
            if (!ok)
                fail(line);
            const QString value = filter.number(set, field);
            // Cells with no number are left out explicitly, so neither a comparison nor its
            // negation picks them.
            condition = value + QLatin1String(" is not null and ") + value + QLatin1Char(' ') +
                        sqlOp + QLatin1Char(' ') + filter.bind(number);
        } else if (kind == FieldKind::Date) {
            const QString text = literal.trimmed();
            // A literal with a time is tried first; a bare date such as "2020-01-31" falls back to
            // midnight of that day.
            QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd H:mm:ss"));
            if (!moment.isValid())
                moment =
                    QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (!moment.isValid())
                fail(line);
            // coalesce with 0 makes a cell without a date fail every comparison and not yield
            // NULL.
            condition = QLatin1String("coalesce(") + filter.packedDate(set, field) +
                        QLatin1Char(' ') + sqlOp + QLatin1Char(' ') +
                        filter.bind(StoredDate::pack(moment)) + QLatin1String(",0)");
        } else {
            condition = filter.compareText(set, field, sqlOp, literal);
        }
        // Each line joins the result of all lines above it.
        if (where.isEmpty())
            where = QLatin1Char('(') + condition + QLatin1Char(')');
        else
            where = QLatin1Char('(') + where + QLatin1Char(' ') + join + QLatin1String(" (") +
                    condition + QLatin1String("))");
    }
    // With no lines read the fragment stays empty.
    filter.fragment = where;
    return filter;
}

} // namespace ConditionFilter

ConditionFilterDialog::ConditionFilterDialog(DataGrid &grid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_grid(grid), m_join(new QComboBox(this)), m_column(new QComboBox(this)),
      m_comparison(new QComboBox(this)), m_value(new QComboBox(this)),
      m_lines(new QPlainTextEdit(this)),
      m_add(new QPushButton(QStringLiteral("添加条件(&A)"), this)),
      m_clear(new QPushButton(QStringLiteral("清空条件(&D)"), this)),
      m_ok(new QPushButton(QStringLiteral("确定(&O)"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消(&C)"), this))
{
    setObjectName(QStringLiteral("FormSetColor"));
    setWindowTitle(QStringLiteral("记录筛选"));
    setFixedSize(525, 295);
    m_join->setObjectName(QStringLiteral("cbb3"));
    m_column->setObjectName(QStringLiteral("cbb1"));
    m_comparison->setObjectName(QStringLiteral("cbb2"));
    m_value->setObjectName(QStringLiteral("edt1"));
    m_lines->setObjectName(QStringLiteral("lst1"));
    m_add->setObjectName(QStringLiteral("btn1"));
    m_clear->setObjectName(QStringLiteral("btn2"));
    m_ok->setObjectName(QStringLiteral("btn3"));
    m_cancel->setObjectName(QStringLiteral("btn4"));

    // The captions and field names come as parallel lists; chosenField() relies on a caption and
    // its field sharing an index.
    const GridColumns columns = GridColumns::of(grid);
    m_fields = columns.fields;
    m_titles = columns.titles;
    m_join->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
    m_comparison->addItems(ConditionFilter::comparisonWords());
    m_value->setEditable(true);
    m_value->setInsertPolicy(QComboBox::NoInsert);
    m_column->addItems(m_titles);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *form = new QGridLayout;
    form->addWidget(m_join, 1, 0);
    form->addWidget(new QLabel(QStringLiteral("项目"), this), 0, 1);
    form->addWidget(m_column, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("条件"), this), 0, 2);
    form->addWidget(m_comparison, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("值"), this), 0, 3);
    form->addWidget(m_value, 1, 3);
    form->setColumnStretch(3, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_clear);
    side->addStretch();
    side->addWidget(m_ok);
    side->addWidget(m_cancel);
    auto *body = new QHBoxLayout;
    body->addWidget(m_lines, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(body, 1);

    m_ok->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &ConditionFilterDialog::addCondition);
    connect(m_clear, &QPushButton::clicked, this, &ConditionFilterDialog::clearLines);
    // Applying reads the database: a failure there reaches the user.
    connectGuarded(m_ok, &QPushButton::clicked, this, &ConditionFilterDialog::apply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_column, &QComboBox::currentIndexChanged, this, [this] { fillSamples(); });
    if (!m_titles.isEmpty())
        m_column->setCurrentIndex(0); // fills the samples
    // When a fill is already waiting for rows, this call only clears the value box, because
    // m_samplesWaiting stops a second request.
    fillSamples();
}

QString ConditionFilterDialog::chosenField() const
{
    // The last column whose caption is the chosen text.
    QString field;
    // Returns an empty text when no caption matches the box's text.
    for (int i = 0; i < m_titles.size(); ++i) {
        if (m_titles.at(i) == m_column->currentText())
            field = m_fields.at(i);
    }
    return field;
}

QStringList ConditionFilterDialog::lines() const
{
    QStringList result;
    for (const QString &line : m_lines->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            result.append(line);
    }
    return result;
}

void ConditionFilterDialog::fillSamples()
{
    m_value->clear();
    DataSet *set = m_grid.dataSet();
    if (!set || !set->isOpen() || m_samplesWaiting)
        return; // a fill waiting for the rows takes the column chosen when they come
    // A list still arriving gives its samples from the event loop, once its first row is in.
    m_samplesWaiting = true;
    // When whenRowsKnown reports false the flag is dropped at once, so a later change of column
    // can ask again.
    if (!set->whenRowsKnown(this, [this] {
            m_samplesWaiting = false;
            guarded([this] { fillSamplesFromRows(); });
        }))
        m_samplesWaiting = false;
}

void ConditionFilterDialog::fillSamplesFromRows()
{
    m_value->clear();
    DataSet *set = m_grid.dataSet();
    const QString field = chosenField();
    if (!set || !set->isOpen() || set->isEmpty() || field.isEmpty())
        return;
    const int index = set->fieldIndex(field);
    if (index < 0)
        return;
    set->suspendViews();
    int row = 0;
    QStringList samples;
    // Advances one row per sample until the last row, which then repeats: with three rows the ten
    // samples are the texts of rows 0, 1, 2, 2, 2, 2, 2, 2, 2, 2.
    for (int i = 0; i < 10; ++i) {
        samples.append(cellText(*set, row, index));
        if (i < 9 && row + 1 < set->rowCount())
            ++row;
    }
    // The set is left on the last sampled row, at most row 9; the views stay suspended until after
    // the move.
    set->setCurrentRow(row);
    set->resumeViews();
    m_value->addItems(samples);
    m_value->setCurrentIndex(0);
}

void ConditionFilterDialog::addCondition()
{
    // The value is not trimmed here, so a value made only of spaces still gives a line.
    if (m_column->currentText().trimmed().isEmpty() ||
        m_comparison->currentText().trimmed().isEmpty() || m_value->currentText().isEmpty())
        return;
    const QString field = chosenField();
    if (field.isEmpty())
        return;
    const QString line =
        ConditionFilter::condition(field, m_comparison->currentText(), m_value->currentText());
    // The first line is written without a join, as parse() requires.
    if (lines().isEmpty()) {
        m_lines->setPlainText(line);
        return;
    }
    const QString join = ConditionFilter::joinOf(m_join->currentText());
    if (join.isEmpty())
        return;
    m_lines->appendPlainText(join + QLatin1Char(' ') + line);
}

void ConditionFilterDialog::clearLines()
{
    if (lines().isEmpty())
        return;
    // The lines are only cleared once the user confirms.
    if (Prompter::instance().askWithCancel(QStringLiteral("提示"), QStringLiteral("确认清除")))
        m_lines->clear();
}

void ConditionFilterDialog::apply()
{
    // With no lines yet, a typed value is taken as the only condition, so OK works without
    // pressing "Add".
    if (lines().isEmpty()) {
        if (m_value->currentText().trimmed().isEmpty())
            return;
        addCondition();
    }
    DataSet *set = m_grid.dataSet();
    if (!set)
        return;
    // Only parse errors are caught here; any other failure while applying passes to the guard set
    // up in the constructor.
    try {
        SqlFilter::apply(*set, ConditionFilter::parse(*set, lines()));
    } catch (const ConditionFilter::Error &error) {
        // Clearing the filter leaves the set unfiltered when a line fails, and the dialog stays
        // open for the lines to be corrected.
        set->clearFilter();
        Prompter::instance().notice(InputError::noticeTitle(), error.text());
        return;
    }
    accept();
}

void FilterGrid(DataGrid *grid)
{
    DataSet *set = grid ? grid->dataSet() : nullptr;
    if (!set || !set->isOpen())
        return;
    set->clearFilter(); // a filter that left no rows still counts its rows as there
    // The list read anew without its filter may still be arriving: the dialog opens from the
    // event loop once its first row is in, and not on an empty list.
    QPointer<DataGrid> shown(grid);
    // Tells a call made at once, while FilterGrid is still running, from a later one made from the
    // event loop; only the later one is wrapped in guarded().
    auto later = std::make_shared<bool>(false);
    set->whenRowsKnown(grid, [shown, set, later] {
        const auto open = [shown, set] {
            // The grid may have closed, changed its set or lost its rows while the list was still
            // arriving; the dialog then does not open.
            if (!shown || shown->dataSet() != set || !set->isOpen() || set->isEmpty())
                return;
            ConditionFilterDialog dialog(*shown, shown->window());
            dialog.exec();
        };
        if (*later)
            guarded(open);
        else
            open();
    });
    *later = true;
}
