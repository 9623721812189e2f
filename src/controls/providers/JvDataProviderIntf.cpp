/*
 * Holds the framework's message texts and two small decisions made over its interfaces. Visibility
 * is settled in up to two steps: the consumer that is current on the item's provider is asked
 * first, and the item itself is asked when that gives no final answer. The result therefore
 * belongs to the moment of the call, as it depends on which consumer the provider reports as
 * current.
 */
#include "controls/providers/JvDataProviderIntf.h"

const char* const SItemCannotBeDeleted = "Item cannot be deleted";
const char* const SListIndexOutOfBounds = "List index out of bounds (%d)";
const char* const SContextNameExists = "A context with that name already exists";
const char* const SNoContextListOwner = "Cannot create a context without a context list owner";
const char* const SConsumerNoProviderForContext = "You must specify a provider before setting the context";
const char* const SProviderNoContexts = "Provider does not support contexts";
const char* const SProviderNoSuchContext = "Provider has no context named \"%s\"";
const char* const SContextNotSameProvider = "The specified context is not part of the same provider";
const char* const SConsumerNoProviderForItem = "You must specify a provider before setting the item";
const char* const SItemNotInContext = "Item not found in the selected context";
const char* const SViewListOutOfSync = "ViewList out of sync";
const char* const SExtensionExists = "Implementation of that class already exists";
const char* const SInternalError = "internal error";
const char* const SExpectedCollection = "Expected collection";
const char* const SMissingClassName = "Missing ClassName property";
const char* const SInvalidClassType = "Invalid class type";
const char* const SDataItemNameUnknown = "Unknown";
const char* const SDataItemNoText = "(item does not support the IJvDataItemText interface)";

TDataItemState ItemVisibilityState(IJvDataItem* Item) {
    if (!Item) return disNotUsed;
    TDataItemState Result = disNotUsed;
    TInterfacePtr<IJvDataItems> List = Item->OwnerList();
    TInterfacePtr<IJvDataProvider> Provider = List ? List->OwningProvider() : nullptr;
    TInterfacePtr<IJvDataConsumer> Consumer = Provider ? Provider->CurrentConsumer() : nullptr;
    TInterfacePtr<IJvDataConsumerVisibility> ConsumerVisibility;
    // A missing list, provider, consumer or visibility interface leaves disNotUsed, so the item
    // still gets its say below.
    if (Consumer && Supports(Consumer, ConsumerVisibility)) Result = ConsumerVisibility->ItemVisibility(Item);
    TInterfacePtr<IJvDataItemVisibility> OwnVisibility;
    // A consumer's disFalse or disTrue stands. If it answers disIndeterminate (2) and the item
    // says disFalse (0), the result is 0; an item without the interface leaves the 2.
    if ((Result == disIndeterminate || Result == disNotUsed) &&
        Supports(static_cast<IInterface*>(Item), OwnVisibility))
        Result = OwnVisibility->OwnVisibility();
    return Result;
}

bool IsServiceOnlyInterface(const TGUID& IID) {
    return IID == IJvDataContextSensitive::IID();
}
