#pragma once

#include <QByteArray>
#include <QString>

#include "reporttemplate.h"

// Why a template could not be read or written.
struct TemplateError {
    enum class Code { None, Missing, Unreadable, NotOurFormat, NewerVersion, Invalid, WriteFailed };

    Code code = Code::None;
    QString path;
    QString detail;

    bool isError() const { return code != Code::None; }
    // The message for the user, naming the file.
    QString text() const;
};

// The template file format: indented JSON with a format tag and a version, so that a file
// from elsewhere is recognised and refused, and a change of layout shows as a readable diff.
// Lengths are millimetres rounded to 0.01 mm; settings at their defaults are left out.
class TemplateFile {
public:
    static constexpr int Version = 1;
    static constexpr const char *FormatTag = "kestrow-report";

    static bool read(const QString &path, ReportTemplate *result, TemplateError *error);
    static bool write(const QString &path, const ReportTemplate &layout, TemplateError *error);

    static QByteArray toJson(const ReportTemplate &layout);
    // Parses file content; the error's path is left empty.
    static bool fromJson(const QByteArray &json, ReportTemplate *result, TemplateError *error);
};
