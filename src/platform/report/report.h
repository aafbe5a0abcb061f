#pragma once

#include <QString>

#include "reporttemplate.h"
#include "templatefile.h"

class ReportDataRegistry;

// A report object: the template loaded from a file, and the registry of report datasets it
// prints from. The print jobs load a template into it, then open the preview on it; the
// template editing commands open the designer on it.
class Report {
public:
    explicit Report(ReportDataRegistry *registry = nullptr);

    // Loads a template. A file that is missing, unreadable or not in our format is reported
    // by a false result and lastError(); the report then holds no template, so a stale layout
    // can never print under another job's name. A name that differs from the file's only in
    // case is found too.
    bool load(const QString &path);
    // Saves to the file it was loaded from, or to another file which then becomes its file.
    bool save();
    bool saveAs(const QString &path);
    void clear();

    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_fileName; }
    TemplateError lastError() const { return m_error; }

    const ReportTemplate &reportTemplate() const { return m_template; }
    // Replaces the template in memory (the designer, the preview's page set-up).
    void setTemplate(const ReportTemplate &layout);

    ReportDataRegistry *dataRegistry() const { return m_registry; }
    void setDataRegistry(ReportDataRegistry *registry) { m_registry = registry; }

    // The file of a path in its folder, matching the name without regard to case; the path
    // itself when it exists or nothing matches.
    static QString findFile(const QString &path);

private:
    ReportDataRegistry *m_registry;
    ReportTemplate m_template;
    QString m_fileName;
    bool m_loaded = false;
    TemplateError m_error;
};
