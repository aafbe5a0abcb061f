/*
 * Builds the fixed table of the eight note styles once. It also maps a waybill-settings caption to
 * the note command to run after a waybill. Each style names its commands, report object,
 * staging-table columns, line queries, batch date format and flags. Most styles are copies of an
 * earlier one with a few fields changed, so any field left unset carries over from the style
 * copied.
 */
#include "notestyles.h"

namespace {

// Splits on commas without trimming, so the lists must hold no spaces. For example, "a,b" gives
// {"a", "b"}.
QStringList columns(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

// The tb_khb columns each header insert names. Values are bound by name, so the order only shapes
// the insert text.
const char *const standardHeader =
    "tbyhm,rq,khsjh,khdhhm,fhrq,jfjbr,jfdwmc,f1,j1,y1,s1,b1,q1,w1,sw1,sfrxm,jfsjh,hbxh";
// Compared with standardHeader, this adds zbz and puts hbxh before jfsjh. The remark headers then
// append jfdhhm, mcdp, sfrdz and ts, and detailRemarkHeader adds strwz as well.
const char *const plainHeader = "tbyhm,rq,khsjh,khdhhm,fhrq,jfjbr,jfdwmc,f1,j1,y1,s1,b1,q1,w1,"
                                "sw1,zbz,sfrxm,hbxh,jfsjh";
const char *const totalRemarkHeader = "tbyhm,rq,khsjh,khdhhm,fhrq,jfjbr,jfdwmc,f1,j1,y1,s1,b1,q1,"
                                      "w1,sw1,zbz,sfrxm,hbxh,jfdhhm,mcdp,sfrdz,ts,jfsjh";
const char *const detailRemarkHeader = "tbyhm,rq,khsjh,khdhhm,fhrq,jfjbr,jfdwmc,f1,j1,y1,s1,b1,q1,"
                                       "w1,sw1,zbz,sfrxm,hbxh,jfdhhm,mcdp,sfrdz,ts,strwz,jfsjh";

// The tb_mxb line columns. plainLine adds zzk, kdfy, hh and xh, and setMealLine adds tcmc and
// mfbz. The two colour-and-size lists differ only in where ddh and mfbz stand.
const char *const standardLine = "cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,rq,f1,j1,y1,s1,b1,q1,w1,sw1";
const char *const plainLine =
    "cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,rq,f1,j1,y1,s1,b1,q1,w1,sw1,zzk,kdfy,hh,xh";
const char *const setMealLine =
    "cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,rq,f1,j1,y1,s1,b1,q1,w1,sw1,zzk,kdfy,hh,xh,tcmc,mfbz";
const char *const colourSizeSingleLine = "cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,rq,f1,j1,y1,s1,b1,q1,"
                                         "w1,sw1,zzk,kdfy,hh,xh,tcmc,ddh,mfbz";
const char *const colourSizeBatchLine = "cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,rq,f1,j1,y1,s1,b1,q1,"
                                        "w1,sw1,zzk,kdfy,hh,xh,tcmc,mfbz,ddh";

// The line queries; "limit 6" holds a single note to six lines.
const QString modelSingleLines = QStringLiteral(
    "select cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,sjcjrq,ddh,zzk,kdfy,hh,mfbz from tb_ddb where "
    "hbxh= :hbxh and sfth= :sfth and sffh= :sffh and cpmc<> :cpmc order by ddh limit 6");
// Selects only ten columns. LineReader therefore leaves zzk, kdfy, hh, mfbz, tcmc and every order
// field except tbyhm and sjcjrq empty.
const QString standardSingleLines =
    QStringLiteral("select cpmc,ys,cm,gmsl,xsdj,hjje,bz,tbyhm,sjcjrq,ddh from tb_ddb where "
                   "hbxh= :hbxh and sfth= :sfth and sffh= :sffh and cpmc<> :cpmc order by ddh "
                   "limit 6");
// "select *" reads every column LineReader knows of that tb_ddb has, with the same filters as the
// other queries.
const QString detailRemarkSingleLines =
    QStringLiteral("select * from tb_ddb where hbxh= :hbxh and sfth= :sfth and cpmc<> :cpmc and "
                   "sffh= :sffh order by ddh limit 6");
const QString thirdHeightSingleLines =
    QStringLiteral("select * from tb_ddb where hbxh= :hbxh and sfth= :sfth and sffh= :sffh and "
                   "cpmc<> :cpmc order by ddh limit 6");
// The only single-note query without "limit 6", so a set-meal single note takes every line of its
// group.
const QString setMealSingleLines =
    QStringLiteral("select * from tb_ddb where hbxh= :hbxh and sfth= :sfth and sffh= :sffh and "
                   "cpmc<> :cpmc  order by ddh ");
// The batch line query of every style, with no line limit.
const QString batchLines =
    QStringLiteral("select * from tb_ddb where hbxh= :hbxh and sfth= :sfth and sffh= :sffh and "
                   "cpmc<> :cpmc order by ddh ");

// QDate format strings: "yyMMdd" is two-digit year, month, then day, while "yyddMM" puts the day
// before the month.
const QString yearMonthDay = QStringLiteral("yyMMdd");
const QString yearDayMonth = QStringLiteral("yyddMM");

QList<NoteStyle> makeStyles()
{
    using From = NoteStyle::From;
    QList<NoteStyle> styles;

    // standard sets its header source, sender source and flags explicitly. The styles built after
    // it do not inherit these, because colours starts afresh.
    NoteStyle standard;
    standard.name = QStringLiteral("bzdj");
    standard.single = Command::PrintStandardNote;
    standard.batch = Command::BatchPrintStandardNotes;
    standard.reportObject = QStringLiteral("rmbzdj");
    standard.headerColumns = columns(standardHeader);
    standard.singleLineColumns = standard.batchLineColumns = columns(standardLine);
    standard.singleLineQuery = standardSingleLines;
    standard.batchLineQuery = batchLines;
    standard.batchDateFormat = yearMonthDay;
    standard.batchHeaderFrom = From::FirstLine;
    standard.batchSenderFrom = From::FirstLine;
    standard.batchTakesEveryListedGroup = true;
    standard.worksOutAmounts = true;
    standard.writesRemarks = false;
    styles << standard;

    // colours is a new NoteStyle, not a copy of standard, so its unset fields take NoteStyle's own
    // defaults.
    NoteStyle colours;
    colours.name = QStringLiteral("a4ys");
    colours.single = Command::PrintColoursNote;
    colours.batch = Command::BatchPrintColoursNotes;
    colours.reportObject = QStringLiteral("rma4ys");
    colours.headerColumns = columns(plainHeader);
    colours.singleLineColumns = colours.batchLineColumns = columns(plainLine);
    colours.singleLineQuery = modelSingleLines;
    colours.batchLineQuery = batchLines;
    colours.batchDateFormat = yearDayMonth;
    styles << colours;

    // Shares colours' columns, queries and date format, changing only name, commands and report
    // object.
    NoteStyle concise = colours;
    concise.name = QStringLiteral("a4jm");
    concise.single = Command::PrintConciseNote;
    concise.batch = Command::BatchPrintConciseNotes;
    concise.reportObject = QStringLiteral("RMa4jm");
    styles << concise;

    // The second batch group: header and sender from the last line, xh through the job.
    NoteStyle totalRemark = colours;
    // Keeps colours' plainLine columns and modelSingleLines query; only the header columns, date
    // format, header source and numbering change.
    totalRemark.name = QStringLiteral("jdjtbz");
    totalRemark.single = Command::PrintTotalRemarkNote;
    totalRemark.batch = Command::BatchPrintTotalRemarkNotes;
    totalRemark.reportObject = QStringLiteral("RMjdjtbz");
    totalRemark.headerColumns = columns(totalRemarkHeader);
    totalRemark.batchDateFormat = yearMonthDay;
    totalRemark.batchHeaderFrom = From::LastLine;
    totalRemark.lineNumbersThroughJob = true;
    styles << totalRemark;

    // Inherits the last-line header and job-wide line numbering from totalRemark.
    NoteStyle detailRemark = totalRemark;
    detailRemark.name = QStringLiteral("jdjtfbz");
    detailRemark.single = Command::PrintDetailRemarkNote;
    detailRemark.batch = Command::BatchPrintDetailRemarkNotes;
    detailRemark.reportObject = QStringLiteral("RMjdjtfbz");
    detailRemark.headerColumns = columns(detailRemarkHeader);
    detailRemark.singleLineQuery = detailRemarkSingleLines;
    styles << detailRemark;

    // Keeps detailRemark's header columns and remark behaviour, changing only the single line
    // query.
    NoteStyle thirdHeight = detailRemark;
    thirdHeight.name = QStringLiteral("sdg");
    thirdHeight.single = Command::PrintThirdHeightNote;
    thirdHeight.batch = Command::BatchPrintThirdHeightNotes;
    thirdHeight.reportObject = QStringLiteral("RMsdg");
    thirdHeight.singleLineQuery = thirdHeightSingleLines;
    styles << thirdHeight;

    // The set-meal and colour-and-size notes: no line limit, dated today when single.
    NoteStyle setMeal = thirdHeight;
    // reportObject is not reset, so this style and colourSize keep thirdHeight's "RMsdg".
    setMeal.name = QStringLiteral("tcdy");
    setMeal.single = Command::PrintSetMealNote;
    setMeal.batch = Command::BatchPrintSetMealNotes;
    setMeal.singleLineColumns = setMeal.batchLineColumns = columns(setMealLine);
    setMeal.singleLineQuery = setMealSingleLines;
    setMeal.singleDatedToday = true;
    styles << setMeal;

    // Differs from setMeal only in name, commands and its two line column lists.
    NoteStyle colourSize = setMeal;
    colourSize.name = QStringLiteral("tcdy2");
    colourSize.single = Command::PrintColourSizeNote;
    colourSize.batch = Command::BatchPrintColourSizeNotes;
    colourSize.singleLineColumns = columns(colourSizeSingleLine);
    colourSize.batchLineColumns = columns(colourSizeBatchLine);
    styles << colourSize;

    return styles;
}

} // namespace

// The table is built on the first call as a function-local static. References and the pointers
// byName returns stay valid from then on.
const QList<NoteStyle> &NoteStyle::all()
{
    static const QList<NoteStyle> styles = makeStyles();
    return styles;
}

const NoteStyle *NoteStyle::byName(const QString &name)
{
    // A linear search on exact name equality that returns the first match, or nullptr for an
    // unknown name.
    for (const NoteStyle &style : all()) {
        if (style.name == name)
            return &style;
    }
    return nullptr;
}

// Six captions map to styles. The standard note has none, so it is never chosen here, and any
// other text gives the concise note.
Command noteAfterWaybill(const QString &str_myfhd, bool batch)
{
    struct Choice {
        const char *caption;
        Command single;
        Command batch;
    };
    static const Choice choices[] = {
        {"A4多单据有颜色尺码批量打印", Command::PrintColoursNote, Command::BatchPrintColoursNotes},
        {"A4简明多单据批量打印", Command::PrintConciseNote, Command::BatchPrintConciseNotes},
        {"即打即停总备注单据批量打印", Command::PrintTotalRemarkNote,
         Command::BatchPrintTotalRemarkNotes},
        {"即打即停明细备注单据批量打印", Command::PrintDetailRemarkNote,
         Command::BatchPrintDetailRemarkNotes},
        {"三等分高发货单批量打印", Command::PrintThirdHeightNote,
         Command::BatchPrintThirdHeightNotes},
        {"套餐A4多订单批量打印", Command::PrintSetMealNote, Command::BatchPrintSetMealNotes},
    };
    // Each caption is converted from UTF-8 on every comparison.
    for (const Choice &choice : choices) {
        // Exact: no trimming, no case folding.
        if (str_myfhd == QString::fromUtf8(choice.caption))
            return batch ? choice.batch : choice.single;
    }
    return batch ? Command::BatchPrintConciseNotes : Command::PrintConciseNote;
}
