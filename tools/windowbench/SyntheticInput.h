#pragma once

#include <memory>

// Mouse input made by the X server itself (the XTEST extension), so that it
// reaches the window through the same queue and the same event handling as a
// real mouse. Coordinates are screen pixels.
class SyntheticInput
{
public:
    SyntheticInput();
    ~SyntheticInput();

    // False when no display could be opened or it lacks the XTEST extension.
    bool isAvailable() const noexcept;

    void moveTo (int x, int y);
    void click (int x, int y);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
