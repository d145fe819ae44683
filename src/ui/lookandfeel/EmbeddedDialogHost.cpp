#include "ui/lookandfeel/EmbeddedDialogHost.h"

namespace OrvDialog
{
    EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<OrvModalContent> c)
        : content (std::move (c))
    {
        setOpaque (false);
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
        if (dimAmount > 0.001f)
            g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (dimAmount * 128.0f))));
    }

    void EmbeddedDialogHost::resized()
    {
        if (content == nullptr)
            return;

        int cw = content->getWidth(), ch = content->getHeight();

        if (cw <= 0 || ch <= 0)
        {
            cw = 640;
            ch = 384;
        }

        content->setBounds ((getWidth() - cw) / 2, (getHeight() - ch) / 2 + yOffset, cw, ch);
    }

    void EmbeddedDialogHost::mouseDown (const juce::MouseEvent& e)
    {
        if (content != nullptr && ! content->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
            content->outsideClicked();
    }
}
