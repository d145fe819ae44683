// chanfold_drag_source PATH
//
// Opens a small window at the top left of the screen showing PATH. Pressing
// the mouse in it and dragging out starts an external drag of PATH, which any
// window that accepts file drops (the Chanfold drop zone) can receive. With
// xdotool it drives a real drag and drop under Xvfb:
//
//   chanfold_drag_source "/tmp/Demo Library" &
//   xdotool mousemove 60 40 mousedown 1 mousemove 100 60 mousemove 290 300 mouseup 1

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class DragSourceComponent : public juce::Component,
                                public juce::DragAndDropContainer
    {
    public:
        explicit DragSourceComponent (juce::String pathToDrag) : path (std::move (pathToDrag))
        {
            setSize (240, 80);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkslategrey);
            g.setColour (juce::Colours::white);
            g.drawFittedText ("Drag me: " + path, getLocalBounds().reduced (6), juce::Justification::centred, 3);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (! dragging && e.getDistanceFromDragStart() > 4)
            {
                dragging = true;
                performExternalDragDropOfFiles ({ path }, false, this, [this] { dragging = false; });
            }
        }

    private:
        juce::String path;
        bool dragging = false;
    };

    class DragSourceApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "chanfold_drag_source"; }
        const juce::String getApplicationVersion() override { return "1.0"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String& commandLine) override
        {
            auto path = commandLine.unquoted();

            if (path.isEmpty())
            {
                std::fprintf (stderr, "usage: chanfold_drag_source PATH\n");
                setApplicationReturnValue (2);
                quit();
                return;
            }

            window = std::make_unique<juce::DocumentWindow> ("Drag source", juce::Colours::black, 0, true);
            window->setUsingNativeTitleBar (true);
            window->setContentOwned (new DragSourceComponent (path), true);
            window->setTopLeftPosition (0, 0);
            window->setVisible (true);
        }

        void shutdown() override { window.reset(); }

    private:
        std::unique_ptr<juce::DocumentWindow> window;
    };
}

START_JUCE_APPLICATION (DragSourceApplication)
