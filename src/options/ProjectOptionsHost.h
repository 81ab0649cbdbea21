#pragma once
// What the project option pages (the ASP.NET tab) need of the main window.
#include <QString>
#include <QStringList>

class TAppContext;

class TProjectOptionsHost {
public:
    virtual ~TProjectOptionsHost() = default;
    virtual TAppContext &Context() = 0;
    // A hint in the status bar's fourth panel (cleared by the main window's message timer);
    // the text shown there now.
    virtual void ShowStatusHint(const QString &Text) = 0;
    virtual QString StatusHint() const = 0;
    // The objects an audit trail can be written to: loaded tables, views, custom views
    // and linked tables, in the object list's order.
    virtual QStringList AuditTrailTableChoices() const = 0;
    // "Create Table" of the Audit Trail page: asks for the names, creates the table in the
    // project's database and synchronises. True with the stored (folded) table name.
    virtual bool CreateAuditTrailTable(QString &TableName) = 0;
    // The Options command: the settings area on its ASP.NET page.
    virtual void ShowAspNetPage() = 0;
};
