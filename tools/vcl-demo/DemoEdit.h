// The framework's edit for the look-and-feel demo's containers, made in a
// unit of its own: the framework's standard controls cannot be included
// beside the painters.
#pragma once

class TWinControl;

// A new edit owned and parented by Parent, showing Text.
TWinControl* CreateDemoEdit(TWinControl* Parent, const char* Text);
