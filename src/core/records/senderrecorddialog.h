#pragma once

#include <QDialog>

#include "senderstore.h"

class QLineEdit;
class OrderDataModule;

// "卖出店铺(发货信息编辑)": adds sender records or edits one. Opened to add, a save inserts
// and the window stays open for the next record; opened to edit a record (setRecord), a save
// updates it and closes the window.
class SenderRecordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    // The controls, the boxes first in tab and Enter order; their object names and captions
    // are in the window's table.
    enum class Control {
        Sender,
        Address,
        Phone,
        Mobile,
        Clerk,
        Postcode,
        Company,
        City,
        Website,
        ShopName,
        Remarks,
        Hint,
        Save,
        Cancel
    };
    static constexpr int boxCount = int(Control::Remarks) + 1;

    SenderRecordDialog(OrderDataModule &dataModule, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    // Fills the boxes from a record and remembers its iid for the update.
    void setRecord(qint64 iid, const SenderRecord &record);
    SenderRecord record() const; // the boxes

    void save();
    void cancel();

private:
    QLineEdit *box(Control control) const { return m_boxes[int(control)]; }

    SenderStore m_store;
    Mode m_mode;
    QLineEdit *m_boxes[boxCount];
    qint64 m_iid = 0; // the hidden number box
};
