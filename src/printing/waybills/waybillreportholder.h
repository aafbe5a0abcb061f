#pragma once

#include <memory>

#include <QWidget>

class Report;

// "Formsjbb": a window made at start-up that only holds a waybill report object; nothing
// shows it or prints from it.
class TFormsjbb : public QWidget {
    Q_OBJECT
public:
    explicit TFormsjbb(QWidget *parent = nullptr);
    ~TFormsjbb() override;

    Report *rmkdst() const { return m_report.get(); }

private:
    std::unique_ptr<Report> m_report;
};
