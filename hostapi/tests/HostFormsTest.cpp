// The host's common images on the plug-ins' buttons, and form placement.

#include <gtest/gtest.h>

#include <wcl/Bitmap.h>
#include <wcl/Buttons.h>
#include <wcl/Forms.h>
#include <wcl/ImageList.h>

#include "FakeHost.h"
#include "TestSupport.h"
#include <hostapi/HostForms.h>

using namespace hostapi;
using namespace hostapi::testing;

namespace {

// The host's list holds a red image at index 0 and a grey one at index 1. Only hiHelp is answered;
// every other id fails.
class HostForms : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPluginState();
        host.SetInterfaceVersion(162);
        ASSERT_EQ(init(nullptr, 3, nullptr, "", host.Services()), -1);
        // The host's list: a red image with a masked corner, and a grey one.
        wcl::TBitmap red(16, 16), grey(16, 16);
        red.Fill(wcl::clRed);
        // The lime corner pixel is masked out when the image is added with lime as the mask
        // colour, so it becomes transparent in image 0.
        red.SetPixel(0, 15, wcl::clLime);
        grey.Fill(wcl::clGray);
        hostList.AddMasked(red, wcl::clLime);
        hostList.Add(grey);
        // The lambda captures this, so it reads hostList at call time; the member is already built
        // by then.
        host.getCommonImage = [this](std::int32_t id, TImageListHandle* list, std::int32_t* i1, std::int32_t* i2) {
            if (id != hiHelp) return ZqBool{0};
            *list = hostList.Handle();
            *i1 = 0;
            *i2 = 1;
            return ZQ_TRUE;
        };
    }
    void TearDown() override { ResetPluginState(); }
    FakeHost host;
    wcl::TImageList hostList{16, 16};
};

}  // namespace

TEST_F(HostForms, GlyphHasBothLooksSideBySideOnMagenta) {
    auto form = wcl::MakeComponent<wcl::TForm>();
    auto* bitBtn = wcl::Create<wcl::TBitBtn>(*form);
    auto* speed = wcl::Create<wcl::TSpeedButton>(*form);
    // SetButtonGlyph must handle both button kinds the same way. It builds one 32×16 glyph: image
    // 0 at x 0–15 and image 1 at x 16–31, laid on fuchsia, which is also the transparent colour.
    // Pixel (21, 5) falls in the grey half.
    for (wcl::TControl* button : {static_cast<wcl::TControl*>(bitBtn), static_cast<wcl::TControl*>(speed)}) {
        SetButtonGlyph(*button, hiHelp);
        const auto& glyph = button == bitBtn ? bitBtn->Glyph() : speed->Glyph();
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->Width(), 32);
        EXPECT_EQ(glyph->Height(), 16);
        EXPECT_EQ(glyph->Pixel(5, 5), wcl::clRed);
        EXPECT_EQ(glyph->Pixel(21, 5), wcl::clGray);
        EXPECT_EQ(glyph->Pixel(0, 15), wcl::clFuchsia) << "the masked pixel shows the transparent ground";
        EXPECT_EQ(glyph->TransparentColor(), wcl::clFuchsia);
    }
    EXPECT_EQ(bitBtn->NumGlyphs(), 2);
    EXPECT_EQ(speed->NumGlyphs(), 2);
    // Building the glyph must not change the host's list: its background colour and its handle
    // stay as they were.
    EXPECT_EQ(hostList.BkColor(), wcl::clNone) << "the host's list is left as it was";
    EXPECT_TRUE(wcl::ImageList_IsValid(hostList.Handle()));
}

TEST_F(HostForms, WithoutTheHostsImageTheButtonKeepsItsGlyph) {
    auto form = wcl::MakeComponent<wcl::TForm>();
    auto* bitBtn = wcl::Create<wcl::TBitBtn>(*form);
    auto own = std::make_shared<wcl::TBitmap>(8, 8);
    bitBtn->SetGlyph(own);
    // The host refuses hiOK, so the button keeps its own single glyph.
    SetButtonGlyph(*bitBtn, hiOK);
    EXPECT_EQ(bitBtn->Glyph(), own);
    EXPECT_EQ(bitBtn->NumGlyphs(), 1);
    // This handle names no image list of this process, so the glyph is again kept even though the
    // host answers true.
    host.getCommonImage = [](std::int32_t, TImageListHandle* list, std::int32_t* i1, std::int32_t* i2) {
        *list = reinterpret_cast<TImageListHandle>(0x1234);  // no list of this process
        *i1 = *i2 = 0;
        return ZQ_TRUE;
    };
    SetButtonGlyph(*bitBtn, hiHelp);
    EXPECT_EQ(bitBtn->Glyph(), own);
}

TEST_F(HostForms, PlacementGoesUnderTheFormsName) {
    auto form = wcl::MakeComponent<wcl::TForm>();
    form->SetName("dlgStats");
    // Both calls pass the form's Name as their second argument. On save, the fourth argument is
    // "0" for a form that was never shown.
    RestoreFormPlacement(*form);
    SaveFormPlacement(*form);
    auto restore = host.CallsTo("RestoreWindow");
    auto save = host.CallsTo("SaveWindow");
    ASSERT_EQ(restore.size(), 1u);
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(restore[0].args[1], "dlgStats");
    EXPECT_EQ(save[0].args[1], "dlgStats");
    EXPECT_EQ(save[0].args[2], "0");
    EXPECT_EQ(save[0].args[3], "0") << "a form not shown is not visible";
}
