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
    ListPaging(CapturePage &page, QWidget *parent);

    void btnnextClick();
    void spSkinButton4Click();  // previous page
    void spSkinButton24Click(); // Go
    // Load progress in percent: the gauge shows from 1 and hides at 0 and at the load's end.
    void EmbeddedWB1ProgressChange(int progress, int progressMax);

    QPushButton *btnnext() const { return m_btnnext; }
    QPushButton *spSkinButton4() const { return m_previous; }
    QPushButton *spSkinButton24() const { return m_go; }
    QLineEdit *edittz() const { return m_edittz; }
    QProgressBar *ProgressBar1() const { return m_gauge; }
    QLabel *lp() const { return m_lp; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The common checks of the three buttons; false when the press ends there.
    bool checkStart(bool taobaoOnly);
    void goToPage(int n);

    CapturePage &m_page;
    QPushButton *m_btnnext = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_go = nullptr;
    QLineEdit *m_edittz = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_lp = nullptr;
};
