// Dates in the typed JSON text, and kinds of value the engine layer has no type for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/JsonParser.h"
#include "platform/core/Serializer.h"

namespace {

using platform::Box;
using platform::DateTime;

// Pairs the date with a plain string, so a test can tell whether a bad date disturbs its
// neighbour. DescribeType is a friend defined in the class, so only argument-dependent lookup
// through TypeTag<Cooldown> finds it. The fields are written in the order they are listed here,
// and the expected text relies on that.
struct Cooldown {
    std::string Name;
    DateTime Until;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<Cooldown>) {
        return platform::TypeBuilder<Cooldown>("Game.Cooldown").Field("Name", &Cooldown::Name).Field("Until", &Cooldown::Until).Info();
    }
};

TEST(SerializerDates, DateMembersWriteTheirRoundTripFormAndReadBack) {
    Cooldown c{"Rope", DateTime::FromParts(2024, 2, 29, 23, 5, 9)};
    // One tick is 100 ns, so this fills all seven fraction digits; a lost digit would show in the
    // text and in the ticks read back.
    c.Until.ticks += 1234567;  // 0.1234567 s
    std::string text = platform::json::Serialize(c);
    EXPECT_EQ(text, R"({"Name":"Rope","Until":"2024-02-29T23:05:09.1234567Z","$type":"Game.Cooldown"})");
    Cooldown back = platform::json::DeserializeAs<Cooldown>(text);
    EXPECT_EQ(back.Until.ticks, c.Until.ticks);
    EXPECT_TRUE(back.Until.isUtc);

    // No target type is given when reading, so the text itself has to say that it holds a
    // DateTime. The last argument makes the date non-UTC, and that flag must survive as well.
    Box boxed = platform::json::Deserialize(platform::json::Serialize(Box::From(DateTime::FromParts(1999, 12, 31, 0, 0, 0, false))));
    ASSERT_NE(boxed.As<DateTime>(), nullptr);
    EXPECT_FALSE(boxed.As<DateTime>()->isUtc);
    EXPECT_EQ(boxed.As<DateTime>()->Year(), 1999);
}

TEST(SerializerDates, BadDateTextLeavesTheMemberAsItWas) {
    // In turn: a day February lacks, a month past 12, no date at all, eight fraction digits where
    // seven fit, and a number. The strings bring their own quotes, as each is pasted in raw.
    for (const char* bad : {R"("2024-02-30T00:00:00Z")", R"("2024-13-01T00:00:00Z")", R"("yesterday")",
                            R"("2024-01-01T00:00:00.12345678Z")", "5"}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> messages;
        Cooldown c = platform::json::DeserializeAs<Cooldown>(std::string(R"({"Name":"X","Until":)") + bad + "}", &messages);
        EXPECT_EQ(c.Name, "X");
        EXPECT_EQ(c.Until.ticks, 0);
        ASSERT_EQ(messages.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the rest of the message varies with the case.
        EXPECT_EQ(messages[0].rfind("System.DateTime: Bad data; expected a date but got ", 0), 0u) << messages[0];
    }
}

TEST(SerializerDates, KindsWithoutAnEngineTypeAreReportedAsUnhandled) {
    for (const char* name : {"System.TimeSpan", "System.Guid", "System.DateTimeOffset", "System.Decimal",
                             "Platform.Gradient", "Platform.RectOffset", "System.WeakReference"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> messages;
        // The name is spliced in as the $type, so the reader meets a kind it cannot build and must
        // give a null box.
        Box read = platform::json::Deserialize(std::string(R"({"$content":"x","$type":")") + name + "\"}", &messages);
        EXPECT_TRUE(read.IsNull());
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), std::string("Unhandled primitive type ") + name);
    }
}

TEST(SerializerDates, EmptyTextFailsInTheCommonParseFailureForm) {
    try {
        platform::json::Deserialize("");
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Error while parsing: No input; context = <>");
    }
}

}  // namespace
