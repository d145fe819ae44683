#include "audiofile/SystemError.h"

#include <system_error>

namespace chanfold
{

juce::String systemErrorText (int errorNumber)
{
    auto text = juce::String (std::error_code (errorNumber, std::generic_category()).message());

    if (text.isNotEmpty())
        text = text.substring (0, 1).toLowerCase() + text.substring (1);

    return text;
}

} // namespace chanfold
