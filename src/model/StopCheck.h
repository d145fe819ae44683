#pragma once

#include <functional>

// Asked between blocks of long operations; true means "give up now". An empty
// check never stops.
using StopCheck = std::function<bool()>;

inline bool stopRequested (const StopCheck& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}
