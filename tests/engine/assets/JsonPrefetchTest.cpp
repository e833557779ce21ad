// Files read and parsed on worker threads come back as a direct read gives them, in any order taken.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/JsonPrefetch.h"
#include "support/AssetFiles.h"

using namespace engine;

namespace {

using JsonPrefetchTest = kvtest::AssetTest;

// The four special files cover valid JSON, broken JSON, a missing file and a list at the top
// level. The fillers only make the queue long: 44 files for 3 workers.
TEST_F(JsonPrefetchTest, FilesComeBackReadAndParsedWhicheverIsTakenFirst) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no such file
        bool valid;
    };
    std::vector<Case> cases = {{"a.json", R"({"type": "X", "n": 1})", true},
                               {"broken.json", R"({"type": )", false},
                               {"missing.json", nullptr, false},
                               {"list.json", "[1, 2, 3]", true}};
    for (int i = 0; i < 40; ++i) cases.push_back({"filler.json", R"({"k": [true, null, "x"]})", true});
    std::vector<std::filesystem::path> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The index in front keeps the fillers apart, as in 4filler.json and 5filler.json.
        const std::filesystem::path file = assetsDir() / (std::to_string(i) + cases[i].name);
        if (cases[i].text) {
            std::filesystem::create_directories(file.parent_path());
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before the workers start. Binary mode keeps the bytes equal to the text
            // compared below.
            std::ofstream(file, std::ios::binary) << cases[i].text;
        }
        files.push_back(file);
    }

    JsonPrefetch prefetch(files, 3);
    // From the last: the first takes are of files no worker has reached yet.
    for (size_t i = cases.size(); i-- > 0;) {
        SCOPED_TRACE(files[i].filename().string());
        JsonPrefetch::Parsed parsed;
        // Take succeeds even for the missing file. Its result only says that the path was asked
        // for and not yet taken, while parsed.read says whether there was a file.
        ASSERT_TRUE(prefetch.Take(files[i], parsed));
        EXPECT_EQ(parsed.read, cases[i].text != nullptr);
        // A missing file has no text to compare, and its expected text is a null pointer.
        if (!parsed.read) continue;
        EXPECT_EQ(parsed.text, cases[i].text);
        // Broken JSON arrives as a discarded document instead of an exception, with its text still
        // available.
        EXPECT_EQ(!parsed.doc.is_discarded(), cases[i].valid);
        if (cases[i].valid) {
            EXPECT_EQ(parsed.doc, Json::parse(cases[i].text));
        }
    }
    JsonPrefetch::Parsed again;
    EXPECT_FALSE(prefetch.Take(files[0], again)) << "taken once";
    EXPECT_FALSE(prefetch.Take(assetsDir() / "other.json", again)) << "never asked for";
}

TEST_F(JsonPrefetchTest, FilesNeverTakenAreDroppedWithTheirWorkers) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back(assetsDir() / (std::to_string(i) + ".json"));
        std::filesystem::create_directories(files.back().parent_path());
        // Each file holds its own number, so the document taken for files[3] must carry 3.
        std::ofstream(files.back(), std::ios::binary) << R"({"n": )" << i << "}";
    }
    {
        // The inner scope makes the destructor run inside the test while 19 of the 20 files are
        // still untaken.
        JsonPrefetch prefetch(files, 4);
        JsonPrefetch::Parsed parsed;
        ASSERT_TRUE(prefetch.Take(files[3], parsed));
        EXPECT_EQ(parsed.doc["n"], 3);
    }  // returns once the workers are done, the others untaken
    // Getting here is the check: destroying the prefetch neither hung nor crashed.
    SUCCEED();
}

}  // namespace
