/*
 * Holds work from the posting threads in one deque under one mutex and hands it over from the
 * front. The post functions, except for plain messages, first ask findMergeable for a waiting
 * entry to fold new data into. deliver loops over takeNext, which moves out a whole message or
 * copies a slice of lines, and runs the callbacks with the lock released. A partly delivered entry
 * stays at the front, with firstUndelivered marking how far it got.
 */
#include "runs/RunMailbox.h"

void RunMailbox::mergeReportUpdates (ReportUpdate& waiting, const ReportUpdate& newer)
{
    // An update stands for the text from its firstLine on, so one starting at or before the
    // waiting one replaces it whole.
    if (newer.firstLine <= waiting.firstLine)
    {
        waiting.firstLine = newer.firstLine;
        waiting.lines = newer.lines;
        return;
    }

    // The newer update starts inside (or right after) the waiting one's lines:
    // those before it stay.
    waiting.lines.removeFrom (newer.firstLine - waiting.firstLine);
    waiting.lines.addRange (newer.lines, 0, newer.lines.size());
}

//==============================================================================
RunMailbox::Entry* RunMailbox::findMergeable (Entry::Kind kind, int tag)
{
    // The caller must hold the lock, here and for as long as it uses the returned pointer.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        if (entry->kind == Entry::Kind::message)
            return nullptr;

        if (entry->kind == kind && entry->tag == tag)
            return &*entry;
    }

    return nullptr;
}

void RunMailbox::setWakeUp (std::function<void()> wakeUp)
{
    wake = std::move (wakeUp);
}

void RunMailbox::post (std::function<void()> message)
{
    Entry entry;
    entry.message = std::move (message);

    {
        const std::lock_guard<std::mutex> guard (lock);
        entries.push_back (std::move (entry));
    }

    // Called after the guard's scope has ended, so wake can use the mailbox: the mutex is not
    // recursive.
    if (wake != nullptr)
        wake();
}

void RunMailbox::postLatest (int kind, std::function<void()> message)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* waiting = findMergeable (Entry::Kind::latest, kind))
    {
        waiting->message = std::move (message);
        return;
    }

    Entry entry;
    entry.kind = Entry::Kind::latest;
    entry.tag = kind;
    entry.message = std::move (message);
    entries.push_back (std::move (entry));
}

void RunMailbox::postReportUpdate (int generation, const ReportUpdate& update)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* waiting = findMergeable (Entry::Kind::reportUpdate, generation))
    {
        // What was delivered of it already is the receiver's now.
        if (waiting->firstUndelivered > 0)
        {
            waiting->update.lines.removeFirst ((int) waiting->firstUndelivered);
            waiting->update.firstLine += (int) waiting->firstUndelivered;
            waiting->firstUndelivered = 0;
        }

        mergeReportUpdates (waiting->update, update);
        return;
    }

    Entry entry;
    entry.kind = Entry::Kind::reportUpdate;
    entry.tag = generation;
    entry.update.firstLine = update.firstLine;
    entry.update.lines = update.lines;
    entries.push_back (std::move (entry));
}

void RunMailbox::postLogLine (int generation, const juce::String& line, chanfold::LineKind kind)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* waiting = findMergeable (Entry::Kind::logLines, generation))
    {
        // Appending leaves firstUndelivered valid, so a partly delivered batch can still grow.
        waiting->update.lines.add (kind, line);
        return;
    }

    Entry entry;
    entry.kind = Entry::Kind::logLines;
    entry.tag = generation;
    entry.update.lines.add (kind, line);
    entries.push_back (std::move (entry));
}

//==============================================================================
bool RunMailbox::takeNext (Entry& taken, int sliceLines)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (entries.empty())
        return false;

    auto& front = entries.front();

    if (front.kind == Entry::Kind::message || front.kind == Entry::Kind::latest)
    {
        taken = std::move (front);
        entries.pop_front();
        return true;
    }

    // Log lines and report updates go a slice at a time.
    const auto& lines = front.update.lines;
    const auto first = (int) front.firstUndelivered;
    // At least one line a slice keeps deliver moving: 1000 lines at 400 go as 400, 400 and 200. An
    // update without lines gives count 0 and is still handed on with its firstLine.
    const auto count = juce::jmin (juce::jmax (1, sliceLines), lines.size() - first);

    taken.kind = front.kind;
    taken.tag = front.tag;
    taken.update.firstLine = front.update.firstLine + first;
    taken.update.lines.addRange (lines, first, count);

    if (first + count >= lines.size())
        entries.pop_front();
    else
        front.firstUndelivered += (size_t) count;

    return true;
}

bool RunMailbox::deliver (const Receiver& receiver, double deadlineMs, int sliceLines)
{
    for (;;)
    {
        // A fresh Entry each turn, because takeNext appends to its lines.
        Entry next;

        if (! takeNext (next, sliceLines))
            return true;

        switch (next.kind)
        {
            case Entry::Kind::message:
            case Entry::Kind::latest:
                if (next.message != nullptr)
                    next.message();
                break;

            case Entry::Kind::reportUpdate:
                if (receiver.reportUpdate != nullptr)
                    receiver.reportUpdate (next.tag, next.update);
                break;

            case Entry::Kind::logLines:
                if (receiver.logLines != nullptr)
                    receiver.logLines (next.tag, next.update.lines);
                break;
        }

        // Checked after the delivery, so something waiting is handed on even when the deadline has
        // already passed.
        if (juce::Time::getMillisecondCounterHiRes() >= deadlineMs)
            return isEmpty();
    }
}

bool RunMailbox::isEmpty() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries.empty();
}
