#pragma once

#include <functional>

namespace chanfold
{

// Asked between blocks of long operations; true means "give up now". An empty
// check never stops.
using StopCheck = std::function<bool()>;

inline bool stopRequested (const StopCheck& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}

} // namespace chanfold
