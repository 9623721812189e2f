// Takes arbitrary bytes as the per-user registry store and reads the
// designer's options and the designer window's placement from it. The
// options always come out usable (a grid step above 0, a name column of at
// least 20 pixels), and what is written back reads back the same.
#include "DesignerStore.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerSettings.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Same(const TfrDesignerOptions& A, const TfrDesignerOptions& B) {
    return A.GridSize == B.GridSize && A.GridAlign == B.GridAlign && A.GridShow == B.GridShow &&
           A.Units == B.Units && A.GrayButtons == B.GrayButtons && A.EditAfterInsert == B.EditAfterInsert &&
           A.ShowContentsWhileMoving == B.ShowContentsWhileMoving && A.PagePosition == B.PagePosition &&
           A.BandTitles == B.BandTitles && A.LocalizedPropNames == B.LocalizedPropNames &&
           A.UnlimitedHeight == B.UnlimitedHeight && A.DisableUndo == B.DisableUndo &&
           A.SyntaxHighlight == B.SyntaxHighlight && A.SplitPos == B.SplitPos &&
           A.InspectorVisible == B.InspectorVisible && A.FieldsWindowVisible == B.FieldsWindowVisible;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    WriteDesignerStore(Data, Size);
    for (bool FirstInstance : {true, false}) {
        const TfrDesignerOptions O = frReadDesignerOptions(FirstInstance);
        if (O.GridSize <= 0 || O.SplitPos < frMinSplitPos) std::abort();
        if (!FirstInstance && O.FieldsWindowVisible) std::abort();
    }
    {
        TForm Form(nullptr);
        Form.SetName("frDesignerForm");
        RestoreFormPosition(&Form);
    }
    const TfrDesignerOptions Read = frReadDesignerOptions(true);
    frWriteDesignerOptions(Read);
    if (!Same(frReadDesignerOptions(true), Read)) std::abort();
    return 0;
}
