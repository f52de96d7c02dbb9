// The phone set of an acoustic model, read from its model definition: the installed model's,
// binary definitions in either byte order, text ones, and files that are none.
#include "native/speech_recognizer/phone_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace native {
namespace {

// Builds model definitions in memory and checks which base phones are parsed from them, or that
// none are. The binary builder writes its integers through int32Bytes in the chosen byte order,
// and takes the phone count apart from the names so that a test can make the two disagree. Text
// definitions are spelled out in the tests, and the installed model's is read from disk.
std::string int32Bytes(uint32_t value, bool bigEndian) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    bytes[static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xff);
  }
  return bytes;
}

// A binary definition's start with the given base phones.
std::string binaryDefinition(const std::vector<std::string>& phones, bool bigEndian,
                             uint32_t claimed) {
  const std::string header = "BEGIN FILE FORMAT DESCRIPTION\nEND FILE FORMAT DESCRIPTION\n";
  // The letters are reversed along with the integers, so this must follow the same flag as the
  // int32Bytes calls below.
  std::string bytes = bigEndian ? "FDMB" : "BMDF";
  bytes += int32Bytes(1, bigEndian);
  bytes += int32Bytes(static_cast<uint32_t>(header.size()), bigEndian);
  bytes += header;
  bytes += int32Bytes(claimed, bigEndian);
  for (int i = 1; i < 10; ++i) bytes += int32Bytes(7, bigEndian);
  // Adding the character '\0' appends a real end byte; an empty C string would add nothing and run
  // the names together.
  for (const std::string& phone : phones) bytes += phone + '\0';
  return bytes;
}

TEST(PhoneSetTest, ReadsTheInstalledModel) {
  const std::optional<PhoneSet> set =
      PhoneSet::read(std::filesystem::path(SPEECH_MODEL_DIR) / "mdef");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->phones().size(), 42u);
  for (const char* phone : {"AA", "ZH", "SIL", "+NSN+", "HH", "NG"}) {
    EXPECT_TRUE(set->contains(phone)) << phone;
  }
  // Names match whole and by case, with no trimming of a trailing space or newline.
  for (const char* phone : {"aa", "XX", "", "AA ", "SIL\n"}) {
    EXPECT_FALSE(set->contains(phone)) << phone;
  }
}

TEST(PhoneSetTest, ReadsBinaryAndTextDefinitions) {
  const std::vector<std::string> phones = {"SIL", "AA", "B"};
  for (const bool bigEndian : {false, true}) {
    const std::optional<PhoneSet> set =
        PhoneSet::parse(binaryDefinition(phones, bigEndian, 3) + "tree data");
    ASSERT_TRUE(set) << bigEndian;
    EXPECT_EQ(set->phones(), (std::vector<std::string>{"AA", "B", "SIL"}));
  }
  const std::string text =
      "0.3\n3 n_base\n2 n_tri\n20 n_state_map\n# comment\n"
      "#base lft  rt p attrib tmat      ... state id's ...\n"
      "SIL - - - filler 0 0 1 2 N\nAA - - - n/a 1 3 4 5 N\nB - - - n/a 2 6 7 8 N\n"
      "AA B SIL i n/a 1 9 10 11 N\n";
  // n_base is 3, so the fourth row, AA between B and SIL, is a triphone and adds no phone. The
  // file order SIL, AA, B comes back sorted.
  const std::optional<PhoneSet> set = PhoneSet::parse(text);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->phones(), (std::vector<std::string>{"AA", "B", "SIL"}));
}

TEST(PhoneSetTest, RefusesWhatIsNoDefinition) {
  const std::vector<std::string> phones = {"SIL", "AA"};
  const std::string good = binaryDefinition(phones, false, 2);
  // A header length of 1u << 31 is far past the end of the data, and would be negative as a signed
  // 32-bit number.
  const std::vector<std::string> cases = {
      "",
      "BMDF",
      good.substr(0, good.size() - 1),            // the last name has no end
      binaryDefinition(phones, false, 0),         // no phones
      binaryDefinition(phones, false, 1u << 30),  // more than it holds
      binaryDefinition({"SIL", "SIL"}, false, 2),
      binaryDefinition({"SIL", "A A"}, false, 2),
      "BMDF" + int32Bytes(1, false) + int32Bytes(1u << 31, false),
      "0.2\n1 n_base\nSIL - - - filler 0 0 1 2 N\n",
      "0.3\n2 n_base\nSIL - - - filler 0 0 1 2 N\n",  // fewer than it says
      "0.3\nSIL - - - filler 0 0 1 2 N\n",            // no count
      std::string(100, '\xff'),
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(PhoneSet::parse(cases[i])) << i;
  EXPECT_FALSE(PhoneSet::read("/nonexistent/mdef"));
  // A directory exists but holds no definition to read, so it gives nothing, like the missing
  // path.
  EXPECT_FALSE(PhoneSet::read(std::filesystem::temp_directory_path()));
}

}  // namespace
}  // namespace native
