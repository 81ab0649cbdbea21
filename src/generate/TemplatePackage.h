#pragma once
// The template package of the generated web applications: a zip file whose
// comment holds its version (four numbers, e.g. "2020.0.4.0").
#include <QString>

// The zip comment of a package, as UTF-8 text (a comment that is not valid
// UTF-8 is read as Latin-1). Empty when the file has no comment or cannot be
// read as a zip file; Error (when given) then says why, and is empty on success.
QString ReadZipComment(const QString &FileName, QString *Error = nullptr);

// Where the program's own package lies in the application folder (AppFolder with
// a trailing "/"): the folder "templates/" and ZipName, e.g. "aspnet20200.zip".
QString DefaultTemplateFile(const QString &AppFolder, const QString &ZipName);
