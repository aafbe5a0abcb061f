/*
 * Holds one report's template, its file name and its dataset registry, and reads and writes the
 * template through TemplateFile. A failed load empties the object but keeps the error. A failed
 * save keeps the old file name.
 */
#include "report.h"

#include <QDir>
#include <QFileInfo>

Report::Report(ReportDataRegistry *registry) : m_registry(registry) {}

QString Report::findFile(const QString &path)
{
    const QFileInfo info(path);
    // When the path does not exist, the first file in its folder whose name matches regardless of
    // case is used instead; for example, a missing Label.rpt finds label.RPT.
    if (info.exists())
        return path;
    const QDir folder = info.dir();
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString &name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return path;
}

bool Report::load(const QString &path)
{
    const QString file = findFile(path);
    ReportTemplate layout;
    // Reading into a local template means a failed read never leaves a partial layout in
    // m_template.
    if (!TemplateFile::read(file, &layout, &m_error)) {
        clear();
        m_error.path = path;
        return false;
    }
    m_template = layout;
    m_fileName = file;
    m_loaded = true;
    return true;
}

bool Report::save()
{
    return saveAs(m_fileName);
}

bool Report::saveAs(const QString &path)
{
    if (!TemplateFile::write(path, m_template, &m_error))
        return false;
    m_fileName = path;
    return true;
}

void Report::clear()
{
    m_template = ReportTemplate();
    m_fileName.clear();
    m_loaded = false;
}

void Report::setTemplate(const ReportTemplate &layout)
{
    m_template = layout;
    m_loaded = true;
}
