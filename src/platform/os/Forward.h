// Forward declarations of the OS layer's classes and records.
#pragma once

class TOsObject;
class TByteCollation;
class TAlertableThread;
class TIoSource;
struct TPendingIo;
class THidBackend;
class THidOpenDevice;
struct THidReportInfo;
struct THidIdentity;
struct THidInterface;
class TVirtualHidDevice;
struct TVirtualHidSetup;
class TSoundSink;
class TRecordingSoundSink;
struct TSoundEvent;
struct TWaveFormat;
struct TWaveSound;
struct THidPreparsedData;
