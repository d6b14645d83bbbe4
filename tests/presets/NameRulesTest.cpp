/*
 * Checks which names NameRules accepts, and which texts it takes as a relative path or as one path
 * component, by running accepted and refused samples through its predicates.
 */
#include "presets/NameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace name_rules_test {

TEST(NameRulesTest, NamesAreOneTo127TokenBytes) {
  EXPECT_TRUE(NameRules::isValidName("Lead"));
  EXPECT_TRUE(NameRules::isValidName("!z"));
  EXPECT_TRUE(NameRules::isValidName(std::string(127, 'a')));
  // 128 is one byte past the longest name. The explicit length 3 keeps the embedded NUL, which a
  // plain literal would end at.
  for (const std::string& bad : {std::string(), std::string(128, 'a'), std::string("a b"),
                                 std::string("a\nb"), std::string("{"), std::string("\x7f"),
                                 std::string("\xc3\xa9"), std::string("a\0b", 3)})
    EXPECT_FALSE(NameRules::isValidName(bad)) << bad;
}

TEST(NameRulesTest, PathsStayInsideAndComponentsStaySingle) {
  for (const char* good : {"save", "save/P0/B1", "ambt.dat", ".hidden/x"})
    EXPECT_TRUE(NameRules::isSafeRelativePath(good)) << good;
  // Empty, absolute, dotted, doubled-slash and trailing-slash paths are all refused.
  for (const char* bad : {"", "/etc", "..", "save/../..", "save/./P0", "save//P0", "save/"})
    EXPECT_FALSE(NameRules::isSafeRelativePath(bad)) << bad;
  EXPECT_TRUE(NameRules::isSingleComponent("P12"));
  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(NameRules::isSingleComponent(bad)) << bad;
}

}  // namespace name_rules_test
