#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The capture log window "订单采集日志表": the orders a capture skipped, one log line each,
// with an export to a text file.
class CaptureLogWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { Heading, Log, Export, Back };

    explicit CaptureLogWindow(QWidget *parent = nullptr);

    // Shows the lines in a new window owned by owner, modally, and frees it when it closes.
    static void showLog(QWidget *owner, const QStringList &lines);

    // Empties the list, then one line each.
    void setLines(const QStringList &lines);

    // Writes every line followed by CR LF in GBK to the file the user names, then closes the
    // window.
    void exportText();
    void back();

    QPlainTextEdit *logBox() const { return m_log; }

private:
    QPlainTextEdit *m_log = nullptr;
};
