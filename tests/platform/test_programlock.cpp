#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "programlock.h"
#include "scriptedprompter.h"

// One running copy of a program without a window per program folder, held by a file lock.
class TestProgramLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterCopyFindsTheLockHeld()
    {
        QTemporaryDir folder;
        const QString title = QStringLiteral("nvzzcj-test");
        QVERIFY(!ProgramLock::isHeld(title, folder.path()));
        {
            ProgramLock first(title, folder.path());
            QVERIFY(first.claim());
            QVERIFY(ProgramLock::isHeld(title, folder.path()));

            ProgramLock second(title, folder.path());
            QVERIFY(!second.claim());
            QVERIFY(!second.failed());

            // Another program folder has a copy of its own.
            QTemporaryDir other;
            ProgramLock elsewhere(title, other.path());
            QVERIFY(elsewhere.claim());
        }
        // The lock goes with the copy that held it.
        QVERIFY(!ProgramLock::isHeld(title, folder.path()));
        ProgramLock next(title, folder.path());
        QVERIFY(next.claim());
    }

    void unusableLockFileIsShown()
    {
        ScriptedPrompter prompter;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // The temporary folder is a file: no lock file can be made in it.
        QTemporaryDir scratch;
        const QString notAFolder = scratch.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        ProgramLock lock(QStringLiteral("nvzzcj-test"), QStringLiteral("/program"));
        qputenv("TMPDIR", oldTemp);
        QVERIFY(!lock.claim());
        QVERIFY(lock.failed());
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().kind, ScriptedPrompter::Shown::Failure);
        QVERIFY2(prompter.shown.first().text.contains(lock.path()),
                 qPrintable(prompter.shown.first().text));
    }
};

QTEST_GUILESS_MAIN(TestProgramLock)
#include "test_programlock.moc"
