#include <QTest>

#include "processfigures.h"

class TestProcessFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The figures are this process's own: it started moments ago, holds memory, and its peak
    // is never below what it holds now.
    void figuresOfThisProcess()
    {
        const double first = ProcessFigures::msecsSinceStart();
        QVERIFY(first >= 0);
        QVERIFY2(first < 24 * 3600 * 1000.0, qPrintable(QString::number(first)));

        const long resident = ProcessFigures::residentKilobytes();
        const long peak = ProcessFigures::peakKilobytes();
        QVERIFY(resident > 0);
        QVERIFY(peak >= resident);
    }
};

QTEST_GUILESS_MAIN(TestProcessFigures)
#include "test_processfigures.moc"
