// Defaults the sanitizer runtime reads at start-up, for builds with
// CHANFOLD_SANITIZE on (see cmake/Sanitizers.cmake). Empty otherwise.

#if defined (__SANITIZE_ADDRESS__)

// JUCE makes its dragging-hand cursor (the fine sliders use it) through the X
// libraries it loads, and unloads them at shutdown while they still hold that
// memory; the leak checker then sees blocks nothing points to. The full stack
// unwinder reaches the JUCE frame through the X libraries, which the fast one
// cannot, so the suppression below can match it.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:juce::XWindowSystem::createCustomMouseCursorInfo\n";
}

#endif
