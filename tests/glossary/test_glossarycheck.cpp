// The glossary check on copies of the sources: one change to how src/ names a control, and
// kestrow_glossary --check must fail and say which name. The unchanged copy passes, so each
// failure is the change's.

#include <memory>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString sourceRoot = qEnvironmentVariable("KESTROW_SOURCE_DIR");

bool copyFile(const QString &from, const QString &to)
{
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

// src/, the glossary and the hand-kept rows: what the check reads.
bool copySources(const QString &target)
{
    QDirIterator it(sourceRoot + QStringLiteral("/src"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!copyFile(path, target + path.mid(sourceRoot.size())))
            return false;
    }
    for (const char *file : {"docs/glossary.md", "tests/glossary/otherrows.md"}) {
        const QString relative = QLatin1Char('/') + QString::fromLatin1(file);
        if (!copyFile(sourceRoot + relative, target + relative))
            return false;
    }
    return true;
}

// One change to a copy of the sources, and what the check must say about it.
struct Change {
    const char *what;
    const char *file;
    QString from;
    QString to;
    QStringList said;
};

// A copy of the sources with its changes, checked in a process of its own.
struct Run {
    QList<Change> changes;
    std::unique_ptr<QTemporaryDir> copy = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
};

bool apply(const QString &root, const Change &change)
{
    QFile source(root + QLatin1Char('/') + QString::fromLatin1(change.file));
    if (!source.open(QIODevice::ReadWrite))
        return false;
    QString text = QString::fromUtf8(source.readAll());
    const qsizetype at = text.indexOf(change.from);
    if (at < 0)
        return false;
    text.replace(at, change.from.size(), change.to);
    return source.resize(0) && source.write(text.toUtf8()) > 0;
}

void startCheck(QProcess &process, const QString &root)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KESTROW_GLOSSARY), {QStringLiteral("--check"), root});
}

} // namespace

class GlossaryCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Changes that fail the check the same way share a copy, since the check names every
    // name it fails for; the copies are checked side by side, each reading the whole of src/.
    void changedNamesFail()
    {
        std::vector<Run> runs(4);
        // Unchanged: passes, so that every failure below is its change's.
        // A row kept by hand: the new name has none, the old one's row names nothing.
        runs[1].changes = {
            {"a literal",
             "src/core/shell/mainwindow.cpp",
             "QStringLiteral(\"Panel11\")",
             "QStringLiteral(\"Panel12\")",
             {"`Panel12` on `Formmain`", "no source names `Panel11` any more"}},
            {"through a helper's parameter",
             "src/orders/orderlistpage.cpp",
             "makeEdit(\"editspmc\"",
             "makeEdit(\"editgoods\"",
             {"`editgoods` on `OrderListPage`"}},
            {"a loop over a table of structs",
             "src/orders/rowoperations.cpp",
             "{\"spSkinButton9\", \"新增\"",
             "{\"spSkinButton99\", \"新增\"",
             {"`spSkinButton99` on `RowOperations`"}},
            {"an array of names",
             "src/orders/orderlistpage.cpp",
             "\"DBGridEh11\"",
             "\"DBGridEh12\"",
             {"`DBGridEh12` on `OrderListPage`"}},
            {"a named constant",
             "src/platform/base/prompter.h",
             "\"questionBox\"",
             "\"askBox\"",
             {"`askBox` on `Prompter`"}},
            {"built at run time",
             "src/core/shell/mainwindow.cpp",
             "QStringLiteral(\"TreeView%1\")",
             "QStringLiteral(\"Tree%1\")",
             {"`Tree*` on `Formmain`"}},
            {"an added name",
             "src/capture/ui/scripterrordialog.cpp",
             "    m_text->setWordWrap(true);\n",
             "    m_text->setWordWrap(true);\n"
             "    (new QLabel(this))->setObjectName(QStringLiteral(\"scriptErrorHint\"));\n",
             {"`scriptErrorHint` on `ScriptErrorDialog`"}},
            {"a data set without a name in words",
             "src/gridtools/groupgrid.cpp",
             "std::make_unique<DataSet>(QStringLiteral(\"qgroup\"),\n"
             "                                                        "
             "QStringLiteral(\"分组统计后结果\"))",
             "std::make_unique<DataSet>(QStringLiteral(\"qgroup\"))",
             {"data sets made without a name in words", "`qgroup` (src/gridtools/groupgrid.cpp:"}},
            // A name that other windows use has no row on this one.
            {"a name of another window",
             "src/platform/widgets/waitwindow.cpp",
             "m_label->setObjectName(QStringLiteral(\"Label1\"))",
             "m_label->setObjectName(QStringLiteral(\"BitBtn1\"))",
             {"`BitBtn1` on `WaitWindow`"}},
        };
        // Rows made from the code: the glossary is stale until it is made again.
        runs[2].changes = {
            {"a control with a caption",
             "src/orders/rowoperations.cpp",
             "QStringLiteral(\"Label32\")",
             "QStringLiteral(\"Label33\")",
             {"docs/glossary.md is not what", "+ | `Label33` | `RowOperations`",
              "- | `Label32` | `RowOperations`"}},
            {"a lambda's parameter",
             "src/orders/ordercommands.cpp",
             "submenu(m_popup, \"N74\"",
             "submenu(m_popup, \"N740\"",
             {"+ | `N740` | `OrderListPage`"}},
            {"a data set",
             "src/shipping/shippingdata.cpp",
             "QStringLiteral(\"qkdh\")",
             "QStringLiteral(\"qscanned\")",
             {"+ | `qscanned` | `ShippingData`"}},
            {"a status tab",
             "src/orders/orderlistquery.cpp",
             "\"tabx1\"",
             "\"tabx0\"",
             {"+ | `tabx0` | `OrderListPage`"}},
            {"one of a window's two names",
             "src/orders/orderimportwindow.cpp",
             "QStringLiteral(\"TFormtbdy\")",
             "QStringLiteral(\"TFormpp\")",
             {"+ | `TFormpp` |  | `OrderImportWindow`", "`TFormdddy`, `TFormpp`"}},
        };
        runs[3].changes = {
            {"a name that cannot be followed",
             "src/core/shell/mainwindow.cpp",
             "panel->setObjectName(QStringLiteral(\"Panel11\"))",
             "panel->setObjectName(panelName())",
             {"cannot tell which object name", "mainwindow.cpp:", "`panelName()`"}},
        };

        QVERIFY2(!sourceRoot.isEmpty(), "KESTROW_SOURCE_DIR names the repository");
        for (Run &run : runs) {
            const QString root = run.copy->path();
            QVERIFY(run.copy->isValid());
            QVERIFY(copySources(root));
            for (const Change &change : std::as_const(run.changes))
                QVERIFY2(apply(root, change), change.what);
            startCheck(*run.process, root);
        }
        for (Run &run : runs) {
            QProcess &process = *run.process;
            QVERIFY(process.waitForFinished(-1));
            const QString output = QString::fromUtf8(process.readAll());
            QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(output));
            QVERIFY2(process.exitCode() == (run.changes.isEmpty() ? 0 : 1), qPrintable(output));
            if (run.changes.isEmpty())
                QVERIFY2(output.isEmpty(), qPrintable(output));
            for (const Change &change : std::as_const(run.changes)) {
                for (const QString &part : change.said)
                    QVERIFY2(output.contains(part),
                             qPrintable(QStringLiteral("%1: %2 in:\n%3")
                                            .arg(QString::fromLatin1(change.what), part, output)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(GlossaryCheckTest)
#include "test_glossarycheck.moc"
