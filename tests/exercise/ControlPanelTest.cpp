/*
 * Drives the exercise screen's control panel through the fixture's clicks, drags and scrolls,
 * checking what each step does to the pupil's Appearance, the controls' checked and enabled
 * states, caption colours, swatch tints and the figure's layers and placement. SetUp opens the
 * panel before every test. After snapshots the appearance around one action and Diff reduces the
 * pair to changed attributes, so a case passes only when exactly its expected attributes moved.
 * Most tests turn on switching between girl and boy: what it forces, whitens and locks, and what
 * stays on the way back.
 */
#include "exercise/ExerciseScreenFixture.h"
#include "gui/IMCRButtons.h"
#include "gui/IMScroll.h"
#include "gui/IMSlider.h"
#include "platform/base/Utf8.h"

#include <map>

namespace pestrol::test {
namespace {

using namespace panel;
using Changes = std::map<Attribute, std::uint32_t>;

// kGrey differs from kBlack only in its top byte; the tie caption likewise reads 0x803366CC while
// locked and 0xFF3366CC once enabled, so a locked caption keeps its colour with that byte at 0x80.
constexpr Colour kGrey = 0x80000000;
constexpr Colour kBlack = 0xFF000000;

// Which attributes differ between two appearances, with their new values.
Changes Diff(const Appearance& before, const Appearance& after)
{
    // Walks every attribute index; the map keeps only those that differ, with the new value, and
    // is empty when nothing changed.
    Changes out;
    for (int i = 0; i < kAttributeCount; ++i) {
        const auto a = static_cast<Attribute>(i);
        if (before.ValueOf(a) != after.ValueOf(a))
            out[a] = after.ValueOf(a);
    }
    return out;
}

std::vector<Colour> Tints(const std::vector<IMPicture*>& swatches)
{
    std::vector<Colour> out;
    for (const IMPicture* s : swatches)
        out.push_back(s->colour);
    return out;
}

// Turns a fixed palette into a vector so EXPECT_EQ can compare it with Tints.
template <std::size_t N>
std::vector<Colour> Listed(const std::array<Colour, N>& palette)
{
    return {palette.begin(), palette.end()};
}

// The colour of the caption whose text is `text` somewhere on the panel.
Colour LabelColour(IMDialog* dialog, const std::wstring& text)
{
    // Searches each layer's children in order and descends into nested dialogs, so the first
    // caption with this text wins.
    for (const auto& [layer, list] : dialog->Children()) {
        for (IMControl* child : list) {
            if (auto* caption = dynamic_cast<IMCaption*>(child);
                caption && caption->GetText() == text)
                return caption->GetStyle().colour;
            if (auto* inner = dynamic_cast<IMDialog*>(child))
                if (Colour c = LabelColour(inner, text); c != 0)
                    return c;
        }
    }
    // 0 means not found; the recursion above relies on it to keep searching past a nested dialog
    // without the caption.
    return 0;
}

class ControlsOfThePanel : public ExerciseScreen {
protected:
    void SetUp() override
    {
        ExerciseScreen::SetUp();
        // Every test starts with the panel already open.
        Open();
    }
    Colour Label(const std::wstring& text) { return LabelColour(Panel().Content(), text); }
    // Snapshots the appearance before and after one action, so the result shows only what that
    // action changed.
    Changes After(const std::function<void()>& action)
    {
        const Appearance before = Pupil();
        action();
        return Diff(before, Pupil());
    }
};

TEST_F(ControlsOfThePanel, OpensAsAGirlInWhiteWithHairOnAndLockedAndTieOffAndLocked)
{
    ControlPanel& p = Panel();
    // Comparing with a default-built Appearance shows the panel opens on exactly the default
    // values.
    EXPECT_EQ(Diff(Appearance{}, Pupil()), Changes{});
    EXPECT_TRUE(p.GirlButton()->IsChecked());
    EXPECT_FALSE(p.BoyButton()->IsChecked());
    EXPECT_TRUE(p.TrousersButton()->IsChecked());
    EXPECT_TRUE(p.HairCheckBox()->IsChecked());
    EXPECT_FALSE(p.HairCheckBox()->IsEnabled());
    EXPECT_FALSE(p.TieCheckBox()->IsChecked());
    EXPECT_FALSE(p.TieCheckBox()->IsEnabled());
    EXPECT_EQ(Label(L"Галстук"), 0x803366CCu);
    EXPECT_EQ(Label(L"Сумочка"), kBlack);
    EXPECT_EQ(Scroll(), 0);
    // The bar takes the panel's right 16 pixels; content 975 high over a 600 page leaves 375 to
    // scroll, the offset the scrolling test reaches.
    EXPECT_EQ(p.ScrollBar()->GetRect(), (Rect{284, 0, 300, 600}));
    EXPECT_EQ(p.Content()->GetRect(), (Rect{0, 0, 300, 975}));
    EXPECT_EQ(p.ScrollBar()->GetMaximum(), 975);
    EXPECT_EQ(p.ScrollBar()->GetPage(), 600);
    const girlview& figure = *m_app->PupilFigure();
    // The box spans 550 .. 800 by 150 .. 617; at 467 high it also fits the boy's body, while the
    // girl's 250 x 450 ends at 800, 600.
    EXPECT_EQ(figure.Body()->GetParent()->GetRect(), (Rect{550, 150, 800, 617}));
    EXPECT_EQ(figure.Body()->GetRect(), (Rect{0, 0, 250, 450})) << "ends at the screen's corner";
}

TEST_F(ControlsOfThePanel, EveryControlChangesExactlyItsAttribute)
{
    struct Case {
        const char* name;
        std::function<void()> action;
        Changes expected;
    };
    // Cases run in order and share state: "loose hair" undoes "braids", and the "off" and "back"
    // cases undo earlier ones. An empty expectation means the click must change nothing, as for
    // the tie and hair boxes a girl cannot use.
    const Case girl[] = {
        {"headwear", [&] { Click(kHeadwearBox); }, {{Attribute::Headwear, 1}}},
        {"glasses", [&] { Click(kGlassesBox); }, {{Attribute::Glasses, 1}}},
        {"bag", [&] { Click(kBagBox); }, {{Attribute::Bag, 1}}},
        {"hair length", [&] { Drag(kHairLengthSlider, 0, 2); }, {{Attribute::HairLength, 2}}},
        {"braids", [&] { Click(kBraidsBox); }, {{Attribute::HairType, kBraids}}},
        {"loose hair", [&] { Click(kBraidsBox); }, {{Attribute::HairType, kLooseHair}}},
        {"hair colour",
         [&] { Click(Swatch(kHairSwatches, 1)); },
         {{Attribute::HairColour, kHairPalette[1]}}},
        {"sleeves", [&] { Drag(kSleeveSlider, 0, 1); }, {{Attribute::SleeveLength, 1}}},
        {"top colour",
         [&] { Click(Swatch(kTopSwatches, 2)); },
         {{Attribute::TopColour, kTopPalettes[kGirl][2]}}},
        {"skirt", [&] { Click(kSkirtRadio); }, {{Attribute::BottomType, kSkirt}}},
        {"trousers", [&] { Click(kTrousersRadio); }, {{Attribute::BottomType, kGirlsTrousers}}},
        {"bottom length", [&] { Drag(kBottomLengthSlider, 0, 2); }, {{Attribute::BottomLength, 2}}},
        {"bottom colour",
         [&] { Click(Swatch(kBottomSwatches, 3)); },
         {{Attribute::BottomColour, kBottomPalettes[kGirl][3]}}},
        {"heel", [&] { Click(kHeelBox); }, {{Attribute::ShoeType, kHeeledShoes}}},
        {"shoe colour",
         [&] { Click(Swatch(kShoeSwatches, 0)); },
         {{Attribute::ShoeColour, kShoePalettes[kGirl][0]}}},
        {"headwear off", [&] { Click(kHeadwearBox); }, {{Attribute::Headwear, 0}}},
        {"sleeves back", [&] { Drag(kSleeveSlider, 1, 0); }, {{Attribute::SleeveLength, 0}}},
        {"the tie of a girl", [&] { Click(kTieBox); }, {}},
        {"the hair of a girl", [&] { Click(kHairBox); }, {}},
        {"a girl's white tie swatch", [&] { Click(Swatch(kTieSwatches, 2)); }, {}},
        {"the girl again", [&] { Click(kGirlRadio); }, {}},
    };
    for (const Case& c : girl)
        EXPECT_EQ(After(c.action), c.expected) << c.name;

    // The switch itself goes unchecked here; the next test covers what it changes.
    Click(kBoyRadio);
    // For the boy the tie works, and removing hair changes two attributes at once; clicks on
    // controls that are the girl's alone change nothing.
    const Case boy[] = {
        {"tie", [&] { Click(kTieBox); }, {{Attribute::Tie, 1}}},
        {"tie colour",
         [&] { Click(Swatch(kTieSwatches, 3)); },
         {{Attribute::TieColour, kTiePalettes[kBoy][3]}}},
        {"hair colour",
         [&] { Click(Swatch(kHairSwatches, 2)); },
         {{Attribute::HairColour, kHairPalette[2]}}},
        {"hair off whitens it",
         [&] { Click(kHairBox); },
         {{Attribute::HairPresent, 0}, {Attribute::HairColour, kWhite}}},
        {"hair on", [&] { Click(kHairBox); }, {{Attribute::HairPresent, 1}}},
        {"the bag of a boy", [&] { Click(kBagBox); }, {}},
        {"the heel of a boy", [&] { Click(kHeelBox); }, {}},
        {"the skirt of a boy", [&] { Click(kSkirtRadio); }, {}},
        {"the braids of a boy", [&] { Click(kBraidsBox); }, {}},
        {"the boy again", [&] { Click(kBoyRadio); }, {}},
    };
    for (const Case& c : boy)
        EXPECT_EQ(After(c.action), c.expected) << c.name;
}

TEST_F(ControlsOfThePanel, TheBoyForcesHisValuesWhitensTheColoursAndLocksWhatIsNotHis)
{
    // A girl with non-default choices, so the switch has something to force, whiten or keep.
    Click(kBagBox);
    Click(kHeelBox);
    Click(kGlassesBox);
    Drag(kSleeveSlider, 0, 2);
    Click(Swatch(kTopSwatches, 0));
    Click(Swatch(kShoeSwatches, 1));
    Click(Swatch(kHairSwatches, 2));
    Click(kBoyRadio);

    const Appearance& a = Pupil();
    EXPECT_EQ(a.Sex, kBoy);
    EXPECT_EQ(a.ShoeType, kBoysShoes);
    EXPECT_EQ(a.BottomType, kBoysTrousers);
    EXPECT_EQ(a.HairType, kBoysHair);
    EXPECT_FALSE(a.Bag);
    EXPECT_TRUE(a.HairPresent) << "the boy inherits the girl's hair";
    EXPECT_TRUE(a.Glasses) << "glasses and the sleeves survive the switch";
    EXPECT_EQ(a.SleeveLength, kLong);
    for (Colour c : {a.ShoeColour, a.TopColour, a.BottomColour, a.TieColour, a.HairColour})
        EXPECT_EQ(c, kWhite);

    ControlPanel& p = Panel();
    EXPECT_FALSE(p.BagCheckBox()->IsChecked());
    EXPECT_FALSE(p.HeelCheckBox()->IsChecked());
    for (IMControl* locked :
         {static_cast<IMControl*>(p.BagCheckBox()), static_cast<IMControl*>(p.HeelCheckBox()),
          static_cast<IMControl*>(p.SkirtButton()), static_cast<IMControl*>(p.BraidsCheckBox())})
        EXPECT_FALSE(locked->IsEnabled());
    EXPECT_TRUE(p.TieCheckBox()->IsEnabled());
    EXPECT_TRUE(p.HairCheckBox()->IsEnabled());
    EXPECT_TRUE(p.HairCheckBox()->IsChecked());
    for (const wchar_t* grey : {L"Сумочка", L"Каблук", L"Юбка", L"Косички"})
        EXPECT_EQ(Label(grey), kGrey) << ToUtf8(grey);
    EXPECT_EQ(Label(L"Галстук"), 0xFF3366CCu);

    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kShoeRow)), Listed(kShoePalettes[kBoy]));
    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kTopRow)), Listed(kTopPalettes[kBoy]));
    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kBottomRow)), Listed(kBottomPalettes[kBoy]));
    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kTieRow)), Listed(kTiePalettes[kBoy]));
    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kHairRow)), Listed(kHairPalette));

    const girlview& figure = *m_app->PupilFigure();
    // 568 + 242 = 810 and 148 + 467 = 615 give the overhang the message names.
    EXPECT_EQ(figure.Body()->GetParent()->GetPosition(), (Point{568, 148}));
    EXPECT_EQ(figure.Body()->GetRect(), (Rect{0, 0, 242, 467}))
        << "10 beyond the right edge, 15 below";
    for (const IMPicture* layer :
         {figure.Shoes(), figure.Top(), figure.Bottom(), figure.TrouserPatch(), figure.TieLayer(),
          figure.HairFront(), figure.HairBack()})
        EXPECT_EQ(layer->colour, kWhite);

    // Back as a girl, her controls come free again but dropped choices stay dropped; shoes return
    // to flat and the tie swatches become four whites.
    Click(kGirlRadio);
    EXPECT_TRUE(p.BagCheckBox()->IsEnabled());
    EXPECT_FALSE(Pupil().Bag) << "what the boy dropped stays dropped";
    EXPECT_EQ(Pupil().ShoeType, kFlatShoes);
    EXPECT_EQ(Label(L"Сумочка"), kBlack);
    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kShoeRow)), Listed(kShoePalettes[kGirl]));
    EXPECT_EQ(Tints(p.Swatches(ControlPanel::kTieRow)), (std::vector<Colour>(4, kWhite)));
    EXPECT_EQ(figure.Body()->GetParent()->GetPosition(), (Point{550, 150}));
}

TEST_F(ControlsOfThePanel, ASkirtedGirlSwitchedToABoyAndBackWearsTrousers)
{
    Click(kSkirtRadio);
    EXPECT_EQ(Pupil().BottomType, kSkirt);
    Click(kBoyRadio);
    EXPECT_EQ(Pupil().BottomType, kBoysTrousers);
    EXPECT_TRUE(Panel().TrousersButton()->IsChecked());
    EXPECT_FALSE(Panel().SkirtButton()->IsChecked());
    Click(kGirlRadio);
    // She gets the girls' trousers rather than the skirt she had before.
    EXPECT_EQ(Pupil().BottomType, kGirlsTrousers);
    EXPECT_TRUE(Panel().TrousersButton()->IsChecked());
    EXPECT_TRUE(Panel().SkirtButton()->IsEnabled());
}

TEST_F(ControlsOfThePanel, ABoyCannotHaveBraids)
{
    Click(kBraidsBox);
    EXPECT_EQ(Pupil().HairType, kBraids);
    Click(kBoyRadio);
    EXPECT_EQ(Pupil().HairType, kBoysHair);
    EXPECT_FALSE(Panel().BraidsCheckBox()->IsChecked());
    EXPECT_FALSE(Panel().BraidsCheckBox()->IsEnabled());
    Click(kGirlRadio);
    // The braids she had come back as loose hair.
    EXPECT_EQ(Pupil().HairType, kLooseHair);
    EXPECT_TRUE(Panel().BraidsCheckBox()->IsEnabled());
}

TEST_F(ControlsOfThePanel, ABoyWithoutHairHasNoHairLengthOrColourUntilHairComesBack)
{
    // A non-default length is set first, so what comes back with the hair can be checked.
    Drag(kHairLengthSlider, 0, 1);
    Click(kBoyRadio);
    Click(Swatch(kHairSwatches, 1));
    Click(kHairBox);
    const girlview& figure = *m_app->PupilFigure();
    ControlPanel& p = Panel();
    EXPECT_FALSE(Pupil().HairPresent);
    EXPECT_EQ(Pupil().HairColour, kWhite);
    EXPECT_FALSE(p.HairLengthSlider()->IsEnabled());
    for (const IMPicture* swatch : p.Swatches(ControlPanel::kHairRow))
        EXPECT_FALSE(swatch->IsEnabled());
    EXPECT_EQ(Label(L"Длина волос"), kGrey);
    EXPECT_EQ(Label(L"Цвет волос"), kGrey);
    EXPECT_TRUE(figure.HairBack()->IsHidden());
    EXPECT_EQ(figure.HairFront()->colour, kWhite);

    // Disabled controls ignore input: neither the slider nor a swatch changes any attribute.
    EXPECT_EQ(After([&] { Drag(kHairLengthSlider, 1, 2); }), Changes{}) << "the disabled slider";
    EXPECT_EQ(After([&] { Click(Swatch(kHairSwatches, 0)); }), Changes{}) << "a disabled swatch";

    Click(kHairBox);
    EXPECT_TRUE(Pupil().HairPresent);
    EXPECT_EQ(Pupil().HairLength, kMedium) << "the slider's length";
    // The colour stays the white that removing the hair gave it.
    EXPECT_EQ(Pupil().HairColour, kWhite);
    EXPECT_TRUE(p.HairLengthSlider()->IsEnabled());
    EXPECT_EQ(Label(L"Длина волос"), kBlack);
    EXPECT_FALSE(figure.HairBack()->IsHidden()) << "the boy's medium hair has a back";
}

TEST_F(ControlsOfThePanel, ScrolledToTheEndItShowsTheShoesGroup)
{
    // Every group's frame is drawn with the same pictures: the sex group's lines, at the
    // top, show what the shoe group's look like.
    std::vector<Colour> frame = Render();
    // Samples column 100 of an 800-wide frame; the sex group's top line at 5 + 7 = 12 and bottom
    // line at 5 + 90 - 2 = 93 show what every group's lines look like.
    const auto at = [&](int y) { return frame[y * 800 + 100]; };
    const Colour topLine = at(5 + 7);
    const Colour bottomLine = at(5 + 90 - 2);
    // The shoe group sits at 890 in the content; scrolled by 375, its top line lands at 890 + 7 -
    // 375 = 522 and its bottom at 890 + 75 - 2 - 375 = 588.
    const int shoeTop = 890 + 7 - 375;
    const int shoeBottom = 890 + 75 - 2 - 375;
    EXPECT_NE(at(shoeTop), topLine) << "not there before scrolling";

    ScrollToBottom();
    EXPECT_EQ(Scroll(), 375);
    EXPECT_EQ(Panel().Content()->GetRect(), (Rect{0, -375, 300, 600}));
    frame = Render();
    EXPECT_EQ(at(shoeTop), topLine);
    EXPECT_EQ(at(shoeBottom), bottomLine);
    // After the check below, a click at 28, 925 - 375 + 8 = 558, where content row 933 now shows,
    // must switch to heeled shoes.
    EXPECT_LT(shoeBottom, 600) << "the whole group is inside the panel";
    // Clicks reach the shoe controls where they are shown now.
    EXPECT_EQ(After([&] { ClickAt({28, 925 - 375 + 8}); }),
              (Changes{{Attribute::ShoeType, kHeeledShoes}}));
    ScrollToTop();
    EXPECT_EQ(Scroll(), 0);
    EXPECT_EQ(Panel().Content()->GetPosition(), (Point{0, 0}));
}

TEST_F(ControlsOfThePanel, TheArrowsStepTheContentByATenthOfAPage)
{
    // The bottom arrow at 292, 592 steps a tenth of the 600 page, 60; the top arrow at 292, 8
    // steps back to 0.
    ClickAt({292, 592});
    EXPECT_EQ(Scroll(), 60);
    EXPECT_EQ(Panel().Content()->GetPosition(), (Point{0, -60}));
    ClickAt({292, 8});
    EXPECT_EQ(Scroll(), 0);
}

}  // namespace
}  // namespace pestrol::test
