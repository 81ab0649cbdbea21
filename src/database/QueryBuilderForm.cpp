/*
 * Runs a modal dialog that holds one statement twice, as a visual builder and as editor text, and
 * can run it into a result grid. Builder edits are written to the editor as they happen; the way
 * back is a parse, done when the user returns to the builder page with edited text. The editor's
 * text is what OK checks and hands on. Page switches made by code are wrapped in FChangingPage and
 * followed by a manual update of FLastPage, so that PageChanging reacts to the user alone. The
 * setters come before Execute(), because the first show event reads the statement, dialect and
 * mode. Closing passes through done(), which releases the rows before the connection.
 */
#include "database/QueryBuilderForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/Quoting.h"
#include "core/SettingsStore.h"
#include "core/UniDac.h"
#include "core/ViewStatements.h"
#include "core/WaitCursor.h"
#include "database/QueryBuilderView.h"
#include "database/QueryResultModel.h"
#include "genlib/EngineStatement.h"
#include "genlib/KXP.h"
#include "widgets/CodeEditor.h"
#include "widgets/FormPlacement.h"
#include "widgets/TabPages.h"
#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SelectSql;

namespace {
// The copy-settings toggle keeps its state from one use to the next.
bool GCopySettings = true;

const QString SqlFilter = QStringLiteral("SQL Files (*.sql);;Text Files (*.txt);;All Files (*)");

// The pattern is tied to the start of the text, so callers pass text whose leading blanks
// NormalizeSql has removed. The blank after the word may be a line break.
bool IsSelect(const QString &Sql)
{
    static const QRegularExpression re(QStringLiteral("^SELECT\\s"), QRegularExpression::CaseInsensitiveOption);
    return re.match(Sql).hasMatch();
}

// The style's check box, ticked or not, as an icon.
QIcon CheckBoxIcon(const QWidget *Widget, bool On)
{
    // initFrom also copies the widget's focus, hover and enabled state. The state is then
    // overwritten, so the icon shows nothing but ticked or not ticked.
    QStyleOptionButton option;
    option.initFrom(Widget);
    option.state = QStyle::State_Enabled | (On ? QStyle::State_On : QStyle::State_Off);
    const int w = Widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, Widget);
    const int h = Widget->style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, Widget);
    option.rect = QRect(0, 0, w, h);
    // The pixmap is sized in device pixels but painted in logical ones: a 13 by 13 box at ratio 2
    // gets a 26 by 26 image, and the painter still draws into a rectangle of 13 by 13.
    const qreal ratio = Widget->devicePixelRatioF();
    QPixmap image(QSize(w, h) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, Widget);
    // Painting ends before the pixmap is copied into the icon.
    painter.end();
    return QIcon(image);
}

// A plain text search, not a parse: the word FROM followed by a blank or line break is enough
// wherever it stands. "SELECT 1" fails, "SELECT a FROM t" passes.
bool HasFrom(const QString &Sql)
{
    static const QRegularExpression re(QStringLiteral("\\bFROM\\s"), QRegularExpression::CaseInsensitiveOption);
    return re.match(Sql).hasMatch();
}
} // namespace

TfrmQueryBuilder::TfrmQueryBuilder(TAppContext &Context, QWidget *Parent) : QDialog(Parent), FContext(Context)
{
    setObjectName(QStringLiteral("frmQueryBuilder"));
    setWindowTitle(QStringLiteral("Custom View"));
    setMinimumSize(758, 548);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *nameLabel = new QLabel(tr("&Name:"), this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    nameLabel->setBuddy(edName);
    btnCopySettings = new QToolButton(this);
    btnCopySettings->setObjectName(QStringLiteral("btnCopySettings"));
    btnCopySettings->setText(tr("&Copy field settings from source table (when applicable)"));
    btnCopySettings->setCheckable(true);
    btnCopySettings->setChecked(GCopySettings);
    // The toggle shows its state as a check box does: a pressed look alone is hard to tell.
    btnCopySettings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCopySettings->setIcon(CheckBoxIcon(btnCopySettings, GCopySettings));
    // toggled also fires when SetCopySettings changes the state from code, so such a change is
    // remembered for the next dialog too. Setting the state it already has fires nothing.
    connect(btnCopySettings, &QToolButton::toggled, this, [this](bool On) {
        GCopySettings = On;
        btnCopySettings->setIcon(CheckBoxIcon(btnCopySettings, On));
    });
    top->addWidget(nameLabel);
    top->addWidget(edName, 1);
    top->addWidget(btnCopySettings);
    layout->addLayout(top);
    // textEdited comes from typing only. setText does not send it, which is why SetName updates
    // the caption itself.
    connect(edName, &QLineEdit::textEdited, this, [this](const QString &Text) { UpdateCaption(Text); });

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbTables = new QToolButton(this);
    tbTables->setText(tr("Tables"));
    tbTables->setCheckable(true);
    tbTables->setChecked(true);
    bar->addWidget(tbTables);
    bar->addSeparator();
    QAction *run = bar->addAction(tr("E&xecute"), this, [this] { ExecuteSQL(); });
    run->setObjectName(QStringLiteral("actExecute"));
    run->setShortcut(QKeySequence(Qt::Key_F9));
    run->setToolTip(tr("Execute (F9)"));
    bar->addAction(tr("C&lear"), this, [this] { ClearAll(); })->setObjectName(QStringLiteral("actClear"));
    bar->addAction(tr("&Load SQL..."), this, [this] { LoadSQL(); })->setObjectName(QStringLiteral("actLoadSQL"));
    QAction *save = bar->addAction(tr("&Save SQL As..."), this, [this] { SaveSQLAs(); });
    save->setObjectName(QStringLiteral("actSaveSQL"));
    save->setShortcut(QKeySequence(Qt::Key_F2));
    layout->addWidget(bar);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsBuilder = new QWidget(pcMain);
    auto *builderLayout = new QVBoxLayout(tsBuilder);
    builderLayout->setContentsMargins(0, 0, 0, 0);
    FQueryBuilder = new TQueryBuilderView(tsBuilder);
    builderLayout->addWidget(FQueryBuilder);
    connect(tbTables, &QToolButton::toggled, FQueryBuilder, &TQueryBuilderView::SetObjectListVisible);
    connect(FQueryBuilder, &TQueryBuilderView::UserChanged, this, [this] {
        // The builder's edits reach the editor at once; the user's own text is only
        // replaced when the builder was changed.
        mmSQL->setText(FQueryBuilder->SqlText());
        // Marks the editor as in step with the builder. Left modified, the text would be parsed
        // back into the builder at the next return to its page.
        mmSQL->setModified(false);
    });
    tsSQL = new QWidget(pcMain);
    auto *sqlLayout = new QVBoxLayout(tsSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    mmSQL = new TCodeEditor(tsSQL);
    mmSQL->setObjectName(QStringLiteral("mmSQL"));
    mmSQL->SetSyntaxScheme(QStringLiteral("SQL"));
    mmSQL->SetWordWrap(true);
    sqlLayout->addWidget(mmSQL);
    tsResult = new QWidget(pcMain);
    auto *resultLayout = new QVBoxLayout(tsResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid = new QTableView(tsResult);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    ResultModel = new TQueryResultModel(this);
    DBGrid->setModel(ResultModel);
    connect(ResultModel, &TQueryResultModel::FetchFailed, this, [this](const QString &Error) { FContext.Dialogs().ShowError(Error); });
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 6);
    resultLayout->addWidget(DBGrid);
    pcMain->addTab(tsBuilder, tr("Builder"));
    pcMain->addTab(tsSQL, tr("SQL"));
    pcMain->addTab(tsResult, tr("Result"));
    layout->addWidget(pcMain, 1);
    SetResultVisible(false);
    // Connected after the tabs are added and "Result" is hidden, so that building the pages does
    // not run PageChanging.
    connect(pcMain, &QTabWidget::currentChanged, this, &TfrmQueryBuilder::PageChanging);

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(tr("&Help"), this);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the name box
    // would then press one of them. Turning this off on all three keeps Enter from closing the
    // dialog.
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    btnCancel->setAutoDefault(false);
    btnHelp->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // accept() and reject() both end in done(), where the OK checks run; a refused check leaves
    // the dialog open.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(QStringLiteral("customviewsetup.htm"));
    });
    SetQBMode(qbView);
}

TfrmQueryBuilder::~TfrmQueryBuilder()
{
    // The model is a child object, deleted by the QObject destructor after the member FConnection
    // is already gone. It is cleared here while the connection still exists.
    ResultModel->Clear();
}

// The pointer is fetched at each use and not kept. It can be null, so every caller tests it.
KXP *TfrmQueryBuilder::Lib() const
{
    return FContext.GeneratorApp.get();
}

// Sets the window title without a name, so SetName has to follow this call, not precede it, for
// the title to read "View - Sales". In qbSQLEditor mode the OK button is hidden and the remaining
// button reads "Close".
void TfrmQueryBuilder::SetQBMode(TqbMode Mode)
{
    FQBMode = Mode;
    const bool object = Mode != qbSQLEditor;
    FCaption = Mode == qbView ? QStringLiteral("View") : QStringLiteral("Custom View");
    edName->setVisible(object);
    btnCopySettings->setVisible(object);
    btnOK->setVisible(object);
    btnHelp->setVisible(object);
    btnCancel->setText(object ? tr("Cancel") : tr("Close"));
    setWindowTitle(object ? FCaption : QStringLiteral("SQL Editor"));
}

QString TfrmQueryBuilder::Name() const
{
    return edName->text();
}

// The name given here is also the one CheckClose compares with in edit mode to tell whether the
// object was renamed. It should therefore be the stored name of the object being edited.
void TfrmQueryBuilder::SetName(const QString &Name)
{
    FStartName = Name;
    edName->setText(Name);
    UpdateCaption(Name);
}

void TfrmQueryBuilder::SetNameEnabled(bool Enabled)
{
    edName->setEnabled(Enabled);
}

void TfrmQueryBuilder::UpdateCaption(const QString &Name)
{
    if (FQBMode != qbSQLEditor)
        setWindowTitle(FCaption + QStringLiteral(" - ") + Name);
}

bool TfrmQueryBuilder::CopySettings() const
{
    return btnCopySettings->isChecked();
}

void TfrmQueryBuilder::SetCopySettings(bool Value)
{
    btnCopySettings->setChecked(Value);
}

// Clearing FShown makes the coming show event fill the dialog afresh, so one instance can be
// executed again. SQL() goes on returning what SetSQL was given; the edited statement is read with
// GetNormalizedSQL() afterwards.
bool TfrmQueryBuilder::Execute()
{
    FShown = false;
    // A placement the user kept holds; at first use the builder's parts whole.
    if (!LoadFormPlacement(this, PlacementKeys::CustomViewForm))
        ApplyFirstUseSize(this, sizeHint(), parentWidget());
    const bool ok = exec() == QDialog::Accepted;
    return ok;
}

// Reads the editor only. Code that calls this from the builder page runs SyncEditorFromBuilder
// first.
QString TfrmQueryBuilder::GetNormalizedSQL() const
{
    return NormalizeSql(mmSQL->text(), FQBType);
}

QString TfrmQueryBuilder::ParseWarningText(const QString &Error)
{
    return QStringLiteral("The SQL cannot be parsed and displayed visually by query builder.\n\nError: %1\n\n"
                          "Check the syntax of SQL. You can verify by executing it. If the SQL works, it can\n"
                          "be used as normal.")
        .arg(Error);
}

// Does nothing when neither a message nor a token is recorded. FormShow relies on this: a
// statement of blanks only is never parsed, so it opens the SQL page without a warning.
void TfrmQueryBuilder::ShowParseWarning()
{
    if (FParserError.ErrMsg.isEmpty() && FParserError.Token.isEmpty())
        return;
    FContext.Dialogs().MessageDlg(ParseWarningText(FParserError.ErrMsg), TMsgDlgType::mtWarning, mbOK);
}

// A window can get further show events while open, for instance when restored from minimized.
// Running FormShow again then would discard the user's edits, so FShown lets it run once per
// Execute().
void TfrmQueryBuilder::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

const TqbMetadata &TfrmQueryBuilder::Metadata() const
{
    return FQueryBuilder->Metadata();
}

void TfrmQueryBuilder::LoadMetadata()
{
    TqbMetadata metadata;
    // The tables and views the object tree offers: with "Show Loaded Tables Only"
    // those read already, otherwise every one, read when its box is asked for.
    if (KXP *lib = Lib(); lib && lib->Database() && lib->Database()->TableCount() > 0)
        metadata = LoadOfflineMetadata(*lib->Project(), FQBType, IsShowLoadedTablesOnly(lib));
    FQueryBuilder->SetDialect(FQBType);
    // The reader looks up the library at each call instead of capturing the pointer used above,
    // since it runs later, when the user asks for an object's box. False tells the builder that
    // nothing was read.
    FQueryBuilder->SetObjectReader([this](TqbMetadata &Metadata, const QString &Name) {
        KXP *lib = Lib();
        if (!lib)
            return false;
        TWaitCursor wait;
        return ReadOfflineObject(*lib->Project(), Metadata, Name, FQBType);
    });
    FQueryBuilder->SetMetadata(metadata);
}

// The metadata is loaded before the statement is handed to the builder, and ClearAll comes before
// either page is filled, since it empties both. The editor receives the statement as it was given,
// not as the builder would write it, so its layout survives as long as the builder is not changed.
void TfrmQueryBuilder::FormShow()
{
    FChangingPage = true;
    pcMain->setCurrentWidget(tsSQL);
    FChangingPage = false;
    LoadMetadata();
    ClearAll();
    FParserError.Clear();
    bool good = false;
    TSelect select;
    if (!FSQL.trimmed().isEmpty()) {
        good = Parse(FSQL, FQBType, select, FParserError);
        if (good)
            FQueryBuilder->SetSelect(select);
    }
    FChangingPage = true;
    if (!FSQL.isEmpty()) {
        mmSQL->LoadText(FSQL);
        mmSQL->setModified(false);
        if (good && !FQueryBuilder->IsEmpty()) {
            pcMain->setCurrentWidget(tsBuilder);
        } else {
            pcMain->setCurrentWidget(tsSQL);
            FChangingPage = false;
            ShowParseWarning();
        }
    } else if (FQBMode != qbSQLEditor) {
        // With no statement, a view or custom view starts on the builder. The SQL editor mode
        // stays on the SQL page chosen at the top.
        pcMain->setCurrentWidget(tsBuilder);
    }
    FChangingPage = false;
    // PageChanging returned early during the switches above, so the current page is recorded here.
    FLastPage = pcMain->currentIndex();
    edName->setFocus();
}

void TfrmQueryBuilder::SetResultVisible(bool Visible)
{
    SetTabShown(pcMain, pcMain->indexOf(tsResult), Visible);
}

// Both guards protect the user's text. An empty builder may mean that the text could not be
// parsed, and a builder the user has not touched would only replace the text's own layout with
// generated SQL.
void TfrmQueryBuilder::SyncEditorFromBuilder()
{
    if (FQueryBuilder->IsEmpty() || !FQueryBuilder->ChangedByUser())
        return;
    mmSQL->setText(FQueryBuilder->SqlText());
    mmSQL->setModified(false);
}

// Empty text counts as success and empties the builder. On a parse error the builder keeps the
// statement it had, and the editor's modified flag is left for the caller to handle.
bool TfrmQueryBuilder::SyncBuilderFromEditor()
{
    FParserError.Clear();
    const QString text = mmSQL->text();
    if (text.trimmed().isEmpty()) {
        FQueryBuilder->Clear();
        return true;
    }
    TSelect select;
    if (!Parse(text, FQBType, select, FParserError))
        return false;
    FQueryBuilder->SetSelect(select);
    return true;
}

// currentChanged arrives after the switch, so the page being left is known only from FLastPage.
// Going from "Builder" (0) to "SQL" (1) brings the editor in step; going from "SQL" or "Result"
// (2) to "Builder" parses the text if it was edited.
void TfrmQueryBuilder::PageChanging(int NewIndex)
{
    if (FChangingPage)
        return;
    QWidget *from = pcMain->widget(FLastPage);
    QWidget *to = pcMain->widget(NewIndex);
    if (from == tsBuilder && to != tsBuilder)
        SyncEditorFromBuilder();
    // The editor's text edited and not yet shown in the builder is shown there,
    // also when the way back is from the result it was run into.
    if (from != tsBuilder && to == tsBuilder && mmSQL->isModified()) {
        // On failure the user is put on the SQL page and the text stays marked as modified, so the
        // next try to reach the builder parses it again. FLastPage keeps the page that was left,
        // which is enough, as the next change only asks whether that was the builder.
        if (!SyncBuilderFromEditor()) {
            FChangingPage = true;
            pcMain->setCurrentWidget(tsSQL);
            FChangingPage = false;
            ShowParseWarning();
            return;
        }
        mmSQL->setModified(false);
    }
    FLastPage = pcMain->currentIndex();
}

// Each check returns early, and the database is opened only once the text has passed those that
// need no connection. The result page has no statement of its own, so F9 there does nothing.
void TfrmQueryBuilder::ExecuteSQL()
{
    QWidget *page = pcMain->currentWidget();
    if (page == tsResult)
        return;
    QString text;
    if (page == tsBuilder) {
        SyncEditorFromBuilder();
        // An empty builder falls back to the editor, which may hold text that the builder could
        // not show.
        text = FQueryBuilder->IsEmpty() ? mmSQL->text() : FQueryBuilder->SqlText();
    } else {
        text = mmSQL->text();
    }
    // Normalized before the tests below, because IsSelect looks at the very first character and an
    // empty text has to be recognized.
    text = NormalizeSql(text, FQBType);
    if (text.isEmpty())
        return;
    if (IsSelect(text) && !HasFrom(text)) {
        FContext.Dialogs().ShowError(tr("SELECT statement must contain a FROM clause."));
        return;
    }
    KXP *lib = Lib();
    if (!lib || !lib->Database())
        return;
    // The old rows go before the connection is used again. A statement that then fails leaves the
    // grid empty, not filled with the rows of an earlier one.
    ResultModel->Clear();
    TWaitCursor wait;
    QString error;
    // Opened at the first run and reused by later ones; done() closes it.
    if (!FConnection.IsOpen() && !OpenProjectDatabase(*lib, FConnection, error)) {
        FContext.Dialogs().ShowError(error);
        return;
    }
    // Behind ODBC a statement runs only through a driver that tells one
    // statement from several without running it.
    // Behind the SQLite3 ODBC driver it runs on the program's own SQLite connection to the file.
    const QSqlDatabase db = EngineStatement::StatementDatabase(FConnection.Database(), error);
    if (!db.isValid()) {
        FContext.Dialogs().ShowError(error);
        return;
    }
    // Decides how the statement may run. When EngineStatement serves the connection, a statement
    // other than a SELECT goes through its Run. When it does not, ODBC is refused altogether,
    // SELECT included, and other engines run such a statement through a plain QSqlQuery.
    const bool checked = EngineStatement::Serves(db);
    if (!checked && FConnection.Engine() == TDbEngine::Odbc) {
        FContext.Dialogs().ShowError(tr("The statement is not run: %1").arg(EngineStatement::UndescribedText()));
        return;
    }
    if (IsSelect(text)) {
        if (!ResultModel->Open(db, text, error)) {
            FContext.Dialogs().ShowError(error);
            return;
        }
        SetResultVisible(true);
        // The builder was already brought in step above, so PageChanging is kept out. Recording
        // "Result" as the last page lets a later return to the builder still parse edited text.
        FChangingPage = true;
        pcMain->setCurrentWidget(tsResult);
        FChangingPage = false;
        FLastPage = pcMain->currentIndex();
        DBGrid->resizeColumnsToContents();
        return;
    }
    if (checked) {
        // The user's own statement, run to change the database: one statement as
        // the engine reads it, with the deadline, committed as it ends (the
        // connection commits each statement itself). Behind the SQLite3 ODBC
        // driver it writes the file through the program's own defensive
        // connection, which loads no library, as on a file the program opens.
        EngineStatement::TDeadline deadline(db);
        if (!EngineStatement::Run(db, text, error)) {
            FContext.Dialogs().ShowError(error);
            return;
        }
    } else if (QSqlQuery q(db); !q.exec(text)) {
        FContext.Dialogs().ShowError(DbErrorText(q.lastError()));
        return;
    }
    // The engines of the data-access module say so at length; the others (SQL
    // Server, ODBC) briefly.
    const TDbEngine engine = FConnection.Engine();
    const bool dataAccess = engine == TDbEngine::MySQL || engine == TDbEngine::PostgreSQL || engine == TDbEngine::Oracle
                            || engine == TDbEngine::SQLite;
    FContext.Dialogs().MessageDlg(dataAccess ? tr("SQL has been executed successfully.") : tr("SQL executed."),
                                  TMsgDlgType::mtInformation, mbOK);
}

// Empties both forms of the statement and the rows, but leaves FSQL, the name and the open
// connection alone.
void TfrmQueryBuilder::ClearAll()
{
    FParserError.Clear();
    FQueryBuilder->Clear();
    mmSQL->clear();
    mmSQL->setModified(false);
    ResultModel->Clear();
    FChangingPage = true;
    // The page is left before its tab is hidden. Otherwise the tab widget would choose the next
    // page itself, and outside FChangingPage that would run PageChanging.
    if (pcMain->currentWidget() == tsResult)
        pcMain->setCurrentWidget(tsBuilder);
    FChangingPage = false;
    FLastPage = pcMain->currentIndex();
    SetResultVisible(false);
}

void TfrmQueryBuilder::LoadSQL()
{
    TFileDialogRequest r;
    r.Mode = TFileDialogRequest::Open;
    r.Title = tr("Load SQL File");
    r.Filter = SqlFilter;
    r.DefaultSuffix = QStringLiteral("sql");
    const QString file = FContext.Dialogs().FileDialog(r);
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        FContext.Dialogs().ShowError(f.errorString());
        return;
    }
    // The encoding its byte-order mark names (SQL Server's tools save scripts in
    // UTF-16), UTF-8 without one; the mark is no part of the text.
    const QByteArray data = f.readAll();
    QStringDecoder decode(QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8));
    QString text = decode(data);
    // The file is opened without text mode because line ends can be translated only after
    // decoding: in little-endian UTF-16 a line end is the bytes 0D 00 0A 00, which a bytewise
    // change could break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mmSQL->setText(text);
    // Text loaded on the SQL page counts as edited, so going to the builder parses it again and
    // shows the warning if that fails. The parse below only records its error.
    mmSQL->setModified(pcMain->currentWidget() == tsSQL);
    FParserError.Clear();
    TSelect select;
    if (Parse(text, FQBType, select, FParserError)) {
        FQueryBuilder->SetSelect(select);
        return;
    }
    // A text the builder cannot show leaves it empty: the statement it held
    // before would otherwise replace the loaded text when the page changes. The
    // text is shown where it can be edited.
    FQueryBuilder->Clear();
    if (pcMain->currentWidget() == tsBuilder) {
        FChangingPage = true;
        pcMain->setCurrentWidget(tsSQL);
        FChangingPage = false;
        FLastPage = pcMain->currentIndex();
    }
}

void TfrmQueryBuilder::SaveSQLAs()
{
    TFileDialogRequest r;
    r.Mode = TFileDialogRequest::Save;
    r.Title = tr("Save SQL File");
    r.Filter = SqlFilter;
    r.DefaultSuffix = QStringLiteral("sql");
    const QString file = FContext.Dialogs().FileDialog(r);
    if (file.isEmpty())
        return;
    // The file is written from the editor, so pending builder edits are moved there first.
    if (pcMain->currentWidget() == tsBuilder)
        SyncEditorFromBuilder();
    QFile f(file);
    // The text is saved as it stands, with any trailing ";" kept. It is UTF-8 without a byte-order
    // mark, which LoadSQL assumes when it finds none, and the platform line ends that text mode
    // writes are turned back there.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) || f.write(mmSQL->text().toUtf8()) < 0) {
        FContext.Dialogs().ShowError(f.errorString());
        return;
    }
}

// Does more than check: for a new object it also creates it, so it may run only when the dialog is
// really about to close. Each refusal shows its message and returns false, with the dialog left
// open for correction.
bool TfrmQueryBuilder::CheckClose()
{
    TDialogService &dialogs = FContext.Dialogs();
    const QString name = edName->text().trimmed();
    if (name.isEmpty()) {
        dialogs.ShowError(tr("Please enter name for the Custom View."));
        edName->setFocus();
        return false;
    }
    if (name.contains(QLatin1Char('"'))) {
        dialogs.ShowError(tr("Custom View name must not contain non-alphanumeric characters."));
        edName->setFocus();
        return false;
    }
    // The trimmed name goes back into the box, since Name() returns the box's text after closing.
    edName->setText(name);
    if (pcMain->currentWidget() == tsBuilder)
        SyncEditorFromBuilder();
    const QString sql = GetNormalizedSQL();
    // An edited object that keeps its name skips the taken-name check, which is meant for new
    // names. Letter case does not count: "orders" for a view that started as "Orders" is the same
    // name.
    if (FEditMode && name.compare(FStartName, Qt::CaseInsensitive) == 0) {
        // Editing keeps the statement required.
        if (sql.isEmpty()) {
            dialogs.ShowError(tr("Please enter SELECT statement for the Custom View."));
            return false;
        }
        return true;
    }
    if (FContext.ProjectObjects.Contains(name)) {
        dialogs.ShowError(tr("The name \"%1\" already exists.").arg(name));
        edName->setFocus();
        return false;
    }
    if (sql.isEmpty()) {
        dialogs.ShowError(tr("Please enter SELECT statement for the Custom View."));
        return false;
    }
    KXP *lib = Lib();
    if (!lib)
        return false;
    if (FQBMode == qbCustomView && !FEditMode) {
        lib->AddCustomView(name, sql, CopySettings());
        // Failure is read from the project's LastError, not from the call itself.
        if (!lib->Project()->LastError.isEmpty()) {
            dialogs.ShowError(lib->Project()->LastError);
            return false;
        }
        return true;
    }
    if (FQBMode == qbView) {
        // Working copies for DoView, so that the entered values stay at hand: the box takes
        // viewName after the call, the project receives sql, and a refusal puts name back into the
        // box.
        QString viewName = name, viewSql = sql;
        // The database comes first. If it rejects the view, the project has not been touched and
        // nothing needs undoing.
        if (!DoView(*lib, QStringLiteral("CREATE"), viewName, viewSql))
            return false;
        edName->setText(viewName);
        lib->AddView(viewName, sql, CopySettings());
        if (!lib->Project()->LastError.isEmpty()) {
            // Copied before the DROP, so the message shown is the one for the refusal, whatever
            // happens to LastError meanwhile.
            const QString error = lib->Project()->LastError;
            // The project refused the view: it leaves the database again, so the
            // two agree.
            QString dropSql;
            DoView(*lib, QStringLiteral("DROP"), viewName, dropSql, true);
            edName->setText(name);
            dialogs.ShowError(error);
            return false;
        }
        return true;
    }
    // An edited custom view with a new name ends here: the checks have passed and nothing is
    // added, so the caller takes the name and statement from the dialog.
    return true;
}

// OK, Cancel, Esc and the window's close button all arrive here. Returning without QDialog::done
// keeps the dialog open, and the check stands before any release, so a refused OK still has its
// rows and connection.
void TfrmQueryBuilder::done(int Result)
{
    if (Result == QDialog::Accepted && isVisible() && FQBMode != qbSQLEditor && !CheckClose())
        return;
    // The rows are dropped while their connection is still open, then the connection is closed.
    ResultModel->Clear();
    FConnection.Close();
    SaveFormPlacement(this, PlacementKeys::CustomViewForm);
    QDialog::done(Result);
}
