/*
 * Sends records through the JSON field code in both directions and pins the exact text of its
 * error reports. A record lists its members in Fields, and that one listing serves reading and
 * writing alike. The earlier tests use ReadRecordJson and WriteRecordJson for whole records and a
 * JsonFieldReader directly where the path and problem of a failure matter. The last two compare
 * SimpleRecordWriter with WriteRecordJson, which must either match to the byte or see the simple
 * writer refuse the record.
 */
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "engine/assets/JsonFields.h"
#include "engine/math/Math.h"

using namespace engine;
using attest::Mode;
using attest::Part;

namespace {

// A wide mix of field kinds, including lists, nested records and a list of records. The defaults
// matter, because a member absent from the JSON keeps its own.
struct Everything {
    bool flag = false;
    int count = 0;
    float ratio = 0.0f;
    std::string text;
    Mode mode = Mode::Walk;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 color{0.0f};
    // glm::quat takes w first, so this is the identity rotation.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    AnimationCurve curve;
    std::vector<int> steps;
    std::vector<bool> switches;
    std::vector<Part> parts;
    Part main;

    // The order of these calls is the order of the written members, and the prefix check in the
    // first test relies on it.
    void Fields(FieldVisitor& f) {
        f("flag", flag);
        f("count", count);
        f("ratio", ratio);
        f("text", text);
        f("mode", mode);
        f("size", size);
        f("offset", offset);
        f("color", color);
        f("turn", turn);
        f("curve", curve);
        f("steps", steps);
        f("switches", switches);
        f("parts", parts);
        f("main", main);
    }
};

TEST(JsonFieldsTest, ReadsEveryKindAndWritesItBackInDeclaredOrder) {
    const std::string text =
        R"({"flag":true,"count":-4,"ratio":0.1,"text":"hi","mode":2,"size":[1,2],"offset":[1,2,3],)"
        R"("color":[0.5,0.25,1,1],"turn":[0,90,0],"curve":[[0,0],[1,2,0.5,0.5]],"steps":[3,1],)"
        R"("switches":[true,false],"parts":[{"count":1},{"count":2,"tint":[0,0,0,1]}],"main":{"count":9}})";
    Everything e;
    std::string error;
    ASSERT_TRUE(ReadRecordJson(text, e, error)) << error;
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, -4);
    EXPECT_FLOAT_EQ(e.ratio, 0.1f);
    EXPECT_EQ(e.text, "hi");
    // Enums are stored by number, so the 2 in the text comes back as Mode::Fly.
    EXPECT_EQ(e.mode, Mode::Fly);
    EXPECT_EQ(e.size, glm::vec2(1, 2));
    EXPECT_EQ(e.offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(e.color, glm::vec4(0.5f, 0.25f, 1, 1));
    EXPECT_NEAR(Quaternion::EulerAngles(e.turn).y, 90.0f, 1e-3f) << "3 numbers are Euler degrees";
    ASSERT_EQ(e.curve.length(), 2);
    // The first key gives only time and value. The second, [1,2,0.5,0.5], adds both tangents, and
    // its third number is the one checked here.
    EXPECT_FLOAT_EQ(e.curve.keys()[1].inTangent, 0.5f);
    EXPECT_EQ(e.steps, (std::vector<int>{3, 1}));
    EXPECT_EQ(e.switches, (std::vector<bool>{true, false}));
    ASSERT_EQ(e.parts.size(), 2u);
    // The first part gave only a count, so its tint stays at the default of four ones.
    EXPECT_EQ(e.parts[0].tint, glm::vec4(1.0f)) << "absent members keep their defaults";
    EXPECT_EQ(e.parts[1].tint, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(e.main.count, 9);

    const std::string written = WriteRecordJson(e);
    // The ratio must come out as 0.1, the short form of the float. Widened to double and printed
    // in full it would be 0.10000000149011612.
    EXPECT_EQ(written.substr(0, 60), R"({"flag":true,"count":-4,"ratio":0.1,"text":"hi","mode":2,"si)");
    Everything again;
    ASSERT_TRUE(ReadRecordJson(written, again, error)) << error;
    // Comparing the two texts covers the whole record without an equality operator, and shows that
    // the rotation survives being written and read once more.
    EXPECT_EQ(WriteRecordJson(again), written) << "a written record reads back the same";
}

TEST(JsonFieldsTest, ProblemsNameTheFieldPath) {
    struct Case {
        const char* json;
        const char* path;
        const char* problem;
    };
    // A number of the wrong form and one that is too large give different problems: 2.5 is no
    // integer at all, while 3000000000 is one but exceeds the int limit of 2147483647. List
    // positions in a path count from zero, so the "x" in [1,"x"] is steps[1].
    const Case cases[] = {
        {R"({"count":"3"})", "count", "expected an integer, got a string"},
        {R"({"count":2.5})", "count", "expected an integer, got a number"},
        {R"({"count":3000000000})", "count", "integer out of range"},
        {R"({"flag":1})", "flag", "expected true or false, got an integer"},
        {R"({"offset":[1,2]})", "offset", "expected [x, y, z]"},
        {R"({"steps":[1,"x"]})", "steps[1]", "expected an integer, got a string"},
        {R"({"parts":[{},{"count":true}]})", "parts[1].count", "expected an integer, got a bool"},
        {R"({"main":{"colour":[1,1,1,1]}})", "main.colour", "unknown field"},
        {R"({"speed":1})", "speed", "unknown field"},
        {R"({"curve":[[0]]})", "curve",
         "expected keys [time, value] or [time, value, inTangent, outTangent]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Everything e;
        const Json doc = Json::parse(c.json);
        // This reader reports unknown members such as "speed" as problems, while ReadRecordJson in
        // the next test passes over them.
        JsonFieldReader reader(doc, nullptr, true);
        EXPECT_FALSE(reader.Read(e));
        EXPECT_EQ(reader.fieldPath(), c.path);
        EXPECT_EQ(reader.problem(), c.problem);
    }
}

TEST(JsonFieldsTest, SavedRecordFormIgnoresUnknownMembersAndRejectsWrongKinds) {
    Everything e;
    std::string error;
    EXPECT_TRUE(ReadRecordJson(R"({"count":2,"extra":1})", e, error));
    EXPECT_EQ(e.count, 2);
    // Text that is no JSON, valid JSON that is no object, a member of the wrong kind, and empty
    // text.
    for (const char* bad : {"not json", "[1,2]", R"({"count":"x"})", ""}) {
        SCOPED_TRACE(bad);
        Everything kept;
        // 5 differs from the default of 0, so a read that reset the record before failing would
        // show up too.
        kept.count = 5;
        EXPECT_FALSE(ReadRecordJson(bad, kept, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kept.count, 5) << "a failed read leaves the record unchanged";
    }
}

}  // namespace

namespace {

struct SavedRecord {
    int score = 0;
    bool unlocked = false;
    std::string name;
    Mode mode = Mode::Walk;
    void Fields(FieldVisitor& f) {
        f("score", score);
        // The JSON name is the string given here, which need not match the member's name.
        f("isUnlock", unlocked);
        f("name", name);
        f("mode", mode);
    }
};

// A single float is enough to make SimpleRecordWriter decline the record.
struct RecordWithFloat {
    int score = 0;
    float speed = 0.1f;
    void Fields(FieldVisitor& f) {
        f("score", score);
        f("speed", speed);
    }
};

TEST(JsonFieldsTest, SimpleRecordsAreWrittenAsTheDocumentWritesThem) {
    // The cases cover an empty name, the lowest int and characters that need care in JSON strings.
    // The lowest int is spelled as a subtraction because 2147483648 doesn't fit an int literal
    // before the minus is applied.
    const SavedRecord cases[] = {
        {},
        {-2147483647 - 1, true, "plain", Mode::Fly},
        {42, false, "quote \" back\\slash / tab\t line\n cr\r bell\x07 unit\x1f del\x7f", Mode::Run},
    };
    // Write must replace what the string holds, not append to it. The same string is reused for
    // the following records as well.
    std::string text = "left over from before";
    // Copied out of the const array because Fields is not a const method.
    for (SavedRecord record : cases) {
        ASSERT_TRUE(SimpleRecordWriter::Write(record, text));
        EXPECT_EQ(text, WriteRecordJson(record));
    }
}

TEST(JsonFieldsTest, RecordsOfOtherKindsAreLeftToTheDocument) {
    std::string text;
    RecordWithFloat withFloat;
    EXPECT_FALSE(SimpleRecordWriter::Write(withFloat, text));
    // The two escaped bytes are one accented letter in UTF-8. The other members are of kinds
    // accepted above, so the name alone causes the refusal.
    SavedRecord nonAscii{1, true, "caf\xc3\xa9", Mode::Walk};
    EXPECT_FALSE(SimpleRecordWriter::Write(nonAscii, text)) << "the document decides what other bytes become";
}

}  // namespace
