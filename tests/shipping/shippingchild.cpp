// A shipping program for the test that ends it in the middle of a run: it opens the order
// database of the folder it is given, loads the orders to ship and runs a batch run against the
// marketplace address it is given, answering Yes.
#include <QApplication>
#include <QTest>

#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "dataset.h"
#include "marketplace.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "scanlistcontroller.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippinglistpanel.h"
#include "shippingwindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Marketplace::setBase(QString::fromLocal8Bit(argv[2]));
    ProgramSettings settings(ProgramSettings::Program::Main,
                             folder + QStringLiteral("/kestrow.ini"));
    OrderDataModule dataModule;
    dataModule.open(folder);
    ScriptedPrompter prompter;
    prompter.defaultAnswer = true;
    ShippingData data(dataModule);
    ShippingWindow window(data, settings);
    window.show();
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 20000))
        return 3;
    DataSet &shippingList = *data.shippingList();
    shippingList.setSql(QStringLiteral("select * from tb_ddb where length(ddh)=14 order by iid"));
    shippingList.setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList.open();
    window.list().shipAll();
    return 0;
}
