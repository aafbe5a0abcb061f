#include "formsjbb.h"

#include "report.h"

TFormsjbb::TFormsjbb(QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::make_unique<Report>())
{
    setObjectName(QStringLiteral("TFormsjbb"));
    setWindowTitle(QStringLiteral("Formsjbb"));
}

TFormsjbb::~TFormsjbb() = default;
