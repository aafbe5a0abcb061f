#pragma once

#include <optional>

#include <QDialog>
#include <QtGlobal>

class QLineEdit;

// The page-limit dialog of an all-pages capture on a long logistics list: proposes to stop
// after a number of pages and gives the capture page limit (0: no limit).
class TFormcjys : public QDialog {
    Q_OBJECT
public:
    explicit TFormcjys(QWidget *parent = nullptr);

    // Shows a new dialog owned by owner, modally, and frees it when it closes. Returns the
    // limit the user chose last; nothing when the dialog was closed before, and the run keeps
    // the limit it had.
    static std::optional<qint32> ask(QWidget *owner);

    // "设置": the typed page number becomes the limit and the dialog closes.
    void BitBtn1Click();
    // "不设置": no limit; the dialog stays open.
    void BitBtn2Click();

    std::optional<qint32> limit() const { return m_limit; }

    QLineEdit *Edit1() const { return m_edit1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit1 = nullptr;
    std::optional<qint32> m_limit;
};
