#pragma once
// The project file "*.kxz": UTF-8 XML of this library's own design.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <velobrix-project version="1">
//    <project ProjName="demo" ProjID="{...}" RecPerPage="50" AdminPassword="enc1:...">
//     <setting name="GenAll" type="bool" value="False"/>
//     <database Name="shop" Type="SQLITE" PhysicalPath="/data/shop.db">
//      <table name="orders" kind="TABLE" TblCaption="Orders" TblOrder="1">
//       <field name="id" FldType="3" FldIsPrimaryKey="True" FldOrder="1"/>
//       <chart name="Sales" ChartType="1001" Width="800"/>
//      </table>
//     </database>
//     <script type="Server" codetype="Table" name="Row_Inserting" language="C#" id="list" table="orders">code</script>
//     <relationship master="customers" detail="orders" Integrity="True" CascadeUpdate="False"
//                   CascadeDelete="False" Sequence="1" source="database">
//      <pair master="id" detail="customer_id"/>
//     </relationship>
//    </project>
//   </velobrix-project>
//
// Every object carries only its settings that differ from the default, as
// attributes named like the settings. A value with characters XML cannot hold is
// written as a child <value name="..." encoding="base64" value="..."/>; a name of
// that kind as attribute name64. Secret settings are sealed (KXPSecret.h); the
// database password is never written. Unknown elements and settings are skipped,
// so later files of the same version still open.
#include <QByteArray>
#include <QString>
#include <memory>

class KXPProject;
class KXPSecretBox;

namespace KXPProjectFile {
constexpr int FormatVersion = 1;

// Writes atomically: on failure the old file stays whole and Error says why.
// DefaultsOnly writes the project settings (without name, id and secrets) and the
// named settings only: the defaults of new projects.
// Checksum receives the SHA-256 of the bytes written.
bool Save(const KXPProject &Project, const QString &FileName, const KXPSecretBox &Secrets, QString &Error,
          bool DefaultsOnly = false, QByteArray *Checksum = nullptr);
// Reads a whole file into a new project; nullptr and Error (naming the file and the
// place) when the file is missing, unreadable, not valid in its encoding (the place
// of the first bad byte is named) or not a valid project file. A sealed secret that does
// not open with the key is kept sealed (KXPSettingsObject::KeptSealed) and named
// in the project's OpenWarning. Checksum receives the SHA-256 of the bytes read.
std::unique_ptr<KXPProject> Load(const QString &FileName, const KXPSecretBox &Secrets, QString &Error,
                                 QByteArray *Checksum = nullptr);
// The SHA-256 the two above report.
QByteArray Checksum(const QByteArray &Data);
// The byte offset of the first byte that is not part of valid UTF-8, or -1.
qsizetype InvalidUtf8At(const QByteArray &Data);
// Where XML text Data holds the first byte its encoding (UTF-8 unless a byte
// order mark or the XML declaration names another) cannot hold: "line 3, column 7
// (byte 58): the byte 0xE9 is not valid US-ASCII"; empty when there is none.
QString InvalidBytePlace(const QByteArray &Data);
// The first non-empty name in an AppRelatedProject="..." mark of a project file's
// bytes (Load puts it in the project's RelatedReportProject); empty when none.
QString RelatedProjectMark(const QByteArray &Data);
}
