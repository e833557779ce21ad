/*
 * Bakes a small map's colliders into navigation data, passes the data through its serialized bytes
 * and checks when a surface loads that bake and when it builds a mesh from the map instead. A
 * checksum over the geometry and the build settings ties a bake to a map, so tests bake first and
 * only then move the wall, change a setting or alter the data. The current mesh and the settings
 * are global: tests clear or reset them between cases, so that a mesh found afterwards comes from
 * the step being tested. The later tests edit the bytes at fixed offsets and repair the file's
 * checksum when the deeper checks are the target.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "support/AssetFiles.h"

using namespace engine;

namespace {

// A floor with a wall across it: the path from one side to the other goes round the wall.
class NavMeshDataTest : public kvtest::AssetTest {
public:
    void SetUp() override {
        AssetTest::SetUp();
        map = GameObject::Create("map");
        // The floor is centred half a metre down and is 1 high, which puts its top at y = 0.
        Box("floor", {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f});
        // The wall spans x from -6 to 6, so it covers the point x = -4 that later tests sample.
        // Moved to x = 6 it spans 0 to 12 and leaves that point free.
        wall = Box("wall", {0.0f, 1.0f, 0.0f}, {12.0f, 2.0f, 1.0f});
        surface = map->AddComponent<NavMeshSurface>();
    }
    GameObject* Box(const char* name, const glm::vec3& center, const glm::vec3& size) {
        GameObject* go = GameObject::Create(name);
        // The box must be a child of the map, because the surface bakes the colliders of its own
        // hierarchy.
        go->transform()->SetParent(map->transform());
        go->transform()->SetPosition(center);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    /// The bake of the map as it is now, through its file's bytes.
    NavMeshData* BakeThroughFile() {
        NavMeshData built;
        EXPECT_TRUE(surface->Bake(built));
        // The fixture owns the parsed data, so the pointer returned is valid only until the next
        // call replaces it.
        baked = std::make_unique<NavMeshData>();
        std::string error;
        EXPECT_TRUE(NavMeshData::Parse(built.Serialize(), *baked, error)) << error;
        // Dropping the current mesh here means a mesh seen later was loaded or built after the
        // bake.
        NavMesh::Clear();
        return baked.get();
    }
    // The two ends lie on opposite sides of the wall, so a complete path has to turn round one of
    // its ends.
    static std::vector<glm::vec3> PathAroundTheWall() {
        std::vector<glm::vec3> corners;
        EXPECT_EQ(NavMesh::CalculatePath({0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 8.0f}, corners),
                  NavMeshPathStatus::PathComplete);
        return corners;
    }

    GameObject* map = nullptr;
    GameObject* wall = nullptr;
    NavMeshSurface* surface = nullptr;
    std::unique_ptr<NavMeshData> baked;
};

TEST_F(NavMeshDataTest, AMatchingBakeIsLoadedAndNavigatesAsTheBuiltMesh) {
    // This mesh, built directly from the map, is the reference for the loaded one. Its polygon
    // count and path are copied now, because the bake below clears it.
    ASSERT_TRUE(surface->BuildNavMesh());
    const int builtPolygons = NavMeshWorld::Current().polygonCount();
    const std::vector<glm::vec3> builtPath = PathAroundTheWall();
    ASSERT_GT(builtPath.size(), 2u) << "the path turns round the wall";

    surface->navMeshData = Ref<NavMeshData>(BakeThroughFile());
    ASSERT_FALSE(NavMesh::hasMesh());
    // Clearing the log limits the counts below to what starting the surface writes.
    logs().Clear();
    // The surface starts in this frame and takes up its data, so the data has to be assigned
    // before it.
    Frame();
    ASSERT_TRUE(NavMesh::hasMesh());
    EXPECT_EQ(logs().Count(LogLevel::Warning), 0);
    EXPECT_FALSE(logs().Contains("building it"));
    EXPECT_EQ(NavMeshWorld::Current().polygonCount(), builtPolygons);
    const std::vector<glm::vec3> loadedPath = PathAroundTheWall();
    ASSERT_EQ(loadedPath.size(), builtPath.size());
    // Corners are compared exactly, since passing through bytes must not change a single bit of
    // the mesh.
    for (size_t i = 0; i < builtPath.size(); ++i) EXPECT_EQ(loadedPath[i], builtPath[i]) << i;
}

TEST_F(NavMeshDataTest, WithoutABakeTheMeshIsBuiltAndThatIsLogged) {
    // No data is assigned, so starting the surface falls through to a build. That is an ordinary
    // case and is logged as information, not as a warning.
    Frame();
    EXPECT_TRUE(NavMesh::hasMesh());
    EXPECT_EQ(logs().Count(LogLevel::Info, "'map': no baked navigation mesh; building it"), 1);
    EXPECT_EQ(logs().Count(LogLevel::Warning), 0);
}

TEST_F(NavMeshDataTest, ABakeThatNoLongerFitsIsRebuiltWithAWarning) {
    struct Case {
        const char* name;
        // A plain function pointer cannot hold captures, so the fixture and the data are passed in
        // as arguments.
        void (*spoil)(NavMeshDataTest&, NavMeshData&);
        const char* reason;
    };
    // The first two cases leave the bake alone and change the map or the settings, so the
    // checksums differ. The last two leave the map alone: one lowers the stored version, the other
    // replaces the first tile with 16 zero bytes, which still matches by checksum and fails only
    // when the tiles are read.
    const Case cases[] = {
        {"wall moved", [](NavMeshDataTest& t, NavMeshData&) { t.wall->transform()->SetPosition({6.0f, 1.0f, 0.0f}); },
         "geometry or the build settings changed"},
        {"settings changed", [](NavMeshDataTest&, NavMeshData&) { NavMesh::settings().agentRadius = 0.4f; },
         "geometry or the build settings changed"},
        {"older version", [](NavMeshDataTest&, NavMeshData& d) { d.version = NavMeshData::kVersion - 1; },
         "baked by version"},
        {"unreadable tiles", [](NavMeshDataTest&, NavMeshData& d) { d.tiles[0].data.assign(16, 0); },
         "tiles can't be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case changed. This has to come before the bake, or the bake
        // would describe the spoiled map and match it.
        wall->transform()->SetPosition({0.0f, 1.0f, 0.0f});
        NavMesh::settings().agentRadius = 0.5f;
        NavMeshData* data = BakeThroughFile();
        c.spoil(*this, *data);
        surface->navMeshData = Ref<NavMeshData>(data);
        logs().Clear();
        // A refused bake is not a failure: the call returns true because the build that follows
        // succeeds.
        EXPECT_TRUE(surface->LoadOrBuildNavMesh());
        EXPECT_EQ(logs().Count(LogLevel::Warning, "does not match"), 1);
        EXPECT_TRUE(logs().Contains(c.reason));
        ASSERT_TRUE(NavMesh::hasMesh());
        // The rebuilt mesh is the one of the map as it is now.
        NavMeshSource now;
        now.AddStaticColliders(map);
        NavMeshData rebuilt;
        ASSERT_TRUE(NavMeshWorld::Current().Save(NavMeshData::Checksum(now, NavMesh::settings()), rebuilt));
        EXPECT_TRUE(rebuilt.Matches(NavMeshData::Checksum(now, NavMesh::settings())));
        NavMeshHit hit;
        // Only in this case has the wall left x = -4. In the others nothing is found there, as the
        // wall's top is 2 m up and the search reaches only 0.3 m.
        const bool wallMoved = std::string(c.name) == "wall moved";
        EXPECT_EQ(NavMesh::SamplePosition({-4.0f, 0.0f, 0.0f}, hit, 0.3f), wallMoved) << "where the wall stood";
    }
}

// A map that can start in two forms carries a mesh for each: either loads without a build, a third form
// is rebuilt with a warning.
TEST_F(NavMeshDataTest, EachFormOfTheMapLoadsItsOwnMesh) {
    NavMeshData both;
    ASSERT_TRUE(surface->Bake(both));
    wall->transform()->SetPosition({6.0f, 1.0f, 0.0f});
    auto moved = std::make_unique<NavMeshData>();
    ASSERT_TRUE(surface->Bake(*moved));
    // The checksum is what selects a form, so two forms with equal checksums could not be told
    // apart. It is read here because the pointer is empty after the move below.
    ASSERT_NE(moved->sourceChecksum, both.sourceChecksum);
    both.otherForms.push_back(std::move(moved));
    baked = std::make_unique<NavMeshData>();
    std::string error;
    ASSERT_TRUE(NavMeshData::Parse(both.Serialize(), *baked, error)) << error;
    ASSERT_EQ(baked->otherForms.size(), 1u);
    surface->navMeshData = Ref<NavMeshData>(baked.get());

    struct Case {
        glm::vec3 wallAt;
        bool baked;
        bool freeWhereTheWallStood;  // at x = -4
    };
    // The third position, z = 5, was never baked. The wall then spans z from 4.5 to 5.5, which
    // leaves the sampled point at z = 0 free.
    const Case cases[] = {{{0.0f, 1.0f, 0.0f}, true, false},
                          {{6.0f, 1.0f, 0.0f}, true, true},
                          {{0.0f, 1.0f, 5.0f}, false, true}};
    for (const Case& c : cases) {
        // The sum is just a label that differs per case: 0, 6 and 5.
        SCOPED_TRACE(c.wallAt.x + c.wallAt.z);
        wall->transform()->SetPosition(c.wallAt);
        // Without this, the mesh of the previous case could answer the query below.
        NavMesh::Clear();
        logs().Clear();
        EXPECT_TRUE(surface->LoadOrBuildNavMesh());
        EXPECT_EQ(logs().Count(LogLevel::Warning, "does not match"), c.baked ? 0 : 1);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition({-4.0f, 0.0f, 0.0f}, hit, 0.3f), c.freeWhereTheWallStood);
    }
}

TEST_F(NavMeshDataTest, FilesOfAnotherKindOrCutShortAreRefused) {
    NavMeshData built;
    ASSERT_TRUE(surface->Bake(built));
    wall->transform()->SetPosition({6.0f, 1.0f, 0.0f});
    // A second form is nested in the file, so a cut at the end falls into the nested data.
    built.otherForms.push_back(std::make_unique<NavMeshData>());
    ASSERT_TRUE(surface->Bake(*built.otherForms.back()));
    const std::string bytes = built.Serialize();
    NavMeshData out;
    std::string error;
    EXPECT_TRUE(NavMeshData::Parse(bytes, out, error)) << error;
    // Writing out what was read must give the same bytes, which shows that no field is lost on the
    // way.
    EXPECT_EQ(out.Serialize(), bytes);
    // The inputs are a text file of another kind, a file one byte short, one cut shortly after the
    // checksum, and a whole file with one byte too many. The last shows that leftover bytes are
    // refused as well.
    for (const std::string& bad : {std::string("{\"object\": {}}"), bytes.substr(0, bytes.size() - 1),
                                   bytes.substr(0, 20), bytes + "x"}) {
        // The string is reused, so it is emptied to prove that this call wrote the message.
        error.clear();
        EXPECT_FALSE(NavMeshData::Parse(bad, out, error)) << bad.size();
        EXPECT_FALSE(error.empty());
    }
}

// Where the fields of a mesh file lie: magic and version, the checksum of the bytes after it, then the
// mesh (source checksum, origin, tile size, capacities, polygons, tile count) and each tile's size and bytes.
constexpr size_t kSealedFrom = 16;
constexpr size_t kMaxTilesAt = 44;
constexpr size_t kTileCountAt = 56;
// The size takes four bytes, so the first tile's bytes start at 64. Later tiles have no fixed
// offset, because each begins where the one before it ends.
constexpr size_t kFirstTileSizeAt = 60;
constexpr size_t kFirstTileAt = 64;
constexpr size_t kTileHeaderSize = 100;  // Detour's tile header
// Seven four-byte fields come before the vertex count in Detour's header, hence 28.
constexpr size_t kVertCountInTile = 28;

// Copying the bytes avoids an unaligned read. Nothing checks the range, so at + 4 must not exceed
// the size.
uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}
// Overwrites four bytes in place and never grows the string, so the offsets after it stay valid.
void WriteU32(std::string& bytes, size_t at, uint32_t v) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
}

// Gives damaged bytes a checksum that fits them again (FNV-1a, 64 bits), so that the checks behind the
// checksum are what must refuse them.
void Reseal(std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = kSealedFrom; i < bytes.size(); ++i) {
        // A plain char may be signed; without the cast, bytes from 0x80 up would be sign-extended
        // and give a different hash.
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 0x100000001b3ull;
    }
    // The checksum fills bytes 8 to 15, which is why hashing starts at 16: it must not cover
    // itself.
    std::memcpy(bytes.data() + 8, &h, sizeof h);
}

// Overwrites the half-open range from `from` to `to`; the same seed gives the same damage on each
// run.
void Scramble(std::string& bytes, size_t from, size_t to, uint32_t seed) {
    std::mt19937 random(seed);
    for (size_t i = from; i < to; ++i) bytes[i] = static_cast<char>(random() & 0xff);
}

// A damaged mesh file never reaches Detour: it loads as a mesh that fits no map, so the level warns
// that it does not match and builds its own mesh.
TEST_F(NavMeshDataTest, ADamagedFileWarnsAndIsRebuilt) {
    NavMeshData built;
    ASSERT_TRUE(surface->Bake(built));
    NavMesh::Clear();
    const std::string good = built.Serialize();
    ASSERT_EQ(ReadU32(good, kTileCountAt), built.tiles.size()) << "the layout above is the file's";
    ASSERT_EQ(ReadU32(good, kFirstTileSizeAt), built.tiles[0].data.size());
    const size_t firstTileEnd = kFirstTileAt + built.tiles[0].data.size();

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Works on a copy, so `good` stays intact for the cases that follow.
    auto with = [&good](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // The checksum is computed after the change; the other way round, the file would be refused
    // for its checksum alone.
    auto sealed = [&with](auto change) {
        return with([&change](std::string& b) {
            change(b);
            Reseal(b);
        });
    };
    // Resealed cases reach the checks on counts, capacities and tile contents, with 0x7fffffff as
    // the largest signed value and 0xffffffff as -1. The cases that are not resealed must already
    // fail on the checksum, the length or the file's first bytes.
    const Case cases[] = {
        {"tile count 0x7fffffff", sealed([](std::string& b) { WriteU32(b, kTileCountAt, 0x7fffffff); })},
        {"tile count -1", sealed([](std::string& b) { WriteU32(b, kTileCountAt, 0xffffffff); })},
        {"tile capacity 0x7fffffff", sealed([](std::string& b) { WriteU32(b, kMaxTilesAt, 0x7fffffff); })},
        {"tile capacity -1", sealed([](std::string& b) { WriteU32(b, kMaxTilesAt, 0xffffffff); })},
        {"a tile of 100000 vertices",
         sealed([](std::string& b) { WriteU32(b, kFirstTileAt + kVertCountInTile, 100000); })},
        {"random tile bodies, lengths kept",
         with([&](std::string& b) { Scramble(b, kFirstTileAt, firstTileEnd, 1); })},
        {"random tile bodies behind their headers, resealed",
         sealed([&](std::string& b) { Scramble(b, kFirstTileAt + kTileHeaderSize, firstTileEnd, 2); })},
        {"one flipped byte", with([](std::string& b) { b[b.size() / 2] ^= 0x10; })},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"random", with([](std::string& b) { Scramble(b, 0, b.size(), 3); })},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A path of its own for each case keeps a resource loaded earlier from standing in for
        // this one.
        const std::string path = "Damaged/Mesh" + std::to_string(i);
        WriteResource(path + ".navmesh", c.bytes);
        NavMesh::Clear();
        logs().Clear();
        auto* data = Resources::Load<NavMeshData>(path);
        ASSERT_TRUE(data) << "a damaged file still loads, as a mesh that fits no map";
        surface->navMeshData = Ref<NavMeshData>(data);
        EXPECT_TRUE(surface->LoadOrBuildNavMesh());
        EXPECT_EQ(logs().Count(LogLevel::Warning, "does not match (the file is damaged: "), 1);
        // Damage is reported as a warning only, since the level can still run on a mesh built from
        // the map.
        EXPECT_EQ(logs().Count(LogLevel::Error), 0);
        EXPECT_TRUE(NavMesh::hasMesh()) << "built from the map";
    }
}

// Bytes changed inside a tile behind an intact checksum: what the checks let through is a mesh that
// Detour loads and queries inside its arrays (the sanitizer build reads every access).
TEST_F(NavMeshDataTest, ChangedTileBytesThatPassTheChecksStayInsideTheTile) {
    NavMeshData built;
    ASSERT_TRUE(surface->Bake(built));
    NavMesh::Clear();
    const std::string good = built.Serialize();
    const size_t firstTileEnd = kFirstTileAt + built.tiles[0].data.size();
    std::mt19937 random(7);
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        // One to four bytes change per round, which is little enough that some rounds may pass the
        // checks.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            // The offset starts behind the tile's header and the remainder keeps it before the
            // tile's end, so the changes hit only the first tile's arrays.
            const size_t at =
                kFirstTileAt + kTileHeaderSize + random() % (firstTileEnd - kFirstTileAt - kTileHeaderSize);
            bytes[at] = static_cast<char>(random() & 0xff);
        }
        Reseal(bytes);
        NavMeshData read;
        std::string error;
        if (!NavMeshData::Parse(bytes, read, error)) {
            ++refused;
            continue;
        }
        // Loading may still refuse what parsing accepted. Such a round ends here, with no mesh
        // from it to query.
        if (!NavMeshWorld::Current().Load(read)) continue;
        std::vector<glm::vec3> corners;
        // The results of both queries are ignored, because changed bytes may give any path. What
        // counts is that the queries walk the tile's arrays without leaving them.
        NavMesh::CalculatePath({0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 8.0f}, corners);
        NavMeshHit hit;
        NavMesh::SamplePosition({-4.0f, 0.0f, 0.0f}, hit, 0.3f);
    }
    EXPECT_GT(refused, 0) << "some changes fall on counts and indexes";
}

}  // namespace
