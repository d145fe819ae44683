#pragma once

namespace chanfold
{
    // The program's version ("1.0.5"), from the VERSION file at the top of the tree.
    const char* versionString() noexcept;
}
