// {{Banner}}
using System.Data.Common;

namespace {{RootNamespace}};

// Opens connections to the project's database, or to a linked database through
// the provider of its own type.
public sealed class Database
{
    private readonly DbProviderFactory _factory;
    private readonly string _connectionString;

    public Database(string connectionString, string? password)
        : this({{ProviderFactory}}, connectionString, password)
    {
    }

    public Database(DbProviderFactory factory, string connectionString, string? password)
    {
        _factory = factory;
        var builder = new DbConnectionStringBuilder { ConnectionString = connectionString };
        if (!string.IsNullOrEmpty(password))
        {
            builder["Password"] = password;
        }
        _connectionString = builder.ConnectionString;
    }

    public DbConnection Open()
    {
        DbConnection connection = _factory.CreateConnection()
            ?? throw new InvalidOperationException("The database provider cannot create connections.");
        connection.ConnectionString = _connectionString;
        connection.Open();
        return connection;
    }
}
