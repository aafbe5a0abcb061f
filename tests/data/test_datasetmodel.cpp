/*
 * Tests DataSetModel, the Qt item model built over a DataSet, against a database file that is
 * written fresh before each test. init writes an order table with four rows, opens a data set on
 * it and wraps the data set in a model; cleanup deletes the model before the data set it was built
 * on, then closes the connection. The tests cover how each field kind is displayed, check boxes,
 * edit flags, titles, row colours, edits reaching the table, reported failures, the current row
 * shared through the model's selection model, and signal consistency checked by
 * QAbstractItemModelTester. scalar reads straight from the database to confirm what was written,
 * and walk reads the data set in its current order.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QTableView>
#include <QTest>

#include "dataset.h"
#include "datasetmodel.h"
#include "fixture.h"
#include "query.h"
#include "scriptedprompter.h"

class TestDataSetModel : public QObject {
    Q_OBJECT

private:
    // The temporary directory lives for the whole test object; init removes the file inside it so
    // each test starts from the same four rows.
    QTemporaryDir m_dir;
    Connection m_db;
    DataSet *m_ds = nullptr;
    DataSetModel *m_model = nullptr;

    // The data set's field index is used directly as the model column, so model columns follow the
    // data set's field order.
    int column(const QString &field) const { return m_ds->fieldIndex(field); }
    QModelIndex cell(int row, const QString &field) const
    {
        return m_model->index(row, column(field));
    }

    // Runs a separate Query on the same connection, bypassing the data set; returns an invalid
    // QVariant when there are no rows.
    QVariant scalar(const QString &sql)
    {
        Query q(m_db);
        q.setSql(sql);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }

    // Moves the data set's own cursor from first to eof, collecting ddh, so a call changes the
    // data set's current row.
    QStringList walk()
    {
        QStringList seen;
        for (m_ds->first(); !m_ds->eof(); m_ds->next())
            seen << m_ds->text(QStringLiteral("ddh"));
        return seen;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("model.mdb"));
        QFile::remove(path);
        // The values are chosen to exercise display formatting: currency 10.5, 7.125 and 0.1,
        // whole and fractional quantities, a midnight time against 10:05, and sfxz set to 0 and 1.
        writeDatabaseFile(
            path, orderTable() +
                      QStringList{QStringLiteral(
                          "insert into tb_ddb (ddh, sfxz, tbyhm, xsdj, gmsl, sjcjrq, hbxh) values"
                          " ('A1', 0, '张三', 10.5, 1, '2011-05-28 00:00:00', 3),"
                          " ('A2', 1, '李四', 20, 2.25, '2011-05-28 00:00:00', 1),"
                          " ('A3', 0, '王五', 0.1, 1.5, '2011-05-29 00:00:00', 2),"
                          " ('A4', 0, 'abc', 7.125, 3, '2011-05-27 10:05:00', 1)")});
        m_db = Connection::open(path);
        m_ds = new DataSet(QStringLiteral("qalldd"));
        m_ds->setDatabase(m_db);
        m_ds->setSql(QStringLiteral("select * from tb_ddb order by iid"));
        m_ds->open();
        m_model = new DataSetModel(m_ds);
    }
    void cleanup()
    {
        delete m_model;
        delete m_ds;
        m_db.close();
    }

    void display_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("display");
        // Currency is shown with two decimals, so 10.5 becomes "10.50" and 7.125 rounds to "7.13".
        QTest::newRow("currency two decimals") << 0 << "xsdj" << QVariant(QStringLiteral("10.50"));
        QTest::newRow("currency rounds") << 3 << "xsdj" << QVariant(QStringLiteral("7.13"));
        QTest::newRow("small currency") << 2 << "xsdj" << QVariant(QStringLiteral("0.10"));
        // Quantities use the shortest form: 2.25 stays "2.25" and 1 shows as "1".
        QTest::newRow("quantity shortest") << 1 << "gmsl" << QVariant(QStringLiteral("2.25"));
        QTest::newRow("whole quantity") << 0 << "gmsl" << QVariant(QStringLiteral("1"));
        // A date-time at midnight shows only the day; any other time shows in full.
        QTest::newRow("whole day") << 0 << "sjcjrq" << QVariant(QStringLiteral("2011-05-28"));
        QTest::newRow("day and time")
            << 3 << "sjcjrq" << QVariant(QStringLiteral("2011-05-27 10:05:00"));
        QTest::newRow("text") << 1 << "tbyhm" << QVariant(QStringLiteral("李四"));
        // A boolean field has no display text; its value comes through CheckStateRole.
        QTest::newRow("check box has no text") << 1 << "sfxz" << QVariant();
    }
    void display()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QVariant, display);
        QCOMPARE(m_model->data(cell(row, field), Qt::DisplayRole), display);
    }

    void checkBoxesAndFlags()
    {
        // Row 1 (A2) has sfxz 1, so it reads as Checked, while row 0 reads as Unchecked.
        QCOMPARE(m_model->data(cell(1, QStringLiteral("sfxz")), Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(m_model->data(cell(0, QStringLiteral("sfxz")), Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // A field that is not boolean has no check state at all.
        QVERIFY(!m_model->data(cell(0, QStringLiteral("ddh")), Qt::CheckStateRole).isValid());
        QVERIFY(m_model->flags(cell(0, QStringLiteral("sfxz"))) & Qt::ItemIsUserCheckable);
        QVERIFY(m_model->flags(cell(0, QStringLiteral("ddh"))) & Qt::ItemIsEditable);
        QVERIFY(!(m_model->flags(cell(0, QStringLiteral("iid"))) & Qt::ItemIsEditable));
        // Making a single field read-only clears its editable flag, and setData then refuses the
        // write.
        m_model->setFieldReadOnly(QStringLiteral("ddh"), true);
        QVERIFY(!(m_model->flags(cell(0, QStringLiteral("ddh"))) & Qt::ItemIsEditable));
        QVERIFY(!m_model->setData(cell(0, QStringLiteral("ddh")), QStringLiteral("X")));
        // Making the whole model read-only also removes the checkable flag from the boolean field.
        m_model->setReadOnly(true);
        QVERIFY(!(m_model->flags(cell(0, QStringLiteral("sfxz"))) & Qt::ItemIsUserCheckable));
    }

    void titlesAndColours()
    {
        QCOMPARE(m_model->headerData(column(QStringLiteral("ddh")), Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("ddh"));
        // The title is given as "DDH" but applies to field ddh, so the field name is matched
        // without regard to case.
        m_model->setColumnTitle(QStringLiteral("DDH"), QStringLiteral("订单号"));
        QCOMPARE(m_model->headerData(column(QStringLiteral("ddh")), Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("订单号"));
        // The callback gets the data set and a row and returns a colour or an invalid value; A2
        // has sfxz true, so it turns red, and A1 gets no colour.
        m_model->setRowColour([](const DataSet &ds, int row) -> QVariant {
            return ds.value(row, QStringLiteral("sfxz")).toBool() ? QVariant(QColor(Qt::red))
                                                                  : QVariant();
        });
        QCOMPARE(m_model->data(cell(1, QStringLiteral("ddh")), Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(!m_model->data(cell(0, QStringLiteral("ddh")), Qt::ForegroundRole).isValid());
    }

    // Ticking a box in a view writes the row back at once and keeps the rows in place.
    void editReachesTableWithoutReordering()
    {
        // Ticking a box posts at once: the table holds 1, the data set is back in Browse, and the
        // edited row is now current.
        QVERIFY(m_model->setData(cell(2, QStringLiteral("sfxz")), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(scalar(QStringLiteral("select sfxz from tb_ddb where ddh = 'A3'")).toInt(), 1);
        QCOMPARE(m_ds->state(), DataSet::State::Browse);
        QCOMPARE(m_ds->currentRow(), 2);
        QCOMPARE(m_model->data(cell(2, QStringLiteral("sfxz")), Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));

        QVERIFY(m_model->setData(cell(0, QStringLiteral("tbyhm")), QStringLiteral("赵六")));
        QCOMPARE(scalar(QStringLiteral("select tbyhm from tb_ddb where ddh = 'A1'")).toString(),
                 QStringLiteral("赵六"));
        // Neither edit changed the order of the rows.
        QCOMPARE(walk(), (QStringList{"A1", "A2", "A3", "A4"}));

        // Left pending, an edit is posted when the current row moves.
        m_model->setPostOnEdit(false);
        // With post-on-edit off, the data set stays in Edit and the table keeps its old empty
        // text.
        QVERIFY(m_model->setData(cell(3, QStringLiteral("bz")), QStringLiteral("pending")));
        QCOMPARE(m_ds->state(), DataSet::State::Edit);
        QCOMPARE(scalar(QStringLiteral("select bz from tb_ddb where ddh = 'A4'")).toString(),
                 QString(""));
        // Moving the current index through the model's selection model posts the pending edit.
        m_model->selectionModel()->setCurrentIndex(cell(0, QStringLiteral("ddh")),
                                                   QItemSelectionModel::ClearAndSelect);
        QCOMPARE(scalar(QStringLiteral("select bz from tb_ddb where ddh = 'A4'")).toString(),
                 QStringLiteral("pending"));
    }

    void failedPostIsShownAndCancelled()
    {
        ScriptedPrompter prompter;
        // Deleting A2 directly in the table, behind the data set, makes posting the next edit to
        // row 1 fail: setData returns false, one failure is shown, the edit is cancelled and the
        // cell keeps 李四.
        Query gone(m_db);
        gone.setSql(QStringLiteral("delete from tb_ddb where ddh = 'A2'"));
        gone.exec();
        QVERIFY(!m_model->setData(cell(1, QStringLiteral("tbyhm")), QStringLiteral("new name")));
        QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 1);
        QCOMPARE(m_ds->state(), DataSet::State::Browse);
        QCOMPARE(m_model->data(cell(1, QStringLiteral("tbyhm"))).toString(),
                 QStringLiteral("李四"));

        // A text that does not convert to a date also fails and shows a second failure.
        QVERIFY(!m_model->setData(cell(0, QStringLiteral("sjcjrq")), QStringLiteral("not a date")));
        QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 2);
    }

    void twoViewsShareOneCurrentRow()
    {
        QTableView left, right;
        // Both views use the model's own selection model, so they share a single current index.
        for (QTableView *view : {&left, &right}) {
            view->setModel(m_model);
            view->setSelectionModel(m_model->selectionModel());
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->show();
        }
        // The views must be exposed before visualRect returns real geometry for the click.
        QVERIFY(QTest::qWaitForWindowExposed(&right));
        QCOMPARE(left.currentIndex().row(), 0);

        // Clicking row 2 in the left view moves the data set's current row, and the right view
        // follows.
        QTest::mouseClick(left.viewport(), Qt::LeftButton, {},
                          left.visualRect(cell(2, QStringLiteral("tbyhm"))).center());
        QCOMPARE(m_ds->currentRow(), 2);
        QCOMPARE(right.currentIndex().row(), 2);

        // Moving the data set directly moves both views.
        m_ds->last();
        QCOMPARE(left.currentIndex().row(), 3);
        QCOMPARE(right.currentIndex().row(), 3);

        right.setFocus();
        QTest::keyClick(&right, Qt::Key_Up);
        QCOMPARE(m_ds->currentRow(), 2);
        QCOMPARE(left.currentIndex().row(), 2);

        // A sort keeps the same row current, at its new place, in both views.
        m_model->sort(column(QStringLiteral("tbyhm")), Qt::AscendingOrder);
        QCOMPARE(walk(), (QStringList{"A4", "A2", "A3", "A1"}));
        QVERIFY(m_ds->locate(QStringLiteral("ddh"), QStringLiteral("A3")));
        QCOMPARE(left.currentIndex().row(), 2);
        QCOMPARE(right.currentIndex().row(), 2);
        QCOMPARE(m_model->data(left.currentIndex().siblingAtColumn(column(QStringLiteral("ddh"))))
                     .toString(),
                 QStringLiteral("A3"));
    }

    // A view's current cell keeps its field when the rows are read again, even across a close
    // (no columns at all) and a statement that puts the field elsewhere.
    void currentColumnKeptByField()
    {
        QTableView view;
        view.setModel(m_model);
        view.setSelectionModel(m_model->selectionModel());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The current cell is row 2 in field tbyhm.
        m_ds->setCurrentRow(2);
        view.setCurrentIndex(cell(2, QStringLiteral("tbyhm")));

        // Reopening keeps both the row and the field.
        m_ds->reopen();
        QCOMPARE(view.currentIndex(), cell(2, QStringLiteral("tbyhm")));

        // Sorting keeps the field of the current cell.
        m_ds->sortBy({{QStringLiteral("ddh"), Qt::DescendingOrder}});
        QCOMPARE(view.currentIndex().column(), column(QStringLiteral("tbyhm")));

        // Closing leaves no columns, so the current index becomes invalid.
        m_ds->close();
        QVERIFY(!view.currentIndex().isValid());
        // This statement puts tbyhm at column 3, and the current cell finds the field there again,
        // on the first row.
        m_ds->setSql(QStringLiteral("select iid, ddh, xsdj, tbyhm from tb_ddb order by iid"));
        m_ds->open();
        QCOMPARE(column(QStringLiteral("tbyhm")), 3);
        QCOMPARE(view.currentIndex(), cell(0, QStringLiteral("tbyhm")));

        // A statement without the field starts at the first column.
        m_ds->close();
        m_ds->setSql(QStringLiteral("select ddh, iid from tb_ddb order by iid"));
        m_ds->open();
        QCOMPARE(view.currentIndex(), m_model->index(0, 0));
    }

    // The model's signals stay consistent with its rows through every kind of change.
    void signalsStayConsistent()
    {
        // The tester checks every signal the model sends during the following operations and
        // reports any inconsistency as a QtTest failure.
        QAbstractItemModelTester tester(m_model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An appended row shows as row 5 until cancel removes it.
        m_ds->append();
        QCOMPARE(m_model->rowCount(), 5);
        m_ds->cancel();
        QCOMPARE(m_model->rowCount(), 4);
        // Posting A5 keeps a fifth row, and deleting row 1 brings the count back to 4.
        m_ds->append();
        m_ds->setField(QStringLiteral("ddh"), QStringLiteral("A5"));
        m_ds->post();
        m_ds->setCurrentRow(1);
        m_ds->deleteCurrent();
        QCOMPARE(m_model->rowCount(), 4);
        m_ds->sortBy({{QStringLiteral("ddh"), Qt::DescendingOrder}});
        // The filter hides rows whose first raw field reads "A1".
        m_ds->setFilter([](const DataSet &ds, int raw) {
            return ds.rawValue(raw, 0).toString() != QLatin1String("A1");
        });
        // The views are suspended around clearing the filter and reopening, and the model must
        // come out with consistent signals and 4 rows.
        m_ds->suspendViews();
        m_ds->clearFilter();
        m_ds->reopen();
        m_ds->resumeViews();
        QCOMPARE(m_model->rowCount(), 4);
        // A statement with two fields reshapes the model to two columns.
        m_ds->setSql(QStringLiteral("select ddh, iid from tb_ddb"));
        m_ds->open();
        QCOMPARE(m_model->columnCount(), 2);
        // Closing leaves the model with no rows and no columns.
        m_ds->close();
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_model->columnCount(), 0);
    }
};

// Creates a QApplication, which the table view tests need.
QTEST_MAIN(TestDataSetModel)
#include "test_datasetmodel.moc"
