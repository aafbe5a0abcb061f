/*
 * Serves the marketplace pages that the shipping tests drive, by registering handlers on a
 * FixtureServer in the constructor. The shipping page, its submit endpoint, the logistics list and
 * the login page call back into this object, while the detail and popup pages are fixed answers.
 * Each dynamic handler looks up the Scenario registered for the request's trade_id, and a number
 * without one gets the default: a plain page and an accepted submission. The submit and login
 * handlers record what was posted before deciding on it, and the counting methods read the
 * server's own request log. reset() puts the layout, codes, scenarios, log-in state and records
 * back between tests.
 */
#include "shippingsite.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// The forms and links in the generated HTML spell these same paths out literally. A path changed
// here must also be changed in the page strings, or the browser posts to an address this object
// does not handle and the counters read the wrong log.
const QString consignPath = QStringLiteral("/user/consign.htm");
const QString submitPath = QStringLiteral("/user/consign_submit.htm");
const QString detailPath = QStringLiteral("/user/order_detail_new.htm");
const QString listPath = QStringLiteral("/user/order_list_new.htm");
const QString loginPath = QStringLiteral("/login/login.htm");

// Each entry adds one text input named mailNo_<code> and one submit button to the offline form, in
// this order. These buttons follow the online blocks, so reordering or adding entries moves every
// offline button number that follows.
const char *const offlineCodes[] = {"EMS",   "YTO",  "ZTO", "ZJS",  "YUNDA", "TTKDEX",
                                    "FEDEX", "EBON", "CRE", "HTKY", "STARS", "DBL",
                                    "SF",    "CCES", "STO", "POST"};
// These are the options of the real otherCode select, placed after its empty first option.
// onSubmit accepts the other-company button only when otherCode is not empty.
const char *const otherCodes[] = {"AIRFEX", "APEX", "LBEX", "CYEXP", "DTW", "YUD", "ANTO", "OTHER"};

// Every value put into the page goes through this, in attributes and text alike. A trade id or
// code holding a quote, such as a"b, becomes a&quot;b and cannot end its attribute early.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// reset() runs first, so the default courier codes and the log-in state exist before the first
// request arrives.
ShippingSite::ShippingSite(FixtureServer &server) : m_server(server)
{
    reset();
    // Each dynamic route calls back into this object, so scenario, layout and code changes made
    // after construction show on the next request.
    m_server.route(consignPath, [this](const FixtureServer::Request &r) { return onConsign(r); });
    m_server.route(submitPath, [this](const FixtureServer::Request &r) { return onSubmit(r); });
    m_server.route(listPath, [this](const FixtureServer::Request &r) { return onList(r); });
    m_server.route(loginPath, [this](const FixtureServer::Request &r) { return onLogin(r); });
    // A fixed page. Accepted submissions redirect here with an order_id query, which this page
    // never reads, and its body text 订单详情 is all a client can read from it.
    m_server.route(detailPath,
                   FixtureServer::Response::html(
                       "<html><head><meta charset=\"utf-8\"></head><body>订单详情</body></html>"));
    // This is the target of the popup scenario's link, whose target="_blank" asks the browser for
    // a window of its own.
    m_server.route(QStringLiteral("/popup_target.htm"),
                   FixtureServer::Response::html("<html><body>popup target</body></html>"));
}

// m_shop and m_password are left as they are; only setAccount() changes them.
void ShippingSite::reset()
{
    m_layout = Layout::Modern;
    m_scenarios.clear();
    // These give eight online blocks in this order. SFX is a code the ranking does not know, and
    // EMS appears twice, giving two blocks with the same element ids that still count as separate
    // button pairs.
    m_codes = {QStringLiteral("YUNDA"), QStringLiteral("ZTO"),   QStringLiteral("SFX"),
               QStringLiteral("SF"),    QStringLiteral("e邮宝"), QStringLiteral("EMS"),
               QStringLiteral("EMS"),   QStringLiteral("STO")};
    m_loggedIn = true;
    m_loginSearchForm = false;
    m_submissions.clear();
    m_logins.clear();
}

void ShippingSite::setScenario(const QString &tradeId, const Scenario &scenario)
{
    // insert replaces any scenario set earlier for the same number, so the later call wins.
    m_scenarios.insert(tradeId, scenario);
}

void ShippingSite::setAccount(const QString &shop, const QString &password)
{
    m_shop = shop;
    m_password = password;
}

ShippingSite::Scenario ShippingSite::scenarioOf(const QString &tradeId) const
{
    // An unregistered number, the empty one included, yields a default Scenario: every flag false,
    // both statuses 200 and no delays.
    return m_scenarios.value(tradeId);
}

QStringList ShippingSite::submittedTradeIds() const
{
    QStringList ids;
    // Ids come in submission order, and a number submitted twice is listed twice.
    for (const Submission &s : m_submissions)
        ids << s.tradeId;
    return ids;
}

int ShippingSite::consignRequests(const QString &tradeId) const
{
    int count = 0;
    // Only requests to the shipping page path are counted, matched by the trade_id in their query
    // string. A submit POST goes to another path and never counts here.
    for (const FixtureServer::Request &r : m_server.requestsTo(consignPath)) {
        if (r.queryFields().value(QStringLiteral("trade_id")) == tradeId)
            ++count;
    }
    return count;
}

int ShippingSite::listSearches() const
{
    int count = 0;
    // Only requests that carry a q field count, even one with an empty value. The plain list load
    // and the log-in redirect with order_status_show=send do not count.
    for (const FixtureServer::Request &r : m_server.requestsTo(listPath)) {
        if (r.queryFields().contains(QStringLiteral("q")))
            ++count;
    }
    return count;
}

// Builds the page in document order, so the button positions the tests count follow from the order
// of the appends: head script, optional error line, header or time-limited form, remark box, popup
// link, one online form per code, then the offline form. The error flag only adds the consignError
// line, which onSubmit asks for when it refuses a post.
QByteArray ShippingSite::consignPage(const QString &tradeId, bool error) const
{
    const Scenario scenario = scenarioOf(tradeId);
    const QString id = escaped(tradeId);
    QString page;
    page += QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>发货</title>\n"
        "<script>\n"
        "function onlineConfirm(button) { return true; }\n"
        "function copyRemark(form) {\n"
        "  var remark = document.getElementById('goodsRemark');\n"
        "  if (remark && form.elements['remark']) form.elements['remark'].value = remark.value;\n"
        "  var until = Date.now() + busyMs;\n"
        "  while (Date.now() < until) {}\n"
        "}\n"
        "</script>\n");
    // Writes the busy-loop length into copyRemark. With the default 0 the loop ends at once; with
    // 300, each form submission keeps the page's script busy for 300 ms before the post leaves.
    page.replace(QStringLiteral("busyMs"), QString::number(scenario.busyMs));
    // Appended after the working script, so copyRemark and onlineConfirm are still defined when
    // the failing call throws.
    if (scenario.scriptError)
        page += QStringLiteral("<script>undefinedFunction();</script>\n");
    page += QStringLiteral("</head>\n<body>\n");
    if (error)
        page += QStringLiteral("<div id=\"consignError\">发货失败</div>\n");
    // An empty trade id also gets this page: the marker text and a remark box, but no form that
    // could be submitted.
    if (scenario.noCouriers || tradeId.isEmpty()) {
        page += QStringLiteral(
            "<div>没有可以发货的物流公司</div>\n<textarea id=\"goodsRemark\"></textarea>\n"
            "</body>\n</html>\n");
        return page.toUtf8();
    }
    // This is the first visible text of a page with forms, unless the error line was written
    // before it.
    page += QStringLiteral("<div class=\"tabs\">在线下单</div>\n");
    // Every form carries the order's number in this hidden field; onSubmit reads it to pick the
    // scenario and to record the submission.
    const QString hiddenTrade =
        QStringLiteral("<input type=\"hidden\" name=\"trade_id\" value=\"") + id +
        QStringLiteral("\">\n");
    // This form has five buttons instead of the header's three, which shifts every later button by
    // two. xs starts at 0 and only the 选择 button sets it to 1; onSubmit accepts TIMELIMIT only
    // with xs equal to 1, so a submit without selecting first is refused.
    if (scenario.timeLimited) {
        page += QStringLiteral("<div>限时物流</div>\n"
                               "<form method=\"post\" action=\"/user/consign_submit.htm\" "
                               "onsubmit=\"copyRemark(this)\">\n") +
                hiddenTrade +
                QStringLiteral(
                    "<input type=\"hidden\" name=\"mode\" value=\"timelimit\">\n"
                    "<input type=\"hidden\" name=\"xs\" id=\"xs\" value=\"0\">\n"
                    "<input type=\"hidden\" name=\"remark\">\n"
                    "<button type=\"button\">b1</button>\n"
                    "<button type=\"button\">b2</button>\n"
                    "<button type=\"button\" "
                    "onclick=\"document.getElementById('xs').value='1'\">选择</button>\n"
                    "<button type=\"submit\" name=\"company\" value=\"TIMELIMIT\">发货</button>\n"
                    "<button type=\"button\">b5</button>\n"
                    "</form>\n");
    } else {
        page += QStringLiteral("<form id=\"head\"><button type=\"button\">b1</button>"
                               "<button type=\"button\">b2</button>"
                               "<button type=\"button\">b3</button></form>\n");
    }
    // On submit, copyRemark copies this box into the form's hidden remark field. With noRemark
    // there is no box, so remark is posted empty.
    if (!scenario.noRemark)
        page += QStringLiteral("<textarea id=\"goodsRemark\" name=\"goodsRemark\"></textarea>\n");
    if (scenario.popup)
        page += QStringLiteral(
            "<a id=\"openWin\" href=\"/popup_target.htm\" target=\"_blank\">查看</a>\n");
    // Each code gives a form with two buttons, select then confirm. Select sets the hidden chosen
    // field to 1, and onSubmit accepts an online post only with chosen 1 and a non-empty mailNo.
    // With the default codes, YUNDA's pair is buttons 4 and 5, after the header's three.
    for (const QString &code : m_codes) {
        const QString c = escaped(code);
        page +=
            QStringLiteral("<div>在线下单</div>\n"
                           "<form method=\"post\" action=\"/user/consign_submit.htm\" "
                           "onsubmit=\"copyRemark(this)\">\n") +
            hiddenTrade +
            QStringLiteral("<input type=\"hidden\" name=\"mode\" value=\"online\">\n"
                           "<input type=\"hidden\" name=\"company\" value=\"%1\">\n"
                           "<input type=\"hidden\" name=\"chosen\" id=\"chosen_%1\" value=\"0\">\n"
                           "<input type=\"hidden\" name=\"remark\">\n"
                           "<button type=\"button\" "
                           "onclick=\"this.form.elements['chosen'].value='1'\">选择</button>\n"
                           "<input type=\"text\" id=\"onlineMailNo%1\" name=\"mailNo\">\n")
                .arg(c);
        // The two layouts differ only in where the confirm button's unquoted id sits. Modern
        // writes it right after the type, as in type="submit" id=YUNDA class="btn-confirm"; Old
        // writes it last, as in id=YUNDA>确认.
        if (m_layout == Layout::Modern)
            page += QStringLiteral("<button type=\"submit\" id=%1 class=\"btn-confirm\" "
                                   "onclick=\"return onlineConfirm(this)\">确认</button>\n")
                        .arg(c);
        else
            page += QStringLiteral("<button type=\"submit\" onclick=\"return "
                                   "onlineConfirm(this)\" id=%1>确认</button>\n")
                        .arg(c);
        page += QStringLiteral("</form>\n");
    }
    // One offline form holds every self-arranged button plus the other-company and no-logistics
    // buttons, and all of them post mode=offline.
    page += QStringLiteral(
                "<h3>自己联系物流</h3>\n<form method=\"post\" action=\"/user/consign_submit.htm\" "
                "onsubmit=\"copyRemark(this)\">\n") +
            hiddenTrade +
            QStringLiteral("<input type=\"hidden\" name=\"mode\" value=\"offline\">\n"
                           "<input type=\"hidden\" name=\"remark\">\n");
    // The clicked button posts company=<code>, and onSubmit accepts it only when the matching
    // mailNo_<code> input is filled.
    for (const char *code : offlineCodes)
        page +=
            QStringLiteral("<input type=\"text\" id=\"offlineMailNo%1\" name=\"mailNo_%1\">"
                           "<button type=\"submit\" name=\"company\" value=\"%1\">%1</button>\n")
                .arg(QLatin1String(code));
    // The decoy select comes before the real list and also offers OTHER. onSubmit never reads
    // decoy, so filling it instead of otherCode leaves the post refused.
    page += QStringLiteral("<input type=\"text\" id=\"logis:other\" name=\"otherMailNo\">\n"
                           "<input type=\"text\" id=\"logis:LeText\" name=\"otherName\">\n"
                           "<select name=\"decoy\"><option value=\"\"></option>"
                           "<option value=\"OTHER\">OTHER</option></select>\n");
    // Unless small is set, 1005 hidden spans sit between the decoy and the otherCode select, so
    // the real list lies beyond element 1000 of the document. With small set, it comes before that
    // point.
    if (!scenario.small) {
        page += QStringLiteral("<div style=\"display:none\">");
        for (int i = 0; i < 1005; ++i)
            page += QStringLiteral("<span></span>");
        page += QStringLiteral("</div>\n");
    }
    page += QStringLiteral("<select name=\"otherCode\"><option value=\"\"></option>");
    for (const char *code : otherCodes)
        page += QStringLiteral("<option value=\"%1\">%1</option>").arg(QLatin1String(code));
    page += QStringLiteral(
        "</select>\n"
        "<button type=\"submit\" name=\"company\" value=\"OTHER_COMPANY\">其他公司</button>\n"
        "<button type=\"submit\" name=\"company\" value=\"NONE\">无需物流</button>\n"
        "</form>\n</body>\n</html>\n");
    return page.toUtf8();
}

// Shared by onConsign and the tests, which expect this text to reappear in the failure reason.
QString ShippingSite::shippedAlreadyText()
{
    return QStringLiteral("该订单已发货，不能重复发货");
}

// The status check comes first, so an error status wins over shippedAlready. A request without
// trade_id is answered as the empty number, which gets the page without forms.
FixtureServer::Response ShippingSite::onConsign(const FixtureServer::Request &request)
{
    const QString tradeId = request.queryFields().value(QStringLiteral("trade_id"));
    const Scenario scenario = scenarioOf(tradeId);
    FixtureServer::Response response;
    if (scenario.pageStatus != 200) {
        response = FixtureServer::Response::html(
            "<html><head><meta charset=\"utf-8\"></head><body><h1>服务器忙</h1></body></html>");
        response.status = scenario.pageStatus;
    } else if (scenario.shippedAlready) {
        // No form at all: the message and a link back to the list.
        response = FixtureServer::Response::html(
            QStringLiteral("<html><head><meta charset=\"utf-8\"><title>提示</title></head>"
                           "<body>\n<div class=\"msg\">  %1 </div>\n"
                           "<a href=\"/user/order_list_new.htm\">返回</a>\n</body></html>")
                .arg(shippedAlreadyText())
                .toUtf8());
    } else {
        // The default case: the full page for this number.
        response = FixtureServer::Response::html(consignPage(tradeId));
    }
    // Applied after every branch, so holdPage also keeps an error page or the already-shipped
    // message from completing.
    response.hold = scenario.holdPage;
    return response;
}

// The post is recorded before anything else, so refused, failed and hung submissions all appear in
// submissions(). OTHER_COMPANY and NONE come from the offline form, so they are checked before the
// generic offline case, which would otherwise look for mailNo_OTHER_COMPANY. Example: company ZTO
// with mailNo_ZTO W123 is accepted, while an empty mailNo_ZTO is not; an unknown mode and company
// stay false.
FixtureServer::Response ShippingSite::onSubmit(const FixtureServer::Request &request)
{
    const QMap<QString, QString> fields = request.formFields();
    const QString tradeId = fields.value(QStringLiteral("trade_id"));
    m_submissions.append({tradeId, fields});
    const Scenario scenario = scenarioOf(tradeId);
    const QString mode = fields.value(QStringLiteral("mode"));
    const QString company = fields.value(QStringLiteral("company"));
    bool accepted = false;
    if (mode == QLatin1String("online"))
        accepted = fields.value(QStringLiteral("chosen")) == QLatin1String("1") &&
                   !fields.value(QStringLiteral("mailNo")).isEmpty();
    else if (company == QLatin1String("TIMELIMIT"))
        accepted = fields.value(QStringLiteral("xs")) == QLatin1String("1");
    else if (company == QLatin1String("OTHER_COMPANY"))
        accepted = !fields.value(QStringLiteral("otherCode")).isEmpty() &&
                   !fields.value(QStringLiteral("otherMailNo")).isEmpty();
    else if (company == QLatin1String("NONE"))
        accepted = true;
    else if (mode == QLatin1String("offline"))
        accepted = !fields.value(QStringLiteral("mailNo_") + company).isEmpty();
    // refuse overrides whatever the fields said, so even a complete post gets the page back with
    // its error line.
    if (scenario.refuse)
        accepted = false;

    FixtureServer::Response response;
    // The status is checked before acceptance, so a 500 scenario gives an error page even for a
    // valid post and never redirects.
    if (scenario.submitStatus != 200) {
        response = FixtureServer::Response::html(
            "<html><head><meta charset=\"utf-8\"></head><body>Internal Server Error</body></html>");
        response.status = scenario.submitStatus;
    } else if (accepted) {
        QString base = m_server.base();
        if (scenario.detailOtherHost)
            base.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        // The fixed other number replaces the order's own. The number is percent-encoded, so one
        // holding reserved characters still gives a valid query.
        const QString order = scenario.detailOther ? QStringLiteral("99999999999999") : tradeId;
        response =
            FixtureServer::Response::redirect(base + detailPath + QStringLiteral("?order_id=") +
                                              QString::fromLatin1(QUrl::toPercentEncoding(order)));
    } else {
        // A refused post gets the same page again with the consignError line, so 发货失败 can be read
        // from it.
        response = FixtureServer::Response::html(consignPage(tradeId, true));
    }
    // Both settings apply to every answer above, so slowMs also delays error pages and refusals.
    response.delayMs = scenario.slowMs;
    response.hold = scenario.hang;
    return response;
}

FixtureServer::Response ShippingSite::onList(const FixtureServer::Request &request)
{
    Q_UNUSED(request);
    // While logged out, every list request, searches included, is redirected to the login page.
    if (!m_loggedIn)
        return FixtureServer::Response::redirect(m_server.base() + loginPath);
    // The shop name is escaped into the greeting. The search form sends q back to this path, which
    // is what listSearches counts.
    return FixtureServer::Response::html(
        QStringLiteral(
            "<html><head><meta charset=\"utf-8\"></head><body>\n"
            "<div>您好，%1！退出</div>\n"
            "<form action=\"/user/order_list_new.htm\" method=\"get\">"
            "<input type=\"text\" name=\"q\"><button type=\"submit\">搜索</button></form>\n"
            "</body></html>")
            .arg(escaped(m_shop))
            .toUtf8());
}

// Every POST is recorded before the check, so wrong credentials still show in logins(). Only an
// exact match of both fields logs in and redirects to the list with order_status_show=send; a GET
// or a failed POST gets the login page again.
FixtureServer::Response ShippingSite::onLogin(const FixtureServer::Request &request)
{
    if (request.method == "POST") {
        const QMap<QString, QString> fields = request.formFields();
        m_logins.append(fields);
        if (fields.value(QStringLiteral("TPL_username")) == m_shop &&
            fields.value(QStringLiteral("TPL_password")) == m_password) {
            m_loggedIn = true;
            return FixtureServer::Response::redirect(m_server.base() + listPath +
                                                     QStringLiteral("?order_status_show=send"));
        }
    }
    // The form starts hidden, and only the 安全登录 link shows it and sets safeClicked to 1. A posted
    // safeClicked of 1 therefore shows that the link was clicked first.
    QString page = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>登录</title></head><body>\n"
        "<a id=\"J_SafeLoginCheck\" href=\"#\" "
        "onclick=\"document.getElementById('safeClicked').value='1';"
        "document.getElementById('loginForm').style.display='block';return false;\">安全登录</a>\n"
        "<form id=\"loginForm\" method=\"post\" action=\"/login/login.htm\" "
        "style=\"display:none\">\n"
        "<input type=\"text\" name=\"TPL_username\">\n"
        "<input type=\"password\" name=\"TPL_password\">\n"
        "<input type=\"hidden\" id=\"safeClicked\" name=\"safeClicked\" value=\"0\">\n"
        "<button type=\"submit\">登录</button>\n</form>\n");
    // This second form sits after the log-in form and posts q to the list path; submitting it as
    // well would raise listSearches.
    if (m_loginSearchForm)
        page +=
            QStringLiteral("<form action=\"/user/order_list_new.htm\" method=\"get\">"
                           "<input type=\"text\" name=\"q\"><button type=\"submit\">搜索</button>"
                           "</form>\n");
    page += QStringLiteral("</body></html>");
    return FixtureServer::Response::html(page.toUtf8());
}
