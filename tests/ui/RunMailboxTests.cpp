// The mailbox between the worker threads and the message thread: what waits is
// coalesced, nothing is lost, nothing overtakes what was posted before it.

#include "runs/RunMailbox.h"

#include <gtest/gtest.h>

#include <thread>

using chanfold::KindedLines;
using chanfold::LineKind;

namespace
{
    // Lines as "a,b,c"; a line of another kind than text is marked "a[k]".
    juce::String shown (const KindedLines& lines)
    {
        juce::StringArray texts;

        // A kind is shown as its number in the enum, so expected texts further down, such as "001
        // a[3]" for a file line, change if LineKind is reordered. Plain text stays unmarked.
        for (int i = 0; i < lines.size(); ++i)
            texts.add (lines.texts[i] + (lines.kindOf (i) == LineKind::text ? "" : "[" + juce::String ((int) lines.kindOf (i)) + "]"));

        return texts.joinIntoString (",");
    }

    // Records what the mailbox delivers, in order, as short texts.
    struct Recorder
    {
        juce::StringArray events;
        RunMailbox::Receiver receiver;

        // Both callbacks hold this, so a Recorder has to stay where it was built: those of a copy
        // would still write into the first one's events.
        Recorder()
        {
            receiver.logLines = [this] (int generation, const KindedLines& lines)
            {
                events.add ("lines " + juce::String (generation) + ": " + shown (lines));
            };
            receiver.reportUpdate = [this] (int generation, const chanfold::ReportUpdate& u)
            {
                events.add ("update " + juce::String (generation) + " from " + juce::String (u.firstLine) + ": "
                            + shown (u.lines));
            };
        }

        // The text is copied into the returned function and reaches events only when the mailbox
        // runs it, so events shows the order of delivery, not of posting.
        std::function<void()> message (const juce::String& text)
        {
            return [this, text] { events.add (text); };
        }
    };

    // Too far off to be reached, so a delivery goes on until nothing waits. The tests pass 0.0
    // where the deadline has to be over already.
    constexpr double noDeadline = 1.0e300;

    chanfold::ReportUpdate update (int firstLine, const juce::StringArray& lines)
    {
        chanfold::ReportUpdate u;
        u.firstLine = firstLine;
        u.lines = KindedLines::ofText (lines);
        return u;
    }

    // An update whose lines that start with a digit are file lines.
    chanfold::ReportUpdate kindedUpdate (int firstLine, const juce::StringArray& lines)
    {
        chanfold::ReportUpdate u;
        u.firstLine = firstLine;

        // For an empty line, line[0] is the terminating zero, which is no digit, so the line
        // counts as text.
        for (const auto& line : lines)
            u.lines.add (juce::CharacterFunctions::isDigit (line[0]) ? LineKind::fileLine : LineKind::text, line);

        return u;
    }
}

TEST (RunMailbox, CoalescesWhatWaitsWithoutReorderingOrLosingAnything)
{
    struct Case
    {
        const char* name;
        std::function<void (RunMailbox&, Recorder&)> post;
        juce::StringArray delivered;
    };

    const Case cases[] = {
        { "log lines of one run gather into one batch, around progress that replaces its predecessor",
          [] (RunMailbox& m, Recorder& r)
          {
              // The newest progress takes the place of the first one in the queue, not a new place
              // at the end: "progress 3" is delivered ahead of lines that were posted before it.
              m.postLatest (1, r.message ("progress 1"));
              m.postLogLine (3, "a", LineKind::text);
              m.postLogLine (3, "b", LineKind::text);
              m.postLatest (1, r.message ("progress 2"));
              m.postLogLine (3, "c", LineKind::text);
              m.postLatest (1, r.message ("progress 3"));
          },
          { "progress 3", "lines 3: a,b,c" } },

        { "a plain message is never overtaken: later lines and progress wait behind it",
          [] (RunMailbox& m, Recorder& r)
          {
              // "finished" acts as a barrier. Without it "progress 2" would replace "progress 1"
              // and "b" would join "a"; behind it both start entries of their own.
              m.postLatest (2, r.message ("progress 1"));
              m.postLogLine (3, "a", LineKind::text);
              m.post (r.message ("finished"));
              m.postLogLine (3, "b", LineKind::text);
              m.postLatest (2, r.message ("progress 2"));
          },
          { "progress 1", "lines 3: a", "finished", "lines 3: b", "progress 2" } },

        { "report updates of one run merge; another run's do not",
          [] (RunMailbox& m, Recorder&)
          {
              // Each update cuts the waiting lines at its first line, then adds its own. The
              // second keeps h1 and h2 and drops "Reading a"; the last keeps three lines and drops
              // "Reading b". It still merges although run 5 was posted in between.
              m.postReportUpdate (4, update (0, { "h1", "h2", "Reading a" }));
              m.postReportUpdate (4, update (2, { "001 a", "Reading b" }));
              m.postReportUpdate (5, update (0, { "other" }));
              m.postReportUpdate (4, update (3, { "002 b" }));
          },
          { "update 4 from 0: h1,h2,001 a,002 b", "update 5 from 0: other" } },

        { "merged updates and batched lines keep every line's kind with its line",
          [] (RunMailbox& m, Recorder&)
          {
              // Texts and kinds have to be cut at the same index. If "Reading b" went but its kind
              // stayed, "002 b" would come out as plain text and lose its mark.
              m.postReportUpdate (4, kindedUpdate (0, { "h1", "Reading a" }));
              m.postReportUpdate (4, kindedUpdate (1, { "001 a", "Reading b" }));
              m.postReportUpdate (4, kindedUpdate (2, { "002 b", "end" }));
              m.postLogLine (6, "Processed: 001 a -> Copied", LineKind::entryHeadline);
              m.postLogLine (6, "Path: /x/a", LineKind::entryPath);
              m.postLogLine (6, "Decision: Copied", LineKind::text);
          },
          { "update 4 from 0: h1,001 a[3],002 b[3],end", "lines 6: Processed: 001 a -> Copied[5],Path: /x/a[6],Decision: Copied" } },

        { "an update that starts before the waiting one replaces it",
          [] (RunMailbox& m, Recorder&)
          {
              m.postReportUpdate (4, update (3, { "x", "y" }));
              m.postReportUpdate (4, update (1, { "z" }));
          },
          { "update 4 from 1: z" } },

        { "lines of different runs keep their batches apart",
          [] (RunMailbox& m, Recorder&)
          {
              m.postLogLine (1, "old", LineKind::text);
              m.postLogLine (2, "new", LineKind::text);
              m.postLogLine (2, "newer", LineKind::text);
          },
          { "lines 1: old", "lines 2: new,newer" } },

        { "kinds of latest message do not replace each other",
          [] (RunMailbox& m, Recorder& r)
          {
              // The first argument is the key for replacing: 2 replaces 2, while the message under
              // 1 stays.
              m.postLatest (1, r.message ("preflight progress"));
              m.postLatest (2, r.message ("processing progress 1"));
              m.postLatest (2, r.message ("processing progress 2"));
          },
          { "preflight progress", "processing progress 2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh mailbox and recorder for each case, so nothing left waiting by one case can show
        // up in the next.
        RunMailbox mailbox;
        Recorder recorder;

        c.post (mailbox, recorder);
        EXPECT_FALSE (mailbox.isEmpty());
        EXPECT_TRUE (mailbox.deliver (recorder.receiver, noDeadline));
        EXPECT_EQ (recorder.events, c.delivered);
        EXPECT_TRUE (mailbox.isEmpty());
    }
}

TEST (RunMailbox, LongBatchesGoInSlicesAndAPassedDeadlineStopsAfterOne)
{
    RunMailbox mailbox;
    Recorder recorder;

    for (int i = 0; i < 5; ++i)
        mailbox.postLogLine (1, juce::String (i), LineKind::text);

    // Even with the deadline over, one slice of two lines goes out, so repeated calls always get
    // further. The false says that 2, 3 and 4 still wait.
    EXPECT_FALSE (mailbox.deliver (recorder.receiver, 0.0, 2));
    EXPECT_EQ (recorder.events, juce::StringArray ("lines 1: 0,1"));

    // More lines of the run join the batch that waits, behind the rest of it;
    // the run's end comes after all of them.
    mailbox.postLogLine (1, "5", LineKind::text);
    mailbox.postLogLine (1, "6", LineKind::text);
    mailbox.post (recorder.message ("finished"));

    // Now 2 to 6 wait, then "finished". This call takes 2,3; the next has time for all the rest
    // and sends 4,5, then the short slice 6, then the message.
    EXPECT_FALSE (mailbox.deliver (recorder.receiver, 0.0, 2));
    EXPECT_TRUE (mailbox.deliver (recorder.receiver, noDeadline, 2));
    EXPECT_EQ (recorder.events, juce::StringArray ({ "lines 1: 0,1", "lines 1: 2,3", "lines 1: 4,5", "lines 1: 6", "finished" }));
}

TEST (RunMailbox, LinesFromAWorkerThreadArriveCompleteAndInOrder)
{
    RunMailbox mailbox;
    Recorder recorder;
    // Being constexpr, it can be read inside the worker's lambda without a capture.
    constexpr int numLines = 20000;

    std::thread worker ([&mailbox]
                        {
                            for (int i = 0; i < numLines; ++i)
                            {
                                mailbox.postLogLine (1, juce::String (i), LineKind::text);

                                // Replaceable messages between the lines check that they neither
                                // split the order of the lines nor push any out. They do nothing
                                // when run, so only lines reach the result.
                                if (i % 100 == 0)
                                    mailbox.postLatest (1, [] {});
                            }
                        });

    // Filled by the receiver during deliver, on this thread, so it needs no lock against the
    // worker.
    juce::StringArray received;
    RunMailbox::Receiver receiver;
    receiver.logLines = [&received] (int, const KindedLines& lines) { received.addArray (lines.texts); };

    // The message thread's side: small slices while the worker posts.
    while (received.size() < numLines)
        mailbox.deliver (receiver, 0.0, 7);

    // The thread has to be joined before it goes out of scope, or the program terminates. The
    // delivery after it then meets a mailbox nobody posts to, and clears a progress message that
    // may still wait.
    worker.join();
    EXPECT_TRUE (mailbox.deliver (receiver, noDeadline));
    // The loop above ends at numLines or more, so this equality is what catches lines delivered
    // twice.
    ASSERT_EQ (received.size(), numLines);

    for (int i = 0; i < numLines; ++i)
        ASSERT_EQ (received[i], juce::String (i));
}
