#include "audiofile/SystemError.h"

#include <system_error>

namespace chanfold
{

juce::String systemErrorText (int errorNumber)
{
    return startingInLowerCase (std::error_code (errorNumber, std::generic_category()).message());
}

juce::String startingInLowerCase (const juce::String& message)
{
    return message.substring (0, 1).toLowerCase() + message.substring (1);
}

} // namespace chanfold
