// How names are shown: control characters escaped so a line stays a line, and the
// bytes of names that are not valid UTF-8 shown as hex.

#include "model/DisplayText.h"

#include "TestAudio.h"

#include <gtest/gtest.h>

using namespace chanfold;

TEST (DisplayText, ControlCharactersAndRawBytesAreShownEscaped)
{
    EXPECT_EQ (escapeControlCharacters ("plain name.wav"), "plain name.wav");
    EXPECT_EQ (escapeControlCharacters ("a\nb\tc\rd.wav"), "a\\nb\\tc\\rd.wav");
    EXPECT_EQ (escapeControlCharacters (juce::String ("\x1b[31mred") + juce::String::charToString (0x7f)), "\\x1B[31mred\\x7F");
    EXPECT_EQ (escapeControlCharacters (juce::String::charToString (0x85) + juce::String::charToString (0x2028)), "\\u0085\\u2028");
    EXPECT_EQ (escapeControlCharacters (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \\ x.wav"))),
               juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \\ x.wav")));

    EXPECT_TRUE (isValidUtf8 ("caf\xc3\xa9"));
    EXPECT_FALSE (isValidUtf8 ("bad\xff"));
    EXPECT_FALSE (isValidUtf8 ("\xc0\xaf"));           // an overlong "/"
    EXPECT_FALSE (isValidUtf8 ("\xed\xa0\x80"));       // a surrogate
    EXPECT_FALSE (isValidUtf8 ("\xf4\x90\x80\x80"));   // above U+10FFFF
    EXPECT_FALSE (isValidUtf8 ("\xe2\x82"));           // cut short

    EXPECT_EQ (escapedRawName ("bad\xff.wav"), "bad\\xFF.wav");
    EXPECT_EQ (escapedRawName ("caf\xc3\xa9\n\xc3"), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")) + "\\n\\xC3");
}
