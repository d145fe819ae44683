/*
 * Paints the main window's controls, menus and tooltips. The button, text editor and slider
 * methods choose custom drawing by component name and pass other components on to LookAndFeel_V4,
 * while toggles, combo boxes, menus and tooltips are drawn here whatever their name. No hover
 * state is stored: each paint reads it from the component through getHoverAmount, with a fallback
 * for components that lack the property. Slider colours travel on the slider itself, written by
 * setAccentSliderColours and read back by drawLinearSlider. Tooltips are measured and drawn
 * through one shared layout function, so the two agree.
 */
#include "ui/lookandfeel/OrvLookAndFeel.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace
{
    bool isOutlinedPill (const juce::Component& c)
    {
        return c.getName() == OrvLookAndFeel::startStopButtonName || c.getName() == OrvLookAndFeel::showFolderButtonName;
    }

    bool isGreyFillButton (const juce::Component& c)
    {
        return c.getName() == OrvLookAndFeel::advancedCloseButtonName || c.getName() == OrvLookAndFeel::saveLogButtonName;
    }

    bool isEnabledWithParent (const juce::Component& c)
    {
        const auto* parent = c.getParentComponent();
        return c.isEnabled() && (parent == nullptr || parent->isEnabled());
    }

    void fillGlow (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float amount)
    {
        // Nothing visible is lost by stopping here: 0.001 * 0.3 * 255 is about 0.08, which
        // glowColour would round to an alpha of 0.
        if (amount <= 0.001f)
            return;

        g.setColour (glowColour (amount));
        g.fillRoundedRectangle (r, cornerRadius);
    }
}

OrvLookAndFeel::OrvLookAndFeel()
{
    preloadTypefaces();
    setDefaultSansSerifTypefaceName ("Montserrat");

    setColour (juce::ResizableWindow::backgroundColourId, windowBackground);
    setColour (juce::Label::textColourId, opaqueWhite);
    setColour (juce::TextButton::buttonColourId, transparentBlack);
    setColour (juce::TextButton::textColourOffId, opaqueWhite);
    setColour (juce::TextButton::textColourOnId, opaqueWhite);
    setColour (juce::ComboBox::textColourId, opaqueWhite);
    setColour (juce::ComboBox::backgroundColourId, transparentBlack);
    // JUCE's V4 button background strokes its edge in this combo box colour too, so keeping it
    // transparent also leaves buttons drawn by the base class without an outline.
    setColour (juce::ComboBox::outlineColourId, transparentBlack);
    // JUCE makes a popup window opaque when this colour is opaque. Transparent lets the corners
    // outside the rounded menu background show what lies beneath.
    setColour (juce::PopupMenu::backgroundColourId, transparentBlack);
    setColour (juce::CaretComponent::caretColourId, accentPink);
    setColour (juce::Slider::thumbColourId, accentPink);
    setColour (juce::ScrollBar::thumbColourId, accentPink);
}

bool OrvLookAndFeel::isAccentSliderName (const juce::String& name)
{
    return name == "normaliseTargetSlider" || name == "advancedCorrSlider" || name == "advancedSideMidSlider"
        || name == "advancedChunkSlider" || name == "advancedPannedMonoSlider";
}

juce::Typeface::Ptr OrvLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = typefaceForFont (font))
        return face;

    return EmbeddedTypefaces::montserratMedium();
}

void OrvLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool highlighted, bool down)
{
    const auto r = insetDrawingBounds (button.getWidth(), button.getHeight());

    if (isOutlinedPill (button))
    {
        if (isEnabledWithParent (button))
        {
            // A press gives the full glow at once, whatever the stored hover amount. Otherwise the
            // property decides, and `highlighted` counts only when the property is missing.
            const auto h = down ? 1.0f : juce::jmax (0.0f, getHoverAmount (&button, highlighted ? 1.0f : 0.0f));
            fillGlow (g, r, 12.0f, h);
            g.setColour (down ? opaqueWhite.withAlpha ((juce::uint8) 166) : opaqueWhite);
            g.drawRoundedRectangle (r, 12.0f, 3.0f);
        }
        else
        {
            g.setColour (opaqueWhite.withAlpha ((juce::uint8) 13));
            g.fillRoundedRectangle (r, 12.0f);
            // JUCE applies the button's own opacity on top of what is painted here, so the outline
            // grey is worked out from getAlpha() to come through at the wanted level.
            g.setColour (greyShowingAs (dimmedOutlineLevel, button.getAlpha()));
            g.drawRoundedRectangle (r, 12.0f, 3.0f);
        }
        return;
    }

    if (isGreyFillButton (button))
    {
        // These buttons have no outline and no glow: the grey fill itself fades in with the hover
        // amount and is absent at rest. A stored hover amount wins over both flags, so a press
        // then shows only through the brighter colour below.
        const auto a = juce::jlimit (0.0f, 1.0f, getHoverAmount (&button, (highlighted || down) ? 1.0f : 0.0f));
        auto colour = juce::Colour::fromString ("#FF4C4C4C");

        if (down)
            colour = colour.brighter (0.04f);

        // An amount of 0.5 gives 127.5, rounded to an alpha of 128. The test below then passes for
        // an alpha of 1 or more and skips the fill at 0.
        const auto alpha = juce::roundToInt (a * 255.0f);

        if ((float) alpha > 0.001f * 255.0f)
        {
            g.setColour (colour.withAlpha ((juce::uint8) alpha));
            g.fillRoundedRectangle (r, 12.0f);
        }
        return;
    }

    if (button.getName() == settingsAreaButtonName)
    {
        const auto a = getHoverAmount (&button, highlighted ? 1.0f : 0.0f);

        if (a > 0.001f)
        {
            // Half strength: a hover amount of 1 gives an alpha of 128, so the darkening stays
            // see-through. The limit keeps the value within a byte before the cast, which would
            // otherwise wrap.
            g.setColour (opaqueBlack.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (a * 0.5f * 255.0f))));
            g.fillRoundedRectangle (r, 6.0f);
        }
        return;
    }

    // The caller's background colour is replaced by a transparent one, so a button without special
    // drawing has no fill at rest. The base class still adds its own faint hover and press tint.
    LookAndFeel_V4::drawButtonBackground (g, button, transparentBlack, highlighted, down);
}

juce::Font OrvLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // The button height is ignored, so the text keeps its size when a button is resized.
    return mediumFont (isGreyFillButton (button) ? 17.0f : 18.0f);
}

void OrvLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (! isOutlinedPill (button))
    {
        // The base class asks getTextButtonFont for its font, so the sizes chosen there apply on
        // this path as well.
        LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
        return;
    }

    // The pill text uses the "off" colour whatever the toggle state, and a disabled pill swaps it
    // for a fixed grey instead of fading it.
    auto colour = button.findColour (juce::TextButton::textColourOffId);

    if (! isEnabledWithParent (button))
        colour = disabledPillText;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    // The text keeps 8 pixels clear on each side: a button 100 wide leaves 84 for it. Longer text
    // is cut with an ellipsis, and jmax stops a very narrow button from giving a negative width.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (8, 0, juce::jmax (0, button.getWidth() - 16), juce::jmax (0, button.getHeight())),
                juce::Justification::centred, true);
}

// Draws the state as a filled or an empty box and no button text, so a caption needs a component
// of its own. The hover and press flags are unused; without a hover property, pressedFallback
// looks at the pointers directly.
void OrvLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto r = insetDrawingBounds (button.getWidth(), button.getHeight());

    // A disabled toggle is grey, however faint it is made.
    const auto colour = isEnabledWithParent (button) ? accentPink : greyShowingAs (dimmedOutlineLevel, button.getAlpha());

    fillGlow (g, r, 12.0f, getHoverAmount (&button, pressedFallback (button)));

    // The fill is opaque and covers the same rectangle as the glow, so the glow shows only while
    // the toggle is off.
    if (button.getToggleState())
    {
        g.setColour (colour);
        g.fillRoundedRectangle (r, 12.0f);
    }

    g.setColour (colour);
    g.drawRoundedRectangle (r, 12.0f, 3.0f);
}

void OrvLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (editor.getName() != normaliseTargetBoxName)
    {
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (opaqueBlack);
    // The fill takes the whole component, not the inset rectangle, so it reaches under the full
    // width of the outline that drawTextEditorOutline strokes.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);
}

void OrvLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (editor.getName() != normaliseTargetBoxName)
    {
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // The outline is the same with or without keyboard focus and when the editor is disabled,
    // unlike the base class outline.
    g.setColour (accentPink);
    g.drawRoundedRectangle (insetDrawingBounds (width, height), 12.0f, 3.0f);
}

void OrvLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto r = insetDrawingBounds (width, height);
    g.setColour (opaqueBlack);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (accentPink);
    g.drawRoundedRectangle (r, 6.0f, 3.0f);
}

void OrvLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                        bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool,
                                        const juce::String& text, const juce::String&,
                                        const juce::Drawable*, const juce::Colour*)
{
    // Only the text, the highlight and the tick are drawn for an item. The submenu flag, shortcut
    // text, icon and custom text colour are ignored, so setting them on a menu changes nothing on
    // screen.
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    if (isSeparator)
    {
        g.setColour (accentPink.withAlpha ((juce::uint8) 89));
        g.fillRect (juce::Rectangle<float> (x, y + h / 2.0f, w, 1.0f));
        return;
    }

    // The highlight and the text share this box, 9 pixels in at the sides and 3 at top and bottom:
    // an item of 200 by 30 gives 182 by 24. jmax keeps tiny items from giving negative sizes.
    const juce::Rectangle<float> inner (x + 9.0f, y + 3.0f, juce::jmax (0.0f, w - 18.0f), juce::jmax (0.0f, h - 6.0f));

    if (isHighlighted)
    {
        g.setColour (opaqueWhite.withAlpha ((juce::uint8) 76));
        g.fillRoundedRectangle (inner, 6.0f);
    }

    // An inactive item is drawn at about half opacity (128 of 255), but can still receive the
    // highlight above.
    g.setColour (isActive ? opaqueWhite : opaqueWhite.withAlpha ((juce::uint8) 128));
    g.setFont (mediumFont (18.0f));
    g.drawText (text, inner, juce::Justification::centredLeft, true);

    if (isTicked)
    {
        g.setColour (accentPink);
        g.fillEllipse (x + 13.0f, y + h / 2.0f - 4.5f, 9.0f, 9.0f);
    }
}

void OrvLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                   juce::ComboBox& box)
{
    const auto r = insetDrawingBounds (width, height);

    g.setColour (opaqueBlack);
    g.fillRoundedRectangle (r, 6.0f);
    // The glow must follow the opaque black fill, which would hide it, and comes before the
    // outline so that the pink edge is not whitened.
    fillGlow (g, r, 6.0f, getHoverAmount (&box, pressedFallback (box)));
    g.setColour (accentPink);
    g.drawRoundedRectangle (r, 6.0f, 3.0f);

    // The arrow points down, 12 wide and centred 16.5 from the right edge. In a box 200 wide it
    // spans 177.5 to 189.5, clear of the label, which positionComboBoxText ends at 163.
    const auto cx = (float) width - 16.5f;
    const auto cy = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 6.0f, cy - 3.0f, cx + 6.0f, cy - 3.0f, cx, cy + 4.5f);
    g.setColour (opaqueWhite);
    g.fillPath (arrow);
}

juce::Font OrvLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return mediumFont (18.0f);
}

void OrvLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto font = getComboBoxFont (box);

    label.setBounds (2, 2, box.getWidth() - 39, box.getHeight() - 3);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, opaqueWhite);
    label.setColour (juce::Label::backgroundColourId, transparentBlack);
    // Clicks on the text pass through to the combo box, so the whole box opens the menu.
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centredLeft);
    // The left indent is the width of five spaces in the combo font, so it follows the font if its
    // size changes.
    label.setBorderSize (juce::BorderSize<int> (0, juce::roundToInt (font.getStringWidthFloat ("     ")), 0, 0));
}

juce::PopupMenu::Options OrvLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The menu is at least as wide as the box and opens 2 pixels lower than its edge, downwards
    // where there is room. Item height follows the label, which positionComboBoxText makes 3 less
    // than the box: a box 36 high gives items of 33.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withTargetScreenArea (box.getScreenBounds().translated (0, 2))
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}

juce::Font OrvLookAndFeel::getLabelFont (juce::Label&)
{
    // JUCE draws a label in the font returned here, so a font set on the label itself does not
    // show under this look.
    return mediumFont (18.0f);
}

void OrvLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float minSliderPos, float maxSliderPos,
                                       juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal || ! isAccentSliderName (slider.getName()))
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The track is inset by the thumb's radius of 12, so the thumb stays inside the area at both
    // ends. Its place is worked out from the value, not from `sliderPos`, and respects the
    // slider's skew. With x 0 and width 224 the track runs from 12 to 212, and a proportion of
    // 0.25 puts the thumb at 62.
    const auto y0 = (float) y + (float) height / 2.0f;
    const auto x1 = (float) x + 12.0f;
    const auto x2 = (float) (x + width) - 12.0f;
    const auto p = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
    const auto tx = x1 + (x2 - x1) * (float) p;

    // The slider's own colours when it has them (its look), else the active look.
    const auto colourOf = [&slider] (int id, juce::Colour fallback)
    {
        return slider.isColourSpecified (id) ? slider.findColour (id) : fallback;
    };

    const juce::PathStrokeType stroke (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.startNewSubPath (x1, y0);
    track.lineTo (x2, y0);
    g.setColour (colourOf (juce::Slider::backgroundColourId, accentTrackRest));
    g.strokePath (track, stroke);

    juce::Path value;
    value.startNewSubPath (x1, y0);
    value.lineTo (tx, y0);
    g.setColour (colourOf (juce::Slider::trackColourId, accentPink));
    g.strokePath (value, stroke);

    // Drawn last, the thumb covers the point where the value line meets the rest of the track.
    g.setColour (colourOf (juce::Slider::thumbColourId, opaqueWhite));
    g.fillEllipse (tx - 12.0f, y0 - 12.0f, 24.0f, 24.0f);
}

// The greys are computed once from the present opacity and stored on the slider, so a later change
// of opacity needs another call. The active look stores its colours too, which replaces any greys
// left from an earlier look.
void OrvLookAndFeel::setAccentSliderColours (juce::Slider& slider, SliderLook look)
{
    const auto opacity = slider.getAlpha();
    juce::Colour rest (accentTrackRest), value (accentPink), thumb (opaqueWhite);

    if (look == SliderLook::inactive)
    {
        // The inactive look sits 24 levels above the dimmed one for value and thumb: 132 and 152
        // against 108 and 128. Its value line therefore stands out from the rest of the track,
        // while the dimmed look gives both one grey.
        rest = greyShowingAs (dimmedOutlineLevel, opacity);
        value = greyShowingAs (dimmedOutlineLevel + 0x18, opacity);
        thumb = greyShowingAs (dimmedInkLevel + 0x18, opacity);
    }
    else if (look == SliderLook::dimmed)
    {
        rest = value = greyShowingAs (dimmedOutlineLevel, opacity);
        thumb = greyShowingAs (dimmedInkLevel, opacity);
    }

    slider.setColour (juce::Slider::backgroundColourId, rest);
    slider.setColour (juce::Slider::trackColourId, value);
    slider.setColour (juce::Slider::thumbColourId, thumb);
}

namespace
{
    // Both getTooltipBounds and drawTooltip build their layout here. A font or width changed in
    // only one of them would wrap the text differently from the size that was reserved.
    juce::TextLayout tooltipLayout (const juce::String& text)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, mediumFont (15.0f), opaqueWhite);

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (s, OrvLookAndFeel::tooltipWidth);
        return layout;
    }

    constexpr int tooltipPaddingX = 10, tooltipPaddingY = 7;
}

juce::Rectangle<int> OrvLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                       juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    // Rounding up keeps fractional text sizes from being cut: a layout 120.3 wide gives 121 + 20 =
    // 141. With that width and a parent centre of 500, a pointer at x 600 puts the left edge at
    // 447, and one at 300 puts it at 324.
    const auto w = (int) std::ceil (layout.getWidth()) + 2 * tooltipPaddingX;
    const auto h = (int) std::ceil (layout.getHeight()) + 2 * tooltipPaddingY;

    // Below and right of the pointer, or above and left of it in the far half.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void OrvLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto r = insetDrawingBounds (width, height);
    g.setColour (opaqueBlack);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (accentPink);
    g.drawRoundedRectangle (r, 6.0f, 1.5f);

    // Takes off the same padding that getTooltipBounds added, so a tooltip 141 wide leaves 121 for
    // the text.
    tooltipLayout (text).draw (g, juce::Rectangle<float> ((float) tooltipPaddingX, (float) tooltipPaddingY,
                                                          (float) (width - 2 * tooltipPaddingX),
                                                          (float) (height - 2 * tooltipPaddingY)));
}
