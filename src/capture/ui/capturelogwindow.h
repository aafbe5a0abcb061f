#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The capture log window "订单采集日志表": the orders a capture skipped, one log line each,
// with an export to a text file.
class TFormrzb : public QDialog {
    Q_OBJECT
public:
    explicit TFormrzb(QWidget *parent = nullptr);

    // Shows the lines in a new window owned by owner, modally, and frees it when it closes.
    static void showLog(QWidget *owner, const QStringList &lines);

    // Empties the list, then one line each.
    void setLines(const QStringList &lines);

    // "导出Txt": writes every line followed by CR LF in GBK to the file the user names, then
    // closes the window.
    void spSkinButton1Click();
    // "返回".
    void spSkinButton3Click();

    QPlainTextEdit *smemo1() const { return m_smemo1; }

private:
    QPlainTextEdit *m_smemo1 = nullptr;
};
