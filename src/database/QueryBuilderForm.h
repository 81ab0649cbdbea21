#pragma once
// "Custom View" / "View" / "SQL Editor": the editor of the SELECT statement of a
// custom view or a database view. Pages: "Builder" (the visual builder over the
// project's tables, views and relationships), "SQL" (the statement as text) and
// "Result" (the rows of the statement run on the database, F9). On OK the name
// and the statement are checked and, for a new custom view or a new view, the
// object is added to the project (and the view created in the database).
#include "database/QueryBuilderMetadata.h"
#include "database/SelectStatement.h"
#include "genlib/DbConnect.h"
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TAppContext;
class TCodeEditor;
class TQueryBuilderView;
class TQueryResultModel;
class KXP;

enum TqbMode { qbView, qbCustomView, qbSQLEditor };

class TfrmQueryBuilder : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQueryBuilder(TAppContext &Context, QWidget *Parent = nullptr);
    ~TfrmQueryBuilder() override;

    SelectSql::TqbType QBType() const { return FQBType; }
    void SetQBType(SelectSql::TqbType Type) { FQBType = Type; }
    QString SQL() const { return FSQL; }
    void SetSQL(const QString &Sql) { FSQL = Sql; }
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool Value) { FEditMode = Value; }
    TqbMode QBMode() const { return FQBMode; }
    void SetQBMode(TqbMode Mode);
    // The name box; setting it also sets the starting name and the caption.
    QString Name() const;
    void SetName(const QString &Name);
    void SetNameEnabled(bool Enabled);
    // "Copy field settings from source table": kept from one use to the next.
    bool CopySettings() const;
    void SetCopySettings(bool Value);

    // Shows the dialog modally; true when it closed with OK.
    bool Execute();
    // The statement as stored: the editor's text with the blanks at both ends and
    // trailing ";" removed, nothing else changed.
    QString GetNormalizedSQL() const;

    // ---- commands ----
    // Runs the statement of the active page (F9): a SELECT shows its rows on
    // "Result", anything else is executed.
    void ExecuteSQL();
    void ClearAll();
    void LoadSQL();
    void SaveSQLAs();
    // The OK checks in their order; true when the dialog may close.
    bool CheckClose();
    // Brings the SQL editor in step with the builder (when the builder holds a statement).
    void SyncEditorFromBuilder();
    // Hands the editor's text to the builder; false (parse error recorded) when it
    // is outside what the builder shows.
    bool SyncBuilderFromEditor();
    // The parse warning for the last parse error, when there is one.
    void ShowParseWarning();

    const SelectSql::TParserError &ParserError() const { return FParserError; }
    // What the builder knows of the project's objects now.
    const TqbMetadata &Metadata() const;
    // Reads the offline metadata from the project (done on show): the objects the
    // object tree offers, none of them read; one is read when the user asks for its box.
    void LoadMetadata();

    QLineEdit *edName = nullptr;
    QToolButton *btnCopySettings = nullptr;
    QToolButton *tbTables = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsBuilder = nullptr;
    QWidget *tsSQL = nullptr;
    QWidget *tsResult = nullptr;
    TQueryBuilderView *FQueryBuilder = nullptr;
    TCodeEditor *mmSQL = nullptr;
    QTableView *DBGrid = nullptr;
    TQueryResultModel *ResultModel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

    // Help for the dialog (the main window opens the page).
    std::function<void(const QString &Page)> OnHelp;

    static QString ParseWarningText(const QString &Error);

protected:
    void done(int Result) override;
    void showEvent(QShowEvent *Event) override;

private:
    void FormShow();
    void PageChanging(int NewIndex);
    void SetResultVisible(bool Visible);
    void UpdateCaption(const QString &Name);
    KXP *Lib() const;

    TAppContext &FContext;
    SelectSql::TqbType FQBType = SelectSql::qbSQL;
    TqbMode FQBMode = qbView;
    QString FSQL;
    QString FCaption = QStringLiteral("View");
    QString FStartName;
    bool FEditMode = false;
    bool FShown = false;
    int FLastPage = 0;
    bool FChangingPage = false;
    SelectSql::TParserError FParserError;
    TDbHandle FConnection;   // kept open for the rows on "Result"
};
