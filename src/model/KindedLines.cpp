/*
 * Keeps a list of text lines with a parallel list of their kinds, matched by index. The kinds may
 * be the shorter list: reads treat a missing kind as plain text, and writes first pad it to the
 * length of the texts.
 */
#include "model/KindedLines.h"

namespace chanfold
{

KindedLines KindedLines::ofText (const juce::StringArray& lines)
{
    KindedLines result;
    result.texts = lines;
    result.kinds.assign ((size_t) lines.size(), LineKind::text);
    return result;
}

void KindedLines::add (LineKind kind, const juce::String& text)
{
    // Must run before the text is added. With five texts and three kinds it fills two, so the new
    // kind lands at index 5 beside its line.
    kinds.resize ((size_t) texts.size(), LineKind::text);
    texts.add (text);
    kinds.push_back (kind);
}

void KindedLines::set (int index, LineKind kind, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (index, texts.size()))
        return;

    kinds.resize ((size_t) texts.size(), LineKind::text);
    texts.set (index, text);
    kinds[(size_t) index] = kind;
}

LineKind KindedLines::kindOf (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) kinds.size()) ? kinds[(size_t) index] : LineKind::text;
}

void KindedLines::removeFrom (int index)
{
    const auto first = juce::jlimit (0, texts.size(), index);
    texts.removeRange (first, texts.size() - first);
    // Taking the smaller size stops this from growing a kinds list that was already shorter than
    // the cut.
    kinds.resize (juce::jmin (kinds.size(), (size_t) first));
}

void KindedLines::removeFirst (int count)
{
    const auto n = juce::jlimit (0, texts.size(), count);
    texts.removeRange (0, n);
    kinds.erase (kinds.begin(), kinds.begin() + (std::ptrdiff_t) juce::jmin (kinds.size(), (size_t) n));
}

void KindedLines::addRange (const KindedLines& other, int start, int count)
{
    const auto first = juce::jlimit (0, other.size(), start);
    // The end is clamped to at least first, so a negative count copies nothing.
    const auto end = juce::jlimit (first, other.size(), first + count);

    for (int i = first; i < end; ++i)
        add (other.kindOf (i), other.texts[i]);
}

void KindedLines::clear()
{
    texts.clearQuick();
    kinds.clear();
}

} // namespace chanfold
