/*
 * Changes an iXML document by searching its text for elements and replacing or cutting byte
 * ranges, without parsing it into a tree. findElement() gives the positions everything else works
 * from, and those positions hold only until the text in front of them changes length. The block
 * editors therefore search afresh, work on a copy of the block, or edit from back to front.
 * editIxml() runs them one after another on the same string, and each looks up its own block from
 * the start, so one editor's changes cannot upset the next.
 */
#include "audiofile/IxmlEditing.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace chanfold
{

namespace
{
    // Where one element stands in the text: "<NAME ...>" starts at open, its content
    // runs from contentStart to contentEnd, and "</NAME>" ends before end.
    struct Element
    {
        size_t open = 0, contentStart = 0, contentEnd = 0, end = 0;
    };

    bool isNameEnd (char c) noexcept
    {
        // The cast matters for text beyond ASCII: isspace() is undefined for a negative char other
        // than EOF.
        return c == '>' || c == '/' || std::isspace ((unsigned char) c) != 0;
    }

    // The first element of this name between from and to; nested elements of the
    // same name are not expected in iXML.
    std::optional<Element> findElement (const std::string& doc, const std::string& name, size_t from, size_t to)
    {
        const auto openTag = "<" + name;
        const auto closeTag = "</" + name + ">";

        for (auto at = doc.find (openTag, from); at != std::string::npos && at < to; at = doc.find (openTag, at + 1))
        {
            const auto after = at + openTag.size();

            // The name must stop here, or "<TRACK" would also match "<TRACK_LIST>" and
            // "<TRACK_COUNT>"; such a match is passed over and the search goes on.
            if (after >= doc.size() || ! isNameEnd (doc[after]))
                continue;

            const auto tagEnd = doc.find ('>', after);

            if (tagEnd == std::string::npos || tagEnd >= to)
                return std::nullopt;

            if (doc[tagEnd - 1] == '/')   // <NAME/>: no content
                return Element { at, tagEnd, tagEnd, tagEnd + 1 };

            const auto close = doc.find (closeTag, tagEnd + 1);

            // A closing tag that runs past the range belongs outside the block being searched, so
            // the element counts as not found.
            if (close == std::string::npos || close + closeTag.size() > to)
                return std::nullopt;

            return Element { at, tagEnd + 1, close, close + closeTag.size() };
        }

        return std::nullopt;
    }

    // Reads the content as a plain decimal number after trimming white space at both ends. Empty
    // content, a sign, a decimal point or a space between digits gives no value, and callers then
    // leave the related elements as they are.
    std::optional<long long> numberIn (const std::string& doc, const Element& e)
    {
        auto text = doc.substr (e.contentStart, e.contentEnd - e.contentStart);
        const auto first = text.find_first_not_of (" \t\r\n");
        const auto last = text.find_last_not_of (" \t\r\n");

        if (first == std::string::npos)
            return std::nullopt;

        text = text.substr (first, last - first + 1);

        if (text.empty() || text.size() > 19 || text.find_first_not_of ("0123456789") != std::string::npos)
            return std::nullopt;

        return std::stoll (text);
    }

    // Edits are made from the back of a block to its front, so the positions found
    // before an edit stay valid for the elements in front of it.
    void setContent (std::string& doc, const Element& e, const std::string& text)
    {
        doc.replace (e.contentStart, e.contentEnd - e.contentStart, text);
    }

    // The white space in front of a position (a line break and an indent).
    std::string spaceBefore (const std::string& doc, size_t pos)
    {
        auto start = pos;

        while (start > 0 && std::isspace ((unsigned char) doc[start - 1]) != 0)
            --start;

        return doc.substr (start, pos - start);
    }

    // Removes an element together with the white space in front of it, so no empty
    // line is left where it stood.
    void removeElement (std::string& doc, const Element& e)
    {
        // For a line break, two spaces and then the element, the cut starts three bytes before its
        // opening tag.
        const auto start = e.open - spaceBefore (doc, e.open).size();
        doc.erase (start, e.end - start);
    }

    // Replaces the value only where the element exists; an absent one is not added.
    void setNumber (std::string& doc, size_t from, size_t to, const std::string& name, long long value)
    {
        if (const auto e = findElement (doc, name, from, to))
            setContent (doc, *e, std::to_string (value));
    }

    // Rounds to the nearest whole sample, halves away from zero: 1001 at a ratio of 0.5 gives 501.
    // The value passes through a double, which is exact for whole numbers up to 2^53.
    long long scaled (long long value, double ratio)
    {
        return std::llround ((double) value * ratio);
    }

    void editSpeed (std::string& doc, const OutputShape& shape)
    {
        const auto speed = findElement (doc, "SPEED", 0, doc.size());

        if (! speed)
            return;

        // Looks the block up again after each edit, because a number with more or fewer digits
        // moves the end of the block. Editing only the contents of its elements keeps the block
        // itself findable, so the result can be used without a check.
        auto block = [&] { return findElement (doc, "SPEED", 0, doc.size()); };

        // The timestamp pair moves to the output's rate together.
        if (auto rate = findElement (doc, "TIMESTAMP_SAMPLE_RATE", speed->contentStart, speed->contentEnd))
        {
            // The timestamp is scaled from the rate written beside it, which may differ from the
            // rate of the source's samples.
            const auto stampRate = numberIn (doc, *rate);
            const auto hi = findElement (doc, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI", speed->contentStart, speed->contentEnd);
            const auto lo = findElement (doc, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", speed->contentStart, speed->contentEnd);

            // Unless both halves and a usable rate are there, all three values stay untouched; a
            // new rate beside old sample counts would name another time of day.
            if (stampRate && *stampRate > 0 && *stampRate != shape.sampleRate && hi && lo)
            {
                const auto high = numberIn (doc, *hi), low = numberIn (doc, *lo);

                if (high && low)
                {
                    // The two elements are the upper and lower 32 bits of one count. At twice the
                    // rate, HI 0 and LO 3000000000 become 6000000000, written back as HI 1 and LO
                    // 1705032704; scaling the halves separately would lose the carry.
                    const auto samples = (long long) (((unsigned long long) *high << 32) | ((unsigned long long) *low & 0xffffffffull));
                    const auto moved = (unsigned long long) scaled (samples, (double) shape.sampleRate / (double) *stampRate);

                    auto s = block();
                    setNumber (doc, s->contentStart, s->contentEnd, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", (long long) (moved & 0xffffffffull));
                    s = block();
                    setNumber (doc, s->contentStart, s->contentEnd, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI", (long long) (moved >> 32));
                    s = block();
                    setNumber (doc, s->contentStart, s->contentEnd, "TIMESTAMP_SAMPLE_RATE", shape.sampleRate);
                }
            }
        }

        // These two are set whether or not the timestamp was moved.
        auto s = block();
        setNumber (doc, s->contentStart, s->contentEnd, "FILE_SAMPLE_RATE", shape.sampleRate);
        s = block();
        setNumber (doc, s->contentStart, s->contentEnd, "AUDIO_BIT_DEPTH", shape.bitsPerSample);
    }

    // Scales the time reference by output rate over source rate. An unknown source rate (zero or
    // less), an unchanged rate, or a missing or unreadable half leaves the block as it was.
    void editBextBlock (std::string& doc, double sourceRate, const OutputShape& shape)
    {
        const auto bext = findElement (doc, "BEXT", 0, doc.size());

        if (! bext || sourceRate <= 0.0 || (double) shape.sampleRate == sourceRate)
            return;

        const auto hi = findElement (doc, "BWF_TIME_REFERENCE_HIGH", bext->contentStart, bext->contentEnd);
        const auto lo = findElement (doc, "BWF_TIME_REFERENCE_LOW", bext->contentStart, bext->contentEnd);

        if (! hi || ! lo)
            return;

        const auto high = numberIn (doc, *hi), low = numberIn (doc, *lo);

        if (! high || ! low)
            return;

        const auto reference = (long long) (((unsigned long long) *high << 32) | ((unsigned long long) *low & 0xffffffffull));
        const auto moved = (unsigned long long) scaled (reference, shape.sampleRate / sourceRate);

        // The later of the two is edited first.
        const bool lowFirst = lo->open < hi->open;
        // Positions were found once for both halves, so writing the one further back first keeps
        // the other's valid even when the digit count changes.
        setContent (doc, lowFirst ? *hi : *lo, std::to_string (lowFirst ? (moved >> 32) : (moved & 0xffffffffull)));
        setContent (doc, lowFirst ? *lo : *hi, std::to_string (lowFirst ? (moved & 0xffffffffull) : (moved >> 32)));
    }

    // Collects the tracks in document order, each search starting where the last track ended. The
    // positions refer to doc, not to the list's content.
    std::vector<Element> tracksIn (const std::string& doc, const Element& list)
    {
        std::vector<Element> tracks;

        for (auto from = list.contentStart;;)
        {
            const auto track = findElement (doc, "TRACK", from, list.contentEnd);

            if (! track)
                return tracks;

            tracks.push_back (*track);
            from = track->end;
        }
    }

    // Takes the text of a single track, so the search cannot reach into a neighbour. The second
    // field is looked up after the first is written, and a field that is absent is skipped.
    void setTrackIndex (std::string& track, long long index)
    {
        for (const char* field : { "INTERLEAVE_INDEX", "CHANNEL_INDEX" })
            if (const auto e = findElement (track, field, 0, track.size()))
                setContent (track, *e, std::to_string (index));
    }

    // Adapts the list only when the channel count changes. A join copies the first track to the
    // end, a fold to one channel keeps one track, and in other cases just the count is updated.
    void editTrackList (std::string& doc, int sourceChannels, const OutputShape& shape)
    {
        const auto list = findElement (doc, "TRACK_LIST", 0, doc.size());

        if (! list || shape.numChannels == sourceChannels)
            return;

        const auto tracks = tracksIn (doc, *list);
        // Edits go into this copy while doc stays unchanged, so the positions in tracks remain
        // usable throughout; subtracting offset turns them into positions in the copy.
        std::string newContent = doc.substr (list->contentStart, list->contentEnd - list->contentStart);
        const auto offset = list->contentStart;

        if (shape.fold == ChannelFold::join && ! tracks.empty())
        {
            // The joined file's right channel: the left file's track, numbered 2,
            // without the name and function that describe the left one.
            auto added = doc.substr (tracks.front().open, tracks.front().end - tracks.front().open);
            setTrackIndex (added, 2);

            for (const char* field : { "FUNCTION", "NAME" })
                if (const auto e = findElement (added, field, 0, added.size()))
                    removeElement (added, *e);

            // The first track's leading white space is repeated, so the new track lines up with
            // the others.
            newContent.insert (tracks.back().end - offset, spaceBefore (doc, tracks.front().open) + added);
        }
        else if (shape.numChannels == 1 && ! tracks.empty())
        {
            // The track of the kept channel stays, numbered 1; an average keeps the first.
            const long long keptChannel = shape.fold == ChannelFold::right ? 2 : 1;
            // With no match below, the first track is kept.
            size_t kept = 0;

            for (size_t i = 0; i < tracks.size(); ++i)
            {
                auto track = doc.substr (tracks[i].open, tracks[i].end - tracks[i].open);
                const auto channel = findElement (track, "CHANNEL_INDEX", 0, track.size());
                const auto index = channel ? numberIn (track, *channel) : std::nullopt;

                // A matching CHANNEL_INDEX settles it wherever the track stands. For the right
                // channel, a list whose first track has index 2 keeps that first track.
                if (index && *index == keptChannel)
                {
                    kept = i;
                    break;
                }

                // A track without a readable index is judged by its place in the list, the second
                // standing for channel 2. The loop does not stop here, so a later track with the
                // matching index still wins.
                if (! index && (long long) i + 1 == keptChannel)
                    kept = i;
            }

            // From the last track to the first, so a removal or a longer number does not shift the
            // tracks still to be handled.
            for (size_t i = tracks.size(); i-- > 0;)
            {
                Element local { tracks[i].open - offset, tracks[i].contentStart - offset, tracks[i].contentEnd - offset,
                                tracks[i].end - offset };

                if (i == kept)
                {
                    auto track = newContent.substr (local.open, local.end - local.open);
                    setTrackIndex (track, 1);
                    newContent.replace (local.open, local.end - local.open, track);
                }
                else
                {
                    removeElement (newContent, local);
                }
            }
        }

        // Searched for only now, since the edits above may have moved it.
        if (const auto count = findElement (newContent, "TRACK_COUNT", 0, newContent.size()))
            setContent (newContent, *count, std::to_string (shape.numChannels));

        doc.replace (list->contentStart, list->contentEnd - list->contentStart, newContent);
    }

    // Removes measurements that no longer describe the output instead of recalculating them. The
    // work is done on a copy of the block's content, so the block's own positions in doc hold
    // until the final replace.
    void editAswg (std::string& doc, bool samplesChanged, bool channelsChanged)
    {
        const auto aswg = findElement (doc, "ASWG", 0, doc.size());

        if (! aswg)
            return;

        std::vector<std::string> stale;

        if (samplesChanged)
            stale = { "loudness", "loudnessRange", "maxPeak", "rmsPower", "specDensity", "zeroCrossRate", "papr" };

        if (channelsChanged)
            stale.push_back ("channelConfig");

        std::string content = doc.substr (aswg->contentStart, aswg->contentEnd - aswg->contentStart);

        // Repeats until no element of the name is left, so duplicates go too. "loudness" does not
        // take "loudnessRange" with it, as findElement() compares whole names.
        for (const auto& name : stale)
            while (const auto e = findElement (content, name, 0, content.size()))
                removeElement (content, *e);

        doc.replace (aswg->contentStart, aswg->contentEnd - aswg->contentStart, content);
    }
}

std::string editIxml (const std::string& document, double sourceRate, int sourceChannels, const OutputShape& shape)
{
    auto doc = document;
    // A source rate of zero or less counts as unknown and so as unchanged.
    const bool rateChanged = sourceRate > 0.0 && (double) shape.sampleRate != sourceRate;
    const bool channelsChanged = shape.numChannels != sourceChannels;

    // A new level, channel count or rate makes the measurements stale; a new bit depth alone does
    // not.
    editAswg (doc, shape.levelChanged || channelsChanged || rateChanged, channelsChanged);
    editTrackList (doc, sourceChannels, shape);
    editBextBlock (doc, sourceRate, shape);
    editSpeed (doc, shape);
    return doc;
}

} // namespace chanfold
