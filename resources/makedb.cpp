// Makes the order database of the program folder when it is missing. An existing file holds
// the user's orders: it is left exactly as it is.

#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "databaseerror.h"
#include "orderdatabase.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: makedb <database file>\n");
        return 2;
    }
    const QString path = arguments.at(1);
    if (QFileInfo::exists(path)) {
        std::printf("makedb: %s exists, left as it is\n", qPrintable(path));
        return 0;
    }
    try {
        createOrderDatabase(path);
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "makedb: %s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("makedb: made %s\n", qPrintable(path));
    return 0;
}
