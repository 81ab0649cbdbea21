#pragma once
// Moving the focus to one box of a connection form (the Database tab and the
// linked-database dialog name their boxes alike).
#include "core/ConnectionCheck.h"
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

template <class Form> QWidget *ConnFieldWidget(const Form &F, TConnField Field)
{
    switch (Field) {
    case TConnField::DbType: return F.cbDbType;
    case TConnField::DatabaseFile: return F.FileOpenEdit;
    case TConnField::DSN: return F.edDSN;
    case TConnField::ConnectionString:
        if constexpr (requires { F.edConnStr; })
            return F.edConnStr;
        else
            return nullptr;
    case TConnField::OracleServiceName: return F.edOracleServiceName;
    case TConnField::Server: return F.cbDbServer;
    case TConnField::Database: return F.cbDbName;
    case TConnField::Schema: return F.cbSchema;
    default: return nullptr;
    }
}

// Focuses the box when it is shown and enabled; SelectText selects an editable
// box's text.
inline void FocusConnWidget(QWidget *W, bool SelectText)
{
    if (!W || !W->isVisible() || !W->isEnabled())
        return;
    W->setFocus();
    if (SelectText)
        if (auto *Box = qobject_cast<QComboBox *>(W); Box && Box->lineEdit())
            Box->lineEdit()->selectAll();
}
