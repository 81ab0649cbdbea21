/*
 * Builds an options page with two tabs, general and email, and keeps its controls and the open
 * project in step. The constructor creates all the widgets and then connects them; TabASPShow
 * fills them from the project, and after that each edit is written straight to the project with no
 * apply step. FLoading separates the two directions: while it is set, the handlers bound to the
 * boxes do not write back what the loader puts in. The default language box is the exception: it
 * relies on blocked signals and on FLangItems, which runs parallel to its entries. Without an open
 * project nothing is written.
 */
#include "options/ProjectOptions.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/ShowAgain.h"
#include "core/Utils.h"
#include "formats/Qvlanguage.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "options/ProjectOptionsHost.h"
#include "widgets/SettingForm.h"
#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// ShowPathHint also compares these texts with the host's current hint to tell whether it is still
// on display.
const QString UploadHint = QStringLiteral("This path should be relative to wwwroot, e.g. \"uploads/\"");
const QString AuditFolderHint = QStringLiteral("This path should be a subfolder relative to wwwroot, e.g. \"logs/\"");

// The tab widget owns the page. Controls are created on the returned page, which needs its own
// layout from the caller.
QWidget *Page(QTabWidget *Tabs, const QString &Name, const QString &Caption)
{
    auto *page = new QWidget(Tabs);
    page->setObjectName(Name);
    Tabs->addTab(page, Caption);
    return page;
}

// Passes the widget through with its own type, so it can be created, named and stored in a member
// in one expression.
template <class T> T *Named(T *Widget, const char *Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// A box with a note to its right.
QWidget *WithNote(QWidget *Box, const QString &Note)
{
    // The row starts on the box's own parent, and adding the box to the layout then moves the box
    // into the row. The box must therefore already have been created on its page, and the caller
    // adds the returned row to the form, not the box.
    auto *row = new QWidget(Box->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Box, 1);
    layout->addWidget(new QLabel(Note, row));
    return row;
}

// Puts the button directly to the right of the box; both become children of the returned row. The
// row's layout stays open for more widgets: the audit trail table row gets its third one that way.
QWidget *WithButton(QWidget *Box, QToolButton *Button)
{
    auto *row = new QWidget(Box->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Box, 1);
    layout->addWidget(Button);
    return row;
}

// Whole numbers only, blanks around them allowed: anything else cannot be typed.
QValidator *DigitsValidator(int MaxDigits, QObject *Parent)
{
    // Zero digits match too, so a box can be emptied; a sign or a decimal point cannot be typed.
    // The limit counts digits, not value: with MaxDigits = 10 the text 9999999999 passes although
    // it does not fit an int, so the handlers still check the conversion. Parent owns the
    // validator.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,%1}\\s*").arg(MaxDigits)), Parent);
}

} // namespace

// The pages come first and the connections last, because ConnectHandlers uses the widget members
// that the two Create methods set.
TProjectOptions::TProjectOptions(TProjectOptionsHost &Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("ProjectOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcOptions = Named(new QTabWidget(this), "pcOptions");
    layout->addWidget(pcOptions);
    CreateGeneralOptions();
    CreateEmailSettings();
    ConnectHandlers();
}

// Lays out the general page: the cache and language settings on top, and below them an inner tab
// widget for upload, audit trail and validation. Only the event filter for the two folder boxes is
// set up here; signals are connected in ConnectHandlers.
void TProjectOptions::CreateGeneralOptions()
{
    TabASPGeneralOptions = Page(pcOptions, QStringLiteral("TabASPGeneralOptions"), tr("General Options"));
    auto *outer = new QVBoxLayout(TabASPGeneralOptions);
    auto *general = new QFormLayout();
    outer->addLayout(general);
    ChkBxNoCache = Named(new QCheckBox(tr("No cache"), TabASPGeneralOptions), "ChkBxNoCache");
    general->addRow(ChkBxNoCache);
    chkMultiLang = Named(new QCheckBox(tr("Multi-language"), TabASPGeneralOptions), "chkMultiLang");
    general->addRow(chkMultiLang);
    cbDefLang = Named(new TDropDownCombo(TabASPGeneralOptions), "cbDefLang");
    cbDefLang->setMinimumWidth(200);
    cbDefLangButton = Named(new QToolButton(TabASPGeneralOptions), "cbDefLangButton");
    cbDefLangButton->setText(QStringLiteral("..."));
    cbDefLangButton->setToolTip(tr("Languages"));
    general->addRow(tr("Default language"), WithButton(cbDefLang, cbDefLangButton));

    pcGeneralOptions = Named(new QTabWidget(TabASPGeneralOptions), "pcGeneralOptions");
    outer->addWidget(pcGeneralOptions, 1);

    tsFileUpload = Page(pcGeneralOptions, QStringLiteral("tsFileUpload"), tr("File Upload"));
    auto *upload = new QFormLayout(tsFileUpload);
    edUploadPath = Named(new QLineEdit(tsFileUpload), "edUploadPath");
    upload->addRow(tr("Upload folder"), edUploadPath);
    edMaxFileSize = Named(new QLineEdit(tsFileUpload), "edMaxFileSize");
    edMaxFileSize->setValidator(DigitsValidator(10, edMaxFileSize));
    upload->addRow(tr("Max file size (bytes)"), edMaxFileSize);
    edAllowedFileType = Named(new QLineEdit(tsFileUpload), "edAllowedFileType");
    upload->addRow(tr("Allowed file types"), WithNote(edAllowedFileType, tr("(e.g. gif,jpg,png)")));
    chkDeleteUploadedFile = Named(new QCheckBox(tr("Delete file on update/delete"), tsFileUpload), "chkDeleteUploadedFile");
    upload->addRow(chkDeleteUploadedFile);

    tsAuditTrail = Page(pcGeneralOptions, QStringLiteral("tsAuditTrail"), tr("Audit Trail"));
    auto *audit = new QFormLayout(tsAuditTrail);
    chkLogInOutAuditTrail = Named(new QCheckBox(tr("Track login/logout activities"), tsAuditTrail), "chkLogInOutAuditTrail");
    audit->addRow(chkLogInOutAuditTrail);
    lbAuditTrailFolder = Named(new QLabel(tr("Log file folder"), tsAuditTrail), "lbAuditTrailFolder");
    edAuditTrailFolder = Named(new QLineEdit(tsAuditTrail), "edAuditTrailFolder");
    audit->addRow(lbAuditTrailFolder, edAuditTrailFolder);
    chkAuditTrailToDb = Named(new QCheckBox(tr("Use database table"), tsAuditTrail), "chkAuditTrailToDb");
    audit->addRow(chkAuditTrailToDb);
    cbAuditTrailTable = Named(new TDropDownCombo(tsAuditTrail), "cbAuditTrailTable");
    // Editable, so a table name that is not in the list can be typed. NoInsert keeps Enter from
    // adding the typed text to the list, which is refilled at each opening.
    cbAuditTrailTable->setEditable(true);
    cbAuditTrailTable->setInsertPolicy(QComboBox::NoInsert);
    cbAuditTrailTableButton = Named(new QToolButton(tsAuditTrail), "cbAuditTrailTableButton");
    cbAuditTrailTableButton->setText(QStringLiteral("..."));
    cbAuditTrailTableButton->setToolTip(tr("Field Names (Audit Trail Table)"));
    auto *create = Named(new QPushButton(tr("Create &Table"), tsAuditTrail), "btnCreateAuditTrailTable");
    // ConnectHandlers casts this member back to QPushButton, so it must go on pointing to one.
    btnCreateAuditTrailTable = create;
    auto *tableRow = WithButton(cbAuditTrailTable, cbAuditTrailTableButton);
    tableRow->layout()->addWidget(create);
    audit->addRow(tr("Table"), tableRow);

    tsValidation = Page(pcGeneralOptions, QStringLiteral("tsValidation"), tr("Validation"));
    auto *validation = new QFormLayout(tsValidation);
    chkClientSideValidate = Named(new QCheckBox(tr("Client-side (JavaScript)"), tsValidation), "chkClientSideValidate");
    validation->addRow(chkClientSideValidate);
    chkServerSideValidate = Named(new QCheckBox(tr("Server-side"), tsValidation), "chkServerSideValidate");
    validation->addRow(chkServerSideValidate);

    // Mouse tracking delivers move events without a pressed button, which the hint in eventFilter
    // needs. The same filter swaps the typed path for the stored one when the box loses focus.
    for (QLineEdit *box : {edUploadPath, edAuditTrailFolder}) {
        box->setMouseTracking(true);
        box->installEventFilter(this);
    }
}

// Lays out the email page. The notes beside the server and port boxes are plain labels: no default
// is filled in here.
void TProjectOptions::CreateEmailSettings()
{
    TabEmailSettings = Page(pcOptions, QStringLiteral("TabEmailSettings"), tr("Email Settings"));
    auto *form = new QFormLayout(TabEmailSettings);
    edFromEmail = Named(new QLineEdit(TabEmailSettings), "edFromEmail");
    form->addRow(tr("Sender (email address)"), edFromEmail);
    edSMTPServer = Named(new QLineEdit(TabEmailSettings), "edSMTPServer");
    form->addRow(tr("SMTP server"), WithNote(edSMTPServer, tr("(Default = \"localhost\")")));
    edSMTPServerPort = Named(new QLineEdit(TabEmailSettings), "edSMTPServerPort");
    edSMTPServerPort->setValidator(DigitsValidator(18, edSMTPServerPort));
    form->addRow(tr("SMTP server port"), WithNote(edSMTPServerPort, tr("(Default = 25)")));
    edSMTPServerUsername = Named(new QLineEdit(TabEmailSettings), "edSMTPServerUsername");
    form->addRow(tr("SMTP server username"), edSMTPServerUsername);
    edSMTPServerPassword = Named(new QLineEdit(TabEmailSettings), "edSMTPServerPassword");
    // Masks the display only; text() still returns what was typed, and that is what the handler
    // stores.
    edSMTPServerPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("SMTP server password"), edSMTPServerPassword);
    edToEmail = Named(new QLineEdit(TabEmailSettings), "edToEmail");
    form->addRow(tr("Recipient (email address)"), edToEmail);
    cbSMTPSecure = Named(new QComboBox(TabEmailSettings), "cbSMTPSecure");
    // SSL is the one listed entry; another value can be typed, and NoInsert keeps it out of the
    // list.
    cbSMTPSecure->setEditable(true);
    cbSMTPSecure->setInsertPolicy(QComboBox::NoInsert);
    cbSMTPSecure->addItem(QStringLiteral("SSL"));
    form->addRow(tr("Security"), cbSMTPSecure);
}

// Null unless the application object exists and has a project open. The context keeps ownership;
// callers only borrow the pointer.
KXP *TProjectOptions::Lib() const
{
    TAppContext &ctx = FHost.Context();
    return ctx.GeneratorApp && ctx.GeneratorApp->ProjectOpen() ? ctx.GeneratorApp.get() : nullptr;
}

// Looked up afresh at each call, so no handler holds on to a project that has since been closed.
// Null means no open project, and callers must test for it.
KXPProject *TProjectOptions::Project() const
{
    KXP *lib = Lib();
    return lib ? lib->Project() : nullptr;
}

void TProjectOptions::ConnectHandlers()
{
    // Each handler writes while the page is not being loaded; the loader writes what it
    // must itself.
    const auto bindCheck = [this](QCheckBox *Box, void (KXPProject::*Set)(bool), bool Inverse = false) {
        // Set and Inverse are captured by value because the lambda outlives this call. The project
        // is fetched when the signal arrives, not when the connection is made.
        connect(Box, &QCheckBox::toggled, this, [this, Set, Inverse](bool Checked) {
            if (KXPProject *p = Project(); p && !FLoading)
                (p->*Set)(Inverse ? !Checked : Checked);
        });
    };
    // textChanged fires at every keystroke, so the project follows the text as it is typed,
    // without trimming.
    const auto bindText = [this](QLineEdit *Box, void (KXPProject::*Set)(const QString &)) {
        connect(Box, &QLineEdit::textChanged, this, [this, Set](const QString &Text) {
            if (KXPProject *p = Project(); p && !FLoading)
                (p->*Set)(Text);
        });
    };
    // The box says "No cache" while the project stores the opposite: checking it calls
    // setEnableCache(false). TabASPShow turns the value round in the same way.
    bindCheck(ChkBxNoCache, &KXPProject::setEnableCache, true);
    bindCheck(chkDeleteUploadedFile, &KXPProject::setDeleteUploadedFile);
    bindCheck(chkLogInOutAuditTrail, &KXPProject::setLogInOutAuditTrail);
    bindCheck(chkClientSideValidate, &KXPProject::setClientSideValidate);
    bindCheck(chkServerSideValidate, &KXPProject::setServerSideValidate);
    bindText(edAllowedFileType, &KXPProject::setAllowedFileTypes);
    bindText(edFromEmail, &KXPProject::setSenderEmail);
    bindText(edSMTPServer, &KXPProject::setSmtpServer);
    bindText(edSMTPServerUsername, &KXPProject::setSmtpServerUsername);
    bindText(edSMTPServerPassword, &KXPProject::setSmtpServerPassword);
    bindText(edToEmail, &KXPProject::setRecipientEmail);

    // The folder boxes go through WritePath instead of bindText, because the project gets a
    // cleaned path and not the raw text.
    connect(edUploadPath, &QLineEdit::textChanged, this, [this] {
        WritePath(edUploadPath, [](KXPProject &P, const QString &V) { P.setUploadFolder(V); });
    });
    connect(edAuditTrailFolder, &QLineEdit::textChanged, this, [this] {
        WritePath(edAuditTrailFolder, [](KXPProject &P, const QString &V) { P.setAuditTrailFolder(V); });
    });
    connect(edMaxFileSize, &QLineEdit::textChanged, this, [this] { edMaxFileSizeChange(); });
    connect(edSMTPServerPort, &QLineEdit::textChanged, this, [this] { edSMTPServerPortChange(); });
    // Stored in lower case and shown in upper case: choosing "SSL" stores "ssl", which TabASPShow
    // turns back into "SSL" to find the entry.
    connect(cbSMTPSecure, &QComboBox::editTextChanged, this, [this](const QString &Text) {
        if (KXPProject *p = Project(); p && !FLoading)
            p->setSmtpSecure(Text.toLower());
    });
    connect(chkAuditTrailToDb, &QCheckBox::toggled, this, [this] { chkAuditTrailToDbPropertiesChange(); });
    connect(cbAuditTrailTable, &TDropDownCombo::DropDown, this, [this] { cbAuditTrailTableDropDown(); });
    // The edit text changes both when a name is typed and when one is picked, so this one signal
    // covers both.
    connect(cbAuditTrailTable, &QComboBox::editTextChanged, this, [this](const QString &Text) {
        if (KXPProject *p = Project(); p && !FLoading)
            p->setAuditTrailTable(Text);
    });
    connect(cbAuditTrailTableButton, &QToolButton::clicked, this, [this] { cbAuditTrailTableButtonClick(); });
    connect(static_cast<QPushButton *>(btnCreateAuditTrailTable), &QPushButton::clicked, this,
            [this] { btnCreateAuditTrailTableClick(); });
    connect(chkMultiLang, &QCheckBox::toggled, this, [this] { chkMultiLangPropertiesChange(); });
    connect(cbDefLang, &TDropDownCombo::DropDown, this, [this] { cbDefLangDropDown(); });
    // Fires for index changes made by code as well, so cbDefLangDropDown blocks the box's signals
    // while it refills the list.
    connect(cbDefLang, &QComboBox::currentIndexChanged, this, [this] { cbDefLangChange(); });
    connect(cbDefLangButton, &QToolButton::clicked, this, [this] { dxBarBtnLangClick(); });
}

// Write receives the trimmed text after CleanPath. The box itself is left alone, since replacing
// its text during typing would disturb the cursor; eventFilter shows the stored form once the
// focus leaves.
void TProjectOptions::WritePath(QLineEdit *Box, const std::function<void(KXPProject &, const QString &)> &Write)
{
    if (KXPProject *p = Project(); p && !FLoading)
        Write(*p, CleanPath(Box->text().trimmed(), QLatin1Char('/')));
}

// The maximum size belongs to the loaded database and not to the project, so besides an open
// project this needs a database.
void TProjectOptions::edMaxFileSizeChange()
{
    KXP *lib = Lib();
    if (!lib || FLoading || lib->DatabaseCount() <= 0 || !lib->Database())
        return;
    const QString text = edMaxFileSize->text().trimmed();
    // An emptied box is not a number either: it is said so, and nothing is written.
    bool ok = false;
    // The validator lets ten digits through, but an int ends at 2147483647: 2147483648 fails here,
    // and the value stored before stays.
    const int value = text.toInt(&ok);
    if (!ok) {
        FHost.Context().Dialogs().ShowError(QStringLiteral("Max file size is not a valid integer"));
        return;
    }
    lib->Database()->setMaxFileSize(value);
}

// Unlike the maximum file size, an empty port box is valid input and stores 0.
void TProjectOptions::edSMTPServerPortChange()
{
    KXPProject *p = Project();
    if (!p || FLoading)
        return;
    const QString text = edSMTPServerPort->text().trimmed();
    if (text.isEmpty()) {
        p->setSmtpServerPort(0);
        return;
    }
    bool ok = false;
    // The validator's limit of 18 digits stays within qint64, so a typed number cannot overflow
    // here.
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        FHost.Context().Dialogs().ShowError(QStringLiteral("Port is not a valid integer."));
        return;
    }
    p->setSmtpServerPort(value);
}

// Loads every control from the project, and must run again when another project is opened. It can
// also write: folder paths are stored in their cleaned form, and SelectDefaultLanguage may set a
// default language. Without a project the whole page is disabled and the boxes keep their
// contents.
void TProjectOptions::TabASPShow()
{
    KXP *lib = Lib();
    // Project() goes through Lib(), so once p is known to be set, lib is set too and can be used
    // below without its own test.
    KXPProject *p = Project();
    setEnabled(p != nullptr);
    if (!p)
        return;
    // From here on setText and setChecked still emit their signals, but the handlers see the flag
    // and leave the project alone.
    FLoading = true;
    // 1. General options.
    ChkBxNoCache->setChecked(!p->EnableCache());
    // 2. Multi-language (its handler stays out of this).
    chkMultiLang->setChecked(p->MultiLanguage());
    // 3. Log folder and validation.
    edAuditTrailFolder->setText(p->AuditTrailFolder());
    chkServerSideValidate->setChecked(p->ServerSideValidate());
    chkClientSideValidate->setChecked(p->ClientSideValidate());
    // 4. File upload; the maximum size only while a database is loaded.
    if (lib->DatabaseCount() > 0 && lib->Database())
        edMaxFileSize->setText(QString::number(lib->Database()->MaxFileSize()));
    edUploadPath->setText(p->UploadFolder());
    edAllowedFileType->setText(p->AllowedFileTypes());
    chkDeleteUploadedFile->setChecked(p->DeleteUploadedFile());
    // 6. Audit trail.
    chkLogInOutAuditTrail->setChecked(p->LogInOutAuditTrail());
    // 7. Use database table and the table's name.
    chkAuditTrailToDb->setChecked(p->AuditTrailToDatabase());
    cbAuditTrailTable->setEditText(p->AuditTrailTable());
    // 8. Email settings.
    edSMTPServer->setText(p->SmtpServer());
    edSMTPServerPort->setText(QString::number(p->SmtpServerPort()));
    edSMTPServerUsername->setText(p->SmtpServerUsername());
    edSMTPServerPassword->setText(p->SmtpServerPassword());
    edFromEmail->setText(p->SenderEmail());
    edToEmail->setText(p->RecipientEmail());
    // The stored "ssl" becomes "SSL" and matches entry 0. Without a match the index is -1 and the
    // box is emptied, while the project keeps its value because loading is still on.
    cbSMTPSecure->setCurrentIndex(cbSMTPSecure->findText(p->SmtpSecure().toUpper(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (cbSMTPSecure->currentIndex() < 0)
        cbSMTPSecure->setEditText(QString());
    FLoading = false;

    // The folder boxes store and show their cleaned form.
    const QString upload = CleanPath(p->UploadFolder().trimmed(), QLatin1Char('/'));
    // Written only when cleaning changed something, so loading a project whose folders are already
    // clean does not touch them.
    if (upload != p->UploadFolder())
        p->setUploadFolder(upload);
    const QString folder = CleanPath(p->AuditTrailFolder().trimmed(), QLatin1Char('/'));
    if (folder != p->AuditTrailFolder())
        p->setAuditTrailFolder(folder);
    // Showing the cleaned paths would set off WritePath again, hence the flag a second time.
    FLoading = true;
    edUploadPath->setText(upload);
    edAuditTrailFolder->setText(folder);
    FLoading = false;
    // The default language, and the controls that follow "Use database table".
    SelectDefaultLanguage();
    // Setting a check box to the state it already has emits no signal, so the enabled states are
    // set by a direct call. The box matches the project at this point, so the call writes nothing.
    chkAuditTrailToDbPropertiesChange();
}

void TProjectOptions::ShowGeneralOptions()
{
    pcOptions->setCurrentWidget(TabASPGeneralOptions);
}

void TProjectOptions::ShowEmailSettings()
{
    pcOptions->setCurrentWidget(TabEmailSettings);
}

// Watches the two folder boxes for the hint and for the stored path. Events are only observed:
// each one goes on to the base class, so the boxes behave as usual.
bool TProjectOptions::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == edUploadPath || Watched == edAuditTrailFolder) {
        auto *box = static_cast<QLineEdit *>(Watched);
        if (Event->type() == QEvent::Enter || Event->type() == QEvent::MouseMove)
            ShowPathHint(box);
        else if (Event->type() == QEvent::FocusOut) {
            // The box shows what was stored: the cleaned path.
            if (KXPProject *p = Project()) {
                // Read back from the project because the box may still hold the raw text that
                // WritePath cleaned.
                const QString stored = box == edUploadPath ? p->UploadFolder() : p->AuditTrailFolder();
                if (box->text() != stored) {
                    // The text comes from the project, so it must not be written back as if it
                    // were an edit.
                    FLoading = true;
                    box->setText(stored);
                    FLoading = false;
                }
            }
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Called for every mouse move over a box, so it does nothing while the hint is still up. Both
// tests are needed: the box may have changed, or another message may have replaced the hint in the
// meantime, and then it is shown again.
void TProjectOptions::ShowPathHint(QLineEdit *Box)
{
    const QString &text = Box == edUploadPath ? UploadHint : AuditFolderHint;
    // Still showing for this box: nothing more.
    if (FHintBox == Box && FHost.StatusHint() == text)
        return;
    FHintBox = Box;
    FHost.ShowStatusHint(text);
}

// ---- Audit trail -------------------------------------------------------------------

void TProjectOptions::chkAuditTrailToDbPropertiesChange()
{
    // The log folder and the table exclude each other, so exactly one group is enabled. This part
    // also runs during loading and without a project; only the write below depends on both.
    const bool toDb = chkAuditTrailToDb->isChecked();
    lbAuditTrailFolder->setEnabled(!toDb);
    edAuditTrailFolder->setEnabled(!toDb);
    cbAuditTrailTable->setEnabled(toDb);
    cbAuditTrailTableButton->setEnabled(toDb);
    btnCreateAuditTrailTable->setEnabled(toDb);
    if (KXPProject *p = Project(); p && !FLoading && p->AuditTrailToDatabase() != toDb)
        p->setAuditTrailToDatabase(toDb);
}

// Rebuilds the list each time it opens, so it offers the tables the host names at that moment. The
// text in the box survives the refill. With no project objects the old list stays.
void TProjectOptions::cbAuditTrailTableDropDown()
{
    if (FHost.Context().ProjectObjects.Count() == 0)
        return;
    const QString text = cbAuditTrailTable->currentText();
    // The previous value is restored at the end rather than false, so a refill during loading
    // would not end the loading early.
    const bool loading = FLoading;
    // clear() empties the edit text, and the handler would store that as an empty table name.
    FLoading = true;
    cbAuditTrailTable->clear();
    // The blank entry lets the user pick "no table" from the list.
    cbAuditTrailTable->addItem(QString());
    cbAuditTrailTable->addItems(FHost.AuditTrailTableChoices());
    // Adding entries to an empty box can make the first one current. With -1 no entry is current,
    // and the text saved above is put back.
    cbAuditTrailTable->setCurrentIndex(-1);
    cbAuditTrailTable->setEditText(text);
    FLoading = loading;
}

// Lets the user edit the settings described by the "field" elements of the "AuditTrail" statement
// in src/sql.xml. A missing table name, a missing file or unreadable XML each end it with a
// message before the dialog opens.
void TProjectOptions::cbAuditTrailTableButtonClick()
{
    TAppContext &ctx = FHost.Context();
    if (!Project())
        return;
    if (cbAuditTrailTable->currentText().trimmed().isEmpty()) {
        ctx.Dialogs().ShowError(QStringLiteral("Please select the Audit Trail Table first."));
        // A disabled box cannot take the focus, and this one is disabled while "Use database
        // table" is off.
        if (cbAuditTrailTable->isEnabled())
            cbAuditTrailTable->setFocus();
        return;
    }
    const QString file = ctx.AppFolder + QStringLiteral("src/sql.xml");
    QFile f(file);
    if (!f.exists()) {
        ctx.Dialogs().ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f)) {
        ctx.Dialogs().ShowError(QStringLiteral("Failed to load ") + file + QStringLiteral("."));
        return;
    }
    QList<QDomElement> nodes;
    const QDomNodeList statements = doc.elementsByTagName(QStringLiteral("statement"));
    // Only the first statement with this id counts. If there is none, nodes stays empty and the
    // dialog opens all the same.
    for (int i = 0; i < statements.count(); ++i) {
        const QDomElement s = statements.at(i).toElement();
        if (s.attribute(QStringLiteral("id")) != QLatin1String("AuditTrail"))
            continue;
        for (QDomElement e = s.firstChildElement(QStringLiteral("field")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("field")))
            nodes.append(e);
        break;
    }
    TfrmSetting form(ctx, window());
    form.setWindowTitle(QStringLiteral("Field Names (Audit Trail Table)"));
    form.LoadFromNodes(nodes);
    form.setFixedSize(form.sizeHint().expandedTo(QSize(460, 360)));
    if (!form.Execute())
        return;
    // Reached only after OK. Each row is stored as a setting under its own name, whether or not it
    // was changed.
    for (TPropRow *row : form.Grid()->EditorRows())
        ctx.GeneratorApp->SetSetting(row->Name, row->Text());
}

void TProjectOptions::btnCreateAuditTrailTableClick()
{
    if (!Project())
        return;
    QString table;
    // On success the host has put the new table's name in table. Setting the edit text triggers
    // the box's handler, which stores the name in the project.
    if (FHost.CreateAuditTrailTable(table))
        cbAuditTrailTable->setEditText(table);
}

// ---- Languages ---------------------------------------------------------------------

QList<TLangProp> TProjectOptions::GetLanguageFiles()
{
    // Lists the language files in the application's folder, each marked as selected or not for the
    // project. An empty result has already been reported to the user. The call is not a pure
    // query: see the case of a single file below.
    QList<TLangProp> list;
    TAppContext &ctx = FHost.Context();
    const QString folder = ctx.AppFolder + QStringLiteral("languages/");
    QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // A fixed order matters: the first entry is the fallback for the default language, and
    // dxBarBtnLangClick refers to files by position.
    names.sort(Qt::CaseInsensitive);
    if (names.isEmpty()) {
        ctx.Dialogs().ShowError(QStringLiteral("Language files not found in ") + folder + QStringLiteral("."));
        return list;
    }
    KXPProject *p = Project();
    // With one file there is nothing to choose, so it becomes both the project's language list and
    // its default. A default that differs only in case is left as it is.
    if (p && names.size() == 1) {
        p->setLanguageFiles(names.first());
        if (p->DefaultLanguage().compare(names.first(), Qt::CaseInsensitive) != 0)
            p->setDefaultLanguage(names.first());
    }
    // The project keeps its languages as one comma-separated string. "a.xml, B.xml" selects a.xml
    // and b.xml, as blanks and case are ignored; without a project nothing is selected.
    const QStringList chosen = p ? p->LanguageFiles().split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    for (const QString &name : names) {
        TLangProp item;
        item.XmlFile = name;
        for (const QString &c : chosen)
            if (c.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                item.Selected = true;
        list.append(item);
    }
    return list;
}

// Refills the box and FLangItems together, so that entry i of the box is always file i of
// FLangItems; cbDefLangChange depends on this.
void TProjectOptions::cbDefLangDropDown()
{
    // clear() and addItem() change the current index, and without the blocker cbDefLangChange
    // would store a default language nobody chose.
    const QSignalBlocker block(cbDefLang);
    cbDefLang->clear();
    FLangItems.clear();
    KXPProject *p = Project();
    const QString folder = FHost.Context().AppFolder + QStringLiteral("languages/");
    for (const TLangProp &item : GetLanguageFiles()) {
        IXMLQvlanguageType language;
        QString error;
        // A file that cannot be loaded is left out of both lists, which keeps their positions
        // equal.
        if (!LoadQvlanguage(folder + item.XmlFile, language, error))
            continue;
        // A multi-language project is offered only its selected languages, any other project all
        // of them.
        if (p && p->MultiLanguage() && !item.Selected)
            continue;
        cbDefLang->addItem(language.Name());
        FLangItems.append(item);
    }
    // The refilled box still shows the project's default language (when listed):
    // opening the list and leaving it unchosen changes nothing, also not the box.
    int current = -1;
    for (int i = 0; p && current < 0 && i < FLangItems.size(); ++i)
        if (FLangItems.at(i).XmlFile.compare(p->DefaultLanguage(), Qt::CaseInsensitive) == 0)
            current = i;
    cbDefLang->setCurrentIndex(current);
}

// Stores the file behind the current entry; index -1, no selection, is ignored. The comparison
// respects case, unlike the searches, so a stored "A.XML" found as a.xml is rewritten with the
// file's own spelling. FLoading is not consulted, so a call during loading would write too.
void TProjectOptions::cbDefLangChange()
{
    const int index = cbDefLang->currentIndex();
    KXPProject *p = Project();
    if (p && index >= 0 && index < FLangItems.size() && p->DefaultLanguage() != FLangItems.at(index).XmlFile)
        p->setDefaultLanguage(FLangItems.at(index).XmlFile);
}

// Unlike opening the list, this makes sure that an entry is selected: if the project's default is
// not listed, the first entry becomes the default and is stored.
void TProjectOptions::SelectDefaultLanguage()
{
    cbDefLangDropDown();
    KXPProject *p = Project();
    if (!p || FLangItems.isEmpty())
        return;
    int index = 0;
    for (int i = 0; i < FLangItems.size(); ++i)
        if (FLangItems.at(i).XmlFile.compare(p->DefaultLanguage(), Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    // The refill has usually selected this index already, and then no signal follows, hence the
    // direct call after it. If the signal did fire, the second call finds the value already stored
    // and does nothing.
    cbDefLang->setCurrentIndex(index);
    cbDefLangChange();
}

// Switching off changes the flag alone: code page, character set and language list stay as they
// are, and the default language box is refilled when it is next opened.
void TProjectOptions::chkMultiLangPropertiesChange()
{
    KXPProject *p = Project();
    if (!p || FLoading)
        return;
    if (!chkMultiLang->isChecked()) {
        p->setMultiLanguage(false);
        return;
    }
    // Must come before SelectDefaultLanguage, whose refill reads this flag to decide whether to
    // list only the selected languages.
    p->setMultiLanguage(true);
    // Code page and character set are set as a pair so that they agree: both mean UTF-8.
    p->setCodePage(65001);
    p->setCharset(QStringLiteral("utf-8"));
    FHost.Context().ShowAgainFlags.ShowAgainMessage(33, TMsgDlgType::mtInformation, ShowAgainText(33));
    // The list may now be shorter. If the default language is not among the selected ones, the
    // first listed one replaces it.
    SelectDefaultLanguage();
}

// Lets the user tick the project's languages in a dialog. Cancelling keeps the project's
// selection, and after OK the default language is moved if it is no longer among the chosen ones.
void TProjectOptions::dxBarBtnLangClick()
{
    KXPProject *p = Project();
    if (!p)
        return;
    TAppContext &ctx = FHost.Context();
    const QList<TLangProp> files = GetLanguageFiles();
    QList<TLanguageFileItem> items;
    // Keeps the order of files, since the rows are traced back to their files by position after
    // the dialog.
    for (const TLangProp &f : files)
        items.append({f.XmlFile, f.Selected});
    TfrmSetting form(ctx, window());
    form.setWindowTitle(QStringLiteral("Languages"));
    form.LoadFromFiles(items);
    // An optional hook that gets the filled form just before it is executed.
    if (OnLanguagesShown)
        OnLanguagesShown(form);
    if (!form.Execute())
        return;
    QStringList chosen;
    for (TPropRow *row : form.Grid()->EditorRows()) {
        if (!TextToBool(row->Text()))
            continue;
        bool ok = false;
        // A row's name is one character followed by the file's position: a name ending in 2 after
        // that character leads to files.at(2). Names that do not fit this form or the range are
        // skipped.
        const int index = row->Name.mid(1).toInt(&ok);
        if (ok && index >= 0 && index < files.size())
            chosen << files.at(index).XmlFile;
    }
    // Stored in the comma-separated form that GetLanguageFiles splits again; with nothing ticked
    // it is an empty string.
    p->setLanguageFiles(chosen.join(QLatin1Char(',')));
    // With no language chosen the default language stays as it was.
    if (p->MultiLanguage() && !chosen.isEmpty()) {
        bool listed = false;
        for (const QString &c : chosen)
            listed = listed || c.compare(p->DefaultLanguage(), Qt::CaseInsensitive) == 0;
        // With b.xml and c.xml chosen and a.xml as default, b.xml becomes the default, being the
        // first in file order.
        if (!listed)
            p->setDefaultLanguage(chosen.first());
        // The box lists the chosen languages only: it is refilled also when the default
        // stays, or it would still offer the languages just left out.
        if (TabASPGeneralOptions->isVisible())
            SelectDefaultLanguage();
    }
}
