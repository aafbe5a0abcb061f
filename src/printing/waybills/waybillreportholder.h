#pragma once

#include <memory>

#include <QWidget>

class Report;

// A window made at start-up that only holds a waybill report object; nothing shows it or
// prints from it.
class WaybillReportHolder : public QWidget {
    Q_OBJECT
public:
    explicit WaybillReportHolder(QWidget *parent = nullptr);
    ~WaybillReportHolder() override;

    Report *report() const { return m_report.get(); }

private:
    std::unique_ptr<Report> m_report;
};
