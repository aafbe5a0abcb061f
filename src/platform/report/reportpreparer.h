#pragma once

#include <memory>

#include <QString>

#include "preparedreport.h"
#include "reporttemplate.h"

class ReportDataRegistry;

// Lays a template out over its datasets into pages. Work goes in steps of master records so
// that a preview can show the first pages while the rest are still being made.
//
// Bands stand on a page as the title (first page), page header, master header, then per
// master record its master band, detail header, detail rows and detail footer, then the
// master footer and summary; the page footer sits at the bottom of every page.
class ReportPreparer {
public:
    ReportPreparer(const ReportTemplate &layout, ReportDataRegistry *registry);
    ~ReportPreparer();
    ReportPreparer(const ReportPreparer &) = delete;
    ReportPreparer &operator=(const ReportPreparer &) = delete;

    // Checks that every dataset and field the template names exists, opening closed
    // datasets. False with errorText() when something is missing.
    bool start();
    // Prepares up to the given number of master records; true while work remains.
    bool step(int records = 50);
    bool isFinished() const;
    QString errorText() const;

    // Pages whose content is complete; the page count of "[Pages]" is known only once
    // finished.
    int completedPageCount() const;
    const PreparedReport &result() const;
    PreparedReport takeResult();

    // Start and every step at once.
    static bool prepare(const ReportTemplate &layout, ReportDataRegistry *registry,
                        PreparedReport *result, QString *error);

    // Stand-ins for page number and page count in texts until they are known.
    static constexpr char16_t PageToken = 0xE000;
    static constexpr char16_t PagesToken = 0xE001;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
