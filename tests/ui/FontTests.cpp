/*
 * Checks that font requests end up at the embedded typefaces and that the embedded images decode
 * to their expected sizes. A table of family, style and bold combinations is run through
 * typefaceForFont, then the font helpers and the look-and-feel are held to the same faces. Faces
 * are compared by pointer, so the embedded typeface functions have to hand out the same object on
 * repeated calls.
 */
#include "UiTestSupport.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/EmbeddedImages.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"

namespace
{
    struct MappingCase
    {
        const char* name;
        const char* style;
        bool bold;
        // A function rather than a typeface, so the face is fetched when a row is checked, not
        // when the table is built.
        juce::Typeface::Ptr (*expected)();
    };

    juce::Font requestFor (const MappingCase& c)
    {
        juce::Font font (c.name, c.style, 18.0f);
        // Bold is set last because it can change the style: Regular with bold becomes Bold, while
        // Light without bold stays Light.
        font.setBold (c.bold);
        return font;
    }
}

TEST (TypefaceMapping, FontRequestsMapToTheEmbeddedFaces)
{
    // Case is ignored in family names. A weight in the family name beats the bold flag, so
    // "Montserrat Light" stays Light when bold, while plain "Montserrat" follows style and flag.
    // The Jost and monospaced families have one face each, and an unknown family gets Medium even
    // when bold.
    const MappingCase cases[] = {
        { "Montserrat Light", "Regular", true, EmbeddedTypefaces::montserratLight },
        { "MONTSERRAT LIGHT", "Regular", false, EmbeddedTypefaces::montserratLight },
        { "Montserrat", "Regular", true, EmbeddedTypefaces::montserratBold },
        { "MONTSERRAT", "Regular", true, EmbeddedTypefaces::montserratBold },
        { "Montserrat", "Regular", false, EmbeddedTypefaces::montserratMedium },
        { "Montserrat", "Light", false, EmbeddedTypefaces::montserratLight },
        { "Jost Black", "Regular", false, EmbeddedTypefaces::jostBlack },
        { "jost", "Bold", true, EmbeddedTypefaces::jostBlack },
        { "Menlo Bold", "Bold", true, EmbeddedTypefaces::mono },
        { "Menlo", "Regular", false, EmbeddedTypefaces::mono },
        { "DejaVu Sans Mono", "Book", false, EmbeddedTypefaces::mono },
        { "Helvetica", "Regular", true, EmbeddedTypefaces::montserratMedium },
    };

    for (const auto& c : cases)
        EXPECT_EQ (typefaceForFont (requestFor (c)).get(), c.expected().get()) << c.name << " / " << c.style << " bold " << c.bold;

    // An empty name (JUCE substitutes its sans-serif placeholder) maps to Medium.
    EXPECT_EQ (typefaceForFont (juce::Font ("", 18.0f, juce::Font::plain)).get(), EmbeddedTypefaces::montserratMedium().get());
    // Without a family name the bold flag has no effect either.
    EXPECT_EQ (typefaceForFont (juce::Font (18.0f, juce::Font::bold)).get(), EmbeddedTypefaces::montserratMedium().get());
}

TEST (TypefaceMapping, FontHelpersUseTheEmbeddedFacesAtTheGivenHeight)
{
    EXPECT_EQ (mediumFont (18.0f).getTypefacePtr().get(), EmbeddedTypefaces::montserratMedium().get());
    EXPECT_EQ (boldFont (16.0f).getTypefacePtr().get(), EmbeddedTypefaces::montserratBold().get());
    EXPECT_EQ (monoFont (15.0f).getTypefacePtr().get(), EmbeddedTypefaces::mono().get());

    EXPECT_FLOAT_EQ (mediumFont (18.0f).getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (boldFont (28.0f).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (monoFont (15.0f).getHeight(), 15.0f);

    // The mapping goes by family name and bold flag, so a helper's font has to report values that
    // match its face.
    EXPECT_TRUE (mediumFont (18.0f).getTypefaceName().containsIgnoreCase ("montserrat"));
    EXPECT_TRUE (boldFont (18.0f).isBold());
    EXPECT_FALSE (mediumFont (18.0f).isBold());

    // The terminal face is monospaced: every glyph advances alike.
    const auto mono = monoFont (15.0f);
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"));

    // Each face maps back to itself, so a copy whose typeface is dropped stays put.
    EXPECT_EQ (typefaceForFont (boldFont (18.0f)).get(), EmbeddedTypefaces::montserratBold().get());
    EXPECT_EQ (typefaceForFont (mediumFont (18.0f)).get(), EmbeddedTypefaces::montserratMedium().get());
    EXPECT_EQ (typefaceForFont (monoFont (15.0f)).get(), EmbeddedTypefaces::mono().get());
}

TEST (TypefaceMapping, LookAndFeelFallsBackToMediumForEveryOtherFamily)
{
    OrvLookAndFeel lookAndFeel;
    // JUCE asks the look-and-feel for a typeface when a font needs one, so this route has to give
    // the same fallback as the direct call.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Arial", 12.0f, juce::Font::plain)).get(),
               EmbeddedTypefaces::montserratMedium().get());
}

TEST (EmbeddedImages, DecodeAtTheirSizes)
{
    const struct { juce::Image image; int width, height; } cases[] = {
        { EmbeddedImages::background(), 1504, 1120 },
        { EmbeddedImages::splash(), 1504, 1120 },
        { EmbeddedImages::progressLogoWhite(), 448, 30 },
        { EmbeddedImages::progressLogoPink(), 448, 30 },
    };

    for (const auto& c : cases)
    {
        // Stops at an image that failed to decode, since its sizes would say nothing more.
        ASSERT_TRUE (c.image.isValid());
        EXPECT_EQ (c.image.getWidth(), c.width);
        EXPECT_EQ (c.image.getHeight(), c.height);
    }

    // The word marks are ink on transparency: both kinds of pixel occur.
    const auto logo = EmbeddedImages::progressLogoPink();
    int opaque = 0, clear = 0;

    for (int x = 0; x < logo.getWidth(); ++x)
    {
        // Row 15 runs through the middle of the 30 pixel high image. Alpha values from 1 to 200,
        // such as soft glyph edges, count as neither kind.
        const auto alpha = logo.getPixelAt (x, 15).getAlpha();
        opaque += alpha > 200 ? 1 : 0;
        clear += alpha == 0 ? 1 : 0;
    }

    EXPECT_GT (opaque, 40);
    // An image that lost its alpha channel would have no clear pixel at all and fail here.
    EXPECT_GT (clear, 40);
}
