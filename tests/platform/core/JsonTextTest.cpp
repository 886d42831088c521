// The JSON text layer: compact printing, number and string formats, the lenient parser and its
// failure messages.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/JsonParser.h"
#include "platform/core/JsonWriter.h"

namespace platform::json {
namespace {

// The document returned by Parse is a temporary, but it lives until the end of the whole
// expression, so the tree is still there while Print walks it. A parse failure leaves through this
// function as an exception, so a caller that expects one must catch it.
std::string Reprint(std::string_view text) { return Print(Parse(text).Root()); }

// Turns the outcome of a parse into a string, so a table row can compare the exact message. Text
// that parses gives "(parsed)", which no expected message equals. Inside this unnamed namespace
// the plain name ParseError means this function, which is why the catch clauses have to spell the
// exception type json::ParseError.
std::string ParseError(std::string_view text) {
    try {
        Parse(text);
    } catch (const json::ParseError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(JsonPrint, DoublesInTheGeneralFormatWithFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {1e-5, "1E-05"},
        {1e15, "1E+15"},
        {1e14, "100000000000000.0"},
        {100000000.0, "100000000.0"},
        {0.0001, "0.0001"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 rounded to 15 digits
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e100, "1E+100"},
        {DBL_MAX, "1.79769313486232E+308"},
        {1.5e-300, "1.5E-300"},
        {0.0, "0.0"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
}

// The general format with 15 digits, as printf's %.15G writes it with "E" exponents of at least
// two digits, trailing zeros dropped and ".0" added to whole numbers.
std::string ReferenceFormat(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15G", v);
    std::string s = b;
    // Looking for the exponent letter as well as the point matters: "1E+15" has no point but must
    // stay as it is, while "100000000000000" has neither and becomes "100000000000000.0". Only
    // finite values may come here, since "INF" would also gain a ".0".
    if (s.find_first_of(".E") == std::string::npos) s += ".0";
    return s;
}

TEST(JsonPrint, DoublesMatchTheGeneralFormatEverywhere) {
    // A fixed seed makes a failure come back when the same build runs again.
    std::mt19937_64 random(11);
    std::vector<double> values = {1e-5, 9.99999999999999e-6, 1e15, 999999999999999.0, 999999999999999.5,
                                  123456789012345.5, 123456789012344.5, 0.1, 1.0 / 3, 2.0 / 3, 1e-4, 12.5};
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Random bits spread the values evenly over the exponents, so very large and very small
        // numbers come up as often as ordinary ones. Patterns with the highest exponent are
        // infinities or NaN, which ReferenceFormat doesn't handle, and are dropped.
        if (std::isfinite(v)) values.push_back(v);
        // The shift leaves 53 random bits, which a double holds exactly, and the scale runs from
        // 2^-110 to 2^9. This puts many full-precision values in the range where the format
        // changes between plain digits and an exponent.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 110));
        // Stored floats: seven digits or fewer, the common case of the printer.
        float f = std::ldexp(static_cast<float>(random() >> 40), static_cast<int>(random() % 80) - 50);
        values.push_back(FloatToStoredDouble(f));
    }
    for (double v : values) {
        if (v == 0) continue;
        // ASSERT stops at the first mismatch instead of reporting up to some 300000 of them, and
        // hexfloat shows the exact value where decimal output would round it.
        ASSERT_EQ(FormatDouble(v), ReferenceFormat(v)) << std::hexfloat << v;
    }
}

TEST(JsonPrint, FloatsKeepSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},  // not 0.100000001490116
        {1.5f, "1.5"},
        {60.0f, "60.0"},
        {0.7f, "0.7"},
        {16777215.0f, "16777220.0"},
        {1.234567e-25f, "1.235E-25"},  // at most 28 decimal places
        {1e-30f, "0.0"},
        {FLT_MAX, "3.40282346638529E+38"},  // the largest float keeps its exact value
        {-FLT_MAX, "-3.40282346638529E+38"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDouble(FloatToStoredDouble(c.value)), c.text) << c.text;
        char b[40];
        // The buffer is filled while the constructor's arguments are evaluated, and the
        // constructor reads it only afterwards, so naming b first does no harm. The result of
        // FormatFloat tells where the text ends, so no terminating zero is needed.
        EXPECT_EQ(std::string(b, FormatFloat(c.value, b)), c.text) << c.text;
    }
}

TEST(JsonPrint, AFloatPrintsAsItsStoredDouble) {
    std::vector<float> values = {0.0f, -0.0f, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, FLT_MAX, -FLT_MAX,
                                 std::nextafter(FLT_MAX, 0.0f), 1e-5f, std::nextafter(1e-5f, 0.0f), 9999999.0f,
                                 9999999.5f, 99999995.0f, 1e7f, 1e15f, 1e-22f, 1e-23f, 1e22f, 1e23f, 1e-28f,
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Every exponent and sign, and the neighbours of the powers of ten, where the digits carry.
    for (uint32_t bits = 0; bits < 0xFFFFFFFFu - 65521; bits += 65521) {
        float f;
        // The pattern is copied as bytes because a cast would convert the number instead. With
        // 2^23 patterns to each exponent, the step visits about 128 of them per exponent and sign,
        // NaN patterns included. The loop's bound stops it before the addition could wrap around
        // and start over from small values.
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
    }
    // The range goes from the smallest subnormal float, about 1.4e-45, to the last power of ten
    // below FLT_MAX.
    for (int e = -45; e <= 38; ++e) {
        float p = std::pow(10.0f, static_cast<float>(e));
        // The counter i is a float because it shares the declaration with f; it counts to 4
        // exactly. At the smallest exponent the steps reach zero and stay there, which adds both
        // signs of zero to the list.
        for (float f = p, i = 0; i < 4; ++i) f = std::nextafter(f, 0.0f), values.push_back(f), values.push_back(-f);
        for (float f = p, i = 0; i < 4; ++i) f = std::nextafter(f, FLT_MAX), values.push_back(f);
    }
    for (float f : values) {
        char b[40];
        // FormatFloat goes from float to text in one call, and the other side goes through the
        // stored double. Both must give the same characters, so a change to the rounding of one
        // has to be made in the other too.
        ASSERT_EQ(std::string(b, FormatFloat(f, b)), FormatDouble(FloatToStoredDouble(f))) << std::hexfloat << f;
    }
}

// The stored double of a float is defined through text: its 7 significant digits, read back as
// the nearest double. The conversion without text must give the same bits for every float.
double StoredThroughText(float value) {
    // Infinities, NaN and the largest float of either sign skip the rounding and are only widened,
    // which is exact. Without the exception FLT_MAX would turn into 3.402823E+38 and no longer
    // read back as the limit.
    if (!std::isfinite(value) || std::fabs(value) == FLT_MAX) return value;
    // A zero of either sign gives positive zero. A tiny negative number takes the path below
    // instead: -1e-30 is printed as "-0.000..." and read back as negative zero. The caller
    // compares bits, so the difference counts.
    if (value == 0) return 0.0;
    // The C library's exact printing and correctly rounded reading, independent of the code under test.
    char text[64];
    // One digit before the point and six after it make the seven significant digits.
    std::snprintf(text, sizeof text, "%.6e", static_cast<double>(value));
    // The exponent is read from the printed text rather than computed, so it already includes a
    // carry: 9.9999999e-5 prints as 1.000000e-04 and gives -4.
    int exponent = std::atoi(std::strchr(text, 'e') + 1);
    // The seventh digit stands at decimal place exponent - 6. For 1e-22 that is -28 and the text
    // stays; for 1e-23 it is -29, so the number is printed again with 28 decimals. Rounding starts
    // afresh from the float, not from the seven-digit text, which avoids rounding twice.
    // 9.999999e-23 is 999999.9 units of the last place and becomes 1e-22. Such small values need
    // at most 31 characters, so the buffer is large enough.
    if (exponent - 6 < -28) std::snprintf(text, sizeof text, "%.28f", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

TEST(JsonPrint, FloatsStoreAsTheDoubleOfTheirSevenDigitText) {
    // Ties go to the even digit, so 1234567.5 and 1234568.5 both become 1234568. The values around
    // 1e-22 lie on both sides of the switch to 28 decimal places.
    std::vector<float> values = {
        1234567.5f,  // ties at the seventh digit: half to even
        1234568.5f, 2345678.5f, 9999999.5f, 16777215.0f, 8388607.5f, 0.1f, 1e-22f, 1e-23f, 9.999999e-23f, 1e22f,
        1e23f, 3.4e28f, 1e29f, 1.17549435e-38f, 1.4e-45f, 123.456f, -0.3f, 99999.99f, 0.000999999f};
    std::mt19937 random(5);
    for (int i = 0; i < 2000000; ++i) {
        uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    // Exact ties at the seventh digit: eight-digit integers ending in 5, and seven-digit ones plus a half.
    for (uint32_t n = 8388615; n < 16777216; n += 10) values.push_back(static_cast<float>(n));
    // Between 2^22 and 2^23 neighbouring floats are 0.5 apart, so a number plus a half is exact.
    // From 2^23 on they are 1 apart and halves no longer exist; there the ties come from
    // eight-digit integers such as 10000005, halfway between 10000000 and 10000010.
    for (uint32_t n = 4194304; n < 8388608; n += 7) values.push_back(static_cast<float>(n) + 0.5f);
    for (float v : values) {
        double expected = StoredThroughText(v), got = FloatToStoredDouble(v);
        // NaN is tested by kind, since many bit patterns are NaN and the payload isn't part of
        // what is promised.
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(got)) << std::hexfloat << v;
            continue;
        }
        // Comparing bytes tells 0.0 from -0.0, which == would call equal.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << std::hexfloat << v << " gives " << got << " not " << expected;
    }
}

TEST(JsonPrint, StringEscapes) {
    struct Case {
        std::string value;
        const char* text;
    } cases[] = {
        {"Pistol", R"("Pistol")"},
        {"\xD0\x96", R"("\u0416")"},  // Cyrillic Zhe, lower-case hex
        {"a\"b\\c", R"("a\"b\\c")"},
        {std::string("\a\b\f\n\r\t\0", 7), R"("\a\b\f\n\r\t\0")"},
        {"a/b\x01\x0b", "\"a/b\x01\x0b\""},  // the slash and other controls unchanged
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"\xED\xA0\x80", R"("\ud800")"},  // a lone surrogate
        {"x\xFFy", R"("x\ufffdy")"},      // a byte that is no UTF-8
        {"\xC3\xA9t\xC3\xA9", R"("\u00e9t\u00e9")"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendQuoted(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(JsonPrint, CompactTreesAndEscapedKeys) {
    Document doc;
    Value root = doc.Object();
    doc.Add(root, "plain", Value::Int(-7));
    doc.Add(root, "with \"quote\"", Value::Bool(true));
    doc.Add(root, "back\\slash", Value());
    Value list = doc.Array();
    // A whole double prints with ".0", so reading the text back gives a double again and not an
    // integer.
    doc.Append(list, Value::Double(1));
    doc.Append(list, doc.String("s"));
    doc.Append(list, doc.Object());
    doc.Add(root, "list", list);
    EXPECT_EQ(Print(root), R"({"plain":-7,"with \"quote\"":true,"back\\slash":null,"list":[1.0,"s",{}]})");
    // The printed keys read back as the keys they were.
    Document again = Parse(Print(root));
    ASSERT_NE(again.Root().Find("with \"quote\""), nullptr);
    EXPECT_NE(again.Root().Find("back\\slash"), nullptr);
}

TEST(JsonParse, AcceptsTheLenientForms) {
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {R"({"a":1 "b":2,})", R"({"a":1,"b":2})"},  // no comma between entries, trailing comma
        {"[1 2,3,]", "[1,2,3]"},
        {" // line\n /* block */ [ true , false , null ] ", "[true,false,null]"},
        {"{\"a\" : /* c */ 5}", R"({"a":5})"},
        {"[+5, -0.5, .5, 5., 1e3, -9223372036854775808]", "[5,-0.5,0.5,5.0,1000.0,-9223372036854775808]"},
        {"[Infinity,-Infinity,NaN]", "[Infinity,-Infinity,NaN]"},
        {R"(["\/\"\\\a\b\f\n\r\t\u0416"])", R"(["/\"\\\a\b\f\n\r\t\u0416"])"},
        {R"(["\ud83d\ude00","\udc00\ud800"])", R"(["\ud83d\ude00","\udc00\ud800"])"},
        {"[1e-400]", "[0.0]"},  // underflow reads as zero
        {"[1.79769313486232E+308]", "[1.79769313486232E+308]"},  // the largest double as printed
        {"{} trailing text is ignored", "{}"},
        {"\"\\u0000\"", R"("\0")"},
        // Raw text: well-formed UTF-8 kept, ill-formed bytes read as U+FFFD.
        {"[\"\xC3\xA9\", \"a\xFF" "b\", \"\xED\xA0\x80\", \"\xE2\x82\"]", R"(["\u00e9","a\ufffdb","\ufffd\ufffd\ufffd","\ufffd\ufffd"])"},
    };
    for (const Case& c : cases) EXPECT_EQ(Reprint(c.text), c.printed) << c.text;
}

TEST(JsonParse, DecimalsReadAsTheNearestDouble) {
    std::mt19937_64 random(7);
    for (int n = 0; n < 20000; ++n) {
        int digits = 1 + static_cast<int>(random() % 17);
        std::string mantissa;
        for (int i = 0; i < digits; ++i) mantissa.push_back(static_cast<char>('0' + random() % 10));
        // The remainder is at most digits - 1, so at least one digit stays before the point. With
        // the digits 12345 and a remainder of 2 the text is 123.45; with a remainder of 0 it ends
        // in the point, which both readers must accept.
        size_t point = mantissa.size() - static_cast<size_t>(random() % static_cast<uint64_t>(digits));
        std::string text = random() % 2 ? "-" : "";
        text.append(mantissa, 0, point);
        text.push_back('.');
        text.append(mantissa, point, std::string::npos);
        if (random() % 2) {
            text.push_back('E');
            text.append(std::to_string(static_cast<int>(random() % 61) - 30));
        }
        double expected = 0;
        // The standard library's correctly rounded conversion serves as the reference. It takes
        // the same text, sign and exponent included, so the two results must be equal and not
        // merely close.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        Document doc = Parse(text);
        ASSERT_TRUE(doc.Root().IsDouble()) << text;
        EXPECT_EQ(doc.Root().AsDouble(), expected) << text;
    }
}

// The keys are deliberately not in alphabetical order, so a parser that sorted its members would
// fail here.
TEST(JsonParse, KeepsKindsAndKeyOrder) {
    Document doc = Parse(R"({"z":1,"a":1.5,"m":"x"})");
    auto members = doc.Root().Members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].Key(), "z");
    EXPECT_TRUE(members[0].value.IsInt());
    EXPECT_EQ(members[1].Key(), "a");
    EXPECT_TRUE(members[1].value.IsDouble());
    EXPECT_EQ(members[2].value.AsString(), "x");
}

TEST(JsonParse, ParsingIntoADocumentReplacesItsTreeAndReusesItsMemory) {
    std::string big = "[";
    // For i = 5 this adds {"name":"point 5","x":5} and a comma. The closing "0]" supplies one more
    // element after the last comma, which makes 20001 in all and puts the last object at index
    // 19999.
    for (int i = 0; i < 20000; ++i) big += R"({"name":"point )" + std::to_string(i) + R"(","x":)" + std::to_string(i) + "},";
    big += "0]";
    Document doc;
    ParseInto(doc, big);
    ASSERT_EQ(doc.Root().Size(), 20001u);
    // Measured after the first parse, when the arena has grown to what this text needs. Later
    // rounds must end with the same figure, which a document that kept the old tree beside the new
    // one would exceed.
    size_t held = doc.arena().Held();
    for (int round = 0; round < 3; ++round) {
        ParseInto(doc, big);
        EXPECT_EQ(doc.arena().Held(), held) << "round " << round;  // no new memory for the same text
        ASSERT_EQ(doc.Root().Size(), 20001u);
        EXPECT_EQ(doc.Root().Items()[19999].Find("name")->AsString(), "point 19999");
    }
    // A smaller text replaces the tree whole.
    ParseInto(doc, R"({"a":[1,2]})");
    EXPECT_EQ(Print(doc.Root()), R"({"a":[1,2]})");
    // The object is level one and the array inside it level two; the numbers add none. The depth
    // belongs to the latest text.
    EXPECT_EQ(doc.MaxDepth(), 2u);
    // A failed parse leaves an empty document, not the old tree.
    EXPECT_THROW(ParseInto(doc, "[1,"), json::ParseError);
    EXPECT_TRUE(doc.Root().IsNull());
}

// Messages are compared whole, including the difference between "Invalid" and "invalid" for the
// two kinds of bad escape. A number with a point or an exponent fails as a double and others as
// Int64, so an integer too large for 64 bits is an error and doesn't become a double. Overflow to
// infinity is refused, although underflow reads as zero. Keys are compared after decoding: the
// bytes FF and FE both read as U+FFFD and so count as the same key.
TEST(JsonParse, FailureMessages) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Error while parsing: No input; context = <>"},
        {"   ", "Error while parsing: Unexpected end of input; context = <   >"},
        {"[1, ?]", "Error while parsing: unable to parse; invalid token \"?\"; context = <[1, ?]>"},
        {"{\"a\":", "Error while parsing: Unexpected end of input; context = <{\"a\":>"},
        {"[1.2.3]", "Error while parsing: Bad double format with 1.2.3; context = <[1.2.3]>"},
        {"[1e400]", "Error while parsing: Bad double format with 1e400; context = <[1e400]>"},
        {"[1.8E+308]", "Error while parsing: Bad double format with 1.8E+308; context = <[1.8E+308]>"},
        {"[12x]", "Error while parsing: Bad Int64 format with 12x; context = <[12x]>"},
        {"[99999999999999999999]",
         "Error while parsing: Bad Int64 format with 99999999999999999999; context = <[99999999999999999999]>"},
        {"[Inf]", "Error while parsing: Bad Int64 format with Inf; context = <[Inf]>"},
        {R"("a\q")", "Error while parsing: Invalid escape sequence \\q; context = <\"a\\q\">"},
        {R"("\u12G4")", "Error while parsing: invalid escape sequence \\u12G4; context = <\"\\u12G4\">"},
        {R"("a\)", "Error while parsing: Unexpected end of input after \\; context = <\"a\\>"},
        {R"("\u12)", "Error while parsing: No closing \" when parsing a string; context = <\"\\u12>"},
        {R"("abc)", "Error while parsing: Unexpected end of input when reading a string; context = <\"abc>"},
        {"{a:1}", "Error while parsing: Expected initial \" when parsing a string; context = <{a:1}>"},
        {"{", "Error while parsing: Unexpected end of input when parsing an object; context = <{>"},
        {R"({"k")", "Error while parsing: Unexpected end of input when parsing an object; context = <{\"k\">"},
        {R"({"k" 1})", "Error while parsing: Expected : after key \"k\"; context = <{\"k\" 1}>"},
        {R"({"k":1)", "Error while parsing: No closing } for object; context = <{\"k\":1>"},
        {R"({"k":1,"k":2})", "Error while parsing: Repeated key \"k\" in object; context = <{\"k\":1,\"k\":2}>"},
        {"{\"\xFF\":1,\"\xFE\":2}",
         "Error while parsing: Repeated key \"\xEF\xBF\xBD\" in object; context = <{\"\xFF\":1,\"\xFE\":2}>"},
        {"[", "Error while parsing: Unexpected end of input when parsing an array; context = <[>"},
        {"[1", "Error while parsing: No closing ] for array; context = <[1>"},
        {"tru", "Error while parsing: Unexpected end of content when parsing true; context = <tru>"},
        {"nul", "Error while parsing: Unexpected end of content when parsing null; context = <nul>"},
        {"folse", "Error while parsing: Expected false; context = <folse>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.message) << c.text;
}

TEST(JsonParse, ContextStartsTwentyCharactersBeforeTheFailureAndRunsFifty) {
    std::string text = "[\"" + std::string(30, 'a') + "\", ?, \"" + std::string(60, 'b') + "\"]";
    size_t at = text.find('?');
    // The question mark is at index 35, so the context starts at 15 with 17 letters a, a quote, a
    // comma and a space, and goes on through 26 of the letters b. The text is long enough on both
    // sides that neither end cuts the window short.
    std::string expected = "Error while parsing: unable to parse; invalid token \"?\"; context = <" +
                           text.substr(at - 20, 50) + ">";
    EXPECT_EQ(ParseError(text), expected);
}

TEST(JsonParse, RepeatedKeyFoundInLargeObjects) {
    std::string text = "{";
    // The comma after the last entry is allowed, so the same prefix serves both checks: closed at
    // once it is a valid object of 40 members, and with a second k3 it must fail although the
    // first one lies far back.
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    EXPECT_EQ(Parse(text + "}").Root().Size(), 40u);
    EXPECT_NE(ParseError(text + "\"k3\":0}").find("Repeated key \"k3\""), std::string::npos);
}

TEST(JsonParse, NestingIsBoundedAndCostsNoCallDepth) {
    std::string deep = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
    Document doc = Parse(deep);
    EXPECT_EQ(doc.MaxDepth(), kMaxDepth);
    EXPECT_EQ(Print(doc.Root()), deep);

    // The brackets are never closed, so this text has two faults. The depth message must come
    // first, at the opening bracket that goes one level too far, before the parser reaches the end
    // of the input.
    std::string tooDeep = std::string(kMaxDepth + 1, '[');
    EXPECT_NE(ParseError(tooDeep).find("nesting deeper than " + std::to_string(kMaxDepth) + " levels"),
              std::string::npos);
}

// Text in a buffer of exactly its size, so that a read past its end shows in a sanitizer build.
struct ExactText {
    explicit ExactText(std::string_view text) : bytes(text.begin(), text.end()) {}
    // The view points into this object's own bytes and is valid only while the object lives. No
    // zero follows the last character, so a parser that relies on a terminator would read outside
    // the buffer.
    std::string_view view() const { return {bytes.data(), bytes.size()}; }
    std::vector<char> bytes;
};

std::string ReprintReferring(std::string_view text) {
    ExactText exact(text);
    // Declared after the text and therefore destroyed before it. The tree may point into the
    // text's bytes, so it has to be printed into a separate string before either goes away.
    Document doc;
    try {
        ParseReferring(doc, exact.view());
    } catch (const json::ParseError& e) {
        return e.what();
    }
    return Print(doc.Root());
}

TEST(JsonParse, ATreeReferringToTheTextReadsAsACopiedOne) {
    const char* texts[] = {
        R"({"a":1 "b":2,})",
        " // line\n /* block */ [ true , false , null ] ",
        "[+5, -0.5, .5, 5., 1e3, -9223372036854775808, Infinity, -Infinity, NaN]",
        R"(["\/\"\\\a\b\f\n\r\t\u0416","\ud83d\ude00"])",
        "[\"\xC3\xA9\", \"a\xFF" "b\", \"\xE2\x82\"]",
        R"({"k":1,"k":2})",
        R"({"k" 1})",
        R"("abc)",
        "[1.2.3]",
        "tru",
        "[1",
        "{",
        "",
    };
    for (const char* text : texts) {
        // Holds the printed tree or the failure message, as ReprintReferring does, so one
        // comparison covers both outcomes and the two ways of parsing must also agree on their
        // errors.
        std::string copied;
        try {
            copied = Reprint(text);
        } catch (const json::ParseError& e) {
            copied = e.what();
        }
        EXPECT_EQ(ReprintReferring(text), copied) << text;
    }
    // Plain keys and strings are the text's own characters.
    ExactText exact(R"({"key":"value","list":["x"]})");
    Document doc;
    ParseReferring(doc, exact.view());
    const char* begin = exact.bytes.data();
    const char* end = begin + exact.bytes.size();
    std::string_view key = doc.Root().Members()[0].Key();
    std::string_view value = doc.Root().Members()[0].value.AsString();
    EXPECT_EQ(key, "key");
    EXPECT_EQ(value, "value");
    // Equal characters alone would also be true of a copy; the pointer range shows that the key
    // lies inside the source text. This can hold only for strings without escapes or ill-formed
    // bytes, whose decoded form differs from what is written.
    EXPECT_TRUE(key.data() >= begin && key.data() + key.size() <= end);
    EXPECT_TRUE(value.data() >= begin && value.data() + value.size() <= end);
}

TEST(JsonParse, StringsOfEveryLengthReadWhateverEndsTheirPlainRun) {
    // One character that ends a plain run (an escape, a raw non-ASCII character, an ill-formed
    // byte) at every position of strings from 0 to 40 bytes, and the string's end at every length.
    struct Special {
        const char* text;     // as written
        const char* decoded;  // as read
    } specials[] = {{"\\n", "\n"}, {"\\\"", "\""}, {"\xC3\xA9", "\xC3\xA9"}, {"\xFF", "\xEF\xBF\xBD"}, {"", ""}};
    for (const Special& sp : specials) {
        for (size_t length = 0; length <= 40; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                std::string plain(length, 'a');
                // The letters run through the alphabet, so a byte that is lost, doubled or moved
                // changes the result, which a string of one repeated letter could hide.
                for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>('a' + i % 26);
                // With length 3, position 1 and the escape \n, the text is ["a\nbc"] and must read
                // as a, a line feed, b, c. A position equal to the length puts the special
                // character right before the closing quote.
                std::string written = "[\"" + plain.substr(0, at) + sp.text + plain.substr(at) + "\"]";
                std::string expected = plain.substr(0, at) + sp.decoded + plain.substr(at);
                ExactText exact(written);
                for (bool referring : {false, true}) {
                    Document doc;
                    if (referring) ParseReferring(doc, exact.view());
                    else ParseInto(doc, exact.view());
                    ASSERT_EQ(doc.Root().Size(), 1u) << written;
                    EXPECT_EQ(doc.Root().Items()[0].AsString(), expected) << written;
                }
                if (!*sp.text) break;  // a plain string is the same wherever "nothing" goes
            }
        }
    }
    // A string that runs to the end of the text without its closing quote, at every length.
    for (size_t length = 0; length <= 40; ++length) {
        // Length 0 is the opening quote alone. The buffer ends with the last letter, so the search
        // for the closing quote has to stop at the size of the view.
        ExactText exact("\"" + std::string(length, 'z'));
        Document doc;
        EXPECT_THROW(ParseReferring(doc, exact.view()), json::ParseError) << length;
    }
}

TEST(JsonParse, NumbersReadTheSameWhateverEndsThem) {
    struct Case {
        const char* text;
        bool isDouble;
        double value;  // integers compare as doubles, exact below 2^53
    } cases[] = {
        {"0", false, 0}, {"-0", false, 0}, {"-42", false, -42}, {"007", false, 7}, {"123456789012345", false, 123456789012345.0},
        {"1234567890123456", false, 1234567890123456.0}, {"00000000000000000001", false, 1},
        {"-4503599627370496", false, -4503599627370496.0}, {"0.0", true, 0}, {"12.5", true, 12.5},
        {"-1237.5", true, -1237.5}, {".5", true, 0.5}, {"5.", true, 5}, {"-.25", true, -0.25},
        {"0.000000000000000000000000000001", true, 1e-30}, {"123456789.123456", true, 123456789.123456},
        {"1.5E+2", true, 150}, {"3.40282346638529E+38", true, 3.40282346638529E+38},
    };
    for (const Case& c : cases) {
        for (const char* end : {"", ",", "]", "}", " ", "\n"}) {
            // As the root, as an array element and as a member's value.
            for (std::string text : {std::string(c.text) + end, "[" + std::string(c.text) + end + "]",
                                     "{\"n\":" + std::string(c.text) + end + "}"}) {
                // A closing bracket as the end would appear twice, since the wrapper adds its own.
                // For "]" only the array form is kept, and "[0]]" is cut to "[0]"; for "}" only
                // the object form is kept. The bare number is skipped for both.
                if (std::string_view(end) == "]" || std::string_view(end) == "}") {
                    if (text[0] != (*end == ']' ? '[' : '{')) continue;  // only where that bracket closes
                    text.erase(text.size() - 1);
                }
                // The document is a named variable so that its tree outlives this statement,
                // because v may refer to a value inside it.
                Document doc = Parse(text);
                const Value& v = doc.Root().IsArray() ? doc.Root().Items()[0]
                                 : doc.Root().IsObject() ? doc.Root().Members()[0].value
                                                         : doc.Root();
                EXPECT_EQ(v.IsDouble(), c.isDouble) << text;
                EXPECT_EQ(v.AsDouble(), c.value) << text;
            }
        }
    }
    // The sign of a negative zero stays.
    EXPECT_TRUE(std::signbit(Parse("-0.0").Root().AsDouble()));
    // A lone sign, or a second one, has neither point nor exponent and is reported as a bad
    // integer, with the whole run of characters up to the bracket in the message.
    EXPECT_EQ(ParseError("[-]"), "Error while parsing: Bad Int64 format with -; context = <[-]>");
    EXPECT_EQ(ParseError("[--1]"), "Error while parsing: Bad Int64 format with --1; context = <[--1]>");
    EXPECT_EQ(ParseError("[1.5x]"), "Error while parsing: Bad double format with 1.5x; context = <[1.5x]>");
}

TEST(JsonParse, KeysOfEveryLengthAreTheSameOnlyWhenEveryByteIs) {
    // Keys of one length that differ in one byte only, at its first, middle or last place.
    for (size_t length = 1; length <= 40; ++length) {
        // For length 1 all three positions are 0, and the same check simply runs three times.
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            std::string a(length, 'k');
            std::string b = a;
            b[at] = 'q';
            // Two members show that the keys were told apart; had they been taken for equal, Parse
            // would throw a repeated key error.
            EXPECT_EQ(Parse("{\"" + a + "\":1,\"" + b + "\":2}").Root().Size(), 2u) << a << " " << b;
        }
        std::string same(length, 'k');
        EXPECT_NE(ParseError("{\"" + same + "\":1,\"" + same + "\":2}").find("Repeated key"), std::string::npos) << same;
    }
}

TEST(JsonParse, EveryPrefixOfAValidTextFailsCleanly) {
    // The root is an object, so its last character is the brace that closes it and every shorter
    // prefix is incomplete. A bare number would not do here, because "1" is a valid prefix of
    // "12".
    const std::string text = R"({"a":[1,2.5,"x\u0416\n",{"b":null}],"c":true,"d":-1E+05})";
    for (size_t n = 0; n < text.size(); ++n) {
        std::string message = ParseError(text.substr(0, n));
        EXPECT_NE(message, "(parsed)") << n;
    }
    // The full text is the counterpart that must succeed. Only the last number changes its form,
    // since -1E+05 is small enough to print in plain digits.
    EXPECT_EQ(Reprint(text), R"({"a":[1,2.5,"x\u0416\n",{"b":null}],"c":true,"d":-100000.0})");
}

}  // namespace
}  // namespace platform::json
