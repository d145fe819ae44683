/*
 * Covers its parent, centres one panel and passes input on to it: keys go to the panel, focus to
 * its default control, and clicks beside it are reported as outside clicks. The panel supplies the
 * look-and-feel used here, so it has to outlive that use.
 */
#include "ui/lookandfeel/EmbeddedDialogHost.h"

namespace OrvDialog
{
    EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<OrvModalContent> c)
        : content (std::move (c))
    {
        setOpaque (false);
        // Taking clicks itself, as well as letting children have them, keeps the mouse from
        // reaching components under the veil.
        setInterceptsMouseClicks (true, true);
        setWantsKeyboardFocus (true);

        if (content != nullptr)
        {
            setLookAndFeel (&content->getDialogLookAndFeel());
            addAndMakeVisible (*content);
        }
    }

    EmbeddedDialogHost::~EmbeddedDialogHost()
    {
        // The look-and-feel belongs to the content, which goes first.
        setLookAndFeel (nullptr);
        content.reset();
    }

    void EmbeddedDialogHost::paint (juce::Graphics& g)
    {
        // The default dimAmount of 1 gives alpha 128 of 255, about half black. The cap keeps
        // larger amounts from wrapping round in the 8-bit alpha.
        if (dimAmount > 0.001f)
            g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (dimAmount * 128.0f))));
    }

    void EmbeddedDialogHost::resized()
    {
        if (content == nullptr)
            return;

        int cw = content->getWidth(), ch = content->getHeight();

        // A panel that hasn't set its own size gets this one.
        if (cw <= 0 || ch <= 0)
        {
            cw = 640;
            ch = 384;
        }

        // A panel taller than the host keeps a margin; it scrolls what no longer fits.
        ch = juce::jmax (1, juce::jmin (ch, getHeight() - 2 * margin));

        // In a host 300 high, a panel of 400 is cut to 252 and starts at 24, plus yOffset.
        content->setBounds ((getWidth() - cw) / 2, (getHeight() - ch) / 2 + yOffset, cw, ch);
    }

    bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
    {
        return content != nullptr && content->keyPressed (key);
    }

    void EmbeddedDialogHost::focusGained (FocusChangeType)
    {
        if (content != nullptr)
            if (auto* focus = content->getDefaultFocus())
                if (focus->isShowing())
                    focus->grabKeyboardFocus();
    }

    void EmbeddedDialogHost::mouseDown (const juce::MouseEvent& e)
    {
        if (content != nullptr && ! content->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
            content->outsideClicked();
    }
}
