/*
 * Maps each action to the fixed name that reports print, returning string literals that callers
 * need not free.
 */
#include "model/FileAction.h"

namespace chanfold
{

const char* fileActionName (FileAction action) noexcept
{
    switch (action)
    {
        case FileAction::none:              return "none";
        case FileAction::copy:              return "copy";
        case FileAction::rewrite:           return "rewrite";
        case FileAction::resample:          return "resample";
        case FileAction::convertToMono:     return "convertToMono";
        case FileAction::joinPair:          return "joinPair";
        case FileAction::joinedWithPair:    return "joinedWithPair";
        case FileAction::skipEmpty:         return "skipEmpty";
        case FileAction::skipDuplicate:     return "skipDuplicate";
        case FileAction::skipMultiChannel:  return "skipMultiChannel";
    }

    // Reached only by a value outside the enumerators, such as one cast from an integer; a new
    // action needs its own case above, or it is reported as "none".
    return "none";
}

} // namespace chanfold
