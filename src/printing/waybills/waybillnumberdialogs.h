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
    QPushButton *makeButton(const char *name, const QString &text);
    QLabel *makeHint();
    // Length as the old code page counts it: bytes of the GBK text.
    static int byteLength(const QString &text);
};

// "单个快递单填写": the waybill number of a job with one waybill.
class TFormdgts : public WaybillNumberDialog {
    Q_OBJECT
public:
    explicit TFormdgts(QWidget *parent = nullptr);

    // Set by an accepted "确定" of the latest showing only.
    bool numberEntered() const { return m_entered; }
    QString number() const { return m_number; }

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "不填快递单号"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_edit1;
    bool m_entered = false;
    QString m_number;
};

// "连续快递单填写": the first number and increment of a job with several waybills.
class TFormlxts : public WaybillNumberDialog {
    Q_OBJECT
public:
    explicit TFormlxts(QWidget *parent = nullptr);

    // Set by an accepted "确定" of the latest showing only.
    bool continuous() const { return m_continuous; }
    QString startNumber() const { return m_start; }
    quint32 increment() const { return m_increment; }

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "不填快递单号"

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit1;
    QLineEdit *m_edit2;
    bool m_continuous = false;
    QString m_start;
    quint32 m_increment = 1;
};
