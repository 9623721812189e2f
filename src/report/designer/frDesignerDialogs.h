// Puts the designer's dialogs into its table of entry points; the designer
// unit does it when it starts up.
#pragma once

void frRegisterDesignerDialogs();
