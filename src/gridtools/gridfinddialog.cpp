/*
 * Finds a row of the grid's data set whose cell in one chosen column matches a text, and makes it
 * the current row. The dialog keeps two combo boxes in step: the visible one lists the column
 * titles and the hidden one the field names at the same positions, so the chosen title's index
 * picks the field. Find and Find next both go through GridFind::search, which reads the whole
 * list, scans the rows with views suspended and shows a notice on a miss. Find closes the dialog
 * on a hit, while Find next leaves it open for the next press.
 */
#include "gridfinddialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridcolumns.h"
#include "prompter.h"

namespace GridFind {

// Subtracting 32 moves a-z onto A-Z in Unicode, so "aBc中" becomes "ABC中" and every other character
// is kept.
QString upperLatin(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return result;
}

// Without case sensitivity both sides are upper-cased first: "Apple pie" sought as "PIE" compares
// "APPLE PIE" with "PIE", which matches by containment but not as a whole value.
bool matches(const QString &value, const QString &sought, bool wholeValue, bool caseSensitive)
{
    const QString a = caseSensitive ? value : upperLatin(value);
    const QString b = caseSensitive ? sought : upperLatin(sought);
    return wholeValue ? a == b : a.contains(b);
}

bool search(DataGrid &grid, const QString &field, const QString &sought, bool fromNext,
            bool wholeValue, bool caseSensitive)
{
    DataSet *set = usableDataSet(&grid);
    if (!set)
        return false;
    set->fetchAll(); // the search goes to the end of the list
    const int index = set->fieldIndex(field);
    // With fromNext the scan starts one row below this row, so repeated presses step through
    // successive matches, and rows above it are not searched again.
    const int start = set->currentRow();
    int found = -1;
    // The views stay suspended across both the scan and the move of the current row, so the grid
    // is updated once on resume. An unknown field (index -1) skips the scan and ends as a miss.
    set->suspendViews();
    if (index >= 0) {
        for (int row = fromNext ? start + 1 : 0; row < set->rowCount(); ++row) {
            if (matches(cellText(*set, row, index), sought, wholeValue, caseSensitive)) {
                found = row;
                break;
            }
        }
    }
    if (found >= 0)
        set->setCurrentRow(found);
    set->resumeViews();
    if (found < 0) {
        Prompter::instance().notice(QStringLiteral("提示"),
                                    QStringLiteral("数据没找到，请重新输入条件"));
        return false;
    }
    return true;
}

} // namespace GridFind

namespace {

using Control = GridFindDialog::Control;
// Each entry gives a control's object name, its caption and, for the buttons, the dialog method
// that the button runs.
const ControlInfo<GridFindDialog, Control> controls[] = {
    {Control::Column, "edtCaption", "查找字段："},
    {Control::Field, "edtField"},
    {Control::Direction, "edtDirection", "搜索方向："},
    {Control::WholeValue, "checkAll", "全字匹配"},
    {Control::CaseSensitive, "chkUpCase", "区分大小写"},
    {Control::Text, "edtName", "查找内容："},
    {Control::Find, "bbFind", "查  找(&F)", &GridFindDialog::find},
    {Control::FindNext, "bbFindDown", "下一个(&D)", &GridFindDialog::findNext},
    {Control::Cancel, "bbNo", "取  消(&C)", &GridFindDialog::reject},
};

QString captionOf(Control control)
{
    return controlCaption(controls, control);
}

QComboBox *makeComboBox(Control control, QWidget *parent)
{
    return named(controls, control, new QComboBox(parent));
}

} // namespace

GridFindDialog::GridFindDialog(DataGrid &grid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_grid(grid), m_caption(makeComboBox(Control::Column, this)),
      m_field(makeComboBox(Control::Field, this)),
      m_direction(makeComboBox(Control::Direction, this)),
      m_whole(makeCaptioned<QCheckBox>(controls, Control::WholeValue, this)),
      m_case(makeCaptioned<QCheckBox>(controls, Control::CaseSensitive, this)),
      m_text(named(controls, Control::Text, new QLineEdit(this))),
      m_find(makePlainButton(controls, Control::Find, this)),
      m_findDown(makePlainButton(controls, Control::FindNext, this)),
      m_cancel(makePlainButton(controls, Control::Cancel, this))
{
    setObjectName(QStringLiteral("frmFindPublic"));
    setWindowTitle(QStringLiteral("记录查找"));
    setFixedSize(425, 135);
    m_field->hide();

    const GridColumns columns = GridColumns::of(grid);
    m_caption->addItems(columns.titles);
    m_field->addItems(columns.fields);
    m_direction->addItems({QStringLiteral("全部数据"), QStringLiteral("当前行向下")});
    m_direction->setCurrentIndex(0);
    // With no columns the index is -1, which searchFrom treats as nothing to search.
    m_caption->setCurrentIndex(columns.count() > 0 ? 0 : -1);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(captionOf(Control::Column), this), 0, 0);
    form->addWidget(m_caption, 0, 1);
    form->addWidget(new QLabel(captionOf(Control::Direction), this), 0, 2);
    form->addWidget(m_direction, 0, 3);
    form->addWidget(new QLabel(captionOf(Control::Text), this), 1, 0);
    form->addWidget(m_text, 1, 1, 1, 3);
    form->addWidget(m_whole, 2, 1);
    form->addWidget(m_case, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_find);
    buttons->addWidget(m_findDown);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Enter presses Find next, so the user can step through the matches without the dialog
    // closing.
    m_findDown->setDefault(true);
    m_find->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
}

bool GridFindDialog::searchFrom(bool fromNext)
{
    const int position = m_caption->currentIndex();
    // The hidden field list is filled in the same order as the titles, so the title's index names
    // its field. An index outside that list searches nothing.
    if (position < 0 || position >= m_field->count())
        return false;
    return GridFind::search(m_grid, m_field->itemText(position), m_text->text(), fromNext,
                            m_whole->isChecked(), m_case->isChecked());
}

void GridFindDialog::find()
{
    // An empty text would be contained in every cell, so nothing is searched.
    if (m_text->text().isEmpty())
        return;
    // Direction index 1 is "当前行向下" and searches below the current row; index 0 searches from the
    // first row. A hit closes the dialog.
    if (searchFrom(m_direction->currentIndex() == 1))
        accept();
}

void GridFindDialog::findNext()
{
    if (m_text->text().isEmpty())
        return;
    searchFrom(true);
}

void FindInGrid(DataGrid *grid)
{
    // There is no dialog when the grid gives no usable data set; otherwise the dialog runs modally
    // over the grid's window.
    if (!usableDataSet(grid))
        return;
    GridFindDialog dialog(*grid, grid->window());
    dialog.exec();
}
