/*
 * Builds a message panel, picks its height from the wrapped message and lays it out again whenever
 * its size changes. Buttons and keys end in the same two callbacks, onConfirm and onCancel, which
 * the owner may assign after construction. The cancel button's visibility is the one record of
 * whether the panel has one button or two: the layout and the Escape key both read it. The message
 * label moves between the panel and a viewport, depending on whether it fits.
 */
#include "ui/lookandfeel/ConfirmContent.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace OrvDialog
{
    namespace
    {
        const juce::Colour headerColour { 0xfff2f0e9 };

        void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font,
                         juce::Colour colour, juce::Justification justification)
        {
            label.setText (text, juce::dontSendNotification);
            label.setFont (font);
            label.setColour (juce::Label::textColourId, colour);
            label.setJustificationType (justification);
        }

        // Runs a callback from a copy: the callback may close the dialog and so
        // delete the member it is stored in.
        void invokeCopy (const std::function<void()>& callback)
        {
            // An empty callback tests false here, so a button or key without a handler does
            // nothing.
            if (auto copy = callback)
                copy();
        }
    }

    ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                    const juce::String& confirmText, const juce::String& cancelText)
        : confirmButton (confirmText.isEmpty() ? juce::String ("OK") : confirmText, mediumFont (16.0f)),
          cancelButton (cancelText.isEmpty() ? juce::String ("CANCEL") : cancelText, mediumFont (16.0f))
    {
        styleLabel (headerLabel, headerText, boldFont (16.0f), headerColour, juce::Justification::centredLeft);
        // The header's box is exactly as wide as its text.
        headerLabel.setBorderSize (juce::BorderSize<int> (1, 0, 1, 0));
        styleLabel (titleLabel, title, mediumFont (16.0f), headerColour, juce::Justification::centredLeft);
        styleLabel (messageLabel, message, mediumFont (16.0f), opaqueWhite, juce::Justification::centred);

        // The shown text is upper case, while the component name set above keeps the caller's
        // spelling: "Delete" is shown as "DELETE".
        confirmButton.setButtonText (confirmText.isEmpty() ? juce::String ("OK") : confirmText.toUpperCase());
        cancelButton.setButtonText (cancelText.isEmpty() ? juce::String ("CANCEL") : cancelText.toUpperCase());

        // The lambda reads the member when clicked, so a callback assigned later is still found.
        confirmButton.onClick = [this] { invokeCopy (onConfirm); };
        cancelButton.onClick = [this] { invokeCopy (onCancel); };

        const bool oneButton = cancelText.isEmpty();
        confirmButton.setTooltip (oneButton ? "Closes this message (Enter or Escape)." : "Confirms (Enter).");
        cancelButton.setTooltip ("Cancels (Escape).");

        addAndMakeVisible (headerLabel);
        addAndMakeVisible (titleLabel);
        addAndMakeVisible (messageLabel);
        addAndMakeVisible (confirmButton);
        // Added hidden, then shown only when there is a cancel text; this must be settled before
        // setSize below runs the layout.
        addChildComponent (cancelButton);
        cancelButton.setVisible (! oneButton);

        messageViewport.setScrollBarsShown (true, false);
        addChildComponent (messageViewport);

        // Tall enough for every line of the message.
        const auto messageHeight = messageLabel.heightFor (contentWidth - 28);
        // This stays last because setSize calls resized(), which needs the labels, fonts and
        // button visibility in place. A message 40 high needs 152, so the panel stays at 180; one
        // 100 high gives 212. The width measured, 452, is the width of the message box in
        // resized().
        setSize (contentWidth, juce::jmax (contentHeight, spaceAroundMessage + messageHeight));
    }

    bool ConfirmContent::escapePressed()
    {
        // With a single button, Escape has to run onConfirm, or the owner would never hear that
        // the message was dismissed.
        invokeCopy (cancelButton.isVisible() ? onCancel : onConfirm);
        return true;
    }

    bool ConfirmContent::returnPressed()
    {
        invokeCopy (onConfirm);
        return true;
    }

    void ConfirmContent::resized()
    {
        const int w = getWidth(), h = getHeight();
        const int c = juce::jmax (0, w - 24);
        const int top = juce::jmin (h, 40);
        const int rowH = juce::jmax (0, top - 12);

        // Rounded up, because cutting off a fraction of a pixel would make the label too narrow
        // for its text. The title takes what remains of the row.
        const int headerWidth = (int) std::ceil (boldFont (16.0f).getStringWidthFloat (headerText));
        const int hw = juce::jmin (c, headerWidth);
        headerLabel.setBounds (12, 6, hw, rowH);
        titleLabel.setBounds (12 + hw, 6, c - hw, rowH);

        // At height 180, top is 40 and the box gets 68; at 212 it gets 100. With less than 80
        // below the top row, the box takes that space less 12, so height 100 gives 48.
        int mh = (h - top < 80) ? h - top - 12 : juce::jmax (68, h - spaceAroundMessage);
        if (mh < 1)
            mh = 0;

        // A message taller than its box scrolls in it.
        const juce::Rectangle<int> box (14, top + 6, juce::jmax (0, w - 28), mh);
        const auto needed = messageLabel.heightFor (box.getWidth());
        const bool scrolls = h - top >= 80 && needed > mh;

        if (scrolls)
        {
            // The false tells the viewport not to delete the label, which is a member of this
            // panel. Viewing it also takes it out of the panel's own children.
            messageViewport.setBounds (box);
            messageViewport.setViewedComponent (&messageLabel, false);
            // The scroll bar takes part of the width, so the text may wrap into more lines; the
            // height is measured again at the narrower width.
            messageLabel.setSize (box.getWidth() - messageViewport.getScrollBarThickness(),
                                  messageLabel.heightFor (box.getWidth() - messageViewport.getScrollBarThickness()));
            messageViewport.setVisible (true);
        }
        else
        {
            if (messageViewport.getViewedComponent() != nullptr)
            {
                // Coming back from scrolling, the viewport lets go of the label first, and the
                // label then has to be added to the panel again to be visible.
                messageViewport.setViewedComponent (nullptr, false);
                addAndMakeVisible (messageLabel);
            }

            messageViewport.setVisible (false);
            messageLabel.setBounds (box);
        }

        // Buttons are 32 high, which leaves 12 below them.
        const int y = h - 44;

        if (cancelButton.isVisible())
        {
            // The pair spans 276: two buttons of 128 with 20 between. At width 480 they start at
            // 102 and 250.
            const int x = (w - 276) / 2;
            confirmButton.setBounds (x, y, 128, 32);
            cancelButton.setBounds (x + 148, y, 128, 32);
        }
        else
        {
            confirmButton.setBounds ((w - 128) / 2, y, 128, 32);
        }
    }
}
