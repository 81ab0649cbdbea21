#pragma once
// What the menu editor needs of the main window.

class TMenuEditorHost {
public:
    virtual ~TMenuEditorHost() = default;
    // The multi-language caption editor on property Id (9: the menu texts).
    virtual void ShowPropertyEditor(int Id) = 0;
};
