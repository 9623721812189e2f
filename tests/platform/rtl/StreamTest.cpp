/*
 * Exercises the memory, string, handle and file streams through their common calls for reading,
 * writing, seeking and copying, then the parts that concern files: open modes, error texts and
 * share modes. Two helpers move a whole file to or from a string, so a test can check the disk
 * through another handle than the one it is testing. Tests put a file stream in its own block
 * where the next step needs the handle gone. Share modes are tried twice, between two handles of
 * one process and against a forked child that holds the file.
 */
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Sizes the text from GetSize and fills it with ReadBuffer, which raises on a short read, so a
// file that ends early fails the test instead of giving back padding. A handle that denies reading
// still keeps this helper out.
AnsiString ReadAll(const AnsiString& Name) {
    TFileStream S(Name, fmOpenRead | fmShareDenyNone);
    AnsiString Text(static_cast<size_t>(S.GetSize()), '\0');
    S.ReadBuffer(Text.data(), static_cast<LongInt>(Text.size()));
    return Text;
}

// Closing the stream on return matters: fmCreate acts as exclusive, so a later open in the same
// test would be refused while it lived.
void WriteAll(const AnsiString& Name, const AnsiString& Text) {
    TFileStream S(Name, fmCreate);
    S.WriteBuffer(Text.data(), static_cast<LongInt>(Text.size()));
}

} // namespace

TEST(MemoryStream, WriteSeekReadAndSize) {
    TMemoryStream S;
    EXPECT_EQ(S.GetSize(), 0);
    S.WriteBuffer("Hello, world", 12);
    EXPECT_EQ(S.GetPosition(), 12);
    EXPECT_EQ(S.GetSize(), 12);
    EXPECT_EQ(std::string(static_cast<const char*>(S.GetMemory()), 12), "Hello, world");

    // Read returns a count instead of raising. From 7 of 12 bytes it delivers 12 - 7 = 5 of the 16
    // asked for, and at the end it delivers 0.
    S.SetPosition(7);
    char Buf[16] = {};
    EXPECT_EQ(S.Read(Buf, 16), 5); // only what is left
    EXPECT_EQ(std::string(Buf, 5), "world");
    EXPECT_EQ(S.Read(Buf, 4), 0);

    S.SetPosition(5);
    S.WriteBuffer("!", 1); // overwrite in place
    EXPECT_EQ(S.GetSize(), 12);
    S.SetSize(5);
    EXPECT_EQ(S.GetSize(), 5);
    EXPECT_EQ(S.GetPosition(), 5); // pulled back from 6
    // Growing from 5 back to 8 covers bytes that held "! w" before the shrink, so the zeros read
    // next cannot be leftovers: growth has to clear them.
    S.SetSize(8);
    S.SetPosition(5);
    EXPECT_EQ(S.Read(Buf, 3), 3);
    EXPECT_EQ(std::string(Buf, 3), std::string(3, '\0')); // grown bytes are zero

    // Clear gives up the memory as well as the content, hence the capacity of 0.
    S.Clear();
    EXPECT_EQ(S.GetSize(), 0);
    EXPECT_EQ(S.GetPosition(), 0);
    EXPECT_EQ(S.GetCapacity(), 0);
}

TEST(MemoryStream, WritingPastTheEndZeroFillsTheGap) {
    // The second case shrinks over written bytes first: the block still
    // holds them, so only the fill makes the gap read as zero.
    struct Case {
        const char* Before;
        Int64 ShrinkTo;
        Int64 WriteAt;
        // Built with an explicit length, because a plain literal would end at its first NUL.
        std::string Expected;
    } Cases[] = {
        {"", 0, 4, std::string("\0\0\0\0x", 5)},
        {"abcdefgh", 2, 6, std::string("ab\0\0\0\0x", 7)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Before);
        TMemoryStream S;
        S.WriteBuffer(C.Before, static_cast<LongInt>(std::strlen(C.Before)));
        S.SetSize(C.ShrinkTo);
        // The position may be set past the size, and the write then has to cover the gap. With
        // size 2 and position 6, bytes 2 to 5 are filled, x lands at 6 and the size becomes 7.
        S.SetPosition(C.WriteAt);
        S.WriteBuffer("x", 1);
        ASSERT_EQ(S.GetSize(), static_cast<Int64>(C.Expected.size()));
        EXPECT_EQ(std::string(static_cast<const char*>(S.GetMemory()), C.Expected.size()), C.Expected);
    }
}

TEST(MemoryStream, CapacityGrowsGeometrically) {
    TMemoryStream S;
    int Reallocations = 0;
    Int64 Last = S.GetCapacity();
    for (int I = 0; I < 200 * 1024; ++I) {
        Byte B = static_cast<Byte>(I);
        S.WriteBuffer(&B, 1);
        if (S.GetCapacity() != Last) {
            ++Reallocations;
            Last = S.GetCapacity();
        }
    }
    EXPECT_EQ(S.GetSize(), 200 * 1024);
    EXPECT_GE(S.GetCapacity(), S.GetSize());
    // Fixed steps of 8 KB would take 200 / 8 = 25 reallocations and fail here.
    EXPECT_LT(Reallocations, 20); // not one per 8 KB block
    // An early byte has to survive the later moves of the block. 1000 is stored as 1000 mod 256 =
    // 232.
    EXPECT_EQ(static_cast<const Byte*>(S.GetMemory())[1000], static_cast<Byte>(1000));
}

TEST(Stream, ReadBufferAndWriteBufferRaiseWithTheirTexts) {
    TMemoryStream S;
    S.WriteBuffer("abc", 3);
    // Two bytes are left after position 1, so a request for 3 falls short by one, while from 0 the
    // same request is met exactly.
    S.SetPosition(1);
    char Buf[8];
    EXPECT_EQ(MessageOf<EReadError>([&] { S.ReadBuffer(Buf, 3); }), "Stream read error");
    S.SetPosition(0);
    EXPECT_NO_THROW(S.ReadBuffer(Buf, 3));
    EXPECT_NO_THROW(S.ReadBuffer(Buf, 0)); // nothing asked, nothing wrong

    // A descriptor open for reading only refuses writes.
    int Fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(Fd, 0);
    {
        // The block ends the stream before the descriptor it works on is closed by hand.
        THandleStream H(Fd);
        EXPECT_EQ(H.GetHandle(), Fd);
        EXPECT_EQ(MessageOf<EWriteError>([&] { H.WriteBuffer("abc", 3); }), "Stream write error");
        // /dev/null is at its end from the start, so even one byte is too many. The error is asked
        // for as EStreamError to show that a read error can be caught under that wider type.
        EXPECT_EQ(MessageOf<EStreamError>([&] { H.ReadBuffer(Buf, 1); }), "Stream read error");
    }
    ::close(Fd);
}

TEST(Stream, SeekFormsAgree) {
    struct Case {
        Int64 Start;
        Int64 Offset;
        // OldOrigin and Origin name the same starting point in the two forms Seek accepts, a Word
        // and a TSeekOrigin. Both must give the same result, for example 10 - 4 = 6 from the end.
        Word OldOrigin;
        TSeekOrigin Origin;
        Int64 Expected;
    };
    const std::vector<Case> Cases = {
        {5, 2, soFromBeginning, soBeginning, 2},
        {5, 2, soFromCurrent, soCurrent, 7},
        {5, -3, soFromCurrent, soCurrent, 2},
        {5, 0, soFromEnd, soEnd, 10},
        {5, -4, soFromEnd, soEnd, 6},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Start << " " << C.Offset << " " << C.OldOrigin);
        TMemoryStream M;
        M.WriteBuffer("0123456789", 10);
        TStringStream T("0123456789");
        for (TStream* S : {static_cast<TStream*>(&M), static_cast<TStream*>(&T)}) {
            S->SetPosition(C.Start);
            EXPECT_EQ(S->Seek(C.Offset, C.OldOrigin), C.Expected);
            // The first Seek has moved the position, so it is put back. Without this the soCurrent
            // rows would add their offset twice: 5 + 2 + 2 = 9 instead of 7.
            S->SetPosition(C.Start);
            EXPECT_EQ(S->Seek(C.Offset, C.Origin), C.Expected);
            EXPECT_EQ(S->GetPosition(), C.Expected);
        }
    }
}

TEST(Stream, CopyFrom) {
    TStringStream Source("abcdefgh");
    // Only two bytes lie after 6, so a result of 8 shows that a count of 0 rewinds the source
    // first.
    Source.SetPosition(6);
    TMemoryStream Dest;
    EXPECT_EQ(Dest.CopyFrom(&Source, 0), 8); // 0: all of it, from the start
    EXPECT_EQ(std::string(static_cast<const char*>(Dest.GetMemory()), 8), "abcdefgh");

    Source.SetPosition(2);
    TStringStream Part;
    EXPECT_EQ(Part.CopyFrom(&Source, 3), 3); // from the position
    EXPECT_EQ(Part.GetDataString(), "cde");
    EXPECT_EQ(Source.GetPosition(), 5);

    // Only "gh" is left for a request of 5. A nonzero count asks for exactly that many bytes, so
    // the shortage raises instead of giving a smaller result.
    Source.SetPosition(6);
    EXPECT_THROW(Part.CopyFrom(&Source, 5), EReadError);

    // Bigger than the copy buffer.
    TMemoryStream Big, Copy;
    std::vector<char> Data(300000);
    for (size_t I = 0; I < Data.size(); ++I)
        Data[I] = static_cast<char>(I * 7);
    Big.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
    // Big stands at its end after the write, so this copy too depends on the rewind that a count
    // of 0 brings.
    EXPECT_EQ(Copy.CopyFrom(&Big, 0), 300000);
    EXPECT_EQ(std::memcmp(Copy.GetMemory(), Data.data(), Data.size()), 0);
}

TEST(StringStream, ReadWriteAndDataString) {
    TStringStream S("Hello");
    EXPECT_EQ(S.GetSize(), 5);
    EXPECT_EQ(S.ReadString(3), "Hel");
    // ReadString gives what is left, down to an empty string at the end, and does not raise. The
    // position is then 5, so the write below appends.
    EXPECT_EQ(S.ReadString(10), "lo");
    EXPECT_EQ(S.ReadString(1), "");
    S.WriteString(" there");
    EXPECT_EQ(S.GetDataString(), "Hello there");
    // Writing inside keeps what follows the written bytes.
    S.SetPosition(0);
    S.WriteString("J");
    EXPECT_EQ(S.GetDataString(), "Jello there");
    EXPECT_EQ(S.GetPosition(), 1);
    // Seeks stay within the text.
    EXPECT_EQ(S.Seek(Int64(100), soBeginning), 11);
    // From 11 a step of -100 would lead to -89 and is held at 0. A memory stream differs at the
    // other end, where its position may pass the size.
    EXPECT_EQ(S.Seek(Int64(-100), soCurrent), 0);
    S.SetSize(4);
    EXPECT_EQ(S.GetDataString(), "Jell");
}

TEST(FileStream, CreateWriteOpenRead) {
    TempDir Dir;
    AnsiString Name = Dir / "data.bin";
    {
        // The block closes the handle before ReadAll opens the file, which an fmCreate handle
        // would refuse.
        TFileStream S(Name, fmCreate);
        EXPECT_EQ(S.GetFileName(), Name);
        S.WriteBuffer("0123456789", 10);
        EXPECT_EQ(S.GetSize(), 10);
        S.SetPosition(3);
        char C;
        S.ReadBuffer(&C, 1); // fmCreate opens for reading too
        EXPECT_EQ(C, '3');
    }
    EXPECT_TRUE(FileExists(Name));
    EXPECT_EQ(ReadAll(Name), "0123456789");
    {
        TFileStream S(Name, fmOpenReadWrite | fmShareExclusive);
        // The position goes to 8 and the write takes it to 10. Cutting the file to 6 then drops
        // "XY" again and has to bring the position back as well.
        S.Seek(Int64(-2), soEnd);
        S.WriteBuffer("XY", 2);
        S.SetSize(6);
        EXPECT_EQ(S.GetPosition(), 6);
    }
    EXPECT_EQ(ReadAll(Name), "012345");
    {
        TFileStream S(Name, fmOpenWrite);
        EXPECT_EQ(S.GetPosition(), 0); // opening does not empty the file
        S.WriteBuffer("ab", 2);
        char C;
        // Read reports the failure as 0 bytes, whereas ReadBuffer on such a handle raises.
        EXPECT_EQ(S.Read(&C, 1), 0); // write-only
    }
    EXPECT_EQ(ReadAll(Name), "ab2345");
    WriteAll(Name, "z"); // fmCreate empties an existing file
    EXPECT_EQ(ReadAll(Name), "z");
}

TEST(FileStream, ErrorTexts) {
    TempDir Dir;
    AnsiString Missing = Dir / "missing.bin";
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream S(Missing, fmOpenRead); }),
              "Cannot open file \"" + AnsiString(PathToOS(Missing)) + "\". No such file or directory");
    // The expected texts pass the name through PathToOS, because the message shows the converted
    // path and not the one given by the caller.
    AnsiString NoDir = Dir / "nodir\\new.bin";
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream S(NoDir, fmCreate); }),
              "Cannot create file \"" + AnsiString(PathToOS(NoDir)) + "\". No such file or directory");
    AnsiString Folder = Dir / "";
    // A plain open() for reading accepts a directory, so this refusal has to come from a further
    // check.
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream S(Folder, fmOpenRead); }),
              "Cannot open file \"" + AnsiString(PathToOS(Folder)) + "\". Is a directory");
    // Both are stream errors.
    EXPECT_THROW(TFileStream(Missing, fmOpenRead), EStreamError);
}

// A file stream that stops short names its file and the reason after the
// plain text, which callers that match it still find at the start.
TEST(FileStream, ShortReadsAndWritesNameTheFileAndTheReason) {
    TempDir Dir;
    AnsiString Name = Dir / "short.bin";
    WriteAll(Name, "abc");
    const AnsiString Shown = "\"" + AnsiString(PathToOS(Name)) + "\"";
    char Buf[8];
    {
        TFileStream S(Name, fmOpenRead);
        // From byte 1 of 3 only 2 bytes can be read. The message gives that count, the 8 asked for
        // and the position where the read began, not where it stopped.
        S.SetPosition(1);
        EXPECT_EQ(MessageOf<EReadError>([&] { S.ReadBuffer(Buf, 8); }),
                  "Stream read error in " + Shown + ": the file ends early (2 of 8 bytes read at byte 1).");
        // The handle is open for reading only, so the system refuses the write with EBADF, and the
        // reason in the text is the strerror wording for it.
        EXPECT_EQ(MessageOf<EWriteError>([&] { S.WriteBuffer("x", 1); }),
                  "Stream write error in " + Shown + ": " + std::strerror(EBADF) + ".");
    }
    {
        TFileStream S(Name, fmOpenWrite);
        // Caught by hand instead of through MessageOf, because the ErrorCode is checked along with
        // the text.
        try {
            S.ReadBuffer(Buf, 1);
            ADD_FAILURE() << "nothing raised";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.GetMessage(), "Stream read error in " + Shown + ": " + std::strerror(EBADF) + ".");
            EXPECT_EQ(E.ErrorCode, EBADF);
        }
    }
    // A device that is always full stands for a full disk.
    if (::access("/dev/full", W_OK) == 0) {
        // Runs only where the device exists and can be written. A full disk has its own wording in
        // place of the strerror text, but ErrorCode still holds ENOSPC.
        TFileStream S("/dev/full", fmOpenWrite | fmShareDenyNone);
        try {
            S.WriteBuffer("abc", 3);
            ADD_FAILURE() << "nothing raised";
        } catch (const EWriteError& E) {
            EXPECT_EQ(E.GetMessage(), "Stream write error in \"/dev/full\": the disk is full.");
            EXPECT_EQ(E.ErrorCode, ENOSPC);
        }
    }
    // Streams of no file keep the plain texts.
    TMemoryStream Memory;
    EXPECT_EQ(MessageOf<EReadError>([&] { Memory.ReadBuffer(Buf, 1); }), "Stream read error");
}

TEST(FileStream, ShareModesBetweenHandles) {
    struct Case {
        Word First;
        Word Second;
        bool SecondOpens;
    };
    const Word R = fmOpenRead, W = fmOpenWrite, RW = fmOpenReadWrite;
    // Sharing is judged in both directions. The second open fails if the first handle's share mode
    // denies the access it wants, as with R | fmShareDenyWrite followed by W. It also fails if its
    // own share mode denies the access the first handle already has, as with RW | fmShareDenyNone
    // followed by R | fmShareDenyWrite.
    const std::vector<Case> Cases = {
        {R | fmShareDenyNone, R | fmShareDenyNone, true},
        {R | fmShareDenyNone, RW | fmShareDenyNone, true},
        {R | fmShareDenyWrite, R | fmShareDenyWrite, true},
        {R | fmShareDenyWrite, R | fmShareDenyNone, true},
        {R | fmShareDenyWrite, W | fmShareDenyNone, false},
        {R | fmShareDenyWrite, RW | fmShareDenyNone, false},
        {RW | fmShareDenyNone, R | fmShareDenyWrite, false},
        {RW | fmShareDenyNone, RW | fmShareDenyNone, true},
        {R | fmShareDenyRead, W | fmShareDenyNone, true},
        {R | fmShareDenyRead, R | fmShareDenyNone, false},
        {W | fmShareDenyNone, R | fmShareDenyRead, true},
        {R | fmShareDenyNone, R | fmShareDenyRead, false},
        {R | fmShareExclusive, R | fmShareDenyNone, false},
        {R | fmShareDenyNone, R | fmShareExclusive, false},
        {R | fmShareCompat, R | fmShareDenyNone, false}, // compat acts as exclusive
        {fmCreate, R | fmShareDenyNone, false},          // so does fmCreate
        {R | fmShareDenyNone, fmCreate, false},
    };
    TempDir Dir;
    AnsiString Name = Dir / "shared.bin";
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << C.First << " then " << C.Second);
        // Written anew for each case, since an fmCreate in the case before leaves the file empty.
        WriteAll(Name, "keep");
        {
            TFileStream First(Name, C.First);
            if (C.SecondOpens) {
                EXPECT_NO_THROW(TFileStream(Name, C.Second));
            } else {
                // The first words depend on whether the second mode creates or opens; the reason
                // is the same for both.
                AnsiString Expected =
                    AnsiString(C.Second == fmCreate ? "Cannot create file \"" : "Cannot open file \"") +
                    AnsiString(PathToOS(Name)) +
                    "\". The process cannot access the file because it is being used by another process.";
                try {
                    TFileStream Second(Name, C.Second);
                    ADD_FAILURE() << "second open succeeded";
                } catch (const EStreamError& E) {
                    EXPECT_EQ(E.GetMessage(), Expected);
                }
            }
        }
        // A refused fmCreate must not have emptied the file; a first fmCreate did.
        if (C.First != fmCreate) {
            EXPECT_EQ(ReadAll(Name), "keep");
        }
        // Once the first handle is gone, the second mode opens.
        EXPECT_NO_THROW(TFileStream(Name, C.Second));
    }
}

TEST(FileStream, ShareModesHoldAgainstAnotherProcess) {
    TempDir Dir;
    AnsiString Name = Dir / "other.bin";
    WriteAll(Name, "data");
    // The two pipes keep the processes in step. The child writes to Ready once it holds the file,
    // then waits on Done until the parent has tried its own opens.
    int Ready[2], Done[2];
    ASSERT_EQ(::pipe(Ready), 0);
    ASSERT_EQ(::pipe(Done), 0);
    pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::close(Ready[0]);
        ::close(Done[1]);
        // Becomes 0 only if the open and both pipe steps succeed, so an exception or a broken pipe
        // reaches the parent as a failed exit status.
        int Rc = 1;
        try {
            TFileStream S(Name, fmOpenRead | fmShareDenyWrite);
            char C = 'r';
            // S lives until the try block ends, so the file stays held while the child waits in
            // read.
            if (::write(Ready[1], &C, 1) == 1 && ::read(Done[0], &C, 1) == 1) Rc = 0;
        } catch (...) {
        }
        ::_exit(Rc);
    }
    ::close(Ready[1]);
    ::close(Done[0]);
    char C = 0;
    // If the child cannot open the file it exits without writing. The parent has closed its own
    // write end, so the read then returns 0 instead of waiting for good.
    bool ChildReady = ::read(Ready[0], &C, 1) == 1;
    if (!ChildReady) {
        ::close(Done[1]);
        ::waitpid(Child, nullptr, 0);
        ::close(Ready[0]);
        // FAIL leaves the test at once, which is why the child is waited for and the pipe ends are
        // closed before it.
        FAIL() << "the other process could not open the file";
    }
    // The child reads and denies writing, so a write open must fail here while a read open passes.
    EXPECT_THROW(TFileStream(Name, fmOpenWrite | fmShareDenyNone), EFOpenError);
    EXPECT_NO_THROW(TFileStream(Name, fmOpenRead | fmShareDenyNone));
    C = 'd';
    ASSERT_EQ(::write(Done[1], &C, 1), 1);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    // The child has been waited for, so its hold on the file is gone and the mode refused above
    // now opens.
    EXPECT_NO_THROW(TFileStream(Name, fmOpenWrite | fmShareDenyNone));
    for (int Fd : {Ready[0], Ready[1], Done[0], Done[1]})
        ::close(Fd);
}

TEST(MemoryStream, LoadAndSaveFiles) {
    TempDir Dir;
    AnsiString Name = Dir / "mem.bin";
    TMemoryStream S;
    // The CR LF pairs must come through byte for byte, with no conversion of line ends.
    std::string Data = "line one\r\nline two\r\n";
    S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
    S.SaveToFile(Name);
    EXPECT_EQ(ReadAll(Name), Data);

    TMemoryStream L;
    // Loading replaces old content: the size afterwards must be 20, not 14 + 20 = 34.
    L.WriteBuffer("junk that goes", 14);
    L.LoadFromFile(Name);
    EXPECT_EQ(L.GetPosition(), 0);
    ASSERT_EQ(L.GetSize(), static_cast<Int64>(Data.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(L.GetMemory()), Data.size()), Data);

    TStringStream Out;
    L.SaveToStream(&Out);
    EXPECT_EQ(Out.GetDataString(), Data);
    TStringStream In("xyz");
    In.SetPosition(2);
    L.LoadFromStream(&In); // from the start, whatever the position
    EXPECT_EQ(L.GetSize(), 3);
    EXPECT_THROW(L.LoadFromFile(Dir / "none.bin"), EFOpenError);
}
