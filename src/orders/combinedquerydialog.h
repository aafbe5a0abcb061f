#pragma once

#include <QDialog>

#include "combinedquery.h"

class DateBox;
class QComboBox;
class QLineEdit;
class Tdbhouse;

// The combined query "综合查询": up to twelve conditions at once; the result replaces the
// statement of the order list (qalldd). A hit closes the window, no hit keeps it open.
class TFormzhcx : public QDialog {
    Q_OBJECT
public:
    explicit TFormzhcx(Tdbhouse &dbhouse, QWidget *parent = nullptr);

    static void open(Tdbhouse &dbhouse, QWidget *parent);

    void FormShow();
    void spSkinButton1Click(); // "查询"
    void spSkinButton3Click(); // "重填条件"

    // The boxes by their design names: edit2 … edit11, ComboBox1, ComboBox2.
    QLineEdit *edit(int number) const;
    QComboBox *ComboBox1() const { return m_province; }
    QComboBox *ComboBox2() const { return m_status; }
    DateBox *fromBox() const { return m_from; }
    DateBox *toBox() const { return m_to; }
    CombinedQueryConditions conditions() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tdbhouse &m_dbhouse;
    QLineEdit *m_edits[10] = {}; // edit2 .. edit11
    QComboBox *m_province;
    QComboBox *m_status;
    DateBox *m_from;
    DateBox *m_to;
    bool m_shown = false;
};
