#pragma once
// Window-free rules of the theme editor, the HTML tab and the preview: colour texts,
// the charset table, the base font size check and the preview page's text.
#include <QString>
#include <QStringList>
#include <functional>

namespace ThemeLogic {

// "#" and three or six hexadecimal digits ("#zzz" is not a colour).
bool IsColorText(const QString &Text);
// A colour text as "#rrggbb" in lower case (three digits each doubled); other text unchanged.
QString NormalizeColor(const QString &Text);

struct TCharsetRow {
    QString Name;
    QString Charset;
    QString CodePage;
};
// The charset chooser's rows, "(None)" first.
const QList<TCharsetRow> &CharsetRows();
// The code page of the first row whose charset equals the text (letter case significant);
// 0 when none does or its code page is not a number.
int CodePageOf(const QString &Charset);

// The base font size to keep: the text itself when it is a decimal number whose leading
// whole number is below 7, else "0.875".
QString CorrectedFontSize(const QString &Text);

// The preview page: the template with its placeholders replaced (every occurrence,
// letter case ignored). Setting reads a named theme setting.
struct TPreviewParts {
    QString AdminLteCss;        // the text of the base style sheet
    QString CssFileName;        // the compiled project sheet, file name only
    QString UserSheetFileName;  // the copy of the user's style sheet, or empty
};
QString BuildPreviewPage(const QString &Template, const TPreviewParts &Parts,
                         const std::function<QString(const QString &)> &Setting);

} // namespace ThemeLogic
