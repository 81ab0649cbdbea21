/*
 * Runs a modal property-grid dialog that serves several purposes: a loader fills the rows from a
 * definition, language files, XML nodes or JSON, the user edits them, and accept() closes the
 * dialog only when the checks chosen by the window title pass. The title must therefore be set
 * before the dialog runs. Loading a definition also records the text of its rows, so that changes
 * and defaults nobody stored can be told apart afterwards. The search box filters the rows; in the
 * add mode it queries a package service instead, one request at a time, within a size limit and a
 * deadline.
 */
#include "widgets/SettingForm.h"
#include <QScreen>
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/OrderedJson.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include "formats/Qvlanguage.h"
#include "genlib/KXP.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Tells a definition passed as text from a file name. The first five characters decide, in any
// letter case, so text with a blank before the declaration counts as a file name.
bool StartsWithXmlDeclaration(const QString &Text)
{
    return Text.left(5).compare(QLatin1String("<?xml"), Qt::CaseInsensitive) == 0;
}

QString VariantText(const QVariant &V)
{
    // Invalid and null both give empty text, which the callers treat as "not set". A bool goes
    // through BoolToText, the wording the rows get, rather than QVariant's own "true" and "false".
    if (!V.isValid() || V.isNull())
        return QString();
    if (V.typeId() == QMetaType::Bool)
        return BoolToText(V.toBool());
    return V.toString();
}

} // namespace

TfrmSetting::TfrmSetting(TAppContext &Context, QWidget *Owner) : QDialog(Owner), FContext(Context)
{
    setObjectName(QStringLiteral("frmSetting"));
    resize(560, 480);
    auto *lay = new QVBoxLayout(this);

    // The search pane; a dialog without an owner has none.
    if (Owner) {
        // Without an owner edSearch and Button are never created, which is why the methods below
        // test them before use.
        FSearchPane = new QWidget(this);
        auto *pane = new QHBoxLayout(FSearchPane);
        pane->setContentsMargins(0, 0, 0, 0);
        FSearchLabel = new QLabel(QStringLiteral("Search"), FSearchPane);
        edSearch = new QComboBox(FSearchPane);
        edSearch->setObjectName(QStringLiteral("edSearch"));
        edSearch->setEditable(true);
        // Enter must not add the typed text to the list: ButtonClick looks up package versions
        // there and SearchItems hands the list out as the search result.
        edSearch->setInsertPolicy(QComboBox::NoInsert);
        edSearch->setMaxVisibleItems(10);
        Button = new QPushButton(QStringLiteral("Clear"), FSearchPane);
        Button->setObjectName(QStringLiteral("Button"));
        // Disabled until there is something to act on; Timer1Timer enables it after a filter run
        // and SearchReply after a search.
        Button->setEnabled(false);
        FSearchLabel->setBuddy(edSearch);
        pane->addWidget(FSearchLabel);
        pane->addWidget(edSearch, 1);
        pane->addWidget(Button);
        lay->addWidget(FSearchPane);
        // Every key typed restarts the timer; the search runs when typing pauses.
        connect(edSearch->lineEdit(), &QLineEdit::textEdited, this, [this] { Timer1.start(); });
        connect(Button, &QPushButton::clicked, this, &TfrmSetting::ButtonClick);
    }
    // A repeating timer, but Timer1Timer stops it first thing, so each start leads to a single
    // run.
    Timer1.setSingleShot(false);
    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &TfrmSetting::Timer1Timer);

    vgSetting = new TPropertyGrid(this);
    vgSetting->setObjectName(QStringLiteral("vgSetting"));
    vgSetting->SetHeaderWidth(250);
    vgSetting->SetMinValueWidth(100);
    vgSetting->SetImages(MakeImages());
    lay->addWidget(vgSetting, 1);
    // Connected before the lambda further down that listens to the same signal. Qt calls slots in
    // the order of connection, so the tick of a row is updated before a change of table rebuilds
    // the field rows.
    connect(vgSetting, &TPropertyGrid::ValueChanged, this, &TfrmSetting::RowValueChanged);
    connect(vgSetting, &TPropertyGrid::ImageClicked, this, &TfrmSetting::RowImageClicked);

    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    lay->addWidget(FButtons);
    connect(FButtons, &QDialogButtonBox::accepted, this, &TfrmSetting::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &TfrmSetting::reject);
    connect(FButtons, &QDialogButtonBox::helpRequested, this, [this] {
        // The help page below the application folder's "help/" (its contents page when absent).
        const QString folder = FContext.AppFolder + QStringLiteral("help/");
        const QString page = Help.section(QLatin1Char('#'), 0, 0);
        // Only a bare file name that exists in the help folder is opened; a slash or backslash
        // could lead out of that folder, so such a page falls back to index.html. With Help
        // "tools.htm#lang" the page is "tools.htm" and the fragment "lang".
        const bool plain = !page.isEmpty() && !page.contains(QLatin1Char('/')) && !page.contains(QLatin1Char('\\'))
                           && QFileInfo(folder + page).isFile();
        QUrl url = QUrl::fromLocalFile(folder + (plain ? page : QStringLiteral("index.html")));
        if (plain && Help.contains(QLatin1Char('#')))
            url.setFragment(Help.section(QLatin1Char('#'), 1));
        FContext.Dialogs().OpenPage(url);
    });

    // The designed rows of the copy-settings dialogs.
    rSourceTable = vgSetting->AddRow(QStringLiteral("rSourceTable"), QStringLiteral("Source table"), TPropEditor::Combo);
    // Both rows go when ClearAll runs, which also nulls the two pointers; whoever uses them has to
    // test for null.
    rTargetTable = vgSetting->AddRow(QStringLiteral("rTargetTable"), QStringLiteral("Target table"), TPropEditor::Combo);
    vgSetting->SetImageIndex(rSourceTable, SettingImages::Table);
    vgSetting->SetImageIndex(rTargetTable, SettingImages::Table);
    // The title is compared at each change because it can be set after construction. A new target
    // table rebuilds the field rows, a new source table only refills their lists and values.
    connect(vgSetting, &TPropertyGrid::ValueChanged, this, [this](TPropRow *Row) {
        if (windowTitle() != QLatin1String("Copy Field Settings"))
            return;
        if (Row == rTargetTable)
            TargetTableChanged();
        else if (Row == rSourceTable)
            SourceTableChanged();
    });

    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("SettingsPopupMenu"));
    QAction *del = FPopup->addAction(QStringLiteral("Delete"));
    del->setObjectName(QStringLiteral("dxBarBtnDeleteSetting"));
    connect(del, &QAction::triggered, this, &TfrmSetting::DeleteCurrentRow);
    // Worked out each time the menu opens, since the focused row can change between two openings.
    connect(FPopup, &QMenu::aboutToShow, this, [this, del] { del->setEnabled(CanDeleteCurrentRow()); });
    vgSetting->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu belongs to the add mode; elsewhere a right click shows nothing. A scroll area
    // reports the position in viewport coordinates, hence the mapping through viewport().
    connect(vgSetting, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        if (FAllowAdd)
            FPopup->popup(vgSetting->viewport()->mapToGlobal(P));
    });
}

TfrmSetting::~TfrmSetting()
{
    // Disconnected before the abort, because abort emits finished at once and SearchReply would
    // then run on a dialog that is being destroyed.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

QList<QIcon> TfrmSetting::MakeImages() const
{
    // The dialog's own style paints the box, so the tick icons look like the platform's check
    // boxes. The pixmap is filled first because a new QPixmap holds undefined pixels.
    auto box = [this](bool On) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QStyleOptionButton o;
        o.rect = QRect(1, 1, 14, 14);
        o.state = QStyle::State_Enabled | (On ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, nullptr);
        return QIcon(pm);
    };
    auto glyph = [](const QColor &Color, int Kind) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Color.darker(150));
        p.setBrush(Color);
        if (Kind == 0)          // field: a single cell
            p.drawRect(3, 5, 10, 6);
        else if (Kind == 1) {   // table: a grid
            p.drawRect(1, 2, 14, 12);
            p.drawLine(1, 6, 15, 6);
            p.drawLine(1, 10, 15, 10);
            p.drawLine(7, 2, 7, 14);
        } else {                // language: a globe
            p.drawEllipse(2, 2, 12, 12);
            p.drawLine(2, 8, 14, 8);
            p.drawEllipse(5, 2, 6, 12);
        }
        return QIcon(pm);
    };
    // The order matters: rows refer to these icons by their SettingImages index, so an icon may be
    // moved or inserted only together with those numbers. The third entry is an empty icon that
    // holds its place.
    return {box(false), box(true), QIcon(), glyph(QColor(0x4a, 0x90, 0xd9), 0), glyph(QColor(0xe8, 0xc5, 0x5a), 1),
            glyph(QColor(0x6c, 0xb3, 0x6c), 2)};
}

// Runs the dialog and returns true on OK. The width only grows: at 560 with 700 wanted on a screen
// 640 wide, wanted is cut to 640 and the dialog is resized to that; with 500 wanted it stays at
// 560.
bool TfrmSetting::Execute()
{
    // Every caption whole beside its value, as wide as the screen allows.
    vgSetting->FitCaptionColumn();
    const QMargins margins = layout()->contentsMargins();
    int wanted = vgSetting->WidthNeeded() + margins.left() + margins.right();
    if (const QScreen *s = screen())
        wanted = qMin(wanted, s->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
    vgSetting->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    if (ok && FContext.GeneratorApp) {
        // Stale audit-trail field names are dropped now that the user confirmed.
        for (const QString &id : std::as_const(FStaleIds)) {
            // A stale name is cleared only if its row is still without a value; when the user
            // picked a field meanwhile, the setting is not touched here. After Cancel this loop
            // does not run, so the stored names stay.
            const TPropRow *row = vgSetting->Row(id);
            if (!row || row->IsNull() || row->Text().isEmpty())
                FContext.GeneratorApp->SetSetting(id, QString());
        }
    }
    return ok;
}

void TfrmSetting::accept()
{
    // The cell editor is closed before CanClose reads the rows, so that the checks do not run
    // beside an edit still in progress. When a check fails, the dialog simply stays open.
    vgSetting->CloseEditor();
    if (CanClose())
        QDialog::accept();
}

// Empties the grid and everything that refers to its rows. The table pointers would dangle
// otherwise, and the three records are kept by row name, so old entries would be applied to rows
// of the same name from the next load.
void TfrmSetting::ClearAll()
{
    vgSetting->ClearRows();
    rSourceTable = nullptr;
    rTargetTable = nullptr;
    FStaleIds.clear();
    FUnstoredDefaults.clear();
    FLoadedTexts.clear();
}

// Compares a row with the text LoadFromFile recorded for it. Null and empty text are different
// states: a row loaded null that now holds "" counts as changed, while "5" edited to "6" and back
// to "5" does not. A row without a record, such as one added later, counts as changed; a null
// pointer does not.
bool TfrmSetting::RowChanged(const TPropRow *Row) const
{
    if (!Row)
        return false;
    const auto it = FLoadedTexts.constFind(Row->Name);
    if (it == FLoadedTexts.constEnd())
        return true;
    const std::optional<QString> now = Row->IsNull() ? std::optional<QString>() : std::optional<QString>(Row->Text());
    return now != *it;
}

bool TfrmSetting::ShowsUnstoredDefault(const TPropRow *Row) const
{
    // A null Row gives constEnd, so the return below stops before it reads Row. The comparison is
    // by text: a row edited away from its default and back again shows the default once more.
    const auto it = Row ? FUnstoredDefaults.constFind(Row->Name) : FUnstoredDefaults.constEnd();
    return it != FUnstoredDefaults.constEnd() && !Row->IsNull() && Row->Text() == *it;
}

// ---- loaders ------------------------------------------------------------------------------

bool TfrmSetting::LoadFromFile(const QString &FileName, bool UseCheckbox, QString *Error)
{
    IXMLQvsettingType doc;
    QString err;
    // FileName can also hold the definition itself; text that begins with an XML declaration is
    // parsed directly instead of being opened as a file.
    const bool read = StartsWithXmlDeclaration(FileName) ? LoadQvsettingText(FileName, doc, err)
                                                         : LoadQvsetting(FileName, doc, err);
    // The present rows are cleared only after a successful read, so a failed load leaves the grid
    // as it was.
    if (!read) {
        if (Error)
            *Error = err;
        return false;
    }
    ClearAll();
    // Has to be set before the rows are added, because AddSettingRow chooses editors and images by
    // it.
    FCheckMode = UseCheckbox;
    vgSetting->BeginUpdate();
    if (edSearch)
        edSearch->clear();
    // A single section needs no heading, so its rows are added without a parent; from two sections
    // on, each gets a category row.
    const bool categories = doc.Count() > 1;
    for (int s = 0; s < doc.Count(); ++s) {
        const IXMLSectionType &section = doc.Section(s);
        if (!section.Name().isEmpty() && vgSetting->Row(section.Name()))
            continue;
        TPropRow *parent = nullptr;
        if (categories) {
            // The row name loses blanks and hyphens while the caption keeps them: "Multi-Page
            // Setup" gets the name "MultiPageSetup".
            QString name = section.Name();
            name.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
            parent = vgSetting->AddCategory(name, section.Name());
        }
        for (int i = 0; i < section.Count(); ++i) {
            const IXMLSettingType &setting = section.Setting(i);
            // Row names are used to look rows up, so when an id occurs twice the first one stays
            // and the later one is dropped.
            if (setting.IsHidden() || vgSetting->Row(setting.Id()))
                continue;
            AddSettingRow(setting, section.Name(), parent);
        }
    }
    vgSetting->EndUpdate();
    vgSetting->setProperty("Tag", UseCheckbox ? 1 : 0);
    // Taken once all initial values are in, so that RowChanged measures only what happens after
    // the load. nullopt records a row that was loaded without a value.
    for (const TPropRow *row : vgSetting->EditorRows())
        FLoadedTexts.insert(row->Name, row->IsNull() ? std::optional<QString>() : std::optional<QString>(row->Text()));
    return true;
}

TPropRow *TfrmSetting::AddSettingRow(const IXMLSettingType &Setting, const QString &Section, TPropRow *Parent)
{
    // The options come before the type: an INTEGER with a list of options becomes a combo box and
    // gets no limits. In check mode a BOOLEAN is a True/False combo instead of a check box, since
    // there the image beside the row shows whether the setting is picked at all. An unknown type
    // stays a text row.
    const QString type = Setting.TypeUpper();
    TPropEditor editor = TPropEditor::Text;
    if (!Setting.Options().isEmpty())
        editor = TPropEditor::Combo;
    else if (type == QLatin1String("BOOLEAN"))
        editor = FCheckMode ? TPropEditor::Combo : TPropEditor::Check;
    else if (type == QLatin1String("INTEGER"))
        editor = TPropEditor::Spin;
    else if (type == QLatin1String("FONT"))
        editor = TPropEditor::Font;
    else if (type == QLatin1String("MEMO"))
        editor = TPropEditor::Memo;
    TPropRow *row = vgSetting->AddRow(Setting.Id(), Setting.Name(), editor, Parent);
    if (!Setting.Options().isEmpty())
        row->Items = Setting.OptionList();
    else if (editor == TPropEditor::Combo)
        row->Items = {QStringLiteral("True"), QStringLiteral("False")};
    if (editor == TPropEditor::Spin) {
        if (Setting.HasMin())
            row->Min = int(Setting.Min());
        if (Setting.HasMax())
            row->Max = int(Setting.Max());
        row->Tag = 3;
    }
    if (editor == TPropEditor::Text && Setting.IsReadOnly())
        vgSetting->SetReadOnly(row, true);
    if (FCheckMode)
        vgSetting->SetImageIndex(row, SettingImages::Unticked);
    InitialValue(row, Setting, Section);
    return row;
}

// Picks the source of the value by section: General reads the settings store, Locale and Project
// read the project, Convert takes the definition's value, and any other section leaves the row
// without one. A value shown although nothing was stored is noted in FUnstoredDefaults, which lets
// ShowsUnstoredDefault tell it from a stored one.
void TfrmSetting::InitialValue(TPropRow *Row, const IXMLSettingType &Setting, const QString &Section)
{
    const QString type = Setting.TypeUpper();
    const bool isCheck = Row->Editor == TPropEditor::Check;
    // The file's value, for the sections that fall back to it.
    auto fileValue = [&]() -> QVariant {
        // An empty value gives an invalid variant, and so does a spin value that is no integer;
        // the row then stays null. For a BOOLEAN, "0" is False and other non-empty text is True.
        const QString v = Setting.Value();
        if (v.isEmpty())
            return QVariant();
        if (type == QLatin1String("BOOLEAN"))
            return v == QLatin1String("0") ? QStringLiteral("False") : QStringLiteral("True");
        if (Row->Editor == TPropEditor::Spin) {
            bool ok = false;
            const int n = v.toInt(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        return v;
    };
    QVariant value;
    bool unstored = false;
    if (Section == QLatin1String("General")) {
        const TSettingsStore &store = FContext.Settings();
        // Asking for existence keeps two cases apart: a setting stored as empty text shows
        // nothing, while one that was never stored shows a default.
        unstored = !store.ValueExists(Sections::General, Setting.Id());
        // Nothing stored: the row shows what the program takes then, its own default
        // or else the definition's.
        const QVariant programDefault = unstored ? TGeneralSettings::DefaultOf(Setting.Id()) : QVariant();
        if (unstored && !programDefault.isValid())
            value = fileValue();
        // Without a program default this text is empty, so the chain below leaves alone whatever
        // value was just taken from the definition.
        const QString text = !unstored ? store.ReadString(Sections::General, Setting.Id())
                             : programDefault.typeId() == QMetaType::Bool ? BoolToText(programDefault.toBool())
                                                                          : programDefault.toString();
        if (value.isValid() || text.isEmpty()) {
            // taken from the definition, or nothing to show
        } else if (type == QLatin1String("INTEGER") && Row->Editor == TPropEditor::Spin) {
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            if (ok)
                value = n;
        } else if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT")) {
            bool ok = false;
            // Read with the C locale, so that "1.5" means the same on every system, and written
            // back in a plain form: "1.50" shows as "1.5". Text that is no number leaves the row
            // without a value.
            const double d = QLocale::c().toDouble(text.trimmed(), &ok);
            if (ok)
                value = QString::number(d, 'g', 15);
        } else
            value = isCheck ? BoolToText(TextToBool(text)) : text;
    } else if (Section == QLatin1String("Locale") || Section == QLatin1String("Project")) {
        // Without a project the text is empty, and the row falls through to the definition's value
        // like a setting the project does not hold.
        const QString text = FContext.GeneratorApp ? VariantText(FContext.GeneratorApp->GetSetting(Setting.Id())) : QString();
        if (!text.isEmpty()) {
            if (isCheck)
                value = BoolToText(TextToBool(text));
            else
                value = Row->Editor == TPropEditor::Spin ? QVariant(text.toInt()) : QVariant(text);
        } else {
            // The project does not hold it: the row shows what generation then takes, the
            // definition's value (a check box without one is unticked).
            unstored = true;
            value = fileValue();
            if (!value.isValid() && isCheck)
                value = BoolToText(false);
        }
    } else if (Section == QLatin1String("Convert")) {
        value = fileValue();
    } else
        return;
    if (!value.isValid())
        return;
    // The row's text is recorded after the value went in, not the value itself, because
    // ShowsUnstoredDefault compares with Row->Text().
    vgSetting->SetValue(Row, value);
    if (unstored)
        FUnstoredDefaults.insert(Row->Name, Row->Text());
}

void TfrmSetting::LoadFromFiles(const QList<TLanguageFileItem> &Files)
{
    Help = QStringLiteral("tools.htm#lang");
    ClearAll();
    vgSetting->BeginUpdate();
    for (int i = 0; i < Files.size(); ++i) {
        lang::IXMLQvlanguageType lang;
        QString err;
        if (!lang::LoadQvlanguage(FContext.AppFolder + QStringLiteral("languages/") + Files.at(i).FileName, lang, err))
            continue;
        // The name carries the position in Files: "_0", "_1" and so on. A file that cannot be
        // loaded gets no row but still uses up its number, so a row's number leads back to its
        // item.
        TPropRow *row = vgSetting->AddRow(QStringLiteral("_%1").arg(i), lang.Name(), TPropEditor::Check);
        vgSetting->SetImageIndex(row, SettingImages::Language);
        // An item without a Selected value keeps its row unset, which differs from one set to
        // false.
        if (Files.at(i).Selected.has_value())
            vgSetting->SetValue(row, BoolToText(*Files.at(i).Selected));
    }
    vgSetting->EndUpdate();
}

QStringList TfrmSetting::FieldNames(const QString &Table)
{
    TFieldList list;
    TCurrentObjects(FContext).GetFld(Table, list);
    return FieldListNames(list);
}

void TfrmSetting::LoadFromNodes(const QList<QDomElement> &Nodes)
{
    Help = QStringLiteral("aspsetup.htm#audit");
    ClearAll();
    // The audit table decides the kind of row: when it is set, each row is a combo box listing the
    // table's fields, otherwise a text row showing the stored name unchecked.
    const QString table = FContext.GeneratorApp
        ? VariantText(FContext.GeneratorApp->GetSetting(QStringLiteral("AuditTrailTable"))) : QString();
    const QStringList fields = table.isEmpty() ? QStringList() : FieldNames(table);
    vgSetting->BeginUpdate();
    for (const QDomElement &node : Nodes) {
        const QString id = node.attribute(QStringLiteral("id"));
        const QString stored = FContext.GeneratorApp ? VariantText(FContext.GeneratorApp->GetSetting(id)) : QString();
        TPropRow *row = vgSetting->AddRow(id, node.attribute(QStringLiteral("desc")),
                                          table.isEmpty() ? TPropEditor::Text : TPropEditor::Combo);
        vgSetting->SetImageIndex(row, SettingImages::Field);
        if (table.isEmpty()) {
            vgSetting->SetValue(row, stored);
            continue;
        }
        row->Items = fields;
        row->DropDownRows = 12;
        bool found = false;
        // The match ignores case and the table's spelling wins: a stored "userid" shows as
        // "UserID" when the field is named so.
        for (const QString &f : fields)
            if (f.compare(stored, Qt::CaseInsensitive) == 0) {
                vgSetting->SetValue(row, f);
                found = true;
                break;
            }
        // The stored name is not among the table's fields. The row stays empty and the id is only
        // remembered here; Execute clears the setting once the user has confirmed.
        if (!found && !stored.isEmpty())
            FStaleIds.append(id);
    }
    vgSetting->EndUpdate();
}

void TfrmSetting::LoadFromJson(const QString &Json)
{
    // Rows are appended to those already there, since nothing is cleared here. Blank text or text
    // that is no JSON object adds no row. The member's name becomes the caption, and the row
    // itself has no name to look it up by.
    TJsonMembers members;
    if (Json.trimmed().isEmpty() || !ReadOrderedJsonObject(Json, members))
        return;
    for (const TJsonMember &m : members) {
        TPropRow *row = vgSetting->AddRow(QString(), m.Name, TPropEditor::Text);
        // A number is written through a one-element array to get JSON's own notation: 1.5 becomes
        // "[1.5]", and cutting the first and last character leaves "1.5". Null, arrays and objects
        // give empty text.
        QString text;
        if (m.Value.isString())
            text = m.Value.toString();
        else if (m.Value.isBool())
            text = m.Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (m.Value.isDouble())
            text = QString::fromUtf8(QJsonDocument(QJsonArray{m.Value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        vgSetting->SetValue(row, text);
    }
}

void TfrmSetting::SetTableItems(const QStringList &Names)
{
    if (rSourceTable)
        vgSetting->SetItems(rSourceTable, Names);
    if (rTargetTable)
        vgSetting->SetItems(rTargetTable, Names);
}

QList<TPropRow *> TfrmSetting::CheckedRows() const
{
    // The row's image is the record of the choice, so a row counts by its tick and not by whether
    // it has a value.
    QList<TPropRow *> out;
    for (TPropRow *r : vgSetting->EditorRows())
        if (r->ImageIndex() == SettingImages::Ticked)
            out.append(r);
    return out;
}

// ---- row events ------------------------------------------------------------------------------

void TfrmSetting::RowValueChanged(TPropRow *Row)
{
    // In check mode giving a row a value ticks it, and taking the value away unticks it. Empty
    // text is still a value, so it ticks the row; only null unticks.
    if (FCheckMode && Row && !Row->IsCategory)
        vgSetting->SetImageIndex(Row, Row->IsNull() ? SettingImages::Unticked : SettingImages::Ticked);
}

void TfrmSetting::RowImageClicked(TPropRow *Row)
{
    // Clicking works in check mode and for rows of level 1. It flips the tick and leaves the value
    // alone, so a row can keep its value without being picked.
    if (!FCheckMode || !Row || Row->Level() != 1)
        return;
    if (Row->ImageIndex() == SettingImages::Unticked)
        vgSetting->SetImageIndex(Row, SettingImages::Ticked);
    else if (Row->ImageIndex() == SettingImages::Ticked)
        vgSetting->SetImageIndex(Row, SettingImages::Unticked);
}

void TfrmSetting::TargetTableChanged()
{
    if (!rTargetTable)
        return;
    // The field rows of the former target go first; they hang below rTargetTable and would
    // otherwise mix with those of the new table.
    vgSetting->RemoveChildren(rTargetTable);
    const QString target = rTargetTable->Text();
    if (!target.isEmpty()) {
        QStringList fields = FieldNames(target);
        // The first entry gets no row of its own. The drop-down lists filled by SourceTableChanged
        // keep it.
        if (!fields.isEmpty())
            fields.removeFirst();
        for (const QString &f : std::as_const(fields)) {
            TPropRow *row = vgSetting->AddRow(f, f, TPropEditor::Combo, rTargetTable);
            row->DropDownRows = 12;
            vgSetting->SetImageIndex(row, SettingImages::Field);
        }
    }
    // The new rows have neither lists nor values yet, so the source side runs again to supply
    // both.
    SourceTableChanged();
}

void TfrmSetting::SourceTableChanged()
{
    if (!rTargetTable || !rSourceTable)
        return;
    const QStringList source = rSourceTable->Text().isEmpty() ? QStringList() : FieldNames(rSourceTable->Text());
    for (int i = 0; i < rTargetTable->ChildCount(); ++i) {
        TPropRow *row = rTargetTable->Child(i);
        // The value is dropped before the new list goes in, so that no field of the former source
        // table remains chosen. A field of the same name is then preset, whatever its case: target
        // "City" takes source "CITY". Without a match the row stays null.
        vgSetting->SetValue(row, QVariant());
        vgSetting->SetItems(row, source);
        for (const QString &f : source)
            if (!f.isEmpty() && f.compare(row->Caption, Qt::CaseInsensitive) == 0) {
                vgSetting->SetValue(row, f);
                break;
            }
    }
}

// ---- OK checks ------------------------------------------------------------------------------

bool TfrmSetting::MessageFail(const QString &Text, TPropRow *Focus)
{
    // The row at fault is focused before the message opens, so the user sees it behind the message
    // and returns to it. The fixed result false lets CanClose return this call directly.
    if (Focus)
        vgSetting->FocusRow(Focus);
    FContext.Dialogs().MessageDlg(Text, TMsgDlgType::mtError, mbOK);
    return false;
}

// Decides whether OK may close the dialog. The window title selects the checks by exact
// comparison, so a caller that changes or translates its title loses them; a title not listed here
// passes unchecked. For custom fields this method also carries out the change, not just the check.
bool TfrmSetting::CanClose()
{
    const QString caption = windowTitle();
    KXP *app = FContext.GeneratorApp.get();
    if (caption == QLatin1String("Copy Field Settings") || caption == QLatin1String("Copy Table Settings")) {
        const QString source = rSourceTable ? rSourceTable->Text() : QString();
        const QString target = rTargetTable ? rTargetTable->Text() : QString();
        if (source.isEmpty())
            return MessageFail(QStringLiteral("Missing source table."), rSourceTable);
        if (target.isEmpty())
            return MessageFail(QStringLiteral("Missing target table."), rTargetTable);
        if (source == target)
            return MessageFail(QStringLiteral("Source table and target table should not be the same table."), rSourceTable);
        return true;
    }
    if (caption == QLatin1String("Languages")) {
        // One ticked language is enough.
        for (const TPropRow *r : vgSetting->EditorRows())
            if (TextToBool(r->Text()))
                return true;
        return MessageFail(QStringLiteral("No languages are selected."));
    }
    if (caption == QLatin1String("Custom File")) {
        TPropRow *nameRow = vgSetting->Row(QStringLiteral("FileName"));
        const QString name = nameRow ? nameRow->Text().trimmed() : QString();
        // Compiled once for all calls. With the Unicode option \w covers letters and digits of any
        // script, so "Übersicht 2.txt" passes, while "a/b" and an empty name fail.
        static const QRegularExpression valid(QStringLiteral("^[\\w\\-\\. ]+$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
        if (!valid.match(name).hasMatch())
            return MessageFail(QStringLiteral("Invalid file name. Please use alphanumeric characters only."), nameRow);
        TCurrentObjects objects(FContext);
        const KXPTable *current = objects.GetCurrentTable();
        // With a Tag other than 0, a name equal to the current table's, ignoring case, skips the
        // scan, which would otherwise find that very table and report the name as taken.
        const bool scan = Tag == 0 || !current || current->TblName().compare(name, Qt::CaseInsensitive) != 0;
        if (scan && app && app->Database()) {
            TBookmarkGuard guard(objects);
            const KXPDatabase *db = app->Database();
            // Tables are numbered from 1, so the last one is TableCount itself.
            for (int i = 1; i <= db->TableCount(); ++i)
                if (const KXPTable *t = db->TableAt(i); t && t->TblName().compare(name, Qt::CaseInsensitive) == 0)
                    return MessageFail(QStringLiteral("File name already exists."), nameRow);
        }
        return true;
    }
    if (caption == QLatin1String("Set Field Properties for Selected Fields")) {
        bool any = false;
        for (const TPropRow *r : vgSetting->EditorRows()) {
            if (r->ImageIndex() == SettingImages::Ticked)
                return true;
            // Remembers whether there was anything to tick. A grid with tickable rows but no tick
            // is refused, while a grid without such rows passes, since the user has nothing to
            // pick there.
            any = any || r->ImageIndex() == SettingImages::Unticked;
        }
        return any ? MessageFail(QStringLiteral("No field properties are selected.")) : true;
    }
    if (caption == QLatin1String("Add Custom Field")) {
        TPropRow *nameRow = vgSetting->Row(QStringLiteral("FldName"));
        const QString name = nameRow ? nameRow->Text().trimmed() : QString();
        if (name.isEmpty())
            return MessageFail(QStringLiteral("Please enter field name."), nameRow);
        // Letters and digits of any script and the underscore are allowed. Blanks, dots and
        // hyphens, which a custom file name may contain, are refused here.
        for (const QChar c : name)
            if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
                return MessageFail(QStringLiteral("Invalid field name. Please use alphanumeric characters only."), nameRow);
        TCurrentObjects objects(FContext);
        const KXPTable *table = objects.GetCurrentTable();
        const QString tableName = table ? table->TblName() : QString();
        for (const QString &f : FieldNames(tableName))
            if (!f.isEmpty() && f.compare(name, Qt::CaseInsensitive) == 0)
                return MessageFail(QStringLiteral("Field '") + name + QStringLiteral("' already exists."), nameRow);
        QString expr = vgSetting->Text(QStringLiteral("FldSQL")).trimmed();
        // A blank expression is replaced by '', the SQL literal for an empty string, so the
        // callback always gets an expression.
        if (expr.isEmpty())
            expr = QStringLiteral("''");
        QString error;
        // The callback runs while the dialog is still open, so that after a failure the user keeps
        // the entries and can correct them. With no callback set, OK passes at once.
        if (AddCustomField && !AddCustomField(tableName, name, expr, error))
            return MessageFail(QStringLiteral("Failed to add Custom Field.\r\n") + error.trimmed());
        return true;
    }
    if (caption == QLatin1String("Edit Custom Field")) {
        TCurrentObjects objects(FContext);
        const KXPTable *table = objects.GetCurrentTable();
        const KXPField *field = objects.GetCurrentField();
        // With no current table or field there is nothing to update, and the dialog may close.
        if (!table || !field)
            return true;
        QString expr = vgSetting->Text(QStringLiteral("FldSQL")).trimmed();
        if (expr.isEmpty())
            expr = QStringLiteral("''");
        // Compared after a blank was turned into '', so a field stored as '' and left blank counts
        // as unchanged and no update runs.
        if (expr == field->GetPropertyValue(QStringLiteral("FldSQL")).toString())
            return true;
        QString error;
        if (UpdateCustomField && !UpdateCustomField(table->TblName(), field->FldName(), expr, error))
            return MessageFail(QStringLiteral("Failed to edit Custom Field.\r\n") + error.trimmed());
        return true;
    }
    return true;
}

// ---- search and package list mode ------------------------------------------------------------

void TfrmSetting::ButtonClick()
{
    if (!edSearch)
        return;
    // Outside the add mode the button empties the box. Text set by code does not emit textEdited,
    // so the timer is started by hand to lift the filter.
    if (!FAllowAdd) {
        edSearch->setEditText(QString());
        Timer1.start();
        vgSetting->setFocus();
        return;
    }
    // Add: the package named in the search box, with the version of the search result of
    // that very id (none when the text names no listed result). The result the user chose
    // counts first, so a list naming one id twice gives the version chosen.
    const QString text = edSearch->currentText().trimmed();
    if (text.isEmpty())
        return;
    // A package already listed is focused rather than added a second time.
    if (TPropRow *row = vgSetting->Model()->FindRowByCaption(text)) {
        vgSetting->FocusRow(row);
        return;
    }
    TPropRow *row = vgSetting->AddRow(QString(), text, TPropEditor::Text);
    const auto isTyped = [this, &text](int I) { return edSearch->itemText(I).compare(text, Qt::CaseInsensitive) == 0; };
    // The current index counts only while its text still equals what is in the box. If "Foo"
    // stands at 0 and 3 and the user chose 3, found stays 3; with nothing chosen the scan below
    // finds 0. No match leaves -1 and the new row gets no version.
    int found = edSearch->currentIndex();
    if (found >= 0 && !isTyped(found))
        found = -1;
    for (int i = 0; found < 0 && i < edSearch->count(); ++i)
        if (isTyped(i))
            found = i;
    if (found >= 0) {
        const QVariant version = edSearch->itemData(found);
        if (version.isValid())
            vgSetting->SetValue(row, VariantText(version));
    }
    vgSetting->FocusRow(row);
}

void TfrmSetting::SetAllowAdd(bool Value)
{
    // Switching the mode on removes the rows, the two table rows included, so it has to happen
    // before LoadFromJson fills the list. Switching it off only resets the flag; rows and button
    // text stay as they are.
    FAllowAdd = Value;
    if (!Value)
        return;
    ClearAll();
    if (Button)
        Button->setText(QStringLiteral("Add"));
}

void TfrmSetting::Timer1Timer()
{
    Timer1.stop();
    // The same pause in typing serves both modes: in the add mode it asks the package service,
    // otherwise it filters the rows already loaded.
    if (FAllowAdd) {
        StartSearch();
        return;
    }
    if (Button)
        Button->setEnabled(false);
    vgSetting->SetFilterText(edSearch ? edSearch->currentText() : QString());
    if (Button)
        Button->setEnabled(true);
}

QString TfrmSetting::PackageSearchUrl() const
{
    const QString url = FContext.Settings().ReadString(Sections::General, PackageSearchUrlSetting).trimmed();
    // A setting that is missing or blank falls back to the built-in service.
    return url.isEmpty() ? DefaultPackageSearchUrl : url;
}

QUrl TfrmSetting::SearchRequestUrl(const QString &Text) const
{
    QString base = PackageSearchUrl();
    // All trailing slashes are removed, so that a base ending in "/v3//" gives "/v3/query" with a
    // single slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QStringLiteral("/query"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prerelease"), QStringLiteral("false"));
    // The text goes in as a query value: QUrlQuery encodes "&", "#", "+" and the rest.
    QString q = Text.trimmed();
    // The percent sign has to be replaced first, or it would encode the signs the later steps
    // insert: "a&b%" becomes "a&b%25" and then "a%26b%25".
    q.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char('&'), QStringLiteral("%26"))
        .replace(QLatin1Char('+'), QStringLiteral("%2B")).replace(QLatin1Char('#'), QStringLiteral("%23"))
        .replace(QLatin1Char('='), QStringLiteral("%3D"));
    query.addQueryItem(QStringLiteral("q"), q);
    url.setQuery(query);
    return url;
}

void TfrmSetting::StartSearch()
{
    if (Button)
        Button->setEnabled(false);
    const QUrl url = SearchRequestUrl(edSearch ? edSearch->currentText() : QString());
    // The internet test does not apply to a service on this machine.
    const QHostAddress host(url.host());
    // A host that is no literal address gives a null QHostAddress, so a name other than
    // "localhost" counts as remote even if it resolves to this machine.
    const bool local = url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    if (!local) {
        const QString check = FContext.GeneratorApp
            ? VariantText(FContext.GeneratorApp->GetSetting(QStringLiteral("CheckInternetConnection"))) : QString();
        if (!IsInternetConnected(check)) {
            // No request starts on this path, so SearchReply will not run and the button must be
            // enabled again here. SearchFinished is not emitted either.
            if (Button)
                Button->setEnabled(true);
            return;
        }
    }
    if (FReply) {
        // The replaced search is disconnected before its abort, because the finished signal would
        // run SearchReply for it and end the new search's wait cursor and button state too early.
        // SearchReply no longer deletes that reply, so deleteLater is called here.
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
    if (!FHttp)
        FHttp = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velobrix/") + FContext.ProgramVersion);
    // A service that stalls between two pieces ends well before the whole deadline.
    request.setTransferTimeout(FSearchDeadlineMs);
    ++FRequestCount;
    setCursor(Qt::WaitCursor);
    // Body and flag are shared by all searches, so they start afresh with each one.
    FSearchBody.clear();
    FSearchRefused = false;
    QNetworkReply *reply = FHttp->get(request);
    FReply = reply;
    // The body is taken piece by piece, never more than the limit.
    reply->setReadBufferSize(64 * 1024);
    // A reply that declares too great a length is given up before its body is collected. One that
    // declares none is caught by the count in readyRead.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > FSearchReplyLimit)
            RefuseSearch(reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (FSearchRefused)
            return;
        // At most one byte beyond the limit is read, and that byte proves the reply too long. With
        // a limit of 1000 and 990 bytes held, up to 11 are read: a total of 1001 is refused,
        // exactly 1000 is kept.
        FSearchBody += reply->read(FSearchReplyLimit + 1 - FSearchBody.size());
        if (FSearchBody.size() > FSearchReplyLimit)
            RefuseSearch(reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { SearchReply(reply); });
    FSearchDeadline.setSingleShot(true);
    // The timer outlives the single search, so the connection of the previous one, which holds its
    // reply, is removed first; otherwise each search would add another handler.
    FSearchDeadline.disconnect(this);
    connect(&FSearchDeadline, &QTimer::timeout, this, [this, reply] {
        if (FReply == reply)
            RefuseSearch(reply);
    });
    FSearchDeadline.start(FSearchDeadlineMs);
}

void TfrmSetting::RefuseSearch(QNetworkReply *Reply)
{
    // The length, the body and the deadline can each lead here; the flag lets only the first act,
    // and a reply that has been replaced is left alone.
    if (FSearchRefused || FReply != Reply)
        return;
    // Set before the abort, because SearchReply runs within that call and must already see the
    // refusal.
    FSearchRefused = true;
    FSearchBody.clear();
    // finished follows at once and ends the search without a list.
    Reply->abort();
}

void TfrmSetting::SearchReply(QNetworkReply *Reply)
{
    // Deleted later and not at once, because this runs inside a signal of the reply itself.
    Reply->deleteLater();
    if (FReply == Reply) {
        FReply = nullptr;
        FSearchDeadline.stop();
    }
    unsetCursor();
    if (Button)
        Button->setEnabled(true);
    if (!FSearchRefused && Reply->error() == QNetworkReply::NoError) {
        // Collects what arrived after the last readyRead, under the same limit. This read can
        // itself set FSearchRefused, which is why the condition is tested again before parsing.
        FSearchBody += Reply->read(FSearchReplyLimit + 1 - FSearchBody.size());
        if (FSearchBody.size() > FSearchReplyLimit)
            FSearchRefused = true;
    }
    const QByteArray body = FSearchBody;
    FSearchBody.clear();
    if (!FSearchRefused && Reply->error() == QNetworkReply::NoError) {
        // The service answers UTF-8 JSON.
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const QJsonObject root = doc.object();
        const QJsonValue hits = root.value(QStringLiteral("totalHits"));
        // Only a number below 1 means no hits. When totalHits is missing, the data array alone
        // decides.
        const bool noHits = hits.isDouble() && hits.toDouble() < 1;
        const QJsonValue data = root.value(QStringLiteral("data"));
        if (doc.isObject() && !noHits && data.isArray() && edSearch) {
            // Kept because clear() also empties the text of an editable combo box, and the user
            // may have typed on while the search ran.
            const QString typed = edSearch->currentText();
            QSignalBlocker block(edSearch);
            edSearch->clear();
            for (const QJsonValue &e : data.toArray()) {
                const QJsonObject o = e.toObject();
                if (!e.isObject() || !o.contains(QStringLiteral("id")))
                    continue;
                const QJsonValue v = o.value(QStringLiteral("version"));
                // A hit without a version keeps an invalid variant as its data; ButtonClick then
                // adds the row without a value.
                edSearch->addItem(VariantText(o.value(QStringLiteral("id")).toVariant()),
                                  v.isUndefined() ? QVariant() : v.toVariant());
            }
            // A combo box makes the first item added to it the current one, and ButtonClick looks
            // at the current item first, so nothing may count as chosen yet. The typed text is put
            // back afterwards, since changing the index also changes the text.
            edSearch->setCurrentIndex(-1);
            edSearch->setEditText(typed);
            if (isVisible())
                edSearch->showPopup();
        }
    }
    FSearchRefused = false;
    // Emitted after failed and refused searches too. In those cases the box still holds the list
    // of an earlier search, so the signal alone does not mean new results.
    emit SearchFinished();
}

QStringList TfrmSetting::SearchItems() const
{
    QStringList out;
    if (edSearch)
        for (int i = 0; i < edSearch->count(); ++i)
            out << edSearch->itemText(i);
    return out;
}

bool TfrmSetting::CanDeleteCurrentRow() const
{
    const TPropRow *row = vgSetting->FocusedRow();
    // Shared by the menu entry's state and by DeleteCurrentRow, so both follow the same rule: add
    // mode, a focused row, and no category.
    return FAllowAdd && row && !row->IsCategory;
}

void TfrmSetting::DeleteCurrentRow()
{
    if (!CanDeleteCurrentRow())
        return;
    if (FContext.Dialogs().MessageDlg(QStringLiteral("Are you sure you want to delete current row?"),
                                      TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    vgSetting->RemoveRow(vgSetting->FocusedRow());
}

QString TfrmSetting::RowsAsJson() const
{
    TJsonMembers members;
    // The counterpart of LoadFromJson: captions become member names. Values are written as
    // strings, so a number loaded as 1.5 goes out as "1.5".
    for (const TPropRow *r : vgSetting->EditorRows())
        members.append({r->Caption, QJsonValue(r->Text())});
    return WriteOrderedJsonObject(members);
}
