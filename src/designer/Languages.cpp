/*
 * Finds the installed language files, lets the user tick them in a settings grid and writes the
 * ticked names to the project. The click handler drives the sequence: it gets the file list, fills
 * the form from it, turns the ticked rows back into file names and stores them, then signals if
 * the default language moved. A row is tied to its file by position, so the list given to the form
 * must be the one used to read the ticks.
 */
#include "designer/Languages.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/Utils.h"
#include "designer/TableOptions.h"
#include "formats/XmlBinding.h"
#include "genlib/KXP.h"
#include <QCollator>
#include <QDir>
#include <QTimer>
#include <algorithm>

namespace {

bool ContainsName(const QStringList &Names, const QString &Name)
{
    return Names.contains(Name, Qt::CaseInsensitive);
}

} // namespace

QList<TLanguageFileItem> GetLanguageFiles(const QString &AppFolder, KXPProject &Project, TDialogService &Dialogs)
{
    const QString folder = AppFolder + QStringLiteral("languages/");
    QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &A, const QString &B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    QList<TLanguageFileItem> files;
    if (names.isEmpty()) {
        Dialogs.MessageDlg(QStringLiteral("Language files not found in ") + folder + QStringLiteral("."),
                           TMsgDlgType::mtError, mbOK);
        return files;
    }
    // This is stored before any dialog opens, so it stays even when the user cancels. A default
    // that differs from the file name just in letter case keeps its spelling.
    if (names.size() == 1) {
        Project.setLanguageFiles(names.first());
        if (Project.DefaultLanguage().compare(names.first(), Qt::CaseInsensitive) != 0)
            Project.setDefaultLanguage(names.first());
    }
    const QStringList chosen = QvSplitCommaText(Project.LanguageFiles());
    for (const QString &n : names)
        files.append({n, ContainsName(chosen, n)});
    return files;
}

bool ApplyChosenLanguages(KXPProject &Project, const QStringList &Chosen)
{
    Project.setLanguageFiles(JoinCommaText(Chosen));
    // An empty choice is stored as an empty list but leaves the default language alone, as there
    // is no first file to take.
    if (!Project.MultiLanguage() || Chosen.isEmpty() || ContainsName(Chosen, Project.DefaultLanguage()))
        return false;
    Project.setDefaultLanguage(Chosen.first());
    return true;
}

TLanguagesCommand::TLanguagesCommand(TAppContext &Context, QWidget *Owner, QObject *Parent)
    : QObject(Parent), FContext(Context), FOwner(Owner)
{
}

bool TLanguagesCommand::dxBarBtnLangClick()
{
    KXPProject *p = FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
    if (!p)
        return false;
    const QList<TLanguageFileItem> files = GetLanguageFiles(FContext.AppFolder, *p, FContext.Dialogs());
    TfrmSetting f(FContext, FOwner);
    f.setWindowTitle(QStringLiteral("Languages"));
    f.LoadFromFiles(files);
    if (OnDialogShown)
        QTimer::singleShot(0, &f, [this, &f] { OnDialogShown(f); });
    if (!f.Execute())
        return false;
    QStringList chosen;
    for (TPropRow *r : f.Grid()->EditorRows()) {
        if (!TextToBool(r->Text()))
            continue;
        bool ok = false;
        // A row name is one character followed by the item's index: "x2" stands for files.at(2).
        // Names without a number there are passed over.
        const int i = r->Name.mid(1).toInt(&ok);
        if (ok && i >= 0 && i < files.size())
            chosen << files.at(i).FileName;
    }
    if (ApplyChosenLanguages(*p, chosen))
        emit DefaultLanguageChanged();
    return true;
}
