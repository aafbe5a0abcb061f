#pragma once

#include <QDialog>

#include "senderstore.h"

class QLineEdit;
class Tdbhouse;

// "卖出店铺(发货信息编辑)": adds sender records or edits one. Opened to add, a save inserts
// and the window stays open for the next record; opened to edit a record (setRecord), a save
// updates it and closes the window.
class TFormbjmjxx : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    TFormbjmjxx(Tdbhouse &dbhouse, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    // Fills the boxes from a record and remembers its iid for the update.
    void setRecord(qint64 iid, const SenderRecord &record);
    SenderRecord record() const; // the boxes

    void spSkinButton12Click(); // "保存"
    void spSkinButton1Click();  // "取消"

private:
    QLineEdit *box(int number) const { return m_edits[number - 1]; }

    SenderStore m_store;
    Mode m_mode;
    QLineEdit *m_edits[11];
    qint64 m_iid = 0; // the hidden number box
};
