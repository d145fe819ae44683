#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The rounded panel that takes the target folder, by a drop or by a click (or
// Space or Enter while it has the keyboard focus), and shows the run's two-line
// status headline. Hovering (with the mouse or a drag) lights it with a short
// white glow.
class DropZoneComponent : public juce::Component,
                          public juce::FileDragAndDropTarget,
                          public juce::SettableTooltipClient,
                          public juce::Timer
{
public:
    // The headline, drawn in Montserrat: the start prompt, the "Preflight done,
    // click START" line with a bold START, or any other text.
    class DropZoneTopLine : public juce::Component
    {
    public:
        enum Mode { prompt = 0, preflightDone = 1, customText = 2 };

        void showPrompt (bool preflightIsDone);
        void setText (const juce::String& newText);
        void paint (juce::Graphics&) override;

        Mode getMode() const noexcept { return mode; }
        const juce::String& getText() const noexcept { return text; }

        // The boxes of "Preflight done, click " and "START" in the preflightDone
        // mode, each exactly as wide as its text.
        std::pair<juce::Rectangle<float>, juce::Rectangle<float>> preflightDoneBoxes() const;

        static constexpr const char* promptText = "Drag & Drop your target folder here";
        static constexpr const char* doneText = "Preflight done, click ";
        static constexpr const char* startText = "START";

    private:
        Mode mode = prompt;
        juce::String text;
    };

    // onPathsDropped gets the paths of a drop of which at least one exists; which
    // folder they stand for is the receiver's decision.
    DropZoneComponent (std::function<void (const juce::StringArray&)> onPathsDropped, std::function<void()> onClicked);
    ~DropZoneComponent() override;

    void showStartPrompt();
    void showReadyToStart();
    void showNewFolderPrompt();
    void showPreflightBusy();
    void showProcessingBusy();

    // A message of its own: why the folder cannot be processed, say.
    void showNotice (const juce::String& headline, const juce::String& hint);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    float getHoverAmount() const noexcept { return hoverAmount; }
    bool isBusy() const noexcept { return busy; }
    int getDotCount() const noexcept { return dotCount; }
    bool isAnimating() const noexcept { return animating; }
    const DropZoneTopLine& getTopLine() const noexcept { return topLine; }
    const juce::Label& getSubLabel() const noexcept { return subLabel; }

    static constexpr const char* clickHintText = "(or click to select your folder)";
    static constexpr const char* newFolderHintText = "(or select a new target folder)";
    static constexpr const char* newFolderPromptText = "Drag & Drop a new target folder here";
    static constexpr const char* preflightBusyText = "Preflight in progress";
    static constexpr const char* processingBusyText = "Processing your target files";

private:
    void startGlow (float target);
    void showIdle();
    void showBusy (const juce::String& text);
    void showBusyText();
    juce::uint32 now() const { return clock(); }

    std::function<void (const juce::StringArray&)> onPathsDropped;
    std::function<void()> onClicked;
    bool dragHovering = false;
    bool mouseOver = false;
    float hoverAmount = 0.0f;
    float animFrom = 0.0f;
    float animTo = 0.0f;
    juce::uint32 animStartMs = 0;
    bool animating = false;
    bool busy = false;
    juce::String busyText;
    int dotCount = 1;
    juce::uint32 lastDotMs = 0;
    DropZoneTopLine topLine;
    juce::Label subLabel;

    MillisecondClock clock { systemMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropZoneComponent)
};
