#pragma once
// Web colours for the colour picker: the three palettes, the named colours and
// the text form "#rrggbb". Colours are integers with red in the low byte, green
// in the next and blue in the high byte.
#include <QString>
#include <QStringList>
#include <array>

namespace WebColors {

enum TPaletteType { pSafe, pNamed, pGray };

constexpr int SwatchCount = 270;
constexpr int SwatchesPerRow = 18;
using TColorArray = std::array<int, SwatchCount>;

// Fills Colors for the palette; entries the palette does not use are left as
// they are (browser-safe) or black (named, grey).
void CreateColor(TPaletteType Type, TColorArray &Colors);
// Rows of swatches shown for the palette: 12, 8, 15.
int PaletteRows(TPaletteType Type);

// The 140 named colours in the picker's order, and their values.
const QStringList &ColorNames();
int NamedColor(int Index);
// The first named colour with exactly this value; empty when none.
QString ColorName(int Color);

// "#" and red, green, blue as two lower-case hexadecimal digits each.
QString ColorToWebHex(int Color);
// Reads the red, green and blue digits of "#rrggbb" (the first character is not
// checked; a short text leaves the missing parts empty and still gives a
// colour). False when a colour digit is not hexadecimal or nothing is left.
bool WebHexToColor(const QString &Text, int &Color);

} // namespace WebColors
