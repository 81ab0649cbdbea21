#pragma once
// Static user levels and their permissions as the project stores them: a level
// list text ("0,\"Default\",0;1,\"Sales\",104") per database object and one for
// the levels' default masks, plus the window-free rules the security windows
// share (security type, auto-login token, level name checks, list alignment).
#include <QList>
#include <QString>
#include <QStringList>

// Permission bits; each grants one action on one database object.
namespace Permission {
constexpr int Add = 1;
constexpr int Delete = 2;
constexpr int Edit = 4;
constexpr int List = 8;
constexpr int View = 32;
constexpr int Search = 64;
constexpr int Import = 128;
constexpr int Lookup = 256;
// List, View and Search: the mask of "Allow View All" when no program setting says otherwise.
constexpr int DefaultUserIDAllow = 104;
}

// Built-in level numbers; stored levels count 0, 1, 2 ... by position.
namespace UserLevel {
constexpr int Anonymous = -2;
constexpr int Administrator = -1;
inline const QString AnonymousName = QStringLiteral("Anonymous");
inline const QString AdministratorName = QStringLiteral("Administrator");
inline const QString DefaultName = QStringLiteral("Default");
}

struct TUserPermit {
    int Permit = 0;
};

// One level of a level list: its name and its mask.
struct TLevelEntry {
    QString Name;
    int Permit = 0;
    bool operator==(const TLevelEntry &) const = default;
};
using TLevelList = QList<TLevelEntry>;

// Reads a level list text. An empty text is the single level "Default" with mask 0.
// False with Error when an item lacks its mask or the mask is no integer.
bool ParseLevelList(const QString &Text, TLevelList &List, QString &Error);
// Writes the list with its positions renumbered from 0; names quoted, inner quotes doubled.
QString LevelListText(const TLevelList &List);

// One object's level list: the text is the master copy; the list is read from it
// and written back to it.
class TTableSecurity {
public:
    QString Text() const { return FText; }
    // An empty text stores the single level "Default" with mask 0.
    void SetText(const QString &Value);
    // False (and Error) when the stored text cannot be read.
    bool StringList(TLevelList &List, QString *Error = nullptr) const;
    void SetStringList(const TLevelList &List) { FText = LevelListText(List); }

private:
    QString FText;
};

// Index of the entry named Name (letter case ignored); -1 when none.
int IndexOfLevel(const TLevelList &List, const QString &Name);
QStringList LevelNames(const TLevelList &List);

// The static levels as the tree shows them, in their stored order (a level's number
// is its place there): "Administrator" (any case) dropped, "Default" (any case) named
// exactly so, and "Default" with mask 0 when no level is left.
TLevelList NormalisedStaticLevels(const TLevelList &Stored);
// Brings a list into the order of the tree's static levels (TreeLevels, position 2
// on): the built-in names dropped, each level moved to its place or inserted with
// mask 0, entries past the last level deleted.
void AlignLevelList(TLevelList &List, const QStringList &TreeLevels);
// An object's list rebuilt in the order of the static levels, each mask kept from
// the object's list (0 when absent), Level's entry given Mask; stale names drop out.
TLevelList RebuildObjectLevels(const TLevelList &Static, const TLevelList &Object, const QString &Level, int Mask);

// The closing check of the user level dialog: the error text, or empty when the
// name may be used. Existing holds the names of the other levels (the edited one
// left out). "Administrator" is always refused.
QString CheckUserLevelName(const QString &Name, bool CheckExist, const QStringList &Existing);
// In-place renaming of a level from OldName to NewText against the static names;
// the error text, or empty when allowed.
QString CheckLevelRename(const QString &OldName, const QString &NewText, const QStringList &StaticNames);
// Masks of the user level dialog: the bits it has boxes for.
int UserLevelDialogMask(int Mask);

// The user level field's list of values: one line per level (Anonymous and
// Administrator first, numbered from -2), number and name each double-quoted.
QString UserLevelTagValue(const QStringList &AllLevels);
// Field names as one comma text, a name holding a blank, a comma or a double quote
// enclosed in double quotes (inner ones doubled).
QString FieldCommaText(const QStringList &Names);

// "Hard Code", "Use Table", "Both" or "None" from the Security tab's two boxes.
QString SecurityTypeText(bool HardCode, bool UseTable);
bool SecurityTypeHardCode(const QString &Type);
bool SecurityTypeUseTable(const QString &Type);
// The login options with the auto-login token put in or taken out; the other
// tokens of the text stay as they are.
QString LoginOptionsWithAuto(const QString &Options, bool Auto);
bool LoginOptionsHasAuto(const QString &Options);
// The enabled state of the Security tab's "&Advanced" button.
bool AdvancedButtonEnabled(bool UseTable, const QString &Table, const QString &UserNameField,
                           const QString &PasswordField, bool HardCode, const QString &AdminUser,
                           const QString &AdminPassword);
// A number row's text as a signed 32-bit whole number; false when it is not one.
bool ParseNumberRow(const QString &Text, int &Value);
// Both string types or both numeric types (ADO type codes).
bool FieldTypesMatch(int A, int B);
