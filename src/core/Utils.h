#pragma once
// Shared routines without state: versions, text and Boolean conversions, colours,
// paths and files, tree lookups, the console runner, the internet test and ADO type names.
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class TSettingsStore;

// ---- Version numbers -------------------------------------------------------------

// Reads "a[.b[.c[.d]]]" at the start of the text (anchored at the start only) and packs it
// as a*1000000 + b*10000 + c*100 + d, absent parts counting 0; 0 when the text does not
// start with a digit. Each part is read as a 64-bit integer and the sum kept in 32 bits.
int ParseVersion(const QString &Text);
// The same reading for a version that is compared or stored: false (Packed untouched)
// when the text does not start with a digit or the packed number leaves the positive
// 32-bit range, where ParseVersion would wrap round.
bool ParseVersionInRange(const QString &Text, int &Packed);
// a*1000000 + b*10000 + c*100 + d; a part of 100 or more spills into the next position.
int PackVersion(int a, int b, int c, int d);

// ---- Texts and Booleans ----------------------------------------------------------

// "True" or "False": every Boolean stored as text uses these two words.
QString BoolToText(bool Value);
// True for "True" in any case, or for a 64-bit integer text whose value is not zero.
bool TextToBool(const QString &Text);
// The text converts to a floating-point number under the program's locale.
bool IsFloatText(const QString &Text);
// The text is a decimal 64-bit integer: an optional sign and digits, nothing else.
bool IsInt64Text(const QString &Text);
// The value of the longest leading part that is an integer (sign and digits, within the
// 32-bit range): "2020.0.4" -> 2020, "-5x" -> -5; 0 when there is none.
int LeadingInteger(const QString &Text);
int IdentityInt(int Value);
// "=" -> "&#61;", then "," -> "&#44;": keeps names and values safe in name=value comma lists.
QString EscapeListItem(const QString &Text);
// "&#61;" -> "=", then "&#44;" -> ",".
QString UnescapeListItem(const QString &Text);
// The part after the first StartMarker (case-insensitive; empty when absent), cut before the
// first EndMarker that follows (case-insensitive; nothing cut when absent). A non-empty result
// gets the two markers put back around it when KeepMarkers is set.
QString ExtractBetween(const QString &Text, const QString &StartMarker, const QString &EndMarker,
                       bool KeepMarkers = false);
// Percent-encodes the double quote, * < > # % { } | \ ^ [ ] ` + , and every character of code
// 32 or less or 128 or more (its UTF-8 bytes, upper-case hex); then "&" becomes "%26".
QString EncodeUrlParam(const QString &Text);
// "navbar-dark" / "navbar-light" unchanged; "navbar-warning", "navbar-white" and "navbar-orange"
// + " navbar-light"; any other class + " navbar-dark".
QString GetNavbarClass(const QString &ClassName);

// ---- Colours ---------------------------------------------------------------------
// A colour value keeps the Windows order: blue in the high byte, then green, then red
// (0x00BBGGRR). Negative values (0xFF0000nn) name system colours by index nn.

inline constexpr int clNone = 0x1FFFFFFF;     // "no colour"
inline constexpr int clSystemColor = int(0xFF000000u);

// A system colour resolved to its RGB value (from the application palette when there is one);
// any other value unchanged.
int ColorToRGB(int Color);
// "#RRGGBB" (exactly, hexadecimal pairs in any case) -> colour; False when it does not convert.
bool TryHtmlToColor(const QString &Text, int &Color);
// "#RGB" (each digit doubled) or "#RRGGBB"; clNone when the text does not convert.
int HtmlToColor(const QString &Text);
// Text starting with "#" as TryHtmlToColor; otherwise exactly six hexadecimal digits RRGGBB.
bool TryHexToColor(const QString &Text, int &Color);
// "#rrggbb" in lower case (system colours resolved first).
QString ColorToHtml(int Color);
// "rrggbb" in lower case, without "#".
QString ColorToHex(int Color);

// ---- Paths, files and settings ---------------------------------------------------

// An absolute POSIX path ("/..."), or one of the Windows forms that stored project files may
// carry: a network path ("\\server\..." or "\\?\UNC\server\...") or a drive path
// ("C:\x", also "\\.\C:\x"; "/" accepted in place of "\").
bool IsAbsolutePath(const QString &Path);
// A folder path normalised: trimmed; one pair of surrounding double quotes, then of
// single quotes, removed (doubled inner quotes become single); "/" and "\" both taken
// as separators and written as Delimiter; repeated separators collapsed, except the
// "//" after a ":" (a URL's scheme) and the leading "//" of a network path; exactly
// one trailing Delimiter. A "/"-rooted path is a POSIX path: it keeps "/" whatever
// Delimiter says, so no backslash is ever written into it. Empty stays empty.
QString CleanPath(const QString &Path, QChar Delimiter);
// The file read as UTF-8 (a leading byte-order mark dropped) with every line break (CR LF,
// CR or LF) normalised to "\n". False, and Text empty, when the file cannot be read.
bool LoadUtf8Text(const QString &FileName, QString &Text);
// The settings store holds a saved toolbar layout (section "Menu").
bool HasSavedToolbarLayout(const TSettingsStore &Settings);
bool HasSavedToolbarLayout();

// ---- Tree lookups (texts compared ignoring case, column 0, display role) ----------

// A model that finds a child by its text without scanning the children (the object
// tree keeps an index of names). FindChildByText returns false when it does not
// index that parent; the caller then scans.
class TChildTextIndex {
public:
    virtual ~TChildTextIndex() = default;
    virtual bool FindChildByText(const QModelIndex &Parent, const QString &Text, QModelIndex &Found) const = 0;
};

// The first child of Parent (the first top-level row when Parent is invalid) whose text equals
// Text; invalid when none. Models with a TChildTextIndex answer from their index.
QModelIndex FindTreeNode(const QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Text);
// With Parent: its first child whose first column equals Text. Without: the top-level rows in
// order, and for each one that does not match its direct children; the first match wins.
QModelIndex FindTreeListNode(const QAbstractItemModel *Model, const QString &Text,
                             const QModelIndex &Parent = QModelIndex());
// Order used before several rows are moved together: -1 when Node1 lies below Node2, 1 when
// Node2 lies below Node1; otherwise both are raised to the same depth and then to children of
// one parent, and the result is Node2's row minus Node1's row (later rows come first).
int CompareNodesForMove(const QModelIndex &Node1, const QModelIndex &Node2);
inline int CompareNodesReverseOrder(const QModelIndex &A, const QModelIndex &B) { return CompareNodesForMove(A, B); }

// ---- Outside processes and the network -------------------------------------------

// Runs Program with Arguments (no shell) in WorkingFolder, standard output and error merged,
// standard input inherited, and returns the output decoded as UTF-8 once the process has
// ended. A wait cursor shows meanwhile when a GUI application exists. Empty when the program
// cannot be started. TimeoutMs < 0 waits without limit; on a timeout the process is killed and
// the output read so far is returned.
QString RunConsoleCommand(const QString &Program, const QStringList &Arguments,
                          const QString &WorkingFolder, int TimeoutMs = -1);
// The system's answer whether a network connection is up (anything but "disconnected"); true
// when no network-information backend can tell.
bool IsInternetConnected();
// CheckSetting is the generator's "CheckInternetConnection" setting as text (default True):
// when it reads False ("False" in any case or an integer 0) the answer is True without a test.
bool IsInternetConnected(const QString &CheckSetting);
// False when that setting text switches the test off, as IsInternetConnected reads it.
bool ShouldCheckInternet(const QString &CheckSetting);

// ---- ADO types -------------------------------------------------------------------

// The ADO DataTypeEnum name of a type code ("adEmpty", "adSmallInt" ... "adLongVarBinary");
// any other code as its decimal number.
QString DataTypeToText(int FieldDataType);
