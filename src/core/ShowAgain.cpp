/*
 * Shows numbered messages that the user can switch off, and supplies the answer for those already
 * switched off. The texts sit in one table, built on first use and constant afterwards, with the
 * expression notes generated from a list of labels. ShowNumbered finds a row, fills in its
 * arguments and hands it on; the flag of its number then decides between opening a dialog and
 * returning a fixed answer. After a dialog the check box is written back to that flag. Flags
 * belong to a TShowAgainFlags object and go by number alone, so variants of a number are silenced
 * together.
 */
#include "core/ShowAgain.h"
#include <QDebug>
#include <algorithm>

namespace {

constexpr TMsgDlgType W = TMsgDlgType::mtWarning;
constexpr TMsgDlgType E = TMsgDlgType::mtError;
constexpr TMsgDlgType I = TMsgDlgType::mtInformation;
constexpr TMsgDlgType C = TMsgDlgType::mtConfirmation;

// Marks the rows made from NoteLabels; FindText falls back to them. As a QString at namespace
// scope it is constructed during program start, so the table must not be requested from the static
// initialisers of other files.
const QString NoteVariant = QStringLiteral("note");

// Plain character pointers let the table be constexpr. ExpressionNoteLabel converts them as
// Latin-1, so labels must stay within that character set.
struct TNoteLabel {
    int Id;
    const char *Label;
};

// The settings that the expression notes name, by number.
constexpr TNoteLabel NoteLabels[] = {
    {7, "Default year"}, {8, "Default quarter"}, {9, "Default month"}, {10, "Default value"},
    {11, "Custom value"}, {12, "Default day"}, {13, "Default values"}, {19, "Filter"},
    {34, "Upload folder"}, {35, "Custom attributes"}, {36, "Custom attributes"},
    {38, "Arguments (server-side)"}, {39, "Arguments (client-side)"}, {43, "Default value"},
    {44, "Search default value"}, {45, "Search default value 2"},
};

// A row is identified by number and variant together. Numbers 7, 9, 12 and 13 have both a message
// of their own and an expression note, and 40 has a plain and a "global" text, so a new row needs
// a pair that is not yet taken.
QList<TShowAgainText> BuildTexts()
{
    // Each %s is filled from the caller's arguments in order: texts 9, 27 and 50 take two, text 12
    // takes one.
    QList<TShowAgainText> t = {
        {2, W, mbOK, {}, QStringLiteral("Please make sure the primary key is unique.")},
        {3, E, mbOK, {}, QStringLiteral("This field should not be used as primary key.")},
        {4, E, mbOK, {}, QStringLiteral("This field is not updatable.")},
        {6, I, mbOK, {}, QStringLiteral(
            "Databases usually do not allow updates to a view, you need to perform updates on the individual tables.\n"
            "Although selecting this checkbox will force generation of the Add/Copy/Delete/Edit/Multi-Update pages,\n"
            "these pages will not work if the view is not updatable or cannot be updated like a regular table.")},
        {7, W, mbOK, {}, QStringLiteral("If no primary key is defined, only add/list/search page will be generated.")},
        {9, W, mbOK, {}, QStringLiteral(
            "Data types not matching. Data type of current field is %s but that of the selected \"link field\"\n"
            "is %s. Lookup may not work properly.")},
        {12, W, mbOK, {}, QStringLiteral(
            "The selected parent field '%s' has not been properly setup. Please make sure that the parent field uses\n"
            "lookup table. If it uses 'TEXT' Edit Tag, also make sure that 'Force selection' is enabled.")},
        {13, W, mbOK, {}, QStringLiteral(
            "Make sure you have entered the \"Upload folder\" setting in the ASP.NET -> General Options tab (global)\n"
            "or the \"Upload folder\" setting in the Edit Tag panel (field-specific). This path should be a subfolder\n"
            "relative to wwwroot, e.g. \"uploads/\". The ASP.NET user must have read/write permission\n"
            "to the folder.")},
        {18, I, mbOK, {}, QStringLiteral("The setting is not applicable to reports.")},
        {23, W, mbOK, {}, QStringLiteral(
            "Make sure you have enter both sender and recipient email addresses in the ASP.NET -> Email Settings tab.")},
        {24, W, mbOK, {}, QStringLiteral(
            "By default the Audit Trail feature writes audit record to a file, make sure you have entered the \"Audit trail folder\"\n"
            "setting in the ASP.NET -> General Options tab. This path should be a subfolder relative to wwwroot,\n"
            "e.g. \"logs/\". The Web server user must have read/write permission to the folder.")},
        {25, I, mbOK, {}, QStringLiteral(
            "If you use filter for the lookup table, make sure the new option added by user will not be excluded by the filter.")},
        {26, W, mbYesNo, {}, QStringLiteral(
            "No tables are selected to generate. The default page will have no table to display.\n"
            "Do you want to continue?")},
        {27, W, mbOK, {}, QStringLiteral(
            "Data types not matching. The data type of User ID field is %s but that of Parent User ID field\n"
            "is %s. Please make sure they are both string or both numeric.")},
        {28, W, mbOK, {}, QStringLiteral("Note that this feature supports GIF, JPEG and PNG images only.")},
        {29, I, mbOK, {}, QStringLiteral(
            "Please select at least one field for Multi-Update in Field Setup page or \n"
            "this page will not be generated.")},
        {32, W, mbOK, {}, QStringLiteral(
            "This feature requires CAPTCHA extension, click Tools -> Extensions from the main menu to enable.\n"
            "Also see 'Third-party Tools' in the help file.")},
        {33, I, mbOK, {}, QStringLiteral(
            "Note that data stored in your database must be in unicode or utf-8 for multi-language to work properly.\n"
            "Project charset must be 'utf-8' and code page must be '65001'.\n"
            "\n"
            "To select languages, click Tools->Languages.")},
        {37, W, mbOK, {}, QStringLiteral("Allow Search/Sort does not support lookup table filter.")},
        {40, W, mbOK, {}, QStringLiteral(
            "This table has no primary key, 'Selected records' export type is not applicable. Export type will be changed to 'Current page'.")},
        {40, W, mbOK, QStringLiteral("global"), QStringLiteral(
            "Note that 'Selected records' export type is not applicable to tables without primary key. Export type for those tables\n"
            "will be changed to 'Current page' automatically.")},
        {41, W, mbOK, {}, QStringLiteral(
            "Note that this feature requires PDF Export extension, click Tools->Extensions from the main menu to enable.")},
        {42, C, mbYesNo, {}, QStringLiteral(
            "The database supports views. It is recommended that you always use database views whenever possible.\n"
            "Do you want to create a database view instead of Custom View?")},
        {47, W, mbOK, {}, QStringLiteral("This field is not updatable. Edit Tag will be used in search forms only.")},
        {48, I, mbOK, {}, QStringLiteral(
            "Upload folder is unspecified. If you use file upload, please specify an upload folder and setup write permission.")},
        {49, I, mbOK, {}, QStringLiteral("The setting is not applicable to Custom Files.")},
        {50, W, mbYesNo, {}, QStringLiteral(
            "'%s' is user table which should be accessible to administrators only. Are you really sure you want to grant permissions to '%s' user level?")},
    };
    // The expression notes: information messages under the number of their setting.
    for (const auto &n : NoteLabels)
        t.append({n.Id, I, mbOK, NoteVariant, ExpressionNoteText(n.Id)});
    // Comparing numbers alone in a stable sort keeps the order of insertion within a number: the
    // warning of 7 stays ahead of its note, and the plain text of 40 ahead of the "global" one.
    std::stable_sort(t.begin(), t.end(), [](const TShowAgainText &a, const TShowAgainText &b) { return a.Id < b.Id; });
    return t;
}

} // namespace

const QList<TShowAgainText> &ShowAgainTexts()
{
    // BuildTexts runs inside this initialiser and calls ExpressionNoteText, so neither that
    // function nor ExpressionNoteLabel may call ShowAgainTexts: it would re-enter an
    // initialisation still in progress. The finished list does not change, which keeps the row
    // pointers from FindText valid.
    static const QList<TShowAgainText> texts = BuildTexts();
    return texts;
}

namespace {
// The row of number Id and Variant; for a number whose only text is its expression
// note, the empty variant finds that note.
const TShowAgainText *FindText(int Id, const QString &Variant)
{
    // An exact match returns at once, and the note is only remembered in case none turns up. With
    // an empty variant, 7 finds the primary key warning and 8, which has just a note, finds that
    // note. A non-empty variant that is not in the table gives null.
    const TShowAgainText *note = nullptr;
    for (const auto &t : ShowAgainTexts()) {
        if (t.Id != Id)
            continue;
        if (t.Variant == Variant)
            return &t;
        if (t.Variant == NoteVariant && !note)
            note = &t;
    }
    return Variant.isEmpty() ? note : nullptr;
}
} // namespace

// Returns the text with its %s marks still in place, or an empty string when there is no such row.
QString ShowAgainText(int Id, const QString &Variant)
{
    const TShowAgainText *t = FindText(Id, Variant);
    return t ? t->Text : QString();
}

QString FillShowAgainText(const QString &Text, const QStringList &Args)
{
    QString out;
    out.reserve(Text.size());
    int next = 0;
    for (int i = 0; i < Text.size(); ++i) {
        // Working in a single pass means inserted text is not scanned again, so an argument that
        // itself contains %s cannot use up the next one. When the arguments run out, the remaining
        // marks are copied as they stand; surplus arguments are ignored.
        if (Text.at(i) == QLatin1Char('%') && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('s') && next < Args.size()) {
            out += Args.at(next++);
            ++i;
        } else {
            out += Text.at(i);
        }
    }
    return out;
}

// Variants do not matter here: 8 counts as used through its note alone, while 5 has no row.
bool IsShowAgainIdUsed(int Id)
{
    for (const auto &t : ShowAgainTexts())
        if (t.Id == Id)
            return true;
    return false;
}

// An empty result means that the number has no expression note, and ExpressionNoteText relies on
// this.
QString ExpressionNoteLabel(int Id)
{
    for (const auto &n : NoteLabels)
        if (n.Id == Id)
            return QString::fromLatin1(n.Label);
    return QString();
}

QString ExpressionNoteText(int Id)
{
    const QString label = ExpressionNoteLabel(Id);
    if (label.isEmpty())
        return QString();
    QString text;
    // Number 39 is the client-side setting, so its expression is checked as JavaScript, where
    // single quotes also delimit strings; the others are C#.
    if (Id == 39)
        text = QStringLiteral("Make sure that '%s' is a valid JavaScript expression. If it is a string, it must be single-quoted or double-quoted.");
    else
        text = QStringLiteral("Make sure that '%s' is a valid C# expression. If it is a string, it must be double-quoted.");
    text = FillShowAgainText(text, {label});
    // Both argument settings get two more lines. For 38 the first reads "The arguments are used
    // for server-side validation function", for 39 it says client-side.
    if (Id == 38 || Id == 39) {
        text += QLatin1Char('\n')
                + FillShowAgainText(QStringLiteral("The arguments are used for %s-side validation function and are applicable to Regular Expression or custom validation functions only."),
                                    {Id == 39 ? QStringLiteral("client") : QStringLiteral("server")});
        text += QStringLiteral("\nIf validating by Regular Expression, the argument must be the pattern to match.");
    }
    return text;
}

// ---------------------------------------------------------------------------

TShowAgainFlags::TShowAgainFlags(TDialogService *Dialogs)
    : FDialogs(Dialogs)
{
    // Every message starts out visible. The dialog service may be null; one that is given is kept
    // as a plain pointer and must stay valid for as long as messages are shown.
    Reset();
}

void TShowAgainFlags::Reset()
{
    FFlags.fill(true);
}

bool TShowAgainFlags::Flag(int Id) const
{
    // Numbers start at 1 and array positions at 0, hence the subtraction. A number outside the
    // range counts as visible, since it has no flag that could silence it.
    return (Id >= 1 && Id <= Count) ? FFlags[Id - 1] : true;
}

void TShowAgainFlags::SetFlag(int Id, bool Show)
{
    // A number outside 1 to Count is ignored, which keeps the array access within bounds.
    if (Id >= 1 && Id <= Count)
        FFlags[Id - 1] = Show;
}

TDialogService &TShowAgainFlags::Dialogs() const
{
    // Chosen at each call and not in the constructor, so the shared service is not touched until a
    // message is really shown.
    return FDialogs ? *FDialogs : TDialogService::Instance();
}

// The answer a silenced message gives in place of the user: 26 and 50 ask whether to go ahead and
// get Yes, 42 gets No, so no database view is created instead of the Custom View. A new message
// with Yes and No buttons needs a case here, because the default mrOk matches neither button.
int TShowAgainFlags::SilencedAnswer(int Id)
{
    switch (Id) {
    case 26:
    case 50:
        return mrYes;
    case 42:
        return mrNo;
    default:
        return mrOk;
    }
}

// Opens the dialog without looking at the flag, so callers test Flag first.
int TShowAgainFlags::Ask(int AId, TMsgDlgType AType, const QString &AMessage, TMsgDlgButtons AButtons)
{
    const bool numbered = AId >= 1 && AId <= Count;
    if (!numbered)
        qWarning("Show-again message number %d is outside 1..%d; shown without the check box", AId, Count);
    TMessageRequest r;
    r.Text = AMessage;
    r.Type = AType;
    r.Buttons = AButtons;
    // Without a flag to store the choice in, the check box is not requested, and its state is not
    // read after the dialog either.
    r.ShowAgainBox = numbered;
    const TMessageAnswer a = Dialogs().Message(r);
    // The choice is stored whichever button closed the dialog, so answering No with the box ticked
    // silences the message too. The next call then gets SilencedAnswer, not the button pressed
    // here.
    if (numbered)
        FFlags[AId - 1] = !a.DontShowAgain;
    return a.Result;
}

void TShowAgainFlags::ShowAgainMessage(int AId, TMsgDlgType AType, const QString &AMessage)
{
    if (!Flag(AId))
        return;
    // The button result is dropped, as a message with a single OK has nothing to decide.
    Ask(AId, AType, AMessage, mbOK);
}

int TShowAgainFlags::ShowAgainMessageDlg(int AId, TMsgDlgType AType, const QString &AMessage, TMsgDlgButtons AButtons)
{
    // The caller cannot tell this from a real click. As arguments play no part, silencing 50 for
    // one table and user level answers Yes for all later ones.
    if (!Flag(AId))
        return SilencedAnswer(AId);
    return Ask(AId, AType, AMessage, AButtons);
}

int TShowAgainFlags::ShowNumbered(int Id, const QStringList &Args, const QString &Variant)
{
    const TShowAgainText *t = FindText(Id, Variant);
    if (!t) {
        qWarning("No show-again text numbered %d (%s)", Id, qPrintable(Variant));
        // An unknown number or variant does not stop the caller: it is logged and answered as if
        // silenced.
        return SilencedAnswer(Id);
    }
    const QString text = FillShowAgainText(t->Text, Args);
    // A row with just an OK button returns mrOk whether it was shown, silenced or closed in
    // another way. Rows with more buttons pass on the actual choice.
    if (t->Buttons == mbOK) {
        ShowAgainMessage(Id, t->Type, text);
        return mrOk;
    }
    return ShowAgainMessageDlg(Id, t->Type, text, t->Buttons);
}
