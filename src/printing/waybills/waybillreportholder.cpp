/*
 * Builds the holder as its own top-level window, which owns a new report object for its whole
 * lifetime.
 */
#include "waybillreportholder.h"

#include "report.h"

WaybillReportHolder::WaybillReportHolder(QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::make_unique<Report>())
{
    setObjectName(QStringLiteral("TFormsjbb"));
    setWindowTitle(QStringLiteral("Formsjbb"));
}

WaybillReportHolder::~WaybillReportHolder() = default;
