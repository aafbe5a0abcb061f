// A shipping program for the test that ends it in the middle of a run: it opens the order
// database of the folder it is given, loads the orders to ship and runs a batch run against the
// marketplace address it is given, answering Yes.
#include <QApplication>
#include <QTest>

#include "dataset.h"
#include "dbhouse.h"
#include "formzzfh.h"
#include "global.h"
#include "marketplace.h"
#include "scriptedprompter.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Marketplace::setBase(QString::fromLocal8Bit(argv[2]));
    TGlobal settings(TGlobal::Program::Main, folder + QStringLiteral("/kestrow.ini"));
    Tdbhouse dbhouse;
    dbhouse.open(folder);
    ScriptedPrompter prompter;
    prompter.defaultAnswer = true;
    TFormzzfh window(dbhouse, settings);
    window.show();
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 20000))
        return 3;
    DataSet &qzzfh = *dbhouse.qzzfh();
    qzzfh.setSql(QStringLiteral("select * from tb_ddb where length(ddh)=14 order by iid"));
    qzzfh.setUpdateTable(QStringLiteral("tb_ddb"));
    qzzfh.open();
    window.spSkinButton11Click();
    return 0;
}
