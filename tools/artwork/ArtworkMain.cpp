// Renders Chanfold's embedded pictures into resources/images:
//   CFD_BG.png                   1504 x 1120 RGB   window background
//   CFD_SPLASH.png               1504 x 1120 RGB   start-up splash
//   cfd_progress_logo_pink.png    448 x   30 RGBA  word mark, accent pink
//   cfd_progress_logo_white.png   448 x   30 RGBA  word mark, white
//   cfd_ICON_1024.png            1024 x 1024 RGBA  application icon
// and the same icon for the desktop's icon theme into packaging/icons:
//   com.orvane.Chanfold-48.png, -128.png, -256.png     RGBA
//   com.orvane.Chanfold.svg                            scalable
// Usage: chanfold_artwork <repository root>

#include "Contours.h"
#include "Marks.h"
#include "SvgWriting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Both colours are fully opaque; fainter lines and edges come from withAlpha, which replaces
    // the alpha and keeps the hue.
    const juce::Colour pink { 0xffd366ac };
    const juce::Colour white { 0xffffffff };

    // The background is drawn at 4/3 of the window's 1128 x 840 layout.
    constexpr float windowScale = 1504.0f / 1128.0f;

    // Returns false when the file can't be opened or the encoder reports a failure; main turns
    // either into exit code 1.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // A FileOutputStream on an existing file starts at its end, so without this delete the new
        // PNG would be appended after the old bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);

        // A folder that is missing or not writable shows up here, since main doesn't look at the
        // result of createDirectory.
        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    // Strokes two sets of contour lines in white, each with its own alpha, the index lines last so
    // they lie over the plain ones. Width and height are in the units of the current transform,
    // and strokeScale changes only the line widths: at 4/3 the plain lines are 1.2 * 4/3 = 1.6
    // wide. iconSvg repeats the trace figures and line widths, so a change here needs the same
    // change there.
    void drawTerrain (juce::Graphics& g, int width, int height, juce::int64 seed,
                      float plainAlpha, float indexAlpha, float strokeScale)
    {
        const TerrainField terrain (width, height, seed);
        const auto contours = traceContours ([&terrain] (float x, float y) { return terrain.heightAt (x, y); },
                                             width, height, 3.0f, -2.4f, 2.4f, 0.075f, 5);

        g.setColour (white.withAlpha (plainAlpha));
        g.strokePath (contours.plain, juce::PathStrokeType (1.2f * strokeScale));
        g.setColour (white.withAlpha (indexAlpha));
        g.strokePath (contours.index, juce::PathStrokeType (1.7f * strokeScale));
    }

    // "ORVANE" beside its ring emblem; `capHeight` is the word's letter height.
    void drawMakerLogo (juce::Graphics& g, const ArtworkFonts& fonts, juce::Point<float> emblemCentre,
                        float emblemRadius, juce::Rectangle<float> wordArea, juce::Colour colour)
    {
        g.setColour (colour);
        // The last argument follows the radius, so the emblem keeps its proportions at any size: a
        // radius of 20 * 4/3 = 26.7 gives 2.9.
        g.fillPath (orvaneEmblem (emblemCentre, emblemRadius, emblemRadius * 0.11f));
        g.fillPath (fitPathToHeight (trackedTextPath ("ORVANE", fonts.jostBlack, 0.06f),
                                     wordArea, juce::Justification::left));
    }

    // Positions are written in the window's layout units and multiplied by k, so (68, 72) lands on
    // pixel (90.7, 96). The marks share the centre line y = 72, the middle of the header area (36
    // + 72 / 2); moving one means moving the others.
    juce::Image renderBackground (const ArtworkFonts& fonts)
    {
        constexpr int width = 1504, height = 1120;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff17171a), 0.0f, 0.0f,
                                                 juce::Colour (0xff0a0a0b), (float) width, (float) height, false));
        g.fillAll();

        drawTerrain (g, width, height, 1128840, 0.05f, 0.10f, windowScale);

        // A soft dark pool behind the header so the marks read over the lines.
        const auto k = windowScale;
        // Radial, with its centre at (200, 72) and a radius of 230 - 72 = 158 layout units. It
        // fades to the same colour at zero alpha, so only the strength changes on the way out.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xa00a0a0b), 200.0f * k, 72.0f * k,
                                                 juce::Colour (0x000a0a0b), 200.0f * k, 230.0f * k, true));
        // The pool reaches x = 358 and y = 230 at most, so this rectangle holds its whole visible
        // part and leaves no hard edge.
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 520.0f * k, 260.0f * k));

        // Maker's logo, a divider, then the product's emblem and name: all inside
        // the header area (24, 36, 384, 72) of the window.
        drawMakerLogo (g, fonts, { 68.0f * k, 72.0f * k }, 20.0f * k,
                       { 98.0f * k, 63.0f * k, 200.0f * k, 18.0f * k }, white);

        g.setColour (white.withAlpha (0.28f));
        // From 56 to 88, so the divider too is centred on y = 72.
        g.fillRect (juce::Rectangle<float> (214.0f * k, 56.0f * k, 1.5f * k, 32.0f * k));

        drawChannelFoldEmblem (g, { 246.0f * k, 72.0f * k }, 15.0f * k, 2.6f * k, white.withAlpha (0.9f), pink);

        g.setColour (pink);
        g.fillPath (fitPathToHeight (trackedTextPath ("CHANFOLD", fonts.montserratBold, 0.22f),
                                     { 272.0f * k, 66.5f * k, 130.0f * k, 11.0f * k }, juce::Justification::left));

        // The opaque gradient has covered every pixel, so dropping the alpha channel loses
        // nothing.
        return image.convertedToFormat (juce::Image::RGB);
    }

    juce::Image renderSplash (const ArtworkFonts& fonts)
    {
        constexpr int width = 1504, height = 1120;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);

        // Emblem above the word, the pair centred on the picture.
        const auto word = trackedTextPath ("ORVANE", fonts.jostBlack, 0.12f);
        // withCentre moves the rectangle and keeps its size: 78 high around y = 630, so the word's
        // area runs from 591 to 669, below the emblem centred at 488.
        const auto wordArea = juce::Rectangle<float> (0.0f, 0.0f, (float) width, 78.0f)
                                  .withCentre ({ width * 0.5f, height * 0.5f + 70.0f });

        g.setColour (white);
        g.fillPath (orvaneEmblem ({ width * 0.5f, height * 0.5f - 72.0f }, 62.0f, 6.0f));
        g.fillPath (fitPathToHeight (word, wordArea, juce::Justification::horizontallyCentred));

        return image.convertedToFormat (juce::Image::RGB);
    }

    juce::Image renderWordMark (const ArtworkFonts& fonts, juce::Colour colour)
    {
        constexpr int width = 448, height = 30;
        constexpr float margin = 2.0f, inkHeight = 26.0f;
        const juce::String text ("CHANFOLD");

        // Spread the letters so the ink runs from one edge to the other: the
        // progress fill then maps one to one onto the word.
        const auto plain = trackedTextPath (text, fonts.montserratBold, 0.0f).getBounds();
        // Picture pixels per unit of the untracked path, taken from the height because the word is
        // later fitted by height.
        const auto scale = inkHeight / plain.getHeight();
        // The 448 - 4 = 444 pixels of ink width are turned back into path units, and what the
        // plain word leaves over is shared among the 7 gaps between 8 letters. Were the plain word
        // 0.65 high and 5.9 wide, scale would be 40, the target 11.1 and each gap 5.2 / 7 = 0.74.
        // This counts on trackedTextPath taking its tracking in the same units as the path's
        // bounds.
        const auto tracking = ((width - 2.0f * margin) / scale - plain.getWidth()) / (float) (text.length() - 1);

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillPath (fitPathToHeight (trackedTextPath (text, fonts.montserratBold, tracking),
                                     { margin, (height - inkHeight) * 0.5f, width - 2.0f * margin, inkHeight },
                                     juce::Justification::left));
        // Stays ARGB, unlike the background and splash, because the area around the letters must
        // remain transparent.
        return image;
    }

    // The icon is laid out on a 1024-unit square and drawn at any size from there.
    constexpr float iconUnits = 1024.0f;
    // Leaves 64 units free on every side (64 + 896 = 960). These constants serve both renderIcon
    // and iconSvg, which keeps the PNG and SVG icons alike.
    const juce::Rectangle<float> iconTile { 64.0f, 64.0f, 896.0f, 896.0f };
    constexpr float iconCornerRadius = 190.0f;
    const juce::Colour iconTileTop { 0xff1b1b1f }, iconTileBottom { 0xff09090a };
    constexpr juce::int64 iconTerrainSeed = 4401;
    constexpr float iconEmblemRadius = 300.0f, iconEmblemStroke = 44.0f, iconEdgeStroke = 6.0f;
    constexpr float iconEdgeAlpha = 0.16f;

    juce::Image renderIcon (int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        // From here on everything is in icon units, line widths included: at size 48 the factor is
        // 0.047, so the 6-unit edge comes out about 0.28 pixels wide.
        g.addTransform (juce::AffineTransform::scale ((float) size / iconUnits));

        juce::Path tileShape;
        tileShape.addRoundedRectangle (iconTile, iconCornerRadius);

        g.setGradientFill (juce::ColourGradient (iconTileTop, iconTile.getX(), iconTile.getY(),
                                                 iconTileBottom, iconTile.getRight(), iconTile.getBottom(), false));
        g.fillPath (tileShape);

        {
            // Undoes the clip at the closing brace. The edge stroke below is centred on the tile's
            // outline, and a clip still in force would cut off its outer half.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (tileShape);
            drawTerrain (g, (int) iconUnits, (int) iconUnits, iconTerrainSeed, 0.07f, 0.13f, 1.6f);
        }

        drawChannelFoldEmblem (g, { iconUnits * 0.5f, iconUnits * 0.5f }, iconEmblemRadius, iconEmblemStroke,
                               white, pink);

        g.setColour (white.withAlpha (iconEdgeAlpha));
        g.strokePath (tileShape, juce::PathStrokeType (iconEdgeStroke));
        return image;
    }

    // The same icon as vector shapes. The contour lines are traced on a coarser grid
    // than the pictures' so the file stays small; at icon sizes they look the same.
    juce::String iconSvg()
    {
        juce::Path tileShape;
        tileShape.addRoundedRectangle (iconTile, iconCornerRadius);

        const TerrainField terrain ((int) iconUnits, (int) iconUnits, iconTerrainSeed);
        // Apart from the grid step of 8 instead of 3, these arguments match those drawTerrain gets
        // from renderIcon, so both trace the same terrain.
        const auto contours = traceContours ([&terrain] (float x, float y) { return terrain.heightAt (x, y); },
                                             (int) iconUnits, (int) iconUnits, 8.0f, -2.4f, 2.4f, 0.075f, 5);

        SvgDocument svg (iconUnits);
        // The ids given here and in the next call are what the fill's url(#tile) and the strokes'
        // "tileClip" refer to; rename them together.
        svg.linearGradient ("tile", iconTile.getTopLeft(), iconTile.getBottomRight(), iconTileTop, iconTileBottom);
        svg.clipPath ("tileClip", tileShape);
        svg.fill (tileShape, "url(#tile)");
        // The alphas and the 1.6 factor repeat what renderIcon passes to drawTerrain: 1.2 * 1.6 =
        // 1.92 units for plain lines, 1.7 * 1.6 = 2.72 for index lines.
        svg.stroke (joinSegments (contours.plain), white.withAlpha (0.07f), 1.2f * 1.6f, "tileClip");
        svg.stroke (joinSegments (contours.index), white.withAlpha (0.13f), 1.7f * 1.6f, "tileClip");

        for (const auto& [ring, colour] : channelFoldRings ({ iconUnits * 0.5f, iconUnits * 0.5f }, iconEmblemRadius,
                                                            white, pink))
            svg.stroke (ring, colour, iconEmblemStroke);

        // Drawn last and without the clip, as in renderIcon, so the full width of the edge shows.
        svg.stroke (tileShape, white.withAlpha (iconEdgeAlpha), iconEdgeStroke);
        return svg.text();
    }
}

// Exits with 2 for a wrong argument count, 1 at the first font or file failure and 0 when
// everything is written. Files written before a failure stay in place.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: chanfold_artwork <repository root>\n";
        return 2;
    }

    // Declared before the fonts and images so that it is destroyed after them. The variable shares
    // the namespace's name, but a name before :: is looked up only among namespaces and types, so
    // juce::File below still works.
    juce::ScopedJuceInitialiser_GUI juce;

    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it is.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto fontFolder = root.getChildFile ("resources/fonts");
    const auto imageFolder = root.getChildFile ("resources/images");

    ArtworkFonts fonts;

    // Checked before any folder is created or picture drawn, so a wrong root stops here with
    // nothing written.
    if (! fonts.load (fontFolder))
    {
        std::cerr << "cannot load the typefaces from " << fontFolder.getFullPathName() << "\n";
        return 1;
    }

    imageFolder.createDirectory();

    // Filling this array renders all five pictures before the loop writes the first one.
    const std::pair<juce::String, juce::Image> outputs[] = {
        { "CFD_BG.png", renderBackground (fonts) },
        { "CFD_SPLASH.png", renderSplash (fonts) },
        { "cfd_progress_logo_pink.png", renderWordMark (fonts, pink) },
        { "cfd_progress_logo_white.png", renderWordMark (fonts, white) },
        { "cfd_ICON_1024.png", renderIcon (1024) },
    };

    for (const auto& [name, image] : outputs)
    {
        const auto file = imageFolder.getChildFile (name);

        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
    }

    const auto iconFolder = root.getChildFile ("packaging/icons");
    iconFolder.createDirectory();

    // Each size is drawn afresh from the 1024-unit layout, not shrunk from the large picture.
    for (const int size : { 48, 128, 256 })
    {
        const auto file = iconFolder.getChildFile ("com.orvane.Chanfold-" + juce::String (size) + ".png");

        if (! writePng (renderIcon (size), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "  " << size << " x " << size << "\n";
    }

    const auto svgFile = iconFolder.getChildFile ("com.orvane.Chanfold.svg");

    // The flags ask for no UTF-16 and no byte order mark, and the fixed "\n" keeps the line
    // endings the same on every platform.
    if (! svgFile.replaceWithText (iconSvg(), false, false, "\n"))
    {
        std::cerr << "cannot write " << svgFile.getFullPathName() << "\n";
        return 1;
    }

    std::cout << svgFile.getFullPathName() << "  scalable\n";
    return 0;
}
