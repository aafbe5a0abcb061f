/*
 * Presents a DataSet as a flat Qt table model: its rows are the rows read so far and its columns
 * are the fields. It keeps a selection model's current index in step with the data set's current
 * row. The constructor turns each pair of data-set reset, insert, append and remove signals into
 * the matching model begin and end calls. The resetting, inserting and removing flags make sure an
 * end is only called after its begin. View edits go through setData, which moves the current row,
 * sets the field, may post, and cancels when posting fails. The syncing flag stops the two
 * directions of row syncing from feeding each other.
 */
#include "datasetmodel.h"

#include <cstdio>
#include <exception>
#include <limits>

#include <QDateTime>
#include <QMetaObject>
#include <QSet>
#include <QTime>

#include "displaytext.h"
#include "explainederror.h"
#include "handlerguard.h"

// State shared by the constructor's signal handlers, syncSelection and the editing methods. It is
// held behind d and deleted in the destructor.
struct DataSetModel::Private {
    QPointer<DataSet> dataSet;
    QItemSelectionModel *selection = nullptr;
    QHash<QString, QString> titles; // by lower-case field name
    std::function<QVariant(const DataSet &, int)> colour;
    bool readOnly = false;
    QSet<QString> readOnlyFields; // lower-case
    bool postOnEdit = true;

    bool resetting = false; // between aboutToReset and reset of the data set
    bool inserting = false;
    bool removing = false;
    bool syncing = false; // moving the selection to the data set's row, or the other way
    // Field of the current cell, so the current column stays when the rows are read again
    // (a reset clears the selection, and a closed data set has no columns).
    QString currentField;
};

namespace {

// The kinds that data() aligns to the right. Bool is left out because its cells are centred.
bool isNumeric(FieldKind kind)
{
    return kind == FieldKind::Currency || kind == FieldKind::Double || kind == FieldKind::Integer ||
           kind == FieldKind::Counter;
}

} // namespace

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), d(new Private)
{
    d->dataSet = dataSet;
    d->selection = new QItemSelectionModel(this, this);

    // The data set may be suspended already: its aboutToReset has then been sent.
    d->resetting = dataSet->viewsSuspended();
    if (d->resetting)
        beginResetModel();

    // The flag stops a second aboutToReset, arriving before reset, from starting another model
    // reset.
    connect(dataSet, &DataSet::aboutToReset, this, [this] {
        if (!d->resetting) {
            d->resetting = true;
            beginResetModel();
        }
    });
    // A reset without a preceding aboutToReset still gets a begin here, because endResetModel
    // needs one. The selection is placed again afterwards.
    connect(dataSet, &DataSet::reset, this, [this] {
        if (!d->resetting)
            beginResetModel();
        d->resetting = false;
        endResetModel();
        syncSelection();
    });
    // During a reset the row count is stale, so syncing waits for the reset handler, which syncs
    // itself.
    connect(dataSet, &DataSet::currentRowChanged, this, [this] {
        if (!d->resetting)
            syncSelection();
    });
    // Repaints the whole row across every column. A row beyond the rows read so far has no model
    // index yet.
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        if (d->resetting || row < 0 || row >= rowCount() || columnCount() == 0)
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // inserting records that this model called begin, so rowInserted only ends an insert begun
    // here. During a reset, neither half reaches the views.
    connect(dataSet, &DataSet::aboutToInsertRow, this, [this](int row) {
        if (d->resetting)
            return;
        d->inserting = true;
        beginInsertRows({}, row, row);
    });
    connect(dataSet, &DataSet::rowInserted, this, [this] {
        if (d->inserting) {
            d->inserting = false;
            endInsertRows();
        }
    });
    // Rows read in one batch reach the views as a single insert from first to last.
    connect(dataSet, &DataSet::aboutToAppendRows, this, [this](int first, int last) {
        if (d->resetting)
            return;
        d->inserting = true;
        beginInsertRows({}, first, last);
    });
    connect(dataSet, &DataSet::rowsAppended, this, [this] {
        if (d->inserting) {
            d->inserting = false;
            endInsertRows();
        }
    });
    // removing pairs aboutToRemoveRow with rowRemoved, in the same way inserting pairs the insert
    // signals.
    connect(dataSet, &DataSet::aboutToRemoveRow, this, [this](int row) {
        if (d->resetting)
            return;
        d->removing = true;
        beginRemoveRows({}, row, row);
    });
    connect(dataSet, &DataSet::rowRemoved, this, [this] {
        if (d->removing) {
            d->removing = false;
            endRemoveRows();
        }
    });
    // Views are told the whole table changed. resetting is cleared so it no longer holds back the
    // handlers above.
    connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        d->resetting = false;
        endResetModel();
    });

    // A view moving its current index moves the data set's current row, and so every view's.
    connect(d->selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // The field is remembered even for moves ignored below, so syncSelection can
                // return to the same column after a reset.
                if (current.isValid() && d->dataSet && current.column() < columnCount())
                    d->currentField = d->dataSet->fieldName(current.column());
                // While rows come and go the selection model shifts its current index
                // itself; the data set places its own row then.
                if (d->syncing || d->resetting || d->inserting || d->removing || !d->dataSet ||
                    !current.isValid() || current.row() == d->dataSet->currentRow())
                    return;
                // syncing stops syncSelection, which the data set's currentRowChanged triggers,
                // from moving the selection back in the middle of this move.
                d->syncing = true;
                try {
                    explainFailure(DataSet::editNotSavedText(),
                                   [this, &current] { d->dataSet->setCurrentRow(current.row()); });
                } catch (...) {
                    // A pending edit could not be posted: the data set has taken it back and
                    // the row stays where it was.
                    reportFailure(std::current_exception());
                }
                d->syncing = false;
                // If the data set kept its old row, the selection is moved back later through the
                // event queue. This lets the selection model finish the change it is announcing
                // first.
                if (d->dataSet && d->dataSet->currentRow() != current.row())
                    QMetaObject::invokeMethod(
                        this, [this] { syncSelection(); }, Qt::QueuedConnection);
            });
}

DataSetModel::~DataSetModel()
{
    delete d;
}

// Moves the current index onto the data set's current row and keeps the current column. With no
// current index it looks up the remembered field, and it falls back to column 0 when fieldIndex
// gives -1.
void DataSetModel::syncSelection()
{
    if (!d->dataSet || d->syncing)
        return;
    const int row = d->dataSet->currentRow();
    const QModelIndex current = d->selection->currentIndex();
    d->syncing = true;
    // With no current row, or a row not yet read, the view is left with no current index.
    if (row < 0 || row >= rowCount() || columnCount() == 0) {
        if (current.isValid())
            d->selection->clear();
    } else if (!current.isValid() || current.row() != row) {
        int column = current.isValid() ? current.column() : -1;
        if (column < 0 && !d->currentField.isEmpty())
            column = d->dataSet->fieldIndex(d->currentField);
        column = qMax(0, column);
        // Selects the whole row and replaces any earlier selection.
        d->selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }
    d->syncing = false;
}

DataSet *DataSetModel::dataSet() const
{
    return d->dataSet;
}

QItemSelectionModel *DataSetModel::selectionModel() const
{
    return d->selection;
}

// Titles are keyed by lower-case name. The header repaints only when the data set has the field
// right now.
void DataSetModel::setColumnTitle(const QString &field, const QString &title)
{
    d->titles.insert(field.toLower(), title);
    const int column = d->dataSet ? d->dataSet->fieldIndex(field) : -1;
    if (column >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString DataSetModel::columnTitle(const QString &field) const
{
    // A field without a title shows its own name.
    return d->titles.value(field.toLower(), field);
}

// Only the foreground role is signalled, for every cell, since the colour function decides per
// row.
void DataSetModel::setRowColour(std::function<QVariant(const DataSet &, int)> colour)
{
    d->colour = std::move(colour);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ForegroundRole});
}

void DataSetModel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool DataSetModel::isReadOnly() const
{
    return d->readOnly;
}

void DataSetModel::setFieldReadOnly(const QString &field, bool readOnly)
{
    if (readOnly)
        d->readOnlyFields.insert(field.toLower());
    else
        d->readOnlyFields.remove(field.toLower());
}

void DataSetModel::setPostOnEdit(bool post)
{
    d->postOnEdit = post;
}

bool DataSetModel::postOnEdit() const
{
    return d->postOnEdit;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // Rows still pending show once they are read (DataSet::rowsAppended).
    return parent.isValid() || !d->dataSet ? 0 : d->dataSet->rowsRead();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !d->dataSet ? 0 : d->dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const DataSet &dataSet = *d->dataSet;
    const FieldKind kind = dataSet.fieldKind(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Bool cells show only a check box, with no text.
        if (kind == FieldKind::Bool)
            return {};
        return DisplayText::of(dataSet.value(index.row(), index.column()), kind);
    // A QDateTime at exactly midnight is returned as its date. A qint64 in int range becomes an
    // int: 42 becomes int 42, while 3000000000 stays qint64.
    case Qt::EditRole: {
        const QVariant value = dataSet.value(index.row(), index.column());
        if (value.metaType().id() == QMetaType::QDateTime &&
            value.toDateTime().time() == QTime(0, 0))
            return QVariant(value.toDateTime().date());
        if (value.metaType().id() == QMetaType::LongLong) {
            const qint64 number = value.toLongLong();
            if (number >= std::numeric_limits<int>::min() &&
                number <= std::numeric_limits<int>::max())
                return QVariant(int(number));
        }
        return value;
    }
    case Qt::CheckStateRole:
        if (kind != FieldKind::Bool)
            return {};
        return dataSet.value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        // Without a colour function the view uses its own foreground.
        return d->colour ? d->colour(dataSet, index.row()) : QVariant();
    case Qt::TextAlignmentRole:
        if (kind == FieldKind::Bool)
            return int(Qt::AlignCenter);
        if (isNumeric(kind))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// A Bool field accepts only a check-state change and other fields only an edit, each only when
// flags() allows it. Anything else returns false without touching the data set.
bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    const Qt::ItemFlags itemFlags = flags(index);
    DataSet *dataSet = d->dataSet;
    const bool check = dataSet->fieldKind(index.column()) == FieldKind::Bool;
    QVariant newValue;
    if (check && role == Qt::CheckStateRole && (itemFlags & Qt::ItemIsUserCheckable))
        newValue = value.toInt() == Qt::Checked;
    else if (!check && role == Qt::EditRole && (itemFlags & Qt::ItemIsEditable))
        newValue = value;
    else
        return false;
    try {
        explainFailure(QStringLiteral("这一格的修改没有保存，表里仍是原来的值。"), [&] {
            // setField works on the current row, so the edited row is made current first.
            if (dataSet->currentRow() != index.row())
                dataSet->setCurrentRow(index.row());
            dataSet->setField(dataSet->fieldName(index.column()), newValue);
            if (d->postOnEdit)
                dataSet->post();
        });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The grid goes back to the stored value before the user is told.
        if (d->postOnEdit && dataSet->state() == DataSet::State::Edit) {
            try {
                dataSet->cancel();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "The unsaved edit could not be undone: %s\n", e.what());
            }
        }
        reportFailure(error);
        return false;
    }
    return true;
}

// Row headers count from 1. Column headers show the title, or the field name when no title was
// set.
QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    return columnTitle(d->dataSet->fieldName(section));
}

// A read-only model, a field the data set does not allow writing, or a field marked read-only
// leaves cells selectable but not editable. A writable Bool becomes checkable instead of editable.
Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const DataSet &dataSet = *d->dataSet;
    if (d->readOnly || !dataSet.isFieldWritable(index.column()) ||
        d->readOnlyFields.contains(dataSet.fieldName(index.column()).toLower()))
        return result;
    if (dataSet.fieldKind(index.column()) == FieldKind::Bool)
        return result | Qt::ItemIsUserCheckable;
    return result | Qt::ItemIsEditable;
}

// The data set sorts itself on this one field. A failure is reported here and not passed on to the
// caller.
void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!d->dataSet || column < 0 || column >= columnCount())
        return;
    try {
        d->dataSet->sortBy({{d->dataSet->fieldName(column), order}});
    } catch (...) {
        reportFailure(std::current_exception());
    }
}
