/*
 * Sets up everything a generation test needs in one constructor call and undoes it in the
 * destructor. FixtureSql creates the real tables while FixtureSchema describes the same tables by
 * hand, so the project gets its schema without the file being read; the two have to be changed
 * together. The fixture reports a database that could not be set up through its Error text and
 * still finishes construction, so a test looks at Error first. PATH is process-wide state: it is
 * changed before the form exists and put back after the form is gone.
 */
#pragma once
// A main window with a generation project: a small SQLite database written from
// SQL, a project whose database is that file's schema (KXP::ApplySchema), the
// program's template package and a project folder in a temporary folder. The
// stand-in dotnet of testsupport_dotnet.h is first on PATH while the fixture lives.
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "app/TMainForm.h"
#include "generate/GenerateController.h"
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"
#include "generate/TemplatePackage.h"
#include "genlib/KXP.h"
#include "testsupport_dotnet.h"
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

// Writes a SQLite file from SQL statements; the error text, empty on success.
inline QString WriteSqliteFile(const QString &FileName, const QStringList &Statements)
{
    QString error;
    // The address of the argument makes the name distinct from connections that are open elsewhere
    // at that moment; Qt replaces a connection when another is added under the same name.
    const QString name = QStringLiteral("vbx-fixture-%1").arg(quintptr(&FileName));
    {
        // The inner block ends the life of both the query and the database handle before
        // removeDatabase, which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FileName);
        if (!db.open())
            error = db.lastError().text();
        // The first error ends the work: after a failed open no statement runs, and after a failed
        // statement the later ones are skipped, so the returned text names the statement that
        // caused it.
        QSqlQuery q(db);
        for (const QString &s : Statements)
            if (error.isEmpty() && !q.exec(s))
                error = q.lastError().text() + QStringLiteral(": ") + s;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// The schema of the fixture database, as the schema loader describes it.
inline TSchema FixtureSchema()
{
    // Key sets three flags at once, so a key field is also auto-incrementing and not null. Size
    // stays 0 for fields declared without a length.
    auto field = [](const QString &Name, int Ado, const QString &Native, bool Key, qint64 Size = 0) {
        TSchemaField f;
        f.Name = Name;
        f.AdoType = Ado;
        f.NativeType = Native;
        f.PrimaryKey = Key;
        f.AutoIncrement = Key;
        f.NotNull = Key;
        f.Size = Size;
        f.Attributes = 4;
        return f;
    };
    TSchemaTable customers{QStringLiteral("Customers"), QString(), false, QString(),
                           {field(QStringLiteral("CustomerID"), 3, QStringLiteral("INTEGER"), true),
                            field(QStringLiteral("Name"), 202, QStringLiteral("VARCHAR(50)"), false, 50),
                            field(QStringLiteral("City"), 202, QStringLiteral("VARCHAR(30)"), false, 30)}};
    TSchemaTable orders{QStringLiteral("Orders"), QString(), false, QString(),
                        {field(QStringLiteral("OrderID"), 3, QStringLiteral("INTEGER"), true),
                         field(QStringLiteral("CustomerID"), 3, QStringLiteral("INTEGER"), false),
                         field(QStringLiteral("Total"), 5, QStringLiteral("REAL"), false)}};
    // A view differs from the tables by its true flag and its SELECT text, which repeats the one
    // in FixtureSql. CustomerID is no key here, although it is the key of Customers.
    TSchemaTable names{QStringLiteral("CustomerNames"), QString(), true,
                       QStringLiteral("SELECT CustomerID, Name FROM Customers"),
                       {field(QStringLiteral("CustomerID"), 3, QStringLiteral("INTEGER"), false),
                        field(QStringLiteral("Name"), 202, QStringLiteral("VARCHAR(50)"), false, 50)}};
    return TSchema{{customers, orders, names}};
}

// The INSERT leaves CustomerID out, so SQLite assigns 1 to the single customer; Orders stays
// empty.
inline QStringList FixtureSql()
{
    return {QStringLiteral("CREATE TABLE Customers (CustomerID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50), City VARCHAR(30))"),
            QStringLiteral("CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY AUTOINCREMENT, CustomerID INTEGER, Total REAL)"),
            QStringLiteral("CREATE VIEW CustomerNames AS SELECT CustomerID, Name FROM Customers"),
            QStringLiteral("INSERT INTO Customers (Name, City) VALUES ('Ann', 'Oslo')")};
}

// A file that cannot be opened gives an empty text, just as an empty file does, so a test that has
// to tell them apart must check for the file itself.
inline QString ReadFileText(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Missing parent folders are created first. An empty text counts as success, since write then
// returns 0 and only a failure gives -1.
inline bool WriteFileText(const QString &FileName, const QString &Text)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(Text.toUtf8()) >= 0;
}

// Members are destroyed in reverse order, so the temporary folder in Dir goes last, after
// everything that may still use files in it.
struct TGenerationFixture {
    QTemporaryDir Dir;
    TFakeDotnet Dotnet;
    TAppContext Ctx;
    std::unique_ptr<TMainForm> Form;
    // Comes from Form and is not deleted here; it must not be used once Form has been reset.
    TGenerateController *Gen = nullptr;
    QString DbFile;
    QString ProjectFolder;   // with a trailing "/"
    QByteArray OldPath;
    QString Error;           // why the fixture could not be built

    // WithDatabase false: the project has no database.
    explicit TGenerationFixture(const QString &DotnetVersion = QStringLiteral("3.1.100"), bool WithDatabase = true)
        : Dotnet(DotnetVersion)
    {
        OldPath = qgetenv("PATH");
        qputenv("PATH", (Dotnet.BinFolder() + QLatin1Char(':')).toLocal8Bit() + OldPath);
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), QString());
        Form = std::make_unique<TMainForm>(&Ctx);
        // GeneratorApp is dereferenced below without a check, so it has to exist by the time
        // FormCreate returns.
        Form->FormCreate();
        Ctx.AppFolder = TestAppFolder();
        // Node is optional: with /usr/bin/node the folder becomes /usr/bin, without any node on
        // PATH it stays empty.
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        Ctx.NodeFolder = node.isEmpty() ? QString() : QFileInfo(node).absolutePath();
        KXP &lib = *Ctx.GeneratorApp;
        lib.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        lib.NewProject(QStringLiteral("shop"));
        Ctx.GeneratorProject = lib.Project();
        Ctx.ProjectName = QStringLiteral("shop");
        lib.Project()->setCsProjName(QStringLiteral("ShopWeb"));
        DbFile = Dir.filePath(QStringLiteral("shop.db"));
        if (WithDatabase) {
            Error = WriteSqliteFile(DbFile, FixtureSql());
            TKXPConnection c;
            c.Name = QStringLiteral("shop");
            c.Type = QStringLiteral("SQLITE");
            c.PhysicalPath = DbFile;
            c.Password = QStringLiteral("Db-Pa55-never-written");
            // Runs only when the file was written, so the first error is the one that is kept.
            if (Error.isEmpty() && !lib.ApplySchema(c, FixtureSchema()))
                Error = lib.LastError;
        }
        // The blank in the name makes every test with this fixture work on a path that needs
        // quoting. The folder is only named here, not created.
        ProjectFolder = Dir.filePath(QStringLiteral("web site/")) ;
        Gen = Form->Generation();
        Gen->CloseDelayMs = 0;
        Gen->TabGenerateShow();
        // Both edits are filled after TabGenerateShow, so the fixture's values replace whatever
        // that call put there.
        Gen->TemplateFileOpenEdit->setText(DefaultTemplateFile(TestAppFolder(), Ctx.TemplateZipName));
        Gen->BrowEditDestFolder->setText(ProjectFolder);
    }
    ~TGenerationFixture()
    {
        Form.reset();
        qputenv("PATH", OldPath);
    }

    // The project loads its tables dynamically: connected anew to the fixture's
    // database, every table and view is listed without its fields. Statements run on
    // the database first. The error text, empty on success.
    QString ConnectDynamically(const QStringList &Statements = {})
    {
        if (QString error = WriteSqliteFile(DbFile, Statements); !error.isEmpty())
            return error;
        // Has to be set before Connect, which is the call that lists the tables.
        Project().setLoadTablesDynamically(true);
        TKXPConnection c;
        c.Name = QStringLiteral("shop");
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = DbFile;
        return Lib().Connect(c) ? QString() : Lib().LastError;
    }

    KXP &Lib() const { return *Ctx.GeneratorApp; }
    KXPProject &Project() const { return *Ctx.GeneratorApp->Project(); }
    // ProjectFolder already ends with "/", so Relative is given without a leading one.
    QString Path(const QString &Relative) const { return ProjectFolder + Relative; }
};
