/*
 * Keeps the subject a property grid shows as a dynamic property on the grid itself, dropping the
 * open editor when the subject changes.
 */
#include "widgets/GridSubject.h"
#include "widgets/PropertyGrid.h"
#include <QVariant>

namespace {
const char *const SubjectProperty = "vbxGridSubject";
}

namespace GridSubject {

void ShowSubject(TPropertyGrid &Grid, const QString &Subject)
{
    if (Subject != GridSubject::Subject(Grid))
        Grid.DropEditor();
    Grid.setProperty(SubjectProperty, Subject);
}

QString Subject(const TPropertyGrid &Grid)
{
    return Grid.property(SubjectProperty).toString();
}

} // namespace GridSubject
