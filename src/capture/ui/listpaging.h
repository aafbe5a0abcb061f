#pragma once

#include <QObject>

class CapturePage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Manual paging of the Taobao logistics list through the list page's own gotoPageP, and the
// page-load gauge. The current page number counts the presses, not the page on screen.
class ListPaging : public QObject {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the table of the paging.
    enum class Control { Previous, Next, PageNumber, Go, Gauge, Busy };

    ListPaging(CapturePage &page, QWidget *parent);

    void nextPage();
    void previousPage();
    void goToTypedPage();
    // Load progress in percent: the gauge shows from 1 and hides at 0 and at the load's end.
    void showLoadProgress(int progress, int progressMax);

    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *goButton() const { return m_go; }
    QLineEdit *pageBox() const { return m_pageBox; }
    QProgressBar *gauge() const { return m_gauge; }
    QLabel *busyLabel() const { return m_busyLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The common checks of the three buttons; false when the press ends there.
    bool checkStart(bool taobaoOnly);
    void goToPage(int n);

    CapturePage &m_page;
    QPushButton *m_next = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_go = nullptr;
    QLineEdit *m_pageBox = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_busyLabel = nullptr;
};
