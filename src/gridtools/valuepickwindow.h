#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QStringList>

class DataGrid;
class DataSet;
class DataSetModel;
class QPushButton;

// Where the pick window goes: just under the editor, kept inside the work area; above the
// editor when it would pass the bottom and there is more room above than below. A pure
// function of the work area, the editor's rectangle on the screen and the window's size.
QRect pickWindowPlacement(const QRect &workArea, const QRect &editor, const QSize &size);

// The pick window "请选择": a borderless, always-on-top list of an open data set's rows.
// "确定(&O)", a double click or Enter on a row take the named fields' texts of the current row
// and close it; "取消(&C)", Esc or the window losing activation close it with nothing. A field
// name the data set lacks is reported in the failure box and the window stays open.
class ValuePickWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { List, Ok, Cancel, Add, Change };

    ValuePickWindow(DataSet &query, const QStringList &fields, QWidget *parent = nullptr);
    ~ValuePickWindow() override;

    static QSize designSize() { return {339, 229}; }
    static constexpr int widestColumn = 320;

    // The texts taken by the last confirmation; nothing until a row was confirmed.
    std::optional<QStringList> picked() const { return m_picked; }

    DataGrid *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addButton() const { return m_add; }       // kept hidden
    QPushButton *changeButton() const { return m_change; } // kept hidden

    // Takes the named fields of the current row and closes; reports an unknown field.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet &m_query;
    QStringList m_fields;
    DataSetModel *m_model;
    DataGrid *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_add;
    QPushButton *m_change;
    std::optional<QStringList> m_picked;
    bool m_closing = false;
    bool m_reporting = false; // the failure box is up: deactivation does not close
};

// Shows a new pick window under an editor (its rectangle on the screen) over an open data set
// and waits for it. Returns the texts of the named fields of the row the user confirmed, in
// the order named, or nothing when the window was closed without a choice. The two hooks serve
// the window's add and edit buttons, which it keeps hidden: they are never called.
std::optional<QStringList> PickValue(const QRect &editor, DataSet &query, const QStringList &fields,
                                     const std::function<void()> &addHook = {},
                                     const std::function<void()> &editHook = {});

// The pick list as callers hold it, so that tests can answer it.
using ValuePicker = std::function<std::optional<QStringList>(const QRect &editor, DataSet &query,
                                                             const QStringList &fields)>;
