#pragma once
// The two setting definitions the program carries in itself rather than in a
// file: the rows of the custom-field dialog and of the custom-file dialog. Each is
// a complete qv-setting document with one section without a name.
#include <QString>

namespace BuiltinSettings {
// "Field Name" (FldName), "Caption" (FldCaption), "Expression" (FldSQL, a memo).
const QString &CustomFieldDefinition();
// "File Name (without extension)" (FileName), "Caption" (Caption), "Use layout"
// (IncludeFiles, a check box whose file value is "1").
const QString &CustomFileDefinition();
}
