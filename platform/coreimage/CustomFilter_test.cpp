// A filter of the system's own: a Filter subclass with its keys, outputImage and attributes.
#include <gtest/gtest.h>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

// Builds its output from a built-in filter and relies on the Filter base to store values, supply
// defaults and reject undeclared keys.
class HalfAlphaFilter final : public Filter {
 public:
  // The constructor is private, which std::make_shared could not call, hence the plain new.
  static std::shared_ptr<HalfAlphaFilter> make() {
    return std::shared_ptr<HalfAlphaFilter>(new HalfAlphaFilter());
  }
  // Gives no image until inputImage is set. The amount becomes the alpha row's last entry, so it
  // multiplies alpha.
  std::optional<Image> outputImage() const override {
    auto in = image("inputImage");
    if (!in) return std::nullopt;
    return in->applyingFilter("CIColorMatrix",
                              {{"inputAVector", Vector(0, 0, 0, number("inputAmount"))}});
  }
  FilterAttributes attributes() const override {
    FilterAttributes a = Filter::attributes();
    a.displayName = "Half Alpha";
    return a;
  }

 private:
  // The three values after the key type are default, minimum and maximum.
  HalfAlphaFilter()
      : Filter("HalfAlpha", {{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                             {"inputAmount", KeyType::Number, 0.5, 0.0, 1.0, "Amount"}}) {}
};

TEST(CustomFilterTest, SubclassAnswersItsKeysOutputAndAttributes) {
  auto f = HalfAlphaFilter::make();
  EXPECT_FALSE(f->outputImage());
  f->setValue(test::patternImage(3, 2), "inputImage");
  // inputRadius is not among the declared keys, so setting it must throw.
  EXPECT_THROW(f->setValue(1.0, "inputRadius"), KeyError);
  const auto v = test::renderFloats(*f->outputImage(), cg::Rect(0, 0, 3, 2));
  const auto src = test::renderFloats(test::patternImage(3, 2), cg::Rect(0, 0, 3, 2));
  // inputAmount was never set, so its default of 0.5 halves the first pixel's alpha.
  EXPECT_NEAR(v[3], src[3] * 0.5f, 1e-6);
  const auto a = f->attributes();
  EXPECT_EQ(a.displayName, "Half Alpha");
  ASSERT_EQ(a.inputs.size(), 2u);
  EXPECT_EQ(a.inputs[1].displayName, "Amount");
  EXPECT_EQ(*a.inputs[1].defaultValue.get<double>(), 0.5);
}

}  // namespace
}  // namespace ci
