#pragma once
// What a property grid shows the settings of. A grid that shows one object's rows
// after another's drops an editor left open on the rows of the one before (a text
// with buttons stays open when the focus leaves it): what was typed there has been
// written as it was typed, and its Escape would give the new object the other one's
// value. Every panel whose rows follow a current object tells its grid so here.
#include <QString>

class TPropertyGrid;

namespace GridSubject {
// The grid is about to show the settings of Subject (a name that tells one object
// from every other; empty for none). An open editor is dropped, without posting it,
// when Subject is not the one shown before.
void ShowSubject(TPropertyGrid &Grid, const QString &Subject);
// The subject the grid was last told of; empty before the first.
QString Subject(const TPropertyGrid &Grid);
}
