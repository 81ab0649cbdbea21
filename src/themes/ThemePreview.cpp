/*
 * Turns change requests into a freshly compiled style sheet and a page that links to it. A request
 * starts a single-shot timer, whose timeout runs the build; the build can also be called directly.
 * The page and sheets share one folder, because the page names its sheets by file name only. The
 * old sheet is deleted only after the new page has been written.
 */
#include "themes/ThemePreview.h"
#include "core/AppContext.h"
#include "core/ScssCompiler.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "themes/ThemeLogic.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>

TThemePreview::TThemePreview(TAppContext &Context, QObject *Parent) : QObject(Parent), FContext(Context)
{
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(250);
    Timer5->setSingleShot(true);
    connect(Timer5, &QTimer::timeout, this, [this] { BuildPreview(); });
}

TThemePreview::~TThemePreview()
{
    // Needed when the folder was set from outside, since only a private folder is deleted together
    // with its contents.
    if (!FLastCss.isEmpty())
        QFile::remove(FLastCss);
}

QString TThemePreview::Temp() const
{
    // A folder set from outside is used as it is and not created here. The result ends in a slash,
    // so callers append a bare file name; it is empty when no private folder could be made.
    if (!TempFolder.isEmpty())
        return QDir(TempFolder).absolutePath() + QLatin1Char('/');
    // A folder of our own: no other user can put a file where the page is read from.
    if (!FPrivateTemp)
        FPrivateTemp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velobrix-preview-XXXXXX"));
    return FPrivateTemp->isValid() ? FPrivateTemp->path() + QLatin1Char('/') : QString();
}

QString TThemePreview::PageFile() const
{
    return Temp() + QStringLiteral("velobrix_preview.html");
}

void TThemePreview::SchedulePreview()
{
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib)
        return;
    if (lib->ProjectOpen() && !lib->Database())
        return;
    Timer5->start();   // restarts a running timer
}

bool TThemePreview::BuildPreview()
{
    // A direct call also uses up a waiting request, so the same change is not built twice.
    Timer5->stop();
    KXP *lib = FContext.GeneratorApp.get();
    // One rebuild at a time; a request meanwhile is dropped.
    if (!lib || FBuilding)
        return false;
    // The flag stays set while the callbacks at the end run, so a build started from inside them
    // returns false. The guard clears it on every way out.
    FBuilding = true;
    const auto done = qScopeGuard([this] { FBuilding = false; });
    // File names are appended directly, so this folder must end with a separator.
    const QString app = FContext.AppFolder;
    if (Temp().isEmpty())
        return false;
    QString templ, scss, adminlte;
    if (!LoadUtf8Text(app + QStringLiteral("themes/preview/qv.htm"), templ)
        || !LoadUtf8Text(app + QStringLiteral("themes/qv.scss"), scss))
        return false;
    // The result is not checked: without the base sheet the preview is still built.
    LoadUtf8Text(app + QStringLiteral("themes/preview/adminlte.min.css"), adminlte);

    TScssCompiler compiler(*lib, app, FContext.NodeFolder);
    compiler.TempFolder = Temp();
    // Questions from the compiler are answered with yes, so a rebuild does not wait for the user.
    compiler.AskYesNo = [](const QString &, const QString &) { return true; };
    QString css;
    compiler.BuildProjectCss(scss, false, false, css);
    if (css.isEmpty() || !QFileInfo(css).isFile())
        return false;
    // The sheet is removed again unless the new page comes to show it.
    auto dropCss = qScopeGuard([&css] { QFile::remove(css); });
    // Counts compiled sheets, including one whose page then cannot be written.
    ++FBuildCount;

    ThemeLogic::TPreviewParts parts;
    parts.AdminLteCss = adminlte;
    parts.CssFileName = QFileInfo(css).fileName();
    // The copy of the user's style sheet follows every change of it.
    if (lib->ProjectOpen()) {
        const QString sheet = lib->Project()->UserStylesheet().trimmed();
        if (!sheet.isEmpty() && QFileInfo(sheet).isFile()) {
            const QString copy = Temp() + QFileInfo(sheet).fileName();
            // If the user's sheet already lies in the preview folder, source and copy are the same
            // file, and the removal below would delete the original.
            if (QFileInfo(copy).absoluteFilePath() != QFileInfo(sheet).absoluteFilePath()) {
                // QFile::copy does not overwrite, so the earlier copy has to go first.
                QFile::remove(copy);
                if (!QFile::copy(sheet, copy))
                    return false;
            }
            parts.UserSheetFileName = QFileInfo(sheet).fileName();
        }
    }
    const QString page = ThemeLogic::BuildPreviewPage(templ, parts, [lib](const QString &Name) {
        return lib->GetSetting(Name).toString();
    });
    // The text goes to a temporary file that replaces the page on commit, so a failed write leaves
    // the old page whole.
    QSaveFile out(PageFile());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(page.toUtf8());
    if (!out.commit())
        return false;
    dropCss.dismiss();
    // When the compiler used the same file name again, the old sheet is the new one and must stay.
    if (!FLastCss.isEmpty() && FLastCss != css)
        QFile::remove(FLastCss);
    FLastCss = css;
    if (ShowPage)
        ShowPage(PageFile(), FShown);
    FShown = true;
    if (ShowSystemStyles) {
        QString text;
        LoadUtf8Text(css, text);
        ShowSystemStyles(ExtractBetween(text, QStringLiteral("/*BEGIN_SYSTEM_STYLES*/"), QStringLiteral("/*END_SYSTEM_STYLES*/"), true)
                         + QStringLiteral("\n\n")
                         + ExtractBetween(text, QStringLiteral("/*BEGIN_USER_STYLES*/"), QStringLiteral("/*END_USER_STYLES*/"), true));
    }
    return true;
}
