/*
 * Makes a filled edit, handing it back as a plain window control.
 */
#include "DemoEdit.h"

#include "platform/vcl/StdCtrls.h"

TWinControl* CreateDemoEdit(TWinControl* Parent, const char* Text) {
    auto* Edit = new TEdit(Parent);
    Edit->SetParent(Parent);
    Edit->SetText(Text);
    return Edit;
}
