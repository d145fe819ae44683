#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Mouse and keyboard input made by the X server itself (the XTEST extension), so
// that it reaches the window through the same queue and the same event handling
// as a real mouse and keyboard. Coordinates are screen pixels. Used by the
// window benchmark and the window tests.
class SyntheticInput
{
public:
    SyntheticInput();
    ~SyntheticInput();

    // False when no display could be opened or it lacks the XTEST extension.
    bool isAvailable() const noexcept;

    void moveTo (int x, int y);

    // A press and release of a mouse button (1 left, 2 middle, 3 right) at a point.
    void click (int x, int y, int button = 1);

    // A press and release of the key with this X keysym name ("Tab", "space",
    // "Return", "Escape", "o", "comma", ...) while the modifier keys named are
    // held ("Control_L", "Shift_L").
    void pressKey (const char* keysymName, std::initializer_list<const char*> modifiers = {});

    // Types ASCII text, with Shift where a character needs it.
    void type (const std::string& text);

    // The screen's size in pixels.
    int screenWidth() const;
    int screenHeight() const;

    // The screen's pixels in an area, as 0xAARRGGBB (alpha always 0xff), row by
    // row; empty when the area is not on the screen.
    std::vector<std::uint32_t> grab (int x, int y, int width, int height) const;

    // Sets a property of the root window to text (RESOURCE_MANAGER holds the X
    // resources, such as Xft.dpi); an empty text deletes it.
    void setRootProperty (const char* name, const std::string& text);

private:
    void key (unsigned long keysym, bool press);

    struct Connection;
    std::unique_ptr<Connection> connection;
};
