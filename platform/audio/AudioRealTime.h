// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The audio threads that must never wait: the sound device's callback,
// which renders, and the clock that stands in for a device. Each marks itself; calls that can block
// (opening and stopping outputs, waiting, printing) check the mark in the
// builds that check thread rules (platform/ThreadRuleCheck.h), so a blocking
// call slipped into the real-time path fails loudly in the tests instead of
// as a dropout on a user's machine.

namespace platform {

// Marks the calling thread as real-time for the rest of its life.
void markAudioRealTimeThread();
bool isAudioRealTimeThread();

// Marks the calling thread real-time for as long as the section lasts: for
// a thread that plays a device's part only at times (a test's manual clock
// taking frames), so the rules hold while it renders and only then.
class AudioRealTimeSection {
public:
    AudioRealTimeSection();
    ~AudioRealTimeSection();
    AudioRealTimeSection(const AudioRealTimeSection&) = delete;
    AudioRealTimeSection& operator=(const AudioRealTimeSection&) = delete;

private:
    bool m_wasMarked;
};

// Makes the processor treat subnormal floats as zero on the calling thread.
// A filter fed silence decays into them, and arithmetic on them is many
// times slower: an audio thread must not slow down when the music stops.
void flushSubnormalsToZero();

// Asks the system to run the thread with system-wide id `threadId` (the
// calling thread's by default) first-in first-out at a modest real-time
// priority, above every normal thread and below the sound server's own:
// itself where it may, else through RealtimeKit. A thread already running
// real-time (a sound server's client thread) keeps what it has. Answers
// whether it runs real-time; where it is refused (no privilege, no
// real-time budget) the thread runs on at normal priority. The first answer
// is said once on the console. Called from a thread that is not marked
// real-time: the request may wait for the system bus. Each real-time thread
// of our own asks at its start; the device's callback thread is asked for
// once the device has called.
bool requestRealTimeScheduling(int threadId = 0);

// Aborts naming `operation` when called on a marked thread, in the builds
// that check thread rules.
void assertNotOnAudioRealTimeThread(const char* operation);

}
