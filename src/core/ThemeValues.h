#pragma once
// Theme settings end up inside style sheet sources, so each value is checked
// against the kind of its setting before it is taken (when a theme is imported)
// and again before it is written into SCSS; text values are written as quoted
// SCSS strings with everything that could end or bend the string escaped.
#include <QString>
#include <QStringList>

namespace ThemeValues {

// Whether Value fits a setting of Kind, the upper-case kind of the theme
// definition: "COLOR" (#rgb, #rrggbb, with alpha, a colour name, an SCSS
// variable, a colour function over plain arguments, or a colour number),
// "BOOLEAN", "INTEGER", "DOUBLE"/"FLOAT", "FONT" (font names, comma-separated),
// "IMAGE" (a URL or file name). Options: the choices of a list setting; the value
// must be one of them. Any other kind takes a plain word list (letters, digits,
// blanks, "_", ".", ",", "#", "%", "+", "-"). Empty text always fits.
bool IsValid(const QString &Kind, const QString &Value, const QStringList &Options = {});

// Text as a double-quoted SCSS string: quotes, backslashes, "#" and control
// characters written as CSS escapes, so the string ends where it is meant to and
// nothing inside it is interpolated.
QString ScssString(const QString &Text);

// The family of a font as a font list names it: the list adds the foundry in
// brackets where two foundries give one family ("Nimbus Sans [urw]"), which no
// style sheet knows; the family is what is left ("Nimbus Sans").
QString FamilyOfListedFont(const QString &Listed);

// The families of the installed fonts, each once, without foundries.
QStringList InstalledFontFamilies();

} // namespace ThemeValues
