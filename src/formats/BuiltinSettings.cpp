/*
 * Holds two XML setting definitions as constant text, for use where other definitions would come
 * from a file.
 */
#include "formats/BuiltinSettings.h"

namespace BuiltinSettings {

const QString &CustomFieldDefinition()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<qv-setting>\r\n"
        "<section>\r\n"
        "<setting name=\"Field Name\" id=\"FldName\"/>\r\n"
        "<setting name=\"Caption\" id=\"FldCaption\"/>\r\n"
        "<setting name=\"Expression\" id=\"FldSQL\" type=\"Memo\"/>\r\n"
        "</section>\r\n"
        "</qv-setting>\r\n");
    return text;
}

const QString &CustomFileDefinition()
{
    // The text keeps to ASCII, which agrees with the encoding its header declares.
    static const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<qv-setting>\r\n"
        "<section>\r\n"
        "<setting name=\"File Name (without extension)\" id=\"FileName\"/>\r\n"
        "<setting name=\"Caption\" id=\"Caption\"/>\r\n"
        "<setting name=\"Use layout\" id=\"IncludeFiles\" type=\"Boolean\" value=\"1\"/>\r\n"
        "</section>\r\n"
        "</qv-setting>\r\n");
    return text;
}

} // namespace BuiltinSettings
