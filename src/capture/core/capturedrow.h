#pragma once

#include <QDate>
#include <QString>

#include "connection.h"

struct ParsedOrder;
class SqlStatement;

// A new order row as the captures write it: the fifty-one columns of tb_ddb that a capture
// sets, named as the columns. The merge number hbxh keeps its default 0 and iid is the counter.
struct CapturedRow {
    QString ddh;
    bool sfxz = true; // ticked
    QString qzbz, tbyhm, dysj, kdmc, sfrdz, sfsf, sfrxm, bz, mfbz, ys, cm, cpmc, cpxhgg;
    bool sfth = false;
    QString tcmc, sjh, dhhm;
    double xsdj = 0; // currency
    QString ddzt;
    double gmsl = 0; // floating point
    double hjje = 0; // currency
    QString cjrq, kdps;
    double kdfy = 0; // currency
    double zzk = 0;
    QString kddh;
    QDate sjcjrq;      // capture day
    bool sfdy = false; // printed
    QString mcdp, sffk, sffh, sfthth, sfhf, ssfl;
    QString sfck = QStringLiteral("否");
    QString cppy, sfsq, sfdq;
    double kdcbfy = 0; // currency
    QString ywy, mjfkfs;
    double cpcbj = 0; // currency
    QString yzbm, qtsm;
    QDate dcjrq; // deal day
    QString mjxz, hh;
    double zrealje = 0; // currency
    QString sfgb;

    // The row of a Taobao order (or one item of it) captured on captureDay from the shop's
    // page: flags from its status text, pinyin initials of the goods name.
    static CapturedRow fromTaobao(const ParsedOrder &order, const QString &shop,
                                  const QDate &captureDay);

    // "insert into tb_ddb(ddh,...,sfgb) values(:ddh,...,:sfgb)".
    static QString insertStatement();
    // Binds every parameter of insertStatement() to the row's values in stored form, for a
    // statement prepared once and run for many rows.
    void bindTo(SqlStatement &statement) const;
    // Inserts the row; throws DatabaseError.
    void insert(const Connection &db) const;
};
