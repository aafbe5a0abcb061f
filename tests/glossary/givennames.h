#pragma once

// The object names that src/ gives its windows, controls, actions and data sets, each found
// where it is spelled. A name reaches setObjectName (or a data set's constructor) as a literal,
// through the parameters of the functions and lambdas that pass it on, as a column of a table
// that a loop walks, or as a named constant; each is followed back to its literal. A name built
// at run time is listed by its pattern: each part known only then is written "*"
// (QStringLiteral("TreeView%1").arg(i) gives `TreeView*`, box->objectName() + "Refusal" gives
// `*Refusal`).
//
// The control, command and status-tab tables name their controls themselves; the glossary reads
// those tables, so a name that comes from one (controlName, objectNameOf, commandName,
// OrderListQuery::tabName, or any code of controltable.h) is not listed here.
//
// A name that cannot be followed back to where it is spelled fails: the glossary cannot tell
// whether it has its row.

#include <map>

#include <QList>
#include <QString>

struct GivenName {
    QString name;      // or its pattern
    QString path;      // the file that spells it
    int line = 0;      // and where
    QString className; // the class whose code spells it; empty outside a class's code
    QString member;    // the member (m_…) that holds what it names, when the code shows one
    // The caption the code gives the control (the literal a helper that makes it takes as its
    // caption or text, or the text it is made with), or a data set's name in words.
    QString caption;
    bool dataSet = false; // it names a data set
};

// sources: path → text without comments.
QList<GivenName> givenNames(const std::map<QString, QString> &sources);
