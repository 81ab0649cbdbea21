// {{Banner}}
using {{RootNamespace}};

var builder = WebApplication.CreateBuilder(args);

// The connection string in appsettings.json carries no password: it comes from
// the configuration key "Database:Password" (user secrets, or the environment
// variable Database__Password).
builder.Services.AddSingleton(new Database(
    builder.Configuration.GetConnectionString("DefaultConnection") ?? string.Empty,
    builder.Configuration["Database:Password"]));
// Linked databases: one connection each, by its name ("<name>:Password" for the password).
{{LinkDatabases}}builder.Services.AddRazorPages();

var app = builder.Build();

if (!app.Environment.IsDevelopment())
{
    app.UseExceptionHandler("/Index");
}
{{HttpsRedirection}}app.UseStaticFiles();
app.UseRouting();

// One list page per table:
{{PageList}}
app.MapRazorPages();

app.Run();
