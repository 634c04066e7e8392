// The battle dialogs' JSON number reading: every number of the text, from
// the smallest 64-bit integer to beyond the largest unsigned one, comes out
// as the nearest 64-bit signed integer, never wrapped round.
#include <gtest/gtest.h>

#include <cstdint>

#include "Classes/scene/battle/BattleDialogSupport.h"

namespace battle_dialog_support_test {

TEST(BattleJsonInt, NumbersAreHeldToTheSigned64BitRange)
{
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"0", 0},
        {"-7", -7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"18446744073709551615", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"1e30", INT64_MAX},
        {"-1e30", INT64_MIN},
        {"2.9", 2},
        {"\"12\"", 0},
        {"true", 0},
    };
    for (const auto& c : cases) {
        rapidjson::Document d;
        d.Parse(c.text);
        ASSERT_FALSE(d.HasParseError()) << c.text;
        EXPECT_EQ(battleui::jsonInt(d), c.value) << c.text;
        rapidjson::Document holder;
        const std::string object = std::string("{\"n\":") + c.text + "}";
        holder.Parse(object.c_str());
        EXPECT_EQ(battleui::jsonInt(holder, "n"), c.value) << object;
    }
}

} // namespace battle_dialog_support_test
