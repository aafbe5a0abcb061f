#pragma once

#include <optional>

#include <QDialog>
#include <QtGlobal>

class QLineEdit;

// The page-limit dialog of an all-pages capture on a long logistics list: proposes to stop
// after a number of pages and gives the capture page limit (0: no limit).
class PageLimitDialog : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { Proposal, Before, Page, After, Hint, SetLimit, NoLimit };

    explicit PageLimitDialog(QWidget *parent = nullptr);

    // Shows a new dialog owned by owner, modally, and frees it when it closes. Returns the
    // limit the user chose last; nothing when the dialog was closed before, and the run keeps
    // the limit it had.
    static std::optional<qint32> ask(QWidget *owner);

    // The typed page number becomes the limit and the dialog closes.
    void setLimit();
    // No limit; the dialog stays open.
    void setNoLimit();

    std::optional<qint32> limit() const { return m_limit; }

    QLineEdit *pageBox() const { return m_page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_page = nullptr;
    std::optional<qint32> m_limit;
};
