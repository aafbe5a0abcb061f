/*
 * Checks that BoundedFile::read returns the whole content of a regular file up to its size limit.
 * Anything else must throw ReadError with a reason and a message naming the path. Each row creates
 * one kind of entry in a temporary folder: a written file, a sparse file, a FIFO, a folder, or
 * nothing. Every call must finish within two seconds.
 */
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "boundedfile.h"

using Reason = BoundedFile::ReadError::Reason;

class TestBoundedFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
};

void TestBoundedFile::read_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the path
    QTest::addColumn<qint64>("size");  // of a file
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("reason"); // when not read

    // Matches the 1000 passed to BoundedFile::read, so the "at the limit" row reads exactly 1000
    // bytes.
    constexpr qint64 limit = 1000;
    QTest::newRow("empty file") << "file" << qint64(0) << true << 0;
    QTest::newRow("below the limit") << "file" << limit - 1 << true << 0;
    QTest::newRow("at the limit") << "file" << limit << true << 0;
    QTest::newRow("over the limit") << "file" << limit + 1 << false << int(Reason::TooLarge);
    // The sparse row grows the file to handOverLimit without writing any bytes, so it is large
    // without costing the disk.
    QTest::newRow("far over the limit, sparse")
        << "sparse" << BoundedFile::handOverLimit << false << int(Reason::TooLarge);
    // Opening a FIFO for reading blocks until a writer appears, so the time check below catches a
    // read that waits instead of refusing.
    QTest::newRow("FIFO") << "fifo" << qint64(0) << false << int(Reason::NotRegular);
    QTest::newRow("folder") << "folder" << qint64(0) << false << int(Reason::NotRegular);
    QTest::newRow("missing") << "none" << qint64(0) << false << int(Reason::CannotOpen);
}

void TestBoundedFile::read()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QFETCH(int, reason);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("1122.txt"));
    // Every kind except a written file leaves content empty. A read that wrongly succeeds then
    // fails the read flag check first.
    QByteArray content(size, 'x');
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), size);
    } else if (kind == QLatin1String("sparse")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    } else if (kind == QLatin1String("fifo")) {
        // The FIFO has mode 0600, and mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }

    QElapsedTimer timer;
    timer.start();
    try {
        const QByteArray bytes = BoundedFile::read(path, 1000);
        // Reaching this line in a row that expects a refusal fails the test.
        QVERIFY2(read, "the file was read");
        QCOMPARE(bytes, content);
    } catch (const BoundedFile::ReadError &error) {
        QVERIFY2(!read, error.what());
        QCOMPARE(int(error.reason()), reason);
        // The message must name the path with native separators.
        QVERIFY(error.message().contains(QDir::toNativeSeparators(path)));
    }
    // Refused at once, not after a wait.
    QVERIFY(timer.elapsed() < 2000);
}

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "test_boundedfile.moc"
