#include <QTest>

#include "keptnotices.h"
#include "scriptedprompter.h"

// The capture program's boxes, kept while it runs without windows and shown when it ends.
class TestKeptNotices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptBoxesShowInTheirOrder()
    {
        KeptNotices kept;
        QVERIFY(kept.isEmpty());
        kept.notice(QStringLiteral("nvzzcj"), QStringLiteral("data error"));
        kept.failureWithDetail(QStringLiteral("The order 1 could not be stored"),
                               QStringLiteral("disk I/O error"));
        // A question cannot wait for its answer: No, and the user still reads it.
        QVERIFY(!kept.ask(QStringLiteral("nvzzcj"), QStringLiteral("继续吗？")));
        kept.failure(QStringLiteral("no page"));
        QVERIFY(kept.openFileName(QStringLiteral("c"), QStringLiteral("/"), QString()).isEmpty());
        QVERIFY(!kept.isEmpty());

        ScriptedPrompter shown;
        kept.showThrough(shown);
        QCOMPARE(shown.shown.size(), 4);
        const QList<ScriptedPrompter::Shown::Kind> kinds = {
            ScriptedPrompter::Shown::Notice, ScriptedPrompter::Shown::Failure,
            ScriptedPrompter::Shown::Notice, ScriptedPrompter::Shown::Failure};
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(shown.shown.at(i).kind, kinds.at(i));
        QCOMPARE(shown.texts(),
                 (QStringList{QStringLiteral("data error"),
                              QStringLiteral("The order 1 could not be stored"),
                              QStringLiteral("继续吗？"), QStringLiteral("no page")}));
        QCOMPARE(shown.shown.at(0).title, QStringLiteral("nvzzcj"));
        QCOMPARE(shown.shown.at(1).detail, QStringLiteral("disk I/O error"));

        // Shown once: a second call shows nothing more.
        QVERIFY(kept.isEmpty());
        kept.showThrough(shown);
        QCOMPARE(shown.shown.size(), 4);
    }
};

QTEST_APPLESS_MAIN(TestKeptNotices)
#include "test_keptnotices.moc"
