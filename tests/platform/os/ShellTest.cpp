#include "OsTestSupport.h"

#include "platform/os/Shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The returned HINSTANCE is really a number: above 32 means success, and smaller values are SE_ERR
// codes.
LONG_PTR Code(HINSTANCE Result) {
    return reinterpret_cast<LONG_PTR>(Result);
}

TEST(Shell, OnlyOpenOfWebAndMailLinks) {
    struct TCase {
        const char* Verb;
        const char* File;
        bool Opens;
    };
    const TCase Cases[] = {
        {"open", "http://www.example.com/", true},
        {"OPEN", "https://www.example.com/detector?a=1&b=2", true},
        {"open", "mailto:info@example.com?subject=Keldro", true},
        {"open", "HTTPS://EXAMPLE.COM", true},
        {"print", "http://www.example.com/", false},
        {"explore", "https://www.example.com/", false},
        {"open", "file:///etc/passwd", false},
        {"open", "/usr/bin/xterm", false},
        {"open", "ftp://example.com", false},
        {"open", "http://", false},
        {"open", "https://example.com/\nrm", false},
        {"open", "", false},
        {"open", "www.example.org", true},
        {"open", "WWW.Example.org/detector", true},
        {"open", "www.", false},
        {"open", "wwwexample.org", false},
        {"open", "  http://example.com  ", true},
        {"open", " \t ", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        EXPECT_EQ(IsShellOpenTarget(C.Verb, C.File), C.Opens);
    }
}

// The desktop gets the link without the blanks around it, and a bare web
// address as the http address it stands for.
TEST(Shell, TheOpenerGetsTheLinkAsTheDesktopOpensIt) {
    struct TCase {
        const char* File;
        const char* Opened; // empty: refused
    };
    const TCase Cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"Www.Example.org/a?b=1", "http://Www.Example.org/a?b=1"},
        {"  www.example.org\t", "http://www.example.org"},
        {" https://example.com/ ", "https://example.com/"},
        {"\r\nmailto:info@example.com", "mailto:info@example.com"},
        {"http://www.example.org", "http://www.example.org"},
        {"  ", ""},
        {"www.\x01x", ""},
        {"example.org", ""},
    };
    std::vector<AnsiString> Started;
    // The lambda refers to the local list, so it has to be removed before the function returns;
    // the call with nullptr at the end does that.
    SetShellLauncher([&](const AnsiString& Target) {
        Started.push_back(Target);
        return true;
    });
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        EXPECT_EQ(ShellOpenTarget("open", C.File), C.Opened);
        // Emptied for each row, so the list shows this call's launch alone and must stay empty for
        // a refused target.
        Started.clear();
        const LONG_PTR Result = Code(ShellExecuteA(nullptr, "OPEN", C.File, nullptr, nullptr, SW_SHOWNORMAL));
        if (*C.Opened) {
            EXPECT_GT(Result, 32);
            EXPECT_EQ(Started, std::vector<AnsiString>{C.Opened});
        } else {
            EXPECT_EQ(Result, SE_ERR_NOASSOC);
            EXPECT_TRUE(Started.empty());
        }
    }
    SetShellLauncher(nullptr);
}

TEST(Shell, ShellExecuteHandsTheTargetToTheOpener) {
    std::vector<AnsiString> Started;
    SetShellLauncher([&](const AnsiString& Target) {
        Started.push_back(Target);
        return true;
    });
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "mailto:info@example.com?subject=Keldro", nullptr, nullptr,
                                 SW_SHOWNORMAL)),
              32);
    // A null verb counts as "open". The byte E9 is é in the ANSI code page and has to reach the
    // opener as the two UTF-8 bytes C3 A9.
    EXPECT_GT(
        Code(ShellExecuteA(nullptr, nullptr, "http://example.com/caf\xE9", nullptr, nullptr, SW_SHOWNORMAL)),
        32);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "notepad.exe", nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    // A link that would open by itself is refused once parameters come with it, so nothing extra
    // can reach the opener.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "http://example.com", "--flag", nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    // Of the four calls so far only the first two were launched; the refused ones never reached
    // the launcher.
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[0], "mailto:info@example.com?subject=Keldro");
    EXPECT_EQ(Started[1], "http://example.com/caf\xC3\xA9"); // ANSI é handed over as UTF-8
    // A launcher that returns false means the opener did not start, which the caller sees as
    // SE_ERR_FNF and not as a refused target.
    SetShellLauncher([](const AnsiString&) { return false; });
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "http://example.com", nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_FNF);
    SetShellLauncher(nullptr);
}

TEST(Shell, TheRecorderSeesEveryCallAsItArrives) {
    struct TCall {
        AnsiString Verb, File;
        INT Show;
    };
    constexpr INT ShowMaximized = 3;
    std::vector<TCall> Calls;
    int Started = 0;
    // The comma expression counts the launch and then returns true, so ShellExecuteA takes each
    // one as started.
    SetShellLauncher([&](const AnsiString&) { return ++Started, true; });
    SetShellExecuteRecorder([&](const AnsiString& Verb, const AnsiString& File, INT Show) {
        Calls.push_back({Verb, File, Show});
    });
    ShellExecuteA(nullptr, "OPEN", "http://example.com", nullptr, nullptr, ShowMaximized);
    ShellExecuteA(nullptr, "OPEN", "  http://example.com", nullptr, nullptr, ShowMaximized);
    // Null verb and file are recorded as empty strings, but nothing is launched. That is why three
    // calls are recorded and three launches counted, though four calls are made: this one launches
    // nothing, and the one after it is not recorded.
    ShellExecuteA(nullptr, nullptr, nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    SetShellExecuteRecorder(nullptr);
    ShellExecuteA(nullptr, "open", "http://example.com", nullptr, nullptr, SW_SHOWNORMAL);
    SetShellLauncher(nullptr);
    ASSERT_EQ(Calls.size(), 3u) << "nothing recorded once the recorder is gone";
    EXPECT_EQ(Calls[0].Verb, "OPEN");
    EXPECT_EQ(Calls[0].File, "http://example.com");
    EXPECT_EQ(Calls[0].Show, ShowMaximized);
    EXPECT_EQ(Calls[1].File, "  http://example.com") << "the target is recorded as it was given";
    EXPECT_EQ(Calls[2].Verb, "");
    EXPECT_EQ(Calls[2].File, "");
    EXPECT_EQ(Started, 3) << "leading blanks are dropped for the desktop";
}

TEST(Shell, TheChildGetsTheTargetAsOneArgumentWithoutAShell) {
    TTempFolder Folder;
    // A stand-in opener that writes down how many arguments it got and the
    // first one.
    const std::string Out = Folder.Path() + "/args.txt";
    // The script writes the argument count on one line and the first argument after it. A target
    // split at its blank would give a count above 1.
    Folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + Out + "'\n");
    chmod((Folder.Path() + "/bin/xdg-open").c_str(), 0755);
    const char* OldPath = std::getenv("PATH");
    std::string Saved = OldPath ? OldPath : "";
    setenv("PATH", (Folder.Path() + "/bin:" + Saved).c_str(), 1);
    // Holds a blank, a semicolon, a redirection, a pipe and a command substitution; a shell would
    // act on each of them, but here they must arrive as plain text.
    const AnsiString Target = "https://example.com/a b;echo pwned>x|$(id)";
    // The output file is read right after this, so the call must not return before the child has
    // written it.
    EXPECT_EQ(ShellSpawn({"xdg-open", Target}, true), 0);
    setenv("PATH", Saved.c_str(), 1);
    std::ifstream In(Out);
    std::stringstream Text;
    Text << In.rdbuf();
    EXPECT_EQ(Text.str(), "1\n" + Target);
    // A program that cannot be started gives -1, which keeps it apart from the 0 of the child that
    // ran to its end.
    EXPECT_EQ(ShellSpawn({"/no/such/program"}, true), -1);
}

} // namespace

// Without a program for mail links the opener would start, find none and
// end without a word: the call says that nothing opens the link instead.
// Web links are left to the opener.
TEST(Shell, AMailLinkWithoutAMailProgramIsNotOpened) {
    struct TCase {
        const char* Handler; // what xdg-mime names; empty: none
        const char* Target;
        std::intptr_t Result;
    };
    // An answer of just a line break counts as no handler, like an empty one, and the scheme is
    // recognised in capitals too. The web link opens even with no handler, because the check
    // covers mail links only.
    const TCase Cases[] = {
        {"", "mailto:?subject=Keldro", SE_ERR_FNF},
        {"\n", "MAILTO:someone", SE_ERR_FNF},
        {"mail.desktop", "mailto:?subject=Keldro", 42},
        {"", "https://example.com", 42},
    };
    const char* OldPath = std::getenv("PATH");
    const std::string SavedPath = OldPath ? OldPath : "";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Target) + " with \"" + C.Handler + "\"");
        TTempFolder Folder;
        Folder.Write("bin/xdg-mime", std::string("#!/bin/sh\nprintf '") + C.Handler + "'\n");
        // Write creates an ordinary file, so the execute bit has to be added before the script can
        // be found as a program.
        chmod((Folder.Path() + "/bin/xdg-mime").c_str(), 0755);
        // The opener stands in as a program that does nothing; a link to it
        // is resolved when it starts, not later by a script's interpreter.
        ASSERT_EQ(0, ::symlink("/bin/true", (Folder.Path() + "/bin/xdg-open").c_str()));
        // Built from the saved PATH each time, so the removed folders of earlier rows do not pile
        // up in it.
        setenv("PATH", (Folder.Path() + "/bin:" + SavedPath).c_str(), 1);
        EXPECT_EQ(C.Result, reinterpret_cast<std::intptr_t>(
                                ShellExecute(nullptr, "open", C.Target, nullptr, nullptr, SW_SHOWNORMAL)));
    }
    setenv("PATH", SavedPath.c_str(), 1);
}
