/*
 * Builds the controls of a page from a table of items. BuildPage takes the entries in order: Make
 * creates the control with the look of its kind, HandBack stores it in the owner's field, and
 * after naming and placing it the Apply functions add what the entry asks for. Parents, data
 * sources and handlers are given by name and looked up through the owner, so they must exist by
 * the time an entry needs them. An entry that cannot be carried out ends in an EComponentError
 * that names the item.
 */
#include "core/PageLayout.h"

#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/PatternSlots.h"
#include "platform/db/DataSource.h"

#include <cstdio>
#include "platform/rtl/Assert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"

namespace {

// Never returns, so callers use a pointer after their check without another branch. A missing name
// is allowed for, because BuildPage reports just that through here.
[[noreturn]] void Fail(const TPageItem& Item, const AnsiString& What) {
    throw EComponentError(AnsiString("Page item ") + (Item.Name != nullptr ? Item.Name : "(unnamed)") + ": " +
                          What);
}

// The editors finish their construction (inner edit, data binding) in a
// second step.
template <class T> T* NewEdit(TComponent* Owner) {
    auto* E = new T(Owner);
    E->AfterConstruction();
    return E;
}

// A field not yet set (a new record's) reads as unset, not as a grey tick
// the user would take for set.
template <class T> T* UncheckedWhenNull(T* Box) {
    static_cast<TcxCheckBoxProperties*>(Box->GetProperties())->SetNullStyle(nssUnchecked);
    return Box;
}

// Sets only what belongs to the kind. Name, parent, position and the entry's own settings follow
// in BuildPage, and may replace what is set here. The control belongs to Owner from its
// construction on, so nothing here frees it.
TControl* Make(TComponent* Owner, const TPageItem& Item) {
    switch (Item.Kind) {
    case TPageItemKind::Panel: {
        auto* P = new TPanel(Owner);
        P->SetBevelOuter(bvNone);
        // The panel takes its parent's colour. ApplyColours leaves that alone unless the entry
        // names a colour, as a panel is not among its black-backed kinds.
        P->SetParentColor(true);
        return P;
    }
    case TPageItemKind::Label: {
        auto* L = NewEdit<TcxLabel>(Owner);
        static_cast<TcxLabelProperties*>(L->GetProperties())->SetTransparent(true);
        // Keeps the width and height of the table; an automatic size would shrink or stretch the
        // label to its text.
        L->SetAutoSize(false);
        return L;
    }
    case TPageItemKind::CheckBox:
        return UncheckedWhenNull(NewEdit<TcxCheckBox>(Owner));
    case TPageItemKind::ComboBox: return NewEdit<TcxComboBox>(Owner);
    case TPageItemKind::TrackBar: return NewEdit<TcxTrackBar>(Owner);
    case TPageItemKind::DBCheckBox:
        return UncheckedWhenNull(NewEdit<TcxDBCheckBox>(Owner));
    case TPageItemKind::DBComboBox: return NewEdit<TcxDBComboBox>(Owner);
    case TPageItemKind::DBSpinEdit: {
        auto* Spin = NewEdit<TcxDBSpinEdit>(Owner);
        auto* Props = static_cast<TcxCustomSpinEditProperties*>(Spin->GetProperties());
        Props->GetSpinButtons()->SetPosition(sbpHorzLeftRight);
        Props->GetAlignment()->SetHorz(taCenter);
        return Spin;
    }
    case TPageItemKind::DBTrackBar: {
        // The settings' bars: a green track, a silver thumb lit red under
        // the pointer, the marked range in black.
        auto* Bar = NewEdit<TcxDBTrackBar>(Owner);
        TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
        P->SetThumbWidth(10);
        P->SetTrackColor(clMoneyGreen);
        P->SetThumbColor(clSilver);
        P->SetThumbHighlightColor(clRed);
        P->SetTickColor(clBlack);
        P->SetSelectionColor(clBlack);
        P->SetAutoSize(false);
        return Bar;
    }
    case TPageItemKind::DBLabel: {
        auto* L = NewEdit<TcxDBLabel>(Owner);
        static_cast<TcxLabelProperties*>(L->GetProperties())->SetTransparent(true);
        L->SetAutoSize(false);
        return L;
    }
    case TPageItemKind::ImageButton: {
        // The command buttons: flat grey faces without a frame; under the
        // pointer the caption turns white, bold and underlined.
        auto* B = new TJvImgBtn(Owner);
        B->SetFlat(true);
        B->SetColor(clGray);
        B->SetMustDrawButtonFrame(false);
        B->SetHotTrack(true);
        TFont* Hot = B->GetHotTrackFont();
        Hot->SetName("MS Sans Serif");
        Hot->SetHeight(-11);
        Hot->SetColor(clWhite);
        Hot->SetStyle(TFontStyles{fsBold, fsUnderline});
        B->SetCursor(crHandPoint);
        B->SetShowHint(true);
        return B;
    }
    case TPageItemKind::TransparentButton: {
        auto* B = new TJvTransparentButton(Owner);
        B->SetFrameStyle(fsNone);
        B->SetBorderWidth(0);
        B->SetHotTrack(true);
        B->SetCursor(crHandPoint);
        return B;
    }
    case TPageItemKind::Custom:
        if (Item.Create == nullptr) Fail(Item, "a custom item without a factory");
        // The factory's own settings come first; the entry's caption, font and colours are applied
        // over them later.
        if (TControl* C = Item.Create(Owner, Item)) return C;
        Fail(Item, "its factory made nothing");
    }
    // Each case above returns or fails, so only a Kind value outside the listed ones gets here.
    Fail(Item, "unknown kind");
}

// Texts of the design captions: check boxes carry theirs in their properties.
void ApplyCaption(TControl* C, const char* Caption) {
    // No caption in the table means hands off: the mail link of the about page keeps the one its
    // factory gave it. An empty string, by contrast, is set.
    if (Caption == nullptr) return;
    if (auto* Box = dynamic_cast<TcxCustomCheckBox*>(C))
        static_cast<TcxCheckBoxProperties*>(Box->GetProperties())->SetCaption(Caption);
    else
        C->SetCaption(Caption);
}

void ApplyItems(TControl* C, const TPageItem& Item) {
    if (Item.Items == nullptr) return;
    auto* Box = dynamic_cast<TcxCustomComboBox*>(C);
    // A null Items was let through above, so only an entry that does list items must be a combo
    // box.
    if (Box == nullptr) Fail(Item, "items on a control that is not a combo box");
    auto* Props = static_cast<TcxCustomComboBoxProperties*>(Box->GetProperties());
    // Both styles hold the user to the listed items; the data-bound box also lets the text be
    // typed.
    Props->SetDropDownListStyle(Item.Kind == TPageItemKind::DBComboBox ? lsEditFixedList : lsFixedList);
    if (Item.DropDownRows > 0) Props->SetDropDownRows(Item.DropDownRows);
    TStrings* List = Props->GetItems();
    List->BeginUpdate();
    List->Clear();
    AnsiString Rest = Item.Items;
    for (;;) {
        // "Off\nOn" adds "Off" and then, with no line break left, the whole rest "On" before the
        // loop ends. The test stands after the Add for that last piece. A line break at the very
        // end, or an empty text, therefore gives an empty row.
        const auto Cut = Rest.find('\n');
        List->Add(Rest.substr(0, Cut));
        if (Cut == AnsiString::npos) break;
        Rest = Rest.substr(Cut + 1);
    }
    List->EndUpdate();
}

void ApplyRange(TControl* C, const TPageItem& Item) {
    // Both at 0 stand for "no range given" and keep the control's own limits. A range such as
    // 0..10 counts, but one of 0..0 cannot be asked for.
    if (Item.Min == 0 && Item.Max == 0) return;
    if (auto* Bar = dynamic_cast<TcxCustomTrackBar*>(C)) {
        auto* Props = static_cast<TcxCustomTrackBarProperties*>(Bar->GetProperties());
        Props->SetMin(Item.Min);
        Props->SetMax(Item.Max);
    } else if (auto* Spin = dynamic_cast<TcxCustomSpinEdit*>(C)) {
        auto* Props = static_cast<TcxCustomSpinEditProperties*>(Spin->GetProperties());
        Props->SetMinValue(Item.Min);
        Props->SetMaxValue(Item.Max);
    } else {
        Fail(Item, "a range on a control that is neither a track bar nor a spin edit");
    }
}

void ApplyBinding(TComponent* Owner, TControl* C, const TPageItem& Item) {
    if (Item.DataSource == nullptr && Item.DataField == nullptr) return;
    auto* Edit = dynamic_cast<TcxCustomEdit*>(C);
    auto* Binding = Edit != nullptr ? dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding()) : nullptr;
    // Catches both a control that is no editor and an editor without a database binding. Either
    // the source or the field may be given alone; the source is found by name among the owner's
    // components.
    if (Binding == nullptr) Fail(Item, "a binding on a control that is not data-bound");
    if (Item.DataSource != nullptr)
        Binding->SetDataSource(PageComponent<TDataSource>(Owner, Item.DataSource));
    if (Item.DataField != nullptr) Binding->SetDataField(Item.DataField);
}

void ApplyFont(TFont* Font, const TPageItem& Item) {
    if (Item.FontSize > 0) Font->SetSize(Item.FontSize);
    // Replaces the whole style set: any other style the font had is dropped. Without Bold the
    // style is left as it is.
    if (Item.Bold) Font->SetStyle(TFontStyles{fsBold});
}

void ApplyColours(TControl* C, const TPageItem& Item) {
    // Captions that stand on the black page, and the buttons' captions, are
    // white unless the table says otherwise; editors with a box of their
    // own keep their colours.
    const bool OnPage = Item.Kind == TPageItemKind::Label || Item.Kind == TPageItemKind::DBLabel ||
                        Item.Kind == TPageItemKind::CheckBox || Item.Kind == TPageItemKind::DBCheckBox;
    const bool Button = Item.Kind == TPageItemKind::ImageButton || Item.Kind == TPageItemKind::TransparentButton;
    TColor Font = Item.FontColor;
    // The default colour is replaced step by step. A label with clSilver keeps its silver text and
    // gets a black back; an image button without colours gets white text and keeps the grey from
    // Make; a combo box without colours keeps both of its own.
    if (Font == clDefault && (OnPage || Button)) Font = clWhite;
    TColor Back = Item.Color;
    if (Back == clDefault && OnPage) Back = clBlack;
    // An editor's style follows the control's own font and colour when its
    // loading ends, so both are set.
    if (Font != clDefault || Item.FontSize > 0 || Item.Bold) C->SetParentFont(false);
    ApplyFont(C->GetFont(), Item);
    if (Font != clDefault) C->GetFont()->SetColor(Font);
    if (Back != clDefault) C->SetColor(Back);
    if (auto* Edit = dynamic_cast<TcxCustomEdit*>(C)) {
        ApplyFont(Edit->GetStyle()->GetFont(), Item);
        if (Font != clDefault) Edit->GetStyle()->GetFont()->SetColor(Font);
        if (Back != clDefault) Edit->GetStyle()->SetColor(Back);
    }
    // A page button shows its colour (the active page's mark) only opaque.
    if (auto* B = dynamic_cast<TJvTransparentButton*>(C); B != nullptr && Item.Color != clDefault)
        B->SetTransparent(false);
}

void ApplyEvents(TComponent* Owner, TControl* C, const TPageItem& Item) {
    if (Item.Events == nullptr) return;
    AnsiString Rest = Item.Events;
    // Takes one pair at a time: "OnClick=A;OnEnter=B" binds A, then B. A semicolon at the end is
    // harmless, as nothing is left to read, but an empty pair between two semicolons has no "="
    // and fails.
    while (!Rest.empty()) {
        const auto Cut = Rest.find(';');
        const AnsiString Pair = Rest.substr(0, Cut);
        Rest = Cut == AnsiString::npos ? AnsiString() : Rest.substr(Cut + 1);
        const auto Eq = Pair.find('=');
        if (Eq == AnsiString::npos) Fail(Item, "an event without a handler: " + Pair);
        try {
            BindPageEvent(Owner, C, Pair.substr(0, Eq), Pair.substr(Eq + 1));
        } catch (const Exception& E) {
            // BindPageEvent knows only the handler and the path, so its message is raised again
            // with the item's name in front.
            Fail(Item, E.GetMessage());
        }
    }
}

void HandBack(TComponent* Owner, TControl* C, const TPageItem& Item) {
    if (Item.Ref.Store == nullptr) return;
    // The class is compared before the store because Store is given a plain TControl pointer. A
    // table whose Kind or factory does not fit the field thus fails with both class names in the
    // message.
    const TClass Class = Item.Ref.Class();
    if (!C->InheritsFrom(Class))
        Fail(Item, AnsiString("built a ") + C->ClassName() + ", not a " + Class->ClassName());
    if (!Item.Ref.Store(Owner, C)) Fail(Item, "its field belongs to another window");
}

// The anchors measure against a page's size when the loading ends; a page
// its page control has not laid out yet would have none: it gets its host's
// client area, which its page control's layout then corrects.
void SizeUnlaidPage(TWinControl* Page) {
    TWinControl* Host = Page->GetParent();
    // One missing dimension is enough to take the host's size. A page that has both is not
    // touched, nor is one without a parent.
    if (Host != nullptr && (Page->GetWidth() == 0 || Page->GetHeight() == 0))
        Page->SetBounds(0, 0, Host->GetClientWidth(), Host->GetClientHeight());
}

// A table's control lies wholly inside its parent's client area as built:
// one that does not is cut off, or out of reach, at the window's design size.
bool InsideParent(TControl* C, TWinControl* Parent) {
    const TRect B = C->GetBoundsRect();
    const TRect Client = Parent->GetClientRect();
    // Touching the edge still counts as inside: in a client area 784 wide, a control at 700 with
    // width 84 ends at 784 and passes, with width 85 it does not.
    return B.Left >= Client.Left && B.Top >= Client.Top && B.Right <= Client.Right &&
           B.Bottom <= Client.Bottom;
}

} // namespace

// A factory for Custom entries. The grid has no fixed cells, no lines and no options, so its cells
// adjoin and fill columns times cell size. Default drawing is off, so the cells' contents must
// come from a draw handler, which the entry can name in its Events.
TControl* MakePatternPreview(TComponent* Owner, const TPageItem&) {
    auto* Grid = new TStringGrid(Owner);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetColCount(PatternColumns);
    Grid->SetRowCount(PatternRows);
    Grid->SetDefaultColWidth(SmallGridCellSize);
    Grid->SetDefaultRowHeight(SmallGridCellSize);
    Grid->SetGridLineWidth(0);
    Grid->SetOptions(TGridOptions{});
    Grid->SetDefaultDrawing(false);
    return Grid;
}

// Returns a component of the class asked for or throws, never null, so a caller may cast the
// result without a test. A missing name and a wrong class give different messages.
TComponent* FindPageComponent(TComponent* Owner, const AnsiString& Name, TClass Class) {
    TComponent* C = Owner->FindComponent(Name);
    if (C == nullptr) throw EComponentError("No component " + Name);
    if (!C->InheritsFrom(Class)) throw EComponentError(Name + " is not a " + Class->ClassName());
    return C;
}

void BindPageEvent(TComponent* Owner, TObject* Target, const AnsiString& Path, const AnsiString& Handler) {
    // The handler is looked up among the owner's published methods, so a new one must be published
    // under exactly the name the table uses.
    const void* Code = MethodAddress(Owner, Handler);
    if (Code == nullptr) throw EComponentError("No published handler " + Handler);
    TObject* On = Target;
    AnsiString Prop = Path;
    // Each part before a dot is an object property to step into. For "Properties.OnChange" the
    // first round moves On from the control to its Properties object and leaves "OnChange", which
    // is then set there. A path without dots sets the event on Target itself.
    for (auto Dot = Prop.find('.'); Dot != AnsiString::npos; Dot = Prop.find('.')) {
        On = GetObjectProp(On, Prop.substr(0, Dot));
        if (On == nullptr) throw EComponentError("No object at " + Path);
        Prop = Prop.substr(Dot + 1);
    }
    // Pairs the code with Owner as its object: the handler runs as a method of the window,
    // whichever control raises the event.
    SetMethodProp(On, Prop, TMethod{const_cast<void*>(Code), Owner});
}

// Returns the controls in table order, one for each item. A failing entry ends the build by
// exception; the controls made before it stay with Owner and are not taken back.
std::vector<TControl*> BuildPage(TComponent* Owner, TWinControl* Page, std::span<const TPageItem> Items) {
    std::vector<TControl*> Built;
    Built.reserve(Items.size());
    SizeUnlaidPage(Page);
    for (const TPageItem& Item : Items) {
        if (Item.Name == nullptr) Fail(Item, "no name");
        TWinControl* Parent = Page;
        if (Item.Parent != nullptr) {
            // The cast gives null both for an unknown name and for a control that cannot hold
            // others. Controls built earlier in the same table are found too, since they already
            // have their names, so a parent's entry must stand before its children's.
            auto* P = dynamic_cast<TWinControl*>(Owner->FindComponent(Item.Parent));
            if (P == nullptr) Fail(Item, AnsiString("no parent ") + Item.Parent);
            // A sheet of a page control inside the page is not laid out
            // either when its controls are built.
            SizeUnlaidPage(P);
            Parent = P;
        }
        TControl* C = Make(Owner, Item);
        HandBack(Owner, C, Item);
        Built.push_back(C);
        C->SetName(Item.Name);
        C->SetParent(Parent);
        C->SetBounds(Item.Left, Item.Top, Item.Width, Item.Height);
#if defined(KELDRO_CHECKED)
        // Prints the figures before the assertion below, which gives neither the item's name nor
        // its position.
        if (!InsideParent(C, Parent)) {
            const TRect Client = Parent->GetClientRect();
            std::fprintf(stderr, "page item %s at (%d, %d, %d, %d) outside %s's client area (%d, %d, %d, %d)\n",
                         Item.Name, C->GetLeft(), C->GetTop(), C->GetWidth(), C->GetHeight(),
                         Parent->GetName().c_str(), Client.Left, Client.Top, Client.Right, Client.Bottom);
        }
#endif
        KELDRO_ASSERT(InsideParent(C, Parent));
        C->SetAnchors(Item.Anchors);
        C->SetTag(Item.Tag);
        if (Item.Hint != nullptr) {
            C->SetHint(Item.Hint);
            C->SetShowHint(true);
        }
        ApplyCaption(C, Item.Caption);
        ApplyItems(C, Item);
        ApplyRange(C, Item);
        ApplyColours(C, Item);
        ApplyBinding(Owner, C, Item);
        if (Item.ImmediatePost) {
            auto* Edit = dynamic_cast<TcxCustomEdit*>(C);
            if (Edit == nullptr) Fail(Item, "posting at once on a control that is not an editor");
            // The editor passes a changed value on to its data at once instead of waiting until
            // the user leaves it.
            Edit->GetProperties()->ImmediatePost = true;
        }
        // Bound after the caption, items, range, colours and data binding, so that setting those
        // cannot call the window's handlers while the page is half built.
        ApplyEvents(Owner, C, Item);
        C->SetEnabled(Item.Enabled);
        C->SetVisible(Item.Visible);
    }
    return Built;
}
