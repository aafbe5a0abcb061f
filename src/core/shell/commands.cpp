#include "commands.h"

#include <iterator>

namespace {

struct CommandRow {
    Command command;
    const char *name;    // Latin-1
    const char *caption; // UTF-8
    bool hidden = false;
};

// The object name is the enumerator's own name.
#define COMMAND(name, caption)                                                                     \
    {                                                                                              \
        Command::name, #name, caption                                                              \
    }
#define HIDDEN(name, caption)                                                                      \
    {                                                                                              \
        Command::name, #name, caption, true                                                        \
    }

constexpr CommandRow commands[] = {
    COMMAND(s_ctsz, "参数设置"),
    COMMAND(s_sfxmsz, "发货人信息设置"),
    COMMAND(s_ftyd, "淘宝订单导入"),
    COMMAND(s_ydcx, "拍拍订单导入"),
    COMMAND(Excel2, "订单导出到Excel"),
    COMMAND(s_ktgl, "新增订单"),
    COMMAND(s_qtcy, "修改收件人地址电话信息"),
    COMMAND(s_hbct, "同时有已打印,未打印的列表"),
    COMMAND(s_hct, "删除今天采集的所有订单"),
    COMMAND(N37, "删除一周前订单(按采集日期)"),
    COMMAND(N50, "清空所有订单"),
    COMMAND(s_qkbj, "输入任意内容查找"),
    COMMAND(N2, "订单高级筛选"),
    COMMAND(s_fylx, "导入快递模板"),
    COMMAND(s_blxk, "导入单据模板"),
    COMMAND(s_cprk, "发货统计"),
    COMMAND(s_cpck, "销售统计"),
    COMMAND(s_czygl, "数据备份压缩"),
    COMMAND(s_csh, "系统初始化"),
    COMMAND(IE1, "IE右键菜单设置/删除"),
    COMMAND(N9, "软件操作帮助"),
    COMMAND(N4, "淘宝店铺/在线帮助"),
    COMMAND(N19, "智能升级"),
    COMMAND(N41, "下载升级包"),
    COMMAND(ifmessageboxhandlembiconquestionormbyesnoidyesthen1, "退出"),

    COMMAND(ToolButton2, "刷新数据"),
    COMMAND(ToolButton1, "卖家店铺"),
    COMMAND(FileToolButton10, "打印快递"),
    COMMAND(spSkinMenuButton1, "自动发货"),
    COMMAND(spSkinMenuButton2, "打印单据"),
    COMMAND(spSkinMenuButton3, "批量打印快递"),
    COMMAND(spSkinMenuButton4, "批量打印单据"),
    COMMAND(spSkinButton17, "淘宝登录"),
    COMMAND(spSkinButton18, "销售统计"),
    COMMAND(spSkinButton27, "综合查询"),
    COMMAND(spSkinButton30, "发货统计"),
    COMMAND(spSkinButton23, "卖家店铺信息"),

    COMMAND(N20, "申通快递单打印"),
    COMMAND(N17, "申通批量打印"),
    COMMAND(N13, "申通快递单编辑"),
    COMMAND(N57, "申通编辑"),
    COMMAND(N21, "顺丰快递单打印"),
    COMMAND(N18, "顺丰批量打印"),
    COMMAND(N45, "顺丰快递单编辑"),
    COMMAND(N58, "顺丰编辑"),
    COMMAND(N22, "一统快递单打印"),
    COMMAND(N23, "一统快递单批量打印"),
    COMMAND(N46, "一统快递单编辑"),
    COMMAND(N59, "一统快递单编辑"),
    COMMAND(N26, "天天快递打印"),
    COMMAND(N27, "天天快递批量打印"),
    COMMAND(N47, "天天快递编辑"),
    COMMAND(N60, "天天快递编辑"),
    COMMAND(N28, "邮政包裹快递打印"),
    COMMAND(N29, "邮政包裹快递批量打印"),
    COMMAND(N48, "邮政包裹快递编辑"),
    COMMAND(N61, "邮政包裹快递编辑"),
    COMMAND(N30, "韵达快递打印"),
    COMMAND(N31, "韵达快递批量打印"),
    COMMAND(N49, "韵达快递编辑"),
    COMMAND(N62, "韵达快递编辑"),
    COMMAND(UPS1, "UPS快递打印"),
    COMMAND(UPS2, "UPS快递批量打印"),
    COMMAND(UPS3, "UPS快递编辑"),
    COMMAND(UPS4, "UPS快递编辑"),
    COMMAND(N32, "申通淘宝版快递打印"),
    COMMAND(N33, "申通淘宝版快递批量打印"),
    COMMAND(N52, "申通淘宝版快递编辑"),
    COMMAND(N63, "申通淘宝版快递编辑"),
    COMMAND(N091, "汇通09快递打印"),
    COMMAND(N092, "汇通09快递批量打印"),
    COMMAND(N093, "汇通09快递编辑"),
    COMMAND(N094, "汇通09快递编辑"),
    COMMAND(N10031, "圆通快递1003打印"),
    COMMAND(N10032, "圆通快递1003批量打印"),
    COMMAND(N10033, "圆通快递1003编辑"),
    COMMAND(N10034, "圆通快递1003编辑"),
    COMMAND(N34, "顺丰代收货款打印"),
    COMMAND(N35, "顺丰代收货款批量打印"),
    COMMAND(N53, "顺丰代收货款编辑"),
    COMMAND(N64, "顺丰代收货款编辑"),
    COMMAND(N101, "韵达10快递打印"),
    COMMAND(N36, "韵达10快递批量打印"),
    COMMAND(N106, "韵达10快递编辑"),
    COMMAND(N109, "韵达10快递编辑"),
    COMMAND(N102, "圆通物流10快递打印"),
    COMMAND(N103, "圆通物流10快递批量打印"),
    COMMAND(N107, "圆通物流10快递编辑"),
    COMMAND(N1010, "圆通物流10快递编辑"),
    COMMAND(N38, "中通快递打印"),
    COMMAND(N39, "中通快递批量打印"),
    COMMAND(N54, "中通快递编辑"),
    COMMAND(N65, "中通快递编辑"),
    COMMAND(N40, "宅急送快递打印"),
    COMMAND(N42, "宅急送快递批量打印"),
    COMMAND(N55, "宅急送快递编辑"),
    COMMAND(N66, "宅急送快递编辑"),
    COMMAND(N43, "宅急送代收货款快递打印"),
    COMMAND(N44, "宅急送代收货款快递批量打印"),
    COMMAND(N56, "宅急送代收货款快递编辑"),
    COMMAND(N67, "宅急送代收货款快递编辑"),
    COMMAND(N104, "天天10快递打印"),
    COMMAND(N105, "天天10快递批量打印"),
    COMMAND(N108, "天天10快递编辑"),
    COMMAND(N1011, "天天10快递编辑"),
    COMMAND(EMS1, "EMS快递打印"),
    COMMAND(EMS2, "EMS快递批量打印"),
    COMMAND(EMS3, "EMS快递编辑"),
    COMMAND(EMS4, "EMS快递编辑"),
    COMMAND(CCES1, "CCES快递打印"),
    COMMAND(CCES2, "CCES快递批量打印"),
    COMMAND(CCES3, "CCES快递编辑"),
    COMMAND(CCES4, "CCES快递编辑"),

    COMMAND(A41, "套餐A4多订单打印"),
    COMMAND(MenuItem2, "A4多单据有颜色尺码打印"),
    COMMAND(MenuItem3, "A4简明多单据打印"),
    COMMAND(N5, "即打即停总备注单据打印"),
    COMMAND(N7, "即打即停明细备注单据打印"),
    COMMAND(N11, "三等分高发货单打印"),
    COMMAND(N119, "颜色尺码打印"),
    HIDDEN(MenuItem1, "标准单据打印"),
    COMMAND(A42, "套餐A4多订单批量打印"),
    COMMAND(MenuItem8, "A4多单据有颜色尺码批量打印"),
    COMMAND(MenuItem9, "A4简明多单据批量打印"),
    COMMAND(N6, "即打即停总备注单据批量打印"),
    COMMAND(N8, "即打即停明细备注单据批量打印"),
    COMMAND(N12, "三等分高发货单批量打印"),
    COMMAND(N120, "颜色尺码批量打印"),
    HIDDEN(MenuItem7, "标准单据批量打印"),
    COMMAND(N68, "当前订单发货"),
    COMMAND(N69, "当前选中订单发货"),
    HIDDEN(N70, "已发货状态,钩选中的发货"),
    COMMAND(N71, "全部订单发货"),
    HIDDEN(BitBtn16, "打印快递单后打印发货单"),
    HIDDEN(BitBtn17, "批量打印快递单后打印发货单"),

    COMMAND(N72, "合并当前买家店铺的合部订单"),
    COMMAND(N73, "修改收件人地址电话信息"),
    COMMAND(N80, "同时有已打印,未打印的列表"),
    COMMAND(N98, "店名相同地址不同的记录修正"),
    COMMAND(N75, "被选的标注为未打印"),
    COMMAND(N76, "被选的标注为已打印"),
    COMMAND(N78, "全部标注为未打印"),
    COMMAND(N79, "全部标注为已打印"),
    COMMAND(N82, "标记选中的为已发货"),
    COMMAND(N83, "标记选中的为未发货"),
    COMMAND(N85, "当前标记为退款中"),
    COMMAND(N86, "当前标记为换货中"),
    COMMAND(N87, "当前标记为交易关闭"),
    COMMAND(N111, "选中的记录标注为屯货"),
    COMMAND(N112, "选中的记录取消屯货"),
    COMMAND(N117, "当前已发货订单标注为未发货"),
    COMMAND(N89, "删除当前记录"),
    COMMAND(N99, "删除今天采集的所有订单"),
    COMMAND(N91, "删除选择了的记录"),
    COMMAND(N92, "删除一周前订单(按采集日期)"),
    COMMAND(N93, "清空所有订单"),
    COMMAND(N113, "删除今天采集到的交易关闭订单"),
    COMMAND(N114, "删除所有交易关闭订单"),
    COMMAND(N95, "输入任意内容查找"),
    COMMAND(N96, "综合分析功能"),
    COMMAND(Excel1, "订单导出到Excel"),

    COMMAND(TFormdddy, "淘宝订单导入"),
    COMMAND(TFormtbdy, "拍拍订单导入"),
    COMMAND(TFormfhtj, "发货统计"),
    COMMAND(TFormxstjcx, "销售统计"),
    COMMAND(TFormzhcx, "综合查询"),
    COMMAND(TFormIESZ, "IE右键菜单设置/删除"),
};

#undef COMMAND
#undef HIDDEN

// Row i describes command i, so a look-up is an index.
constexpr bool inEnumOrder()
{
    for (int i = 0; i < int(std::size(commands)); ++i) {
        if (int(commands[i].command) != i)
            return false;
    }
    return true;
}
static_assert(std::size(commands) == commandCount, "every command has one row");
static_assert(inEnumOrder(), "the rows follow the enumeration");

const CommandRow &row(Command command)
{
    return commands[int(command)];
}

} // namespace

QString commandName(Command command)
{
    return QString::fromLatin1(row(command).name);
}

QString commandCaption(Command command)
{
    return QString::fromUtf8(row(command).caption);
}

bool commandHidden(Command command)
{
    return row(command).hidden;
}
