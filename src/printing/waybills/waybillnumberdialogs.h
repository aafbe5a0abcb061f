#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Common look of the two waybill-number dialogs: fixed, no close box, 宋体 12 px, and neither
// Enter nor Escape presses anything (a scanner ends its number with Enter).
class WaybillNumberDialog : public QDialog {
    Q_OBJECT
public:
    explicit WaybillNumberDialog(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A plain message box; the focus then goes back to the field.
    static void refuse(const QString &message, QLineEdit *field);
    QLabel *makeHint(const QString &name);
    // Length as the old code page counts it: bytes of the GBK text.
    static int byteLength(const QString &text);
};

// "单个快递单填写": the waybill number of a job with one waybill.
class SingleWaybillNumberDialog : public WaybillNumberDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { NumberLabel, Number, Confirm, NoNumber, Hint };

    explicit SingleWaybillNumberDialog(QWidget *parent = nullptr);

    // Set by an accepted "确定" of the latest showing only.
    bool numberEntered() const { return m_entered; }
    QString number() const { return m_number; }

    void confirm();
    void printWithoutNumber();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_numberBox;
    bool m_entered = false;
    QString m_number;
};

// "连续快递单填写": the first number and increment of a job with several waybills.
class WaybillNumberRunDialog : public WaybillNumberDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { StartLabel, Start, IncrementLabel, Increment, Confirm, NoNumber, Hint };

    explicit WaybillNumberRunDialog(QWidget *parent = nullptr);

    // Set by an accepted "确定" of the latest showing only.
    bool continuous() const { return m_continuous; }
    QString startNumber() const { return m_start; }
    quint32 increment() const { return m_increment; }

    void confirm();
    void printWithoutNumbers();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_startBox;
    QLineEdit *m_incrementBox;
    bool m_continuous = false;
    QString m_start;
    quint32 m_increment = 1;
};
