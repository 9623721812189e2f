// The interfaces through which data providers, item trees, contexts,
// consumers and controls talk to each other, with the shared vocabulary:
// string types, change reasons, draw states, visibility states and the
// framework's exceptions. The operations of each interface are in the order
// the framework's objects rely on.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/vcl/Forward.h"
#include "platform/win/DrawDefs.h"
#include "support/JvComponent.h"

#include <vector>

using TJvDataItemID = AnsiString;
using TJvDataContextID = AnsiString;
using TClassArray = std::vector<TClass>;
using TDynIntegerArray = std::vector<Cardinal>;

// One visible row of a consumer's view list.
struct TViewListItem {
    // Rows name their item by ID instead of holding an interface pointer, so a row takes no
    // reference and does not keep the item alive.
    TJvDataItemID ItemID;
    Cardinal Flags = 0;
};
using TViewListItems = std::vector<TViewListItem>;

// Flags passed to painting operations.
using TProviderDrawStates = Byte;
constexpr TProviderDrawStates pdsNormal = 0;
constexpr TProviderDrawStates pdsDisabled = 4;

// Why a provider announces a change (sent before and after the change).
using TDataProviderChangeReason = Byte;
constexpr TDataProviderChangeReason pcrAdd = 0;            // source before: the list; after: the new item
constexpr TDataProviderChangeReason pcrDelete = 1;         // before: the item; after: none
constexpr TDataProviderChangeReason pcrUpdateItem = 2;     // the item, both times
constexpr TDataProviderChangeReason pcrUpdateItems = 3;    // the list, both times
constexpr TDataProviderChangeReason pcrDestroy = 4;        // the provider is going away
constexpr TDataProviderChangeReason pcrContextAdd = 5;     // before: ancestor context; after: new context
constexpr TDataProviderChangeReason pcrContextDelete = 6;  // before: the context; after: ancestor context
constexpr TDataProviderChangeReason pcrConsumerChange = 7; // never sent by this framework
constexpr TDataProviderChangeReason pcrFullRefresh = 8;    // rebuild views instead of repainting

// Whether an item is shown to the current consumer: 0 hidden, 1 shown
// (final), 2 and 3 shown unless the item says otherwise.
using TDataItemState = Byte;
// As a consumer's answer, disFalse and disTrue end the search in ItemVisibilityState, while the
// other two values send it on to the item. A caller that tests for != disFalse counts 1, 2 and 3
// as shown.
constexpr TDataItemState disFalse = 0;
constexpr TDataItemState disTrue = 1;
constexpr TDataItemState disIndeterminate = 2;
constexpr TDataItemState disNotUsed = 3;

// Why a consumer changed (its own notifications).
constexpr Integer DCC_ProviderReplaced = 0;
// These are consecutive numbers, not bits: DCC_ContextChanged is 3, which a bit test would also
// take for DCC_ProviderData (1) and DCC_ViewChanged (2). Compare with ==.
constexpr Integer DCC_ProviderData = 1;
constexpr Integer DCC_ViewChanged = 2;
constexpr Integer DCC_ContextChanged = 3;
constexpr Integer DCC_ServiceSetting = 4;

// Consumer attributes chosen by the owning control.
constexpr Integer DPA_RenderDisabledAsGrayed = 1;
// Attributes are plain numbers as well, so 1 | 2 would read as DPA_ConsumerDisplaysList (3). Ask
// HasAttribute about one at a time.
constexpr Integer DPA_RendersSingleItem = 2;
constexpr Integer DPA_ConsumerDisplaysList = 3;

// The base of the three exceptions that follow: a handler for it also catches consumer, item list
// and context errors, so narrower handlers must come before it.
K_EXCEPTION(EJvDataProvider, EJvException);
K_EXCEPTION(EJvDataConsumer, EJvDataProvider);
K_EXCEPTION(EJvDataItems, EJvDataProvider);
K_EXCEPTION(EJvDataContexts, EJvDataProvider);

// A const pointer at namespace scope has internal linkage unless an earlier declaration says
// extern. The source file defining these texts includes this header first, which is what lets
// other files link to them; a text defined there without a line here stays local to that file.
extern const char* const SItemCannotBeDeleted;
extern const char* const SListIndexOutOfBounds;
extern const char* const SContextNameExists;
extern const char* const SNoContextListOwner;
extern const char* const SConsumerNoProviderForContext;
extern const char* const SProviderNoContexts;
extern const char* const SProviderNoSuchContext;
extern const char* const SContextNotSameProvider;
extern const char* const SConsumerNoProviderForItem;
extern const char* const SItemNotInContext;
extern const char* const SViewListOutOfSync;
extern const char* const SExtensionExists;
extern const char* const SInternalError;
extern const char* const SExpectedCollection;
extern const char* const SMissingClassName;
extern const char* const SInvalidClassType;
extern const char* const SDataItemNameUnknown;
extern const char* const SDataItemNoText;

class IJvDataItem;
class IJvDataItems;
class IJvDataContext;
class IJvDataContextList;
class IJvDataConsumer;
class IJvDataProviderNotify;
class IJvDataConsumerServerLink;

// Virtual inheritance gives an object with several of these interfaces a single IInterface base,
// so converting it to IInterface* is unambiguous. The way back cannot be a static_cast, because
// the base is virtual; ask with Supports or QueryInterface.
class IJvDataProvider : public virtual IInterface {
    // The GUID is the interface's identity in queries. Two interfaces sharing one would let a
    // query return a pointer of the wrong type, so a copied declaration needs a new GUID.
    K_INTERFACE(IJvDataProvider, "{62A7A17D-1E21-427E-861D-C92FBB9B09A6}")
    virtual void AddChangeListener(IJvDataProviderNotify* Listener) = 0;
    virtual void RemoveChangeListener(IJvDataProviderNotify* Listener) = 0;
    virtual TInterfacePtr<IJvDataItems> TopItems() = 0;
    // First half of an announcement that NotifyChanged completes with the same Reason. Source is a
    // plain IInterface because its kind depends on Reason: for pcrAdd it is the list here and the
    // new item afterwards, for pcrContextDelete the context here and its ancestor afterwards. Look
    // at Reason before deciding which interface to ask Source for.
    virtual void NotifyChanging(TDataProviderChangeReason Reason, IInterface* Source) = 0;
    virtual void NotifyChanged(TDataProviderChangeReason Reason, IInterface* Source) = 0;
    virtual TClassArray ConsumerServiceClasses() = 0;
    // Makes Consumer the one that CurrentConsumer reports, and so the one whose view
    // ItemVisibilityState answers for. PopConsumer takes no argument, so pairs must nest: push A,
    // push B, pop leaves A current. A pop skipped by an exception would leave later visibility
    // answers tied to the wrong consumer.
    virtual void PushConsumer(IJvDataConsumer* Consumer) = 0;
    virtual TInterfacePtr<IJvDataConsumer> CurrentConsumer() = 0;
    virtual void PopConsumer() = 0;
    // Contexts are stacked apart from consumers and need the same strict pairing with PopContext.
    virtual void PushContext(IJvDataContext* Context) = 0;
    virtual TInterfacePtr<IJvDataContext> CurrentContext() = 0;
    virtual void PopContext() = 0;
    // Nothing in the framework calls the rest; a provider component may use
    // them for its own management.
    virtual TObject* ProviderImplementer() = 0;
    virtual Integer ListenerCount() = 0;
    virtual TInterfacePtr<IJvDataProviderNotify> ListenerAt(Integer Index) = 0;
    virtual Integer ConsumerStackDepth() = 0;
    virtual Integer ContextStackDepth() = 0;
    virtual bool AllowProviderDesigner() = 0;
    virtual bool AllowContextManager() = 0;
};

class IJvDataItems : public virtual IInterface {
    K_INTERFACE(IJvDataItems, "{93747660-24FB-4294-BF4E-C7F88EA23983}")
    virtual Integer ItemCount() = 0;
    virtual TInterfacePtr<IJvDataItem> ItemAt(Integer Index) = 0;
    // IDs in the path are separated by "\" or "/", in the way SplitNamePath cuts them: "A\B/C"
    // gives the segment "A" and the rest "B/C", which then gives "B" and "C". An ID that contains
    // either character would be cut in two, so it cannot match as one segment.
    virtual TInterfacePtr<IJvDataItem> FindByIDPath(const AnsiString& Path) = 0;
    virtual TInterfacePtr<IJvDataItem> FindByIndexPath(const std::vector<Integer>& Path) = 0;
    virtual TInterfacePtr<IJvDataItem> ParentItem() = 0;
    virtual TInterfacePtr<IJvDataProvider> OwningProvider() = 0;
    virtual TObject* Implementer() = 0;
    virtual bool ItemsAreDynamic() = 0;
    virtual void NotifyContextDestroying(IJvDataContext* Context) = 0;
};

class IJvDataItem : public virtual IInterface {
    K_INTERFACE(IJvDataItem, "{C965CF64-A1F2-44A4-B856-3A4EC6B693E1}")
    virtual TInterfacePtr<IJvDataItems> OwnerList() = 0;
    virtual Integer IndexInList() = 0;
    virtual TObject* Implementer() = 0;
    virtual TJvDataItemID ItemID() = 0;
    virtual void NotifyContextDestroying(IJvDataContext* Context) = 0;
    virtual bool IsAncestorOf(IJvDataItem* Item, bool DirectOnly) = 0;
    virtual bool CanDelete() = 0;
};

class IJvDataItemIDLookup : public virtual IInterface {
    K_INTERFACE(IJvDataItemIDLookup, "{0F5BDC79-893B-45C9-94E9-C2B2FD4ABFE7}")
    virtual TInterfacePtr<IJvDataItem> LocateByID(const AnsiString& ID, bool Recursive) = 0;
};

// Optional for an item, so query for it before use; SDataItemNoText is the text for an item that
// lacks it.
class IJvDataItemText : public virtual IInterface {
    K_INTERFACE(IJvDataItemText, "{94FA56D9-281B-4252-B46D-15E7BADA70DA}")
    virtual AnsiString ReadText() = 0;
    virtual void WriteText(const AnsiString& Value) = 0;
    virtual bool CanEditText() = 0;
};

class IJvDataItemImage : public virtual IInterface {
    K_INTERFACE(IJvDataItemImage, "{6425D73A-90CF-42ED-9AB2-63125A4C0774}")
    virtual TAlignment ReadAlignment() = 0;
    virtual void WriteAlignment(TAlignment Value) = 0;
    virtual Integer ReadImageIndex() = 0;
    virtual void WriteImageIndex(Integer Value) = 0;
    virtual Integer ReadSelectedIndex() = 0;
    virtual void WriteSelectedIndex(Integer Value) = 0;
};

// PaintAt and SizeAt name the item by its index, PaintItem and SizeItem take the item itself, and
// TypicalSize needs neither, so it can be asked when there is no item at hand. Mind the argument
// order: Index comes before State, but Item comes after it.
class IJvDataItemsRenderer : public virtual IInterface {
    K_INTERFACE(IJvDataItemsRenderer, "{4EA490F4-7CCF-44A1-AA26-5320CDE9FAFC}")
    virtual void PaintAt(TCanvas* Canvas, TRect Rect, Integer Index, TProviderDrawStates State) = 0;
    virtual TSize SizeAt(TCanvas* Canvas, Integer Index) = 0;
    virtual void PaintItem(TCanvas* Canvas, TRect Rect, TProviderDrawStates State, IJvDataItem* Item) = 0;
    virtual TSize SizeItem(TCanvas* Canvas, IJvDataItem* Item) = 0;
    virtual TSize TypicalSize(TCanvas* Canvas) = 0;
};

class IJvDataItemsManagement : public virtual IInterface {
    K_INTERFACE(IJvDataItemsManagement, "{76611CC0-9DCD-4394-8B6E-1ADEF1942BC3}")
    virtual TInterfacePtr<IJvDataItem> AppendItem(IJvDataItem* Item) = 0;
    // Creates and appends a new item of the given class; no list of this
    // framework offers it.
    virtual TInterfacePtr<IJvDataItem> NewItem(TClass ItemClass) = 0;
    virtual void RemoveAll() = 0;
    virtual void DeleteAt(Integer Index) = 0;
    // Takes the caller's own smart pointer by reference, so that an implementation can release it
    // as part of the deletion. Pass a named variable, not the result of ItemAt, and do not count
    // on it still holding the item afterwards.
    virtual void DeleteItem(TInterfacePtr<IJvDataItem>& Item) = 0;
};

class IJvDataItemsImages : public virtual IInterface {
    K_INTERFACE(IJvDataItemsImages, "{735755A6-AD11-460C-B985-46464D73EDBC}")
    virtual TCustomImageList* ReadDisabledImages() = 0;
    virtual void WriteDisabledImages(TCustomImageList* Value) = 0;
    virtual TCustomImageList* ReadHotImages() = 0;
    virtual void WriteHotImages(TCustomImageList* Value) = 0;
    virtual TCustomImageList* ReadImages() = 0;
    virtual void WriteImages(TCustomImageList* Value) = 0;
};

// The one interface for which IsServiceOnlyInterface is true. Several extensions of one item may
// each have a default state, and a query through the item would end at the last attached extension
// that answers, so each extension has to be asked directly.
class IJvDataContextSensitive : public virtual IInterface {
    K_INTERFACE(IJvDataContextSensitive, "{7067F5C1-05DC-4DAC-A595-AF9151695FBB}")
    virtual void RevertToDefault() = 0;
    virtual bool IsDefault() = 0;
};

class IJvDataContextList : public virtual IInterface {
    K_INTERFACE(IJvDataContextList, "{BA5DC787-29C6-40FA-9542-F0A1E92A2B30}")
    virtual TInterfacePtr<IJvDataProvider> OwningProvider() = 0;
    // Leads one level up: a context gives its OwnerList, and that list gives the ancestor. The
    // ancestor is also the source in the half of pcrContextAdd and pcrContextDelete where the
    // context itself is not yet, or no longer, there.
    virtual TInterfacePtr<IJvDataContext> AncestorContext() = 0;
    virtual Integer ContextCount() = 0;
    virtual TInterfacePtr<IJvDataContext> ContextAt(Integer Index) = 0;
    virtual TInterfacePtr<IJvDataContext> FindContext(const AnsiString& NamePath) = 0;
    virtual Integer IndexOfContext(IJvDataContext* Context) = 0;
};

class IJvDataContext : public virtual IInterface {
    K_INTERFACE(IJvDataContext, "{F226D92A-3493-4EF8-9CE6-037357EB0CEA}")
    virtual TObject* Implementer() = 0;
    virtual TInterfacePtr<IJvDataContextList> OwnerList() = 0;
    virtual TJvDataContextID ContextName() = 0;
    virtual bool CanDelete() = 0;
};

// Kept apart from IJvDataContext, which can only read the name, so a context may exist without
// being renamable; query for this interface first.
class IJvDataManagedContext : public virtual IInterface {
    K_INTERFACE(IJvDataManagedContext, "{530367D8-601C-4E36-B5F0-357160497C50}")
    virtual void Rename(const TJvDataContextID& Value) = 0;
};

class IJvDataConsumer : public virtual IInterface {
    K_INTERFACE(IJvDataConsumer, "{B2F18D03-F615-4AA2-A51A-74D330C05C0E}")
    virtual TComponent* OwnerComponent() = 0;
    virtual bool HasAttribute(Integer Attribute) = 0;
};

// The client side of a link between two consumers. The server reports item changes here, and the
// client reports a change of provider back through ClientProviderChanged; each call passes the
// sender, so one side can tell several partners apart.
class IJvDataConsumerClientLink : public virtual IInterface {
    K_INTERFACE(IJvDataConsumerClientLink, "{D1AAAFDF-BEB1-44DB-B8D8-A60080CEF3C7}")
    virtual void LinkedItemChanged(IJvDataConsumerServerLink* Server, IJvDataItem* Item) = 0;
    virtual void AttachServer(IJvDataConsumerServerLink* Server) = 0;
    virtual void DetachServer(IJvDataConsumerServerLink* Server) = 0;
};

class IJvDataConsumerProvider : public virtual IInterface {
    K_INTERFACE(IJvDataConsumerProvider, "{1F01D2E5-2ACB-4B84-AFE6-67E563FB470B}")
    virtual TInterfacePtr<IJvDataProvider> AttachedProvider() = 0;
};

class IJvDataProviderNotify : public virtual IInterface {
    K_INTERFACE(IJvDataProviderNotify, "{5B9D1847-6D35-4D9C-8BC2-2054997AB120}")
    virtual void BeforeProviderChange(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                                      IInterface* Source) = 0;
    // Source may be none here, as after pcrDelete. A listener that needs something from the
    // deleted item, such as its ID, must take it in BeforeProviderChange.
    virtual void AfterProviderChange(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                                     IInterface* Source) = 0;
    virtual TInterfacePtr<IJvDataConsumer> ListeningConsumer() = 0;
};

class IJvDataConsumerItemSelect : public virtual IInterface {
    K_INTERFACE(IJvDataConsumerItemSelect, "{F11554AE-263D-4C04-BCDB-79F04DE89609}")
    virtual TInterfacePtr<IJvDataItem> SelectedItem() = 0;
    virtual void SelectItem(IJvDataItem* Item) = 0;
};

// Row numbers are positions among the visible rows, so toggling a row or rebuilding the list can
// shift those after it. Keep an item or its ID across such a change and ask RowOfItem or RowOfID
// again.
class IJvDataConsumerViewList : public virtual IInterface {
    K_INTERFACE(IJvDataConsumerViewList, "{F3A78F68-D998-4877-8C73-1E0D2987808D}")
    virtual Integer ReadInitialExpandDepth() = 0;
    virtual void WriteInitialExpandDepth(Integer Value) = 0;
    virtual bool ReadRevealNewItems() = 0;
    virtual void WriteRevealNewItems(bool Value) = 0;
    virtual Integer ReadLevelIndent() = 0;
    virtual void WriteLevelIndent(Integer Value) = 0;
    virtual void RebuildRows() = 0;
    virtual void RevealItem(IJvDataItem* Item) = 0;
    virtual void ToggleRow(Integer Row) = 0;
    virtual Integer RowOfItem(IJvDataItem* Item) = 0;
    virtual Integer RowOfID(const TJvDataItemID& ID) = 0;
    virtual Integer ChildPosOfItem(IJvDataItem* Item) = 0;
    virtual Integer ChildPosOfID(const TJvDataItemID& ID) = 0;
    virtual TInterfacePtr<IJvDataItem> RowItem(Integer Row) = 0;
    virtual Integer RowLevel(Integer Row) = 0;
    virtual bool RowExpanded(Integer Row) = 0;
    virtual bool RowHasChildren(Integer Row) = 0;
    virtual TInterfacePtr<IJvDataItem> RowParent(Integer Row) = 0;
    virtual Integer RowParentIndex(Integer Row) = 0;
    virtual TInterfacePtr<IJvDataItem> RowSibling(Integer Row) = 0;
    virtual Integer RowSiblingIndex(Integer Row) = 0;
    virtual TInterfacePtr<IJvDataItem> ChildOfItem(IJvDataItem* Parent, Integer N) = 0;
    virtual TInterfacePtr<IJvDataItem> ChildOfRow(Integer ParentRow, Integer N) = 0;
    virtual Integer ChildRowOfItem(IJvDataItem* Parent, Integer N) = 0;
    virtual Integer ChildRowOfRow(Integer ParentRow, Integer N) = 0;
    virtual TDynIntegerArray RowGuideBits(Integer Row) = 0;
    virtual Integer RowCount() = 0;
};

// Interfaces the framework asks for but leaves to providers to implement.

class IJvDataConsumerVisibility : public virtual IInterface {
    K_INTERFACE(IJvDataConsumerVisibility, "{09EBDED8-502E-4C2E-9842-312850FF3358}")
    virtual void SetItemVisibility(IJvDataItem* Item, TDataItemState Value) = 0;
    virtual void ClearVisibilities() = 0;
    // ItemVisibilityState asks this first. Return disIndeterminate or disNotUsed to leave the
    // choice to the item; disFalse and disTrue overrule it.
    virtual TDataItemState ItemVisibility(IJvDataItem* Item) = 0;
};

class IJvDataItemVisibility : public virtual IInterface {
    K_INTERFACE(IJvDataItemVisibility, "{5BD81E0B-DAD2-4560-943A-205E0FF2A97F}")
    virtual TDataItemState ReadVisibility() = 0;
    virtual void WriteVisibility(TDataItemState Value) = 0;
    virtual void ResetVisibility() = 0;
    virtual bool VisibilityIsDefault() = 0;
    // This, not ReadVisibility, is what ItemVisibilityState falls back on. Its answer is returned
    // unchanged, so 2 or 3 may reach the caller and count as shown.
    virtual TDataItemState OwnVisibility() = 0;
};

class IJvDataItemRenderer : public virtual IInterface {
    K_INTERFACE(IJvDataItemRenderer, "{9E877A0D-01C2-4204-AA74-84D6516BBEB9}")
    virtual void PaintSelf(TCanvas* Canvas, TRect Rect, TProviderDrawStates State) = 0;
    virtual TSize SizeSelf(TCanvas* Canvas) = 0;
};

class IJvDataItemClick : public virtual IInterface {
    K_INTERFACE(IJvDataItemClick, "{86859A20-560D-4E9A-AC8B-2457789451B0}")
    virtual bool HandleClick(TObject* Sender) = 0;
};

class IJvDataProviderComponent : public virtual IInterface {
    K_INTERFACE(IJvDataProviderComponent, "{E28B1858-EC86-4559-8FCD-6B4F824151ED}")
    virtual TComponent* ProviderComponent() = 0;
};

class IJvDataConsumerServerLink : public virtual IInterface {
    K_INTERFACE(IJvDataConsumerServerLink, "{3E2C5B7A-9D41-4F6C-8A0B-5C1D7E2F9A64}")
    virtual TComponent* ServerComponent() = 0;
    virtual TInterfacePtr<IJvDataItem> LinkedItem() = 0;
    virtual void ClientProviderChanged(IJvDataConsumerClientLink* Client) = 0;
};

// The visibility of Item to its provider's current consumer.
TDataItemState ItemVisibilityState(IJvDataItem* Item);
// Interfaces an item extension answers only for itself.
bool IsServiceOnlyInterface(const TGUID& IID);
