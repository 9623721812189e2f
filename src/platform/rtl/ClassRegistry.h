// The class registry: classes found by name when a stream or a settings
// store creates objects (FindClass raising, GetClass answering null).
#pragma once

#include "platform/rtl/Object.h"

#include <initializer_list>

// Registers the class under its name, and its ancestors down to TPersistent
// (those not registered yet). A different class already registered under the
// same name raises EFilerError "A class named %s already exists"; registering
// the same class again does nothing.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
// Registers the class under another name as well.
void RegisterClassAlias(TClass AClass, const AnsiString& Alias);
// Removes every name under which the class is registered.
void UnRegisterClass(TClass AClass);
void UnRegisterClasses(std::initializer_list<TClass> Classes);
// The class registered under the name (case-insensitive); null when none.
TClass GetClass(const AnsiString& AClassName);
// As GetClass; EClassNotFound "Class %s not found" when none.
TClass FindClass(const AnsiString& ClassName);
// Design-time grouping of classes; nothing to do at run time.
inline void GroupDescendentsWith(TClass, TClass) {}
