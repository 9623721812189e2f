// KELDRO_DIALOG_PNG names a folder for looking at the dialogs: a test shows
// the dialog there as "<Name>.png"; without it nothing is written.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline void LookAt(TCustomForm* F, const char* Name) {
    const char* Dir = std::getenv("KELDRO_DIALOG_PNG");
    if (!Dir) return;
    F->Show();
    UpdateWindow(F->GetHandle());
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowPng(F->GetHandle(), (std::string(Dir) + "/" + Name + ".png").c_str()));
}
