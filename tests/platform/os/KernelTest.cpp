/*
 * Fixes what the Win32-style system calls answer on this platform: error codes and their texts,
 * the version, user and machine names, folders, process ID and time. Expected values are either
 * constants or come from the POSIX call next to the check. Calls that fill a buffer are also tried
 * with one too small, because each has its own way of counting the terminating zero.
 */
#include "OsTestSupport.h"

#include "platform/os/Kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {

TEST(LastError, BelongsToTheThread) {
    SetLastError(ERROR_LOCK_VIOLATION);
    // Starts at 1, so the 0 expected below can only have come from the new thread.
    DWORD Other = 1;
    std::thread([&] { Other = GetLastError(); }).join();
    EXPECT_EQ(Other, 0u);
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
}

TEST(SysErrorMessage, TextsOfTheCodesTheLayerProduces) {
    struct TCase {
        DWORD Code;
        const char* Text;
    };
    // A code without a text of its own falls back to its number, with two spaces after the period,
    // as for 4242. The texts carry no period or line break at the end.
    const TCase Cases[] = {
        {0, "The operation completed successfully"},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
        {ERROR_ACCESS_DENIED, "Access is denied"},
        {ERROR_GEN_FAILURE, "A device attached to the system is not functioning"},
        {ERROR_LOCK_VIOLATION,
         "The process cannot access the file because another process has locked a portion of the file"},
        {ERROR_OPERATION_ABORTED,
         "The I/O operation has been aborted because of either a thread exit or an application request"},
        {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected"},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists"},
        {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller"},
        {4242, "System Error.  Code: 4242"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Code);
        EXPECT_EQ(SysErrorMessage(static_cast<Integer>(C.Code)), C.Text);
    }
}

TEST(GetVersionEx, OneFixedAnswer) {
    OSVERSIONINFOA Info{};
    Info.dwOSVersionInfoSize = sizeof(Info);
    ASSERT_TRUE(GetVersionExA(&Info));
    EXPECT_EQ(Info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(Info.dwMajorVersion, 5u);
    EXPECT_EQ(Info.dwMinorVersion, 1u);
    EXPECT_EQ(Info.dwBuildNumber, 2600u);
    EXPECT_STREQ(Info.szCSDVersion, "Service Pack 3");
    OSVERSIONINFOEXA Ex{};
    // The size field tells the call which of the two structures it was given, so it must be set
    // before the cast hides the type.
    Ex.dwOSVersionInfoSize = sizeof(Ex);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&Ex)));
    EXPECT_EQ(Ex.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(Ex.wServicePackMajor, 3);
    // 100 is the size of neither structure, so the call refuses it.
    Info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&Info));
}

TEST(UserAndMachine, NamesWithTheBufferRules) {
    char Name[256];
    DWORD Size = sizeof(Name);
    ASSERT_TRUE(GetUserNameA(Name, &Size));
    // On success the user name's size includes the terminating zero; the computer name's size
    // below does not.
    EXPECT_EQ(Size, std::strlen(Name) + 1);
    EXPECT_GT(std::strlen(Name), 0u);
    DWORD Small = 1;
    EXPECT_FALSE(GetUserNameA(Name, &Small));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // After a refusal the size holds the room needed, zero included, so a caller can allocate that
    // much and try again.
    EXPECT_EQ(Small, Size);

    char Computer[MAX_COMPUTERNAME_LENGTH + 1];
    Size = sizeof(Computer);
    ASSERT_TRUE(GetComputerNameA(Computer, &Size));
    EXPECT_EQ(Size, std::strlen(Computer));
    EXPECT_LE(Size, MAX_COMPUTERNAME_LENGTH);
    // The machine name is handed out in capitals, whatever the host calls itself.
    for (const char* P = Computer; *P; ++P)
        EXPECT_FALSE(*P >= 'a' && *P <= 'z');
    Small = 1;
    EXPECT_FALSE(GetComputerNameA(Computer, &Small));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    // The failing call does count the zero, hence one more than the successful call reported.
    EXPECT_EQ(Small, Size + 1);
}

TEST(SpecialFolders, ApplicationDataFollowsXdg) {
    const char* Old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string Saved = Old ? Old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/keldro-config", 1);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), "/tmp/keldro-config");
    // The XDG rules accept absolute paths only, so the default below the home folder applies.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), GetSpecialFolderPath(CSIDL_PERSONAL) + "/.config");
    // A variable that was not set is removed again, since an empty one would not be the same state
    // for later tests.
    if (Old)
        setenv("XDG_CONFIG_HOME", Saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetSpecialFolderPath(0x7777), "");
    char Temp[MAX_PATH];
    DWORD Length = GetTempPathA(sizeof(Temp), Temp);
    ASSERT_GT(Length, 0u);
    EXPECT_EQ(Temp[Length - 1], '/');
    // When the buffer is too small, the result is the size needed with the terminating zero, not
    // the length.
    EXPECT_EQ(GetTempPathA(1, Temp), Length + 1);
}

TEST(ProcessAndTime, IdAndLocalTime) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    time_t Before = time(nullptr);
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    std::tm Parts{};
    localtime_r(&Before, &Parts);
    // tm_year counts from 1900, while wYear is the full year.
    EXPECT_EQ(Now.wYear, Parts.tm_year + 1900);
    EXPECT_GE(Now.wMonth, 1);
    EXPECT_LE(Now.wMonth, 12);
    EXPECT_LE(Now.wMilliseconds, 999);
    EXPECT_LE(Now.wDayOfWeek, 6);
}

} // namespace
