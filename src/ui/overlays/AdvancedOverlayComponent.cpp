#include "ui/overlays/AdvancedOverlayComponent.h"

#include "model/Version.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/GlassPanel.h"
#include "ui/lookandfeel/Palette.h"
#include "model/RunSettings.h"

using namespace chanfold;

namespace
{
    struct ToggleRowSpec
    {
        const char* label;
        bool initiallyOn;
    };

    constexpr ToggleRowSpec toggleRowSpecs[] = {
        { "Append _MONO", false },
        { "Join L/R mono pairs", false },
        { "Strip silent stereo side", false },
        { "Detect duplicates and empty files", true },
        { "Detect clipped files", true },
        { "Scan and process subfolders", true },
    };

    constexpr juce::uint32 appearMs = 150, holdMs = 1500, vanishMs = 500;
}

AdvancedOverlayComponent::AdvancedOverlayComponent (std::function<void()> closeCallback)
    : onClose (std::move (closeCallback))
{
    closeButton.setName ("advancedCloseButton");
    closeButton.setButtonText ("CLOSE");
    closeButton.onClick = [this]
    {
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
        toggle.setWantsKeyboardFocus (false);
        addAndMakeVisible (toggle);

        label.setText (toggleRowSpecs[j].label, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, opaqueWhite);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setFont (mediumFont (18.0f));
        label.setTarget (&toggle);
        addAndMakeVisible (label);
    }

    for (auto& valueLabel : valueLabels)
    {
        valueLabel.setInterceptsMouseClicks (false, false);
        valueLabel.setColour (juce::Label::textColourId, opaqueWhite);
        valueLabel.setJustificationType (juce::Justification::centredRight);
        valueLabel.setFont (mediumFont (18.0f));
        valueLabel.setAlpha (0.0f);
        addAndMakeVisible (valueLabel);
    }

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

    for (auto& slider : sliders)
        slider.onValueChange = reportChange;

    versionLabel.setInterceptsMouseClicks (false, false);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, accentPink);
    versionLabel.setFont (mediumFont (18.0f));
    addAndMakeVisible (versionLabel);

    setVisible (false);
}

AdvancedOverlayComponent::~AdvancedOverlayComponent()
{
    stopTimer();

    for (auto& slider : sliders)
        slider.removeMouseListener (this);
}

juce::String AdvancedOverlayComponent::versionText()
{
    return juce::String ("Chanfold v") + versionString();
}

juce::String AdvancedOverlayComponent::readoutText (int row, double value)
{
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
    };

    const SliderRow sliderRows[AdvancedOverlayComponent::numSliderRows] = {
        { "Correlation threshold", "advancedCorrSlider", SettingRanges::corrThreshold },
        { "Mid/Side trigger", "advancedSideMidSlider", SettingRanges::midSideTrigger },
        { "Chunk seconds", "advancedChunkSlider", SettingRanges::chunkSeconds },
        { "Pan bias", "advancedPannedMonoSlider", SettingRanges::pannedMonoMaxDiffDb },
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
    slider.setName (r.componentName);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (r.range.minimum, r.range.maximum, r.range.step);
    slider.setValue (r.range.defaultValue, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, r.range.defaultValue, juce::ModifierKeys::altModifier);
    configureFineSlider (slider);
}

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
    }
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
    const int width = getWidth(), height = getHeight();
    const int pw = juce::jmin (width - 48, 576);
    const int ph = juce::jmin (height - 48, 556);
    const int px = width / 2 - pw / 2;
    const int py = height / 2 - ph / 2;
    panelBounds = { px, py, pw, ph };

    const int cx = px + 32;
    const int cw = juce::jmax (0, pw - 64);
    const float rowSteps[numSliderRows] = { 2.5f, 4.0f, 5.5f, 7.0f };

    for (int k = 0; k < numSliderRows; ++k)
    {
        const int y = py + juce::roundToInt (24.0f * rowSteps[k]);
        const int lw = juce::jmin (cw, 204);

        nameLabels[(size_t) k].setBounds (cx, y + 6, lw, 24);
        sliders[(size_t) k].setBounds (cx + lw, y, cw - lw, 36);

        const auto s = sliders[(size_t) k].getBounds();
        if (k == 0)
            valueLabels[(size_t) k].setBounds (s.getX() - 42, s.getY(), 58, s.getHeight());
        else
            valueLabels[(size_t) k].setBounds (s.getX() - 66, s.getY(), 82, s.getHeight());
    }

    for (int j = 0; j < numToggleRows; ++j)
    {
        const int y = py + 220 + 36 * j;
        toggles[(size_t) j].setBounds (cx + 4, y, 24, 24);
        toggleLabels[(size_t) j].setBounds (cx + 40, y, juce::jmax (0, cw - 40), 24);
    }

    const int r = ph - 408;
    const int a = juce::jmin (r, 22);
    const int b = juce::jmin (r - a, 22);
    const int y = py + 408 + a + b + juce::jmin (r - a - b, 56);

    closeButton.setBounds (px + pw / 2 - 56, y, 112, 32);
    versionLabel.setBounds (px + pw - 292, y, 260, 32);
    versionLabel.setBorderSize (juce::BorderSize<int> (0));
    versionLabel.setJustificationType (juce::Justification::centredRight);
}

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

void AdvancedOverlayComponent::setValueState (int row, ValueLabelState state)
{
    valueStates[(size_t) row] = state;
    valueStateStartMs[(size_t) row] = now();
}

void AdvancedOverlayComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto row = rowOfComponent (e.eventComponent);

    if (row >= 0)
    {
        const bool reset = e.mods.isAltDown() || e.getNumberOfClicks() >= 2;

        if (reset)
            sliders[(size_t) row].setValue (rowDefault (row), juce::sendNotificationSync);

        updateValueText (row);

        auto& label = valueLabels[(size_t) row];
        label.setVisible (true);
        label.setAlpha (1.0f);
        setValueState (row, reset ? ValueLabelState::shown : ValueLabelState::appearing);
        startTimer (16);
    }

    const auto position = e.getEventRelativeTo (this).position;

    if (! panelBounds.toFloat().contains (position))
        if (auto close = onClose)
            close();
}

void AdvancedOverlayComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto row = rowOfComponent (e.eventComponent);

    if (row >= 0)
        updateValueText (row);
}

void AdvancedOverlayComponent::mouseUp (const juce::MouseEvent& e)
{
    const auto row = rowOfComponent (e.eventComponent);

    if (row >= 0)
    {
        setValueState (row, ValueLabelState::holding);
        startTimer (16);
    }
}

void AdvancedOverlayComponent::timerCallback()
{
    const auto t = now();
    bool anyActive = false;

    for (int row = 0; row < numSliderRows; ++row)
    {
        auto& label = valueLabels[(size_t) row];
        const auto elapsed = t - valueStateStartMs[(size_t) row];

        switch (valueStates[(size_t) row])
        {
            case ValueLabelState::hidden:
                label.setVisible (false);
                break;

            case ValueLabelState::appearing:
                label.setVisible (true);
                label.setAlpha (1.0f);
                label.setColour (juce::Label::textColourId, opaqueWhite);

                if (elapsed >= appearMs)
                    setValueState (row, ValueLabelState::shown);
                break;

            case ValueLabelState::shown:
                label.setVisible (true);
                label.setAlpha (1.0f);
                break;

            case ValueLabelState::holding:
                label.setVisible (true);
                label.setAlpha (1.0f);

                if (elapsed >= holdMs)
                    setValueState (row, ValueLabelState::vanishing);
                break;

            case ValueLabelState::vanishing:
                label.setVisible (true);
                label.setAlpha (1.0f);

                if (elapsed >= vanishMs)
                {
                    valueStates[(size_t) row] = ValueLabelState::hidden;
                    label.setVisible (false);
                    label.setAlpha (0.0f);
                }
                break;
        }

        if (valueStates[(size_t) row] != ValueLabelState::hidden)
            anyActive = true;
    }

    if (! anyActive)
        stopTimer();
}
