/*
 * Shows a borderless pick list under an editor and returns the chosen row's texts.
 * pickWindowPlacement works out the window's rectangle from the work area. The window puts a
 * read-only, locally sorted grid over the data set and sizes its columns from their titles and
 * values. confirm() collects the named fields' texts into m_picked and accepts. Losing activation
 * rejects, except while confirm's failure box is up (m_reporting) or while done() is hiding the
 * window (m_closing). PickValue builds the window, places it, runs it modally and returns what was
 * picked.
 */
#include "valuepickwindow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "controltable.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "handlerguard.h"

QRect pickWindowPlacement(const QRect &workArea, const QRect &editor, const QSize &size)
{
    const QRect &w = workArea;
    // QRect's right() and bottom() lie one pixel inside; the edges here are the outer ones.
    const int wRight = w.x() + w.width();
    const int wBottom = w.y() + w.height();
    int width = size.width();
    int height = size.height();
    int left = editor.x();
    // The window starts one pixel past the editor's outer bottom edge.
    int top = editor.y() + editor.height() + 1;

    // The width shrinks to the work area's. The window then moves left so that its right edge
    // stays inside, but never past the work area's left edge.
    if (w.width() < width)
        width = w.width();
    if (left + width > wRight)
        left = wRight - width;
    if (left < w.x())
        left = w.x();
    const int roomAbove = editor.y() - w.y();
    const int roomBelow = wBottom - editor.y() - editor.height();
    // With a work area of 1920 by 1040 and an editor at (1800, 1000) that is 100 by 20, a 339 by
    // 229 window gets left 1581. It would reach 1250, below 1040, and there are 1000 pixels above
    // against 20 below, so top becomes 771.
    if (top + height > wBottom && roomAbove > roomBelow)
        top = editor.y() - height;
    // When the window is placed above and does not fit, its top is held at the work area and the
    // height shrinks instead; whatever still overhangs the bottom is cut next.
    if (top < w.y()) {
        height -= w.y() - top;
        top = w.y();
    }
    if (top + height > wBottom)
        height = wBottom - top;
    return {left, top, width, height};
}

namespace {

using Control = ValuePickWindow::Control;
// Only Ok and Cancel have handlers here. Add and Change get an object name and a caption only.
const ControlInfo<ValuePickWindow, Control> controls[] = {
    {Control::List, "DBGridEh1"},
    {Control::Ok, "SpeedButton1", "确定(&O)", &ValuePickWindow::confirm},
    {Control::Cancel, "SpeedButton2", "取消(&C)", &ValuePickWindow::reject},
    {Control::Add, "SpeedButton3", "新增(&A)"},
    {Control::Change, "BitBtn1", "修改(&E)"},
};

QPushButton *makeButton(Control control, ValuePickWindow *window)
{
    QPushButton *button = makePlainButton(controls, control, window);
    // No button becomes the dialog's default, so Enter presses none of them; on the list,
    // eventFilter takes Enter.
    button->setAutoDefault(false);
    return button;
}

} // namespace

ValuePickWindow::ValuePickWindow(DataSet &query, const QStringList &fields, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_query(query), m_fields(fields), m_model(new DataSetModel(&query, this))
{
    setObjectName(QStringLiteral("TFormSelect"));
    setWindowTitle(QStringLiteral("请选择"));
    resize(designSize());

    m_model->setReadOnly(true);
    m_grid = named(controls, Control::List, new DataGrid(this));
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->setRowNumbers(false);
    m_grid->setTitleButtons(true);
    m_grid->setAutoSortMarking(true);
    m_grid->setMultiSortMarking(true);
    m_grid->setSortLocal(true);
    QList<DataGrid::Column> columns;
    const QFontMetrics metrics(font());
    // Each column is as wide as its title plus 16, widened to the widest text among the first 200
    // rows. A title of 40 pixels and a widest value of 120 pixels give 136. Rows past 200 are not
    // measured.
    for (const QString &field : query.fieldNames()) {
        int width = metrics.horizontalAdvance(field) + 16;
        for (int row = 0; row < query.rowCount() && row < 200; ++row)
            width = qMax(width, metrics.horizontalAdvance(query.value(row, field).toString()) + 16);
        columns << DataGrid::Column::of(field, field, width);
    }
    m_grid->setColumns(columns);
    QTableView *view = m_grid->view();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide(); // no indicator column
    view->setAlternatingRowColors(true);
    // The filter on the view lets eventFilter catch Enter before the view acts on it.
    view->installEventFilter(this);

    m_ok = makeButton(Control::Ok, this);
    m_cancel = makeButton(Control::Cancel, this);
    m_add = makeButton(Control::Add, this);
    // Add and Change are made but never shown, which is why PickValue ignores its hooks.
    m_add->setVisible(false);
    m_change = makeButton(Control::Change, this);
    m_change->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(m_add);
    buttons->addWidget(m_change);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // A double click confirms just as "确定(&O)" does.
    connect(view, &QAbstractItemView::doubleClicked, this, &ValuePickWindow::confirm);
}

ValuePickWindow::~ValuePickWindow() = default;

void ValuePickWindow::confirm()
{
    QStringList texts;
    for (const QString &field : m_fields) {
        // Fields are checked only on an open data set. A closed one gives an empty text for every
        // field, so fields "a" and "b" give two empty strings.
        if (m_query.isOpen() && m_query.fieldIndex(field) < 0) {
            // The failure box takes the activation: the window must outlive it.
            m_reporting = true;
            reportFailure(std::make_exception_ptr(
                DatabaseError(QStringLiteral("Field '%1' not found").arg(field))));
            m_reporting = false;
            // On an unknown field, m_picked keeps its earlier value and the window stays open.
            return;
        }
        texts << (m_query.isOpen() ? m_query.text(field) : QString());
    }
    // m_picked is set before accept(), so PickValue can read it after exec() returns.
    m_picked = texts;
    accept();
}

void ValuePickWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QHeaderView *header = m_grid->view()->horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        // As wide as the title with the skin's padding and the room of the sort mark, now that
        // the header has its style; the values alone may leave the title cut at both ends.
        const int wanted = qMax(header->sectionSize(section), header->sectionSizeHint(section));
        // Columns are never made wider than widestColumn (320) here.
        header->resizeSection(section, qMin(wanted, widestColumn));
    }
    // After the resizing, the list is scrolled back to its first column.
    m_grid->view()->horizontalScrollBar()->setValue(0);
}

void ValuePickWindow::done(int result)
{
    // Hiding deactivates the window: that is no second way out.
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

bool ValuePickWindow::event(QEvent *event)
{
    // Activating another window closes the list without a choice.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !m_reporting && !m_closing)
        reject();
    return QDialog::event(event);
}

bool ValuePickWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a row confirms it, before the view can take it for editing.
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            // Returning true consumes the key, so neither the view nor the dialog sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QStringList> PickValue(const QRect &editor, DataSet &query, const QStringList &fields,
                                     const std::function<void()> &addHook,
                                     const std::function<void()> &editHook)
{
    // The add and edit buttons stay hidden, so the hooks have nothing to serve.
    Q_UNUSED(addHook);
    Q_UNUSED(editHook);
    ValuePickWindow window(query, fields);
    // The screen under the editor's centre is used, else the primary one. With neither, the work
    // area is the window's own size at the editor's corner.
    const QScreen *screen = QGuiApplication::screenAt(editor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect workArea =
        screen ? screen->availableGeometry() : QRect(editor.topLeft(), window.size());
    window.setGeometry(pickWindowPlacement(workArea, editor, ValuePickWindow::designSize()));
    // exec() blocks until the window closes; the window is local, so its result is copied out
    // before it goes.
    window.exec();
    return window.picked();
}
