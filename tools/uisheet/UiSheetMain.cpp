// Renders the main window's building blocks, each on its own, into one sheet:
// the drop zone in every mode, the terminal with a styled sample report, the
// advanced overlay, a dialog, controls drawn by the look-and-feel, the progress
// logo and the splash. Run under a display (xvfb-run); writes the PNG given.
// Usage: chanfold_ui_sheet <output.png>

#include "ui/overlays/AdvancedOverlayComponent.h"
#include "ui/widgets/DropZoneComponent.h"
#include "ui/lookandfeel/EmbeddedDialogs.h"
#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/EmbeddedImages.h"
#include "ui/widgets/OrvFineSlider.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ProgressLogoComponent.h"
#include "ui/terminal/RichTerminal.h"
#include "ui/overlays/StartupSplashComponent.h"
#include "ui/terminal/TerminalText.h"
#include "model/RunSettings.h"

#include <iostream>

using namespace chanfold;

namespace
{
    // Stands in for the main window: draws the background picture and hosts dialogs.
    struct WindowStandIn : juce::Component, OrvDialog::EmbeddedDialogParent
    {
        // Dialogs go newest first, each through removeEmbeddedDialog, so a dialog is detached from
        // the window before it is destroyed. The loop ends because back() is by definition in the
        // list, so each pass shortens it by one.
        ~WindowStandIn() override
        {
            while (! dialogs.empty())
                removeEmbeddedDialog (dialogs.back().get());
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (windowBackground);
            g.drawImage (EmbeddedImages::background(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        // Takes ownership of the dialog and returns a plain pointer for the caller to use. That
        // pointer stays valid until removeEmbeddedDialog is called with it or the window is
        // destroyed.
        juce::Component* pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog) override
        {
            // Fetched before the move, which leaves the unique_ptr empty.
            auto* d = dialog.get();
            dialogs.push_back (std::move (dialog));
            addAndMakeVisible (d);
            // The dialog gets the window's size at this moment and nothing here resizes it later,
            // so the window needs its bounds before a dialog is pushed.
            d->setBounds (getLocalBounds());
            return d;
        }

        // Finds the dialog by address and destroys it, so the caller's pointer dangles afterwards.
        // A pointer that isn't in the list is ignored.
        void removeEmbeddedDialog (juce::Component* dialog) override
        {
            auto it = std::find_if (dialogs.begin(), dialogs.end(), [dialog] (auto& d) { return d.get() == dialog; });

            if (it != dialogs.end())
            {
                // Detaching comes first, because erase deletes the component.
                removeChildComponent (dialog);
                dialogs.erase (it);
            }
        }

        int getDialogCount() const override { return (int) dialogs.size(); }

        // Owns the open dialogs, oldest first.
        std::vector<std::unique_ptr<juce::Component>> dialogs;
    };

    // Renders the component at scale 1, so one component unit becomes one pixel and the image has
    // the component's own size.
    juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // The window background behind a piece, as the main window shows it.
    juce::Image onBackground (juce::Component& piece, juce::Point<int> windowPosition)
    {
        // A throwaway window that borrows the piece for one picture. The piece stays the caller's,
        // though it keeps the position given to it here.
        WindowStandIn window;
        window.setBounds (0, 0, 1128, 840);
        window.addAndMakeVisible (piece);
        piece.setTopLeftPosition (windowPosition);
        // The crop takes a 12 pixel rim of background around the piece: a 336 x 144 drop zone at
        // (48, 132) gives a 360 x 168 image starting at (36, 120).
        auto image = window.createComponentSnapshot (piece.getBounds().expanded (12), true, 1.0f);
        window.removeChildComponent (&piece);
        return image;
    }

    void caption (juce::Graphics& g, const juce::String& text, int x, int y, int width)
    {
        g.setColour (textGrey.withAlpha (0.8f));
        g.setFont (mediumFont (14.0f));
        g.drawText (text, x, y, width, 20, juce::Justification::centredLeft, true);

        // Images are drawn with the current colour's opacity: leave it opaque.
        g.setColour (opaqueWhite);
    }

    // A sample of the report and the run log, each line with the kind its writer gives it.
    const std::pair<chanfold::LineKind, const char*> sampleReport[] = {
        { chanfold::LineKind::heading, "Orvane Chanfold run log" },
        { chanfold::LineKind::text, "" },
        { chanfold::LineKind::heading, "Target folder path:" },
        { chanfold::LineKind::entryPath, "Path: /home/studio/Libraries/Field Recordings/Harbour Ambience Collection/Raw Takes" },
        { chanfold::LineKind::text, "" },
        { chanfold::LineKind::fileCount, "Found 6 audio files in Raw Takes:" },
        { chanfold::LineKind::fileLine, "001 Harbour_Gulls_L.wav (joined with 002)" },
        { chanfold::LineKind::fileLine, "002 Harbour_Gulls_R.wav" },
        { chanfold::LineKind::fileLine, "003 Rope Creak Close.wav (dual mono)" },
        { chanfold::LineKind::fileLine, "004 Engine Idle Far.wav (panned mono, 72% left)" },
        { chanfold::LineKind::fileLine, "005 Hull Knock 01.wav" },
        { chanfold::LineKind::fileLine, "006 Hull Knock 01 copy.wav (duplicate of 005, skipped)" },
        { chanfold::LineKind::text, "" },
        { chanfold::LineKind::heading, "Preflight summary:" },
        { chanfold::LineKind::entryHeadline, "Processed: 003 Rope Creak Close.wav -> Mono Files/Rope Creak Close.wav" },
        { chanfold::LineKind::entryPath, "Output (Mono): cfd/Mono Files/Rope Creak Close.wav" },
        { chanfold::LineKind::entryHeadline, "Processed: 001 Harbour_Gulls_L.wav -> Stereo Files/Harbour_Gulls.wav" },
        { chanfold::LineKind::text, "" },
        { chanfold::LineKind::heading, "Orvane Chanfold | Process complete." },
    };
}

// Exit codes: 2 for a wrong argument count, 1 when the PNG can't be written, 0 on success.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: chanfold_ui_sheet <output.png>\n";
        return 2;
    }

    // There is no application object: main draws the sheet itself and starts no message loop. That
    // is why timer callbacks further down are called by hand.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    // Declared ahead of the components, images and fonts so that it is destroyed after them;
    // JUCE's GUI classes need it alive.
    juce::ScopedJuceInitialiser_GUI gui;

    // Installed as the default before any component is made, so all of them draw with it. It lives
    // on the stack, so both return paths after this point reset the default to null before it is
    // destroyed.
    OrvLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Positions on the sheet are fixed numbers, so a new or larger block has to fit these limits.
    // The lowest block, the splash, ends at 1022 + 210 = 1232, and the captions of the right
    // column end at 1130 + 580 = 1710.
    constexpr int sheetWidth = 1730, sheetHeight = 1260;
    juce::Image sheet (juce::Image::ARGB, sheetWidth, sheetHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0d0d0e));

    g.setColour (opaqueWhite);
    g.setFont (boldFont (28.0f));
    g.drawText ("CHANFOLD", 40, 24, 400, 40, juce::Justification::centredLeft, false);
    g.setColour (accentPink);
    g.setFont (mediumFont (18.0f));
    g.drawText ("Window building blocks, rendered one by one", 40, 62, 600, 26, juce::Justification::centredLeft, false);

    // Drop zone, one per message, the last with a full hover glow.
    {
        // Each row pairs a caption with the member function that puts the zone into that mode, so
        // another mode needs just one more row, plus 204 pixels of sheet height.
        const struct { const char* title; void (DropZoneComponent::*show)(); bool glow; } modes[] = {
            { "Drop zone: start prompt", &DropZoneComponent::showStartPrompt, false },
            { "Drop zone: preflight done", &DropZoneComponent::showReadyToStart, false },
            { "Drop zone: new folder prompt", &DropZoneComponent::showNewFolderPrompt, false },
            { "Drop zone: preflight busy", &DropZoneComponent::showPreflightBusy, false },
            { "Drop zone: processing busy, hovered", &DropZoneComponent::showProcessingBusy, true },
        };

        int y = 110;

        for (const auto& mode : modes)
        {
            // A hand-driven clock in milliseconds. The zone's clock lambda holds a reference to
            // it, so it is declared before the zone and outlives it.
            juce::uint32 now = 1000;
            DropZoneComponent zone ([] (const juce::StringArray&) {}, [] {});
            zone.setClock ([&now] { return now; });
            zone.setBounds (0, 0, 336, 144);
            (zone.*mode.show)();

            if (mode.glow)
            {
                // A made-up mouse event starts the hover without a real pointer over the zone.
                zone.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                                   &zone, &zone, juce::Time(), {}, juce::Time(), 1, false));
                // Moves time on by 150 ms and then ticks once, so the glow is drawn as it stands
                // at that moment rather than at its start.
                now += 150;
                zone.timerCallback();
            }

            caption (g, mode.title, 40, y, 360);
            g.drawImageAt (onBackground (zone, { 48, 132 }), 40, y + 22);
            // Caption row 22, image 168 (144 plus two rims of 12) and a gap of 14 make 204 per
            // mode: 110, 314, 518, 722, 926.
            y += 22 + 168 + 14;
        }
    }

    // Terminal with a styled sample report, in the window's terminal panel.
    {
        RichTerminal terminal;
        terminal.setBounds (0, 0, 624, 420);
        // Transparent, so that the black rounded panel drawn below shows through behind the text.
        terminal.setBackgroundColour (juce::Colours::transparentBlack);

        chanfold::KindedLines report;

        for (const auto& [kind, line] : sampleReport)
            report.add (kind, line);

        appendTerminalLines (terminal, report);

        // Shows the report from its first line, wherever appending left the view.
        terminal.getViewport().setViewPosition (0, 0);

        caption (g, "Terminal view with a styled sample report (wrapped at 75 characters)", 440, 110, 660);

        // The 624 x 420 terminal plus a margin of 12 on each side.
        juce::Image panel (juce::Image::ARGB, 648, 444, true);
        {
            juce::Graphics pg (panel);
            // Inset by half the 3 pixel outline. The stroke is centred on this edge, so it covers
            // pixels 0 to 3 and isn't cut off at the image border.
            const juce::Rectangle<float> r (1.5f, 1.5f, 645.0f, 441.0f);
            pg.setColour (opaqueBlack);
            pg.fillRoundedRectangle (r, 12.0f);
            pg.setColour (outlineGrey);
            pg.drawRoundedRectangle (r, 12.0f, 3.0f);
            pg.drawImageAt (snapshot (terminal), 12, 12);
        }
        g.drawImageAt (panel, 440, 132);
    }

    // Controls drawn by the look-and-feel, and the progress logo at 60 %.
    {
        caption (g, "Controls drawn by the look-and-feel, and the progress logo at 60%", 440, 596, 648);

        WindowStandIn window;
        window.setBounds (0, 0, 1128, 840);

        juce::ToggleButton on, off;
        on.setToggleState (true, juce::dontSendNotification);
        juce::Label onLabel, offLabel;
        onLabel.setText ("Skip empty files and duplicates", juce::dontSendNotification);
        offLabel.setText ("Add sequential number prefix", juce::dontSendNotification);

        juce::ComboBox rate;
        rate.addItem (comboItemText ("Preserve"), 1);
        rate.addItem (comboItemText ("48k"), 3);
        // Selects by item id, not by position: 3 is the id given to "48k", the second item.
        rate.setSelectedId (3, juce::dontSendNotification);
        juce::Label rateLabel;
        rateLabel.setText ("SAMPLE RATE", juce::dontSendNotification);

        juce::TextButton start ("START"), showFolder ("SHOW FOLDER");
        start.setName ("startStopButton");
        showFolder.setName ("showFolderButton");
        showFolder.setEnabled (false);

        OrvFineSlider slider;
        slider.setName ("normaliseTargetSlider");
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (-24.0, 0.0, 0.1);
        slider.setValue (-3.0, juce::dontSendNotification);

        // The logo is given the address of this value, so it is declared first and outlives the
        // logo. The scale runs from 0 to 1.
        double progress = 0.6;
        ProgressLogoComponent logo (&progress);
        logo.setImages (EmbeddedImages::progressLogoWhite(), EmbeddedImages::progressLogoPink());

        // One list serves both adding and removing, so a control put here is also detached at the
        // end.
        juce::Component* pieces[] = { &rate, &rateLabel, &on, &onLabel, &off, &offLabel, &slider, &start, &showFolder, &logo };
        for (auto* p : pieces)
            window.addAndMakeVisible (p);

        rate.setBounds (48, 306, 168, 36);
        rateLabel.setBounds (228, 304, 144, 36);
        on.setBounds (48, 408, 24, 24);
        onLabel.setBounds (84, 408, 300, 24);
        off.setBounds (48, 444, 24, 24);
        offLabel.setBounds (84, 444, 300, 24);
        slider.setBounds (42, 480, 348, 60);
        start.setBounds (48, 552, 144, 48);
        showFolder.setBounds (216, 552, 168, 48);
        logo.setBounds (48, 624, 336, 24);

        // Crops the controls with a 12 pixel rim: they start at x 48 and y 304 or lower, and the
        // logo's bottom edge, 624 + 24 = 648, plus 12 gives 660, which is 294 + 366.
        g.drawImageAt (window.createComponentSnapshot ({ 36, 294, 360, 366 }, true, 1.0f), 440, 618);

        for (auto* p : pieces)
            window.removeChildComponent (p);
    }

    // A message dialog over the window.
    {
        caption (g, "Embedded message dialog", 1130, 760, 580);

        WindowStandIn window;
        window.setBounds (0, 0, 1128, 840);
        OrvDialog::showConfirmDialog (&window, "Chanfold", "Processing complete: 6 files written to cfd_2.", "", "", nullptr);
        // The 520 x 260 crop is centred on the window: 304 + 260 = 564 and 290 + 130 = 420, half
        // of 1128 and 840. Any dialog the window still holds is freed when this block ends.
        g.drawImageAt (window.createComponentSnapshot ({ 304, 290, 520, 260 }, true, 1.0f), 1130, 782);
    }

    // The start-up splash, fully shown, scaled to a quarter.
    {
        caption (g, "Start-up splash (scaled to 25%)", 440, 1000, 360);

        StartupSplashComponent splash;
        splash.setImages (EmbeddedImages::splash());
        splash.setBounds (0, 0, 1128, 840);
        // Starts at 0 and jumps to 500 ms before a single manual tick, which takes the splash past
        // its opening without waiting.
        juce::uint32 now = 0;
        splash.setClock ([&now] { return now; });
        splash.start (nullptr, nullptr);
        now += 500;
        splash.timerCallback();

        // A quarter of 1128 x 840 is 282 x 210, so the proportions are kept.
        g.drawImage (snapshot (splash), { 440.0f, 1022.0f, 282.0f, 210.0f }, juce::RectanglePlacement::stretchToFit);
    }

    // The advanced overlay over the window, cropped to its panel.
    {
        caption (g, "Advanced overlay (each slider's value beside it)", 1130, 110, 580);

        WindowStandIn window;
        window.setBounds (0, 0, 1128, 840);
        AdvancedOverlayComponent overlay ([] {});
        overlay.getSlider (0).setValue (0.93, juce::dontSendNotification);
        // The slider was set without a notification, so its readout is refreshed by hand.
        overlay.updateReadouts();
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
        overlay.getToggle (AdvancedOverlayComponent::joinLRMonoPairsRow).setToggleState (true, juce::dontSendNotification);


        // Asks for the panel's bounds after the overlay has been given its size.
        g.drawImageAt (window.createComponentSnapshot (overlay.getPanelBounds().expanded (4, 16), true, 1.0f), 1130, 132);
        window.removeChildComponent (&overlay);
    }

    // A relative argument is resolved against the working directory; an absolute path is used as
    // it is.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // FileOutputStream appends to an existing file, so without this the new PNG would land behind
    // the old bytes.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;

    // The stream is checked before anything is encoded. Converting to RGB drops the alpha channel,
    // which the opaque background fill makes unnecessary.
    if (! stream.openedOk() || ! png.writeImageToStream (sheet.convertedToFormat (juce::Image::RGB), stream))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return 1;
    }

    std::cout << out.getFullPathName() << "\n";
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}
