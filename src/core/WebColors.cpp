/*
 * Fills the swatch grids of a colour picker and translates colours between names, web text and
 * integers. The name table holds its values with red in the high byte, while the functions hand
 * out and accept integers with red in the low byte, so each value read from the table passes
 * through FromHexRgb first. Nothing here changes after start-up: the table is constant and the
 * list of names is built once, on first use.
 */
#include "core/WebColors.h"

namespace WebColors {

namespace {

// One row of the table below. Name points to a string literal, so nothing owns or frees it.
struct TNamed {
    const char *Name;
    // The byte order is the reverse of what callers get: Orange is 0xffa500 here and 0x00a5ff once
    // converted.
    int Rgb;   // 0xRRGGBB
};

// In the picker's order; the values are those of the CSS keywords (NavyBlue is none).
constexpr TNamed Named[] = {
    {"White", 0xffffff}, {"Black", 0x000000}, {"Silver", 0xc0c0c0}, {"Gray", 0x808080}, {"Maroon", 0x800000},
    {"Red", 0xff0000}, {"Green", 0x008000}, {"Lime", 0x00ff00}, {"Navy", 0x000080}, {"Blue", 0x0000ff},
    {"Purple", 0x800080}, {"Magenta", 0xff00ff}, {"Olive", 0x808000}, {"Yellow", 0xffff00}, {"Teal", 0x008080},
    {"AliceBlue", 0xf0f8ff}, {"AntiqueWhite", 0xfaebd7}, {"Aqua", 0x00ffff}, {"Aquamarine", 0x7fffd4},
    {"Azure", 0xf0ffff}, {"Beige", 0xf5f5dc}, {"Bisque", 0xffe4c4}, {"BlanchedAlmond", 0xffebcd},
    {"BlueViolet", 0x8a2be2}, {"Brown", 0xa52a2a}, {"BurlyWood", 0xdeb887}, {"Cadetblue", 0x5f9ea0},
    {"Chartreuse", 0x7fff00}, {"Chocolate", 0xd2691e}, {"Coral", 0xff7f50}, {"CornflowerBlue", 0x6495ed},
    {"Cornsilk", 0xfff8dc}, {"Crimson", 0xdc143c}, {"DarkBlue", 0x00008b}, {"DarkCyan", 0x008b8b},
    {"DarkGoldenrod", 0xb8860b}, {"DarkGray", 0xa9a9a9}, {"DarkGreen", 0x006400}, {"Darkkhaki", 0xbdb76b},
    {"DarkMagenta", 0x8b008b}, {"DarkOliveGreen", 0x556b2f}, {"DarkOrange", 0xff8c00}, {"DarkOrchid", 0x9932cc},
    {"DarkRed", 0x8b0000}, {"DarkSalmon", 0xe9967a}, {"DarkSeaGreen", 0x8fbc8f}, {"DarkSlateBlue", 0x483d8b},
    {"DarkSlateGray", 0x2f4f4f}, {"DarkTurquoise", 0x00ced1}, {"DarkViolet", 0x9400d3}, {"DeepPink", 0xff1493},
    {"DeepSkyBlue", 0x00bfff}, {"DimGray", 0x696969}, {"Dodgerblue", 0x1e90ff}, {"FireBrick", 0xb22222},
    {"FloralWhite", 0xfffaf0}, {"ForestGreen", 0x228b22}, {"Fuchsia", 0xff00ff}, {"Gainsboro", 0xdcdcdc},
    {"GhostWhite", 0xf8f8ff}, {"Gold", 0xffd700}, {"Goldenrod", 0xdaa520}, {"GreenYellow", 0xadff2f},
    {"Honeydew", 0xf0fff0}, {"HotPink", 0xff69b4}, {"IndianRed", 0xcd5c5c}, {"Indigo", 0x4b0082},
    {"Ivory", 0xfffff0}, {"Khaki", 0xf0e68c}, {"Lavender", 0xe6e6fa}, {"LavenderBlush", 0xfff0f5},
    {"LawnGreen", 0x7cfc00}, {"LemonChiffon", 0xfffacd}, {"LightBlue", 0xadd8e6}, {"LightCoral", 0xf08080},
    {"LightCyan", 0xe0ffff}, {"LightGoldenrodYellow", 0xfafad2}, {"LightGreen", 0x90ee90}, {"LightGrey", 0xd3d3d3},
    {"LightPink", 0xffb6c1}, {"LightSalmon", 0xffa07a}, {"LightSeaGreen", 0x20b2aa}, {"LightSkyBlue", 0x87cefa},
    {"LightSlateGray", 0x778899}, {"LightSteelBlue", 0xb0c4de}, {"LightYellow", 0xffffe0}, {"LimeGreen", 0x32cd32},
    {"Linen", 0xfaf0e6}, {"MediumAquamarine", 0x66cdaa}, {"MediumBlue", 0x0000cd}, {"MediumOrchid", 0xba55d3},
    {"MediumPurple", 0x9370db}, {"MediumSeaGreen", 0x3cb371}, {"MediumSlateBlue", 0x7b68ee},
    {"MediumSpringGreen", 0x00fa9a}, {"MediumTurquoise", 0x48d1cc}, {"MediumVioletRed", 0xc71585},
    {"MidnightBlue", 0x191970}, {"MintCream", 0xf5fffa}, {"MistyRose", 0xffe4e1}, {"Moccasin", 0xffe4b5},
    {"NavajoWhite", 0xffdead}, {"NavyBlue", 0x9fafdf}, {"OldLace", 0xfdf5e6}, {"OliveDrab", 0x6b8e23},
    {"Orange", 0xffa500}, {"OrangeRed", 0xff4500}, {"Orchid", 0xda70d6}, {"PaleGoldenrod", 0xeee8aa},
    {"PaleGreen", 0x98fb98}, {"PaleTurquoise", 0xafeeee}, {"PaleVioletRed", 0xdb7093}, {"PapayaWhip", 0xffefd5},
    {"PeachPuff", 0xffdab9}, {"Peru", 0xcd853f}, {"Pink", 0xffc0cb}, {"Plum", 0xdda0dd}, {"PowderBlue", 0xb0e0e6},
    {"RosyBrown", 0xbc8f8f}, {"RoyalBlue", 0x4169e1}, {"SaddleBrown", 0x8b4513}, {"Salmon", 0xfa8072},
    {"SandyBrown", 0xf4a460}, {"SeaGreen", 0x2e8b57}, {"SeaShell", 0xfff5ee}, {"Sienna", 0xa0522d},
    {"SkyBlue", 0x87ceeb}, {"SlateBlue", 0x6a5acd}, {"SlateGray", 0x708090}, {"Snow", 0xfffafa},
    {"SpringGreen", 0x00ff7f}, {"SteelBlue", 0x4682b4}, {"Tan", 0xd2b48c}, {"Thistle", 0xd8bfd8},
    {"Tomato", 0xff6347}, {"Turquoise", 0x40e0d0}, {"Violet", 0xee82ee}, {"Wheat", 0xf5deb3},
    {"WhiteSmoke", 0xf5f5f5}, {"YellowGreen", 0x9acd32},
};
// The functions below use the literal 140 as the table's length. A shorter table would be read
// past its end and a longer one would have entries they never reach, so a change of length has to
// be made in those places too.
static_assert(sizeof(Named) / sizeof(Named[0]) == 140, "the picker shows 140 named colours");

// Each part is cut to its low byte, which lets FromHexRgb pass shifted values without masking
// them.
constexpr int Rgb(int R, int G, int B) { return (R & 0xff) | ((G & 0xff) << 8) | ((B & 0xff) << 16); }
// Swaps the first and third byte: for 0xffa500 the parts are 0xff, 0xa5 and 0x00, giving 0x00a5ff.
constexpr int FromHexRgb(int V) { return Rgb(V >> 16, V >> 8, V); }

} // namespace

void CreateColor(TPaletteType Type, TColorArray &Colors)
{
    switch (Type) {
    case pSafe:
        // Six levels per channel, 51 apart (0 to 255), give 216 colours at indexes 0 to 215. Blue
        // changes fastest, then red, then green: g=1, r=2, b=3 lands at 36+12+3 = 51. A row of 18
        // swatches therefore holds three reds of one green.
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r)
                for (int b = 0; b < 6; ++b)
                    Colors[size_t(36 * g + 6 * r + b)] = Rgb(r * 51, g * 51, b * 51);
        break;
    case pNamed:
        for (int i = 0; i < SwatchCount; ++i)
            Colors[size_t(i)] = i < 140 ? FromHexRgb(Named[i].Rgb) : 0;
        break;
    case pGray:
        for (int i = 0; i < SwatchCount; ++i)
            Colors[size_t(i)] = i < 256 ? Rgb(i, i, i) : 0;
        break;
    }
}

// The number of colours divided by 18 per row, rounded up: 216 gives 12, 140 gives 8 and 256 gives
// 15.
int PaletteRows(TPaletteType Type)
{
    switch (Type) {
    case pSafe: return 12;
    case pNamed: return 8;
    case pGray: return 15;
    }
    return 12;
}

const QStringList &ColorNames()
{
    // Built by the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QStringList names = [] {
        QStringList l;
        for (const TNamed &n : Named)
            l << QString::fromLatin1(n.Name);
        return l;
    }();
    return names;
}

// An index outside 0 to 139 gives 0, which is also the value of Black, so the result alone doesn't
// tell the two apart.
int NamedColor(int Index)
{
    return Index >= 0 && Index < 140 ? FromHexRgb(Named[Index].Rgb) : 0;
}

QString ColorName(int Color)
{
    // Table order decides between equal values: 0xff00ff is found as Magenta, never as Fuchsia,
    // which stands later.
    for (int i = 0; i < 140; ++i)
        if (FromHexRgb(Named[i].Rgb) == Color)
            return QString::fromLatin1(Named[i].Name);
    return QString();
}

QString ColorToWebHex(int Color)
{
    // Red is taken from the low byte and written first, so 0x00a5ff becomes "#ffa500". The width
    // of 2 with a zero as filler keeps small parts at two digits.
    return QStringLiteral("#%1%2%3")
        .arg(Color & 0xff, 2, 16, QLatin1Char('0'))
        .arg((Color >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((Color >> 16) & 0xff, 2, 16, QLatin1Char('0'));
}

// Color is written only on success; on false the caller's value is untouched.
bool WebHexToColor(const QString &Text, int &Color)
{
    // Blue, green and red digits (1-based positions 6-7, 4-5, 2-3), read as one number.
    const QString digits = Text.mid(5, 2) + Text.mid(3, 2) + Text.mid(1, 2);
    if (digits.isEmpty())
        return false;
    // Checked by hand because toUInt alone would also take such things as surrounding spaces or a
    // "0x" prefix.
    for (const QChar c : digits)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))))
            return false;
    bool ok = false;
    // For "#ffa500" the digits are "00a5ff", so the number already has red in its low byte and
    // needs no swap.
    const uint v = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    Color = int(v & 0xffffff);
    return true;
}

} // namespace WebColors
