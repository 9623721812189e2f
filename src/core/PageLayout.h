// The main window's pages as data: one table per page (name, kind, parent,
// bounds, caption, tag, hint, binding, range, events), walked by one
// builder, so that a page reads at a glance and a test can check every
// component against the table it came from.
//
// The builder runs inside the window's loading (the window is built under
// the loading protocol): every component it makes is owned by the window,
// named, parented and set up before the window's Loaded pass.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <span>
#include <vector>

class TComponent;
class TWinControl;
struct TPageItem;

// Where the builder hands a built control back: a field of the window that
// holds a pointer to the control's class. The builder checks the class once
// and fills the field, so the window never looks its controls up by name.
struct TPageRef {
    // The class the field holds; null: the item is not handed back.
    TClass (*Class)() = nullptr;
    // Stores Built into Owner's field; false when Owner is not the field's window.
    bool (*Store)(TComponent* Owner, TComponent* Built) = nullptr;
};

namespace PageLayoutDetail {
template <class M> struct TFieldOf;
template <class Form, class T> struct TFieldOf<T * Form::*> {
    using TForm = Form;
    using TControlClass = T;
};
} // namespace PageLayoutDetail

// The reference to the window's field Field (&TfrmMain::btnSave).
template <auto Field> constexpr TPageRef PageRef() {
    using Of = PageLayoutDetail::TFieldOf<decltype(Field)>;
    return TPageRef{[]() -> TClass { return Of::TControlClass::ClassRef(); },
                    [](TComponent* Owner, TComponent* Built) {
                        auto* Form = dynamic_cast<typename Of::TForm*>(Owner);
                        if (Form == nullptr) return false;
                        Form->*Field = static_cast<typename Of::TControlClass*>(Built);
                        return true;
                    }};
}

enum class TPageItemKind {
    Panel,             // TPanel, no bevel, the page's colour
    Label,             // TcxLabel, transparent
    CheckBox,          // TcxCheckBox, an empty (Null) value unchecked
    ComboBox,          // TcxComboBox, a fixed list (Items)
    TrackBar,          // TcxTrackBar
    DBCheckBox,        // TcxDBCheckBox, an empty (Null) field unchecked
    DBComboBox,        // TcxDBComboBox, typed text completed from Items
    DBSpinEdit,        // TcxDBSpinEdit, MinValue..MaxValue from Min..Max,
                       // a button at each end and the number centred
    DBTrackBar,        // TcxDBTrackBar, Min..Max
    DBLabel,           // TcxDBLabel
    ImageButton,       // TJvImgBtn: the transfer and command buttons
    TransparentButton, // TJvTransparentButton: page and frame buttons
    Custom,            // made by the item's Create (grids, previews)
};

// A control a Custom item makes; the builder then applies the common
// settings (name, parent, bounds, anchors, caption, tag, hint, colours,
// events) as for every other kind.
using TPageItemFactory = TControl* (*)(TComponent* Owner, const TPageItem& Item);

struct TPageItem {
    const char* Name = nullptr;
    TPageItemKind Kind = TPageItemKind::Panel;
    // A control built before from a table (by name); null: the page.
    const char* Parent = nullptr;
    Integer Left = 0, Top = 0, Width = 0, Height = 0;
    TAnchors Anchors = TAnchors{akLeft, akTop};
    // Null leaves the kind's own caption; "" clears it.
    const char* Caption = nullptr;
    Integer Tag = 0;
    const char* Hint = nullptr;
    // The window's data source by name, and the field (data-bound kinds).
    const char* DataSource = nullptr;
    const char* DataField = nullptr;
    // Track bars: Min..Max; spin edits: MinValue..MaxValue. Both 0: unset.
    Integer Min = 0, Max = 0;
    // Combo boxes: the fixed items, separated by '\n', and the rows the
    // open list shows (0: the kind's own). A plain combo box is a fixed
    // list the user picks from; a data-aware one also takes typed text,
    // completed from its items and held to them.
    const char* Items = nullptr;
    Integer DropDownRows = 0;
    // Published handlers of the window, bound by property path:
    // "OnClick=btnXClick;Properties.OnChange=cbYPropertiesChange".
    const char* Events = nullptr;
    // clDefault leaves the kind's own colour (page items default to white
    // text on the black page for labels and check boxes).
    TColor Color = clDefault;
    TColor FontColor = clDefault;
    bool Enabled = true;
    bool Visible = true;
    // Data-bound editors: post each change at once.
    bool ImmediatePost = false;
    TPageItemFactory Create = nullptr;
    // Font size in points (0: the kind's own) and weight.
    Integer FontSize = 0;
    bool Bold = false;
    // The window's field that receives the built control (see Into).
    TPageRef Ref = {};
};

// Item, handing its control back into the window's field Field.
template <auto Field> constexpr TPageItem Into(TPageItem Item) {
    Item.Ref = PageRef<Field>();
    return Item;
}

// Builds Items on Page, in order, and returns the built controls in the same
// order; each item with a Ref has its control stored in the window's field.
// Requires: Owner is loading (the window's construction); every Parent and
// DataSource names a component of Owner; every Events handler is a published
// method of Owner; every Ref's field is Owner's and holds the built class.
// Raises EComponentError naming the item when one does not hold.
std::vector<TControl*> BuildPage(TComponent* Owner, TWinControl* Page, std::span<const TPageItem> Items);

// A small pattern grid (a slot grid or a preview): 50 x 35 cells of 3 x 3
// pixels, no lines, no fixed cells, drawn only by its OnDrawCell.
TControl* MakePatternPreview(TComponent* Owner, const TPageItem& Item);

// Binds a handler of Owner's published methods to Target's event property,
// by path ("OnClick", "Properties.OnChange").
void BindPageEvent(TComponent* Owner, TObject* Target, const AnsiString& Path, const AnsiString& Handler);

// The component Name of Owner as a T; raises EComponentError when there is
// none or it is of another class.
TComponent* FindPageComponent(TComponent* Owner, const AnsiString& Name, TClass Class);
template <class T> T* PageComponent(TComponent* Owner, const AnsiString& Name) {
    return static_cast<T*>(FindPageComponent(Owner, Name, T::ClassRef()));
}
