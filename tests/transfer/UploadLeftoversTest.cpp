// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/UploadLeftovers.h"

#include "tests/audio/TemporaryDirectory.h"
#include "transfer/IncomingFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs `body` in a process of its own, as the program would run, and
// answers how that process ended.
int statusOfChild(const std::function<void()>& body)
{
    // Output still buffered at the fork would be copied into the child, and std::exit there would
    // write it out a second time.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        // A body that returns goes on to _exit, which runs no exit handlers and keeps the child
        // out of the remaining tests. A body that wants its handlers run has to call std::exit
        // itself.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status, to be read with WIFSIGNALED and WTERMSIG, not an exit code.
    return status;
}

TEST(UploadLeftovers, AnUploadUnderWayGoesWhenTheProgramEndsOrIsTold)
{
    struct Case {
        int line;
        std::function<void()> end;
        bool signalled;
        int signal;
    };
    const Case cases[] = {
        { __LINE__, [] { std::exit(0); }, false, 0 },
        { __LINE__, [] { std::raise(SIGTERM); }, true, SIGTERM },
        { __LINE__, [] { std::raise(SIGINT); }, true, SIGINT },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        fixtures::TemporaryDirectory music;
        // The child leaves through std::exit or a signal, neither of which unwinds this stack, so
        // its copy of `music` is never destroyed and the directory is still there for the parent
        // to inspect.
        int status = statusOfChild([&] {
            upload_leftovers::removeOnExit();
            // Never closed: the program ends in the middle of the upload.
            static auto* upload = new IncomingFile(music.path().string());
            // The object is reached through a static pointer and never deleted, so no destructor
            // of it can account for the file being gone.
            upload->write("RIFF", 4);
            test.end();
        });
        // Cleaning up must not turn a death by signal into an ordinary exit: SIGTERM and SIGINT
        // still have to show in the status.
        EXPECT_EQ(WIFSIGNALED(status), test.signalled) << "it ends as it would have";
        if (test.signalled) {
            EXPECT_EQ(WTERMSIG(status), test.signal);
        }
        EXPECT_TRUE(std::filesystem::is_empty(music.path()));
    }
}

TEST(UploadLeftovers, AKeptRecordStaysWhenTheProgramEnds)
{
    fixtures::TemporaryDirectory music;
    statusOfChild([&] {
        upload_leftovers::removeOnExit();
        static auto* upload = new IncomingFile(music.path().string());
        upload->write("RIFF", 4);
        upload->close();
        // The upload is closed and given its final name before the signal arrives, so the removal
        // armed at the start must no longer reach it.
        upload->keepAs(music.file("kept.wav").string());
        std::raise(SIGTERM);
    });
    EXPECT_TRUE(std::filesystem::exists(music.file("kept.wav")));
}

TEST(UploadLeftovers, OnlyTheProgramsOwnPatternNamesAnUpload)
{
    struct Case {
        int line;
        std::string name;
        bool upload;
    };
    // A match needs the leading dot, the prefix and then exactly six letters or digits up to the
    // end: AbC12 has five, AbC1234 has seven, and AbC.23 has six characters but one is a dot.
    const Case cases[] = {
        { __LINE__, ".solmira-upload-AbC123", true },
        { __LINE__, ".solmira-upload-000000", true },
        { __LINE__, ".solmira-upload-AbC12", false },
        { __LINE__, ".solmira-upload-AbC1234", false },
        { __LINE__, ".solmira-upload-AbC.23", false },
        { __LINE__, ".solmira-upload-", false },
        { __LINE__, "solmira-upload-AbC123", false },
        { __LINE__, ".solmira-upload-AbC123.wav", false },
        { __LINE__, "loop.wav", false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(upload_leftovers::isUploadName(test.name), test.upload);
    }
}

}
