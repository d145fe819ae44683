#pragma once

#include "preflight/PreflightRun.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// What the worker threads report, held for the message thread, which collects
// it a slice at a time. Posting costs a worker a short lock; what waits is
// coalesced, so the message thread's work follows what changed, not how often
// the workers reported:
//   - a report update merges into the update of the same run that waits;
//   - log lines of one run gather into one batch;
//   - a "latest" message (progress) replaces the waiting one of its kind;
//   - every other message is kept as it is.
// Nothing is lost and nothing overtakes a message posted before it: a waiting
// update or latest message takes in a newer one only while no plain message was
// posted after it, and log lines keep their order.
class RunMailbox
{
public:
    using ReportUpdate = chanfold::ReportUpdate;

    // Folds `newer` into `waiting`, so that applying the result has the effect
    // of applying `waiting`, then `newer`.
    static void mergeReportUpdates (ReportUpdate& waiting, const ReportUpdate& newer);

    // Called (on the posting thread) after a plain message is posted, so the
    // message thread can collect it at once instead of at its next collection:
    // such messages end runs and change states. Set before anything is posted.
    void setWakeUp (std::function<void()> wakeUp);

    // --- Worker side (any thread) ---------------------------------------------
    void post (std::function<void()> message);
    void postLatest (int kind, std::function<void()> message);
    void postReportUpdate (int generation, const ReportUpdate& update);
    void postLogLine (int generation, const juce::String& line, chanfold::LineKind kind);

    // --- Message thread ---------------------------------------------------------
    struct Receiver
    {
        std::function<void (int generation, const ReportUpdate& update)> reportUpdate;
        std::function<void (int generation, const chanfold::KindedLines& lines)> logLines;
    };

    // Delivers what waits, oldest first, until nothing is left or the deadline
    // (a Time::getMillisecondCounterHiRes value) has passed. Report updates and
    // log lines go in slices of at most `sliceLines` lines; the rest of one
    // waits at the front. True when nothing is left.
    bool deliver (const Receiver& receiver, double deadlineMs, int sliceLines = defaultSliceLines);

    bool isEmpty() const;

    static constexpr int defaultSliceLines = 400;

private:
    struct Entry
    {
        enum class Kind { message, latest, reportUpdate, logLines };

        Kind kind = Kind::message;
        int tag = 0;                        // the kind of a latest message, the generation of lines and updates
        std::function<void()> message;
        ReportUpdate update;                // log lines are kept in its lines too
        size_t firstUndelivered = 0;        // lines before it were delivered in earlier slices
    };

    // The newest entry of this kind and tag that no plain message follows, or none.
    Entry* findMergeable (Entry::Kind kind, int tag);

    // The next thing to deliver, taken off the front (a slice of a long entry).
    bool takeNext (Entry& taken, int sliceLines);

    mutable std::mutex lock;
    std::deque<Entry> entries;
    std::function<void()> wake;
};
