// {{Banner}}
using System.Data.Common;

namespace {{RootNamespace}};

// Opens connections to the project's database.
public sealed class Database
{
    private readonly string _connectionString;

    public Database(string connectionString, string? password)
    {
        var builder = new DbConnectionStringBuilder { ConnectionString = connectionString };
        if (!string.IsNullOrEmpty(password))
        {
            builder["Password"] = password;
        }
        _connectionString = builder.ConnectionString;
    }

    public DbConnection Open()
    {
        DbConnection connection = {{ProviderFactory}}.CreateConnection()
            ?? throw new InvalidOperationException("The database provider cannot create connections.");
        connection.ConnectionString = _connectionString;
        connection.Open();
        return connection;
    }
}
