// TPersistent: the base of everything that can be assigned, streamed and
// named in a property path (components, collections, fonts, options).
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Object.h"

class TPersistent : public TObject {
    K_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;

    // Copies Source into this object. The base asks Source to assign itself
    // to this object (AssignTo); when nobody knows how, EConvertError
    // "Cannot assign a <source class or nil> to a <this class>".
    virtual void Assign(TPersistent* Source);

    // The object that owns this one in a property path (a collection for its
    // items, the component for an owned sub-object); null at the top.
    virtual TPersistent* GetOwner() { return nullptr; }

    // The dotted path used by streaming and designers: the class name,
    // prefixed by the owner's path when that is not empty.
    virtual AnsiString GetNamePath();

    // Declares data streamed besides the published properties (through
    // TFiler::DefineProperty / DefineBinaryProperty). Nothing by default.
    virtual void DefineProperties(TFiler* Filer);

    // Copies this object into Dest; the base refuses with the assign error.
    virtual void AssignTo(TPersistent* Dest);

    // Raises "Cannot assign a %s to a %s" for Source into this object.
    [[noreturn]] void AssignError(TPersistent* Source);
};

using TPersistentClass = const TMetaClass*;
