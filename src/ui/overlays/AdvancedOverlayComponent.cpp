/*
 * Builds and runs a settings sheet: the constructor fills its controls from two static tables,
 * resized places them in a centred panel and paint draws the veil and panel behind them. The row
 * number is the shared key, as it indexes the tables and the control arrays and picks the unit in
 * readoutText. A slider change refreshes its value text and then calls onOptionChanged, while a
 * toggle click calls it directly. Values set without notification skip that path and need
 * updateReadouts afterwards. The CLOSE button, Escape and a press outside the panel call onClose;
 * the sheet does not hide itself.
 */
#include "ui/overlays/AdvancedOverlayComponent.h"

#include "model/Version.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/GlassPanel.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"
#include "model/RunSettings.h"

using namespace chanfold;

namespace
{
    struct ToggleRowSpec
    {
        const char* label;
        bool initiallyOn;
        const char* tooltip;
    };

    // The entries stand in the order of ToggleRow, because the constructor reads them with the
    // toggle's row number. A new toggle needs its enum value and its entry at the same position.
    constexpr ToggleRowSpec toggleRowSpecs[] = {
        { "Append _MONO", false, "Adds _MONO to the name of every file converted to mono." },
        { "Join L/R mono pairs", false,
          "Joins mono files named as the left and right halves of one sound (Kick L.wav, Kick R.wav) into one stereo file." },
        { "Strip silent stereo side", false,
          "Turns stereo files whose one side is silent into mono files of the side that sounds." },
        { "Detect duplicates and empty files", true,
          "Looks for silent files and byte-identical copies, so they can be reported and skipped." },
        { "Detect clipped files", true, "Looks for files whose peaks reach full scale and reports them." },
        { "Scan and process subfolders", true,
          "Takes in the files of every subfolder too, and keeps their folders in the output." },
    };
}

AdvancedOverlayComponent::AdvancedOverlayComponent (std::function<void()> closeCallback)
    : onClose (std::move (closeCallback))
{
    closeButton.setName ("advancedCloseButton");
    closeButton.setButtonText ("CLOSE");
    closeButton.setTooltip ("Closes the settings (Escape).");
    closeButton.onClick = [this]
    {
        // The callback is copied before it is called, so the function being run stays alive even
        // if it replaces or clears onClose.
        if (auto close = onClose)
            close();
    };
    addAndMakeVisible (closeButton);

    for (int i = 0; i < numSliderRows; ++i)
    {
        auto& slider = sliders[(size_t) i];
        setUpSliderRow (i, nameLabels[(size_t) i], slider);
        addAndMakeVisible (nameLabels[(size_t) i]);
        addAndMakeVisible (slider);
    }

    for (int j = 0; j < numToggleRows; ++j)
    {
        auto& toggle = toggles[(size_t) j];
        auto& label = toggleLabels[(size_t) j];

        toggle.setToggleState (toggleRowSpecs[j].initiallyOn, juce::dontSendNotification);
        toggle.setTooltip (toggleRowSpecs[j].tooltip);
        addAndMakeVisible (toggle);

        label.setText (toggleRowSpecs[j].label, juce::dontSendNotification);
        label.setTooltip (toggleRowSpecs[j].tooltip);
        label.setColour (juce::Label::textColourId, opaqueWhite);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setFont (mediumFont (18.0f));
        // toggles is declared before toggleLabels in the class, so the toggles are destroyed after
        // the labels that are given a pointer to them.
        label.setTarget (&toggle);
        addAndMakeVisible (label);
    }

    for (auto& valueLabel : valueLabels)
    {
        // The value labels let the mouse through, so a press on a number reaches the sheet behind
        // it and is handled in mouseDown like a press on the bare panel.
        valueLabel.setInterceptsMouseClicks (false, false);
        valueLabel.setColour (juce::Label::textColourId, opaqueWhite);
        valueLabel.setJustificationType (juce::Justification::centredRight);
        valueLabel.setFont (mediumFont (18.0f));
        valueLabel.setBorderSize (juce::BorderSize<int> (0));
        addAndMakeVisible (valueLabel);
    }

    // The second argument also passes on events from components nested inside a slider. They all
    // arrive in mouseDown, which finds the row again through rowOfComponent.
    for (auto& slider : sliders)
        slider.addMouseListener (this, true);

    // Every control of the sheet reports a change the same way.
    const auto reportChange = [this]
    {
        if (auto changed = onOptionChanged)
            changed();
    };

    for (auto& toggle : toggles)
        toggle.onClick = reportChange;

    for (int row = 0; row < numSliderRows; ++row)
    {
        // row is captured by value, since the loop variable is gone by the time the slider moves.
        // The text is refreshed first, so the value on screen is already current when the owner
        // hears of the change.
        sliders[(size_t) row].onValueChange = [this, row, reportChange]
        {
            updateValueText (row);
            reportChange();
        };
    }

    // The initial values were set without notification, before onValueChange existed, so the value
    // labels are still empty at this point.
    updateReadouts();
    setControlsEnabled (true);

    versionLabel.setInterceptsMouseClicks (false, false);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, accentPink);
    versionLabel.setFont (mediumFont (18.0f));
    addAndMakeVisible (versionLabel);

    setVisible (false);
}

AdvancedOverlayComponent::~AdvancedOverlayComponent()
{
    // The sliders are members and still exist while this body runs; they are destroyed only after
    // it.
    for (auto& slider : sliders)
        slider.removeMouseListener (this);
}

juce::String AdvancedOverlayComponent::versionText()
{
    return juce::String ("Chanfold v") + versionString();
}

juce::String AdvancedOverlayComponent::readoutText (int row, double value)
{
    // Examples: row 0 at 0.99 gives "99%", row 1 at -50 gives "-50dB", row 2 at 3 gives "3.00s".
    // Row 3 is rounded before the test, so 0.4 becomes 0 and reads "OFF", while 0.6 reads "1dB".
    // Another row gives an empty string.
    switch (row)
    {
        case 0: return juce::String (juce::roundToInt (value * 100.0)) + "%";
        case 1: return juce::String (juce::roundToInt (value)) + "dB";
        case 2: return juce::String (value, 2) + "s";
        case 3:
        {
            const auto n = juce::roundToInt (value);
            return n > 0 ? juce::String (n) + "dB" : juce::String ("OFF");
        }
        default: return {};
    }
}

namespace
{
    struct SliderRow
    {
        const char* caption;
        const char* componentName;
        SettingRange range;
        double keyStep;         // what an arrow key moves it by
        const char* tooltip;
    };

    // The position in this table is the slider's row number. readoutText chooses its units by the
    // same number, so reordering the entries means reordering its cases too.
    const SliderRow sliderRows[AdvancedOverlayComponent::numSliderRows] = {
        { "Correlation threshold", "advancedCorrSlider", SettingRanges::corrThreshold, 0.01,
          "How closely the two channels of a stereo file must move together for it to count as one sound "
          "(dual or panned mono); higher is stricter." },
        { "Mid/Side trigger", "advancedSideMidSlider", SettingRanges::midSideTrigger, 1.0,
          "How quiet the difference between the channels must be, against their sum, for a stereo file to count "
          "as dual mono; lower is stricter." },
        { "Chunk seconds", "advancedChunkSlider", SettingRanges::chunkSeconds, 0.1,
          "Files are measured in pieces of this length, silent pieces left out, and judged by the typical piece; "
          "shorter pieces look closer at brief moments." },
        { "Pan bias", "advancedPannedMonoSlider", SettingRanges::pannedMonoMaxDiffDb, 1.0,
          "The largest level difference between the channels at which one sound panned to a side still counts as "
          "mono and is converted; OFF leaves panned files stereo." },
    };
}

double AdvancedOverlayComponent::rowDefault (int row)
{
    return juce::isPositiveAndBelow (row, numSliderRows) ? sliderRows[row].range.defaultValue : 0.0;
}

void AdvancedOverlayComponent::setUpSliderRow (int row, juce::Label& caption, OrvFineSlider& slider)
{
    if (! juce::isPositiveAndBelow (row, numSliderRows))
        return;

    const auto& r = sliderRows[row];
    caption.setText (r.caption, juce::dontSendNotification);
    caption.setTooltip (r.tooltip);
    slider.setName (r.componentName);
    slider.setTooltip (r.tooltip);
    slider.keyboardStep = r.keyStep;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range has to be set before the value, because a slider clamps a value to the range it
    // has at that moment.
    slider.setRange (r.range.minimum, r.range.maximum, r.range.step);
    slider.setValue (r.range.defaultValue, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, r.range.defaultValue, juce::ModifierKeys::altModifier);
    configureFineSlider (slider);
}

// The close button is left out on purpose of this switch's loops: it stays usable while the
// options are locked. The toggles get no alpha here, only the disabled state, while their labels
// are dimmed.
void AdvancedOverlayComponent::setControlsEnabled (bool enabled)
{
    const auto alpha = enabled ? 1.0f : 0.45f;

    for (auto& toggle : toggles)
        toggle.setEnabled (enabled);

    for (auto& label : toggleLabels)
    {
        label.setEnabled (enabled);
        label.setAlpha (alpha);
    }

    for (auto& slider : sliders)
    {
        slider.setEnabled (enabled);
        slider.setAlpha (alpha);
        OrvLookAndFeel::setAccentSliderColours (slider, enabled ? OrvLookAndFeel::SliderLook::active
                                                                : OrvLookAndFeel::SliderLook::dimmed);
    }
}

void AdvancedOverlayComponent::updateReadouts()
{
    for (int row = 0; row < numSliderRows; ++row)
        updateValueText (row);
}

// The pointers refer to members of this sheet, so the list must not be used after the sheet is
// destroyed. Captions and value labels are not in it.
std::vector<juce::Component*> AdvancedOverlayComponent::focusOrder()
{
    std::vector<juce::Component*> order;

    for (auto& slider : sliders)
        order.push_back (&slider);

    for (auto& toggle : toggles)
        order.push_back (&toggle);

    order.push_back (&closeButton);
    return order;
}

void AdvancedOverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x8c000000));

    PanelStyle style;
    style.cornerRadius = 12.0f;
    drawPanel (g, panelBounds.toFloat(), style);

    const auto px = panelBounds.getX(), py = panelBounds.getY(), pw = panelBounds.getWidth();
    g.setColour (opaqueWhite);
    g.setFont (boldFont (28.0f));
    g.drawText ("ADVANCED", juce::Rectangle<int> (px + 16, py + 16, juce::jmax (0, pw - 32), 48),
                juce::Justification::centred, true);
}

void AdvancedOverlayComponent::resized()
{
    // The panel keeps 24 pixels free on each side until it reaches its full size of 576 by 556. In
    // an 800 by 700 window pw is 576 and ph 556, so px is 400 - 288 = 112 and py is 350 - 278 =
    // 72.
    const int width = getWidth(), height = getHeight();
    const int pw = juce::jmin (width - 48, 576);
    const int ph = juce::jmin (height - 48, 556);
    const int px = width / 2 - pw / 2;
    const int py = height / 2 - ph / 2;
    panelBounds = { px, py, pw, ph };

    const int cx = px + 32;
    const int cw = juce::jmax (0, pw - 64);
    // Multiplied by 24 these give tops of 60, 96, 132 and 168 below the panel's top: 36 apart,
    // exactly the height of a slider.
    const float rowSteps[numSliderRows] = { 2.5f, 4.0f, 5.5f, 7.0f };

    for (int k = 0; k < numSliderRows; ++k)
    {
        // Caption, slider, then the value with its unit, right-aligned to the column.
        const int y = py + juce::roundToInt (24.0f * rowSteps[k]);
        const int lw = juce::jmin (cw, 204);
        // The caption takes its width first, then the value, and the slider gets what is left.
        // With cw at 512 that is 204 for the caption, 72 for the value and 236 for the slider; in
        // a narrow panel the later widths drop to 0 instead of going negative.
        const int vw = juce::jmin (cw - lw, readoutWidth);

        nameLabels[(size_t) k].setBounds (cx, y + 6, lw, 24);
        sliders[(size_t) k].setBounds (cx + lw, y, cw - lw - vw, 36);
        valueLabels[(size_t) k].setBounds (cx + cw - vw, y, vw, 36);
    }

    for (int j = 0; j < numToggleRows; ++j)
    {
        const int y = py + 220 + 36 * j;
        toggles[(size_t) j].setBounds (cx + 4, y, 24, 24);
        toggleLabels[(size_t) j].setBounds (cx + 40, y, juce::jmax (0, cw - 40), 24);
    }

    // The space below the toggles is used up in three steps. At the full panel height r is 148 and
    // the steps give 22 + 22 + 56 = 100, so the button starts 508 below the panel's top and ends
    // at 540, 16 above its bottom.
    const int r = ph - 408;
    const int a = juce::jmin (r, 22);
    const int b = juce::jmin (r - a, 22);
    const int y = py + 408 + a + b + juce::jmin (r - a - b, 56);

    closeButton.setBounds (px + pw / 2 - 56, y, 112, 32);
    // 292 - 260 leaves 32 pixels to the panel's right edge, so the version text ends on the same
    // line as the slider values.
    versionLabel.setBounds (px + pw - 292, y, 260, 32);
    versionLabel.setBorderSize (juce::BorderSize<int> (0));
    versionLabel.setJustificationType (juce::Justification::centredRight);
}

// Climbs from the component through its parents, because an event may come from a child inside a
// slider. A null pointer, the sheet itself or a control outside the sliders gives -1.
int AdvancedOverlayComponent::rowOfComponent (juce::Component* component) const
{
    for (int row = 0; row < numSliderRows; ++row)
    {
        for (auto* c = component; c != nullptr; c = c->getParentComponent())
            if (c == &sliders[(size_t) row])
                return row;
    }

    return -1;
}

void AdvancedOverlayComponent::updateValueText (int row)
{
    valueLabels[(size_t) row].setText (readoutText (row, sliders[(size_t) row].getValue()), juce::dontSendNotification);
}

// Receives presses on the sheet itself and, through the listener set up in the constructor,
// presses on the sliders.
void AdvancedOverlayComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto row = rowOfComponent (e.eventComponent);

    // The synchronous notification runs onValueChange before setValue returns, so a reset
    // refreshes the value text and is reported like a drag.
    if (row >= 0 && (e.mods.isAltDown() || e.getNumberOfClicks() >= 2))
        sliders[(size_t) row].setValue (rowDefault (row), juce::sendNotificationSync);

    // An event from a slider carries that slider's coordinates, so it is converted to the sheet's
    // before it is compared with panelBounds.
    const auto position = e.getEventRelativeTo (this).position;

    if (! panelBounds.toFloat().contains (position))
        if (auto close = onClose)
            close();
}

bool AdvancedOverlayComponent::keyPressed (const juce::KeyPress& key)
{
    // Comparing with the bare key code matches Escape without modifiers only. Returning false lets
    // other keys travel on to the parent; Escape counts as handled even when no callback is set.
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (auto close = onClose)
        close();

    return true;
}
