#include "conditionfilter.h"

#include <memory>

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "gridvalues.h"
#include "prompter.h"

namespace ConditionFilter {

namespace {

struct Word {
    const char *word;
    const char *op;
};

constexpr Word comparisons[] = {
    {"包含", "like"}, {"等于", "="},        {"不等于", "<>"},     {"大于", ">"},
    {"小于", "<"},    {"大于或等于", ">="}, {"小于或等于", "<="}, {"不包含", "not like"},
};

QString foldLatin(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return result;
}

enum class Op { Like, NotLike, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };

struct Condition {
    int field = -1;
    FieldKind kind = FieldKind::Text;
    Op op = Op::Equal;
    QString text; // the literal, case folded for text comparisons
    double number = 0;
    QDateTime moment;
};

bool isNumeric(FieldKind kind)
{
    return kind == FieldKind::Currency || kind == FieldKind::Double || kind == FieldKind::Integer ||
           kind == FieldKind::Counter;
}

template <typename T> bool compare(const T &a, const T &b, Op op)
{
    switch (op) {
    case Op::Equal:
        return a == b;
    case Op::NotEqual:
        return a != b;
    case Op::Greater:
        return b < a;
    case Op::Less:
        return a < b;
    case Op::GreaterEqual:
        return !(a < b);
    case Op::LessEqual:
        return !(b < a);
    default:
        return false;
    }
}

bool holds(const Condition &c, const DataSet &set, int rawRow)
{
    const QVariant value = set.rawValue(rawRow, c.field);
    if (c.op == Op::Like || c.op == Op::NotLike) {
        const bool match = likeMatches(GridValues::filterText(value, c.kind), c.text);
        return c.op == Op::Like ? match : !match;
    }
    if (isNumeric(c.kind)) {
        if (value.isNull())
            return false;
        return compare(value.toDouble(), c.number, c.op);
    }
    if (c.kind == FieldKind::Date) {
        const QDateTime moment = value.toDateTime();
        if (value.isNull() || !moment.isValid())
            return false;
        return compare(moment, c.moment, c.op);
    }
    return compare(foldLatin(GridValues::filterText(value, c.kind)), c.text, c.op);
}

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

QString operatorOf(const QString &comparisonWord)
{
    for (const Word &w : comparisons) {
        if (comparisonWord == QString::fromUtf8(w.word))
            return QLatin1String(w.op);
    }
    return {};
}

QString joinOf(const QString &joinWord)
{
    if (joinWord == QStringLiteral("并且"))
        return QStringLiteral("and");
    if (joinWord == QStringLiteral("或者"))
        return QStringLiteral("or");
    return {};
}

QString quoted(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString condition(const QString &field, const QString &comparisonWord, const QString &value)
{
    const QString op = operatorOf(comparisonWord);
    const bool like = op.endsWith(QLatin1String("like"));
    const QString literal = quoted(like ? QLatin1Char('%') + value + QLatin1Char('%') : value);
    return field + QLatin1Char(' ') + op + QLatin1Char(' ') + literal;
}

bool likeMatches(const QString &text, const QString &pattern)
{
    const QString subject = foldLatin(text);
    const QStringList pieces = foldLatin(pattern).split(QLatin1Char('%'));
    if (pieces.size() == 1)
        return subject == pieces.first();
    int pos = 0;
    if (!subject.startsWith(pieces.first()))
        return false;
    pos = pieces.first().size();
    for (int i = 1; i < pieces.size() - 1; ++i) {
        const int at = subject.indexOf(pieces.at(i), pos);
        if (at < 0)
            return false;
        pos = at + pieces.at(i).size();
    }
    const QString &last = pieces.last();
    return subject.size() - pos >= last.size() && subject.endsWith(last);
}

std::function<bool(const DataSet &, int rawRow)> parse(const DataSet &set, const QStringList &lines)
{
    struct Step {
        bool orJoin = false;
        Condition condition;
    };
    auto steps = std::make_shared<QList<Step>>();
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        Scanner scan(line);
        Step step;
        const QString first = scan.peekWord().toLower();
        if (first == QLatin1String("and") || first == QLatin1String("or")) {
            if (steps->isEmpty())
                fail(line);
            scan.word();
            step.orJoin = first == QLatin1String("or");
        } else if (!steps->isEmpty()) {
            fail(line);
        }
        Condition &c = step.condition;
        const QString field = scan.word();
        c.field = field.isEmpty() ? -1 : set.fieldIndex(field);
        if (c.field < 0)
            fail(line);
        c.kind = set.fieldKind(c.field);
        const QString opWord = scan.peekWord().toLower();
        if (opWord == QLatin1String("like")) {
            scan.word();
            c.op = Op::Like;
        } else if (opWord == QLatin1String("not")) {
            scan.word();
            if (scan.word().toLower() != QLatin1String("like"))
                fail(line);
            c.op = Op::NotLike;
        } else {
            const QString symbol = scan.symbol();
            static const QList<QPair<QString, Op>> ops = {
                {QStringLiteral("="), Op::Equal},         {QStringLiteral("<>"), Op::NotEqual},
                {QStringLiteral(">"), Op::Greater},       {QStringLiteral("<"), Op::Less},
                {QStringLiteral(">="), Op::GreaterEqual}, {QStringLiteral("<="), Op::LessEqual}};
            bool known = false;
            for (const auto &[text, op] : ops) {
                if (symbol == text) {
                    c.op = op;
                    known = true;
                }
            }
            if (!known)
                fail(line);
        }
        QString literal;
        if (!scan.literal(&literal) || !scan.atEnd())
            fail(line);
        if (c.op == Op::Like || c.op == Op::NotLike) {
            c.text = literal;
        } else if (isNumeric(c.kind)) {
            bool ok = false;
            c.number = literal.trimmed().toDouble(&ok);
            if (!ok)
                fail(line);
        } else if (c.kind == FieldKind::Date) {
            const QString text = literal.trimmed();
            c.moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd H:mm:ss"));
            if (!c.moment.isValid())
                c.moment =
                    QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (!c.moment.isValid())
                fail(line);
        } else {
            c.text = foldLatin(literal);
        }
        steps->append(step);
    }
    if (steps->isEmpty())
        return {};
    return [steps](const DataSet &data, int rawRow) {
        bool result = false;
        for (int i = 0; i < steps->size(); ++i) {
            const Step &step = steps->at(i);
            if (i == 0)
                result = holds(step.condition, data, rawRow);
            else if (step.orJoin)
                result = result || holds(step.condition, data, rawRow);
            else
                result = result && holds(step.condition, data, rawRow);
        }
        return result;
    };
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
    connect(m_ok, &QPushButton::clicked, this, &ConditionFilterDialog::apply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_column, &QComboBox::currentIndexChanged, this, [this] { fillSamples(); });
    if (!m_titles.isEmpty())
        m_column->setCurrentIndex(0); // fills the samples
    fillSamples();
}

QString ConditionFilterDialog::chosenField() const
{
    // The last column whose caption is the chosen text.
    QString field;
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
    const QString field = chosenField();
    if (!set || !set->isOpen() || set->isEmpty() || field.isEmpty())
        return;
    const int index = set->fieldIndex(field);
    if (index < 0)
        return;
    set->suspendViews();
    int row = 0;
    QStringList samples;
    for (int i = 0; i < 10; ++i) {
        samples.append(cellText(*set, row, index));
        if (i < 9 && row + 1 < set->rowCount())
            ++row;
    }
    set->setCurrentRow(row);
    set->resumeViews();
    m_value->addItems(samples);
    m_value->setCurrentIndex(0);
}

void ConditionFilterDialog::addCondition()
{
    if (m_column->currentText().trimmed().isEmpty() ||
        m_comparison->currentText().trimmed().isEmpty() || m_value->currentText().isEmpty())
        return;
    const QString field = chosenField();
    if (field.isEmpty())
        return;
    const QString line =
        ConditionFilter::condition(field, m_comparison->currentText(), m_value->currentText());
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
    if (Prompter::instance().askWithCancel(QStringLiteral("提示"), QStringLiteral("确认清除")))
        m_lines->clear();
}

void ConditionFilterDialog::apply()
{
    if (lines().isEmpty()) {
        if (m_value->currentText().trimmed().isEmpty())
            return;
        addCondition();
    }
    DataSet *set = m_grid.dataSet();
    if (!set)
        return;
    try {
        const auto predicate = ConditionFilter::parse(*set, lines());
        if (predicate)
            set->setFilter(predicate);
        else
            set->clearFilter();
    } catch (const ConditionFilter::Error &error) {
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
    if (set->isEmpty())
        return;
    ConditionFilterDialog dialog(*grid, grid->window());
    dialog.exec();
}
