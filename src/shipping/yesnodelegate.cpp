/*
 * Restricts chosen yes/no text fields of a DataGrid to a two-item drop-down. Each override first
 * asks isYesNoCell, which maps the view column to the grid's column and compares its field name
 * with the configured names, ignoring case. Any other cell, or any editor that is not a combo box,
 * is handled by GridDelegate.
 */
#include "yesnodelegate.h"

#include <QComboBox>

#include "datagrid.h"

YesNoDelegate::YesNoDelegate(DataGrid *grid, const QStringList &fields)
    : GridDelegate(grid), m_grid(grid), m_fields(fields)
{
}

QStringList YesNoDelegate::values()
{
    return {QStringLiteral("是"), QStringLiteral("否")};
}

bool YesNoDelegate::isYesNoCell(const QModelIndex &index) const
{
    const int column = m_grid->columnOfSection(index.column());
    // A negative column means the section is not one of the grid's columns, so it falls back to
    // the default editor.
    if (column < 0)
        return false;
    return m_fields.contains(m_grid->column(column).field, Qt::CaseInsensitive);
}

QWidget *YesNoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!isYesNoCell(index))
        return GridDelegate::createEditor(parent, option, index);
    auto *list = new QComboBox(parent);
    list->setEditable(false);
    list->addItems(values());
    list->setFrame(false);
    return list;
}

void YesNoDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *list = qobject_cast<QComboBox *>(editor);
    if (!list || !isYesNoCell(index)) {
        GridDelegate::setEditorData(editor, index);
        return;
    }
    const int at = list->findText(index.data(Qt::EditRole).toString());
    // A stored value outside the two, such as an empty string, finds -1 and opens on "否".
    list->setCurrentIndex(at >= 0 ? at : list->findText(QStringLiteral("否")));
}

void YesNoDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const
{
    auto *list = qobject_cast<QComboBox *>(editor);
    if (!list || !isYesNoCell(index)) {
        GridDelegate::setModelData(editor, model, index);
        return;
    }
    // The model is written only when the shown text is one of the two values; otherwise the cell
    // keeps its stored text.
    if (values().contains(list->currentText()))
        model->setData(index, list->currentText(), Qt::EditRole);
}
