/*
 * Checks how a dropdown keeps its choice inside its options, mirrors the chosen text in a caption
 * and reports choices to a listener. The fixture wires up both, and the listener appends to a list
 * so that a test can compare the whole sequence.
 */
#include "engine/ui/dropdown.h"

#include <vector>

#include "ui_test_support.h"

namespace engine::test {
namespace {

class DropdownTest : public UiTest {
 protected:
  DropdownTest() {
    dropdown.setCaptionText(caption);
    dropdown.onValueChanged.addListener([this](int v) { changes.push_back(v); });
  }

  Dropdown& dropdown = world.createObject("Dropdown").addComponent<Dropdown>();
  UiText& caption = world.createObject("Label").addComponent<UiText>();
  std::vector<int> changes;
};

TEST_F(DropdownTest, OptionsAreClearedAndAddedInOrder) {
  dropdown.addOptions(std::vector<std::string>{"Old"});
  dropdown.clearOptions();
  dropdown.addOptions(std::vector<std::string>{"Built-in Microphone", "USB Headset"});
  dropdown.addOptions(std::vector<Dropdown::OptionData>{{"Line In", nullptr}});
  ASSERT_EQ(dropdown.options().size(), 3u);
  EXPECT_EQ(dropdown.options()[0].text, "Built-in Microphone");
  EXPECT_EQ(dropdown.options()[2].text, "Line In");
  EXPECT_EQ(dropdown.value(), 0);
  EXPECT_EQ(caption.text(), "Built-in Microphone");
}

TEST_F(DropdownTest, TheChoiceStaysWithinTheOptionsAndShowsInTheCaption) {
  dropdown.addOptions(std::vector<std::string>{"a", "b", "c"});
  // Pairs of value set and value kept: three options allow 0 to 2, so 5 becomes 2 and -1 becomes
  // 0.
  const int cases[][2] = {{1, 1}, {5, 2}, {-1, 0}, {2, 2}};
  for (const auto& c : cases) {
    dropdown.setValue(c[0]);
    EXPECT_EQ(dropdown.value(), c[1]) << c[0];
    EXPECT_EQ(caption.text(), dropdown.options()[static_cast<std::size_t>(c[1])].text);
  }
  // Listeners receive the value kept, not the one asked for.
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 0, 2}));
  dropdown.clearOptions();
  EXPECT_EQ(dropdown.value(), 0);
  EXPECT_EQ(caption.text(), "");
  dropdown.setValue(3);  // nothing to choose
  EXPECT_EQ(dropdown.value(), 0);
  // Clearing moved the choice from 2 to 0 without a report, and setting on an empty list adds
  // none.
  EXPECT_EQ(changes.size(), 4u);
}

TEST_F(DropdownTest, ReplacingTheOptionsKeepsTheChoiceInsideThem) {
  dropdown.addOptions(std::vector<std::string>{"a", "b", "c"});
  dropdown.setValue(2);
  dropdown.setOptions({{"x", nullptr}, {"y", nullptr}});
  // Index 2 is past the end of two options, so the last one, 1, is taken.
  EXPECT_EQ(dropdown.value(), 1);
  EXPECT_EQ(caption.text(), "y");
}

}  // namespace
}  // namespace engine::test
