// The designer's way into its dialogs and tools: one table of entry points
// that the dialogs' library fills and tests script. An entry left empty does
// nothing and answers "cancelled" (false, an empty text, no window).
#pragma once

#include "report/designer/Forward.h"

#include "platform/rtl/Types.h"

#include <functional>
#include <utility>

class TfrView;
class TForm;
class TWinControl;

struct TfrDesignerEntries {
    // Modal dialogs: true when confirmed.
    // "DB fields" (the chosen field, without brackets, into Field).
    std::function<bool(TfrDesignerForm*, AnsiString& Field)> InsertField;
    // The expression builder (its memo's text into Expression).
    std::function<bool(TfrDesignerForm*, AnsiString& Expression)> ExpressionBuilder;
    // "Page options" of the designer's current page.
    std::function<bool(TfrDesignerForm*)> PageOptions;
    std::function<bool(TfrDesignerForm*)> ReportOptions;
    std::function<bool(TfrDesignerForm*)> DesignerOptions;
    std::function<bool(TfrDesignerForm*)> DataDictionary;
    // "New report": the chosen template's file name ("" for a blank report).
    std::function<bool(TfrDesignerForm*, AnsiString& TemplateName)> NewFromTemplate;
    std::function<bool(TfrDesignerForm*)> SaveAsTemplate;
    // Object editors: true when the object was changed.
    std::function<bool(TfrDesignerForm*, TfrView*)> EditText;
    std::function<bool(TfrDesignerForm*, TfrView*)> EditBand;
    std::function<bool(TfrDesignerForm*, TfrView*)> EditPicture;
    // Small editors, given the value of the object edited and answering the
    // edited value: "Object tag", "Object's restrictions" (the seven bits),
    // "Variable formatting" (the format code and its custom text).
    std::function<bool(TfrDesignerForm*, AnsiString& Tag)> EditTag;
    std::function<bool(TfrDesignerForm*, Word& Restrictions)> EditRestrictions;
    std::function<bool(TfrDesignerForm*, Integer& Format, AnsiString& FormatText)> EditDisplayFormat;
    std::function<void(TfrDesignerForm*)> AboutBox;
    // The built-in extra tool "Insert DB fields": fields of one data set
    // laid out on the page.
    std::function<void(TfrDesignerForm*)> InsertFieldsTool;

    // Tool windows and panels the window hosts; nullptr when not built.
    std::function<TForm*(TfrDesignerForm*)> CreateFieldsWindow;
    // The DB fields window reads its lists again (another report or
    // dictionary).
    std::function<void(TfrDesignerForm*)> RefreshFieldsWindow;
    std::function<TForm*(TfrDesignerForm*, bool Highlighting)> CreateTextEditor;
    std::function<TWinControl*(TfrDesignerForm*)> CreateColorPicker;

    // The formatting tools: the tool bars follow the selection; a colour
    // button's glyph shows a colour; a tool-bar command of the text, frame
    // or alignment bars ran (its button's tag).
    std::function<void(TfrDesignerForm*)> SelectionChanged;
    std::function<void(TfrDesignerForm*, Integer ButtonTag, Integer Color)> ColorGlyph;
    std::function<void(TfrDesignerForm*, Integer ButtonTag)> FormatCommand;

    // The design surface: "New band" (the chosen band type; told whether the
    // page is shown by a sub-report), the field being dragged from the DB
    // fields window, and a dialog page's script editor.
    std::function<bool(TfrDesignerForm*, bool ShownBySubReport, Byte& BandType)> BandTypes;
    std::function<bool(TfrDesignerForm*, AnsiString& Field)> DraggedField;
    std::function<void(TfrDesignerForm*)> PageScript;
};

extern TfrDesignerEntries frDesignerEntries;

// Calls an entry when filled; an empty entry answers its result type's
// empty value: false, nullptr, nothing.
template <class R, class... P, class... A>
R frCallEntry(const std::function<R(P...)>& Entry, A&&... Args) {
    if (!Entry) return R();
    return Entry(std::forward<A>(Args)...);
}
