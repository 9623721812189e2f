// Forward declarations of the support library's utility classes.
#pragma once

class EJclError;
class EJclWin32Error;
class TJclDispatcherObject;
class TJclMutex;
class TJclCriticalSection;
class TJclIntfCriticalSection;
class TJclFileVersionInfo;
class TJvPersistent;
class TJvPersistentProperty;
class TUnitVersioning;
class TUnitVersioningModule;
class TUnitVersion;
struct TUnitVersionInfo;
class TJclTypeInfo;
class IJclInfoOutput;
