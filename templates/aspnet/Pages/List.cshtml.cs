// {{Banner}}
using System.Data.Common;
using Microsoft.AspNetCore.Mvc.RazorPages;

namespace {{RootNamespace}}.Pages;

public class {{PageClass}} : PageModel
{
    private const string SelectSql = {{SelectSql}};
    private const int MaxRows = {{MaxRows}};

    private readonly Database _database;

    public {{PageClass}}({{DatabaseParameter}})
    {
        _database = database;
    }

    public List<string?[]> Rows { get; } = new();
    public bool Truncated { get; private set; }
    public string? ErrorMessage { get; private set; }

    public void OnGet()
    {
        try
        {
            using DbConnection connection = _database.Open();
            using DbCommand command = connection.CreateCommand();
            command.CommandText = SelectSql;
            using DbDataReader reader = command.ExecuteReader();
            while (reader.Read())
            {
                if (Rows.Count == MaxRows)
                {
                    Truncated = true;
                    break;
                }
                var row = new string?[reader.FieldCount];
                for (int i = 0; i < reader.FieldCount; i++)
                {
                    row[i] = reader.IsDBNull(i) ? null : CellText(reader.GetValue(i));
                }
                Rows.Add(row);
            }
        }
        catch (DbException ex)
        {
            ErrorMessage = ex.Message;
        }
    }

    // A binary value (a picture, a document) is told by its size: its bytes mean nothing as text.
    // A short one, such as a BINARY(16) key holding a UUID, is shown in hexadecimal, so
    // rows keyed by it can be told apart.
    private const int MaxHexBytes = 32;

    private static string? CellText(object value) =>
        value is byte[] bytes
            ? bytes.Length <= MaxHexBytes ? "0x" + Convert.ToHexString(bytes) : $"({bytes.Length} bytes)"
            : Convert.ToString(value);
}
