/*
 * Keeps one shared hit-test object per class and hands it out again with only its position
 * renewed.
 */
#include "ui/grid/cxCustomGridHitTest.h"

#include "ui/foundation/cxControl.h"

#include <map>
#include <memory>

TCursor crcxGridHorzSize = crcxHorzSize;
TCursor crcxGridVertSize = crcxVertSize;
TCursor crcxGridRemove = crcxRemove;
TCursor crcxGridNoDrop = crcxNoDrop;
TCursor crcxGridDrag = crcxDrag;
TCursor crcxGridMultiDrag = crcxMultiDrag;

namespace {

// One instance per class, made on first use.
std::map<TcxCustomGridHitTestClass, std::unique_ptr<TcxCustomGridHitTest>>& HitTests() {
    static std::map<TcxCustomGridHitTestClass, std::unique_ptr<TcxCustomGridHitTest>> Cache;
    return Cache;
}

} // namespace

TcxCustomGridHitTest* cxGridHitTestOfClass(TcxCustomGridHitTestClass AClass, TPoint APos) {
    auto& Slot = HitTests()[AClass];
    if (!Slot) Slot.reset(AClass->CreateInstance());
    // An abstract class, or one without a default constructor, yields null; its slot stays empty
    // and is retried next time.
    if (!Slot) return nullptr;
    Slot->Pos = APos;
    return Slot.get();
}

// Pointers handed out earlier die here; a later query makes new instances.
void cxFinalizeGridHitTests() { HitTests().clear(); }
