#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QWidget;

// A date box with its hidden ">>>" button: the button shows while the box has the focus
// (and stays when the focus goes to it), opens the date picker, writes the picked day into the
// box, moves the focus to the next control when one is given, and hides again in every case.
class DateBox : public QObject {
    Q_OBJECT
public:
    DateBox(QLineEdit *box, QPushButton *button, QWidget *next = nullptr);

    QLineEdit *box() const { return m_box; }
    QPushButton *button() const { return m_button; }
    // What a click on the button does.
    void pick();

    // Makes a box at least as wide as a whole date ("2026-11-13") with its frame and padding:
    // a narrower box scrolls the year out of sight. Each box is fitted when it is made, and
    // again when its font or style changes (the skin gives both when the box is polished).
    static void fitWholeDate(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);

    QLineEdit *m_box;
    QPushButton *m_button;
    QPointer<QWidget> m_next;
};

// The date range of the statistics windows: the boxes "edit1" (from) and "edit2" (to) with
// their buttons "BitBtn1" and "BitBtn2". A day picked into the from box moves the focus to the
// to box, one picked into the to box to afterTo; the range starts on the thirty days up to
// today.
struct DateRangeBoxes {
    DateBox *from;
    DateBox *to;

    static DateRangeBoxes make(QWidget *afterTo = nullptr);
};
