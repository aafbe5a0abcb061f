#pragma once

#include <QList>
#include <QWidget>

#include "preparedreport.h"

// Shows one prepared page on a grey desk at a given scale, with found text highlighted.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);

    // The report is not owned; it may grow while pages are being prepared.
    void setReport(const PreparedReport *report);
    void setPage(int page);
    int page() const { return m_page; }
    void setPixelsPerMm(double pixelsPerMm);
    double pixelsPerMm() const { return m_pixelsPerMm; }
    void setHighlighted(int item);
    // Whether the page's count of pages is known yet.
    void setPageCountKnown(bool known);

    QSize sizeHint() const override;
    static constexpr int Desk = 24; // room around the paper, in pixels

Q_SIGNALS:
    // Ctrl and the mouse wheel: +1 zooms in, -1 out.
    void zoomStep(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    const PreparedPage *currentPage() const;

    const PreparedReport *m_report = nullptr;
    int m_page = 0;
    double m_pixelsPerMm = 3;
    int m_highlighted = -1;
    bool m_pageCountKnown = true;
};
