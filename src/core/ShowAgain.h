#pragma once
// Numbered hints and warnings that the user can silence with the message box's
// "Don't show again" check box. Each has a fixed number from 1 to 50; several uses may
// share a number, and then they share its flag. The flags live in memory only: every
// start of the program shows every message again.
#include "core/DialogService.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One numbered text. Most numbers have one text; 40 has a second for the global
// option ("global"), and the expression notes carry the variant "note".
struct TShowAgainText {
    int Id = 0;
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    QString Variant;
    QString Text;   // "%s" marks a value the caller fills in (FillShowAgainText)
};

// Every numbered text, in number order.
const QList<TShowAgainText> &ShowAgainTexts();
// The text of number Id (and Variant); for a number that has only an expression note,
// that note. Empty when there is none.
QString ShowAgainText(int Id, const QString &Variant = QString());
// The text with its "%s" marks replaced by Args in order, in one pass: a value is never
// read again, so a "%" inside it stays as it is.
QString FillShowAgainText(const QString &Text, const QStringList &Args);
// Numbers not in use: 1, 5, 14 to 17, 20 to 22, 30, 31 and 46.
bool IsShowAgainIdUsed(int Id);

// The setting named by an expression note's number ("Default year" for 7 ...); empty
// for a number without one.
QString ExpressionNoteLabel(int Id);
// The reminder that the setting of number Id is taken as an expression of the
// generated code (C#, or JavaScript for 39; 38 and 39 add the lines on validation
// arguments). Empty for a number without an expression note.
QString ExpressionNoteText(int Id);

class TShowAgainFlags {
public:
    static constexpr int Count = 50;

    // Messages go to Dialogs, or to the process-wide service when it is null.
    explicit TShowAgainFlags(TDialogService *Dialogs = nullptr);

    // True = the message of number Id is shown. Numbers outside 1..50 are always shown.
    bool Flag(int Id) const;
    void SetFlag(int Id, bool Show);
    // All on, as at start.
    void Reset();
    void SetDialogs(TDialogService *Dialogs) { FDialogs = Dialogs; }

    // Shows AMessage (OK, type AType, the "Don't show again" box unticked) unless number
    // AId has been silenced; a ticked box silences it until the program ends.
    void ShowAgainMessage(int AId, TMsgDlgType AType, const QString &AMessage);
    // A question under number AId: asks with the show-again box and returns the button
    // pressed; a silenced question is not asked and returns SilencedAnswer(AId).
    int ShowAgainMessageDlg(int AId, TMsgDlgType AType, const QString &AMessage, TMsgDlgButtons AButtons);
    // Number Id with its own type, buttons and text (Variant and the "%s" values as
    // given): a question returns its answer, a plain message mrOk.
    int ShowNumbered(int Id, const QStringList &Args = QStringList(), const QString &Variant = QString());

    // What the caller goes on with when question Id is silenced: Yes for 26 and 50,
    // No for 42, OK for the plain messages.
    static int SilencedAnswer(int Id);

private:
    TDialogService &Dialogs() const;
    int Ask(int AId, TMsgDlgType AType, const QString &AMessage, TMsgDlgButtons AButtons);

    std::array<bool, Count> FFlags;
    TDialogService *FDialogs = nullptr;
};
