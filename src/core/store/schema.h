/*
 * Spells every table and column name of the order database as a C string and pairs each table with
 * its ordered column list, so statements and checks take names from one place. Tables holds 23
 * names, and Schema::tables lists the same 23 in the same order; tb_ddb, tb_ddexcelb and tb_ddbq
 * share the 54 columns of ddbColumns. columnsOf finds a table's list by name without regard to
 * case, columnNames turns it into strings and columnList turns it into the comma-joined text of a
 * statement. The arrays live for the whole run, so the spans handed out stay valid.
 */
#pragma once

#include <array>
#include <span>

#include <QString>
#include <QStringList>

// Names of the order database's tables and columns, spelled once. resources/schema.sql
// creates the same tables with the same columns in the same order; opening a database
// checks the file against these lists.

namespace Tables {
// The order here is the order of Schema::tables. A table added here also needs a Table entry there
// and a column array, or columnsOf returns an empty list for it.
inline constexpr auto ddb = "tb_ddb";           // orders, one row per item
inline constexpr auto ddexcelb = "tb_ddexcelb"; // import staging, columns of tb_ddb
inline constexpr auto ddbq = "tb_ddbq";         // barcode check's merge group, columns of tb_ddb
inline constexpr auto lsddb = "tb_lsddb";       // order numbers of the current capture run
inline constexpr auto rzb = "tb_rzb";           // capture log
// qsxhb, szb and rqb are the three tables of Schema::oneRowTables, and each has a single column.
inline constexpr auto qsxhb = "tb_qsxhb";       // one row: last merge number given
inline constexpr auto fhrxxb = "tb_fhrxxb";     // sender records
inline constexpr auto cpmcb = "tb_cpmcb";       // products
// Spelled without the tb_ prefix that every other table carries; columnsOf and SQL text must use
// it as written.
inline constexpr auto szb = "szb";              // one row: context-menu installation state
inline constexpr auto rqb = "tb_rqb";           // one row: day of the last backup
inline constexpr auto kdmcb = "tb_kdmcb";       // courier names
inline constexpr auto ddztb = "tb_ddztb";       // order status texts
inline constexpr auto dpb = "tb_dpb";           // shops
inline constexpr auto fhtjb = "tb_fhtjb";       // shipping statistics
inline constexpr auto hb2 = "tb_hb2";           // scratch merge numbers
inline constexpr auto hbxz2 = "tb_hbxz2";       // scratch of the address repair
inline constexpr auto fhzb = "tb_fhzb";         // waybill staging
inline constexpr auto khb = "tb_khb";           // delivery-note headers
inline constexpr auto mxb = "tb_mxb";           // delivery-note lines
inline constexpr auto hbxhb = "tb_hbxhb";       // merge numbers of a batch job
inline constexpr auto kddhb = "tb_kddhb";       // pre-scanned waybill numbers
inline constexpr auto kdpmb = "tb_kdpmb";       // courier button ordinals of the shipping page
inline constexpr auto hdb = "tb_hdb";           // goods checked in the barcode check
} // namespace Tables

namespace Columns {
// Each constant's text is its own name, and the list is in alphabetical order. They are const char
// pointers; columnList compares them by content through QLatin1StringView, so a literal with the
// same text elsewhere matches too.
inline constexpr auto b1 = "b1";
inline constexpr auto brqm = "brqm";
inline constexpr auto bz = "bz";
inline constexpr auto bzsm = "bzsm";
inline constexpr auto cjrq = "cjrq";
inline constexpr auto cm = "cm";
inline constexpr auto cmyshh = "cmyshh";
inline constexpr auto cpcbj = "cpcbj";
inline constexpr auto cpmc = "cpmc";
inline constexpr auto cppy = "cppy";
inline constexpr auto cpxhgg = "cpxhgg";
inline constexpr auto csmc = "csmc";
inline constexpr auto dcjrq = "dcjrq";
inline constexpr auto ddh = "ddh";
inline constexpr auto ddysj = "ddysj";
inline constexpr auto ddzt = "ddzt";
inline constexpr auto dh = "dh";
inline constexpr auto dhhm = "dhhm";
inline constexpr auto dpmc = "dpmc";
inline constexpr auto dwmc = "dwmc";
inline constexpr auto dysj = "dysj";
inline constexpr auto f1 = "f1";
inline constexpr auto fhjbr = "fhjbr";
inline constexpr auto fhnr = "fhnr";
inline constexpr auto fhrdhhm = "fhrdhhm";
inline constexpr auto fhrdw = "fhrdw";
inline constexpr auto fhrdz = "fhrdz";
inline constexpr auto fhrq = "fhrq";
inline constexpr auto fhrsjhm = "fhrsjhm";
inline constexpr auto fhrsq = "fhrsq";
inline constexpr auto fhrxm = "fhrxm";
inline constexpr auto fhryzbm = "fhryzbm";
inline constexpr auto fl = "fl";
inline constexpr auto gmsl = "gmsl";
inline constexpr auto hbxh = "hbxh";
inline constexpr auto hh = "hh";
inline constexpr auto hjje = "hjje";
inline constexpr auto ibuttonqr = "ibuttonqr";
inline constexpr auto ibuttonxz = "ibuttonxz";
// The row key of 15 tables. It is first in each of their lists except tb_ddb and its two copies,
// where it is the 52nd of 54 columns. qsxhb, szb, rqb, ddztb, fhtjb, khb, mxb and kdpmb have no
// iid.
inline constexpr auto iid = "iid";
inline constexpr auto j1 = "j1";
inline constexpr auto jbr = "jbr";
inline constexpr auto jfdhhm = "jfdhhm";
inline constexpr auto jfdwmc = "jfdwmc";
inline constexpr auto jfjbr = "jfjbr";
inline constexpr auto jfsjh = "jfsjh";
inline constexpr auto jjr = "jjr";
inline constexpr auto jjrdz = "jjrdz";
inline constexpr auto kdcbfy = "kdcbfy";
inline constexpr auto kddh = "kddh";
inline constexpr auto kdfy = "kdfy";
inline constexpr auto kdmc = "kdmc";
inline constexpr auto kdps = "kdps";
inline constexpr auto khdhhm = "khdhhm";
inline constexpr auto khsjh = "khsjh";
inline constexpr auto mcdp = "mcdp";
inline constexpr auto mfbz = "mfbz";
inline constexpr auto mjfkfs = "mjfkfs";
inline constexpr auto mjxz = "mjxz";
// Used by both tb_fhrxxb, as the last of its 15 columns, and szb, as its only column.
inline constexpr auto mm = "mm";
// Appears only in hdbColumns; Key::Leave matches iid exactly, so this column is always kept.
inline constexpr auto oldiid = "oldiid";
inline constexpr auto q1 = "q1";
inline constexpr auto qsxh = "qsxh";
inline constexpr auto qtsm = "qtsm";
inline constexpr auto qzbz = "qzbz";
inline constexpr auto rq = "rq";
inline constexpr auto s1 = "s1";
inline constexpr auto sfck = "sfck";
inline constexpr auto sfdq = "sfdq";
inline constexpr auto sfdy = "sfdy";
inline constexpr auto sffh = "sffh";
inline constexpr auto sffk = "sffk";
inline constexpr auto sfgb = "sfgb";
inline constexpr auto sfhf = "sfhf";
inline constexpr auto sfrdz = "sfrdz";
inline constexpr auto sfrxm = "sfrxm";
inline constexpr auto sfsf = "sfsf";
inline constexpr auto sfsq = "sfsq";
inline constexpr auto sfth = "sfth";
inline constexpr auto sfthth = "sfthth";
inline constexpr auto sfxz = "sfxz";
inline constexpr auto sjcjrq = "sjcjrq";
inline constexpr auto sjh = "sjh";
inline constexpr auto sjhm = "sjhm";
inline constexpr auto ssfl = "ssfl";
inline constexpr auto strwz = "strwz";
inline constexpr auto sw1 = "sw1";
inline constexpr auto tbyhm = "tbyhm";
inline constexpr auto tcmc = "tcmc";
inline constexpr auto ts = "ts";
inline constexpr auto w1 = "w1";
inline constexpr auto xh = "xh";
inline constexpr auto xhgg = "xhgg";
inline constexpr auto xsdj = "xsdj";
inline constexpr auto y1 = "y1";
inline constexpr auto ys = "ys";
inline constexpr auto ywy = "ywy";
inline constexpr auto yzbm = "yzbm";
inline constexpr auto zbz = "zbz";
inline constexpr auto zrealje = "zrealje";
inline constexpr auto zsl = "zsl";
// zzk is last. A new column keeps the alphabetical order and must be added to each list whose
// table has it.
inline constexpr auto zzk = "zzk";
} // namespace Columns

namespace Schema {

// Columns of each table in table order. tb_ddexcelb and tb_ddbq have the columns of tb_ddb.
inline constexpr std::array ddbColumns{
    Columns::ddh,    Columns::sfxz,  Columns::qzbz,   Columns::tbyhm,  Columns::dysj,
    Columns::kdmc,   Columns::sfrdz, Columns::sfsf,   Columns::sfrxm,  Columns::bz,
    Columns::mfbz,   Columns::ys,    Columns::cm,     Columns::cpmc,   Columns::cpxhgg,
    Columns::sfth,   Columns::tcmc,  Columns::sjh,    Columns::dhhm,   Columns::xsdj,
    Columns::ddzt,   Columns::gmsl,  Columns::hjje,   Columns::cjrq,   Columns::kdps,
    Columns::kdfy,   Columns::zzk,   Columns::kddh,   Columns::sjcjrq, Columns::sfdy,
    Columns::mcdp,   Columns::sffk,  Columns::sffh,   Columns::sfthth, Columns::sfhf,
    Columns::ssfl,   Columns::sfck,  Columns::cppy,   Columns::sfsq,   Columns::sfdq,
    Columns::kdcbfy, Columns::ywy,   Columns::mjfkfs, Columns::cpcbj,  Columns::yzbm,
    Columns::qtsm,   Columns::dcjrq, Columns::mjxz,   Columns::hh,     Columns::zrealje,
    Columns::sfgb,   Columns::iid,   Columns::hbxh,   Columns::ddysj};
inline constexpr std::array lsddbColumns{Columns::iid, Columns::ddh};
inline constexpr std::array rzbColumns{Columns::iid,    Columns::ddh,  Columns::cpmc,
                                       Columns::cpxhgg, Columns::cjrq, Columns::sjcjrq,
                                       Columns::bz};
inline constexpr std::array qsxhbColumns{Columns::qsxh};
// 15 columns. SenderStore's insert and update name their columns, so they do not depend on this
// order; only what is built from this list does.
inline constexpr std::array fhrxxbColumns{
    Columns::iid,   Columns::tbyhm, Columns::jjr,   Columns::jjrdz, Columns::dh,
    Columns::sjhm,  Columns::jbr,   Columns::yzbm,  Columns::dwmc,  Columns::csmc,
    Columns::strwz, Columns::bzsm,  Columns::fhrsq, Columns::brqm,  Columns::mm};
inline constexpr std::array cpmcbColumns{Columns::iid, Columns::cpmc, Columns::xhgg, Columns::fl};
inline constexpr std::array szbColumns{Columns::mm};
inline constexpr std::array rqbColumns{Columns::rq};
inline constexpr std::array kdmcbColumns{Columns::iid, Columns::kdmc};
inline constexpr std::array ddztbColumns{Columns::ddzt};
inline constexpr std::array dpbColumns{Columns::iid, Columns::dpmc};
// Nine columns and no key; all nine also appear in ddbColumns, in a different order.
inline constexpr std::array fhtjbColumns{Columns::cpmc, Columns::cpxhgg, Columns::ys,
                                         Columns::cm,   Columns::gmsl,   Columns::hjje,
                                         Columns::zzk,  Columns::kdfy,   Columns::bz};
// hb2Columns and hbxhbColumns are the same pair, iid then hbxh.
inline constexpr std::array hb2Columns{Columns::iid, Columns::hbxh};
// Eight columns, every one of them also in ddbColumns.
inline constexpr std::array hbxz2Columns{Columns::iid,   Columns::hbxh, Columns::sfrdz,
                                         Columns::tbyhm, Columns::sfsf, Columns::sfsq,
                                         Columns::sfdq,  Columns::bz};
// 29 columns, the longest list after ddbColumns; fhrsq and brqm also occur in fhrxxbColumns.
inline constexpr std::array fhzbColumns{
    Columns::iid,     Columns::tbyhm,   Columns::sjcjrq, Columns::kddh,  Columns::kdmc,
    Columns::sfrdz,   Columns::sfsf,    Columns::sfsq,   Columns::sfdq,  Columns::sfrxm,
    Columns::sjh,     Columns::dhhm,    Columns::hbxh,   Columns::fhrxm, Columns::fhrdz,
    Columns::fhrsjhm, Columns::fhrdhhm, Columns::fhrq,   Columns::fhrdw, Columns::ddh,
    Columns::fhjbr,   Columns::fhnr,    Columns::fhrsq,  Columns::brqm,  Columns::yzbm,
    Columns::fhryzbm, Columns::kdfy,    Columns::cmyshh, Columns::zsl};
// 24 columns and no iid. tbyhm, rq and f1, j1, y1, s1, b1, q1, w1, sw1 also occur in mxbColumns,
// in the same relative order.
inline constexpr std::array khbColumns{
    Columns::tbyhm, Columns::rq,     Columns::khsjh, Columns::khdhhm, Columns::fhrq,
    Columns::jfjbr, Columns::jfdwmc, Columns::f1,    Columns::j1,     Columns::y1,
    Columns::s1,    Columns::b1,     Columns::q1,    Columns::w1,     Columns::sw1,
    Columns::zbz,   Columns::sfrxm,  Columns::hbxh,  Columns::jfdhhm, Columns::mcdp,
    Columns::sfrdz, Columns::ts,     Columns::strwz, Columns::jfsjh};
// Also 24 columns and no iid; ddh is last.
inline constexpr std::array mxbColumns{
    Columns::cpmc, Columns::ys,    Columns::cm, Columns::gmsl, Columns::xsdj, Columns::hjje,
    Columns::bz,   Columns::tbyhm, Columns::rq, Columns::f1,   Columns::j1,   Columns::y1,
    Columns::s1,   Columns::b1,    Columns::q1, Columns::w1,   Columns::sw1,  Columns::zzk,
    Columns::kdfy, Columns::hh,    Columns::xh, Columns::tcmc, Columns::mfbz, Columns::ddh};
inline constexpr std::array hbxhbColumns{Columns::iid, Columns::hbxh};
inline constexpr std::array kddhbColumns{Columns::iid, Columns::kddh};
// Three columns and no iid; kdmc is also in kdmcbColumns.
inline constexpr std::array kdpmbColumns{Columns::kdmc, Columns::ibuttonxz, Columns::ibuttonqr};
inline constexpr std::array hdbColumns{Columns::iid, Columns::hbxh, Columns::cpmc, Columns::cpxhgg,
                                       Columns::oldiid};

// Pairs a table name with a view of its column array; the three entries shaped like tb_ddb point
// at the same ddbColumns storage.
struct Table {
    const char *name;
    // A span over the constexpr array: nothing is copied, it stays valid for the whole run, and
    // its size is the table's column count.
    std::span<const char *const> columns;
};

// Every table of the order database.
inline constexpr std::array tables{
    Table{Tables::ddb, ddbColumns},       Table{Tables::ddexcelb, ddbColumns},
    Table{Tables::ddbq, ddbColumns},      Table{Tables::lsddb, lsddbColumns},
    Table{Tables::rzb, rzbColumns},       Table{Tables::qsxhb, qsxhbColumns},
    Table{Tables::fhrxxb, fhrxxbColumns}, Table{Tables::cpmcb, cpmcbColumns},
    Table{Tables::szb, szbColumns},       Table{Tables::rqb, rqbColumns},
    Table{Tables::kdmcb, kdmcbColumns},   Table{Tables::ddztb, ddztbColumns},
    Table{Tables::dpb, dpbColumns},       Table{Tables::fhtjb, fhtjbColumns},
    Table{Tables::hb2, hb2Columns},       Table{Tables::hbxz2, hbxz2Columns},
    Table{Tables::fhzb, fhzbColumns},     Table{Tables::khb, khbColumns},
    Table{Tables::mxb, mxbColumns},       Table{Tables::hbxhb, hbxhbColumns},
    Table{Tables::kddhb, kddhbColumns},   Table{Tables::kdpmb, kdpmbColumns},
    Table{Tables::hdb, hdbColumns},
};

// The tables that must hold exactly one row.
inline constexpr std::array oneRowTables{Tables::qsxhb, Tables::szb, Tables::rqb};

// The columns of a table in order; empty for a name that is not a table of the schema
// (compared without regard to case, as the database does).
std::span<const char *const> columnsOf(const QString &table);
// The columns from columnsOf as QStrings, in the same order; an empty list when the name is not a
// table.
QStringList columnNames(const QString &table);

// "a,b,c": the columns joined for a statement, leaving out the key iid when asked, e.g.
// to copy rows between tb_ddexcelb and tb_ddb without taking over the staging keys.
enum class Key { Include, Leave };
// Joined with plain commas and no spaces. For example, Key::Leave on lsddbColumns gives "ddh", and
// on ddbColumns it gives 53 names, with iid cut from between sfgb and hbxh. An empty span gives an
// empty string.
QString columnList(std::span<const char *const> columns, Key key = Key::Include);

} // namespace Schema
