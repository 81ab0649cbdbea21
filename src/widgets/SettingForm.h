#pragma once
// TfrmSetting: the one modal dialog through which the program asks for a list of named
// values, one property-grid row per setting. Rows come from a setting-definition file
// (or its XML text), the language files, a list of XML nodes with "desc" and "id", or a
// flat JSON object (the package list). The caption chooses the checks run on OK.
//
// Loading writes nothing anywhere; what the dialog must write (a stale audit-trail field
// name is dropped) is written only when the user confirms.
#include "formats/Qvsetting.h"
#include "widgets/PropertyGrid.h"
#include <QDialog>
#include <QHash>
#include <QDomElement>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class TAppContext;

// One language file for LoadFromFiles: its name below "languages/" of the application
// folder and, when known, whether it is selected.
struct TLanguageFileItem {
    QString FileName;
    std::optional<bool> Selected;
};

// Row images of the dialog.
namespace SettingImages {
constexpr int Unticked = 0;
constexpr int Ticked = 1;
constexpr int Field = 3;
constexpr int Table = 4;
constexpr int Language = 5;
}

// Settings-store value (section "Settings/General") of the package-search service's address.
inline const QString PackageSearchUrlSetting = QStringLiteral("PackageSearchUrl");
inline const QString DefaultPackageSearchUrl = QStringLiteral("https://azuresearch-usnc.nuget.org");

class TfrmSetting : public QDialog {
    Q_OBJECT
public:
    // Without an owner the dialog has no search pane.
    explicit TfrmSetting(TAppContext &Context, QWidget *Owner = nullptr);
    ~TfrmSetting() override;

    // Shows the dialog modally: true when closed with OK and the OK checks passed.
    bool Execute();

    // Clears every row and the search list and builds rows from a setting-definition
    // file, or from its text when FileName begins with "<?xml" (letter case ignored).
    // UseCheckbox selects check mode. False with Error when the file cannot be read.
    bool LoadFromFile(const QString &FileName, bool UseCheckbox, QString *Error = nullptr);
    // One check box row per readable language file (rows "_0", "_1" ...).
    void LoadFromFiles(const QList<TLanguageFileItem> &Files);
    // One row per node ("desc" caption, "id" name): combo rows of the audit-trail
    // table's fields when the project names that table, text rows otherwise.
    void LoadFromNodes(const QList<QDomElement> &Nodes);
    // Package list mode: one text row per member of a JSON object, in member order.
    void LoadFromJson(const QString &Json);

    // The two designed rows of the copy-settings dialogs (nullptr once cleared).
    TPropRow *rSourceTable = nullptr;
    TPropRow *rTargetTable = nullptr;
    // Fills the item lists of both table rows (the copy-settings dialogs).
    void SetTableItems(const QStringList &Names);

    TPropertyGrid *Grid() const { return vgSetting; }
    // A "General" row with nothing stored, or a "Project" or "Locale" row the library does
    // not hold, shows the default the program takes; true while it still shows that
    // default (confirming it then needs to store nothing).
    bool ShowsUnstoredDefault(const TPropRow *Row) const;
    // True when the row no longer shows what the definition file loaded into it (rows
    // added later count as changed).
    bool RowChanged(const TPropRow *Row) const;
    // Check mode: rows with image 1 are chosen.
    bool CheckMode() const { return FCheckMode; }
    QList<TPropRow *> CheckedRows() const;

    QString Help;
    int Tag = 0;        // "Custom File": 1 when editing an existing file
    // Package list mode.
    bool AllowAdd() const { return FAllowAdd; }
    void SetAllowAdd(bool Value);
    // The rows as a JSON object text: one string member per editor row, named by the
    // caption, in row order ("{}" without rows).
    QString RowsAsJson() const;
    // The package list's Delete command: asks, and on Yes removes the focused row.
    void DeleteCurrentRow();
    bool CanDeleteCurrentRow() const;
    // The package-search service's address (the settings-store value, else the default).
    QString PackageSearchUrl() const;
    // The address a search for Text asks.
    QUrl SearchRequestUrl(const QString &Text) const;
    int SearchRequestCount() const { return FRequestCount; }
    // A search ends after DeadlineMs whatever the service does, and a reply larger than
    // MaxBytes is refused as soon as it is known to be (tests make both small).
    void SetSearchLimits(int DeadlineMs, qint64 MaxBytes)
    {
        FSearchDeadlineMs = DeadlineMs;
        FSearchReplyLimit = MaxBytes;
    }
    QStringList SearchItems() const;
    // Presses "Add" (package mode) or "Clear".
    void ButtonClick();

    // Library operations of the custom-field checks; the object-tree commands that
    // open those dialogs supply them. Unset: the check passes without a call.
    using TCustomFieldOp = std::function<bool(const QString &Table, const QString &Field, const QString &Expression,
                                              QString &Error)>;
    TCustomFieldOp AddCustomField;
    TCustomFieldOp UpdateCustomField;

    // Runs the OK checks of the caption; false (and the message shown) when one fails.
    bool CanClose();

    QComboBox *SearchBox() const { return edSearch; }
    QPushButton *SearchButton() const { return Button; }
    QTimer *SearchTimer() const { return &const_cast<TfrmSetting *>(this)->Timer1; }
    QMenu *SettingsPopupMenu() const { return FPopup; }

signals:
    // A search reply was handled (tests wait on it).
    void SearchFinished();

public slots:
    void accept() override;

private:
    void ClearAll();
    // The texts of the defaults shown on rows with nothing stored, by row name.
    QHash<QString, QString> FUnstoredDefaults;
    // What each row showed when LoadFromFile had filled it (nullopt: empty).
    QHash<QString, std::optional<QString>> FLoadedTexts;
    TPropRow *AddSettingRow(const IXMLSettingType &Setting, const QString &Section, TPropRow *Parent);
    void InitialValue(TPropRow *Row, const IXMLSettingType &Setting, const QString &Section);
    void Timer1Timer();
    void StartSearch();
    void SearchReply(QNetworkReply *Reply);
    // Stops the search under way: its reply is dropped, Add is enabled again.
    void RefuseSearch(QNetworkReply *Reply);
    void SourceTableChanged();
    void TargetTableChanged();
    QStringList FieldNames(const QString &Table);
    void RowValueChanged(TPropRow *Row);
    void RowImageClicked(TPropRow *Row);
    bool MessageFail(const QString &Text, TPropRow *Focus = nullptr);
    QList<QIcon> MakeImages() const;

    TAppContext &FContext;
    TPropertyGrid *vgSetting;
    QWidget *FSearchPane = nullptr;
    QComboBox *edSearch = nullptr;
    QLabel *FSearchLabel = nullptr;
    QPushButton *Button = nullptr;
    QDialogButtonBox *FButtons;
    QTimer Timer1;
    QMenu *FPopup = nullptr;
    bool FCheckMode = false;
    bool FAllowAdd = false;
    QNetworkAccessManager *FHttp = nullptr;
    QPointer<QNetworkReply> FReply;
    QByteArray FSearchBody;
    bool FSearchRefused = false;
    QTimer FSearchDeadline;
    int FSearchDeadlineMs = 15000;
    qint64 FSearchReplyLimit = 4 * 1024 * 1024;
    int FRequestCount = 0;
    // Audit-trail rows whose stored field name is not a field of the table: the name
    // is dropped on OK, never before.
    QStringList FStaleIds;
};
