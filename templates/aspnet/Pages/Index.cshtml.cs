// {{Banner}}
using Microsoft.AspNetCore.Mvc.RazorPages;

namespace {{RootNamespace}}.Pages;

public class IndexModel : PageModel
{
    public void OnGet()
    {
    }
}
