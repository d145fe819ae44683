#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's look: dark rounded controls, pink accents, white Montserrat
// text and a white glow that follows each control's hover amount. Controls with
// special drawing are recognised by their component names.
class OrvLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // How a pink-track slider is drawn: pink while it acts, in greys while it is
    // inactive (normalisation off) or disabled.
    enum class SliderLook { active, inactive, dimmed };

    // Sets the slider's track, value and thumb colours for a look, at the
    // slider's present opacity (set that first).
    static void setAccentSliderColours (juce::Slider& slider, SliderLook look);

    // Names that select special drawing.
    static constexpr const char* startStopButtonName = "startStopButton";
    static constexpr const char* showFolderButtonName = "showFolderButton";
    static constexpr const char* advancedCloseButtonName = "advancedCloseButton";
    static constexpr const char* saveLogButtonName = "saveLogButton";
    static constexpr const char* settingsAreaButtonName = "settingsAreaButton";
    static constexpr const char* normaliseTargetBoxName = "normaliseTargetBox";

    // True for the five horizontal sliders drawn as a pink track with a white thumb.
    static bool isAccentSliderName (const juce::String& name);

    // The text of a disabled START or SHOW FOLDER: 4:1 against its faint fill.
    static inline const juce::Colour disabledPillText { 0xff8a8a8a };

    // The longest line of a tooltip, in pixels.
    static constexpr float tooltipWidth = 340.0f;
};
