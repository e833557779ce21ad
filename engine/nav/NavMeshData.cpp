/*
 * Turns a baked navigation mesh into bytes and back, and decides whether it fits the map at hand.
 * Checksum condenses the build input into one number, which Matches and Find compare with the
 * number stored in the mesh. Serialize writes a short header and then a hashed body, with
 * WriteMesh run for the mesh itself and for each other form. Parse undoes this in the same order
 * and passes each tile through CheckNavMeshTile before keeping it. WriteMesh and ReadMesh must
 * handle the same fields in the same order and types, since the bytes carry no field names.
 */
#include "engine/nav/NavMeshData.h"

#include <cstring>
#include <type_traits>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshTileCheck.h"

namespace engine {

namespace {

constexpr char kMagic[4] = {'K', 'V', 'N', 'M'};

// FNV-1a, 64 bits: stable across runs and machines of one byte order, which is all a bake needs.
class Hash {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            _value ^= p[i];
            _value *= 0x100000001b3ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    uint64_t value() const { return _value; }

private:
    uint64_t _value = 0xcbf29ce484222325ull;
};

// Appends the raw memory of each value, with no padding between values and in the machine's own
// byte order.
class Writer {
public:
    template <class T>
    void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        _out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void Bytes(const void* data, size_t size) { _out.append(static_cast<const char*>(data), size); }
    std::string take() { return std::move(_out); }

private:
    std::string _out;
};

// Keeps a view and not a copy, so the bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}
    template <class T>
    bool Value(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // _pos moves only after such a test has passed, so it stays within the size and the
        // subtraction cannot wrap below zero.
        if (_bytes.size() - _pos < sizeof v) return false;
        std::memcpy(&v, _bytes.data() + _pos, sizeof v);
        _pos += sizeof v;
        return true;
    }
    bool Bytes(std::vector<unsigned char>& out, size_t size) {
        // Tested before the resize, so a damaged size cannot claim more memory than the input has
        // bytes left.
        if (_bytes.size() - _pos < size) return false;
        out.resize(size);
        if (size > 0) std::memcpy(out.data(), _bytes.data() + _pos, size);
        _pos += size;
        return true;
    }
    bool atEnd() const { return _pos == _bytes.size(); }
    std::string_view rest() const { return _bytes.substr(_pos); }

private:
    std::string_view _bytes;
    size_t _pos = 0;
};

}  // namespace

uint64_t NavMeshData::Checksum(const NavMeshSource& source, const NavMeshBuildSettings& s) {
    Hash h;
    // Hashed value by value, so padding inside the struct cannot make equal settings differ. A new
    // setting that affects the build has to be added here, or an outdated mesh would still match.
    for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.minRegionArea})
        h.Value(v);
    h.Value(s.tileSize);
    // The order of vertices and triangles counts: the same shape listed in another order gives
    // another checksum.
    h.Value(source.vertices.size());
    for (const glm::vec3& v : source.vertices) h.Value(v);
    h.Value(source.triangles.size());
    h.Bytes(source.triangles.data(), source.triangles.size() * sizeof(int));
    return h.value();
}

bool NavMeshData::Matches(uint64_t checksum, std::string* reason) const {
    // Damage is tested first because the importer puts it on a fresh object, whose default version
    // would pass the next test.
    if (!damage.empty()) {
        if (reason) *reason = "the file is damaged: " + damage;
        return false;
    }
    if (version != kVersion) {
        if (reason) *reason = "baked by version " + std::to_string(version) + ", this build reads version " +
                              std::to_string(kVersion);
        return false;
    }
    if (sourceChecksum != checksum) {
        if (reason) *reason = "the map's geometry or the build settings changed since it was baked";
        return false;
    }
    return true;
}

const NavMeshData* NavMeshData::Find(uint64_t checksum, std::string* reason) const {
    // A mismatch here fills `reason` even when one of the other forms is then found, so callers
    // must go by the returned pointer.
    if (Matches(checksum, reason)) return this;
    if (version != kVersion || !damage.empty()) return nullptr;
    for (const auto& form : otherForms)
        if (form->sourceChecksum == checksum) return form.get();
    return nullptr;
}

namespace {

// Leaves out `otherForms`: Serialize writes those one level deep, and forms of a form would be
// lost.
void WriteMesh(Writer& w, const NavMeshData& d) {
    w.Value(d.sourceChecksum);
    w.Value(d.origin);
    w.Value(d.tileWidth);
    w.Value(d.tileHeight);
    w.Value(d.maxTiles);
    w.Value(d.maxPolys);
    w.Value(d.polygons);
    w.Value(static_cast<uint32_t>(d.tiles.size()));
    for (const NavMeshData::Tile& t : d.tiles) {
        w.Value(static_cast<uint32_t>(t.data.size()));
        w.Bytes(t.data.data(), t.data.size());
    }
}

uint64_t HashOf(std::string_view bytes) {
    Hash h;
    h.Bytes(bytes.data(), bytes.size());
    return h.value();
}

bool ReadMesh(Reader& r, NavMeshData& out, std::string& error) {
    // Set in advance for the reads below. It is not cleared on success, so the return value alone
    // tells whether reading failed.
    error = "the file is cut short";
    uint32_t tileCount = 0;
    if (!r.Value(out.sourceChecksum) || !r.Value(out.origin) || !r.Value(out.tileWidth) ||
        !r.Value(out.tileHeight) || !r.Value(out.maxTiles) || !r.Value(out.maxPolys) || !r.Value(out.polygons) ||
        !r.Value(tileCount))
        return false;
    if (!CheckNavMeshParams(out.maxTiles, out.maxPolys, out.tileWidth, out.tileHeight, error)) return false;
    // The cast is sound because CheckNavMeshParams has just refused a maxTiles of 0 or less.
    if (tileCount > static_cast<uint32_t>(out.maxTiles) || out.polygons < 0) {
        error = "the mesh's tile or polygon count is out of range";
        return false;
    }
    out.tiles.clear();
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = 0;
        NavMeshData::Tile tile;
        if (!r.Value(size) || !r.Bytes(tile.data, size)) {
            error = "the file is cut short";
            return false;
        }
        if (!CheckNavMeshTile(tile.data, out.maxPolys, error)) return false;
        out.tiles.push_back(std::move(tile));
    }
    return true;
}

}  // namespace

std::string NavMeshData::Serialize() const {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Value(version);
    // The body is built apart because its hash goes in front of it. The header is 4 bytes of
    // magic, 4 of version and 8 of hash, so the body starts at byte 16.
    Writer body;
    WriteMesh(body, *this);
    body.Value(static_cast<uint32_t>(otherForms.size()));
    for (const auto& form : otherForms) WriteMesh(body, *form);
    const std::string bytes = body.take();
    w.Value(HashOf(bytes));
    w.Bytes(bytes.data(), bytes.size());
    return w.take();
}

bool NavMeshData::Parse(std::string_view bytes, NavMeshData& out, std::string& error) {
    Reader r(bytes);
    char magic[4] = {};
    if (!r.Value(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        error = "not a baked navigation mesh";
        return false;
    }
    if (!r.Value(out.version)) {
        error = "the file is cut short";
        return false;
    }
    // Succeeds with just the version filled in; Matches then refuses the mesh by that version. The
    // hash does not cover the version, so this can be decided before the body is looked at.
    if (out.version != kVersion) return true;  // read no further: the level sees the version and rebuilds
    uint64_t fileChecksum = 0;
    if (!r.Value(fileChecksum)) {
        error = "the file is cut short";
        return false;
    }
    // Checked before any field of the body is used, over everything up to the end of the input.
    if (HashOf(r.rest()) != fileChecksum) {
        error = "its bytes are not those that were written";
        return false;
    }
    uint32_t formCount = 0;
    if (!ReadMesh(r, out, error)) return false;
    if (!r.Value(formCount)) {
        error = "the file is cut short";
        return false;
    }
    out.otherForms.clear();
    for (uint32_t i = 0; i < formCount; ++i) {
        auto form = std::make_unique<NavMeshData>();
        if (!ReadMesh(r, *form, error)) return false;
        out.otherForms.push_back(std::move(form));
    }
    if (!r.atEnd()) {
        error = "the file has bytes after its last tile";
        return false;
    }
    return true;
}

}  // namespace engine
