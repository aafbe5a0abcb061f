#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "fixtureserver.h"

// The marketplace's logistics pages as the shipping tests need them, served by a
// FixtureServer: the logistics list behind a login, the login page, each order's shipping
// ("consign") page in the variant registered for its number, the submit endpoint that accepts
// or refuses a shipment and the order detail page it leads to.
//
// The shipping page holds a header form of three buttons (five with time-limited logistics:
// two, its select and confirm, one more), then one online block per courier code, each after
// the marker "在线下单" with its select and confirm buttons, then the offline form with a
// button per self-arranged courier, the other-company list behind 1005 filler elements and
// the "无需物流" button. With the default codes the online buttons are YUNDA 4/5, ZTO 6/7,
// SFX 8/9 (a code the ranking does not know), SF 10/11, e邮宝 12/13, EMS 14/15 and 16/17,
// STO 18/19; the offline buttons follow from 20 (22 with time-limited logistics).
class ShippingSite {
public:
    enum class Layout { Modern, Old }; // the confirm line's code before class=" or >确认

    // Variants of one order's shipping page and of its submission.
    struct Scenario {
        bool timeLimited = false;     // the page offers "限时物流"
        bool noCouriers = false;      // a page without courier blocks (not logged in, shipped)
        bool small = false;           // the other-company list below element 1000
        bool noRemark = false;        // no "goodsRemark"
        bool scriptError = false;     // a script error while the page loads
        bool popup = false;           // a link that opens a window of its own
        bool refuse = false;          // every submission refused
        bool detailOther = false;     // the detail page of another order
        bool detailOtherHost = false; // the detail page on another host
        bool hang = false;            // the submission is never answered
        int slowMs = 0;               // the submission is answered after this pause
        bool holdPage = false;        // the shipping page itself never completes
        bool shippedAlready = false;  // the marketplace's answer for an order shipped before
        int pageStatus = 200;         // the HTTP status of the shipping page (an error page)
        int submitStatus = 200;       // the HTTP status of the submission's answer
        // The page's submit handler keeps the page busy this long.
        int busyMs = 0;
    };

    // The text of the marketplace's page for an order shipped before.
    static QString shippedAlreadyText();

    // One submission of the shipping page.
    struct Submission {
        QString tradeId;
        QMap<QString, QString> fields;
    };

    explicit ShippingSite(FixtureServer &server);

    void reset(); // scenarios, the log-in and the records
    void setLayout(Layout layout) { m_layout = layout; }
    void setScenario(const QString &tradeId, const Scenario &scenario);
    // The online courier blocks of every page, in order.
    void setCodes(const QStringList &codes) { m_codes = codes; }
    // The shop and password the login page takes.
    void setAccount(const QString &shop, const QString &password);
    void setLoggedIn(bool on) { m_loggedIn = on; }
    bool loggedIn() const { return m_loggedIn; }
    // A second form (a search) after the login form on the login page.
    void setLoginSearchForm(bool on) { m_loginSearchForm = on; }

    QList<Submission> submissions() const { return m_submissions; }
    QStringList submittedTradeIds() const;
    // GET requests of the shipping page of one order.
    int consignRequests(const QString &tradeId) const;
    // POSTs of the login form: their fields.
    QList<QMap<QString, QString>> logins() const { return m_logins; }
    // Submissions of the logistics list's search form.
    int listSearches() const;

    // The page itself, for tests that read it.
    QByteArray consignPage(const QString &tradeId, bool error = false) const;

private:
    FixtureServer::Response onConsign(const FixtureServer::Request &request);
    FixtureServer::Response onSubmit(const FixtureServer::Request &request);
    FixtureServer::Response onList(const FixtureServer::Request &request);
    FixtureServer::Response onLogin(const FixtureServer::Request &request);
    Scenario scenarioOf(const QString &tradeId) const;

    FixtureServer &m_server;
    Layout m_layout = Layout::Modern;
    QHash<QString, Scenario> m_scenarios;
    QStringList m_codes;
    QString m_shop;
    QString m_password;
    bool m_loggedIn = true;
    bool m_loginSearchForm = false;
    QList<Submission> m_submissions;
    QList<QMap<QString, QString>> m_logins;
};
